#pragma once
// JPEG files the painter tests make for themselves.
#include "jpegcodec.h"

#include <QByteArray>
#include <QImage>

// A JPEG of a few hundred bytes whose header declares a far larger size.
inline QByteArray jpegDeclaring(int width, int height)
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::gray);
    QByteArray bytes = qm::jpeg::encode(small, 90);
    const int sof = int(bytes.indexOf("\xff\xc0"));
    bytes[sof + 5] = char(height >> 8), bytes[sof + 6] = char(height & 0xff);
    bytes[sof + 7] = char(width >> 8), bytes[sof + 8] = char(width & 0xff);
    return bytes;
}
