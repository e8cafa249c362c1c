// The viewer's rules: the listing, the places, and the reduced-size decoding on workers.
#include "error.h"
#include "jpegcodec.h"
#include "testsupport.h"
#include "thumbnails.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace qm;

namespace {
// Fills an image of the given size with one colour and writes it as a JPEG at quality 90. QVERIFY
// here returns only from this helper, so a failed open does not stop the calling test by itself.
void writeJpegFile(const QString &path, QSize size, QColor color)
{
    QImage im(size, QImage::Format_RGB32);
    im.fill(color);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(jpeg::encode(im, 90));
}
} // namespace

class TestPicturesRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placesOfNinePictures();
    void listingTakesJpgFilesOnly();
    void missingFolderListsNothing();
    void thumbnailIsTheWholePictureSqueezed();
    void loaderReportsEveryPictureAndEachFailure();
};

void TestPicturesRules::placesOfNinePictures()
{
    // The places are 100×100 cells 120 apart, starting at (10, 10), four to a row. So index 4
    // wraps to (10, 130) and index 8 to (10, 250).
    const QList<QPoint> expected = {{10, 10},  {130, 10},  {250, 10},  {370, 10}, {10, 130},
                                    {130, 130}, {250, 130}, {370, 130}, {10, 250}};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(thumbnailPlace(i), QRect(expected[i], QSize(100, 100)));
}

void TestPicturesRules::listingTakesJpgFilesOnly()
{
    qmtest::TempProgramFolder folder(false);
    const QString pic = pictureFolder();
    // The picture folder must resolve to "pic" inside the temporary program folder.
    QCOMPARE(QDir(pic).absolutePath(), QDir(folder.file(QStringLiteral("pic"))).absolutePath());
    // Every file holds real JPEG data, so the listing is judged by name alone. Only ".jpg" names
    // are taken, in any case. ".jpeg", ".png", ".jpg.txt" and the folder named folder.jpg are all
    // left out.
    for (const char *name : {"b.jpg", "A.JPG", "c.jpeg", "d.png", "e.jpg.txt"})
        writeJpegFile(QDir(pic).filePath(QString::fromLatin1(name)), QSize(8, 8), Qt::red);
    QDir(pic).mkdir(QStringLiteral("folder.jpg"));
    QStringList names;
    for (const QString &f : listPictureFiles(pic))
        names << QFileInfo(f).fileName();
    QCOMPARE(names, (QStringList{QStringLiteral("A.JPG"), QStringLiteral("b.jpg")}));

    // A picture the user may not read is listed, so that the viewer names it.
    const QString locked = QDir(pic).filePath(QStringLiteral("c.jpg"));
    writeJpegFile(locked, QSize(8, 8), Qt::red);
    // Leaving only the owner's write permission takes away read access, while the file still has a
    // ".jpg" name.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    names.clear();
    for (const QString &f : listPictureFiles(pic))
        names << QFileInfo(f).fileName();
    QCOMPARE(names, (QStringList{QStringLiteral("A.JPG"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    if (!QFileInfo(locked).isReadable()) { // not for root, who reads everything
        QString error;
        // decodeThumbnail must throw qm::Error with a message naming the file. If it returns
        // instead, error stays empty and the check below fails.
        try {
            decodeThumbnail(locked);
        } catch (const qm::Error &e) {
            error = e.message();
        }
        QVERIFY2(error.contains(QStringLiteral("c.jpg")), qPrintable(error));
    }
}

void TestPicturesRules::missingFolderListsNothing()
{
    QTemporaryDir dir;
    QVERIFY(listPictureFiles(dir.filePath(QStringLiteral("nothing-here"))).isEmpty());
}

void TestPicturesRules::thumbnailIsTheWholePictureSqueezed()
{
    QTemporaryDir dir;
    // Left half red, right half blue: both halves must show in the thumbnail.
    QImage im(800, 600, QImage::Format_RGB32);
    im.fill(Qt::red);
    for (int y = 0; y < 600; ++y)
        for (int x = 400; x < 800; ++x)
            im.setPixel(x, y, qRgb(0, 0, 255));
    const QString path = dir.filePath(QStringLiteral("p.jpg"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(jpeg::encode(im, 90));
    f.close();
    // The 800×600 picture comes back as exactly 100×100, so it is squeezed rather than cropped. x
    // = 10 lies in the red half and x = 90 in the blue half. The loose thresholds allow for JPEG
    // colour drift.
    const QImage thumb = decodeThumbnail(path);
    QCOMPARE(thumb.size(), QSize(100, 100));
    QVERIFY(qRed(thumb.pixel(10, 50)) > 200 && qBlue(thumb.pixel(10, 50)) < 60);
    QVERIFY(qBlue(thumb.pixel(90, 50)) > 200 && qRed(thumb.pixel(90, 50)) < 60);
    // The file itself keeps its full size; only the thumbnail is reduced.
    QCOMPARE(jpeg::decodeFile(path).size(), QSize(800, 600));
}

void TestPicturesRules::loaderReportsEveryPictureAndEachFailure()
{
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 12; ++i) {
        // The names run p00 to p11, padded to two digits, and index 5 holds plain text instead of
        // a picture.
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        if (i == 5) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("this is no picture");
        } else {
            // The hue steps by 30 degrees, so each of the eleven good pictures differs.
            writeJpegFile(path, QSize(640, 480), QColor::fromHsv(i * 30, 200, 200));
        }
        files << path;
    }
    ThumbnailLoader loader;
    QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
    QSignalSpy failed(&loader, &ThumbnailLoader::thumbnailFailed);
    QSignalSpy finished(&loader, &ThumbnailLoader::finished);
    loader.start(files);
    // wait() returns false if finished arrived before waiting began, so a count of exactly one
    // also passes.
    QVERIFY(finished.wait(20000) || finished.count() == 1);
    QCOMPARE(ready.count(), 11);
    QCOMPARE(failed.count(), 1);
    // thumbnailFailed carries the index into the started list first, then a non-empty message.
    QCOMPARE(failed.at(0).at(0).toInt(), 5);
    QVERIFY(!failed.at(0).at(1).toString().isEmpty());
    for (const QList<QVariant> &args : ready)
        QCOMPARE(args.at(1).value<QImage>().size(), QSize(100, 100));
}

QTEST_MAIN(TestPicturesRules)
#include "tst_pictures_rules.moc"
