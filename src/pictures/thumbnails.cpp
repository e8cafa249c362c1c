#include "thumbnails.h"

#include "error.h"
#include "jpegcodec.h"
#include "programfolder.h"
#include "thumbnailcache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>
#include <atomic>

namespace qm {

QString pictureFolder() { return pictureDir(); }

QStringList listPictureFiles(const QString &folder)
{
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.jpg")});
    // Files the user may not read are listed too, so the viewer can name them.
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList files;
    const QStringList names = dir.entryList(); // name filters ignore case by default
    for (const QString &name : names)
        files << dir.filePath(name);
    return files;
}

QRect thumbnailPlace(int i) { return QRect((i % 4) * 120 + 10, (i / 4) * 120 + 10, kThumbnailSide, kThumbnailSide); }

namespace {
std::atomic<int> decodes{0};

QImage squeezed(const QImage &picture)
{
    return picture.scaled(kThumbnailSide, kThumbnailSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Large enough to fill the 128 x 128 cache size that the pictures are decoded for.
QImage decodeForCache(const QString &path)
{
    decodes.fetch_add(1, std::memory_order_relaxed);
    return jpeg::decodeFileScaled(path, QSize(kNormalThumbnailSide, kNormalThumbnailSide));
}
} // namespace

int pictureDecodeCount() { return decodes.load(); }

QImage decodeThumbnail(const QString &path) { return squeezed(decodeForCache(path)); }

ThumbnailResult loadThumbnail(const QString &path)
{
    ThumbnailResult r;
    const CacheKey key = cacheKeyFor(path);
    // First what is there already: ours or another program's thumbnail, or an earlier failure.
    const QImage cached = readCachedThumbnail(key);
    if (!cached.isNull()) {
        r.image = squeezed(cached);
        return r;
    }
    if (readFailure(key, &r.error)) {
        if (r.error.isEmpty())
            r.error = QCoreApplication::translate("qm", "It could not be read before");
        return r;
    }
    QImage picture = readExifThumbnail(path);
    if (picture.width() < kThumbnailSide || picture.height() < kThumbnailSide) {
        try {
            picture = decodeForCache(path);
        } catch (const Error &e) {
            r.error = e.message();
            // A file we may not read is no fault of the file: it is tried again next time.
            if (QFileInfo(path).isReadable())
                writeFailure(key, r.error);
            return r;
        }
    }
    writeCachedThumbnail(key, picture);
    r.image = squeezed(picture);
    return r;
}

ThumbnailLoader::ThumbnailLoader(QObject *parent) : QObject(parent)
{
    connect(&watcher_, &QFutureWatcher<ThumbnailResult>::resultReadyAt, this, [this](int i) {
        const ThumbnailResult r = watcher_.resultAt(i);
        if (r.image.isNull())
            Q_EMIT thumbnailFailed(i, r.error);
        else
            Q_EMIT thumbnailReady(i, r.image);
    });
    connect(&watcher_, &QFutureWatcher<ThumbnailResult>::finished, this, &ThumbnailLoader::finished);
}

ThumbnailLoader::~ThumbnailLoader() { cancel(); }

void ThumbnailLoader::start(const QStringList &files)
{
    cancel();
    watcher_.setFuture(QtConcurrent::mapped(files, loadThumbnail));
}

bool ThumbnailLoader::isRunning() const { return watcher_.isRunning(); }

void ThumbnailLoader::cancel()
{
    if (!watcher_.isRunning())
        return;
    watcher_.cancel();
    watcher_.waitForFinished();
}

} // namespace qm
