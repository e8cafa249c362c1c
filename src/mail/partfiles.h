#pragma once
// The files a received message's parts become in the mailbox folder. Each gets a name of
// its own in one step: the folder's names are read once and kept while parts are saved,
// so no name is tried after another on the disk. An existing file is never overwritten,
// and the files of a message that fails go again.
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace qm {

// The longest name a part is saved under, in bytes of UTF-8 (file systems allow 255).
constexpr int kPartNameBytes = 200;
// The name of a part that has none.
inline const QString kUnnamedPart = QStringLiteral("text.tmp");

// name as a stem and an extension (".pdf"; "" when it has none, or one too long to be one).
struct NameParts {
    QString stem, extension;
};
NameParts splitExtension(const QString &name);

// text cut to at most bytes of UTF-8, at the end of a whole character as a reader sees it.
QString cutToUtf8Bytes(const QString &text, int bytes);

// name made to fit kPartNameBytes: the stem is cut, the extension kept.
QString cappedFileName(const QString &name);

// name with "_number" before its extension, cut so that it fits kPartNameBytes.
QString numberedFileName(const NameParts &name, int number);

// The prefix of the folder each received message's parts are saved in, inside the mailbox.
inline const QString kPartFolderPrefix = QStringLiteral("mail-");

// The files one message writes into a mailbox folder: into the folder itself (Shared), or
// into a new folder of its own made inside it on the first save (OwnPerMessage), so that
// the names of two messages never meet. Unless kept, they are removed when this goes (with
// a folder of their own), so a message that fails leaves none behind.
class PartFiles {
public:
    enum class Folder { Shared, OwnPerMessage };
    explicit PartFiles(const QString &dir, Folder folder = Folder::Shared);
    ~PartFiles();
    PartFiles(const PartFiles &) = delete;
    PartFiles &operator=(const PartFiles &) = delete;

    // Writes a new file for a part named name (or numbered when that name is taken) with
    // write, given the open file's descriptor; returns the name it got. A name the file
    // system refuses is replaced by "text.tmp". Throws qm::Error when the folder is
    // missing or the file cannot be written.
    using Writer = std::function<bool(int fd)>;
    QString save(const QString &name, const Writer &write);
    // The files stay; their paths.
    QStringList keep();

    // The folder the files are written in ("" before the first save of OwnPerMessage).
    QString folder() const { return own_ ? ownDir_ : dir_; }

private:
    int create(const QString &name, QString *chosen);
    int createInOwnFolder(const QString &name, QString *chosen);
    void makeOwnFolder();

    QString dir_;
    bool own_ = false;
    QString ownDir_;
    QSet<QString> ownNames_; // the names taken in the folder of its own
    QStringList paths_;
    bool kept_ = false;
};

// Removes the files a message wrote (one that could not be stored), and the folder of its
// own when it is left empty.
void removePartFiles(const QStringList &paths);

// name in dir, or with "_1", "_2" ... before the extension when that file exists, as the
// folder holds it now.
QString freeFileName(const QString &dir, const QString &name);

} // namespace qm
