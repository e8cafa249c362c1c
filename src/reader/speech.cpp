/*
 * Drives espeak-ng in synchronous mode. One process-wide engine is made on first use and registers
 * collect as its synthesis callback. Each speak call passes a vector as user data, so collect
 * appends the samples into it. A mutex makes speak calls take turns, because the voice, the rate
 * and the callback target are global to espeak-ng. sentences cuts text for piecewise playback, and
 * wavFile and saveWav turn samples into a 44-byte-header PCM WAV written through QSaveFile.
 */
#include "speech.h"
#include "error.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QTextBoundaryFinder>
#include <QtEndian>
#include <espeak-ng/speak_lib.h>

namespace qm {

namespace {

// espeak-ng calls this with each block of samples; user_data is the vector that speak handed to
// espeak_Synth. A null or empty block adds nothing, and returning 0 lets synthesis go on.
int collect(short *wav, int count, espeak_EVENT *events)
{
    if (wav && count > 0 && events && events->user_data) {
        auto *out = static_cast<std::vector<qint16> *>(events->user_data);
        out->insert(out->end(), wav, wav + count);
    }
    return 0; // go on
}

} // namespace

SpeechEngine &SpeechEngine::instance()
{
    // A function-local static is built on the first call. If its constructor throws, the next call
    // tries again.
    static SpeechEngine engine;
    return engine;
}

SpeechEngine::SpeechEngine()
{
    // Synchronous output: the samples come back to us; we play or save them ourselves.
    sampleRate_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 500, nullptr, espeakINITIALIZE_DONT_EXIT);
    // espeak_Initialize gives the sample rate, or a value below 1 when it fails.
    if (sampleRate_ <= 0)
        throw Error(QCoreApplication::translate("qm", "The speech synthesizer espeak-ng could not be started."));
    espeak_SetSynthCallback(collect);
    // The voice list ends at a null pointer.
    for (const espeak_VOICE **v = espeak_ListVoices(nullptr); v && *v; ++v) {
        // languages: a priority byte, then the language name, for each language.
        const QString language = (*v)->languages ? QString::fromUtf8((*v)->languages + 1) : QString();
        voices_.append({QString::fromUtf8((*v)->name), QString::fromUtf8((*v)->identifier), language});
    }
}

Speech SpeechEngine::speak(const QString &text, const QString &voiceId, int wordsPerMinute)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The voice is set on every call because espeak-ng's state is shared; an empty id keeps
    // whichever voice was set last.
    if (!voiceId.isEmpty() && espeak_SetVoiceByName(voiceId.toUtf8().constData()) != EE_OK)
        throw Error(QCoreApplication::translate("qm", "The voice %1 is not available.").arg(voiceId));
    // The speed is clamped, for example 500 becomes 450 and 40 becomes 80.
    espeak_SetParameter(espeakRATE, qBound(kSlowest, wordsPerMinute, kFastest), 0);
    Speech speech;
    speech.sampleRate = sampleRate_;
    const QByteArray utf8 = text.toUtf8();
    // The length includes the terminating NUL, so "Hi" is passed as 3 bytes.
    const espeak_ERROR rc = espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
        espeakCHARS_UTF8, nullptr, &speech.samples);
    if (rc != EE_OK)
        throw Error(
            QCoreApplication::translate("qm", "The text could not be spoken (espeak-ng error %1).").arg(int(rc)));
    // Waits for the synthesis to end before the samples are returned.
    espeak_Synchronize();
    return speech;
}

QStringList sentences(const QString &text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    qsizetype from = 0;
    // toNextBoundary gives -1 after the last boundary. For example, "Hi. Yo." yields "Hi. " and
    // "Yo.".
    for (qsizetype to = finder.toNextBoundary(); to >= 0; to = finder.toNextBoundary()) {
        const QString part = text.mid(from, to - from);
        if (!part.trimmed().isEmpty())
            out << part;
        from = to;
    }
    return out;
}

QByteArray wavFile(const Speech &speech)
{
    // Two bytes per sample, so 1000 samples give 2000 data bytes.
    const quint32 dataBytes = quint32(speech.samples.size() * 2);
    QByteArray out;
    out.reserve(int(44 + dataBytes));
    auto u32 = [&](quint32 v) {
        v = qToLittleEndian(v);
        out.append(reinterpret_cast<const char *>(&v), 4);
    };
    auto u16 = [&](quint16 v) {
        v = qToLittleEndian(v);
        out.append(reinterpret_cast<const char *>(&v), 2);
    };
    out.append("RIFF");
    // The RIFF size is the file size less 8, that is 44 + data − 8.
    u32(36 + dataBytes);
    out.append("WAVEfmt ");
    u32(16); // PCM header size
    u16(1); // PCM
    u16(1); // mono
    u32(quint32(speech.sampleRate));
    u32(quint32(speech.sampleRate) * 2); // bytes per second
    u16(2); // bytes per frame
    u16(16); // bits per sample
    out.append("data");
    u32(dataBytes);
    // Each sample is written little-endian whatever the host's byte order.
    for (qint16 s : speech.samples)
        u16(quint16(s));
    return out;
}

void saveWav(const Speech &speech, const QString &path)
{
    // QSaveFile writes to a temporary file and commit replaces the target, so a failed write
    // leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(wavFile(speech)) < 0 || !file.commit())
        throw Error(QCoreApplication::translate("qm", "%1 could not be written: %2").arg(path, file.errorString()));
}

} // namespace qm
