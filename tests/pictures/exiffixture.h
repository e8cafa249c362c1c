#pragma once
// Puts a thumbnail into a JPEG stream the way cameras do: an EXIF block (APP1) right after
// the start marker, whose second directory points at the thumbnail's JPEG bytes.
#include <QByteArray>

namespace qmtest {

inline QByteArray withExifThumbnail(const QByteArray &jpeg, const QByteArray &thumbnail, bool bigEndian = false)
{
    QByteArray tiff;
    auto put = [&](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            tiff.append(char((v >> (8 * (bigEndian ? bytes - 1 - i : i))) & 0xff));
    };
    tiff.append(bigEndian ? "MM" : "II");
    put(42, 2);
    put(8, 4); // the first directory
    put(0, 2); // ... holds nothing
    put(14, 4); // the second directory: the thumbnail's
    put(2, 2);
    const quint32 dataAt = 14 + 2 + 2 * 12 + 4;
    put(0x0201, 2), put(4, 2), put(1, 4), put(dataAt, 4);
    put(0x0202, 2), put(4, 2), put(1, 4), put(quint32(thumbnail.size()), 4);
    put(0, 4);
    tiff.append(thumbnail);
    QByteArray app1("\xff\xe1", 2);
    const int length = 2 + 6 + int(tiff.size());
    app1.append(char(length >> 8)).append(char(length & 0xff)).append("Exif\0\0", 6).append(tiff);
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

} // namespace qmtest
