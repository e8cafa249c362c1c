#pragma once
// JPEG decoding and encoding through libjpeg, with its scaled decoding for thumbnails and the
// exact encoder settings of the painter's export. Errors throw qm::Error with libjpeg's message.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace qm::jpeg {

// The largest picture any decode accepts, by the size its header declares: a few hundred
// bytes can declare gigapixels, so the size is checked before anything is allocated.
constexpr qint64 kMaxPixels = 100'000'000;
// libjpeg's own working memory (progressive pictures keep all coefficients) is held to this.
constexpr long kMaxDecoderMemory = 1024L * 1024 * 1024;

// The whole picture at full size, as 32-bit RGB. When the stream ends early the part read
// is returned (the rest grey) and *warning, if given, says so; otherwise it is cleared.
QImage decodeFile(const QString &path, QString *warning = nullptr);
QImage decode(const QByteArray &data, QString *warning = nullptr);

// The picture decoded at the smallest of libjpeg's scales (1/8, 2/8, ... 8/8) that still
// gives at least atLeast in both directions, with the fast settings; for thumbnails.
QImage decodeFileScaled(const QString &path, QSize atLeast);

// Baseline (not progressive), colour (YCbCr), the given quality.
QByteArray encode(const QImage &image, int quality);

// Whether the bytes start like a JPEG stream.
bool looksLikeJpeg(const QByteArray &head);

} // namespace qm::jpeg
