#!/usr/bin/env python3
"""Writes the alert window's beep: a short two-tone chime, 16-bit mono WAV at 22050 Hz.

Run once from the repository root: python3 scripts/make_sounds.py
It writes src/reminders/alert.wav, which the alert window plays twice a second while it
blinks (compiled into the program as a Qt resource).
"""
import math
import struct
import wave

RATE = 22050
NOTES = [(1046.5, 0.07), (1318.5, 0.09)]  # C6 then E6, seconds
FADE = 0.008
VOLUME = 0.45


def samples():
    for freq, length in NOTES:
        n = int(RATE * length)
        for i in range(n):
            t = i / RATE
            envelope = min(1.0, t / FADE, (length - t) / FADE)
            yield int(32767 * VOLUME * envelope * math.sin(2 * math.pi * freq * t))


def main():
    with wave.open("src/reminders/alert.wav", "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", s) for s in samples()))
    print("wrote src/reminders/alert.wav")


if __name__ == "__main__":
    main()
