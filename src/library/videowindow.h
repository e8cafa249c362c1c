#pragma once
// The video window "MTV" (TmtvFrm): a small sizeable window on top of the others into
// which the player draws videos. Closing it only hides it; the panel stops the player.
#include <QWidget>

class QVideoWidget;

namespace qm {

class VideoWindow : public QWidget {
    Q_OBJECT
public:
    explicit VideoWindow(QWidget *parent = nullptr);
    // The player's display: it fills the whole window.
    QVideoWidget *display() const { return display_; }

Q_SIGNALS:
    void closedByUser();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QVideoWidget *display_;
};

} // namespace qm
