// The search over everything on a large database: building the index, a two-word query
// (median and worst of 100), short and long CJK queries, the cost the triggers add to a
// saved row, and the file's growth; beside a plain LIKE scan of the same data as anchor.
// Usage: bench_search [scale] [--db FILE]  (1 = 100,000 records of each kind, 5,000 mails
// of about 30 KB, 100,000 library files; 0.1 = a tenth of each). With --db the filled and
// indexed file is kept there, and taken from there when it exists (to time queries again);
// --profile leaves out the LIKE anchor.
#include "benchutil.h"
#include "database.h"
#include "ownschema.h"
#include "searchindex.h"
#include "searchquery.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdio>
#include <sqlite3.h>

using namespace qm;

namespace {

// Words as users write them: common ones often, rare ones seldom (a Zipf-like draw).
const QStringList kCommon = QStringLiteral(
    "the and for with from about meeting budget report project client invoice order call email send review "
    "draft plan week month quarter team office travel hotel flight price offer contract payment delivery "
    "schedule friday monday tomorrow today family doctor birthday school garden music holiday summer winter")
                                .split(' ');
const QStringList kNames = QStringLiteral(
    "Müller Schröder Dupont Lefèvre García Núñez Smith Johnson Nakamura Kowalski Janssen Rossi Andersson "
    "Zürich München Köln Genève São Paulo Kraków Łódź Reykjavík")
                               .split(' ');
const QStringList kCjk = QStringLiteral(
    "第三季度报告 会议记录 项目预算 客户合同 下周出差 会議の議事録 見積書を送ります 打合せ 年度計画 请确认发票")
                             .split(' ');

QString word(QRandomGenerator &r)
{
    const double u = r.generateDouble();
    if (u < 0.55)
        return kCommon.at(int(r.bounded(kCommon.size())));
    if (u < 0.62)
        return kNames.at(int(r.bounded(kNames.size())));
    // A large tail of rarer words.
    return QStringLiteral("w%1").arg(int(std::pow(r.generateDouble(), 3) * 40000), 0, 36);
}

QString sentence(QRandomGenerator &r, int words, bool cjk)
{
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << word(r);
    if (cjk)
        out.insert(int(r.bounded(out.size() + 1)), kCjk.at(int(r.bounded(kCjk.size()))));
    return out.join(' ');
}

double ms(QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

void dropTriggers(Database &db)
{
    for (const OwnSchemaObject &o : searchSchemaObjects())
        if (o.kind == OwnSchemaObject::Kind::Trigger)
            db.exec(QStringLiteral("drop trigger if exists %1").arg(o.name));
}

void fill(Database &db, double scale)
{
    QRandomGenerator r(42);
    const int n = int(100000 * scale);
    struct T {
        QString sql;
        int textColumns, words;
    };
    const QList<T> tables{
        {"insert into plan (name, content, fromdate, todate, author) values (?, ?, '2026-03-01', '2026-03-09', 'Me')",
            2, 25},
        {"insert into workMemo (title, content) values (?, ?)", 2, 40},
        {"insert into diary (heart, content) values (?, ?)", 2, 80},
        {"insert into linkman (name, addr) values (?, ?)", 2, 6},
        {"insert into awake (date, time, content) values ('2026-03-01', '10:00:00', ?)", 1, 10},
        {"insert into appointment (linkman, date, time, content) values (?, '2026-03-01', '10:00:00', ?)", 2, 15},
        {"insert into links (name, link) values (?, ?)", 2, 5},
        {"insert into doc (fname, path, kind, title) values (?, '/home/me/Music/x.mp3', 'Music', ?)", 2, 4},
    };
    for (const T &t : tables) {
        db.exec("begin");
        for (int i = 0; i < n; ++i) {
            const bool cjk = r.bounded(20) == 0;
            QVariantList v{sentence(r, 3, cjk)};
            if (t.textColumns == 2)
                v << sentence(r, t.words, cjk);
            db.exec(t.sql, v);
        }
        db.exec("commit");
    }
    // Mail of about 30 KB of text each.
    db.exec("begin");
    for (int i = 0; i < int(5000 * scale); ++i)
        db.exec("insert into mail (\"from\", \"to\", subject, content) values (?, 'me@example.org', ?, ?)",
            {word(r) + "@example.org", sentence(r, 6, false), sentence(r, 4500, r.bounded(20) == 0)});
    db.exec("commit");
}

// The same question asked with LIKE over every text column of every kind.
double likeScan(Database &db, const QStringList &words)
{
    QElapsedTimer t;
    t.start();
    for (const SearchKindSpec &k : searchKinds()) {
        const QString table = k.kind == SearchKind::Mail ? QStringLiteral("mail") : k.table;
        const QStringList cols = k.kind == SearchKind::Mail ? QStringList{"\"from\"", "subject", "content"} : k.columns;
        QStringList all;
        QVariantList params;
        for (const QString &w : words) {
            QStringList any;
            for (const QString &c : cols) {
                any << c + " like ?";
                params << "%" + w + "%";
            }
            all << "(" + any.join(" or ") + ")";
        }
        sqlite3_stmt *s
            = db.prepare(QStringLiteral("select rowid from %1 where %2 limit 8").arg(table, all.join(" and ")), params);
        while (sqlite3_step(s) == SQLITE_ROW) { }
        sqlite3_finalize(s);
    }
    return ms(t);
}

// False when profiling the search alone.
bool withAnchor = true;
// The connection searches run on, as the program opens it.
sqlite3 *searchDb = nullptr;

void queries(Database &db, const char *what, const std::function<QString(QRandomGenerator &)> &make)
{
    QRandomGenerator r(7);
    std::vector<double> fts, like;
    int hits = 0;
    for (int i = 0; i < 100; ++i) {
        const QString q = make(r);
        QElapsedTimer t;
        t.start();
        hits += int(runSearch(searchDb, q).hits.size());
        fts.push_back(ms(t));
        if (i < 20 && withAnchor)
            like.push_back(likeScan(db, q.split(' ')));
    }
    std::printf("%-28s search median %7.2f ms  worst %7.2f ms  (%.1f hits/query) | LIKE scan median %8.2f ms  worst "
                "%8.2f ms (of 20)\n",
        what, qmbench::median(fts), *std::max_element(fts.begin(), fts.end()), hits / 100.0, qmbench::median(like),
        like.empty() ? 0.0 : *std::max_element(like.begin(), like.end()));
}

double savedRowMs(Database &db, int rows)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < rows; ++i)
        db.exec("insert into workMemo (title, content) values (?, ?)",
            {QStringLiteral("Saved %1").arg(i),
                QStringLiteral("A memo of ordinary length about the budget meeting %1").arg(i)});
    return ms(t) / rows;
}

void runQueries(Database &db)
{
    searchDb = openSearchConnection(db.path());
    queries(db, "two common words", [](QRandomGenerator &r) {
        return kCommon.at(int(r.bounded(kCommon.size()))) + ' ' + kCommon.at(int(r.bounded(kCommon.size())));
    });
    queries(db, "two words, 2nd a prefix", [](QRandomGenerator &r) { return word(r) + ' ' + word(r).left(4); });
    queries(db, "accent-free name + word", [](QRandomGenerator &r) {
        return kNames.at(int(r.bounded(kNames.size())))
                   .normalized(QString::NormalizationForm_D)
                   .remove(QRegularExpression("\\p{M}"))
            + ' ' + word(r);
    });
    queries(db, "CJK 2 characters (instr)",
        [](QRandomGenerator &r) { return kCjk.at(int(r.bounded(kCjk.size()))).mid(1, 2); });
    queries(db, "CJK 3+ characters (trigram)",
        [](QRandomGenerator &r) { return kCjk.at(int(r.bounded(kCjk.size()))).left(3); });
    queries(db, "a rare word (absent)", [](QRandomGenerator &) { return QStringLiteral("zzqx yyqw"); });
    sqlite3_close(searchDb);
}

void savedRows(Database &db)
{
    // The cost of a saved row, each row its own transaction: rounds with and without the
    // triggers taking turns, as the machine's other work comes and goes.
    std::vector<double> with, without;
    for (int round = 0; round < 6; ++round) {
        ensureOwnSchema(db);
        with.push_back(savedRowMs(db, 100));
        dropTriggers(db);
        without.push_back(savedRowMs(db, 100));
    }
    std::printf("saved row (own transaction, median of 6 rounds of 100): %.3f ms with the index triggers, %.3f ms "
                "without: +%.3f ms\n",
        qmbench::median(with), qmbench::median(without), qmbench::median(with) - qmbench::median(without));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const double scale = args.size() > 1 && !args.at(1).startsWith('-') ? args.at(1).toDouble() : 1.0;
    const qsizetype keepAt = args.indexOf(QStringLiteral("--db"));
    withAnchor = !args.contains(QStringLiteral("--profile"));
    const QString kept = keepAt > 0 && keepAt + 1 < args.size() ? args.at(keepAt + 1) : QString();
    qmtest::TempProgramFolder folder;
    const QString path = folder.databasePath();
    if (!kept.isEmpty() && QFileInfo::exists(kept)) {
        QFile::remove(path);
        QFile::copy(kept, path);
        Database db;
        db.open(path);
        std::printf("reused %s (%.1f MB)\n", qPrintable(kept), QFileInfo(path).size() / 1048576.0);
        runQueries(db);
        return 0;
    }
    Database db;
    db.open(path);
    dropTriggers(db); // as a file from before the index: the build below does the work
    QElapsedTimer t;
    t.start();
    fill(db, scale);
    db.exec("pragma wal_checkpoint(truncate)");
    const double before = QFileInfo(path).size() / 1048576.0;
    std::printf("scale %.2f: %d records per kind, %d mails, %d library files; filled in %.1f s; file %.1f MB\n", scale,
        int(100000 * scale), int(5000 * scale), int(100000 * scale), t.elapsed() / 1000.0, before);
    t.restart();
    rebuildSearchIndex(db);
    db.exec("pragma wal_checkpoint(truncate)");
    const double built = t.elapsed() / 1000.0;
    const double after = QFileInfo(path).size() / 1048576.0;
    std::printf("index build %.1f s; file %.1f MB -> %.1f MB (+%.0f%%)\n", built, before, after,
        (after / before - 1) * 100);
    const double trigram
        = db.scalar("select sum(pgsize) from dbstat where name like 'search%cjk%'").toDouble() / 1048576.0;
    const double words
        = db.scalar("select sum(pgsize) from dbstat where name like 'search%' and name not like '%cjk%'").toDouble()
        / 1048576.0;
    std::printf("  of which words tables %.1f MB, trigram tables (CJK rows only) %.1f MB\n", words, trigram);
    if (!kept.isEmpty())
        QFile::copy(path, kept);
    runQueries(db);
    savedRows(db);
    return 0;
}
