/*
 * Keeps a disk cache of thumbnails as PNG files named by the MD5 of the picture's file URI. Each
 * entry carries the source's URI, modification time and size in PNG text, so once the source
 * changes the entry no longer matches and reads as empty. Failures are cached in a separate folder
 * as one-pixel PNGs whose text holds the reason. Every write goes through a temporary file that is
 * renamed into place inside folders created for the owner only. The file also digs the small JPEG
 * thumbnail out of a JPEG's EXIF block; callers build a CacheKey with cacheKeyFor before any read
 * or write.
 */
#include "thumbnailcache.h"

#include "error.h"
#include "jpegcodec.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryFile>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace qm {

namespace {

const char kUriKey[] = "Thumb::URI";
const char kMTimeKey[] = "Thumb::MTime";
const char kSizeKey[] = "Thumb::Size";
const char kReasonKey[] = "Quillmate::Error";

// Makes the folder and any missing parents, each private to the user as the cache asks.
bool makePrivateFolder(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).path();
    // Recursion stops at the root, where a path is its own parent, or at the first parent that
    // cannot be made. EEXIST counts as success because another process may have created the folder
    // in between.
    if (parent == clean || !makePrivateFolder(parent))
        return false;
    return ::mkdir(QFile::encodeName(clean).constData(), 0700) == 0 || errno == EEXIST;
}

QString normalFolder() { return thumbnailCacheFolder() + QStringLiteral("/normal"); }

QString cacheFile(const QString &folder, const CacheKey &key)
{
    return folder + QLatin1Char('/') + QString::fromLatin1(key.md5) + QStringLiteral(".png");
}

bool stampMatches(const QImage &stored, const CacheKey &key)
{
    if (stored.text(QLatin1String(kUriKey)) != key.uri
        || stored.text(QLatin1String(kMTimeKey)) != QString::number(key.mtime))
        return false;
    // An entry stored without a size still matches as long as its URI and time agree.
    const QString size = stored.text(QLatin1String(kSizeKey)); // optional in the cache's rules
    return size.isEmpty() || size == QString::number(key.size);
}

// Writes the PNG beside its final name and renames it there, so that no reader (ours or
// another program's) ever sees half a file.
bool writeAtomically(const QString &folder, const CacheKey &key, QImage image)
{
    if (!key.valid() || !makePrivateFolder(folder))
        return false;
    // The stamps go into the PNG's own text chunks, where stampMatches looks for them on reading.
    image.setText(QLatin1String(kUriKey), key.uri);
    image.setText(QLatin1String(kMTimeKey), QString::number(key.mtime));
    image.setText(QLatin1String(kSizeKey), QString::number(key.size));
    image.setText(QStringLiteral("Software"), QStringLiteral("Quillmate"));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(80); // zlib's fastest level: written while the user waits
    if (!writer.write(image))
        return false;
    const QString target = cacheFile(folder, key);
    QTemporaryFile temp(target + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return false;
    // Owner read and write only, like the folders.
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (temp.write(png) != png.size() || !temp.flush())
        return false;
    temp.close();
    if (std::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    // After the rename the temporary name no longer exists, so auto-removal is turned off; on any
    // earlier return the temporary file is deleted when temp goes out of scope, and the old entry
    // stays as it was.
    temp.setAutoRemove(false);
    return true;
}

QImage readStamped(const QString &file, const CacheKey &key)
{
    if (!key.valid())
        return {};
    QImageReader reader(file, "png");
    QImage stored = reader.read();
    // An unreadable file and a stale stamp are treated the same way: no entry.
    if (stored.isNull() || !stampMatches(stored, key))
        return {};
    return stored;
}

quint32 readNumber(const uchar *p, int bytes, bool littleEndian)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= quint32(p[littleEndian ? i : bytes - 1 - i]) << (8 * i);
    return v;
}

// The JPEG thumbnail in the second directory of an EXIF (TIFF) block.
QByteArray thumbnailInTiff(const QByteArray &tiff)
{
    const auto *d = reinterpret_cast<const uchar *>(tiff.constData());
    const qint64 n = tiff.size();
    if (n < 8)
        return {};
    bool little;
    if (d[0] == 'I' && d[1] == 'I')
        little = true;
    else if (d[0] == 'M' && d[1] == 'M')
        little = false;
    else
        return {};
    // A TIFF block starts with "II" or "MM" for its byte order, followed by 42 in that order.
    if (readNumber(d + 2, 2, little) != 42)
        return {};
    // Skip the first directory (the picture's own tags) to reach the thumbnail's.
    qint64 ifd = readNumber(d + 4, 4, little);
    if (ifd + 2 > n)
        return {};
    const qint64 firstCount = readNumber(d + ifd, 2, little);
    // Each directory entry is 12 bytes after a 2-byte count: a first directory at offset 8 with 10
    // entries puts the link to the next directory at 8 + 2 + 120 = 130.
    const qint64 nextAt = ifd + 2 + firstCount * 12;
    if (nextAt + 4 > n)
        return {};
    ifd = readNumber(d + nextAt, 4, little);
    if (ifd == 0 || ifd + 2 > n)
        return {};
    const qint64 count = readNumber(d + ifd, 2, little);
    qint64 offset = -1, length = -1, compression = 6;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 e = ifd + 2 + i * 12;
        if (e + 12 > n)
            return {};
        const quint32 tag = readNumber(d + e, 2, little);
        const quint32 type = readNumber(d + e + 2, 2, little);
        // A value of type 3 takes the first two bytes of the value field; every other type is read
        // as four bytes.
        const qint64 value = type == 3 ? readNumber(d + e + 8, 2, little) : readNumber(d + e + 8, 4, little);
        if (tag == 0x0201)
            offset = value;
        else if (tag == 0x0202)
            length = value;
        else if (tag == 0x0103)
            compression = value;
    }
    // Compression starts at 6 and anything else is refused. The offset and length are relative to
    // the TIFF block and must both be set and stay inside it.
    if (compression != 6 || offset <= 0 || length <= 0 || offset + length > n)
        return {};
    return tiff.mid(offset, length);
}

} // namespace

QString thumbnailCacheFolder()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative or missing XDG_CACHE_HOME falls back to ~/.cache.
    if (base.isEmpty() || QDir::isRelativePath(base)) // the base directory rules ignore relative paths
        base = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(base) + QStringLiteral("/thumbnails");
}

QString failureFolder() { return thumbnailCacheFolder() + QStringLiteral("/fail/quillmate"); }

CacheKey cacheKeyFor(const QString &path)
{
    CacheKey key;
    const QFileInfo info(path);
    // The key is the file URL of the absolute, cleaned path, so two spellings of the same path
    // share one entry. The time and size are set only for an existing file.
    key.uri = QString::fromLatin1(QUrl::fromLocalFile(QDir::cleanPath(info.absoluteFilePath())).toEncoded());
    key.md5 = QCryptographicHash::hash(key.uri.toUtf8(), QCryptographicHash::Md5).toHex();
    if (info.isFile()) {
        key.mtime = info.lastModified().toSecsSinceEpoch();
        key.size = info.size();
    }
    return key;
}

QImage readCachedThumbnail(const CacheKey &key) { return readStamped(cacheFile(normalFolder(), key), key); }

bool writeCachedThumbnail(const CacheKey &key, const QImage &picture)
{
    if (picture.isNull())
        return false;
    QImage fitted = picture;
    // Only scaled down: a picture larger than the side in either direction is shrunk so that its
    // longer side fits, and a smaller one is stored unchanged.
    if (picture.width() > kNormalThumbnailSide || picture.height() > kNormalThumbnailSide)
        fitted
            = picture.scaled(kNormalThumbnailSide, kNormalThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return writeAtomically(normalFolder(), key, fitted);
}

bool readFailure(const CacheKey &key, QString *reason)
{
    const QImage stored = readStamped(cacheFile(failureFolder(), key), key);
    if (stored.isNull())
        return false;
    if (reason)
        *reason = stored.text(QLatin1String(kReasonKey));
    return true;
}

bool writeFailure(const CacheKey &key, const QString &reason)
{
    // The failure mark carries no picture, only its reason in a text chunk, plus the same stamps,
    // so a changed source file is tried again.
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    mark.setText(QLatin1String(kReasonKey), reason);
    return writeAtomically(failureFolder(), key, mark);
}

QByteArray exifThumbnailBytes(const QByteArray &jpegHead)
{
    const auto *d = reinterpret_cast<const uchar *>(jpegHead.constData());
    const qint64 n = jpegHead.size();
    if (n < 4 || d[0] != 0xff || d[1] != 0xd8)
        return {};
    qint64 at = 2;
    // Walks the marker segments, whose length includes its own two bytes, and stops on anything
    // not starting with 0xff or running past the bytes read.
    while (at + 4 <= n && d[at] == 0xff) {
        const uchar marker = d[at + 1];
        if (marker == 0xda || marker == 0xd9) // the picture data starts: no EXIF block before it
            return {};
        const qint64 length = readNumber(d + at + 2, 2, false);
        if (length < 2)
            return {};
        if (marker == 0xe1 && length >= 8 && at + 2 + length <= n && std::memcmp(d + at + 4, "Exif\0\0", 6) == 0)
            return thumbnailInTiff(jpegHead.mid(at + 10, length - 8));
        at += 2 + length;
    }
    return {};
}

QImage readExifThumbnail(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The EXIF block comes first and holds at most 64 KB; leave room for a JFIF block before it.
    const QByteArray bytes = exifThumbnailBytes(f.read(72 * 1024));
    if (bytes.isEmpty())
        return {};
    try {
        // A thumbnail that fails to decode gives a null image, just like a file with none.
        return jpeg::decode(bytes);
    } catch (const Error &) {
        return {};
    }
}

} // namespace qm
