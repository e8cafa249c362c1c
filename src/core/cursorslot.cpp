/*
 * Reads a Windows cursor file with its hot spot and keeps one pointer shape in a process-wide
 * static slot. loadCursorFile checks the header, reads the hot spot from the first directory entry
 * and decodes the picture with Qt's cur reader. CursorSlot::load stores the result, or the arrow
 * pointer on failure, and cursor() returns the last stored shape.
 */
#include "cursorslot.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

namespace qm {

bool loadCursorFile(const QString &path, QCursor *cursor)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // ICONDIR (6 bytes) then the first ICONDIRENTRY; for cursors (type 2) the entry's
    // planes and bit-count fields hold the hot spot.
    if (bytes.size() < 22)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    if (qFromLittleEndian<quint16>(p) != 0 || qFromLittleEndian<quint16>(p + 2) != 2)
        return false;
    // The first entry starts at byte 6, so its planes and bit-count fields sit at bytes 10 and 12.
    const int hotX = qFromLittleEndian<quint16>(p + 10);
    const int hotY = qFromLittleEndian<quint16>(p + 12);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "cur");
    QImage image = reader.read();
    if (image.isNull())
        return false;
    *cursor = QCursor(QPixmap::fromImage(image), hotX, hotY);
    return true;
}

namespace {
QCursor &slot()
{
    static QCursor c;
    return c;
}
} // namespace

bool CursorSlot::load(const QString &path)
{
    QCursor c;
    if (loadCursorFile(path, &c)) {
        slot() = c;
        return true;
    }
    slot() = QCursor(Qt::ArrowCursor);
    return false;
}

QCursor CursorSlot::cursor() { return slot(); }

} // namespace qm
