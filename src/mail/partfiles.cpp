#include "partfiles.h"
#include "error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTextBoundaryFinder>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

constexpr int kExtensionBytes = 32; // a longer "extension" is part of the name

int utf8Bytes(QStringView s)
{
    int bytes = 0;
    for (QChar c : s)
        bytes += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;
    return bytes;
}

bool sameTime(const timespec &a, const timespec &b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The names of one folder as this process knows them: read from the folder once, and again
// when its time of change shows that something else has changed it since. (A change within
// the clock tick of our own last one goes unseen: a file made then is found when creating
// fails, a name freed then is not used again; nothing is ever overwritten.)
class FolderNames {
public:
    explicit FolderNames(QString dir) : dir_(std::move(dir)) { }

    // Creates name, or the first numbered form of it that is free, as a new file: its open
    // descriptor, or -1 with errno set.
    int create(const QString &name, QString *chosen)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!read_ || changed())
            read();
        for (;;) {
            const Candidate c = freeName(name);
            const int fd = ::open(QFile::encodeName(QDir(dir_).filePath(c.name)).constData(),
                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                return -1;
            taken_.insert(c.name); // also when someone else made it meanwhile
            if (c.number > 0)
                next_[name] = c.number + 1;
            if (fd >= 0) {
                noteOwnChange();
                *chosen = c.name;
                return fd;
            }
        }
    }

    // A file of ours was removed: its name is free again.
    void forget(const QString &name)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        taken_.remove(name);
        next_.clear(); // numbering counts from 1 again
        noteOwnChange();
    }

    // The free name as the folder holds it now (read once).
    QString freeNow(const QString &name)
    {
        read();
        return freeName(name).name;
    }

private:
    struct Candidate {
        QString name;
        int number = 0; // 0: the name itself
    };

    Candidate freeName(const QString &name) const
    {
        if (!taken_.contains(name))
            return {name, 0};
        const NameParts parts = splitExtension(name);
        Candidate c{QString(), next_.value(name, 1)};
        while (taken_.contains(c.name = numberedFileName(parts, c.number)))
            ++c.number;
        return c;
    }

    bool changeTime(timespec *t) const
    {
        struct stat st;
        if (::stat(QFile::encodeName(dir_).constData(), &st) != 0)
            return false;
        *t = st.st_mtim;
        return true;
    }

    bool changed() const
    {
        timespec now{};
        return !changeTime(&now) || !sameTime(now, seen_);
    }

    void noteOwnChange() { changeTime(&seen_); }

    void read()
    {
        taken_.clear();
        next_.clear();
        changeTime(&seen_); // before reading: a change made meanwhile is seen next time
        if (DIR *d = ::opendir(QFile::encodeName(dir_).constData())) {
            while (const dirent *e = ::readdir(d))
                taken_.insert(QFile::decodeName(e->d_name));
            ::closedir(d);
        }
        read_ = true;
    }

    QString dir_;
    QSet<QString> taken_;
    QHash<QString, int> next_; // by name asked for: the number to try first
    timespec seen_{}; // the folder's time of change when it was last read or changed by us
    bool read_ = false;
    std::mutex mutex_;
};

// The names of each folder parts are saved into, for the life of the process.
FolderNames &namesOf(const QString &dir)
{
    static std::mutex mutex;
    // Never destroyed: a worker may save a part while the program ends.
    static auto *folders = new std::map<QString, std::unique_ptr<FolderNames>>;
    const QString key = QDir(dir).absolutePath();
    std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<FolderNames> &names = (*folders)[key];
    if (!names)
        names = std::make_unique<FolderNames>(key);
    return *names;
}

bool isNameRefused(int error) { return error == ENAMETOOLONG || error == EINVAL || error == EILSEQ; }

} // namespace

NameParts splitExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || utf8Bytes(QStringView(name).mid(dot)) > kExtensionBytes)
        return {name, QString()};
    return {name.left(dot), name.mid(dot)};
}

QString cutToUtf8Bytes(const QString &text, int bytes)
{
    if (utf8Bytes(text) <= bytes)
        return text;
    // Between graphemes only: no half of a surrogate pair, no accent without its letter.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    int used = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        used += utf8Bytes(QStringView(text).mid(end, next - end));
        if (used > bytes)
            break;
        end = next;
    }
    return text.left(end);
}

QString cappedFileName(const QString &name)
{
    if (utf8Bytes(name) <= kPartNameBytes)
        return name;
    const NameParts parts = splitExtension(name);
    return cutToUtf8Bytes(parts.stem, kPartNameBytes - utf8Bytes(parts.extension)) + parts.extension;
}

QString numberedFileName(const NameParts &name, int number)
{
    const QString suffix = QLatin1Char('_') + QString::number(number) + name.extension;
    return cutToUtf8Bytes(name.stem, kPartNameBytes - utf8Bytes(suffix)) + suffix;
}

PartFiles::PartFiles(const QString &dir, Folder folder) : dir_(dir), own_(folder == Folder::OwnPerMessage) { }

void PartFiles::makeOwnFolder()
{
    // A name no other message has: the moment, then a random tail tried until one is free.
    const QString stem
        = kPartFolderPrefix + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss-"));
    for (int tries = 0; tries < 100; ++tries) {
        const QString name = stem + QString::number(QRandomGenerator::global()->generate(), 36);
        const QString path = QDir(dir_).filePath(name);
        if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0) {
            ownDir_ = path;
            return;
        }
        if (errno != EEXIST)
            break;
    }
    throw Error(QCoreApplication::translate("qm", "Cannot make a folder for a mail's parts in %1: %2")
                    .arg(dir_, QString::fromLocal8Bit(strerror(errno))));
}

int PartFiles::createInOwnFolder(const QString &name, QString *chosen)
{
    if (ownDir_.isEmpty())
        makeOwnFolder();
    const NameParts parts = splitExtension(name);
    for (int number = 0;; ++number) {
        const QString candidate = number == 0 ? name : numberedFileName(parts, number);
        if (ownNames_.contains(candidate))
            continue;
        const int fd = ::open(QFile::encodeName(QDir(ownDir_).filePath(candidate)).constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return -1;
        ownNames_.insert(candidate);
        if (fd >= 0) {
            *chosen = candidate;
            return fd;
        }
    }
}

PartFiles::~PartFiles()
{
    if (kept_)
        return;
    removePartFiles(paths_);
    if (!ownDir_.isEmpty())
        ::rmdir(QFile::encodeName(ownDir_).constData()); // made, but no file in it
}

int PartFiles::create(const QString &name, QString *chosen)
{
    if (!QFileInfo(dir_).isDir())
        throw Error(QCoreApplication::translate("qm", "The mailbox folder %1 is missing.").arg(dir_));
    auto make = [&](const QString &n) { return own_ ? createInOwnFolder(n, chosen) : namesOf(dir_).create(n, chosen); };
    int fd = make(name);
    int error = errno;
    // A name this file system cannot hold (its length or its characters): the message is
    // still stored, its part under the name of one without a name.
    if (fd < 0 && isNameRefused(error) && name != kUnnamedPart) {
        fd = make(kUnnamedPart);
        error = errno;
    }
    if (fd < 0)
        throw Error(QCoreApplication::translate("qm", "Cannot save %1 in %2: %3")
                        .arg(name, dir_, QString::fromLocal8Bit(strerror(error))));
    return fd;
}

QString PartFiles::save(const QString &name, const Writer &write)
{
    QString chosen;
    const int fd = create(name, &chosen);
    paths_ << QDir(folder()).filePath(chosen); // removed again unless kept, also when writing fails
    const bool written = write(fd);
    const int error = errno;
    if (::close(fd) != 0 || !written)
        throw Error(QCoreApplication::translate("qm", "Cannot save %1: %2")
                        .arg(paths_.last(), QString::fromLocal8Bit(strerror(error))));
    return chosen;
}

QStringList PartFiles::keep()
{
    kept_ = true;
    return paths_;
}

void removePartFiles(const QStringList &paths)
{
    QSet<QString> ownFolders;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        const bool own = QFileInfo(info.path()).fileName().startsWith(kPartFolderPrefix);
        if (::unlink(QFile::encodeName(path).constData()) != 0)
            continue;
        if (own)
            ownFolders.insert(info.path());
        else
            namesOf(info.path()).forget(info.fileName());
    }
    for (const QString &folder : std::as_const(ownFolders))
        ::rmdir(QFile::encodeName(folder).constData()); // only when empty
}

QString freeFileName(const QString &dir, const QString &name)
{
    FolderNames names(dir);
    return names.freeNow(name);
}

} // namespace qm
