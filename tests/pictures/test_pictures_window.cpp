// The picture viewer window over a real pic folder of JPEG files.
#include "jpegcodec.h"
#include "pictureviewer.h"
#include "testimages.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QSignalSpy>
#include <QtTest>

using namespace qm;

// Declared ahead of the tests that use it and defined at the end of the file. It puts a name
// inside pictureFolder().
QString programPathPic(const QString &name);

namespace {
// The frame that marks the chosen thumbnail.
QFrame *selectionFrame(const PictureViewer &viewer) { return viewer.findChild<QFrame *>(QStringLiteral("Shape1")); }
} // namespace

class TestPicturesWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ninePicturesLandAtTheirPlaces();
    void badPictureKeepsItsPlaceAndIsNamedOnce();
    void emptyFolderShowsOnlyTheFrame();
    void clickMovesTheFrameDoubleClickHandsOver();
};

void TestPicturesWindow::ninePicturesLandAtTheirPlaces()
{
    qmtest::TempProgramFolder folder(false);
    // ui.ui.errors collects the messages the viewer reports. The tests count them to check that
    // each fault is named once.
    qmtest::ScopedUi ui;
    for (int i = 0; i < 9; ++i)
        QVERIFY(qmtest::writeOneColourJpeg(programPathPic(QStringLiteral("pic%1.jpg").arg(i)), QSize(300, 200),
            QColor::fromHsv(i * 40, 255, 255)));
    PictureViewer viewer;
    QSignalSpy loaded(&viewer, &PictureViewer::thumbnailsLoaded);
    viewer.show();
    // The signal may have fired before the spy could wait, so a count of one also passes.
    QVERIFY(loaded.count() == 1 || loaded.wait(20000));
    const QList<ThumbnailView *> thumbs = viewer.thumbnails();
    QCOMPARE(thumbs.size(), 9);
    const QList<QPoint> places
        = {{10, 10}, {130, 10}, {250, 10}, {370, 10}, {10, 130}, {130, 130}, {250, 130}, {370, 130}, {10, 250}};
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(thumbs[i]->geometry(), QRect(places[i], QSize(100, 100)));
        QVERIFY(thumbs[i]->loaded());
        QVERIFY(thumbs[i]->isVisible());
        QCOMPARE(thumbs[i]->cursor().shape(), Qt::PointingHandCursor);
        // Each thumbnail shows its own picture.
        const QColor expected = QColor::fromHsv(i * 40, 255, 255);
        const QColor got = QColor::fromRgb(thumbs[i]->picture().pixel(50, 50));
        // Only red and blue are compared, each within 11 levels, which leaves room for JPEG loss.
        QVERIFY(qAbs(got.red() - expected.red()) < 12 && qAbs(got.blue() - expected.blue()) < 12);
    }
    QVERIFY(selectionFrame(viewer));
    // The frame is the first place grown by 2 pixels on each side: (10 − 2, 10 − 2, 100 + 4, 100 +
    // 4).
    QCOMPARE(selectionFrame(viewer)->geometry(), QRect(8, 8, 104, 104));
    QCOMPARE(viewer.size(), QSize(511, 506));
    QVERIFY(ui.ui.errors.isEmpty());
}

void TestPicturesWindow::badPictureKeepsItsPlaceAndIsNamedOnce()
{
    qmtest::TempProgramFolder folder(false);
    qmtest::ScopedUi ui;
    QVERIFY(qmtest::writeOneColourJpeg(programPathPic(QStringLiteral("a.jpg")), QSize(120, 120), Qt::red));
    QFile bad(programPathPic(QStringLiteral("b.jpg")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // 300 zero bytes carry no JPEG marker, so this file cannot be decoded.
    bad.write(QByteArray(300, '\0'));
    bad.close();
    QVERIFY(qmtest::writeOneColourJpeg(programPathPic(QStringLiteral("c.jpg")), QSize(120, 120), Qt::green));
    QVERIFY(qmtest::writeOneColourJpeg(programPathPic(QStringLiteral("d.jpg")), QSize(120, 120), Qt::blue));

    PictureViewer viewer;
    QSignalSpy loaded(&viewer, &PictureViewer::thumbnailsLoaded);
    // The viewer is never shown here, so loading does not wait for show().
    QVERIFY(loaded.count() == 1 || loaded.wait(20000));
    const QList<ThumbnailView *> thumbs = viewer.thumbnails();
    QCOMPARE(thumbs.size(), 4);
    QStringList names;
    for (int i = 0; i < thumbs.size(); ++i) {
        names << QFileInfo(thumbs[i]->file()).fileName();
        // The bad picture keeps index 1, so c.jpg and d.jpg stay at places 2 and 3.
        QCOMPARE(thumbs[i]->pos(), thumbnailPlace(i).topLeft()); // nothing shifted
        QCOMPARE(thumbs[i]->loaded(), i != 1);
        QCOMPARE(thumbs[i]->failed(), i == 1);
    }
    QCOMPARE(names,
        (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
            QStringLiteral("d.jpg")}));
    QCOMPARE(ui.ui.errors.size(), 1);
    QVERIFY(ui.ui.errors.first().contains(QStringLiteral("b.jpg")));
    // The place shows its mark; a double-click on it hands nothing over.
    const QImage shown = thumbs[1]->grab().toImage();
    // The grab must not be plain white, which shows that a failure mark is drawn.
    QVERIFY(shown.pixel(0, 0) != shown.pixel(50, 50) || shown.pixel(1, 1) != qRgb(255, 255, 255));
    QSignalSpy chosen(&viewer, &PictureViewer::pictureChosen);
    QTest::mouseDClick(thumbs[1], Qt::LeftButton, {}, QPoint(50, 50));
    // A double-click on the failed place must not start a full decode.
    QVERIFY(!viewer.decoding());
    QCOMPARE(chosen.count(), 0);

    // The next opening takes everything from the thumbnail cache, the failure included, and
    // names the bad picture once again.
    const int decodes = pictureDecodeCount();
    PictureViewer again;
    QSignalSpy loadedAgain(&again, &PictureViewer::thumbnailsLoaded);
    QVERIFY(loadedAgain.count() == 1 || loadedAgain.wait(20000));
    QCOMPARE(pictureDecodeCount(), decodes);
    QCOMPARE(ui.ui.errors.size(), 2);
    QVERIFY(ui.ui.errors.last().contains(QStringLiteral("b.jpg")));
    // The bad picture's name appears only once within the message.
    QCOMPARE(ui.ui.errors.last().count(QStringLiteral("b.jpg")), 1);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(again.thumbnails().at(i)->loaded(), i != 1);
    QVERIFY(again.thumbnails().at(1)->failed());
    QVERIFY(qRed(again.thumbnails().at(0)->picture().pixel(50, 50)) > 230);
}

void TestPicturesWindow::emptyFolderShowsOnlyTheFrame()
{
    qmtest::TempProgramFolder folder(false);
    // With the pic folder gone, the listing is empty and no error is reported.
    QDir(folder.file(QStringLiteral("pic"))).removeRecursively();
    qmtest::ScopedUi ui;
    PictureViewer viewer;
    QSignalSpy loaded(&viewer, &PictureViewer::thumbnailsLoaded);
    QVERIFY(loaded.count() == 1 || loaded.wait(5000));
    QVERIFY(viewer.thumbnails().isEmpty());
    QVERIFY(selectionFrame(viewer));
    // Even with no thumbnails, the frame sits at the first place's corner.
    QCOMPARE(selectionFrame(viewer)->pos(), QPoint(8, 8));
    QVERIFY(ui.ui.errors.isEmpty());
}

void TestPicturesWindow::clickMovesTheFrameDoubleClickHandsOver()
{
    qmtest::TempProgramFolder folder(false);
    qmtest::ScopedUi ui;
    QVERIFY(qmtest::writeOneColourJpeg(programPathPic(QStringLiteral("1.jpg")), QSize(200, 150), Qt::red));
    QVERIFY(qmtest::writeOneColourJpeg(programPathPic(QStringLiteral("2.jpg")), QSize(800, 600), Qt::blue));
    PictureViewer viewer;
    QSignalSpy loaded(&viewer, &PictureViewer::thumbnailsLoaded);
    QVERIFY(loaded.count() == 1 || loaded.wait(20000));
    viewer.show();
    // The window must be exposed before the mouse events are delivered.
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    ThumbnailView *second = viewer.thumbnails().at(1);
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(50, 50));
    QVERIFY(selectionFrame(viewer));
    // The second place starts at (130, 10), so the frame sits 2 pixels further up and to the left.
    QCOMPARE(selectionFrame(viewer)->pos(), QPoint(128, 8));

    QSignalSpy chosen(&viewer, &PictureViewer::pictureChosen);
    QTest::mouseDClick(second, Qt::LeftButton, {}, QPoint(50, 50));
    // pictureChosen may arrive only after the full-size decode, hence the wait.
    QVERIFY(chosen.count() == 1 || chosen.wait(20000));
    QCOMPARE(chosen.count(), 1);
    const QImage picture = chosen.at(0).at(0).value<QImage>();
    QCOMPARE(picture.size(), QSize(800, 600)); // full size, not the thumbnail
    QVERIFY(qBlue(picture.pixel(400, 300)) > 240);
    // Handing over a picture accepts the dialog and hides it.
    QCOMPARE(viewer.result(), int(QDialog::Accepted));
    QVERIFY(!viewer.isVisible());
}

QString programPathPic(const QString &name) { return QDir(pictureFolder()).filePath(name); }

QTEST_MAIN(TestPicturesWindow)
#include "test_pictures_window.moc"
