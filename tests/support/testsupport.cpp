/*
 * Implements the shared test helpers: free UDP ports, waiting on a child process's output, its
 * environment, copying the executable, and the throw-away program folder. TempProgramFolder's
 * constructor points the program folder, current directory and XDG_CACHE_HOME at a fresh temporary
 * folder; its destructor restores the directory and the cache variable. The database file and
 * firstColumn exist only when QM_HAVE_STORE is nonzero.
 */
#include "testsupport.h"
#include "programfolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <memory>

#ifndef QM_HAVE_STORE
#define QM_HAVE_STORE 0
#endif
#if QM_HAVE_STORE
#include "database.h"
#include "recordquery.h"
#endif

namespace qmtest {

QList<quint16> freeUdpPorts(int n)
{
    // All sockets stay bound until return, so the system cannot hand out one port twice; they are
    // released together when the vector is destroyed.
    std::vector<std::unique_ptr<QUdpSocket>> held;
    QList<quint16> ports;
    for (int i = 0; i < n; ++i) {
        held.push_back(std::make_unique<QUdpSocket>());
        held.back()->bind(QHostAddress::AnyIPv4, 0);
        ports << held.back()->localPort();
    }
    return ports;
}

bool waitForLine(QProcess &p, const QByteArray &start, int ms, QByteArray *found)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        // Already buffered lines are read without waiting; otherwise it waits up to 200 ms, so the
        // elapsed time is checked again at least that often.
        if (p.canReadLine() || p.waitForReadyRead(200)) {
            while (p.canReadLine()) {
                const QByteArray l = p.readLine().trimmed();
                if (l.startsWith(start)) {
                    if (found)
                        *found = l;
                    return true;
                }
            }
        }
        // Gives up early only once the process has ended and no buffered line is left, so lines
        // printed just before exit are still matched.
        if (p.state() == QProcess::NotRunning && !p.canReadLine())
            return false;
    }
    return false;
}

QProcessEnvironment programEnvironment(const QString &platform, QString instance)
{
    // An empty instance gets a random name, so each such call gets its own name.
    if (instance.isEmpty())
        instance = QStringLiteral("test-%1").arg(QRandomGenerator::global()->generate());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("QUILLMATE_MESSAGES"), QStringLiteral("stderr"));
    env.insert(QStringLiteral("QUILLMATE_REPORT_READY"), QStringLiteral("1"));
    env.insert(QStringLiteral("QUILLMATE_INSTANCE"), instance);
    return env;
}

QString copyProgramInto(const TempProgramFolder &folder, const QString &executable)
{
    const QString exe = folder.file(QFileInfo(executable).fileName());
    if (!QFile::copy(executable, exe))
        qFatal("cannot copy the program");
    // Adds owner execute permission so the copied file can be started.
    QFile::setPermissions(exe, QFile::permissions(exe) | QFile::ExeOwner);
    return exe;
}

QString schemaSql()
{
    QFile f(QStringLiteral(QM_SCHEMA_SQL));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read the schema %s", QM_SCHEMA_SQL);
    return QString::fromUtf8(f.readAll());
}

TempProgramFolder::TempProgramFolder(bool withDatabase)
{
    if (!dir_.isValid())
        qFatal("cannot make a temporary folder");
    QDir d(dir_.path());
    for (const char *sub : {"data/mailbox", "icon", "pic", "app"})
        d.mkpath(QString::fromLatin1(sub));
    previousCwd_ = QDir::currentPath();
    qm::setProgramDir(dir_.path());
    QDir::setCurrent(dir_.path());
    // The desktop's shared caches (thumbnails) go to the throw-away folder too.
    previousCache_ = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(file(QStringLiteral("cache"))));
#if QM_HAVE_STORE
    if (withDatabase)
        qm::createDatabaseFile(databasePath(), schemaSql());
#else
    Q_UNUSED(withDatabase);
#endif
}

TempProgramFolder::~TempProgramFolder()
{
    QDir::setCurrent(previousCwd_);
    qputenv("XDG_CACHE_HOME", previousCache_);
}

QString TempProgramFolder::file(const QString &relative) const { return QDir(dir_.path()).filePath(relative); }

#if QM_HAVE_STORE
QStringList firstColumn(qm::Database &db, const QString &sql)
{
    QStringList out;
    qm::RecordQuery q(&db, QStringLiteral("check"));
    q.requery(sql);
    // Each row's first field is read by its name; an empty result gives an empty list.
    for (q.first(); !q.eof(); q.next())
        out << q.text(q.fieldName(0));
    return out;
}
#endif

} // namespace qmtest
