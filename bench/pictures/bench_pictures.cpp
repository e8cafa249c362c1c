// Benchmark of the picture viewer: time until every thumbnail of a folder of photographs
// shows, and the peak memory, each variant measured in a process of its own.
//
//   viewer   PictureViewer over the folder (reduced-size decoding on the worker threads), first
//            with an empty thumbnail cache, then again with every thumbnail cached, and over
//            the same photographs carrying EXIF thumbnails of 160 x 120 (empty cache)
//   thumbs1  the same reduced-size decoding on one thread, for a like-for-like look at djpeg
//   full     every picture decoded at full size and kept, as the viewer was first described;
//            run over the first --full-limit pictures and scaled up to the whole folder
//   djpeg    djpeg -scale 1/8 over the folder, one file after another, and two at a time
#include "exiffixture.h"
#include "jpegcodec.h"
#include "pictureviewer.h"
#include "programfolder.h"
#include "thumbnails.h"
#include "ui.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads the VmHWM line, the process's peak resident memory in kB: "VmHWM:   123456 kB" gives
// 123456. Returns -1 when the file or the line is missing.
long vmHwmKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// A photograph-like picture: smooth light and colour fields, texture, and sensor noise.
QImage makePhoto(int seed, QSize size)
{
    QImage im(size, QImage::Format_RGB32);
    // The seed only sets the start state of the shift-and-xor noise generator, so each picture
    // gets its own noise and equal seeds give equal pictures.
    quint32 s = 2463534242u + quint32(seed) * 7919u;
    auto rnd = [&s] {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    };
    // Seed 10 gives fx = 4 and fy = 1: four sine waves across the width and one cosine wave down
    // the height, both shifted by ph = 7.
    const double fx = 1.0 + seed % 7, fy = 1.0 + seed % 5, ph = seed * 0.7;
    // The waves depend on x or y alone, so they are computed once per column and once per row
    // rather than per pixel.
    std::vector<double> cx(size.width()), cy(size.height());
    for (int x = 0; x < size.width(); ++x)
        cx[x] = std::sin(x * fx * 6.2832 / size.width() + ph);
    for (int y = 0; y < size.height(); ++y)
        cy[y] = std::cos(y * fy * 6.2832 / size.height() - ph);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(im.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double v = cx[x] * cy[y];
            // & 31 keeps 0..31, so texture runs from -16 to 15.
            const int texture = int(((x * 3 + y * 5) ^ (x * y >> 6)) & 31) - 16;
            // rnd() % 13 - 6 gives noise from -6 to 6, a new value for every pixel.
            const int noise = int(rnd() % 13) - 6;
            const int r = int(128 + 90 * v) + texture / 2 + noise;
            const int g = int(110 + 70 * cy[y]) + texture / 3 + noise;
            const int b = int(120 + 80 * cx[x]) - texture / 2 + noise;
            // Each channel is clamped to 0..255, since waves, texture and noise together can pass
            // either end.
            line[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    return im;
}

// Writes photo000.jpg, photo001.jpg and so on at JPEG quality 90, encoding only the files not
// already there, so a folder given with --dir is reused.
void generate(const QString &picDir, int count, QSize size)
{
    QDir().mkpath(picDir);
    QList<int> todo;
    for (int i = 0; i < count; ++i)
        if (!QFile::exists(QDir(picDir).filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0')))))
            todo << i;
    if (todo.isEmpty())
        return;
    std::fprintf(stderr, "generating %lld photographs of %dx%d in %s ...\n", qlonglong(todo.size()), size.width(),
        size.height(), qPrintable(picDir));
    // blockingMap encodes the missing pictures in parallel and returns when all are done; a file
    // that cannot be opened is skipped.
    QtConcurrent::blockingMap(todo, [&](int i) {
        const QByteArray jpg = qm::jpeg::encode(makePhoto(i, size), 90);
        QFile f(QDir(picDir).filePath(QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));
        if (f.open(QIODevice::WriteOnly))
            f.write(jpg);
    });
}

// The same photographs with a camera's thumbnail of 160 x 120 in their EXIF block.
void generateWithExif(const QString &picDir, const QString &exifDir)
{
    // Copies every picture of picDir into exifDir with a 160x120 thumbnail added to its EXIF
    // block, skipping copies that already exist.
    QDir().mkpath(exifDir);
    const QStringList files = qm::listPictureFiles(picDir);
    QtConcurrent::blockingMap(files, [&](const QString &path) {
        const QString target = QDir(exifDir).filePath(QFileInfo(path).fileName());
        if (QFile::exists(target))
            return;
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return;
        // 4000x3000 is already 4:3, so forcing exactly 160x120 does not distort; the thumbnail is
        // then encoded at quality 80.
        const QImage small = qm::jpeg::decodeFileScaled(path, QSize(160, 120))
                                 .scaled(160, 120, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QFile out(target);
        if (out.open(QIODevice::WriteOnly))
            out.write(qmtest::withExifThumbnail(in.readAll(), qm::jpeg::encode(small, 80)));
    });
}

// Each variant prints one line: "<ms> <peak kB> <pictures>".
int runVariant(const QString &variant, const QString &programDir, int fullLimit, int argc, char **argv)
{
    const QString picDir = QDir(programDir).filePath(QStringLiteral("pic"));
    if (variant == QLatin1String("viewer")) {
        // Keeps a platform already chosen and otherwise uses offscreen, so the viewer runs without
        // a display.
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
        QApplication app(argc, argv);
        qm::setProgramDir(programDir);
        // Peak before the viewer exists, reported as the program's own share of the memory.
        const long before = vmHwmKb();
        QElapsedTimer t;
        // The clock starts before the viewer is built, so construction counts in every time
        // reported.
        t.start();
        qm::PictureViewer viewer;
        QEventLoop loop;
        QObject::connect(&viewer, &qm::PictureViewer::thumbnailsLoaded, &loop, &QEventLoop::quit);
        // The first screenful: the sixteen thumbnails the window shows without scrolling.
        qint64 firstScreen = -1;
        QTimer poll;
        // Every 2 ms, checks whether the first sixteen thumbnails (fewer in a smaller folder) are
        // loaded, and records the first time they all are.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const QList<qm::ThumbnailView *> thumbs = viewer.thumbnails();
            for (int i = 0; i < qMin<int>(16, int(thumbs.size())); ++i)
                if (!thumbs[i]->loaded())
                    return;
            firstScreen = t.elapsed();
            poll.stop();
        });
        poll.start(2);
        viewer.show();
        // The loop is entered only while the viewer still loads, and thumbnailsLoaded quits it.
        if (viewer.loading())
            loop.exec();
        // If polling never saw the first screenful, its time becomes the time loading ended.
        if (firstScreen < 0)
            firstScreen = t.elapsed();
        // A forced repaint, with its events processed, puts the painting of the thumbnails into
        // the measured time.
        viewer.findChild<QWidget *>(QStringLiteral("Contents"))->repaint();
        QApplication::processEvents();
        const qint64 ms = t.elapsed();
        int shown = 0;
        for (qm::ThumbnailView *th : viewer.thumbnails())
            shown += th->loaded();
        // Five fields: total ms, peak kB, thumbnails loaded, peak kB before the viewer, and
        // first-screenful ms; measure() reads them in this order.
        std::printf("%lld %ld %d %ld %lld\n", ms, vmHwmKb(), shown, before, firstScreen);
        return 0;
    }
    const QStringList files = qm::listPictureFiles(picDir);
    QElapsedTimer t;
    t.start();
    if (variant == QLatin1String("thumbs1")) {
        QList<QImage> thumbs;
        for (const QString &f : files)
            thumbs << qm::decodeThumbnail(f);
        std::printf("%lld %ld %lld 0\n", t.elapsed(), vmHwmKb(), qlonglong(thumbs.size()));
    } else if (variant == QLatin1String("full")) {
        QList<QImage> pictures;
        // mid(0, fullLimit) takes at most the first fullLimit files, and every full-size image
        // decoded is kept.
        for (const QString &f : files.mid(0, fullLimit))
            pictures << qm::jpeg::decodeFile(f);
        std::printf("%lld %ld %lld 0\n", t.elapsed(), vmHwmKb(), qlonglong(pictures.size()));
    } else if (variant.startsWith(QLatin1String("djpeg"))) {
        // djpeg2 runs two processes at a time; any other name starting with djpeg runs one.
        const int parallel = variant == QLatin1String("djpeg2") ? 2 : 1;
        QList<QProcess *> running;
        int next = 0;
        // Keeps up to parallel processes running and waits for the oldest first, so a new one
        // starts only when the oldest has ended.
        while (next < files.size() || !running.isEmpty()) {
            while (running.size() < parallel && next < files.size()) {
                auto *p = new QProcess;
                // Decoded output goes to the null device, so only the decoding time counts.
                p->setStandardOutputFile(QProcess::nullDevice());
                p->start(QStringLiteral("djpeg"), {QStringLiteral("-scale"), QStringLiteral("1/8"), files.at(next++)});
                running << p;
            }
            QProcess *p = running.takeFirst();
            p->waitForFinished(-1);
            delete p;
        }
        rusage ru{};
        // For waited-for children, ru_maxrss is the peak of the largest single child in kB on
        // Linux, not the sum of two running at once.
        getrusage(RUSAGE_CHILDREN, &ru);
        std::printf("%lld %ld %lld 0\n", t.elapsed(), ru.ru_maxrss, qlonglong(files.size()));
    }
    return 0;
}

// Figures parsed from one child's line: peak and start memory in MB, the rest as printed.
struct Figures {
    double ms = 0;
    double peakMb = 0;
    int pictures = 0;
    double startMb = 0;
    double firstScreenMs = 0;
};

// Runs this program again with args, waits for it, and parses its output line. Fewer than four
// fields, as when the child prints nothing, leave every figure zero. stderr passes through to this
// console.
Figures measure(const QString &self, const QStringList &args, const QString &cacheHome = QString())
{
    QProcess p;
    if (!cacheHome.isEmpty()) {
        // XDG_CACHE_HOME gives the child the thumbnail cache folder chosen by the caller.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome);
        p.setProcessEnvironment(env);
    }
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(self, args);
    p.waitForFinished(-1);
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    Figures f;
    if (parts.size() >= 4) {
        f.ms = parts[0].toDouble();
        f.peakMb = parts[1].toDouble() / 1024.0;
        f.pictures = parts[2].toInt();
        f.startMb = parts[3].toDouble() / 1024.0;
        if (parts.size() >= 5)
            f.firstScreenMs = parts[4].toDouble();
    }
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    // Variants run in their own process so that each peak memory is its own.
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--variant") == 0) {
            QCoreApplication probe(argc, argv);
            QCommandLineParser parser;
            parser.addOption({QStringLiteral("variant"), QString(), QStringLiteral("v")});
            parser.addOption({QStringLiteral("program-dir"), QString(), QStringLiteral("d")});
            parser.addOption({QStringLiteral("full-limit"), QString(), QStringLiteral("n"), QStringLiteral("20")});
            parser.process(probe);
            const QString variant = parser.value(QStringLiteral("variant"));
            const QString dir = parser.value(QStringLiteral("program-dir"));
            const int limit = parser.value(QStringLiteral("full-limit")).toInt();
            return runVariant(variant, dir, limit, argc, argv);
        }

    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Picture viewer benchmark"));
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("count"), QStringLiteral("pictures to generate"), QStringLiteral("n"), QStringLiteral("200")});
    parser.addOption({QStringLiteral("dir"), QStringLiteral("folder to keep the generated pictures in (reused)"),
        QStringLiteral("dir")});
    parser.addOption({QStringLiteral("full-limit"), QStringLiteral("pictures decoded at full size (then scaled up)"),
        QStringLiteral("n"), QStringLiteral("20")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("runs of each variant (best is shown)"),
        QStringLiteral("n"), QStringLiteral("3")});
    parser.addOption(
        {QStringLiteral("viewer-only"), QStringLiteral("measure the viewer only (no djpeg, no full-size decoding)")});
    parser.process(app);
    const bool viewerOnly = parser.isSet(QStringLiteral("viewer-only"));
    const int count = parser.value(QStringLiteral("count")).toInt();
    // --full-limit cannot exceed --count, and --runs is at least 1.
    const int fullLimit = qMin(count, parser.value(QStringLiteral("full-limit")).toInt());
    const int runs = qMax(1, parser.value(QStringLiteral("runs")).toInt());

    QTemporaryDir temp;
    // Without --dir, the pictures live in a temporary folder removed at exit, so they are
    // generated anew each time.
    const QString programDir = parser.isSet(QStringLiteral("dir")) ? parser.value(QStringLiteral("dir")) : temp.path();
    const QString picDir = QDir(programDir).filePath(QStringLiteral("pic"));
    generate(picDir, count, QSize(4000, 3000));
    qint64 bytes = 0;
    const QStringList files = qm::listPictureFiles(picDir);
    for (const QString &f : files) {
        QFile file(f);
        file.open(QIODevice::ReadOnly);
        bytes += file.readAll().size(); // also warms the page cache for every variant
    }
    std::printf("folder: %lld JPEG pictures of 4000x3000, %.1f MB on disk (%.2f MB each), %d cores\n",
        qlonglong(files.size()), bytes / 1048576.0, bytes / 1048576.0 / qMax<qsizetype>(1, files.size()),
        QThread::idealThreadCount());

    // runVariant looks for a pic folder under the program folder, so the EXIF copies go to
    // exif/pic and exif is passed as the program folder.
    const QString exifProgramDir = QDir(programDir).filePath(QStringLiteral("exif"));
    generateWithExif(picDir, QDir(exifProgramDir).filePath(QStringLiteral("pic")));

    const QString self = QCoreApplication::applicationFilePath();
    // cacheHome: a fresh empty thumbnail cache per run when empty, else the one given.
    auto best = [&](const QString &variant, const QString &dir = QString(), const QString &cacheHome = QString()) {
        Figures b;
        for (int r = 0; r < runs; ++r) {
            QTemporaryDir freshCache;
            const Figures f = measure(self,
                {QStringLiteral("--variant"), variant, QStringLiteral("--program-dir"),
                    dir.isEmpty() ? programDir : dir, QStringLiteral("--full-limit"), QString::number(fullLimit)},
                cacheHome.isEmpty() ? freshCache.path() : cacheHome);
            if (r == 0 || f.ms < b.ms)
                b = f;
        }
        return b;
    };
    const Figures viewer = best(QStringLiteral("viewer"));
    // One untimed run fills this cache, so the timed runs below all find every thumbnail cached.
    QTemporaryDir filledCache;
    measure(self, {QStringLiteral("--variant"), QStringLiteral("viewer"), QStringLiteral("--program-dir"), programDir},
        filledCache.path());
    const Figures cached = best(QStringLiteral("viewer"), programDir, filledCache.path());
    // The EXIF copies, with a fresh empty cache on each run.
    const Figures exif = best(QStringLiteral("viewer"), exifProgramDir);

    std::printf("\n%-46s %10s %12s %9s\n", "variant", "time (ms)", "peak (MB)", "pictures");
    std::printf("%-46s %10.0f %12.1f %9d\n", "viewer: thumbnails shown (worker threads)", viewer.ms, viewer.peakMb,
        viewer.pictures);
    std::printf("%-46s %10.0f %12s %9d\n", "  first screenful (16 thumbnails) shown", viewer.firstScreenMs, "", 16);
    std::printf("%-46s %10s %12.1f %9s\n", "  of which the program before the viewer", "", viewer.startMb, "");
    std::printf("%-46s %10.0f %12.1f %9d\n", "viewer, second open: all thumbnails cached", cached.ms, cached.peakMb,
        cached.pictures);
    std::printf("%-46s %10.0f %12.1f %9d\n", "viewer, first open: EXIF thumbnails 160x120", exif.ms, exif.peakMb,
        exif.pictures);
    std::printf("(goals: second open < 300 ms, EXIF first open < 500 ms)\n");
    if (viewerOnly)
        return 0;

    const Figures thumbs1 = best(QStringLiteral("thumbs1"));
    const Figures djpeg = best(QStringLiteral("djpeg"));
    const Figures djpeg2 = best(QStringLiteral("djpeg2"));
    // Measured once rather than best of runs.
    const Figures full = measure(self,
        {QStringLiteral("--variant"), QStringLiteral("full"), QStringLiteral("--program-dir"), programDir,
            QStringLiteral("--full-limit"), QString::number(fullLimit)});
    // With 200 pictures and a limit of 20 the scale is 10, so time and peak are multiplied by 10;
    // the scale is zero when nothing was decoded.
    const double scale = full.pictures > 0 ? double(files.size()) / full.pictures : 0;
    std::printf("%-46s %10.0f %12.1f %9d\n", "reduced-size decoding, one thread", thumbs1.ms, thumbs1.peakMb,
        thumbs1.pictures);
    std::printf("%-46s %10.0f %12.1f %9d\n", "djpeg -scale 1/8, one file after another", djpeg.ms, djpeg.peakMb,
        djpeg.pictures);
    std::printf("%-46s %10.0f %12.1f %9d\n", "djpeg -scale 1/8, two at a time", djpeg2.ms, djpeg2.peakMb,
        djpeg2.pictures);
    std::printf("%-46s %10.0f %12.1f %9d\n", "full-size decoding, kept (measured)", full.ms, full.peakMb,
        full.pictures);
    std::printf("%-46s %10.0f %12.1f %9lld\n", "full-size decoding, kept (whole folder, scaled)", full.ms * scale,
        full.peakMb * scale, qlonglong(files.size()));
    // A ratio shows 0 when the djpeg time was 0.
    std::printf("\nviewer / djpeg one at a time: %.2f   viewer / djpeg two at a time: %.2f   (goal: < 1500 ms, < 300 "
                "MB, <= 2x djpeg)\n",
        djpeg.ms > 0 ? viewer.ms / djpeg.ms : 0.0, djpeg2.ms > 0 ? viewer.ms / djpeg2.ms : 0.0);
    return 0;
}
