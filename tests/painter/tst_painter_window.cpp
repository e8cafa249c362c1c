// The painter window: its controls, files, colours, the inserted picture and activation.
#include "drawMain.h"
#include "jpegcodec.h"
#include "picMain.h"
#include "picturefile.h"
#include "programfolder.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace qm;

namespace {

// True when no channel of any pixel falls below 255 minus the tolerance; an empty image passes
// because neither loop runs.
bool allWhite(const QImage &im, int tolerance = 0)
{
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) {
            const QRgb p = im.pixel(x, y);
            if (qRed(p) < 255 - tolerance || qGreen(p) < 255 - tolerance || qBlue(p) < 255 - tolerance)
                return false;
        }
    return true;
}

// Fills a picture of the given size with one colour and writes it to the path.
void writeJpeg(const QString &path, QSize size, QColor color)
{
    QImage im(size, QImage::Format_RGB32);
    im.fill(color);
    // The qm:: prefix is needed because unqualified lookup would stop at this overload in the
    // unnamed namespace, whose parameters do not match.
    qm::writeJpeg(im, path);
}

void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5)); }

// Sends one intermediate move at the integer midpoint; for example, (20,30) to (40,30) passes
// (30,30).
void dragOn(QWidget *w, QPoint from, QPoint to)
{
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QTest::mouseMove(w, (from + to) / 2);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

} // namespace

class TestPainterWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void layoutAndInitialState();
    void showingMaximisesAndStartsWhite();
    void openJpegThenSaveBitmap();
    void unreadableFileKeepsTheCanvas();
    void saveCommitsTheTextExportLeavesItOut();
    void pointingAtThePaletteCommitsInArial();
    void gridClickSetsForeAndFillBoxes();
    void insertDragAndStampPicture();
    void closingTheViewerLeavesTheOverlay();
    void activationFromAnotherWindowStartsAfresh();
    void zoomShowsStrokesScaled();
    void toolCursorsFromFiles();
    void widthBoxRejectsNonNumbers();

private:
    qmtest::TempProgramFolder *folder_ = nullptr;
    qmtest::ScopedUi *ui_ = nullptr;
    // Fresh for each test: created in init and deleted in cleanup in reverse order.
    TfrmDraw *w_ = nullptr;
};

void TestPainterWindow::init()
{
    folder_ = new qmtest::TempProgramFolder(false);
    ui_ = new qmtest::ScopedUi;
    w_ = new TfrmDraw(nullptr);
    w_->show();
    QVERIFY(QTest::qWaitForWindowExposed(w_));
}

void TestPainterWindow::cleanup()
{
    delete w_;
    delete ui_;
    delete folder_;
}

void TestPainterWindow::layoutAndInitialState()
{
    QCOMPARE(w_->windowTitle(), QStringLiteral("Painter"));
    const Qt::WindowFlags f = w_->windowFlags();
    QVERIFY(f & Qt::WindowStaysOnTopHint);
    QVERIFY(f & Qt::WindowMinimizeButtonHint);
    QVERIFY(f & Qt::WindowCloseButtonHint);
    QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
    for (int code = 1; code <= 14; ++code)
        QVERIFY(w_->findChild<QToolButton *>(QStringLiteral("SpeedButton%1").arg(code)));
    for (const char *name : {"Image1", "Image2", "Image3", "Image6", "Image4", "Image5", "Image9", "Image11", "Image12"})
        QVERIFY2(w_->findChild<QToolButton *>(QString::fromLatin1(name)), name);
    const QStringList captions = {"New", "Open", "Save", "Export", "Print", "Help", "Exit"};
    const QStringList labels = {"Label1", "Label2", "Label3", "Label7", "Label4", "Label5", "Label6"};
    for (int i = 0; i < labels.size(); ++i)
        QCOMPARE(w_->findChild<QLabel *>(labels[i])->text(), captions[i]);
    QCOMPARE(w_->findChild<QLabel *>(QStringLiteral("Labelx"))->text(), QString::fromUtf8("X：，Y："));
    // The combo box, colour boxes, panels and labels are public members of the window and are
    // reached directly.
    QCOMPARE(w_->ComboBox1->currentText(), QStringLiteral("1"));
    QCOMPARE(w_->ColorBox1->color(), QColor(Qt::black));
    QCOMPARE(w_->ColorBox2->color(), QColor(Qt::white));
    QCOMPARE(w_->ColorBox4->color(), QColor(Qt::white));
    QCOMPARE(w_->tools().tool(), int(ToolSelect));
    // toolButtons is zero-based while tool codes start at 1, hence the code - 1 indexing used
    // throughout. Index 0 is the select tool's button.
    QCOMPARE(w_->Shape1->geometry(), QRect(w_->toolButtons[0]->pos() - QPoint(1, 1), QSize(34, 34)));
    QCOMPARE(w_->Panel1->geometry(), QRect(8, 53, 85, 340));
    QVERIFY(!w_->img->isVisible());
    QVERIFY(!w_->Memo1->isVisible());

    click(w_->toolButtons[ToolEllipse - 1]);
    QCOMPARE(w_->tools().tool(), int(ToolEllipse));
    QCOMPARE(w_->Shape1->pos(), w_->toolButtons[ToolEllipse - 1]->pos() - QPoint(1, 1));

    QTest::mouseMove(w_->drawImg, QPoint(120, 45));
    QCOMPARE(w_->Labelx->text(), QStringLiteral("X,Y: 120,45"));

    click(w_->Label6); // Exit hides, does not destroy
    QVERIFY(!w_->isVisible());
}

void TestPainterWindow::showingMaximisesAndStartsWhite()
{
    QVERIFY(w_->isMaximized());
    QCOMPARE(w_->drawImg->pos(), QPoint(0, 0));
    QCOMPARE(w_->drawImg->size(), w_->Panel3->contentsRect().size());
    QCOMPARE(w_->canvas().size(), w_->drawImg->size());
    QVERIFY(allWhite(w_->canvas().image()));
}

void TestPainterWindow::openJpegThenSaveBitmap()
{
    const QString jpg = folder_->file(QStringLiteral("photo.jpg"));
    writeJpeg(jpg, QSize(200, 100), QColor(200, 30, 30));
    ui_->ui.fileAnswers << jpg;
    // No wait follows the click, so the opened picture must already be in place when the click
    // returns.
    click(w_->Label2);
    QVERIFY(ui_->ui.errors.isEmpty());
    QCOMPARE(w_->canvas().size(), QSize(200, 100));
    QCOMPARE(w_->drawImg->size(), QSize(200, 100));

    ui_->ui.fileAnswers << folder_->file(QStringLiteral("saved")); // no extension typed
    click(w_->Image3);
    QImage saved;
    QVERIFY(saved.load(folder_->file(QStringLiteral("saved.bmp")), "BMP"));
    QCOMPARE(saved.size(), QSize(200, 100));
    QVERIFY(qRed(saved.pixel(100, 50)) > 180);
}

void TestPainterWindow::unreadableFileKeepsTheCanvas()
{
    dragOn(w_->drawImg, QPoint(10, 10), QPoint(60, 40)); // a dashed frame
    const QImage before = w_->canvas().image();
    for (const char *name : {"PHOTO.JPG", "broken.bmp"}) {
        const QString path = folder_->file(QString::fromLatin1(name));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all, just some text");
        f.close();
        ui_->ui.fileAnswers << path;
        // Each open goes through the Image2 toolbar button and takes its path from the queued
        // answers.
        click(w_->Image2);
    }
    ui_->ui.fileAnswers << folder_->file(QStringLiteral("missing.jpg"));
    click(w_->Image2);
    // All three failed opens must each add one non-empty error and leave the picture untouched.
    QCOMPARE(ui_->ui.errors.size(), 3);
    for (const QString &e : ui_->ui.errors)
        QVERIFY(!e.isEmpty());
    QCOMPARE(w_->canvas().image(), before);
}

void TestPainterWindow::saveCommitsTheTextExportLeavesItOut()
{
    click(w_->toolButtons[ToolText - 1]);
    QTest::mouseClick(w_->drawImg, Qt::LeftButton, {}, QPoint(30, 40));
    QVERIFY(w_->Memo1->isVisible());
    QCOMPARE(w_->Memo1->pos(), QPoint(30, 40));
    QCOMPARE(w_->Memo1->size(), QSize(217, 65));
    w_->Memo1->setPlainText(QStringLiteral("Hello\nWorld"));

    const QString jpg = folder_->file(QStringLiteral("out.jpg"));
    ui_->ui.fileAnswers << jpg;
    // Export leaves the text box open and writes the JPEG without the text, near white within a
    // tolerance of 8.
    click(w_->Label7);
    QVERIFY(w_->Memo1->isVisible());
    QVERIFY(allWhite(readPicture(jpg), 8));

    const QString bmp = folder_->file(QStringLiteral("out.bmp"));
    ui_->ui.fileAnswers << bmp;
    // Save commits the text first, so the box closes before the bitmap is written.
    click(w_->Label3);
    QVERIFY(!w_->Memo1->isVisible());
    QVERIFY(ui_->ui.errors.isEmpty());
    // The saved bitmap holds the text in the box's own font at the box's place.
    Canvas expected(w_->canvas().size());
    expected.textOut(QPoint(30, 40), QStringLiteral("Hello"), DrawTools::saveCommitFont(), Qt::black);
    expected.textOut(QPoint(30, 60), QStringLiteral("World"), DrawTools::saveCommitFont(), Qt::black);
    // The bitmap is converted because QImage equality also compares the format.
    QCOMPARE(readPicture(bmp).convertToFormat(QImage::Format_RGB32), expected.image());
}

void TestPainterWindow::pointingAtThePaletteCommitsInArial()
{
    click(w_->toolButtons[ToolText - 1]);
    QTest::mouseClick(w_->drawImg, Qt::LeftButton, {}, QPoint(50, 20));
    w_->Memo1->setPlainText(QStringLiteral("Note"));
    // Merely moving onto the panel, with no click, commits the text with the palette font.
    QTest::mouseMove(w_->Panel1, QPoint(80, 330)); // the panel's background, below the buttons
    QVERIFY(!w_->Memo1->isVisible());
    Canvas expected(w_->canvas().size());
    expected.textOut(QPoint(50, 20), QStringLiteral("Note"), DrawTools::paletteCommitFont(), Qt::black);
    QCOMPARE(w_->canvas().image(), expected.image());
    QCOMPARE(w_->Memo1->toPlainText(), QStringLiteral("Note")); // the text stays in the box
}

void TestPainterWindow::gridClickSetsForeAndFillBoxes()
{
    // Red is the second cell of the third row.
    QTest::mouseClick(w_->ColorGrid1, Qt::LeftButton, {}, w_->ColorGrid1->cellRect(9).center());
    // A left click on cell 9 sets red as the foreground and resets the fill box to black.
    QCOMPARE(w_->ColorBox1->color(), QColor(255, 0, 0));
    QCOMPARE(w_->ColorBox4->color(), QColor(Qt::black));
    QCOMPARE(w_->tools().foreColor(), QColor(255, 0, 0));
    click(w_->toolButtons[ToolRectangle - 1]);
    dragOn(w_->drawImg, QPoint(20, 20), QPoint(80, 60));
    QCOMPARE(w_->canvas().image().pixel(20, 20), qRgb(255, 0, 0));
    // The rectangle's outline is red at the corner (20,20), and its interior at (50,40) is the
    // black fill.
    QCOMPARE(w_->canvas().image().pixel(50, 40), qRgb(0, 0, 0));
    // A right click picks the background only; the next left click takes it.
    QTest::mouseClick(w_->ColorGrid1, Qt::RightButton, {}, w_->ColorGrid1->cellRect(11).center());
    QCOMPARE(w_->ColorBox4->color(), QColor(Qt::black));
    QTest::mouseClick(w_->ColorGrid1, Qt::LeftButton, {}, w_->ColorGrid1->cellRect(12).center());
    QCOMPARE(w_->ColorBox1->color(), QColor(0, 0, 255));
    QCOMPARE(w_->ColorBox4->color(), QColor(255, 255, 0));
}

void TestPainterWindow::insertDragAndStampPicture()
{
    writeJpeg(QDir(programPath(QStringLiteral("pic"))).filePath(QStringLiteral("sea.jpg")), QSize(60, 40), Qt::blue);
    bool handled = false;
    // handled is captured by reference; the callback runs inside the modal viewer's loop while the
    // click below is still in progress.
    QTimer::singleShot(0, this, [&] {
        auto *viewer = qobject_cast<TfrmPic *>(QApplication::activeModalWidget());
        QVERIFY(viewer);
        if (viewer->loading())
            QVERIFY(QSignalSpy(viewer, &TfrmPic::thumbnailsLoaded).wait(20000));
        QCOMPARE(viewer->thumbnails().size(), 1);
        QTest::mouseDClick(viewer->thumbnails().first(), Qt::LeftButton, {}, QPoint(50, 50));
        handled = true;
    });
    click(w_->Image12);
    QVERIFY(handled);
    QVERIFY(w_->img->isVisible());
    QCOMPARE(w_->img->geometry(), QRect(128, 112, 60, 40));

    // The pointer moves in the canvas area; the overlay follows with the grab point under it.
    auto local = [&](QPoint inArea) { return inArea - w_->img->pos(); };
    QTest::mousePress(w_->img, Qt::LeftButton, {}, local(QPoint(138, 122)));
    QTest::mouseMove(w_->img, local(QPoint(150, 130)));
    // Pressing at (138,122) on an overlay at (128,112) grabs it at (10,10), so the move to
    // (150,130) places it at (140,120).
    QCOMPARE(w_->img->pos(), QPoint(140, 120));
    QTest::mouseMove(w_->img, local(QPoint(158, 137)));
    QTest::mouseRelease(w_->img, Qt::LeftButton, {}, local(QPoint(158, 137)));
    QCOMPARE(w_->img->pos(), QPoint(148, 127));
    QTest::mouseMove(w_->img, local(QPoint(300, 300))); // released: no more dragging
    QCOMPARE(w_->img->pos(), QPoint(148, 127));

    const QString before = folder_->file(QStringLiteral("before.bmp"));
    ui_->ui.fileAnswers << before;
    click(w_->Image3);
    // The floating picture is left out of a save, so the bitmap saved before stamping is white.
    QVERIFY(allWhite(readPicture(before)));

    QTest::mouseDClick(w_->img, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!w_->img->isVisible());
    const QImage &im = w_->canvas().image();
    // The stamp covers x 148 to 207 and y 127 to 166, so the neighbours at x 147 and x 208 stay
    // white.
    QVERIFY(qBlue(im.pixel(148, 127)) > 240 && qRed(im.pixel(148, 127)) < 15);
    QVERIFY(qBlue(im.pixel(207, 166)) > 240);
    QCOMPARE(im.pixel(147, 127), qRgb(255, 255, 255));
    QCOMPARE(im.pixel(208, 166), qRgb(255, 255, 255));
    // Returning from the viewer was no activation: the stamp is still there after events settle.
    QTest::qWait(50);
    QVERIFY(qBlue(w_->canvas().image().pixel(150, 130)) > 240);
}

void TestPainterWindow::closingTheViewerLeavesTheOverlay()
{
    QTimer::singleShot(0, this, [] {
        if (QWidget *viewer = QApplication::activeModalWidget())
            viewer->close();
    });
    // The timer closes the viewer without a choice, which leaves no overlay and a null picture.
    click(w_->Image12);
    QVERIFY(!w_->img->isVisible());
    QVERIFY(w_->img->picture().isNull());
}

void TestPainterWindow::activationFromAnotherWindowStartsAfresh()
{
    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("My Office"));
    mainWindow.resize(300, 200);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_));

    click(w_->toolButtons[ToolLine - 1]);
    dragOn(w_->drawImg, QPoint(10, 10), QPoint(90, 50));
    QVERIFY(!allWhite(w_->canvas().image()));

    // The painter's own dialog does not count.
    QDialog own(w_);
    own.show();
    own.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&own));
    own.close();
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_));
    // Activating the painter's own dialog and coming back keeps the drawing.
    QVERIFY(!allWhite(w_->canvas().image()));

    // Going to the main window and back does.
    mainWindow.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_));
    // Returning from another top-level window clears the picture to white, while the window stays
    // maximised and keeps the selected tool.
    QVERIFY(allWhite(w_->canvas().image()));
    QVERIFY(w_->isMaximized());
    QCOMPARE(w_->tools().tool(), int(ToolLine)); // the tool is kept
}

void TestPainterWindow::zoomShowsStrokesScaled()
{
    click(w_->toolButtons[ToolZoomIn - 1]);
    QTest::mouseClick(w_->drawImg, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(w_->drawImg, Qt::LeftButton, {}, QPoint(5, 5));
    // Each zoom-in click doubles the widget, so two clicks give four times the picture size.
    QCOMPARE(w_->drawImg->size(), w_->canvas().size() * 4);
    click(w_->toolButtons[ToolLine - 1]);
    dragOn(w_->drawImg, QPoint(20, 30), QPoint(40, 30));
    // The line drawn at view (20,30) to (40,30) is expected in the picture at those same
    // coordinates, not scaled down.
    QCOMPARE(w_->canvas().image().pixel(20, 30), qRgb(0, 0, 0));
    const QImage shown = w_->drawImg->grab(QRect(0, 0, 200, 200)).toImage();
    // The screen shows the stroke at four times the picture position: 4 × (20,30) = (80,120),
    // checked one pixel in, at (81,121).
    QCOMPARE(shown.pixel(81, 121), qRgb(0, 0, 0)); // (4x, 4y) on the control
    QCOMPARE(shown.pixel(81, 110), qRgb(255, 255, 255));
    // Zoom out halves it again; a resize gives the control the area's size.
    click(w_->toolButtons[ToolZoomOut - 1]);
    QTest::mouseClick(w_->drawImg, Qt::LeftButton, {}, QPoint(5, 5));
    // One zoom-out click halves the factor from four to two.
    QCOMPARE(w_->drawImg->size(), w_->canvas().size() * 2);
}

void TestPainterWindow::toolCursorsFromFiles()
{
    const QDir icons(QStringLiteral(QM_ICON_DIR));
    for (const char *name : {"PEN04.cur", "pen06.cur", "1.cur", "2.cur", "3.cur", "4.cur", "5.cur", "6.cur"})
        QVERIFY2(QFile::copy(icons.filePath(QString::fromLatin1(name)), programPath(QStringLiteral("icon/") + QString::fromLatin1(name))), name);
    // Every tool from Pencil to ZoomOut must get a 32 by 32 bitmap cursor; the loop treats the
    // codes as consecutive.
    for (int code = ToolPencil; code <= ToolZoomOut; ++code) {
        click(w_->toolButtons[code - 1]);
        const QCursor c = w_->drawImg->cursor();
        QCOMPARE(c.shape(), Qt::BitmapCursor);
        QCOMPARE(c.pixmap().size(), QSize(32, 32));
    }
    click(w_->toolButtons[ToolLine - 1]);
    QCOMPARE(w_->drawImg->cursor().shape(), Qt::CrossCursor);
    QFile::remove(programPath(QStringLiteral("icon/2.cur")));
    // Once 2.cur is removed, selecting the eraser falls back to the arrow cursor.
    click(w_->toolButtons[ToolErase - 1]);
    QCOMPARE(w_->drawImg->cursor().shape(), Qt::ArrowCursor);
}

void TestPainterWindow::widthBoxRejectsNonNumbers()
{
    w_->ComboBox1->setEditText(QStringLiteral("10"));
    // The width follows the edit text here with no editingFinished, so the valid value is taken as
    // soon as it is set.
    QCOMPARE(w_->tools().width(), 10);
    w_->ComboBox1->setEditText(QStringLiteral("abc"));
    // Invalid text is refused only once editingFinished is emitted, with an error that quotes the
    // text.
    Q_EMIT w_->ComboBox1->lineEdit()->editingFinished();
    QCOMPARE(ui_->ui.errors, QStringList{QStringLiteral("'abc' is not a valid integer value")});
    QCOMPARE(w_->tools().width(), 10); // the pen keeps its width
}

// QTEST_MAIN builds the QApplication and runs each private slot between init and cleanup.
QTEST_MAIN(TestPainterWindow)
#include "tst_painter_window.moc"
