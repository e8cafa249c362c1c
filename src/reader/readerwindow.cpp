#include "readerwindow.h"
#include "error.h"
#include "speech.h"
#include "ui.h"

#include <QApplication>
#include <QAudioFormat>
#include <QAudioSink>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace qm {

ReaderWindow::ReaderWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("readerFrm"));
    setWindowTitle(QStringLiteral("Voice Reading"));
    resize(560, 380);
    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(QStringLiteral("Type or paste the text to read aloud:"), this);
    layout->addWidget(hint);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("text"));
    text_->setPlainText(QApplication::clipboard()->text());
    layout->addWidget(text_, 1);

    auto *choices = new QHBoxLayout;
    choices->addWidget(new QLabel(QStringLiteral("Voice"), this));
    voice_ = new QComboBox(this);
    voice_->setObjectName(QStringLiteral("voice"));
    guarded([this] {
        for (const Voice &v : SpeechEngine::instance().voices())
            voice_->addItem(v.name, v.id);
    });
    const int english = voice_->findText(QStringLiteral("English (Great Britain)"));
    voice_->setCurrentIndex(english >= 0 ? english : 0);
    choices->addWidget(voice_, 1);
    choices->addWidget(new QLabel(QStringLiteral("Speed"), this));
    speed_ = new QSlider(Qt::Horizontal, this);
    speed_->setObjectName(QStringLiteral("speed"));
    speed_->setRange(SpeechEngine::kSlowest, SpeechEngine::kFastest);
    speed_->setValue(SpeechEngine::kNormal);
    speedLabel_ = new QLabel(this);
    speedLabel_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("450 words/min")));
    auto showSpeed = [this](int v) { speedLabel_->setText(QStringLiteral("%1 words/min").arg(v)); };
    showSpeed(speed_->value());
    connect(speed_, &QSlider::valueChanged, this, showSpeed);
    choices->addWidget(speed_, 1);
    choices->addWidget(speedLabel_);
    layout->addLayout(choices);

    auto *buttons = new QHBoxLayout;
    playButton_ = new QPushButton(QStringLiteral("Play"), this);
    playButton_->setObjectName(QStringLiteral("play"));
    stopButton_ = new QPushButton(QStringLiteral("Stop"), this);
    stopButton_->setObjectName(QStringLiteral("stop"));
    stopButton_->setEnabled(false);
    saveButton_ = new QPushButton(QStringLiteral("Save as WAV"), this);
    saveButton_->setObjectName(QStringLiteral("saveWav"));
    connect(playButton_, &QPushButton::clicked, this, &ReaderWindow::play);
    connect(stopButton_, &QPushButton::clicked, this, &ReaderWindow::stop);
    connect(saveButton_, &QPushButton::clicked, this, &ReaderWindow::saveAsWav);
    buttons->addWidget(playButton_);
    buttons->addWidget(stopButton_);
    buttons->addStretch();
    buttons->addWidget(saveButton_);
    layout->addLayout(buttons);
}

ReaderWindow::~ReaderWindow() { stop(); }

QString ReaderWindow::voiceId() const { return voice_->currentData().toString(); }

bool ReaderWindow::isPlaying() const { return sink_ && sink_->state() == QAudio::ActiveState; }

void ReaderWindow::play()
{
    stop();
    const QString text = text_->toPlainText();
    if (text.trimmed().isEmpty())
        return;
    Speech speech;
    if (!guarded([&] { speech = SpeechEngine::instance().speak(text, voiceId(), speed_->value()); }))
        return;
    QAudioFormat format;
    format.setSampleRate(speech.sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        showMessage(QStringLiteral("No sound output was found. Use \"Save as WAV\" to keep the speech."));
        return;
    }
    buffer_.close();
    buffer_.setData(reinterpret_cast<const char *>(speech.samples.data()), qsizetype(speech.samples.size() * 2));
    buffer_.open(QIODevice::ReadOnly);
    sink_ = new QAudioSink(device, format, this);
    connect(sink_, &QAudioSink::stateChanged, this, [this](QAudio::State s) {
        // Idle also comes with an underrun when the program stalls; the speech goes on then.
        if ((s == QAudio::IdleState && buffer_.atEnd()) || s == QAudio::StoppedState)
            speechFinished();
    });
    sink_->start(&buffer_);
    playButton_->setEnabled(false);
    stopButton_->setEnabled(true);
}

void ReaderWindow::stop()
{
    if (sink_) {
        QAudioSink *sink = sink_;
        sink_ = nullptr;
        sink->disconnect(this);
        sink->stop();
        sink->deleteLater();
    }
    speechFinished();
}

void ReaderWindow::speechFinished()
{
    if (sink_ && sink_->state() == QAudio::IdleState && buffer_.atEnd()) {
        sink_->disconnect(this);
        sink_->stop();
        sink_->deleteLater();
        sink_ = nullptr;
    }
    playButton_->setEnabled(true);
    stopButton_->setEnabled(false);
}

void ReaderWindow::saveAsWav()
{
    const QString text = text_->toPlainText();
    if (text.trimmed().isEmpty()) {
        showMessage(QStringLiteral("There is no text to read."));
        return;
    }
    QString path = Ui::instance().saveFileName(QStringLiteral("Save as WAV"), QDir::homePath(),
        QStringLiteral("WAV sound (*.wav)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive))
        path += QStringLiteral(".wav");
    guarded([&] { saveWav(SpeechEngine::instance().speak(text, voiceId(), speed_->value()), path); });
}

} // namespace qm
