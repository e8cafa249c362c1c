#pragma once
// Text to speech through espeak-ng, as 16-bit mono samples, and those samples as a WAV
// file. No widgets: the reader's window plays or saves what this gives.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <mutex>
#include <vector>

namespace qm {

struct Voice {
    QString name; // as espeak-ng names it ("English (Great Britain)")
    QString id; // what selects it ("gmw/en")
    QString language; // "en-gb"
};

struct Speech {
    int sampleRate = 0;
    std::vector<qint16> samples;
    double seconds() const { return sampleRate ? double(samples.size()) / sampleRate : 0; }
};

class SpeechEngine {
public:
    // Throws qm::Error when espeak-ng or its data cannot be loaded.
    static SpeechEngine &instance();

    QList<Voice> voices() const { return voices_; }
    int sampleRate() const { return sampleRate_; }
    // Words per minute.
    static constexpr int kSlowest = 80, kNormal = 175, kFastest = 450;

    // The text spoken by the voice (an id from voices(); empty keeps the default) at the
    // given speed. Throws qm::Error when the voice is unknown or synthesis fails.
    // Safe to call from any one thread at a time; calls from several threads take turns.
    Speech speak(const QString &text, const QString &voiceId, int wordsPerMinute);

private:
    SpeechEngine();
    std::mutex mutex_; // espeak-ng keeps one state for the whole process
    int sampleRate_ = 0;
    QList<Voice> voices_;
};

// The text cut into its sentences (with the blanks that follow each), so that speech can
// be made and played a sentence at a time. Blank pieces are left out.
QStringList sentences(const QString &text);

// A RIFF/WAVE file of the samples (PCM, 16 bits, mono).
QByteArray wavFile(const Speech &speech);
// Writes it; throws qm::Error saying why when it cannot.
void saveWav(const Speech &speech, const QString &path);

} // namespace qm
