#pragma once
// Shared helpers for the tests.
#include "ui.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QProcess;
class QProcessEnvironment;

namespace qm {
class Database;
}

namespace qmtest {

// A throw-away program folder laid out like the real one (data/, data/mailbox/, icon/,
// pic/, app/), made the program's folder and the current directory for the test's life;
// XDG_CACHE_HOME points at its cache/ meanwhile.
// With a database it holds data/orgdb.db made from the real schema.
class TempProgramFolder {
public:
    explicit TempProgramFolder(bool withDatabase = true);
    ~TempProgramFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString &relative) const;
    QString databasePath() const { return file(QStringLiteral("data/orgdb.db")); }

private:
    QTemporaryDir dir_;
    QString previousCwd_;
    QByteArray previousCache_;
};

// n different UDP ports that were all free on every address a moment ago (held at the
// same time, so they cannot repeat).
QList<quint16> freeUdpPorts(int n);
inline quint16 freeUdpPort() { return freeUdpPorts(1).first(); }

// Waits until the process prints a line that starts with start (found receives it);
// false when the process ends or ms pass first.
bool waitForLine(QProcess &p, const QByteArray &start, int ms = 15000, QByteArray *found = nullptr);
// The environment the whole program runs under in tests: the platform given, messages
// to standard error, "ready" printed when the window is up, and its own single-instance
// name (a fresh one when instance is empty).
QProcessEnvironment programEnvironment(const QString &platform = QStringLiteral("offscreen"), QString instance = {});
// Copies the program's executable into the folder (the program finds its files beside
// its executable) and returns its path.
QString copyProgramInto(const TempProgramFolder &folder, const QString &executable);

// The schema file of the source tree.
QString schemaSql();

// Installs a RecordingUi for the scope.
class ScopedUi {
public:
    ScopedUi() { qm::Ui::install(&ui); }
    ~ScopedUi() { qm::Ui::install(nullptr); }
    qm::RecordingUi ui;
};

// The first column of what sql selects, as texts, read through a RecordQuery as the
// windows read it (tests that link the store).
QStringList firstColumn(qm::Database &db, const QString &sql);

// The control of that object name under parent; a missing one stops the test run with
// its name, as a test reaches controls by the names of the program's screens.
template <class T> T *child(const QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("No %s named %s", T::staticMetaObject.className(), name);
    return found;
}

} // namespace qmtest
