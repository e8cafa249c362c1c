#pragma once
// The voice reader: reads aloud the text typed or pasted into it (at start, the text on
// the clipboard), with a choice of voice and speed, and saves the speech as a WAV file.
// The speech is made sentence by sentence on a worker thread; playing starts with the
// first sentence while the rest is still being made.
#include <QFutureWatcher>
#include <QWidget>
#include <atomic>
#include <memory>
#include <vector>

class QAudioSink;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace qm {

class SpeechStream;

class ReaderWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReaderWindow(QWidget *parent = nullptr);
    ~ReaderWindow() override;

    void play();
    void stop();
    void saveAsWav(); // asks for the file name, then writes the file beside the window
    bool isSaving() const { return saving_.isRunning(); }
    bool isPlaying() const;
    // Whether speech for the text being played is still being made.
    bool isSynthesising() const { return synthesis_.isRunning(); }

private:
    void speechMade(int run, const std::vector<qint16> &samples);
    void synthesisEnded();
    void saved();
    void startSink();
    void speechFinished();
    QString voiceId() const;

    QPlainTextEdit *text_;
    QComboBox *voice_;
    QSlider *speed_;
    QLabel *speedLabel_;
    QPushButton *playButton_, *stopButton_, *saveButton_;
    QAudioSink *sink_ = nullptr;
    SpeechStream *stream_ = nullptr;
    // The run being played; chunks of an earlier run that arrive late are dropped.
    int run_ = 0;
    std::shared_ptr<std::atomic<bool>> cancel_;
    QFutureWatcher<QString> synthesis_;
    QList<QFuture<QString>> stopped_; // readings stopped while a sentence was being made
    QFutureWatcher<QString> saving_; // Save as WAV: why it failed, or an empty text
};

} // namespace qm
