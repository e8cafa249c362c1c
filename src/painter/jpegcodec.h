#pragma once
// JPEG decoding and encoding through libjpeg, with its scaled decoding for thumbnails and the
// exact encoder settings of the painter's export. Errors throw qm::Error with libjpeg's message.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace qm::jpeg {

// The whole picture at full size, as 32-bit RGB.
QImage decodeFile(const QString &path);
QImage decode(const QByteArray &data);

// The picture decoded at the smallest of libjpeg's scales (1/8, 2/8, ... 8/8) that still
// gives at least atLeast in both directions, with the fast settings; for thumbnails.
QImage decodeFileScaled(const QString &path, QSize atLeast);

// Baseline (not progressive), colour (YCbCr), the given quality.
QByteArray encode(const QImage &image, int quality);

// Whether the bytes start like a JPEG stream.
bool looksLikeJpeg(const QByteArray &head);

} // namespace qm::jpeg
