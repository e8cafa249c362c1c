#pragma once
// Shared helpers for the tests.
#include "ui.h"

#include <QString>
#include <QTemporaryDir>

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

// The schema file of the source tree.
QString schemaSql();

// Installs a RecordingUi for the scope.
class ScopedUi {
public:
    ScopedUi() { qm::Ui::install(&ui); }
    ~ScopedUi() { qm::Ui::install(nullptr); }
    qm::RecordingUi ui;
};

} // namespace qmtest
