#pragma once
// The painter window "Painter": created once and shown by the main window's "Painter"
// button (show()). Showing it maximises it and starts a fresh canvas unless the picture
// holds unsaved changes; coming back to it from another window keeps the picture.
#include "canvas.h"
#include "drawtools.h"
#include "drawwidgets.h"
#include "picturefile.h"

#include <QFutureWatcher>
#include <QList>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QToolButton;
class QWindow;

class PainterWindow : public QWidget {
    Q_OBJECT
public:
    explicit PainterWindow(QWidget *parent = nullptr);

    // Top bar: picture buttons and their labels.
    QFrame *Panel2 = nullptr;
    QToolButton *Image1 = nullptr, *Image2 = nullptr, *Image3 = nullptr, *Image6 = nullptr, *Image4 = nullptr,
                *Image5 = nullptr, *Image9 = nullptr;
    qm::ClickLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label7 = nullptr, *Label4 = nullptr,
                   *Label5 = nullptr, *Label6 = nullptr;
    // Palette: SpeedButton1..SpeedButton14 by tool code, then Insert picture and Export as JPG.
    qm::PalettePanel *Panel1 = nullptr;
    QList<QToolButton *> toolButtons; // index = code - 1
    QToolButton *Image12 = nullptr, *Image11 = nullptr;
    QFrame *Shape1 = nullptr;
    qm::ColorBox *ColorBox1 = nullptr, *ColorBox2 = nullptr, *ColorBox4 = nullptr;
    QComboBox *widthBox = nullptr;
    QLabel *Labelx = nullptr;
    qm::ColorGrid *ColorGrid1 = nullptr;
    // Canvas area with the canvas control, the overlay and the text box.
    QFrame *canvasFrame = nullptr;
    qm::CanvasView *drawImg = nullptr;
    qm::OverlayView *img = nullptr;
    QPlainTextEdit *textBox = nullptr;

    qm::DrawTools &tools() { return tools_; }
    const qm::Canvas &canvas() const { return canvas_; }

    // Whether the picture may be dropped: true when it holds no unsaved change or the
    // user agrees to discard it. The program asks this before it closes.
    bool mayDiscard();
    // Whether an opened picture is still being decoded.
    bool opening() const { return opening_.isRunning(); }

    // Commands.
    void newPicture();
    void openPicture();
    void savePicture();
    void exportJpeg();
    void exitPainter();
    void insertPicture();
    void chooseTool(int code);
    void pickGridColours();
    void windowActivated();

    // Canvas and overlay mouse handlers.
    void canvasPressed(QPoint p, Qt::MouseButton button);
    void canvasMoved(QPoint p);
    void canvasReleased();
    void overlayPressed(QPoint p);
    void overlayMoved(QPoint p);
    void overlayReleased();
    void overlayDoubleClicked();
    void commitTextFromPalette();

Q_SIGNALS:
    // An Open finished: the picture is shown, or its error was reported.
    void openFinished();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void buildTopBar();
    void buildPalette();
    void buildCanvasArea();
    void commitText(const QFont &font);
    QStringList shownTextLines() const;
    void startNew();
    void openDecoded();
    void applyViewSize();
    void focusWindowChanged(QWindow *now);
    bool isOwnWindow(QWindow *w) const;
    void widthEdited();
    void widthFinished();
    QRect canvasClientRect() const;

    qm::Canvas canvas_;
    qm::DrawTools tools_{canvas_};
    bool cameFromOtherWindow_ = false;
    bool freshAfterActivation_ = false;
    int ownModal_ = 0;
    bool dragging_ = false;
    QPoint grab_;
    QFutureWatcher<qm::PictureResult> opening_;
};
