/*
 * Turns a start's arguments into absolute paths and decides what happens to each file. givenFiles
 * drops options and turns file: URLs into paths. givenKind sorts files by suffix, then by their
 * first bytes. openGivenFiles sends all calendars and contacts to the window in one import and
 * shows an error for each other file.
 */
#include "givenfiles.h"
#include "interchangestore.h"
#include "mainwindow.h"
#include "ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace qm {

QStringList givenFiles(const QStringList &arguments, const QString &startFolder)
{
    QStringList files;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        // Only the first "--" ends the options; after it, "-y" or another "--" is taken as a file
        // name.
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (argument.isEmpty() || (!optionsEnded && argument.startsWith(QLatin1Char('-'))))
            continue;
        // A file: URL that gives no local path comes back empty and is skipped below.
        const QString path = argument.startsWith(QLatin1String("file:")) ? QUrl(argument).toLocalFile() : argument;
        // Example: "../a.ics" started in /home/u/docs becomes /home/u/a.ics.
        if (!path.isEmpty())
            files << QDir::cleanPath(QDir(startFolder).absoluteFilePath(path));
    }
    return files;
}

GivenKind givenKind(const QString &path)
{
    static const QStringList suffixes = {QStringLiteral("ics"), QStringLiteral("ical"), QStringLiteral("ifb"),
        QStringLiteral("vcs"), QStringLiteral("vcf"), QStringLiteral("vcard")};
    // The suffix is compared in lower case, so "Plan.ICS" matches.
    if (suffixes.contains(QFileInfo(path).suffix().toLower()))
        return GivenKind::CalendarOrContacts;
    QFile file(path);
    // Only the first 4096 bytes are sniffed; a file that cannot be opened counts as Unknown.
    if (file.open(QIODevice::ReadOnly) && interchange::sniff(file.read(4096)) != interchange::FileKind::Unknown)
        return GivenKind::CalendarOrContacts;
    return GivenKind::Unknown;
}

void openGivenFiles(MainWindow &window, const QStringList &files)
{
    QStringList imports;
    for (const QString &file : files) {
        switch (givenKind(file)) {
        case GivenKind::CalendarOrContacts:
            imports << file;
            break;
        case GivenKind::Unknown:
            showError(QCoreApplication::translate("qm",
                "Quillmate cannot open %1: it is neither a calendar (.ics) "
                "nor a contacts (.vcf) file.")
                          .arg(file));
            break;
        }
    }
    // All accepted files go to the window in one call, after every error has been shown.
    if (!imports.isEmpty())
        window.importFiles(imports);
}

} // namespace qm
