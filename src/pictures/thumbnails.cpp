#include "thumbnails.h"

#include "error.h"
#include "jpegcodec.h"
#include "programfolder.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentMap>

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

QImage decodeThumbnail(const QString &path)
{
    const QImage scaled = jpeg::decodeFileScaled(path, QSize(kThumbnailSide, kThumbnailSide));
    return scaled.scaled(kThumbnailSide, kThumbnailSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

namespace {
ThumbnailResult decodeOne(const QString &path)
{
    ThumbnailResult r;
    try {
        r.image = decodeThumbnail(path);
    } catch (const Error &e) {
        r.error = e.message();
    }
    return r;
}
} // namespace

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
    watcher_.setFuture(QtConcurrent::mapped(files, decodeOne));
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
