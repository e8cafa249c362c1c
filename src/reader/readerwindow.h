#pragma once
// The voice reader: reads aloud the text typed or pasted into it (at start, the text on
// the clipboard), with a choice of voice and speed, and saves the speech as a WAV file.
#include <QBuffer>
#include <QWidget>

class QAudioSink;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;

namespace qm {

class ReaderWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReaderWindow(QWidget *parent = nullptr);
    ~ReaderWindow() override;

    void play();
    void stop();
    void saveAsWav(); // asks for the file name
    bool isPlaying() const;

private:
    void speechFinished();
    QString voiceId() const;

    QPlainTextEdit *text_;
    QComboBox *voice_;
    QSlider *speed_;
    QLabel *speedLabel_;
    QPushButton *playButton_, *stopButton_, *saveButton_;
    QAudioSink *sink_ = nullptr;
    QBuffer buffer_;
};

} // namespace qm
