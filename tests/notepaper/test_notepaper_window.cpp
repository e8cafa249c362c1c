/*
 * Tests NotepaperWindow as a widget: its layout, pen cursor, pause timer, buttons, Enter key and
 * where it puts the mouse pointer. Each test runs in a fresh temporary program folder holding the
 * pen cursor file, with qm::Clock fixed so the test decides how much of the 600 ms pause has
 * passed. Strokes reach the pad view as mouse events, and results are read back through the
 * window's NotePad.
 */
#include "clock.h"
#include "cursorslot.h"
#include "notepaperwindow.h"
#include "testsupport.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace qm;
using namespace qm::note;

namespace {
const QDateTime t0(QDate(2024, 5, 6), QTime(10, 0));

// The window's controls, by their object names.
QWidget *padView(NotepaperWindow &w) { return w.findChild<QWidget *>(QStringLiteral("drawImg")); }
QPushButton *button(NotepaperWindow &w, const char *name)
{
    return w.findChild<QPushButton *>(QString::fromLatin1(name));
}
QTimer *pauseTimer(NotepaperWindow &w) { return w.findChild<QTimer *>(QStringLiteral("Timer1")); }

int darkPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qGray(img.pixel(x, y)) < 128;
    return n;
}
} // namespace

class TestNoteWindow : public QObject {
    Q_OBJECT
private:
    // Created by init for each test and dropped by cleanup, so no test sees another's files.
    std::unique_ptr<qmtest::TempProgramFolder> folder;

    void writeStroke(NotepaperWindow &w, const QList<QPoint> &points)
    {
        QTest::mousePress(padView(w), Qt::LeftButton, {}, points.first());
        for (const QPoint &p : points.mid(1))
            QTest::mouseMove(padView(w), p);
        QTest::mouseRelease(padView(w), Qt::LeftButton, {}, points.last());
    }

private Q_SLOTS:
    // The cursor file is copied before any window is shown, since the pen pointer is loaded from
    // icon/PEN01.cur in the program folder.
    void init()
    {
        folder = std::make_unique<qmtest::TempProgramFolder>(false);
        QVERIFY(QFile::copy(QStringLiteral(QM_PEN_CURSOR), folder->file(QStringLiteral("icon/PEN01.cur"))));
        qm::Clock::fix(t0);
    }
    void cleanup()
    {
        qm::Clock::set({});
        folder.reset();
    }

    // The buttons' y of 474 is 501 - 27, the same distance from the bottom that they keep when
    // maximized. The timer interval equals the 600 ms pause, and the timer stays stopped until a
    // stroke ends.
    void layoutAtCreation()
    {
        NotepaperWindow w;
        QVERIFY(!w.isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral("Notepaper"));
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        QCOMPARE(w.palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(w.findChild<QWidget *>(QStringLiteral("drawImg"))->geometry(), QRect(0, 0, 1021, 689));
        const struct {
            const char *name, *caption;
            int x;
        } buttons[] = {{"Button1", "Space", 0}, {"Button2", "Enter", 48}, {"Button3", "Clear", 96}};
        w.resize(610, 501);
        for (const auto &b : buttons) {
            auto *button = w.findChild<QPushButton *>(QString::fromLatin1(b.name));
            QVERIFY(button);
            QCOMPARE(button->text(), QString::fromLatin1(b.caption));
            QCOMPARE(button->geometry(), QRect(b.x, 474, 49, 25));
        }
        // Shown maximized, the buttons keep their distance to the bottom edge.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(button(w, "Button3")->geometry(), QRect(96, w.height() - 27, 49, 25));
        auto *timer = w.findChild<QTimer *>(QStringLiteral("Timer1"));
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 600);
        QVERIFY(!timer->isActive());
        QCOMPARE(darkPixels(w.pad().image()), 0);
    }

    // The pen is a 32x32 bitmap cursor. CursorSlot is shared, so loading another file, or none,
    // replaces it, and each showNotepaper call loads the pen cursor again.
    void penCursorLoadedEachTimeShown()
    {
        NotepaperWindow w;
        w.showNotepaper();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(padView(w)->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(padView(w)->cursor().pixmap().size(), QSize(32, 32));
        // The painter takes the slot for its own tool; showing the notepaper again takes it back.
        qm::CursorSlot::load(folder->file(QStringLiteral("icon/none.cur")));
        QCOMPARE(qm::CursorSlot::cursor().shape(), Qt::ArrowCursor);
        w.showNotepaper();
        QCOMPARE(qm::CursorSlot::cursor().shape(), Qt::BitmapCursor);
        w.hide();
        qm::CursorSlot::load(QString());
        w.showNotepaper();
        QCOMPARE(padView(w)->cursor().shape(), Qt::BitmapCursor);
    }

    void missingCursorFileLeavesTheDefaultPointer()
    {
        QFile::remove(folder->file(QStringLiteral("icon/PEN01.cur")));
        NotepaperWindow w;
        w.showNotepaper();
        QCOMPARE(padView(w)->cursor().shape(), Qt::ArrowCursor);
    }

    // The timer runs while a glyph is pending. When it fires, placeGlyph reads the fixed clock:
    // 300 ms after the last pen-up it keeps the glyph and the timer going; at 600 ms it places the
    // glyph and stops the timer.
    void glyphPlacedWhenTheTimerFindsThePenRested()
    {
        NotepaperWindow w;
        w.show();
        writeStroke(w, {{300, 200}, {300, 320}, {360, 320}});
        QVERIFY(pauseTimer(w)->isActive());
        QVERIFY(darkPixels(w.pad().image()) > 150);
        // A second stroke 599 ms later joins the glyph and stops the timer.
        qm::Clock::fix(t0.addMSecs(599));
        QTest::mousePress(padView(w), Qt::LeftButton, {}, {380, 200});
        QVERIFY(!pauseTimer(w)->isActive());
        QTest::mouseMove(padView(w), {380, 260});
        QTest::mouseRelease(padView(w), Qt::LeftButton, {}, {380, 260});
        QCOMPARE(w.pad().glyphBox().x2, 380);
        // The timer fires early by the clock: it waits for the rest of the pause.
        qm::Clock::fix(t0.addMSecs(599 + 300));
        w.placeGlyph();
        QVERIFY(w.pad().glyphPending());
        QVERIFY(pauseTimer(w)->isActive());
        qm::Clock::fix(t0.addMSecs(599 + 600));
        w.placeGlyph();
        QVERIFY(!w.pad().glyphPending());
        QVERIFY(!pauseTimer(w)->isActive());
        // 80 x 120 gives a cell 21 wide at the top left; the large strokes are gone.
        QCOMPARE(w.pad().lastGlyph(), (Span{10, 10, 31, 42}));
        QCOMPARE(darkPixels(w.pad().image()), darkPixels(w.pad().image().copy(10, 10, 21, 32)));
    }

    // Each Space step adds 30 to x (10, 40, 70). Clear wipes all ink and sends the cursor back to
    // x 10.
    void buttonsAndEnterKey()
    {
        NotepaperWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(button(w, "Button1"), Qt::LeftButton);
        QCOMPARE(w.pad().textCursor().x, 40);
        // Enter with the window itself focused acts as "Space".
        w.setFocus();
        QTest::keyClick(&w, Qt::Key_Return);
        QCOMPARE(w.pad().textCursor().x, 70);
        // Enter on a focused button presses that button ("Enter": new line).
        button(w, "Button2")->setFocus();
        QTest::keyClick(button(w, "Button2"), Qt::Key_Return);
        QCOMPARE(w.pad().textCursor().x, 10);
        QCOMPARE(w.pad().textCursor().y, 10);
        writeStroke(w, {{500, 300}, {540, 400}});
        QVERIFY(darkPixels(w.pad().image()) > 0);
        QTest::mouseClick(button(w, "Button3"), Qt::LeftButton);
        QCOMPARE(darkPixels(w.pad().image()), 0);
        QCOMPARE(w.pad().textCursor().x, 10);
    }

    // A move to y 660 puts the system pointer on the pad's last row, 688, so the expected position
    // is mapped to global coordinates.
    void pointerPlacedInScreenCoordinates()
    {
        NotepaperWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseMove(padView(w), {200, 660});
        QCOMPARE(QCursor::pos(), padView(w)->mapToGlobal(QPoint(200, 688)));
    }
};

QTEST_MAIN(TestNoteWindow)
#include "test_notepaper_window.moc"
