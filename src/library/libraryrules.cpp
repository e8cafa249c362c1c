#include "libraryrules.h"

#include <QHash>

namespace qm {

const QStringList &libraryKinds()
{
    static const QStringList kinds{QStringLiteral("Music"), QStringLiteral("Movie"), QStringLiteral("Game"),
        QStringLiteral("Software"), QStringLiteral("Book"), QStringLiteral("Picture"), QStringLiteral("Other")};
    return kinds;
}

LibrarySql kindListSql(const QString &node)
{
    if (node == kAllKinds)
        return allRowsSql();
    const QString kind = libraryKinds().contains(node) ? node : QStringLiteral("Other");
    return {QStringLiteral("select * from doc where kind=?"), {kind}};
}

LibrarySql allRowsSql() { return {QStringLiteral("select * from doc"), {}}; }

LibrarySql titleSearchSql(const QString &text)
{
    QString t = text;
    t.replace(u'\\', QStringLiteral("\\\\"));
    t.replace(u'%', QStringLiteral("\\%"));
    t.replace(u'_', QStringLiteral("\\_"));
    return {QStringLiteral("select * from doc where title like ? escape '\\'"), {u'%' + t + u'%'}};
}

LibrarySql removeKindSql(const QString &kind) { return {QStringLiteral("delete from doc where kind=?"), {kind}}; }

QString scanTitle(const QString &folder, const QString &fileName)
{
    QString last = folder.mid(folder.lastIndexOf(u'/') + 1);
    // Characters, not UTF-16 units: a name is never cut inside a character.
    const QList<uint> chars = last.toUcs4();
    if (chars.size() > 30)
        last = QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()), 30);
    return last + u'-' + fileName;
}

QString fullFileName(const QString &path, const QString &fname) { return path + u'/' + fname; }

QString fileExtension(const QString &fname)
{
    const int dot = fname.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    QString ext = fname.mid(dot);
    for (QChar &c : ext)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return ext;
}

FileClass classifyFile(const QString &fname)
{
    // The first line is the classic set; the rest are today's common containers.
    static const QHash<QString, FileClass> classes{{".mp3", FileClass::Audio}, {".wma", FileClass::Audio},
        {".mpeg", FileClass::Video}, {".mpg", FileClass::Video}, {".dat", FileClass::Video}, {".asf", FileClass::Video},
        {".asx", FileClass::Video}, //
        {".ogg", FileClass::Audio}, {".oga", FileClass::Audio}, {".opus", FileClass::Audio},
        {".flac", FileClass::Audio}, {".wav", FileClass::Audio}, {".m4a", FileClass::Audio}, {".mp4", FileClass::Video},
        {".mkv", FileClass::Video}, {".webm", FileClass::Video}, {".avi", FileClass::Video}, //
        {".htm", FileClass::Page}, {".html", FileClass::Page}, {".txt", FileClass::Page}};
    return classes.value(fileExtension(fname), FileClass::Other);
}

} // namespace qm
