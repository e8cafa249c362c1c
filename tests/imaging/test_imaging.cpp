// The JPEG codec the painter and the picture viewer share, and the outcome of a worker decode.
#include "error.h"
#include "jpegcodec.h"
#include "pictureresult.h"
#include "testimages.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace qm;

class TestImaging : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scaledDecodingPicksTheSmallestScale();
    void truncatedJpegIsPartlyReadWithAWarning();
    void libjpegFailuresComeBackAsErrors();
    void workerOutcomeKeepsErrorAndWarning();
};

// Each case writes a one-colour picture of the given size and asks for it scaled towards 100×100.
// The decoded size is the smallest tried size whose sides both reach 100. For 800×600, an eighth
// would give 100×75, which is too short, so a quarter gives 200×150. At 120×90 no scale qualifies,
// so the picture stays whole.
void TestImaging::scaledDecodingPicksTheSmallestScale()
{
    QTemporaryDir dir;
    struct Case {
        QSize size;
        QSize decoded;
    };
    for (const Case &c : {Case{QSize(1600, 1200), QSize(200, 150)}, Case{QSize(800, 600), QSize(200, 150)},
             Case{QSize(120, 90), QSize(120, 90)}, Case{QSize(4000, 800), QSize(500, 100)}}) {
        // One path serves every case, and each case overwrites the file before it is decoded.
        const QString path = dir.filePath(QStringLiteral("s.jpg"));
        QVERIFY(qmtest::writeOneColourJpeg(path, c.size, Qt::gray));
        QCOMPARE(jpeg::decodeFileScaled(path, QSize(100, 100)).size(), c.decoded);
        // Unscaled decoding of the same file must still give the full size.
        QCOMPARE(jpeg::decodeFile(path).size(), c.size);
    }
}

void TestImaging::truncatedJpegIsPartlyReadWithAWarning()
{
    // A gradient with an XOR pattern gives the encoder real detail, so half the bytes leave a true
    // gap rather than a trivial image.
    QImage src(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, y, qRgb(x, y, (x ^ y) & 0xff));
    const QByteArray whole = jpeg::encode(src, 90);
    // Seeded with a non-empty value to show that a clean decode clears the warning rather than
    // leaving it untouched.
    QString warning = QStringLiteral("stale");
    QCOMPARE(jpeg::decode(whole, &warning).size(), QSize(160, 120));
    QVERIFY(warning.isEmpty());
    // Half the bytes still decode to the full 160×120 frame, and the warning reports the shortfall
    // instead of throwing.
    const QImage part = jpeg::decode(whole.left(whole.size() / 2), &warning);
    QCOMPARE(part.size(), QSize(160, 120));
    QVERIFY(!warning.isEmpty());
}

void TestImaging::libjpegFailuresComeBackAsErrors()
{
    // libjpeg's fatal errors, in the decoder and in the encoder, end the call with libjpeg's
    // own message; the process goes on and the next call starts clean.
    struct Case {
        const char *what;
        std::function<void()> call;
        const char *message;
    };
    // 70000 is wider than the 65500 that the expected message names.
    const Case cases[] = {
        {"junk", [] { jpeg::decode(QByteArray(500, 'x')); }, "Not a JPEG file"},
        {"empty", [] { jpeg::decode(QByteArray()); }, "Empty input file"},
        {"too wide to encode", [] { jpeg::encode(QImage(70000, 1, QImage::Format_RGB32), 90); }, "65500"},
    };
    for (const Case &c : cases) {
        QString error;
        try {
            c.call();
        } catch (const Error &e) {
            error = e.message();
        }
        // If a call does not throw, the error stays empty and the check fails with the case name.
        QVERIFY2(error.contains(QLatin1String(c.message)),
            qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.what), error)));
        // After each failure a small valid JPEG must decode, proving the codec's state did not
        // carry over.
        QCOMPARE(jpeg::decode(qmtest::oneColourJpeg(QSize(24, 16), Qt::red)).size(), QSize(24, 16));
    }
}

void TestImaging::workerOutcomeKeepsErrorAndWarning()
{
    // A throwing decode becomes an outcome with the error text and a null picture.
    const PictureResult failed = catchingErrors([](QString *) -> QImage { throw Error(QStringLiteral("unreadable")); });
    QCOMPARE(failed.error, QStringLiteral("unreadable"));
    QVERIFY(failed.picture.isNull());

    // Cut a little way into the scan: the headers are whole, the picture data is not.
    const QByteArray whole = qmtest::oneColourJpeg(QSize(320, 240), Qt::blue);
    // Keeps 20 bytes past the first occurrence of that two-byte marker.
    const QByteArray cut = whole.left(whole.indexOf("\xff\xda") + 20);
    const PictureResult partly = catchingErrors([&](QString *warning) { return jpeg::decode(cut, warning); });
    QVERIFY2(partly.error.isEmpty(), qPrintable(partly.error));
    QCOMPARE(partly.picture.size(), QSize(320, 240));
    QVERIFY(!partly.warning.isEmpty());
    // The message for a partly read picture ends with the codec's own warning text.
    QVERIFY(partlyReadMessage(partly.warning).endsWith(partly.warning));
}

QTEST_MAIN(TestImaging)
#include "test_imaging.moc"
