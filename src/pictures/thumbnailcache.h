#pragma once
// The desktop's shared thumbnail cache (the freedesktop layout: thumbnails/normal/<md5 of the
// file's URI>.png carrying Thumb::URI and Thumb::MTime, failures under thumbnails/fail/), and
// the thumbnail a camera embeds in a JPEG's EXIF block.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace qm {

// The folder of the shared cache: $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails.
QString thumbnailCacheFolder();

// Side of the "normal" size: thumbnails fit in 128 x 128.
constexpr int kNormalThumbnailSide = 128;

// The state of one picture file as the cache knows it.
struct CacheKey {
    QString uri; // file:///... of the absolute path
    QByteArray md5; // hex MD5 of the URI: the cache file's name
    qint64 mtime = -1;
    qint64 size = -1;
    bool valid() const { return mtime >= 0; }
};
CacheKey cacheKeyFor(const QString &path);

// The cached thumbnail of the file, or a null image when there is none or it is stale
// (another URI, MTime or size).
QImage readCachedThumbnail(const CacheKey &key);
// Stores the picture scaled to fit 128 x 128 (never enlarged), atomically, mode 0600.
bool writeCachedThumbnail(const CacheKey &key, const QImage &picture);

// Whether an earlier attempt on this very file (same MTime) failed; *reason gets its message.
bool readFailure(const CacheKey &key, QString *reason);
bool writeFailure(const CacheKey &key, const QString &reason);
QString failureFolder();

// The thumbnail of the JPEG's EXIF block, decoded, or a null image when it has none.
// Reads only the file's first segments.
QImage readExifThumbnail(const QString &path);
// The JPEG bytes of the EXIF thumbnail in a JPEG stream's header (empty when there is none).
QByteArray exifThumbnailBytes(const QByteArray &jpegHead);

} // namespace qm
