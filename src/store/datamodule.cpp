#include "datamodule.h"
#include "error.h"
#include "ownschema.h"

#include <QFileInfo>

namespace qm {

DataModule::DataModule(const QString &path, QObject *parent, Database::DateRewrite rewrite) : QObject(parent)
{
    setObjectName(QStringLiteral("DataM"));
    database.open(path, rewrite);

    planQuery = makeQuery(QStringLiteral("planQuery"), QStringLiteral("select * from plan"));
    appointQuery = makeQuery(QStringLiteral("appointQuery"), QStringLiteral("select * from appointment"));
    memoQuery = makeQuery(QStringLiteral("memoQuery"), QStringLiteral("select * from workMemo"));
    diaryQuery = makeQuery(QStringLiteral("diaryQuery"), QStringLiteral("select * from diary"));
    awakeQuery = makeQuery(QStringLiteral("awakeQuery"), QStringLiteral("select * from awake"));
    mailQuery = makeQuery(QStringLiteral("mailQuery"), QStringLiteral("select * from mail where kind='0'"));
    // The lists never show a mail's body: it is read when a mail is opened.
    mailQuery->setDeferredColumns({QStringLiteral("CONTENT")});
    linksQuery = makeQuery(QStringLiteral("linksQuery"), QStringLiteral("select * from links"));
    linkmanQuery = makeQuery(QStringLiteral("linkmanQuery"), QStringLiteral("select * from linkman"));
    ExecQuery = makeQuery(QStringLiteral("ExecQuery"), QStringLiteral("select * from awake where 1=2"));
    docQuery = makeQuery(QStringLiteral("docQuery"), QStringLiteral("select * from doc where kind='Music'"));
    msgIDQuery = makeQuery(QStringLiteral("msgIDQuery"), QStringLiteral("select * from mailid"));
    accountQuery = makeQuery(QStringLiteral("accountQuery"), QStringLiteral("select * from account"));

    try {
        for (RecordQuery *q : std::as_const(queries_))
            q->open(RecordQuery::Deferred);
    } catch (const Error &e) {
        database.close();
        throw Error(tr("Cannot open the database %1: %2").arg(QFileInfo(path).absoluteFilePath(), e.message()));
    }
}

DataModule::~DataModule()
{
    // The queries go before the connection they read through.
    qDeleteAll(queries_);
    queries_.clear();
    database.close();
}

RecordQuery *DataModule::makeQuery(const QString &name, const QString &sql)
{
    auto *q = new RecordQuery(&database, name, nullptr);
    q->setSql(sql);
    queries_ << q;
    return q;
}

QList<RecordQuery *> DataModule::closingOrder() const
{
    return {planQuery, memoQuery, diaryQuery, appointQuery, mailQuery, awakeQuery, linksQuery, linkmanQuery, docQuery};
}

void DataModule::postPendingEdits()
{
    for (RecordQuery *q : closingOrder())
        if (q->isActive() && q->modified())
            q->post();
}

void DataModule::databaseReplaced(bool upToDate)
{
    // A restored copy may be older: bring its texts up to date as an opening does.
    QString firstError;
    if (!upToDate)
        try {
            // A backup taken before one of our tables existed gets it now.
            ensureOwnSchema(database);
            database.rewriteDatesAsIso();
        } catch (const Error &e) {
            firstError = e.message();
        }
    for (RecordQuery *q : std::as_const(queries_)) {
        q->close();
        // A query left holding a statement other than a select (the library's delete after
        // "Remove All") is not run again on the restored data.
        if (q == ExecQuery || !q->sql().trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
            continue;
        try {
            q->open(RecordQuery::Deferred);
        } catch (const Error &e) {
            if (firstError.isEmpty())
                firstError = e.message();
        }
    }
    Q_EMIT replaced();
    if (!firstError.isEmpty())
        throw Error(firstError);
}

} // namespace qm
