/*
 * Reads and writes the painter's picture files, turning every failure into a thrown Error with a
 * translated message. Reading loads the whole file into memory, then picks the bitmap reader or
 * the JPEG decoder from the leading bytes and the file name. Writing first encodes the whole
 * picture into memory and only then hands the bytes to a single file write, so an encoder failure
 * never touches the disk.
 */
#include "picturefile.h"

#include "error.h"
#include "jpegcodec.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace qm {

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QCoreApplication::translate("qm", "Cannot open file %1. %2")
                        .arg(QDir::toNativeSeparators(path), f.errorString()));
    return f.readAll();
}

QImage readBitmap(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage image = reader.read();
    if (image.isNull())
        throw Error(QCoreApplication::translate("qm", "Bitmap image is not valid (%1)").arg(reader.errorString()));
    return image;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Written beside the target and moved over it, so a failed write keeps the old file.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Error(QCoreApplication::translate("qm", "Cannot create file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(path), f.errorString()));
}

} // namespace

QImage readPicture(const QString &path, QString *warning)
{
    // Cleared first, so a caller reusing the same string never sees a warning from an earlier
    // read.
    if (warning)
        warning->clear();
    const QByteArray bytes = readAll(path);
    const bool bitmapContent = bytes.startsWith("BM");
    const bool jpegContent = jpeg::looksLikeJpeg(bytes);
    const bool bitmapName = QFileInfo(path).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0;
    // Content beats the name: a "photo.jpg" starting with "BM" is read as a bitmap, and a
    // "photo.bmp" holding JPEG bytes goes to the JPEG decoder. The name decides only when neither
    // check matches, and anything left over is handed to the JPEG decoder, which raises its own
    // error.
    if (bitmapContent || (!jpegContent && bitmapName))
        return readBitmap(bytes);
    return jpeg::decode(bytes, warning);
}

void writeBitmap(const QImage &picture, const QString &path)
{
    if (picture.isNull())
        throw Error(QCoreApplication::translate("qm", "There is no picture to write"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    // Converted to 32-bit RGB, so the bitmap writer always gets the same pixel format whatever the
    // canvas holds.
    if (!writer.write(picture.convertToFormat(QImage::Format_RGB32)))
        throw Error(writer.errorString());
    writeFile(path, bytes);
}

void writeJpeg(const QImage &picture, const QString &path) { writeFile(path, jpeg::encode(picture, 90)); }

} // namespace qm
