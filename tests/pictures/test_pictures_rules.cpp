// The viewer's rules: the listing, the places, the reduced-size decoding on workers, and the
// desktop's shared thumbnail cache and EXIF thumbnails.
#include "error.h"
#include "exiffixture.h"
#include "jpegcodec.h"
#include "testimages.h"
#include "testsupport.h"
#include "thumbnailcache.h"
#include "thumbnails.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QImageReader>
#include <QUrl>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace qm;

namespace {
// Gives the file a modification time of its own, as a later edit would.
void touch(const QString &path, qint64 secondsFromNow)
{
    // The helper opens the file before setting its time because setFileTime works on an open file.
    // A failed QVERIFY here only leaves this helper, so the calling test carries on.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(secondsFromNow), QFileDevice::FileModificationTime));
}

// JPEG compression shifts colours slightly, so each channel may be off by up to 15. For example,
// red decoded as (250, 6, 3) still counts as red, but (230, 0, 0) does not.
bool near(QRgb got, QColor want)
{
    return qAbs(qRed(got) - want.red()) < 16 && qAbs(qGreen(got) - want.green()) < 16
        && qAbs(qBlue(got) - want.blue()) < 16;
}

// Read and write for the owner only, and nothing for group or others, is what every cache or
// failure file must carry.
QFileDevice::Permissions privateFile() { return QFileDevice::ReadOwner | QFileDevice::WriteOwner; }
// Folders also need the owner's execute bit, or the owner could not enter them.
QFileDevice::Permissions privateFolder() { return privateFile() | QFileDevice::ExeOwner; }
QFileDevice::Permissions ownerPart(const QString &path)
{
    // Qt reports the owner's rights twice (as owner and as user); compare the mode bits only.
    return QFileInfo(path).permissions()
        & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
            | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
            | QFileDevice::ExeOther);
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
    void cachedThumbnailSparesTheDecoder_data();
    void cachedThumbnailSparesTheDecoder();
    void cacheFilesArePrivateStampedAndWhole();
    void exifThumbnailIsUsedWhenLargeEnough_data();
    void exifThumbnailIsUsedWhenLargeEnough();
    void failureIsRememberedUntilTheFileChanges();

    void initTestCase();

private:
    // Kept for the whole run so that XDG_CACHE_HOME points at an existing folder until the last
    // test has finished.
    QTemporaryDir cacheHome_;
};

void TestPicturesRules::initTestCase()
{
    // The desktop's real cache is never touched, not even by the tests without a program folder.
    QVERIFY(cacheHome_.isValid());
    // QtTest runs initTestCase before every other slot, so no test reaches the cache before this
    // variable is set.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome_.path()));
}

void TestPicturesRules::placesOfNinePictures()
{
    // Places run four to a row, 120 pixels apart from a 10-pixel margin: x = 10 + 120·(i % 4), y =
    // 10 + 120·(i / 4). For example, i = 8 gives (10, 250).
    const QList<QPoint> expected
        = {{10, 10}, {130, 10}, {250, 10}, {370, 10}, {10, 130}, {130, 130}, {250, 130}, {370, 130}, {10, 250}};
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(thumbnailPlace(i), QRect(expected[i], QSize(100, 100)));
}

void TestPicturesRules::listingTakesJpgFilesOnly()
{
    qmtest::TempProgramFolder folder(false);
    const QString pic = pictureFolder();
    // pictureFolder() must resolve to the pic subfolder of the program folder that
    // TempProgramFolder set up.
    QCOMPARE(QDir(pic).absolutePath(), QDir(folder.file(QStringLiteral("pic"))).absolutePath());
    for (const char *name : {"b.jpg", "A.JPG", "c.jpeg", "d.png", "e.jpg.txt"})
        QVERIFY(qmtest::writeOneColourJpeg(QDir(pic).filePath(QString::fromLatin1(name)), QSize(8, 8), Qt::red));
    // A folder whose name ends in .jpg must be left out as well, so the listing checks for files
    // and not just names.
    QDir(pic).mkdir(QStringLiteral("folder.jpg"));
    QStringList names;
    for (const QString &f : listPictureFiles(pic))
        names << QFileInfo(f).fileName();
    // The .jpg suffix is matched regardless of case. Files ending in .jpeg, .png or .jpg.txt are
    // dropped.
    QCOMPARE(names, (QStringList{QStringLiteral("A.JPG"), QStringLiteral("b.jpg")}));

    // A picture the user may not read is listed, so that the viewer names it.
    const QString locked = QDir(pic).filePath(QStringLiteral("c.jpg"));
    QVERIFY(qmtest::writeOneColourJpeg(locked, QSize(8, 8), Qt::red));
    // Write-only for the owner, so that reading the file is refused.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    names.clear();
    for (const QString &f : listPictureFiles(pic))
        names << QFileInfo(f).fileName();
    QCOMPARE(names, (QStringList{QStringLiteral("A.JPG"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    // Root reads everything, so the error can only be checked when the file really is unreadable.
    if (!QFileInfo(locked).isReadable()) { // not for root, who reads everything
        QString error;
        try {
            decodeThumbnail(locked);
        } catch (const qm::Error &e) {
            error = e.message();
        }
        // decodeThumbnail reports the failure by throwing qm::Error, and the message must name the
        // file.
        QVERIFY2(error.contains(QStringLiteral("c.jpg")), qPrintable(error));
    }
}

void TestPicturesRules::missingFolderListsNothing()
{
    QTemporaryDir dir;
    // A folder that does not exist gives an empty list, not an exception.
    QVERIFY(listPictureFiles(dir.filePath(QStringLiteral("nothing-here"))).isEmpty());
}

void TestPicturesRules::thumbnailIsTheWholePictureSqueezed()
{
    QTemporaryDir dir;
    // Left half red, right half blue: both halves must show in the thumbnail.
    QImage im(800, 600, QImage::Format_RGB32);
    // Fill the picture with red, then paint the right half blue.
    im.fill(Qt::red);
    for (int y = 0; y < 600; ++y)
        for (int x = 400; x < 800; ++x)
            im.setPixel(x, y, qRgb(0, 0, 255));
    const QString path = dir.filePath(QStringLiteral("p.jpg"));
    QVERIFY(qmtest::writeBytes(path, jpeg::encode(im, 90)));
    const QImage thumb = decodeThumbnail(path);
    // A 4:3 picture still becomes 100 × 100, stretched rather than cropped. That is why x = 10
    // lands in the red half and x = 90 in the blue half.
    QCOMPARE(thumb.size(), QSize(100, 100));
    QVERIFY(qRed(thumb.pixel(10, 50)) > 200 && qBlue(thumb.pixel(10, 50)) < 60);
    QVERIFY(qBlue(thumb.pixel(90, 50)) > 200 && qRed(thumb.pixel(90, 50)) < 60);
    // Making the thumbnail leaves the file itself untouched, so it still decodes at full size.
    QCOMPARE(jpeg::decodeFile(path).size(), QSize(800, 600));
}

void TestPicturesRules::loaderReportsEveryPictureAndEachFailure()
{
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 12; ++i) {
        // The two-digit padding (p00 … p11) keeps name order and index order the same.
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        if (i == 5) {
            // File number 5 is the single broken file. It is written as text, not as a JPEG.
            QVERIFY(qmtest::writeBytes(path, "this is no picture"));
        } else {
            QVERIFY(qmtest::writeOneColourJpeg(path, QSize(640, 480), QColor::fromHsv(i * 30, 200, 200)));
        }
        files << path;
    }
    ThumbnailLoader loader;
    QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
    QSignalSpy failed(&loader, &ThumbnailLoader::thumbnailFailed);
    QSignalSpy finished(&loader, &ThumbnailLoader::finished);
    loader.start(files);
    // The signal may already have been emitted before wait() starts, so a count of one also
    // passes.
    QVERIFY(finished.wait(20000) || finished.count() == 1);
    QCOMPARE(ready.count(), 11);
    QCOMPARE(failed.count(), 1);
    // The first argument of thumbnailFailed is the file's index in the list passed to start().
    QCOMPARE(failed.at(0).at(0).toInt(), 5);
    QVERIFY(!failed.at(0).at(1).toString().isEmpty());
    for (const QList<QVariant> &args : ready)
        QCOMPARE(args.at(1).value<QImage>().size(), QSize(100, 100));
}

void TestPicturesRules::cachedThumbnailSparesTheDecoder_data()
{
    // What the cache holds for the red picture: a green thumbnail stamped as below.
    QTest::addColumn<qint64>("mtimeOffset"); // seconds the stamp is off the file's MTime
    QTest::addColumn<bool>("sameUri");
    QTest::addColumn<bool>("decoded");
    QTest::newRow("current: another program's thumbnail is shown") << qint64(0) << true << false;
    QTest::newRow("file changed since: made again") << qint64(-60) << true << true;
    QTest::newRow("stamped for another file: made again") << qint64(0) << false << true;
}

void TestPicturesRules::cachedThumbnailSparesTheDecoder()
{
    QFETCH(qint64, mtimeOffset);
    QFETCH(bool, sameUri);
    QFETCH(bool, decoded);
    qmtest::TempProgramFolder folder(false);
    const QString path = QDir(pictureFolder()).filePath(QStringLiteral("my photo.jpg"));
    QVERIFY(qmtest::writeOneColourJpeg(path, QSize(640, 480), Qt::red));
    CacheKey stamp = cacheKeyFor(path);
    // The URI is an absolute file URL with the space percent-encoded as %20.
    QVERIFY(stamp.uri.startsWith(QStringLiteral("file:///")) && stamp.uri.endsWith(QStringLiteral("/my%20photo.jpg")));
    QVERIFY(readCachedThumbnail(stamp).isNull()); // nothing cached yet
    stamp.mtime += mtimeOffset;
    if (!sameUri)
        stamp.uri += QStringLiteral("x");
    QImage green(128, 96, QImage::Format_RGB32);
    green.fill(Qt::green);
    // Green is planted under the stamp, so the colour shown reveals whether the cache was used or
    // the picture decoded.
    QVERIFY(writeCachedThumbnail(stamp, green));

    const int before = pictureDecodeCount();
    const ThumbnailResult r = loadThumbnail(path);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.image.size(), QSize(100, 100));
    // pictureDecodeCount() counts real decodes. The difference is 0 when the cached thumbnail was
    // accepted.
    QCOMPARE(pictureDecodeCount() - before, decoded ? 1 : 0);
    QVERIFY(near(r.image.pixel(50, 50), decoded ? QColor(Qt::red) : QColor(Qt::green)));
    // What was made replaced the stale entry: the next opening decodes nothing.
    const QImage now = readCachedThumbnail(cacheKeyFor(path));
    QVERIFY(!now.isNull());
    QVERIFY(near(now.pixel(10, 10), decoded ? QColor(Qt::red) : QColor(Qt::green)));
    QVERIFY(near(loadThumbnail(path).image.pixel(50, 50), decoded ? QColor(Qt::red) : QColor(Qt::green)));
    QCOMPARE(pictureDecodeCount() - before, decoded ? 1 : 0);

    // A later edit of the picture (new MTime) is thumbnailed again.
    QVERIFY(qmtest::writeOneColourJpeg(path, QSize(640, 480), Qt::blue));
    // The file's time is pushed 120 seconds ahead, so its MTime differs from the stored stamp even
    // if the rewrite happened within the same second.
    touch(path, 120);
    QVERIFY(near(loadThumbnail(path).image.pixel(50, 50), Qt::blue));
    // Exactly one decode more than before, however the first load was served.
    QCOMPARE(pictureDecodeCount() - before, decoded ? 2 : 1);
}

void TestPicturesRules::cacheFilesArePrivateStampedAndWhole()
{
    qmtest::TempProgramFolder folder(false);
    const QString path = QDir(pictureFolder()).filePath(QStringLiteral("wide.jpg"));
    QVERIFY(qmtest::writeOneColourJpeg(path, QSize(1600, 400), Qt::yellow));
    QVERIFY(loadThumbnail(path).error.isEmpty());

    // With the cache home inside the program folder, thumbnails land in cache/thumbnails beneath
    // it.
    const QString cache = folder.file(QStringLiteral("cache/thumbnails"));
    const QString uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    // The cache file name is the hex MD5 of the fully encoded file URI, stored as a PNG under
    // normal/, following the desktop thumbnail layout.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex());
    const QString file = cache + QStringLiteral("/normal/") + md5 + QStringLiteral(".png");
    QImageReader reader(file, "png");
    const QImage stored = reader.read();
    QVERIFY2(!stored.isNull(), qPrintable(file));
    QCOMPARE(stored.text(QStringLiteral("Thumb::URI")), uri);
    QCOMPARE(stored.text(QStringLiteral("Thumb::MTime")),
        QString::number(QFileInfo(path).lastModified().toSecsSinceEpoch()));
    // 1600 × 400 scaled to fit 128 × 128 keeps its 4:1 ratio and gives 128 × 32.
    QCOMPARE(stored.size(), QSize(128, 32)); // fits the normal size, proportions kept
    QCOMPARE(ownerPart(file), privateFile());
    QCOMPARE(ownerPart(cache), privateFolder());
    QCOMPARE(ownerPart(cache + QStringLiteral("/normal")), privateFolder());
    // Written beside and renamed: no half-written file is left.
    QCOMPARE(QDir(cache + QStringLiteral("/normal")).entryList(QDir::Files), QStringList{md5 + QStringLiteral(".png")});
}

void TestPicturesRules::exifThumbnailIsUsedWhenLargeEnough_data()
{
    QTest::addColumn<QSize>("exifSize"); // empty: no EXIF block
    QTest::addColumn<bool>("bigEndian");
    QTest::addColumn<bool>("used");
    QTest::newRow("160 x 120, Intel order") << QSize(160, 120) << false << true;
    // Motorola order is the big-endian "MM" form of the TIFF header.
    QTest::newRow("160 x 120, Motorola order") << QSize(160, 120) << true << true;
    // At 80 × 60 the embedded thumbnail is ignored and the picture is decoded instead, while 160 ×
    // 120 is taken as it is.
    QTest::newRow("80 x 60 is too small") << QSize(80, 60) << false << false;
    QTest::newRow("no EXIF block") << QSize() << false << false;
}

void TestPicturesRules::exifThumbnailIsUsedWhenLargeEnough()
{
    QFETCH(QSize, exifSize);
    QFETCH(bool, bigEndian);
    QFETCH(bool, used);
    qmtest::TempProgramFolder folder(false);
    const QString path = QDir(pictureFolder()).filePath(QStringLiteral("camera.jpg"));
    // The camera's thumbnail is magenta so that it shows apart from the cyan picture.
    const QByteArray picture = qmtest::oneColourJpeg(QSize(1200, 900), Qt::cyan);
    QVERIFY(qmtest::writeBytes(path,
        exifSize.isEmpty()
            ? picture
            : qmtest::withExifThumbnail(picture, qmtest::oneColourJpeg(exifSize, Qt::magenta), bigEndian)));
    // The inserted APP1 block must not stop the full picture from decoding.
    QCOMPARE(jpeg::decodeFile(path).size(), QSize(1200, 900)); // still a sound JPEG
    const int before = pictureDecodeCount();
    const ThumbnailResult r = loadThumbnail(path);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    // Using the EXIF thumbnail needs no full decode, so the count stays the same.
    QCOMPARE(pictureDecodeCount() - before, used ? 0 : 1);
    QVERIFY(near(r.image.pixel(50, 50), used ? QColor(Qt::magenta) : QColor(Qt::cyan)));
}

void TestPicturesRules::failureIsRememberedUntilTheFileChanges()
{
    qmtest::TempProgramFolder folder(false);
    const QString path = QDir(pictureFolder()).filePath(QStringLiteral("broken.jpg"));
    QVERIFY(qmtest::writeBytes(path, "this is no picture"));
    const int before = pictureDecodeCount();
    const ThumbnailResult first = loadThumbnail(path);
    QVERIFY(first.image.isNull());
    QVERIFY(!first.error.isEmpty());
    const QStringList failed = QDir(failureFolder()).entryList(QDir::Files);
    // The failure is recorded under the same MD5 name the cache key carries, one file per failed
    // picture.
    QCOMPARE(failed, QStringList{QString::fromLatin1(cacheKeyFor(path).md5) + QStringLiteral(".png")});
    QCOMPARE(ownerPart(QDir(failureFolder()).filePath(failed.first())), privateFile());
    QCOMPARE(ownerPart(failureFolder()), privateFolder());

    // The next opening knows it without decoding, and still has the reason to name.
    const ThumbnailResult again = loadThumbnail(path);
    QVERIFY(again.image.isNull());
    QCOMPARE(again.error, first.error);
    // Two loads cost only one decode: the second load returns the reason stored with the recorded
    // failure.
    QCOMPARE(pictureDecodeCount() - before, 1);

    // Mended (new MTime): tried again.
    QVERIFY(qmtest::writeOneColourJpeg(path, QSize(300, 200), Qt::red));
    // The new MTime no longer matches the recorded failure, so the file is decoded again.
    touch(path, 120);
    const ThumbnailResult mended = loadThumbnail(path);
    QVERIFY(near(mended.image.pixel(50, 50), Qt::red));
    QCOMPARE(pictureDecodeCount() - before, 2);
}

QTEST_MAIN(TestPicturesRules)
#include "test_pictures_rules.moc"
