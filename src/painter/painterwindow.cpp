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

using namespace qm;

namespace {

// Marks the window's own modal dialogs, so that coming back from them is no activation.
struct OwnModal {
    explicit OwnModal(int &depth) : depth_(depth) { ++depth_; }
    ~OwnModal() { --depth_; }
    int &depth_;
};

const char *const kToolHints[14] = {"Select", "Line", "Rectangle", "Ellipse", "Round", "Polygon", "Pencil", "Brush",
    "Paint", "Text", "Straw", "Erase", "Zoom in", "Zoom out"};

const QString kDiscardQuestion = QStringLiteral("The picture has changed. Discard the changes?");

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
    setWindowTitle(QStringLiteral("Painter"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 251, 240)); // cream
    setPalette(pal);
    setAutoFillBackground(true);
    resize(778, 607);
    centreOnScreen(this);

    buildTopBar();
    buildPalette();
    buildCanvasArea();

    // Creation: tool Select, drawing off.
    chooseTool(ToolSelect);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &PainterWindow::focusWindowChanged);
    connect(&opening_, &QFutureWatcherBase::finished, this, &PainterWindow::openDecoded);
}

void PainterWindow::buildTopBar()
{
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    Panel2->setGeometry(0, 0, width(), 41);
    QStyle *st = style();
    struct Entry {
        QToolButton **image;
        const char *imageName;
        QStyle::StandardPixmap icon;
        QString hint;
        ClickLabel **label;
        const char *labelName;
        const char *caption;
        void (PainterWindow::*command)();
    };
    const Entry entries[] = {
        {&Image1, "Image1", QStyle::SP_FileIcon, QString::fromUtf8("新建"), &Label1, "Label1", "New",
            &PainterWindow::newPicture},
        {&Image2, "Image2", QStyle::SP_DialogOpenButton, QString::fromUtf8("打开"), &Label2, "Label2", "Open",
            &PainterWindow::openPicture},
        {&Image3, "Image3", QStyle::SP_DialogSaveButton, QString::fromUtf8("保存"), &Label3, "Label3", "Save",
            &PainterWindow::savePicture},
        {&Image6, "Image6", QStyle::SP_ArrowRight, QString::fromUtf8("导出"), &Label7, "Label7", "Export",
            &PainterWindow::exportJpeg},
        {&Image4, "Image4", QStyle::SP_FileDialogDetailedView, QString::fromUtf8("打印"), &Label4, "Label4", "Print",
            nullptr},
        {&Image5, "Image5", QStyle::SP_DialogHelpButton, QString::fromUtf8("帮助"), &Label5, "Label5", "Help", nullptr},
        {&Image9, "Image9", QStyle::SP_DialogCloseButton, QString::fromUtf8("退出"), &Label6, "Label6", "Exit",
            &PainterWindow::exitPainter},
    };
    int x = 8;
    for (const Entry &e : entries) {
        *e.image = pictureButton(Panel2, QString::fromLatin1(e.imageName), st->standardIcon(e.icon), e.hint);
        (*e.image)->move(x, 4);
        *e.label = new ClickLabel(QString::fromLatin1(e.caption), Panel2);
        (*e.label)->setObjectName(QString::fromLatin1(e.labelName));
        (*e.label)->setCursor(Qt::PointingHandCursor);
        (*e.label)->adjustSize();
        (*e.label)->move(x + 34, 12);
        if (e.command) {
            connect(*e.image, &QToolButton::clicked, this, e.command);
            connect(*e.label, &ClickLabel::clicked, this, e.command);
        }
        x += 34 + (*e.label)->width() + 14;
    }
}

void PainterWindow::buildPalette()
{
    Panel1 = new PalettePanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 53, 85, 340);
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);
    connect(Panel1, &PalettePanel::pointerOverBackground, this, &PainterWindow::commitTextFromPalette);

    Shape1 = new QFrame(Panel1);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setStyleSheet(QStringLiteral("QFrame#Shape1 { border: 1px solid black; background: transparent; }"));
    Shape1->resize(34, 34);

    auto place = [](int index) { return QPoint(index % 2 == 0 ? 8 : 45, 6 + (index / 2) * 41); };
    for (int code = ToolSelect; code <= ToolZoomOut; ++code) {
        QToolButton *b = pictureButton(Panel1, QStringLiteral("SpeedButton%1").arg(code), toolIcon(code),
            QString::fromLatin1(kToolHints[code - 1]));
        b->move(place(code - 1));
        connect(b, &QToolButton::clicked, this, [this, code] { chooseTool(code); });
        toolButtons << b;
    }
    Image12 = pictureButton(Panel1, QStringLiteral("Image12"), toolIcon(15), QStringLiteral("Insert picture"));
    Image12->move(place(14));
    connect(Image12, &QToolButton::clicked, this, &PainterWindow::insertPicture);
    Image11 = pictureButton(Panel1, QStringLiteral("Image11"), toolIcon(16), QStringLiteral("Export as JPG"));
    Image11->move(place(15));
    connect(Image11, &QToolButton::clicked, this, &PainterWindow::exportJpeg);
    Shape1->lower();

    auto label = [this](const QString &text, int y) {
        auto *l = new QLabel(text, this);
        l->move(8, y);
        l->adjustSize();
        return l;
    };
    label(QStringLiteral("ForeColor"), 396);
    ColorBox1 = new ColorBox(Qt::black, this);
    ColorBox1->setObjectName(QStringLiteral("ColorBox1"));
    ColorBox1->setGeometry(8, 410, 85, 22);
    connect(ColorBox1, &ColorBox::colorChosen, this, [this](const QColor &c) { tools_.setForeColor(c); });

    label(QStringLiteral("BackColor"), 434);
    ColorBox2 = new ColorBox(Qt::white, this);
    ColorBox2->setObjectName(QStringLiteral("ColorBox2"));
    ColorBox2->setGeometry(8, 448, 85, 22);
    connect(ColorBox2, &ColorBox::colorChosen, this, [this](const QColor &c) {
        tools_.setBackColor(c);
        QPalette p = canvasFrame->palette();
        p.setColor(QPalette::Window, c);
        canvasFrame->setPalette(p);
    });

    label(QStringLiteral("FillColor"), 472);
    ColorBox4 = new ColorBox(Qt::white, this);
    ColorBox4->setObjectName(QStringLiteral("ColorBox4"));
    ColorBox4->setGeometry(8, 486, 85, 22);
    connect(ColorBox4, &ColorBox::colorChosen, this, [this](const QColor &c) { tools_.setFillColor(c); });

    label(QStringLiteral("Width"), 514);
    widthBox = new QComboBox(this);
    widthBox->setObjectName(QStringLiteral("ComboBox1"));
    widthBox->setEditable(true);
    widthBox->setInsertPolicy(QComboBox::NoInsert);
    widthBox->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("5"),
        QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20")});
    widthBox->setGeometry(45, 510, 48, 22);
    connect(widthBox, &QComboBox::currentTextChanged, this, &PainterWindow::widthEdited);
    connect(widthBox->lineEdit(), &QLineEdit::editingFinished, this, &PainterWindow::widthFinished);

    Labelx = new QLabel(QString::fromUtf8("X：，Y："), this);
    Labelx->setObjectName(QStringLiteral("Labelx"));
    Labelx->setGeometry(8, 536, 90, 16);

    ColorGrid1 = new ColorGrid(this);
    ColorGrid1->setObjectName(QStringLiteral("ColorGrid1"));
    ColorGrid1->setGeometry(8, 554, 84, 48);
    connect(ColorGrid1, &ColorGrid::leftClicked, this, &PainterWindow::pickGridColours);
}

void PainterWindow::buildCanvasArea()
{
    canvasFrame = new QFrame(this);
    canvasFrame->setObjectName(QStringLiteral("Panel3"));
    canvasFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    canvasFrame->setAutoFillBackground(true);
    QPalette white = canvasFrame->palette();
    white.setColor(QPalette::Window, Qt::white);
    canvasFrame->setPalette(white);
    canvasFrame->setGeometry(102, 53, 647, 519);

    drawImg = new CanvasView(canvas_, canvasFrame);
    drawImg->setObjectName(QStringLiteral("drawImg"));
    drawImg->setGeometry(canvasClientRect());
    connect(drawImg, &CanvasView::pressed, this, &PainterWindow::canvasPressed);
    connect(drawImg, &CanvasView::moved, this, &PainterWindow::canvasMoved);
    connect(drawImg, &CanvasView::released, this, [this](QPoint, Qt::MouseButton) { canvasReleased(); });

    img = new OverlayView(canvasFrame);
    img->setObjectName(QStringLiteral("img"));
    img->move(128, 112);
    img->hide();
    connect(img, &OverlayView::pressed, this, &PainterWindow::overlayPressed);
    connect(img, &OverlayView::moved, this, &PainterWindow::overlayMoved);
    connect(img, &OverlayView::released, this, &PainterWindow::overlayReleased);
    connect(img, &OverlayView::doubleClicked, this, &PainterWindow::overlayDoubleClicked);

    textBox = new QPlainTextEdit(canvasFrame);
    textBox->setObjectName(QStringLiteral("Memo1"));
    textBox->resize(217, 65);
    textBox->setFont(DrawTools::textBoxFont());
    textBox->hide();
}

QRect PainterWindow::canvasClientRect() const { return QRect(QPoint(0, 0), canvasFrame->contentsRect().size()); }

void PainterWindow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (!canvasFrame)
        return;
    // The canvas area follows the window's four edges; the top bar its width.
    Panel2->setGeometry(0, 0, width(), 41);
    canvasFrame->setGeometry(102, 53, qMax(10, width() - 102 - 29), qMax(10, height() - 53 - 35));
    if (freshAfterActivation_) {
        startNew();
        return;
    }
    tools_.setViewSize(canvasFrame->contentsRect().size());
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

void PainterWindow::focusWindowChanged(QWindow *now)
{
    if (!now) {
        cameFromOtherWindow_ = false; // another program has the focus
        return;
    }
    if (now == windowHandle()) {
        if (cameFromOtherWindow_ && isVisible())
            windowActivated();
        cameFromOtherWindow_ = false;
        return;
    }
    cameFromOtherWindow_ = !isOwnWindow(now);
}

bool PainterWindow::isOwnWindow(QWindow *w) const
{
    if (ownModal_ > 0)
        return true;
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

bool PainterWindow::mayDiscard()
{
    if (!tools_.pictureChanged())
        return true;
    OwnModal own(ownModal_);
    return Ui::instance().confirm(kAppTitle, kDiscardQuestion);
}

void PainterWindow::newPicture()
{
    if (opening() || !mayDiscard())
        return;
    startNew();
}

void PainterWindow::startNew()
{
    textBox->hide();
    drawImg->setGeometry(canvasClientRect());
    tools_.newPicture(drawImg->size());
    drawImg->update();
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
            QString::fromUtf8("位图文件 (*.bmp *.BMP);;JPG图形文件 (*.jpg *.jpeg *.JPG *.JPEG)"));
    }
    if (name.isEmpty())
        return;
    // A large photograph takes a while to decode: the window keeps answering meanwhile.
    // The canvas takes no strokes meanwhile: the opened picture would replace them unasked.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    drawImg->setEnabled(false);
    opening_.setFuture(QtConcurrent::run(
        [name] { return catchingErrors([&](QString *warning) { return readPicture(name, warning); }); }));
}

void PainterWindow::openDecoded()
{
    QApplication::restoreOverrideCursor();
    drawImg->setEnabled(true);
    const PictureResult o = opening_.result();
    if (!o.error.isEmpty()) {
        Ui::instance().error(o.error);
    } else {
        tools_.openPicture(o.picture);
        freshAfterActivation_ = false;
        applyViewSize();
        if (!o.warning.isEmpty())
            Ui::instance().message(partlyReadMessage(o.warning));
    }
    Q_EMIT openFinished();
}

QStringList PainterWindow::shownTextLines() const
{
    // The lines as the box wraps them at its own width and in its own font.
    QStringList lines;
    const QTextDocument *doc = textBox->document();
    const qreal width = textBox->viewport()->width() - 2 * doc->documentMargin();
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(textBox->wordWrapMode());
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        QTextLayout layout(text, textBox->font());
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList wrapped;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            wrapped << text.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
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
    if (!textBox->isVisible())
        return;
    tools_.commitText(tools_.toPicture(textBox->pos() - drawImg->pos()), shownTextLines(), font);
    textBox->hide();
    drawImg->update();
}

void PainterWindow::savePicture()
{
    OwnModal own(ownModal_);
    commitText(DrawTools::saveCommitFont());
    // The dialog adds the extension itself, so its overwrite question sees the real name.
    const QString name = Ui::instance().saveFileNameAs(QString(), QString(),
        QString::fromUtf8("位图文件 (*.BMP *.bmp)"), QStringLiteral("bmp"));
    if (name.isEmpty())
        return;
    if (guarded([&] { writeBitmap(canvas_.image(), name); }))
        tools_.markSaved();
}

void PainterWindow::exportJpeg()
{
    OwnModal own(ownModal_);
    const QString name = Ui::instance().saveFileNameAs(QString::fromUtf8("导出JPEG图像"), QString(),
        QString::fromUtf8("JPEG图形文件 (*.jpg)"), QStringLiteral("jpg"));
    if (name.isEmpty())
        return;
    guarded([&] { writeJpeg(canvas_.image(), name); });
}

void PainterWindow::exitPainter() { close(); }

void PainterWindow::insertPicture()
{
    OwnModal own(ownModal_);
    tools_.flushPending();
    drawImg->update();
    PictureViewer viewer(this);
    connect(&viewer, &PictureViewer::pictureChosen, this, [this](const QImage &picture) {
        img->setPicture(picture);
        img->show();
        img->raise();
    });
    viewer.exec();
}

void PainterWindow::chooseTool(int code)
{
    tools_.chooseTool(code);
    drawImg->update();
    Shape1->move(toolButtons.at(code - 1)->pos() - QPoint(1, 1));
    const QString file = toolCursorFile(code);
    if (file.isEmpty()) {
        drawImg->setCursor(Qt::CrossCursor);
    } else {
        CursorSlot::load(programPath(file));
        drawImg->setCursor(CursorSlot::cursor());
    }
}

void PainterWindow::pickGridColours()
{
    tools_.gridClick(ColorGrid1->foregroundColor(), ColorGrid1->backgroundColor());
    const QSignalBlocker b1(ColorBox1), b4(ColorBox4);
    ColorBox1->setColor(tools_.foreColor());
    ColorBox4->setColor(tools_.fillColor());
    drawImg->update();
}

void PainterWindow::widthEdited()
{
    bool ok = false;
    const int w = widthBox->currentText().trimmed().toInt(&ok);
    if (ok)
        tools_.setWidth(w); // out of range: refused when the typing is finished
}

void PainterWindow::widthFinished()
{
    bool ok = false;
    const int w = widthBox->currentText().trimmed().toInt(&ok);
    if (ok && w >= DrawTools::kMinWidth && w <= DrawTools::kMaxWidth)
        return;
    Ui::instance().error(QStringLiteral("Width must be a whole number from %1 to %2.")
                             .arg(DrawTools::kMinWidth)
                             .arg(DrawTools::kMaxWidth));
    const QSignalBlocker block(widthBox);
    widthBox->setEditText(QString::number(tools_.width()));
}

void PainterWindow::applyViewSize()
{
    drawImg->resize(tools_.viewSize());
    drawImg->update();
}

void PainterWindow::canvasPressed(QPoint p, Qt::MouseButton button)
{
    freshAfterActivation_ = false;
    const MouseButton b = button == Qt::RightButton ? MouseButton::Right
        : button == Qt::MiddleButton                ? MouseButton::Middle
                                                    : MouseButton::Left;
    switch (tools_.press(p, b)) {
    case PressEffect::ViewResized:
        applyViewSize();
        return;
    case PressEffect::PlaceTextBox: {
        textBox->move(drawImg->mapTo(canvasFrame, p));
        QPalette pal = textBox->palette();
        pal.setColor(QPalette::Text, tools_.foreColor());
        textBox->setPalette(pal);
        textBox->show();
        textBox->raise();
        textBox->setFocus();
        return;
    }
    case PressEffect::None:
        break;
    }
    drawImg->update();
}

void PainterWindow::canvasMoved(QPoint p)
{
    const QPoint at = tools_.toPicture(p);
    Labelx->setText(QStringLiteral("X,Y: %1,%2").arg(at.x()).arg(at.y()));
    if (!tools_.drawing())
        return;
    tools_.move(p);
    drawImg->update();
}

void PainterWindow::canvasReleased()
{
    tools_.release();
    drawImg->update();
}

void PainterWindow::overlayPressed(QPoint p)
{
    grab_ = p;
    dragging_ = true;
}

void PainterWindow::overlayMoved(QPoint p)
{
    if (dragging_)
        img->move(img->pos() + p - grab_);
}

void PainterWindow::overlayReleased() { dragging_ = false; }

void PainterWindow::overlayDoubleClicked()
{
    dragging_ = false;
    freshAfterActivation_ = false;
    tools_.stamp(tools_.toPicture(img->pos() - drawImg->pos()), img->picture());
    img->hide();
    drawImg->update();
}

void PainterWindow::commitTextFromPalette() { commitText(DrawTools::paletteCommitFont()); }
