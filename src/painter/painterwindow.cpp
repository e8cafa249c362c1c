/*
 * Builds the painter window and ties its widgets to a DrawTools object that keeps the drawing
 * state on the canvas. The canvas control reports the mouse in its own coordinates; the window
 * forwards it to the tools and acts on what a press asks for, such as resizing the control or
 * placing the text box. Opening a picture decodes it on a worker thread and keeps the canvas
 * disabled until the watcher's finished signal runs openDecoded. The ownModal_ counter and focus
 * tracking decide whether getting the focus back counts as an activation, which maximises the
 * window. While freshAfterActivation_ is set, a resize starts a new picture instead of stretching
 * the old one.
 */
#include "painterwindow.h"
#include "windowplacement.h"

#include "cursorslot.h"
#include "error.h"
#include "picturefile.h"
#include "pictureviewer.h"
#include "programfolder.h"
#include "ui.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

namespace qm {

namespace {

// Marks the window's own modal dialogs, so that coming back from them is no activation.
struct OwnModal {
    // Each live instance raises the depth, so nested dialogs stack, and the destructor lowers it
    // on every way out of the scope.
    explicit OwnModal(int &depth) : depth_(depth) { ++depth_; }
    ~OwnModal() { --depth_; }
    int &depth_;
};

// Indexed by tool code minus one; tr() translates the entry where the button is made.
const char *const kToolHints[14]
    = {QT_TRANSLATE_NOOP("qm::PainterWindow", "Select"), QT_TRANSLATE_NOOP("qm::PainterWindow", "Line"),
        QT_TRANSLATE_NOOP("qm::PainterWindow", "Rectangle"), QT_TRANSLATE_NOOP("qm::PainterWindow", "Ellipse"),
        QT_TRANSLATE_NOOP("qm::PainterWindow", "Round"), QT_TRANSLATE_NOOP("qm::PainterWindow", "Polygon"),
        QT_TRANSLATE_NOOP("qm::PainterWindow", "Pencil"), QT_TRANSLATE_NOOP("qm::PainterWindow", "Brush"),
        QT_TRANSLATE_NOOP("qm::PainterWindow", "Paint"), QT_TRANSLATE_NOOP("qm::PainterWindow", "Text"),
        QT_TRANSLATE_NOOP("qm::PainterWindow", "Straw"), QT_TRANSLATE_NOOP("qm::PainterWindow", "Erase"),
        QT_TRANSLATE_NOOP("qm::PainterWindow", "Zoom in"), QT_TRANSLATE_NOOP("qm::PainterWindow", "Zoom out")};

const char *const kDiscardQuestion
    = QT_TRANSLATE_NOOP("qm::PainterWindow", "The picture has changed. Discard the changes?");

// The caller positions the 32 by 32 button; the 24-pixel icon matches toolIcon's pixmaps.
QToolButton *pictureButton(QWidget *parent, const QString &name, const QIcon &icon, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(icon);
    b->setIconSize(QSize(24, 24));
    b->setAutoRaise(true);
    b->setToolTip(hint);
    b->resize(32, 32);
    return b;
}

} // namespace

PainterWindow::PainterWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmDraw"));
    setWindowTitle(tr("Painter"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 251, 240)); // cream
    setPalette(pal);
    setAutoFillBackground(true);
    // This is only the starting size; showEvent maximises the window.
    resize(778, 607);
    centreOnScreen(this);

    // resizeEvent returns early until canvasFrame_ exists, so resize events during building are
    // ignored.
    buildTopBar();
    buildPalette();
    buildCanvasArea();

    // Creation: tool Select, drawing off.
    chooseTool(ToolSelect);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &PainterWindow::focusWindowChanged);
    // The watcher's signal arrives on the GUI thread, where openDecoded may touch widgets.
    connect(&opening_, &QFutureWatcherBase::finished, this, &PainterWindow::openDecoded);
}

void PainterWindow::buildTopBar()
{
    topBar_ = new QFrame(this);
    topBar_->setObjectName(QStringLiteral("Panel2"));
    topBar_->setFrameShape(QFrame::StyledPanel);
    topBar_->setGeometry(0, 0, width(), 41);
    QStyle *st = style();
    // Each command is a picture button with its caption beside it; both run it.
    struct Entry {
        const char *buttonName;
        QStyle::StandardPixmap icon;
        const char *labelName;
        const char *caption;
        // A null command leaves the button and caption placed but connected to nothing, as for
        // Print and Help.
        void (PainterWindow::*command)();
    };
    const Entry entries[] = {
        {"Image1", QStyle::SP_FileIcon, "Label1", QT_TR_NOOP("New"), &PainterWindow::newPicture},
        {"Image2", QStyle::SP_DialogOpenButton, "Label2", QT_TR_NOOP("Open"), &PainterWindow::openPicture},
        {"Image3", QStyle::SP_DialogSaveButton, "Label3", QT_TR_NOOP("Save"), &PainterWindow::savePicture},
        {"Image6", QStyle::SP_ArrowRight, "Label7", QT_TR_NOOP("Export"), &PainterWindow::exportJpeg},
        {"Image4", QStyle::SP_FileDialogDetailedView, "Label4", QT_TR_NOOP("Print"), nullptr},
        {"Image5", QStyle::SP_DialogHelpButton, "Label5", QT_TR_NOOP("Help"), nullptr},
        {"Image9", QStyle::SP_DialogCloseButton, "Label6", QT_TR_NOOP("Exit"), &PainterWindow::exitPainter},
    };
    // Each entry takes the 34-pixel button slot, its caption's width and a 14-pixel gap: a
    // 30-pixel caption moves x on by 78.
    int x = 8;
    for (const Entry &e : entries) {
        // The picture's hint is the label's text.
        const QString caption = tr(e.caption);
        QToolButton *button
            = pictureButton(topBar_, QString::fromLatin1(e.buttonName), st->standardIcon(e.icon), caption);
        button->move(x, 4);
        auto *label = new ClickLabel(caption, topBar_);
        label->setObjectName(QString::fromLatin1(e.labelName));
        label->setCursor(Qt::PointingHandCursor);
        label->adjustSize();
        label->move(x + 34, 12);
        if (e.command) {
            connect(button, &QToolButton::clicked, this, e.command);
            connect(label, &ClickLabel::clicked, this, e.command);
        }
        x += 34 + label->width() + 14;
    }
}

void PainterWindow::buildPalette()
{
    buildToolButtons();
    buildColourChoices();
}

// The white panel of tool buttons, with the frame around the chosen one.
void PainterWindow::buildToolButtons()
{
    palettePanel_ = new PalettePanel(this);
    palettePanel_->setObjectName(QStringLiteral("Panel1"));
    palettePanel_->setGeometry(8, 53, 85, 340);
    palettePanel_->setAutoFillBackground(true);
    QPalette white = palettePanel_->palette();
    white.setColor(QPalette::Window, Qt::white);
    palettePanel_->setPalette(white);
    connect(palettePanel_, &PalettePanel::pointerOverBackground, this, &PainterWindow::commitTextFromPalette);

    chosenToolFrame_ = new QFrame(palettePanel_);
    chosenToolFrame_->setObjectName(QStringLiteral("Shape1"));
    chosenToolFrame_->setStyleSheet(
        QStringLiteral("QFrame#Shape1 { border: 1px solid black; background: transparent; }"));
    chosenToolFrame_->resize(34, 34);

    // Even indexes go in the left column and odd in the right, rows 41 apart: index 5 lands at
    // (45, 88).
    auto place = [](int index) { return QPoint(index % 2 == 0 ? 8 : 45, 6 + (index / 2) * 41); };
    for (int code = ToolSelect; code <= ToolZoomOut; ++code) {
        QToolButton *b = pictureButton(palettePanel_, QStringLiteral("SpeedButton%1").arg(code), toolIcon(code),
            tr(kToolHints[code - 1]));
        b->move(place(code - 1));
        connect(b, &QToolButton::clicked, this, [this, code] { chooseTool(code); });
        // Buttons are appended in code order, so toolButtons_ at code minus one is that code's
        // button, as chooseTool expects.
        toolButtons_ << b;
    }
    QToolButton *insertButton
        = pictureButton(palettePanel_, QStringLiteral("Image12"), toolIcon(15), tr("Insert picture"));
    // Indexes 14 and 15 put these two buttons on the row after the zoom tools.
    insertButton->move(place(14));
    connect(insertButton, &QToolButton::clicked, this, &PainterWindow::insertPicture);
    QToolButton *exportButton
        = pictureButton(palettePanel_, QStringLiteral("Image11"), toolIcon(16), tr("Export as JPG"));
    exportButton->move(place(15));
    connect(exportButton, &QToolButton::clicked, this, &PainterWindow::exportJpeg);
    // Lowered below its sibling buttons, the 34 by 34 frame shows as a border around the chosen 32
    // by 32 button.
    chosenToolFrame_->lower();
}

// The colour boxes, the width and the pointer's position under the tools.
void PainterWindow::buildColourChoices()
{
    auto label = [this](const QString &text, int y) {
        auto *l = new QLabel(text, this);
        l->move(8, y);
        l->adjustSize();
        return l;
    };
    // A caption with its colour box below it.
    auto colorBox = [&](const QString &caption, const char *name, const QColor &initial, int y) {
        label(caption, y);
        auto *box = new ColorBox(initial, this);
        box->setObjectName(QString::fromLatin1(name));
        // The box sits 14 pixels under its caption, across the palette's 85-pixel width.
        box->setGeometry(8, y + 14, 85, 22);
        return box;
    };
    foreColorBox_ = colorBox(QStringLiteral("ForeColor"), "ColorBox1", Qt::black, 396);
    connect(foreColorBox_, &ColorBox::colorChosen, this, [this](const QColor &c) { tools_.setForeColor(c); });
    ColorBox *backColorBox = colorBox(QStringLiteral("BackColor"), "ColorBox2", Qt::white, 434);
    // The back colour also repaints the canvas frame's background, which shows wherever the canvas
    // control is smaller than the frame.
    connect(backColorBox, &ColorBox::colorChosen, this, [this](const QColor &c) {
        tools_.setBackColor(c);
        QPalette p = canvasFrame_->palette();
        p.setColor(QPalette::Window, c);
        canvasFrame_->setPalette(p);
    });
    fillColorBox_ = colorBox(QStringLiteral("FillColor"), "ColorBox4", Qt::white, 472);
    connect(fillColorBox_, &ColorBox::colorChosen, this, [this](const QColor &c) { tools_.setFillColor(c); });

    label(tr("Width"), 514);
    widthBox_ = new QComboBox(this);
    widthBox_->setObjectName(QStringLiteral("ComboBox1"));
    widthBox_->setEditable(true);
    // Typed widths are only read, never added to the list.
    widthBox_->setInsertPolicy(QComboBox::NoInsert);
    widthBox_->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("5"),
        QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20")});
    widthBox_->setGeometry(45, 510, 48, 22);
    // currentTextChanged fires on every keystroke, so widthEdited sees partial input; the range
    // check waits for editingFinished.
    connect(widthBox_, &QComboBox::currentTextChanged, this, &PainterWindow::widthEdited);
    connect(widthBox_->lineEdit(), &QLineEdit::editingFinished, this, &PainterWindow::widthFinished);

    positionLabel_ = new QLabel(tr("X：，Y："), this);
    positionLabel_->setObjectName(QStringLiteral("Labelx"));
    positionLabel_->setGeometry(8, 536, 90, 16);

    colorGrid_ = new ColorGrid(this);
    colorGrid_->setObjectName(QStringLiteral("ColorGrid1"));
    // At 84 by 48 each of the grid's 16 cells is 21 by 12 pixels.
    colorGrid_->setGeometry(8, 554, 84, 48);
    connect(colorGrid_, &ColorGrid::leftClicked, this, &PainterWindow::pickGridColours);
}

void PainterWindow::buildCanvasArea()
{
    canvasFrame_ = new QFrame(this);
    canvasFrame_->setObjectName(QStringLiteral("Panel3"));
    canvasFrame_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    canvasFrame_->setAutoFillBackground(true);
    QPalette white = canvasFrame_->palette();
    white.setColor(QPalette::Window, Qt::white);
    canvasFrame_->setPalette(white);
    canvasFrame_->setGeometry(102, 53, 647, 519);

    canvasView_ = new CanvasView(canvas_, canvasFrame_);
    canvasView_->setObjectName(QStringLiteral("drawImg"));
    canvasView_->setGeometry(canvasClientRect());
    connect(canvasView_, &CanvasView::pressed, this, &PainterWindow::canvasPressed);
    connect(canvasView_, &CanvasView::moved, this, &PainterWindow::canvasMoved);
    connect(canvasView_, &CanvasView::released, this, [this](QPoint, Qt::MouseButton) { canvasReleased(); });

    overlay_ = new OverlayView(canvasFrame_);
    overlay_->setObjectName(QStringLiteral("img"));
    // The overlay stays hidden until the picture viewer hands over a picture.
    overlay_->move(128, 112);
    overlay_->hide();
    connect(overlay_, &OverlayView::pressed, this, &PainterWindow::overlayPressed);
    connect(overlay_, &OverlayView::moved, this, &PainterWindow::overlayMoved);
    connect(overlay_, &OverlayView::released, this, &PainterWindow::overlayReleased);
    connect(overlay_, &OverlayView::doubleClicked, this, &PainterWindow::overlayDoubleClicked);

    textBox_ = new QPlainTextEdit(canvasFrame_);
    textBox_->setObjectName(QStringLiteral("Memo1"));
    // shownTextLines wraps text at this box's viewport width, so resizing it changes where
    // committed lines break.
    textBox_->resize(217, 65);
    textBox_->setFont(DrawTools::textBoxFont());
    textBox_->hide();
}

// The rect has the frame's contents size but starts at the frame's origin.
QRect PainterWindow::canvasClientRect() const { return QRect(QPoint(0, 0), canvasFrame_->contentsRect().size()); }

void PainterWindow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (!canvasFrame_)
        return;
    // The canvas area follows the window's four edges; the top bar its width.
    topBar_->setGeometry(0, 0, width(), 41);
    // Margins are 102 left, 53 top, 29 right and 35 bottom: a 778 by 607 window gives a 647 by 519
    // frame, with 10 as the least side.
    canvasFrame_->setGeometry(102, 53, qMax(10, width() - 102 - 29), qMax(10, height() - 53 - 35));
    // While fresh, the new size gets a new white picture of that size instead of the old picture
    // stretched to it.
    if (freshAfterActivation_) {
        startNew();
        return;
    }
    // Otherwise the control takes the frame's contents size and the picture is shown stretched to
    // it.
    tools_.setViewSize(canvasFrame_->contentsRect().size());
    applyViewSize();
}

void PainterWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Showing the window ("Painter") starts afresh, unless that would drop unsaved work.
    if (e->spontaneous())
        return;
    windowActivated();
    if (!tools_.pictureChanged()) {
        // When the maximised size arrives later, New runs again at that size.
        freshAfterActivation_ = true;
        startNew();
    }
}

// A null window means no window of this application has the focus any more.
void PainterWindow::focusWindowChanged(QWindow *now)
{
    if (!now) {
        cameFromOtherWindow_ = false; // another program has the focus
        return;
    }
    // Reaching the painter counts as activation only when the focus came from a window that is not
    // the painter's own, so closing its dialogs does nothing.
    if (now == windowHandle()) {
        if (cameFromOtherWindow_ && isVisible())
            windowActivated();
        cameFromOtherWindow_ = false;
        return;
    }
    // Leaving for another window records whether that window is foreign, for the next time focus
    // returns here.
    cameFromOtherWindow_ = !isOwnWindow(now);
}

bool PainterWindow::isOwnWindow(QWindow *w) const
{
    // While any of the window's own modal dialogs is open, every window counts as its own.
    if (ownModal_ > 0)
        return true;
    // Dialogs made with the painter as parent have its window as a transient parent somewhere up
    // the chain.
    for (QWindow *p = w; p; p = p->transientParent())
        if (p == windowHandle())
            return true;
    return false;
}

void PainterWindow::windowActivated()
{
    // Coming back keeps the picture: the alert window or the main window may have had the
    // focus for a moment, and the user's work must not vanish with it.
    setWindowState(windowState() | Qt::WindowMaximized);
}

// An unchanged picture is dropped without asking; the question runs as an own modal so the focus
// coming back is no activation.
bool PainterWindow::mayDiscard()
{
    if (!tools_.pictureChanged())
        return true;
    OwnModal own(ownModal_);
    return Ui::instance().confirm(kAppTitle, tr(kDiscardQuestion));
}

bool PainterWindow::mayQuit()
{
    if (!tools_.pictureChanged())
        return true;
    // The question is about this picture: it is in front while asked.
    show();
    raise();
    OwnModal own(ownModal_);
    const int answer = Ui::instance().choose(tr("Painter"),
        tr("The picture has changed. Save it before Quillmate closes?"), {tr("&Save"), tr("&Discard"), tr("Cancel")});
    // Answer 0 saves, 1 discards; Cancel or any other answer keeps the window open.
    if (answer == 0) {
        savePicture();
        // Quitting goes ahead only if the save really stored the picture; a cancelled save dialog
        // or a failed write leaves it changed.
        return !tools_.pictureChanged();
    }
    return answer == 1;
}

void PainterWindow::newPicture()
{
    // New is refused while a picture is being decoded, since openDecoded would replace whatever
    // New made.
    if (opening() || !mayDiscard())
        return;
    startNew();
}

// Starts afresh without asking; showEvent and resizeEvent call it after their own checks.
void PainterWindow::startNew()
{
    textBox_->hide();
    // An inserted picture not yet stamped belongs to the picture that is left.
    overlay_->hide();
    dragging_ = false;
    // The control is reset to the frame's contents size first, so the new picture matches it pixel
    // for pixel.
    canvasView_->setGeometry(canvasClientRect());
    tools_.newPicture(canvasView_->size());
    canvasView_->update();
}

void PainterWindow::openPicture()
{
    if (opening())
        return;
    if (!mayDiscard())
        return;
    QString name;
    {
        OwnModal own(ownModal_);
        name = Ui::instance().openFileName(QString(), QString(),
            tr("Bitmap files (*.bmp *.BMP);;JPG picture files (*.jpg *.jpeg *.JPG *.JPEG)"));
    }
    if (name.isEmpty())
        return;
    // A large photograph takes a while to decode: the window keeps answering meanwhile.
    // The canvas takes no strokes meanwhile: the opened picture would replace them unasked.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    canvasView_->setEnabled(false);
    // The name is captured by value because the lambda runs on a pool thread after this method
    // returns; the result's picture, error and warning are read in openDecoded.
    opening_.setFuture(QtConcurrent::run(
        [name] { return catchingErrors([&](QString *warning) { return readPicture(name, warning); }); }));
}

void PainterWindow::openDecoded()
{
    // The busy cursor goes before any message, so the message box does not show it.
    QApplication::restoreOverrideCursor();
    canvasView_->setEnabled(true);
    // The future has finished here, so result() returns at once.
    const PictureResult o = opening_.result();
    if (!o.error.isEmpty()) {
        Ui::instance().error(o.error);
    } else {
        tools_.openPicture(o.picture);
        overlay_->hide();
        dragging_ = false;
        // An opened picture is kept by later resizes instead of being replaced by New.
        freshAfterActivation_ = false;
        applyViewSize();
        if (!o.warning.isEmpty())
            Ui::instance().message(partlyReadMessage(o.warning));
    }
    // Emitted after success and after failure alike.
    Q_EMIT openFinished();
}

// Each paragraph is laid out with a QTextLayout at the viewport width minus both document margins
// and the box's wrap mode, and each visual line's characters are taken from the paragraph text.
QStringList PainterWindow::shownTextLines() const
{
    // The lines as the box wraps them at its own width and in its own font.
    QStringList lines;
    const QTextDocument *doc = textBox_->document();
    const qreal width = textBox_->viewport()->width() - 2 * doc->documentMargin();
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(textBox_->wordWrapMode());
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        QTextLayout layout(text, textBox_->font());
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList wrapped;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            wrapped << text.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        // An empty paragraph still yields one empty line, so blank lines keep their place in the
        // 20-pixel spacing.
        if (wrapped.isEmpty())
            wrapped << QString();
        // The blank at a wrap point is not shown; its cell would stick out of the box.
        for (int i = 0; i + 1 < wrapped.size(); ++i)
            while (wrapped[i].endsWith(QLatin1Char(' ')))
                wrapped[i].chop(1);
        lines << wrapped;
    }
    return lines;
}

void PainterWindow::commitText(const QFont &font)
{
    // With the box hidden nothing is committed, so repeated palette moves do nothing.
    if (!textBox_->isVisible())
        return;
    // Both widgets are children of the frame, so their position difference is the box's place on
    // the control, which is then mapped onto the picture.
    tools_.commitText(tools_.toPicture(textBox_->pos() - canvasView_->pos()), shownTextLines(), font);
    textBox_->hide();
    canvasView_->update();
}

void PainterWindow::savePicture()
{
    OwnModal own(ownModal_);
    // Pending text is written with the save font before the dialog, so the saved file contains it.
    commitText(DrawTools::saveCommitFont());
    // The dialog adds the extension itself, so its overwrite question sees the real name.
    const QString name
        = Ui::instance().saveFileNameAs(QString(), QString(), tr("Bitmap files (*.BMP *.bmp)"), QStringLiteral("bmp"));
    if (name.isEmpty())
        return;
    // markSaved runs only when the write succeeds; a failed write leaves pictureChanged() true.
    if (guarded([&] { writeBitmap(canvas_.image(), name); }))
        tools_.markSaved();
}

void PainterWindow::exportJpeg()
{
    OwnModal own(ownModal_);
    const QString name = Ui::instance().saveFileNameAs(tr("Export JPEG picture"), QString(),
        tr("JPEG picture files (*.jpg)"), QStringLiteral("jpg"));
    if (name.isEmpty())
        return;
    // Export does not call markSaved, so the picture counts as changed until it is saved as a
    // bitmap.
    guarded([&] { writeJpeg(canvas_.image(), name); });
}

void PainterWindow::exitPainter() { close(); }

void PainterWindow::insertPicture()
{
    OwnModal own(ownModal_);
    // Any pending frame is drawn before the viewer opens, so it is settled before a picture is
    // inserted over it.
    tools_.flushPending();
    canvasView_->update();
    PictureViewer viewer(this);
    // Each chosen picture replaces the overlay's content and shows it above the canvas at the
    // overlay's current place.
    connect(&viewer, &PictureViewer::pictureChosen, this, [this](const QImage &picture) {
        overlay_->setPicture(picture);
        overlay_->show();
        overlay_->raise();
    });
    // exec blocks until the viewer closes; the connection ends with the viewer on the stack.
    viewer.exec();
}

void PainterWindow::chooseTool(int code)
{
    tools_.chooseTool(code);
    canvasView_->update();
    // One pixel up and left puts the 34 by 34 frame just around the 32 by 32 button.
    chosenToolFrame_->move(toolButtons_.at(code - 1)->pos() - QPoint(1, 1));
    const QString file = toolCursorFile(code);
    if (file.isEmpty()) {
        canvasView_->setCursor(Qt::CrossCursor);
    } else {
        CursorSlot::load(programPath(file));
        canvasView_->setCursor(CursorSlot::cursor());
    }
}

void PainterWindow::pickGridColours()
{
    tools_.gridClick(colorGrid_->foregroundColor(), colorGrid_->backgroundColor());
    // The boxes only mirror the colours gridClick already set, so no change signal from them may
    // fire.
    const QSignalBlocker b1(foreColorBox_), b4(fillColorBox_);
    foreColorBox_->setColor(tools_.foreColor());
    fillColorBox_->setColor(tools_.fillColor());
    canvasView_->update();
}

void PainterWindow::widthEdited()
{
    bool ok = false;
    // Leading and trailing blanks are ignored: " 15 " gives 15, while "" or "1a" is not a number
    // and changes nothing.
    const int w = widthBox_->currentText().trimmed().toInt(&ok);
    if (ok)
        tools_.setWidth(w); // out of range: refused when the typing is finished
}

void PainterWindow::widthFinished()
{
    bool ok = false;
    const int w = widthBox_->currentText().trimmed().toInt(&ok);
    // Typed 300 was refused by setWidth while typing; here it brings the error and the box shows
    // the width still in force.
    if (ok && w >= DrawTools::kMinWidth && w <= DrawTools::kMaxWidth)
        return;
    Ui::instance().error(
        tr("Width must be a whole number from %1 to %2.").arg(DrawTools::kMinWidth).arg(DrawTools::kMaxWidth));
    // Blocked so restoring the text does not run widthEdited again.
    const QSignalBlocker block(widthBox_);
    widthBox_->setEditText(QString::number(tools_.width()));
}

void PainterWindow::applyViewSize()
{
    canvasView_->resize(tools_.viewSize());
    canvasView_->update();
}

void PainterWindow::canvasPressed(QPoint p, Qt::MouseButton button)
{
    freshAfterActivation_ = false;
    // Any button other than right or middle is treated as left.
    const MouseButton b = button == Qt::RightButton ? MouseButton::Right
        : button == Qt::MiddleButton                ? MouseButton::Middle
                                                    : MouseButton::Left;
    // A zoom press resizes the control, whose update covers the repaint; a text press places the
    // box; only the rest repaint below.
    switch (tools_.press(p, b)) {
    case PressEffect::ViewResized:
        applyViewSize();
        return;
    case PressEffect::PlaceTextBox: {
        // The press is in control coordinates, while the text box is a child of the frame.
        textBox_->move(canvasView_->mapTo(canvasFrame_, p));
        QPalette pal = textBox_->palette();
        pal.setColor(QPalette::Text, tools_.foreColor());
        textBox_->setPalette(pal);
        textBox_->show();
        textBox_->raise();
        textBox_->setFocus();
        return;
    }
    case PressEffect::None:
        break;
    }
    canvasView_->update();
}

void PainterWindow::canvasMoved(QPoint p)
{
    // The position label follows every tracked move, drawing or not.
    const QPoint at = tools_.toPicture(p);
    positionLabel_->setText(tr("X,Y: %1,%2").arg(at.x()).arg(at.y()));
    if (!tools_.drawing())
        return;
    tools_.move(p);
    canvasView_->update();
}

void PainterWindow::canvasReleased()
{
    tools_.release();
    canvasView_->update();
}

void PainterWindow::overlayPressed(QPoint p)
{
    // grab_ is the point inside the overlay that the mouse took hold of.
    grab_ = p;
    dragging_ = true;
}

void PainterWindow::overlayMoved(QPoint p)
{
    if (dragging_)
        overlay_->move(overlay_->pos() + p - grab_);
}

void PainterWindow::overlayReleased() { dragging_ = false; }

void PainterWindow::overlayDoubleClicked()
{
    dragging_ = false;
    freshAfterActivation_ = false;
    // The overlay's place on the control is mapped onto the picture, but the picture is drawn at
    // its own size, not scaled by the view's stretch.
    tools_.stamp(tools_.toPicture(overlay_->pos() - canvasView_->pos()), overlay_->picture());
    overlay_->hide();
    canvasView_->update();
}

// Called on every move over the palette's background; commitText returns at once when the box is
// hidden.
void PainterWindow::commitTextFromPalette() { commitText(DrawTools::paletteCommitFont()); }

} // namespace qm
