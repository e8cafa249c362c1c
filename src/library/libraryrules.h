#pragma once
// The rules of the entertainment library that need no window: the kinds and the SQL each
// list runs, the search, the titles a folder scan gives, the full name of a row and the
// extension classes that decide how a row is opened.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace qm {

// The seven kinds, in the order of the kinds tree (below its root "All").
const QStringList &libraryKinds();
inline const QString kAllKinds = QStringLiteral("All");
inline const QString kMusicKind = QStringLiteral("Music");

// A statement with its bound values.
struct LibrarySql {
    QString sql;
    QVariantList params;
};

// What the list shows for a node of the kinds tree: "All" lists every row, one of the
// seven kinds its rows, any other text the rows of "Other".
LibrarySql kindListSql(const QString &node);
// Every row, whatever its kind (the "All" button).
LibrarySql allRowsSql();
// Rows whose title contains text: the text is a bound value, '%' and '_' in it are
// literal, case is ignored. An empty text matches every title that has a value.
LibrarySql titleSearchSql(const QString &text);
// Deletes every row of one kind.
LibrarySql removeKindSql(const QString &kind);

// The title a scan gives a file found in folder: the folder's last name cut to 30
// characters, "-", and the file's name.
QString scanTitle(const QString &folder, const QString &fileName);
// Where a row's file is: path + "/" + fname (a path that ends in "/" gives "//", which
// the file system reads as one).
QString fullFileName(const QString &path, const QString &fname);

// A file or folder name's bytes as readable text: UTF-8 where they are UTF-8, any other
// byte as its Latin-1 character (C1 controls as U+FFFD). Different bytes stay different
// text wherever the bytes are not UTF-8.
QString readableName(const QByteArray &bytes);
// True when the bytes are UTF-8 (then they are their own readable name).
bool isUtf8(const QByteArray &bytes);

// Kinds whose executable files are started as programs (after the user agreed once).
bool isProgramKind(const QString &kind);

// How a row is opened, by the extension of its file name.
enum class FileClass { Audio, Video, Page, Other };
// From the last "." on, A-Z lowered; empty without a ".".
QString fileExtension(const QString &fname);
FileClass classifyFile(const QString &fname);
inline bool isPlayable(FileClass c) { return c == FileClass::Audio || c == FileClass::Video; }

} // namespace qm
