/*
 * Gives the benchmarks three independent helpers: the median of a set of samples, a process's
 * memory read from the Linux /proc status file, and bulk filling of database tables with generated
 * rows. The median and memory readers work on plain numbers and process ids and touch no shared
 * state; fillTables works only through the Database it is given, issuing plain SQL through its
 * exec method, so the callers open that database before calling it.
 */
#pragma once
// Small helpers shared by the benchmarks: timing, memory, and generated data.
#include "database.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <algorithm>
#include <vector>

namespace qmbench {

// Takes the vector by value, so sorting does not reorder the caller's samples.
inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // An empty set gives 0; an even count gives the upper of the two middle values, e.g. {1, 2, 3,
    // 4} has size 4, so index 2, which is 3.
    return v.empty() ? 0 : v[v.size() / 2];
}

// Resident memory of a process in MB (VmRSS), or the peak (VmHWM).
inline double memoryMb(qint64 pid, const char *field = "VmRSS:")
{
    // If the file cannot be opened (no /proc, or the process has already exited), the result is 0,
    // the same as when the field is missing.
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // A status line reads like "VmRSS:   204800 kB": the field name is cut off, the rest trimmed,
    // the first token taken and kB divided by 1024, giving 200 MB.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Fills each table with rows of plausible texts, in one transaction per table.
inline void fillTables(qm::Database &db, const QStringList &tables, int rows)
{
    for (const QString &table : tables) {
        // One transaction per table makes each table's rows commit together rather than row by
        // row.
        db.exec(QStringLiteral("begin"));
        // The recursive CTE counts i from 1 to rows, and the insert names no columns, so each
        // select list must match its table's column count and order. A name matched by no branch
        // gets the last list. Because "select 1" always yields a row, a rows value of 0 or less
        // still inserts one row.
        db.exec(
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                           "insert into %2 select %3 from n")
                .arg(rows)
                .arg(table)
                .arg(table == QLatin1String("plan")
                        ? QStringLiteral("'Plan ' || i, 'What plan ' || i || ' is about, in a sentence or two of "
                                         "text.', '9/2/2026', '12/31/2026', 'Author ' || (i % 50)")
                        : table == QLatin1String("workMemo")
                        ? QStringLiteral("'Memo ' || i, 'Memo text number ' || i || ', a line of ordinary length.', "
                                         "date('now', 'localtime')")
                        : table == QLatin1String("diary")
                        ? QStringLiteral("date('now', 'localtime'), 'calm', 'Diary entry ' || i || ': what happened "
                                         "today, briefly.'")
                        : table == QLatin1String("linkman")
                        ? QStringLiteral("'Person ' || i, '555-' || i, '', 'p' || i || '@example.org', 'Street ' || i, "
                                         "'Company ' || (i % 300), '', 'other'")
                        : table == QLatin1String("appointment")
                        ? QStringLiteral("'Person ' || i, '9/2/2030', '10:00:00 AM', 'Room ' || i, 'Meeting ' || i, 0")
                        : table == QLatin1String("awake") ? QStringLiteral("'9/2/2030', '10:00:00 AM', 'Alert ' || i")
                        : table == QLatin1String("links")
                        ? QStringLiteral("'Site ' || i, 'Other', 'http://127.0.0.1/' || i")
                        : table == QLatin1String("mail")
                        ? QStringLiteral("'a@example.org', 'b@example.org', '', 'Subject ' || i, '', 'Body ' || i, "
                                         "datetime('now', 'localtime'), '0'")
                        : QStringLiteral("'song' || i || '.mp3', '/music', 'Music', 'Song ' || i")));
        db.exec(QStringLiteral("commit"));
    }
}

} // namespace qmbench
