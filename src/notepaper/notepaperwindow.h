#pragma once
// The notepaper window: a fixed white pad that turns large handwritten glyphs into a
// line of small ones.
#include "notepad.h"

#include <QWidget>

class QPushButton;
class QTimer;

namespace qm::note {

// The pad picture on screen; it forwards the mouse to the window.
class PadView : public QWidget {
    Q_OBJECT
public:
    PadView(NotePad *pad, QWidget *parent);

Q_SIGNALS:
    void pressed(QPoint pos);
    void moved(QPoint pos);
    void released(QPoint pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    NotePad *pad_;
};

} // namespace qm::note

namespace qm {

class NotepaperWindow : public QWidget {
    Q_OBJECT
public:
    explicit NotepaperWindow(QWidget *parent = nullptr);

    // The "Notepaper" menu button: loads the pen cursor and brings the window up.
    void showNotepaper();

    qm::note::NotePad &pad() { return pad_; }

    // Whether the program may end: writing on the pad, which cannot be saved, is
    // discarded only when the user says so (Discard or Cancel).
    bool mayQuit();

public Q_SLOTS:
    // "Space", "Enter" and "Clear".
    void space();
    void enter();
    void clear();
    // The pause after a stroke is over: the glyph written so far is placed.
    void placeGlyph();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void FormCreate();
    void startAfresh();
    void loadPenCursor();
    void penDown(QPoint pos);
    void penMove(QPoint pos);
    void penUp(QPoint pos);
    void repaintPad(const QRect &changed);

    qm::note::NotePad pad_;
    qm::note::PadView *padView_ = nullptr;
    QPushButton *spaceButton_ = nullptr;
    QPushButton *enterButton_ = nullptr;
    QPushButton *clearButton_ = nullptr;
    QTimer *pauseTimer_ = nullptr; // runs from a pen-up until the glyph is placed
};

} // namespace qm
