#pragma once
// Reading and writing the painter's picture: bitmaps and JPEG. Errors throw qm::Error with
// the decoder's or the file system's reason.
#include <QImage>
#include <QString>

namespace qm {

// Reads a bitmap or a JPEG picture. The decoder is picked by the file's content, or by its
// extension in any case when the content says nothing.
// A JPEG stream that ends early gives the part read, and *warning (if given) says why.
QImage readPicture(const QString &path, QString *warning = nullptr);

// Writes the picture as a Windows bitmap, whatever the name's extension.
void writeBitmap(const QImage &picture, const QString &path);

// Writes the picture as a baseline colour JPEG of quality 90.
void writeJpeg(const QImage &picture, const QString &path);

} // namespace qm
