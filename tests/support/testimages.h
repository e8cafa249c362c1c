#pragma once
// Picture files the tests make for themselves, through the program's own JPEG encoder
// (link qm_imaging, or a library that brings it).
#include "jpegcodec.h"

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QString>

namespace qmtest {

// A JPEG stream (quality 90) of a picture in one colour.
inline QByteArray oneColourJpeg(QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return qm::jpeg::encode(image, 90);
}

// Writes the bytes as the whole file; false when that fails.
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline bool writeOneColourJpeg(const QString &path, QSize size, const QColor &colour)
{
    return writeBytes(path, oneColourJpeg(size, colour));
}

// A JPEG of a few hundred bytes whose header declares a far larger size.
inline QByteArray jpegDeclaring(int width, int height)
{
    QByteArray bytes = oneColourJpeg(QSize(16, 16), Qt::gray);
    const int sof = int(bytes.indexOf("\xff\xc0"));
    bytes[sof + 5] = char(height >> 8), bytes[sof + 6] = char(height & 0xff);
    bytes[sof + 7] = char(width >> 8), bytes[sof + 8] = char(width & 0xff);
    return bytes;
}

} // namespace qmtest
