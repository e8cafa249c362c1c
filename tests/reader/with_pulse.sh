#!/bin/sh
# Runs a command beside a sound server of its own: PulseAudio with one null sink, on a
# socket in a temporary folder, so the command's playback can be watched without sound
# hardware or a user's session. The server is stopped and the folder removed afterwards.
#   sh with_pulse.sh COMMAND [ARGS...]
set -eu
home=$(mktemp -d "${TMPDIR:-/tmp}/qm-pulse.XXXXXX")
mkdir -m 700 "$home/run"
export HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/config" \
  PULSE_RUNTIME_PATH="$home/run/pulse" PULSE_SERVER="unix:$home/run/native"
# No script, no autospawn, no exit when idle: only the null sink and the private socket.
pulseaudio -n --daemonize=no --system=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
  --disable-shm=yes -L "module-null-sink sink_name=quillmate_out" \
  -L "module-native-protocol-unix socket=$home/run/native auth-anonymous=1" >"$home/log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf "$home"' EXIT
i=0
until pactl info >/dev/null 2>&1; do
  i=$((i + 1))
  if [ $i -gt 200 ] || ! kill -0 $server 2>/dev/null; then
    echo "pulseaudio did not come up:" >&2
    cat "$home/log" >&2
    exit 1
  fi
  sleep 0.05
done
status=0
"$@" || status=$?
exit $status
