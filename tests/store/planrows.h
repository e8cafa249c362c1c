#pragma once
// The store tests' fixture: a temporary program folder whose database holds the plans
// "A", "B" and "C", and a query over them.
#include "database.h"
#include "datetexts.h"
#include "recordquery.h"
#include "testsupport.h"

#include <QStringList>
#include <memory>

namespace qmtest {

class PlanRows {
protected:
    std::unique_ptr<TempProgramFolder> folder;
    std::unique_ptr<qm::Database> db;
    std::unique_ptr<qm::RecordQuery> q;

    void openPlanRows()
    {
        qm::DateTexts::setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        folder = std::make_unique<TempProgramFolder>();
        db = std::make_unique<qm::Database>();
        db->open(folder->databasePath());
        for (const char *n : {"A", "B", "C"})
            db->exec(QStringLiteral("insert into plan (NAME, AUTHOR) values (?, 'me')"), {QString::fromLatin1(n)});
        q = std::make_unique<qm::RecordQuery>(db.get(), QStringLiteral("planQuery"));
        q->requery(QStringLiteral("select * from plan"));
    }
    void closePlanRows()
    {
        q.reset();
        db.reset();
        folder.reset();
    }
    // The names stored in the table, read by a query of their own.
    QStringList storedNames(const QString &table = QStringLiteral("plan"))
    {
        QStringList out;
        qm::RecordQuery r(db.get(), QStringLiteral("check"));
        r.requery(QStringLiteral("select * from %1").arg(table));
        for (r.first(); !r.eof(); r.next())
            out << r.text(QStringLiteral("name"));
        return out;
    }
};

} // namespace qmtest
