#pragma once
// The painter window "Painter": made on first use by the main window's "Painter" button,
// then kept hidden between uses and shown again (show()). Showing it maximises it and starts a fresh canvas unless the
// picture holds unsaved changes; coming back to it from another window keeps the picture.
#include "canvas.h"
#include "drawtools.h"
#include "drawwidgets.h"
#include "pictureresult.h"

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

namespace qm {

class PainterWindow : public QWidget {
    Q_OBJECT
public:
    explicit PainterWindow(QWidget *parent = nullptr);

    DrawTools &tools() { return tools_; }
    const Canvas &canvas() const { return canvas_; }

    // Whether the picture may be dropped: true when it holds no unsaved change or the
    // user agrees to discard it. The program asks this before it closes.
    bool mayDiscard();
    // Whether the program may end: an unsaved picture is saved, discarded or kept (the
    // user's choice of Save, Discard and Cancel).
    bool mayQuit();
    // Whether an opened picture is still being decoded.
    bool opening() const { return opening_.isRunning(); }

    // Commands of the top bar and the palette.
    void newPicture();
    void openPicture();
    void savePicture();
    void exportJpeg();
    void exitPainter();
    void insertPicture();
    void chooseTool(int code);

Q_SIGNALS:
    // An Open finished: the picture is shown, or its error was reported.
    void openFinished();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void buildTopBar();
    void buildPalette();
    void buildToolButtons();
    void buildColourChoices();
    void buildCanvasArea();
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

    // Top bar with the picture buttons and their captions.
    QFrame *topBar_ = nullptr;
    // Palette: the tool buttons by tool code (index = code - 1) and the frame around the chosen one.
    PalettePanel *palettePanel_ = nullptr;
    QList<QToolButton *> toolButtons_;
    QFrame *chosenToolFrame_ = nullptr;
    ColorBox *foreColorBox_ = nullptr, *fillColorBox_ = nullptr;
    QComboBox *widthBox_ = nullptr;
    QLabel *positionLabel_ = nullptr;
    ColorGrid *colorGrid_ = nullptr;
    // Canvas area with the canvas control, the inserted picture's overlay and the text box.
    QFrame *canvasFrame_ = nullptr;
    CanvasView *canvasView_ = nullptr;
    OverlayView *overlay_ = nullptr;
    QPlainTextEdit *textBox_ = nullptr;

    Canvas canvas_;
    DrawTools tools_{canvas_};
    bool cameFromOtherWindow_ = false;
    bool freshAfterActivation_ = false;
    int ownModal_ = 0;
    bool dragging_ = false;
    QPoint grab_;
    QFutureWatcher<PictureResult> opening_;
};

} // namespace qm
