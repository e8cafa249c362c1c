#include "mediaplayerbar.h"
#include "ui.h"

#include <QAudioOutput>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMediaPlayer>
#include <QPushButton>
#include <QUrl>
#include <QVideoWidget>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {
// The captions, which are the buttons' object names too.
const char *const kCaptions[] = {QT_TRANSLATE_NOOP("qm::MediaPlayerBar", "Play"),
    QT_TRANSLATE_NOOP("qm::MediaPlayerBar", "Pause"), QT_TRANSLATE_NOOP("qm::MediaPlayerBar", "Stop"),
    QT_TRANSLATE_NOOP("qm::MediaPlayerBar", "Next"), QT_TRANSLATE_NOOP("qm::MediaPlayerBar", "Prev"),
    QT_TRANSLATE_NOOP("qm::MediaPlayerBar", "Step"), QT_TRANSLATE_NOOP("qm::MediaPlayerBar", "Back"),
    QT_TRANSLATE_NOOP("qm::MediaPlayerBar", "Record"), QT_TRANSLATE_NOOP("qm::MediaPlayerBar", "Eject")};
constexpr qint64 kStepMs = 1000;
// The backend's text as a reason inside a sentence: without its closing full stop.
QString reasonOf(QString text)
{
    while (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

} // namespace

MediaPlayerBar::MediaPlayerBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MediaPlayer1"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    for (const Button button : kAllButtons) {
        auto *b = new QPushButton(tr(kCaptions[button]), this);
        b->setObjectName(QString::fromLatin1(kCaptions[button]));
        b->setFixedHeight(24);
        connect(b, &QPushButton::clicked, this, [this, button] { press(button); });
        buttons_[button] = b;
        row->addWidget(b);
    }
    row->addStretch();
    updateButtons();
}

MediaPlayerBar::~MediaPlayerBar()
{
    if (player_) {
        player_->setVideoOutput(nullptr); // the video window may go first
        player_->setSource(QUrl());
    }
    closeHeldFile();
}

void MediaPlayerBar::setFileName(const QString &name, const QByteArray &path)
{
    path_ = path;
    if (name == fileName_)
        return;
    fileName_ = name;
    Q_EMIT fileNameChanged(name);
}

// The backend reads a file: address as text, so a name that is not UTF-8 is handed over
// as the link /proc/self/fd/N to a descriptor held open while the file is loaded.
QUrl MediaPlayerBar::sourceFor(const QByteArray &path)
{
    closeHeldFile();
    const QString name = QFile::decodeName(path);
    if (QFile::encodeName(name) == path)
        return QUrl::fromLocalFile(QDir::cleanPath(QFileInfo(name).absoluteFilePath()));
    heldFile_ = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (heldFile_ < 0) {
        openError_ = tr("it cannot be read");
        return {};
    }
    return QUrl::fromLocalFile(QStringLiteral("/proc/self/fd/%1").arg(heldFile_));
}

void MediaPlayerBar::closeHeldFile()
{
    if (heldFile_ >= 0)
        ::close(heldFile_);
    heldFile_ = -1;
}

QString MediaPlayerBar::cannotPlayText(const QString &file, const QString &reason)
{
    return tr("The file %1 cannot be played: %2.").arg(file, reason);
}

void MediaPlayerBar::fail(const QString &reason)
{
    if (!open_)
        return; // told once per file loaded
    // A player that failed may report its old pipeline's errors again later: the next
    // file gets a new one.
    player_->disconnect(this);
    player_->setVideoOutput(nullptr);
    player_->deleteLater();
    audio_->deleteLater();
    player_ = nullptr;
    audio_ = nullptr;
    closeHeldFile();
    open_ = false;
    state_ = State::Closed;
    updateButtons();
    Q_EMIT failed(reason);
}

void MediaPlayerBar::ensurePlayer()
{
    if (!player_) {
        // Made when something first plays: loading the multimedia backend takes a noticeable
        // moment, which neither start-up nor the preload after a scan should make the window wait for.
        if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "gstreamer");
        player_ = new QMediaPlayer(this);
        audio_ = new QAudioOutput(this);
        player_->setAudioOutput(audio_);
        if (display_)
            player_->setVideoOutput(display_);
        connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia && state_ == State::Playing) {
                state_ = State::Stopped;
                updateButtons();
                Q_EMIT completed();
            } else if (status == QMediaPlayer::InvalidMedia) {
                fail(tr("it is not a media file that can be played"));
            }
        });
        connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
            if (error != QMediaPlayer::NoError)
                fail(player_->errorString().isEmpty() ? tr("it cannot be played") : reasonOf(player_->errorString()));
        });
        player_->setSource(source_);
    }
}

bool MediaPlayerBar::open()
{
    // No stop() first: on a file that never loaded it waits a second for the backend,
    // and a new source ends the old one anyway.
    open_ = false;
    state_ = State::Closed;
    const QByteArray path = path_.isEmpty() ? QFile::encodeName(fileName_) : path_;
    struct stat st;
    openError_.clear();
    if (fileName_.isEmpty())
        openError_ = tr("no file is chosen");
    else if (::stat(path.constData(), &st) != 0)
        openError_ = tr("it does not exist");
    else if (!S_ISREG(st.st_mode) || ::access(path.constData(), R_OK) != 0)
        openError_ = tr("it cannot be read");
    else if (st.st_size == 0)
        openError_ = tr("it is empty");
    // An empty file is refused here: the backend would wait a second to find that out.
    source_ = openError_.isEmpty() ? sourceFor(path) : QUrl();
    if (player_)
        player_->setSource(source_);
    if (source_.isEmpty())
        closeHeldFile();
    if (source_.isEmpty()) {
        updateButtons();
        return false;
    }
    open_ = true;
    state_ = State::Stopped;
    updateButtons();
    return true;
}

void MediaPlayerBar::requireOpen() const
{
    if (!open_)
        throw Error(tr("The media device is not open: %1").arg(fileName_));
}

void MediaPlayerBar::play()
{
    requireOpen();
    ensurePlayer();
    player_->play();
    state_ = State::Playing;
    updateButtons();
}

void MediaPlayerBar::stop()
{
    requireOpen();
    // Pausing keeps the position: a later play continues where the piece stopped.
    if (player_)
        player_->pause();
    state_ = State::Stopped;
    updateButtons();
}

void MediaPlayerBar::pause()
{
    requireOpen();
    ensurePlayer();
    if (state_ == State::Paused) {
        player_->play();
        state_ = State::Playing;
    } else {
        player_->pause();
        state_ = State::Paused;
    }
    updateButtons();
}

void MediaPlayerBar::seekBy(qint64 ms)
{
    requireOpen();
    if (player_)
        player_->setPosition(qBound<qint64>(0, player_->position() + ms, std::max<qint64>(player_->duration(), 0)));
}

void MediaPlayerBar::setDisplay(QVideoWidget *display)
{
    display_ = display;
    if (player_)
        player_->setVideoOutput(display);
}

void MediaPlayerBar::setAutoEnable(bool on)
{
    autoEnable_ = on;
    updateButtons();
}

void MediaPlayerBar::setEnabledButtons(Buttons buttons)
{
    enabled_ = buttons;
    updateButtons();
}

MediaPlayerBar::Buttons MediaPlayerBar::enabledButtons() const
{
    Buttons on = 0;
    for (const Button button : kAllButtons)
        if (buttons_[button]->isEnabled())
            on |= bit(button);
    return on;
}

void MediaPlayerBar::updateButtons()
{
    Buttons on = enabled_;
    if (autoEnable_) {
        switch (state_) {
        case State::Closed:
            // With a file that failed, Play stays: it loads the list's row again.
            on = fileName_.isEmpty() ? 0 : bit(Play);
            break;
        case State::Stopped:
            on = kStoppedSet;
            break;
        case State::Playing:
            on = kPlayingSet;
            break;
        case State::Paused:
            on = kPausedSet;
            break;
        }
    }
    for (const Button button : kAllButtons)
        buttons_[button]->setEnabled(on & bit(button));
}

void MediaPlayerBar::press(Button b)
{
    Q_EMIT pressed(b);
    // The button's own action; a player with nothing loaded reports it.
    guarded([&] {
        switch (b) {
        case Play:
            if (!open_ && !openError_.isEmpty())
                throw Error(cannotPlayText(fileName_, openError_)); // names the file and why
            play();
            break;
        case Pause:
            pause();
            break;
        case Stop:
            stop();
            break;
        case Next: // to the end of the piece
            seekBy(player_ ? player_->duration() : 0);
            break;
        case Prev: // to its start
            seekBy(player_ ? -player_->position() : 0);
            break;
        case Step:
            seekBy(kStepMs);
            break;
        case Back:
            seekBy(-kStepMs);
            break;
        case Record: // files are played, never recorded to
        case Eject: // nothing to eject from a file
        case ButtonCount:
            break;
        }
    });
}

} // namespace qm
