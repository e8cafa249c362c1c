#pragma once
// The media player of the entertainment panel (MediaPlayer1): a bar of nine buttons over
// a Qt Multimedia player. It holds one file name; open() loads that file, play() and
// stop() act on what is loaded. Stop keeps the position, so a later play continues.
// The end of a piece is the player's end-of-media status, reported as completed().
#include <QUrl>
#include <QWidget>

class QMediaPlayer;
class QAudioOutput;
class QPushButton;
class QVideoWidget;

namespace qm {

class MediaPlayerBar : public QWidget {
    Q_OBJECT
public:
    enum Button { Play, Pause, Stop, Next, Prev, Step, Back, Record, Eject, ButtonCount };
    static constexpr Button kAllButtons[] = {Play, Pause, Stop, Next, Prev, Step, Back, Record, Eject};
    using Buttons = unsigned;
    static constexpr Buttons bit(Button b) { return 1u << b; }
    static constexpr Buttons kPlayingSet
        = (1u << Pause) | (1u << Stop) | (1u << Next) | (1u << Prev) | (1u << Step) | (1u << Back);
    static constexpr Buttons kPausedSet = kPlayingSet | (1u << Play);
    static constexpr Buttons kStoppedSet = (1u << Play) | (1u << Next) | (1u << Prev) | (1u << Step) | (1u << Back);

    explicit MediaPlayerBar(QWidget *parent = nullptr);
    ~MediaPlayerBar() override;

    QString fileName() const { return fileName_; }
    // The name shown and reported; path, when given, is the file system's bytes for it
    // (a name that is not UTF-8).
    void setFileName(const QString &name, const QByteArray &path = {});
    // Loads the file name; false (and nothing loaded) when it is not a readable, non-empty
    // file, with the reason in openError(). A file the backend cannot play is found out when
    // it plays and reported as failed().
    bool open();
    QString openError() const { return openError_; }
    // "The file F cannot be played: reason."
    static QString cannotPlayText(const QString &file, const QString &reason);
    bool isOpen() const { return open_; }
    // Throw qm::Error when nothing is loaded.
    void play();
    void stop();
    void pause(); // pauses, or resumes a paused piece
    enum class State { Closed, Stopped, Playing, Paused };
    State state() const { return state_; }

    void setDisplay(QVideoWidget *display);
    QVideoWidget *display() const { return display_; }

    // With auto-enable the bar enables its buttons by its state; without it, the buttons
    // in enabledButtons() are enabled.
    void setAutoEnable(bool on);
    bool autoEnable() const { return autoEnable_; }
    void setEnabledButtons(Buttons buttons);
    Buttons enabledButtons() const;
    QPushButton *button(Button b) const { return buttons_[b]; }

    QMediaPlayer *mediaPlayer() const { return player_; }

Q_SIGNALS:
    // A button was pressed; receivers run before the button's own action.
    void pressed(qm::MediaPlayerBar::Button button);
    void completed(); // the piece played to its end
    void failed(const QString &reason); // the loaded file cannot be played
    void fileNameChanged(const QString &name);

private:
    void press(Button b);
    void requireOpen() const;
    void ensurePlayer();
    void updateButtons();
    void seekBy(qint64 ms);

    QMediaPlayer *player_ = nullptr;
    QAudioOutput *audio_ = nullptr;
    QVideoWidget *display_ = nullptr;
    QPushButton *buttons_[ButtonCount] = {};
    void fail(const QString &reason);
    QUrl sourceFor(const QByteArray &path);
    void closeHeldFile();

    QString fileName_;
    QByteArray path_;
    QString openError_;
    int heldFile_ = -1; // a file whose name is not UTF-8, open while it is loaded
    QUrl source_; // what open() loaded, handed to the player when it is made
    bool open_ = false;
    bool autoEnable_ = true;
    Buttons enabled_ = 0;
    State state_ = State::Closed;
};

} // namespace qm
