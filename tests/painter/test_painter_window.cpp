// The painter window: its controls, files, colours, the inserted picture and activation.
#include "jpegcodec.h"
#include "painterwindow.h"
#include "picturefile.h"
#include "pictureviewer.h"
#include "programfolder.h"
#include "testimages.h"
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

// True when every pixel has all three channels at or above 255 minus the tolerance, so with
// tolerance 8 a channel of 247 still passes, which absorbs JPEG noise around white. An empty image
// passes because neither loop runs.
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

// A left click at the fixed local point (5,5); each caller relies on that point lying inside the
// widget it passes.
void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5)); }

// A press, one move to the integer midpoint, one move to the end, then a release. From (10,10) to
// (60,40) the middle move lands at (35,25), so tools that draw on moves see an intermediate point
// as well as the end.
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
    void newAndOpenTakeAwayTheInsertedPicture();
    void activationKeepsThePicture();
    void newAndOpenAskBeforeDiscarding();
    void saveAsksBeforeReplacingTheRealFile();
    void declaredSizeBombIsRefused();
    void truncatedJpegIsReportedAsPartlyRead();
    void drawingAfterZoomLandsUnderThePointer();
    void textCommitFollowsTheWordWrap();
    void toolCursorsFromFiles();
    void widthBoxRefusesWhatIsNotOneToTwoHundred();

private:
    // The window's controls, found by their object names; a missing one ends the run loudly.
    template <typename T = QWidget> T *control(const char *name) const
    {
        // findChild searches all descendants and matches both the object name and the type T, so a
        // control of the right name but another class also counts as missing.
        T *c = w_->findChild<T *>(QString::fromLatin1(name));
        // qFatal rather than QVERIFY: QVERIFY returns from the enclosing function without a value,
        // which a function returning a pointer cannot do.
        if (!c)
            qFatal("The painter has no control %s", name);
        return c;
    }
    QToolButton *toolButton(int code) const
    {
        // Tool buttons are named after their tool code, so code 3 looks up "SpeedButton3". The
        // Latin-1 buffer lives until the end of this full expression, which is long enough for the
        // lookup inside control.
        return control<QToolButton>(QStringLiteral("SpeedButton%1").arg(code).toLatin1().constData());
    }
    // The canvas widget, the floating picture and the text box have fixed object names; these
    // accessors only add the type.
    CanvasView *canvasView() const { return control<CanvasView>("drawImg"); }
    OverlayView *overlay() const { return control<OverlayView>("img"); }
    QPlainTextEdit *textBox() const { return control<QPlainTextEdit>("Memo1"); }
    QComboBox *widthBox() const { return control<QComboBox>("ComboBox1"); }

    // "Insert picture" with the one picture of the pic folder, double-clicked in the viewer.
    void insertPicture()
    {
        // The file goes into the program's pic folder, which the viewer lists. It is written only
        // when absent, so a second insert in the same test reuses it.
        const QString sea = QDir(programPath(QStringLiteral("pic"))).filePath(QStringLiteral("sea.jpg"));
        if (!QFile::exists(sea))
            QVERIFY(qmtest::writeOneColourJpeg(sea, QSize(60, 40), Qt::blue));
        // The zero-delay timer must be queued before the click, because the click opens the modal
        // viewer and does not return until the viewer closes. The callback then runs inside the
        // viewer's event loop.
        QTimer::singleShot(0, this, [] {
            auto *viewer = qobject_cast<PictureViewer *>(QApplication::activeModalWidget());
            QVERIFY(viewer);
            // While thumbnails are still loading, this waits up to 20 s for thumbnailsLoaded
            // before double-clicking the first thumbnail, which is the picture to insert.
            if (viewer->loading())
                QVERIFY(QSignalSpy(viewer, &PictureViewer::thumbnailsLoaded).wait(20000));
            QTest::mouseDClick(viewer->thumbnails().first(), Qt::LeftButton, {}, QPoint(50, 50));
        });
        click(control<QToolButton>("Image12"));
        // A failed QVERIFY here returns only from this helper; the failure is still recorded
        // against the calling test.
        QVERIFY(overlay()->isVisible());
    }

    // Open through the file dialog seam, waiting for the picture to be decoded.
    void open(const QString &path)
    {
        // Queues this path as the answer to the next file dialog the window asks for.
        ui_->ui.fileAnswers << path;
        // The spy exists before the click, so an openFinished sent during the click itself is
        // counted. count() covers that case, and wait() covers a decode that finishes later.
        QSignalSpy done(w_, &PainterWindow::openFinished);
        click(control<QLabel>("Label2"));
        QVERIFY(done.count() > 0 || done.wait(20000));
    }

    // These are created in init and deleted in cleanup for every test. Each test therefore starts
    // with a fresh program folder, fresh recorded UI answers and a new window.
    qmtest::TempProgramFolder *folder_ = nullptr;
    qmtest::ScopedUi *ui_ = nullptr;
    PainterWindow *w_ = nullptr;
};

void TestPainterWindow::init()
{
    folder_ = new qmtest::TempProgramFolder(false);
    ui_ = new qmtest::ScopedUi;
    // The window has no parent, so the delete in cleanup is what destroys it.
    w_ = new PainterWindow(nullptr);
    w_->show();
    // Waiting for exposure lets the window reach its shown geometry before tests read positions or
    // send mouse events.
    QVERIFY(QTest::qWaitForWindowExposed(w_));
}

void TestPainterWindow::cleanup()
{
    // Deletion runs in the reverse order of creation in init, so the window goes first.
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
    for (const char *name :
        {"Image1", "Image2", "Image3", "Image6", "Image4", "Image5", "Image9", "Image11", "Image12"})
        QVERIFY2(w_->findChild<QToolButton *>(QString::fromLatin1(name)), name);
    // Captions and label names pair by index, which puts Label7, Export, between Save and Print.
    // Adding a command means extending both lists in step.
    const QStringList captions = {"New", "Open", "Save", "Export", "Print", "Help", "Exit"};
    const QStringList labels = {"Label1", "Label2", "Label3", "Label7", "Label4", "Label5", "Label6"};
    for (int i = 0; i < labels.size(); ++i)
        QCOMPARE(w_->findChild<QLabel *>(labels[i])->text(), captions[i]);
    // Before any pointer movement, the coordinate label holds the full-width punctuation text.
    // After a move it switches to the "X,Y: x,y" form checked below.
    QCOMPARE(w_->findChild<QLabel *>(QStringLiteral("Labelx"))->text(), QString::fromUtf8("X：，Y："));
    QCOMPARE(widthBox()->currentText(), QStringLiteral("1"));
    QCOMPARE(control<ColorBox>("ColorBox1")->color(), QColor(Qt::black));
    QCOMPARE(control<ColorBox>("ColorBox2")->color(), QColor(Qt::white));
    QCOMPARE(control<ColorBox>("ColorBox4")->color(), QColor(Qt::white));
    QCOMPARE(w_->tools().tool(), int(ToolSelect));
    // Shape1 marks the current tool as a 34 by 34 frame starting one pixel up and to the left of
    // the selected button. With the button at p, the frame spans from p-(1,1) for 34 pixels each
    // way.
    QCOMPARE(control<QFrame>("Shape1")->geometry(), QRect(toolButton(ToolSelect)->pos() - QPoint(1, 1), QSize(34, 34)));
    QCOMPARE(control<QWidget>("Panel1")->geometry(), QRect(8, 53, 85, 340));
    QVERIFY(!overlay()->isVisible());
    QVERIFY(!textBox()->isVisible());

    click(toolButton(ToolEllipse));
    QCOMPARE(w_->tools().tool(), int(ToolEllipse));
    // Selecting another tool moves the marker frame to that tool's button.
    QCOMPARE(control<QFrame>("Shape1")->pos(), toolButton(ToolEllipse)->pos() - QPoint(1, 1));

    QTest::mouseMove(canvasView(), QPoint(120, 45));
    // Without zoom, view and picture coordinates are the same, so the label shows the pointer
    // position unchanged.
    QCOMPARE(control<QLabel>("Labelx")->text(), QStringLiteral("X,Y: 120,45"));

    click(control<QLabel>("Label6")); // Exit hides, does not destroy
    QVERIFY(!w_->isVisible());
}

void TestPainterWindow::showingMaximisesAndStartsWhite()
{
    // When shown, the window is maximised. The canvas widget sits at the top left of Panel3's
    // content area and fills it, and the picture has that same size and is white.
    QVERIFY(w_->isMaximized());
    QCOMPARE(canvasView()->pos(), QPoint(0, 0));
    QCOMPARE(canvasView()->size(), control<QFrame>("Panel3")->contentsRect().size());
    QCOMPARE(w_->canvas().size(), canvasView()->size());
    QVERIFY(allWhite(w_->canvas().image()));
}

void TestPainterWindow::openJpegThenSaveBitmap()
{
    const QString jpg = folder_->file(QStringLiteral("photo.jpg"));
    QVERIFY(qmtest::writeOneColourJpeg(jpg, QSize(200, 100), QColor(200, 30, 30)));
    open(jpg);
    QVERIFY(ui_->ui.errors.isEmpty());
    // Opening resizes both the picture and the canvas widget to the file's size.
    QCOMPARE(w_->canvas().size(), QSize(200, 100));
    QCOMPARE(canvasView()->size(), QSize(200, 100));

    // Save is answered with a name typed without an extension. The check below expects
    // "saved.bmp", so the window appends .bmp itself.
    ui_->ui.fileAnswers << folder_->file(QStringLiteral("saved")); // no extension typed
    click(control<QToolButton>("Image3"));
    QImage saved;
    QVERIFY(saved.load(folder_->file(QStringLiteral("saved.bmp")), "BMP"));
    QCOMPARE(saved.size(), QSize(200, 100));
    // Red was written as 200; requiring more than 180 allows for JPEG loss in the opened picture.
    QVERIFY(qRed(saved.pixel(100, 50)) > 180);
}

void TestPainterWindow::unreadableFileKeepsTheCanvas()
{
    // Drawing first makes the canvas differ from a blank one, so any reset caused by a failed open
    // would show in the final comparison.
    dragOn(canvasView(), QPoint(10, 10), QPoint(60, 40)); // a dashed frame
    const QImage before = w_->canvas().image();
    // Two files hold text under picture names, one with the uppercase extension .JPG and one with
    // .bmp; neither decodes. A path that does not exist follows.
    for (const char *name : {"PHOTO.JPG", "broken.bmp"}) {
        const QString path = folder_->file(QString::fromLatin1(name));
        QVERIFY(qmtest::writeBytes(path, "not a picture at all, just some text"));
        open(path);
    }
    open(folder_->file(QStringLiteral("missing.jpg")));
    // Each of the three failed opens must report exactly one non-empty error and leave the picture
    // as it was.
    QCOMPARE(ui_->ui.errors.size(), 3);
    for (const QString &e : ui_->ui.errors)
        QVERIFY(!e.isEmpty());
    QCOMPARE(w_->canvas().image(), before);
}

void TestPainterWindow::saveCommitsTheTextExportLeavesItOut()
{
    click(toolButton(ToolText));
    QTest::mouseClick(canvasView(), Qt::LeftButton, {}, QPoint(30, 40));
    QVERIFY(textBox()->isVisible());
    // The text tool opens the text box at the clicked point with a fixed size of 217 by 65.
    QCOMPARE(textBox()->pos(), QPoint(30, 40));
    QCOMPARE(textBox()->size(), QSize(217, 65));
    textBox()->setPlainText(QStringLiteral("Hello\nWorld"));

    const QString jpg = folder_->file(QStringLiteral("out.jpg"));
    ui_->ui.fileAnswers << jpg;
    // Export writes the JPEG without the pending text. The box stays open and the file stays near
    // white within a tolerance of 8.
    click(control<QLabel>("Label7"));
    QVERIFY(textBox()->isVisible());
    QVERIFY(allWhite(readPicture(jpg), 8));

    const QString bmp = folder_->file(QStringLiteral("out.bmp"));
    ui_->ui.fileAnswers << bmp;
    // Save first commits the text, which closes the box, and then writes the bitmap.
    click(control<QLabel>("Label3"));
    QVERIFY(!textBox()->isVisible());
    QVERIFY(ui_->ui.errors.isEmpty());
    // The saved bitmap holds the text in the box's own font at the box's place.
    Canvas expected(w_->canvas().size());
    expected.textOut(QPoint(30, 40), QStringLiteral("Hello"), DrawTools::saveCommitFont(), Qt::black);
    // The second line is expected 20 pixels below the first, at y 60, in the same font and colour.
    expected.textOut(QPoint(30, 60), QStringLiteral("World"), DrawTools::saveCommitFont(), Qt::black);
    // QImage equality compares the format as well as the pixels, so the read-back bitmap is
    // converted before the comparison.
    QCOMPARE(readPicture(bmp).convertToFormat(QImage::Format_RGB32), expected.image());
}

void TestPainterWindow::pointingAtThePaletteCommitsInArial()
{
    click(toolButton(ToolText));
    QTest::mouseClick(canvasView(), Qt::LeftButton, {}, QPoint(50, 20));
    textBox()->setPlainText(QStringLiteral("Note"));
    // A plain move with no click commits the text. It uses paletteCommitFont, unlike the Save
    // path, which uses saveCommitFont.
    QTest::mouseMove(control<QWidget>("Panel1"), QPoint(80, 330)); // the panel's background, below the buttons
    QVERIFY(!textBox()->isVisible());
    Canvas expected(w_->canvas().size());
    expected.textOut(QPoint(50, 20), QStringLiteral("Note"), DrawTools::paletteCommitFont(), Qt::black);
    QCOMPARE(w_->canvas().image(), expected.image());
    QCOMPARE(textBox()->toPlainText(), QStringLiteral("Note")); // the text stays in the box
}

void TestPainterWindow::gridClickSetsForeAndFillBoxes()
{
    // Red is the second cell of the third row.
    QTest::mouseClick(control<ColorGrid>("ColorGrid1"), Qt::LeftButton, {},
        control<ColorGrid>("ColorGrid1")->cellRect(9).center());
    // A left click on a cell sets the foreground box and resets the fill box to black, and the
    // drawing tools take the new foreground colour.
    QCOMPARE(control<ColorBox>("ColorBox1")->color(), QColor(255, 0, 0));
    QCOMPARE(control<ColorBox>("ColorBox4")->color(), QColor(Qt::black));
    QCOMPARE(w_->tools().foreColor(), QColor(255, 0, 0));
    click(toolButton(ToolRectangle));
    dragOn(canvasView(), QPoint(20, 20), QPoint(80, 60));
    // The rectangle from (20,20) to (80,60) has its outline in the foreground colour, red at the
    // corner. Its interior at (50,40) takes the fill box's black.
    QCOMPARE(w_->canvas().image().pixel(20, 20), qRgb(255, 0, 0));
    QCOMPARE(w_->canvas().image().pixel(50, 40), qRgb(0, 0, 0));
    // A right click picks the background only; the next left click takes it.
    QTest::mouseClick(control<ColorGrid>("ColorGrid1"), Qt::RightButton, {},
        control<ColorGrid>("ColorGrid1")->cellRect(11).center());
    QCOMPARE(control<ColorBox>("ColorBox4")->color(), QColor(Qt::black));
    QTest::mouseClick(control<ColorGrid>("ColorGrid1"), Qt::LeftButton, {},
        control<ColorGrid>("ColorGrid1")->cellRect(12).center());
    QCOMPARE(control<ColorBox>("ColorBox1")->color(), QColor(0, 0, 255));
    // The left click on cell 12 makes blue the foreground and moves the right-clicked colour,
    // yellow, into the fill box.
    QCOMPARE(control<ColorBox>("ColorBox4")->color(), QColor(255, 255, 0));
}

void TestPainterWindow::insertDragAndStampPicture()
{
    // Unlike insertPicture, this writes sea.jpg unconditionally, as a 60 by 40 blue picture, which
    // gives the overlay its size below.
    QVERIFY(qmtest::writeOneColourJpeg(QDir(programPath(QStringLiteral("pic"))).filePath(QStringLiteral("sea.jpg")),
        QSize(60, 40), Qt::blue));
    // handled proves the callback ran and double-clicked before the click returned. Capturing it
    // by reference works because the callback fires while this function is still inside the click.
    bool handled = false;
    QTimer::singleShot(0, this, [&] {
        auto *viewer = qobject_cast<PictureViewer *>(QApplication::activeModalWidget());
        QVERIFY(viewer);
        if (viewer->loading())
            QVERIFY(QSignalSpy(viewer, &PictureViewer::thumbnailsLoaded).wait(20000));
        // Exactly one thumbnail is expected: the picture just written.
        QCOMPARE(viewer->thumbnails().size(), 1);
        QTest::mouseDClick(viewer->thumbnails().first(), Qt::LeftButton, {}, QPoint(50, 50));
        handled = true;
    });
    click(control<QToolButton>("Image12"));
    QVERIFY(handled);
    QVERIFY(overlay()->isVisible());
    // The overlay appears at (128,112) at the picture's own 60 by 40 size.
    QCOMPARE(overlay()->geometry(), QRect(128, 112, 60, 40));

    // The pointer moves in the canvas area; the overlay follows with the grab point under it.
    auto local = [&](QPoint inArea) { return inArea - overlay()->pos(); };
    QTest::mousePress(overlay(), Qt::LeftButton, {}, local(QPoint(138, 122)));
    QTest::mouseMove(overlay(), local(QPoint(150, 130)));
    // Pressing at (138,122) with the overlay at (128,112) gives a grab offset of (10,10), so the
    // move to (150,130) puts the overlay at (140,120).
    QCOMPARE(overlay()->pos(), QPoint(140, 120));
    QTest::mouseMove(overlay(), local(QPoint(158, 137)));
    QTest::mouseRelease(overlay(), Qt::LeftButton, {}, local(QPoint(158, 137)));
    // The move to (158,137) keeps the same offset and gives (148,127), and the release leaves the
    // overlay there.
    QCOMPARE(overlay()->pos(), QPoint(148, 127));
    QTest::mouseMove(overlay(), local(QPoint(300, 300))); // released: no more dragging
    QCOMPARE(overlay()->pos(), QPoint(148, 127));

    const QString before = folder_->file(QStringLiteral("before.bmp"));
    ui_->ui.fileAnswers << before;
    click(control<QToolButton>("Image3"));
    // The floating picture is not part of the saved file: the bitmap saved before stamping is
    // still all white.
    QVERIFY(allWhite(readPicture(before)));

    // Double-clicking the overlay stamps its picture onto the canvas at the overlay's position and
    // hides the overlay.
    QTest::mouseDClick(overlay(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!overlay()->isVisible());
    const QImage &im = w_->canvas().image();
    // At (148,127) the picture covers x 148 to 207 and y 127 to 166. The corners are therefore
    // blue, with slack for JPEG, and the pixels just outside, at x 147 and x 208, stay white.
    QVERIFY(qBlue(im.pixel(148, 127)) > 240 && qRed(im.pixel(148, 127)) < 15);
    QVERIFY(qBlue(im.pixel(207, 166)) > 240);
    QCOMPARE(im.pixel(147, 127), qRgb(255, 255, 255));
    QCOMPARE(im.pixel(208, 166), qRgb(255, 255, 255));
    // Returning from the viewer was no activation: the stamp is still there after events settle.
    QTest::qWait(50);
    // qWait lets pending window events run; a reset would have turned this stamped pixel white
    // again.
    QVERIFY(qBlue(w_->canvas().image().pixel(150, 130)) > 240);
}

void TestPainterWindow::closingTheViewerLeavesTheOverlay()
{
    // If no modal widget is active when the timer fires, nothing is closed.
    QTimer::singleShot(0, this, [] {
        if (QWidget *viewer = QApplication::activeModalWidget())
            viewer->close();
    });
    click(control<QToolButton>("Image12"));
    QVERIFY(!overlay()->isVisible());
    // Closing the viewer without choosing a picture shows no overlay and leaves its picture null.
    QVERIFY(overlay()->picture().isNull());
}

void TestPainterWindow::newAndOpenTakeAwayTheInsertedPicture()
{
    insertPicture();
    click(control<QLabel>("Label1")); // New
    QVERIFY(!overlay()->isVisible());
    QVERIFY(allWhite(w_->canvas().image()));

    insertPicture();
    const QString jpg = folder_->file(QStringLiteral("red.jpg"));
    QVERIFY(qmtest::writeOneColourJpeg(jpg, QSize(50, 40), Qt::red));
    // Opening also removes a floating picture, and the canvas takes the opened picture's 50 by 40
    // size.
    open(jpg);
    QCOMPARE(w_->canvas().size(), QSize(50, 40));
    QVERIFY(!overlay()->isVisible());
    QVERIFY(ui_->ui.questions.isEmpty()); // a floating picture is no change to ask about
}

void TestPainterWindow::activationKeepsThePicture()
{
    // A second top-level window, so that activation can move away from the painter and come back.
    QWidget mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("My Office"));
    mainWindow.resize(300, 200);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_));

    click(toolButton(ToolLine));
    dragOn(canvasView(), QPoint(10, 10), QPoint(90, 50));
    const QImage drawn = w_->canvas().image();
    // The line must change the canvas; otherwise the later equality checks could not tell a reset
    // from an empty drawing.
    QVERIFY(!allWhite(drawn));

    // The painter's own dialog, the main window (or the alert window) and back.
    QDialog own(w_);
    own.show();
    own.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&own));
    own.close();
    mainWindow.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_));
    QTest::qWait(50);
    // After visiting the dialog and the other window, the drawn picture and the maximised state
    // both remain.
    QCOMPARE(w_->canvas().image(), drawn);
    QVERIFY(w_->isMaximized());

    // Exit hides; "Painter" shows the changed picture as it was left.
    click(control<QLabel>("Label6"));
    w_->show();
    QTest::qWait(50);
    // Showing the window again after Exit keeps the unsaved picture and asks no question.
    QCOMPARE(w_->canvas().image(), drawn);
    QVERIFY(ui_->ui.questions.isEmpty());

    // Once saved, "Painter" starts afresh.
    ui_->ui.fileAnswers << folder_->file(QStringLiteral("kept.bmp"));
    click(control<QLabel>("Label3"));
    // After Save the picture counts as unchanged, and hiding and showing the window then gives a
    // white canvas.
    QVERIFY(!w_->tools().pictureChanged());
    w_->hide();
    w_->show();
    QTest::qWait(50);
    QVERIFY(allWhite(w_->canvas().image()));
    QCOMPARE(w_->tools().tool(), int(ToolLine)); // the tool is kept
}

void TestPainterWindow::newAndOpenAskBeforeDiscarding()
{
    const QString question = QStringLiteral("The picture has changed. Discard the changes?");
    // mayDiscard answers yes without asking when nothing has changed.
    QVERIFY(w_->mayDiscard()); // nothing drawn: no question
    QVERIFY(ui_->ui.questions.isEmpty());
    click(toolButton(ToolRectangle));
    dragOn(canvasView(), QPoint(10, 10), QPoint(60, 40));
    const QImage drawn = w_->canvas().image();

    ui_->ui.answer = false;
    click(control<QLabel>("Label1"));
    // With the answer No, New asks exactly this question once and keeps the drawing.
    QCOMPARE(ui_->ui.questions, QStringList{question});
    QCOMPARE(w_->canvas().image(), drawn);
    const QString jpg = folder_->file(QStringLiteral("other.jpg"));
    QVERIFY(qmtest::writeOneColourJpeg(jpg, QSize(50, 40), Qt::red));
    ui_->ui.fileAnswers << jpg;
    click(control<QLabel>("Label2"));
    QCOMPARE(ui_->ui.questions.size(), 2);
    // Open asks as well. After No, no file dialog runs, so the queued path is still unused.
    QCOMPARE(ui_->ui.fileAnswers.size(), 1); // no file dialog after No
    QCOMPARE(w_->canvas().image(), drawn);
    QVERIFY(!w_->mayDiscard()); // closing the program is refused as well
    // The unused path is cleared so that open() below starts with only its own answer queued.
    ui_->ui.fileAnswers.clear();

    ui_->ui.answer = true;
    open(jpg);
    QCOMPARE(w_->canvas().size(), QSize(50, 40));
    // A picture that was just opened has no changes, so neither mayDiscard nor the New command
    // asks a question.
    QVERIFY(w_->mayDiscard()); // an opened picture is unchanged
    ui_->ui.questions.clear();
    click(control<QLabel>("Label1"));
    QVERIFY(ui_->ui.questions.isEmpty());
    QVERIFY(allWhite(w_->canvas().image()));
}

void TestPainterWindow::saveAsksBeforeReplacingTheRealFile()
{
    click(toolButton(ToolLine));
    dragOn(canvasView(), QPoint(10, 10), QPoint(90, 50));
    // Each case pairs a command, Save or Export, with the file that its extension-less typed name
    // should resolve to.
    struct Case {
        QLabel *command;
        const char *existing;
    };
    for (const Case &c : {Case{control<QLabel>("Label3"), "keep.bmp"}, Case{control<QLabel>("Label7"), "keep.jpg"}}) {
        const QString existing = folder_->file(QString::fromLatin1(c.existing));
        QVERIFY(qmtest::writeBytes(existing, "the user's own file"));
        // Questions, errors and answers from the previous case are cleared, and No is set as the
        // answer to the replace question.
        ui_->ui.clear();
        ui_->ui.answer = false;
        ui_->ui.fileAnswers << folder_->file(QStringLiteral("keep")); // typed without extension
        click(c.command);
        QCOMPARE(ui_->ui.questions.size(), 1);
        // The question names the file with its extension, so the extension was added before the
        // existence check.
        QVERIFY(ui_->ui.questions.first().contains(QString::fromLatin1(c.existing)));
        QFile f(existing);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("the user's own file"));
        // Answering No writes nothing: the existing file keeps its bytes, and no file appears
        // under the bare typed name.
        QVERIFY(!QFile::exists(folder_->file(QStringLiteral("keep"))));
    }
}

void TestPainterWindow::declaredSizeBombIsRefused()
{
    dragOn(canvasView(), QPoint(10, 10), QPoint(60, 40));
    const QImage before = w_->canvas().image();
    const QString bomb = folder_->file(QStringLiteral("bomb.jpg"));
    // The file's header claims 60000 by 60000, which is 3.6 billion pixels. The file itself stays
    // under 1000 bytes, so the refusal has to come from the declared size.
    QVERIFY(qmtest::writeBytes(bomb, qmtest::jpegDeclaring(60000, 60000)));
    QVERIFY(QFileInfo(bomb).size() < 1000);
    open(bomb);
    QCOMPARE(ui_->ui.errors.size(), 1);
    QVERIFY2(ui_->ui.errors.first().contains(QStringLiteral("too large")), qPrintable(ui_->ui.errors.first()));
    QVERIFY(ui_->ui.errors.first().contains(QStringLiteral("60000 x 60000")));
    QCOMPARE(w_->canvas().image(), before);
    // Opening sets a busy cursor, and refusing the file must restore the normal cursor as well.
    QVERIFY(!QApplication::overrideCursor()); // the busy cursor is gone again
}

void TestPainterWindow::truncatedJpegIsReportedAsPartlyRead()
{
    // A gradient gives the JPEG enough varied data that a cut file still has part of the image to
    // decode.
    QImage src(200, 160, QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, y, qRgb(x, y, (x * y) & 0xff));
    const QByteArray whole = jpeg::encode(src, 90);
    const QString path = folder_->file(QStringLiteral("cut.jpg"));
    // Keeps the first 60 percent of the bytes using integer arithmetic; for example, 10000 bytes
    // keep 6000.
    QVERIFY(qmtest::writeBytes(path, whole.left(whole.size() * 6 / 10)));
    open(path);
    QVERIFY(ui_->ui.errors.isEmpty());
    QCOMPARE(w_->canvas().size(), QSize(200, 160));
    // A partly read picture opens at full size with exactly one message and no error.
    QCOMPARE(ui_->ui.messages.size(), 1);
    QVERIFY2(ui_->ui.messages.first().startsWith(QStringLiteral("The picture was only partly read")),
        qPrintable(ui_->ui.messages.first()));
    QVERIFY(qmtest::writeBytes(path, whole));
    ui_->ui.clear();
    open(path);
    // The complete file, written back, opens with no message, which ties the message to the cut
    // file.
    QVERIFY(ui_->ui.messages.isEmpty());
}

void TestPainterWindow::drawingAfterZoomLandsUnderThePointer()
{
    const QSize picture = w_->canvas().size();
    click(toolButton(ToolZoomIn));
    QTest::mouseClick(canvasView(), Qt::LeftButton, {}, QPoint(5, 5));
    // Zoom-in takes effect on the next canvas click and doubles the widget size.
    QCOMPARE(canvasView()->size(), picture * 2);
    click(toolButton(ToolLine));
    dragOn(canvasView(), QPoint(40, 60), QPoint(80, 60));
    // The line drawn from view (40,60) to (80,60) lands in the picture at half those coordinates,
    // starting at (20,30). The picture pixel at (40,60) stays white.
    QCOMPARE(w_->canvas().image().pixel(20, 30), qRgb(0, 0, 0));
    QCOMPARE(w_->canvas().image().pixel(40, 60), qRgb(255, 255, 255));
    // On screen the stroke starts under the press point.
    const QImage shown = canvasView()->grab(QRect(0, 0, 200, 200)).toImage();
    QCOMPARE(shown.pixel(41, 61), qRgb(0, 0, 0));
    // On screen, the doubled picture shows the stroke at (41,61), under the press point. The pixel
    // at (41,70), nine view pixels lower, is white.
    QCOMPARE(shown.pixel(41, 70), qRgb(255, 255, 255));
    QTest::mouseMove(canvasView(), QPoint(120, 46));
    // View point (120,46) halves to picture point (60,23) in the label.
    QCOMPARE(control<QLabel>("Labelx")->text(), QStringLiteral("X,Y: 60,23"));
    // The pencil's offset is in screen pixels: 16 left and 16 below the pointer on screen.
    click(toolButton(ToolPencil));
    dragOn(canvasView(), QPoint(100, 100), QPoint(140, 100));
    QCOMPARE(w_->canvas().image().pixel(42, 58), qRgb(0, 0, 0)); // ((100-16)/2, (100+16)/2)
    // Zoom out halves it again.
    click(toolButton(ToolZoomOut));
    QTest::mouseClick(canvasView(), Qt::LeftButton, {}, QPoint(5, 5));
    // Zoom-out takes effect on the next click and brings the widget back to the picture's size.
    QCOMPARE(canvasView()->size(), picture);
}

void TestPainterWindow::textCommitFollowsTheWordWrap()
{
    click(toolButton(ToolText));
    QTest::mouseClick(canvasView(), Qt::LeftButton, {}, QPoint(30, 40));
    textBox()->setPlainText(QStringLiteral("wrap wrap wrap wrap wrap wrap wrap wrap wrap"));
    QTest::mouseMove(control<QWidget>("Panel1"), QPoint(80, 330));
    QVERIFY(!textBox()->isVisible());
    const QImage &im = w_->canvas().image();
    const int boxRight = 30 + textBox()->width();
    int rightmost = 0, lowest = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x)
            if (im.pixel(x, y) != qRgb(255, 255, 255))
                rightmost = qMax(rightmost, x), lowest = qMax(lowest, y);
    QVERIFY2(rightmost < boxRight, qPrintable(QString::number(rightmost)));
    QVERIFY2(lowest >= 60, qPrintable(QString::number(lowest))); // a second line at least
}

void TestPainterWindow::toolCursorsFromFiles()
{
    // QM_ICON_DIR comes from the build and holds the cursor files. They are copied into the
    // program's icon folder, where the window looks for them. QFile::copy does not overwrite an
    // existing file, and each test starts with a fresh folder.
    const QDir icons(QStringLiteral(QM_ICON_DIR));
    for (const char *name : {"PEN04.cur", "pen06.cur", "1.cur", "2.cur", "3.cur", "4.cur", "5.cur", "6.cur"})
        QVERIFY2(QFile::copy(icons.filePath(QString::fromLatin1(name)),
                     programPath(QStringLiteral("icon/") + QString::fromLatin1(name))),
            name);
    // Tool codes from Pencil to ZoomOut are treated as consecutive integers, and each selection
    // must give a 32 by 32 bitmap cursor.
    for (int code = ToolPencil; code <= ToolZoomOut; ++code) {
        click(toolButton(code));
        const QCursor c = canvasView()->cursor();
        QCOMPARE(c.shape(), Qt::BitmapCursor);
        QCOMPARE(c.pixmap().size(), QSize(32, 32));
    }
    click(toolButton(ToolLine));
    // The line tool uses the built-in cross cursor rather than a file.
    QCOMPARE(canvasView()->cursor().shape(), Qt::CrossCursor);
    QFile::remove(programPath(QStringLiteral("icon/2.cur")));
    click(toolButton(ToolErase));
    // With 2.cur removed, selecting the eraser falls back to the arrow cursor.
    QCOMPARE(canvasView()->cursor().shape(), Qt::ArrowCursor);
}

void TestPainterWindow::widthBoxRefusesWhatIsNotOneToTwoHundred()
{
    const QString refusal = QStringLiteral("Width must be a whole number from 1 to 200.");
    widthBox()->setEditText(QStringLiteral("10"));
    // setEditText alone does not emit editingFinished, so the test emits it by hand to start the
    // check.
    Q_EMIT widthBox()->lineEdit()->editingFinished();
    QCOMPARE(w_->tools().width(), 10);
    QVERIFY(ui_->ui.errors.isEmpty());
    // Refused inputs are: not a number, zero, a negative, one past 200, large values, the largest
    // 32-bit int, a value beyond the 32-bit range, and a fraction. Each must give only the fixed
    // error, and both the pen width and the box text return to 10.
    for (const char *text : {"abc", "0", "-3", "201", "100000000", "2147483647", "99999999999", "1.5"}) {
        ui_->ui.clear();
        widthBox()->setEditText(QString::fromLatin1(text));
        Q_EMIT widthBox()->lineEdit()->editingFinished();
        QCOMPARE(ui_->ui.errors, QStringList{refusal});
        QVERIFY2(w_->tools().width() == 10, text); // the pen keeps its width
        QCOMPARE(widthBox()->currentText(), QStringLiteral("10"));
    }
    // Both bounds of the range are accepted without error.
    for (const char *text : {"1", "200"}) {
        ui_->ui.clear();
        widthBox()->setEditText(QString::fromLatin1(text));
        Q_EMIT widthBox()->lineEdit()->editingFinished();
        QVERIFY(ui_->ui.errors.isEmpty());
        QCOMPARE(w_->tools().width(), QString::fromLatin1(text).toInt());
    }
}

// QTEST_MAIN supplies main with a QApplication and runs every private slot, with init before each
// test and cleanup after it.
QTEST_MAIN(TestPainterWindow)
#include "test_painter_window.moc"
