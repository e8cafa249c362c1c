/*
 * Reads text aloud. play() cuts the text into sentences, and a worker speaks them one at a time,
 * posting each sentence's samples back to the window's thread with a queued call. speechMade
 * appends those samples to a SpeechStream, and the first chunk starts the QAudioSink that pulls
 * from that stream. A run counter and a shared cancel flag tie each worker to one reading, so
 * stop() can drop late chunks and a stopped worker ends after its current sentence. synthesisEnded
 * and the sink's state changes both lead to speechFinished, which releases the sink and turns Play
 * back on. Save as WAV speaks the whole text on another worker.
 */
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
#include <QMutex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QtConcurrent>
#include <cstring>

namespace qm {

// The speech made so far, read by the sound output while more is appended.
class SpeechStream : public QIODevice {
public:
    using QIODevice::QIODevice;
    // Copies the samples as raw bytes in the host's byte order, two bytes per sample, so 1000
    // samples add 2000 bytes. The mutex keeps data_ consistent with readData while appends arrive.
    void append(const std::vector<qint16> &samples)
    {
        QMutexLocker lock(&mutex_);
        data_.append(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * 2));
    }
    // Marks that no more samples will come. Until then atEnd stays false even when every byte has
    // been read, so a stream that runs dry between two sentences does not look ended.
    void finish()
    {
        QMutexLocker lock(&mutex_);
        finished_ = true;
    }
    bool isSequential() const override { return true; }
    // True only once finish was called and the reader has caught up, for example finished with
    // 2000 bytes and read_ at 2000.
    bool atEnd() const override
    {
        QMutexLocker lock(&mutex_);
        return finished_ && read_ >= data_.size();
    }
    // The unread part of data_ plus whatever QIODevice's own buffer still holds.
    qint64 bytesAvailable() const override
    {
        QMutexLocker lock(&mutex_);
        return data_.size() - read_ + QIODevice::bytesAvailable();
    }

protected:
    // Hands out at most max of the unread bytes and advances read_. It returns 0 rather than
    // waiting when the next sentence is not made yet. data_ is never trimmed, so a reading's whole
    // speech stays in memory until the stream is deleted.
    qint64 readData(char *out, qint64 max) override
    {
        QMutexLocker lock(&mutex_);
        const qint64 n = std::min<qint64>(max, data_.size() - read_);
        std::memcpy(out, data_.constData() + read_, size_t(n));
        read_ += n;
        return n;
    }
    // The stream is fed only through append; any write through QIODevice returns -1.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Mutable so that the const atEnd and bytesAvailable can lock it.
    mutable QMutex mutex_;
    QByteArray data_;
    qint64 read_ = 0;
    bool finished_ = false;
};

ReaderWindow::ReaderWindow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("readerFrm"));
    setWindowTitle(tr("Voice Reading"));
    resize(560, 380);
    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(tr("Type or paste the text to read aloud:"), this);
    layout->addWidget(hint);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("text"));
    text_->setPlainText(QApplication::clipboard()->text());
    layout->addWidget(text_, 1);

    auto *choices = new QHBoxLayout;
    choices->addWidget(new QLabel(tr("Voice"), this));
    voice_ = new QComboBox(this);
    voice_->setObjectName(QStringLiteral("voice"));
    // If creating the engine throws inside guarded, the voice box stays empty but the window is
    // still built.
    guarded([this] {
        for (const Voice &v : SpeechEngine::instance().voices())
            voice_->addItem(v.name, v.id);
    });
    const int english = voice_->findText(QStringLiteral("English (Great Britain)"));
    voice_->setCurrentIndex(english >= 0 ? english : 0);
    choices->addWidget(voice_, 1);
    choices->addWidget(new QLabel(tr("Speed"), this));
    speed_ = new QSlider(Qt::Horizontal, this);
    speed_->setObjectName(QStringLiteral("speed"));
    speed_->setRange(SpeechEngine::kSlowest, SpeechEngine::kFastest);
    speed_->setValue(SpeechEngine::kNormal);
    speedLabel_ = new QLabel(this);
    // Fixes the label's width to its widest text, 450 being kFastest, so the slider does not shift
    // as the number changes.
    speedLabel_->setMinimumWidth(fontMetrics().horizontalAdvance(tr("450 words/min")));
    auto showSpeed = [this](int v) { speedLabel_->setText(tr("%1 words/min").arg(v)); };
    showSpeed(speed_->value());
    connect(speed_, &QSlider::valueChanged, this, showSpeed);
    choices->addWidget(speed_, 1);
    choices->addWidget(speedLabel_);
    layout->addLayout(choices);

    auto *buttons = new QHBoxLayout;
    playButton_ = new QPushButton(tr("Play"), this);
    playButton_->setObjectName(QStringLiteral("play"));
    stopButton_ = new QPushButton(tr("Stop"), this);
    stopButton_->setObjectName(QStringLiteral("stop"));
    stopButton_->setEnabled(false);
    saveButton_ = new QPushButton(tr("Save as WAV"), this);
    saveButton_->setObjectName(QStringLiteral("saveWav"));
    connect(playButton_, &QPushButton::clicked, this, &ReaderWindow::play);
    connect(stopButton_, &QPushButton::clicked, this, &ReaderWindow::stop);
    connect(saveButton_, &QPushButton::clicked, this, &ReaderWindow::saveAsWav);
    buttons->addWidget(playButton_);
    buttons->addWidget(stopButton_);
    buttons->addStretch();
    buttons->addWidget(saveButton_);
    layout->addLayout(buttons);
    connect(&synthesis_, &QFutureWatcher<QString>::finished, this, &ReaderWindow::synthesisEnded);
    connect(&saving_, &QFutureWatcher<QString>::finished, this, &ReaderWindow::saved);
}

ReaderWindow::~ReaderWindow()
{
    // stop raises the cancel flag first, so the waits below last only until each worker's current
    // sentence ends.
    stop();
    // The worker hands its chunks to this window: it ends before the window does.
    synthesis_.waitForFinished();
    // Earlier workers left running by play still hold this window and post to it, so they must end
    // too.
    for (QFuture<QString> &f : stopped_)
        f.waitForFinished();
    saving_.waitForFinished();
}

QString ReaderWindow::voiceId() const { return voice_->currentData().toString(); }

// Idle between two sentences does not count as playing here.
bool ReaderWindow::isPlaying() const { return sink_ && sink_->state() == QAudio::ActiveState; }

void ReaderWindow::play()
{
    // Ends any reading in progress, so only one reading ever feeds a stream.
    stop();
    const QString text = text_->toPlainText();
    if (text.trimmed().isEmpty())
        return;
    SpeechEngine *engine = nullptr;
    // guarded returns false when the engine cannot be made, and play then stops there.
    if (!guarded([&] { engine = &SpeechEngine::instance(); }))
        return;
    if (QMediaDevices::defaultAudioOutput().isNull()) {
        showMessage(tr("No sound output was found. Use \"Save as WAV\" to keep the speech."));
        return;
    }
    // Each reading gets a fresh stream; stop handed the previous one to deleteLater.
    stream_ = new SpeechStream(this);
    // stop increments run_, so any chunk this worker posts after a stop carries an old number and
    // is dropped in speechMade.
    const int run = ++run_;
    // Each reading gets its own flag. The old worker keeps its own copy of the previous
    // shared_ptr, whose flag stop already set to true.
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    playButton_->setEnabled(false);
    stopButton_->setEnabled(true);
    // Sentence by sentence on a worker; each one goes to the sound output as it is made.
    // A stopped reading ends its sentence on its own; the window waits for it only when it goes.
    if (synthesis_.isRunning())
        stopped_.append(synthesis_.future());
    // A worker still inside a sentence is kept so the destructor can wait for it. Finished futures
    // are removed so the list does not grow.
    stopped_.removeIf([](const QFuture<QString> &f) { return f.isFinished(); });
    // The sentences, voice and speed are captured when play is called, so changing the boxes
    // during playback does not alter this reading.
    synthesis_.setFuture(QtConcurrent::run(
        [this, engine, run, cancel = cancel_, parts = sentences(text), voice = voiceId(), speed = speed_->value()] {
            try {
                for (const QString &part : parts) {
                    // The flag is checked only between sentences: a sentence being made when Stop
                    // is pressed is finished, then discarded by run.
                    if (*cancel)
                        break;
                    Speech speech = engine->speak(part, voice, speed);
                    // speechMade runs in the window's thread, in the order the sentences were
                    // made.
                    QMetaObject::invokeMethod(
                        this, [this, run, samples = std::move(speech.samples)] { speechMade(run, samples); },
                        Qt::QueuedConnection);
                }
            } catch (const Error &e) {
                // The error text becomes the future's result; an empty string means every sentence
                // was made.
                return e.message();
            }
            return QString();
        }));
}

void ReaderWindow::speechMade(int run, const std::vector<qint16> &samples)
{
    // For example, run_ is 3 after a stop but a late chunk carries 2.
    if (run != run_ || !stream_)
        return; // a chunk of a reading that was stopped
    stream_->append(samples);
    // The sink starts with the first chunk, so playback begins as soon as the first sentence is
    // made.
    if (!sink_)
        startSink();
}

void ReaderWindow::startSink()
{
    QAudioFormat format;
    // The format must match the samples: the engine's rate, one channel, signed 16-bit.
    format.setSampleRate(SpeechEngine::instance().sampleRate());
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    sink_ = new QAudioSink(QMediaDevices::defaultAudioOutput(), format, this);
    connect(sink_, &QAudioSink::stateChanged, this, [this](QAudio::State s) {
        // Idle also comes when the stream runs dry before the next sentence is made, or
        // when the program stalls; the speech goes on then.
        if ((s == QAudio::IdleState && stream_ && stream_->atEnd()) || s == QAudio::StoppedState)
            speechFinished();
    });
    // The stream is opened here and the sink then pulls from it.
    stream_->open(QIODevice::ReadOnly);
    sink_->start(stream_);
}

void ReaderWindow::synthesisEnded()
{
    const QString error = synthesis_.result();
    // After stop, stream_ is null, and the outcome of the worker, even an error, is ignored.
    if (!stream_)
        return;
    if (!error.isEmpty()) {
        stop();
        showError(error);
        return;
    }
    // Lets atEnd turn true once the sink has read everything.
    stream_->finish();
    // No later state change will come if no sink was started or it already went idle after
    // draining, so the reading is ended here.
    if (!sink_ || sink_->state() == QAudio::IdleState)
        speechFinished();
}

void ReaderWindow::stop()
{
    // stop also runs when nothing is playing, from play and the destructor; then it only raises
    // run_ and turns Play back on.
    if (cancel_)
        *cancel_ = true;
    ++run_;
    if (sink_) {
        QAudioSink *sink = sink_;
        // sink_ is cleared and disconnected before stop(), so the StoppedState that stop emits
        // does not reach speechFinished.
        sink_ = nullptr;
        sink->disconnect(this);
        sink->stop();
        sink->deleteLater();
    }
    if (stream_) {
        stream_->deleteLater();
        stream_ = nullptr;
    }
    speechFinished();
}

// Reached on Idle with the stream ended, on Stopped, and from synthesisEnded and stop. It releases
// the sink only once the stream is ended and fully read; while a sink remains, Play stays
// disabled.
void ReaderWindow::speechFinished()
{
    if (sink_ && sink_->state() == QAudio::IdleState && stream_ && stream_->atEnd()) {
        sink_->disconnect(this);
        sink_->stop();
        sink_->deleteLater();
        sink_ = nullptr;
    }
    if (sink_)
        return;
    playButton_->setEnabled(true);
    stopButton_->setEnabled(false);
}

void ReaderWindow::saveAsWav()
{
    // The whole text is spoken in one call, not sentence by sentence.
    const QString text = text_->toPlainText();
    if (text.trimmed().isEmpty()) {
        showMessage(tr("There is no text to read."));
        return;
    }
    // The dialog completes a name without extension itself, so its overwrite question
    // sees the file that will be written.
    const QString path = Ui::instance().saveFileNameAs(tr("Save as WAV"), QDir::homePath(), tr("WAV sound (*.wav)"),
        QStringLiteral("wav"));
    if (path.isEmpty())
        return;
    // A long text takes a while to speak: it is made and written beside the window.
    saveButton_->setEnabled(false);
    // Values are copied into the worker. speak's mutex makes it take turns with a reading that is
    // playing.
    saving_.setFuture(QtConcurrent::run([text, path, voice = voiceId(), speed = speed_->value()] {
        try {
            saveWav(SpeechEngine::instance().speak(text, voice, speed), path);
        } catch (const Error &e) {
            return e.message();
        }
        return QString();
    }));
}

void ReaderWindow::saved()
{
    // The save button comes back on whatever the outcome; an empty result means the file was
    // written.
    saveButton_->setEnabled(true);
    if (const QString error = saving_.result(); !error.isEmpty())
        showError(error);
}

} // namespace qm
