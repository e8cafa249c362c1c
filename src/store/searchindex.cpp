#include "searchindex.h"
#include "database.h"
#include "error.h"
#include "logging.h"
#include "ownschema.h"
#include "statement.h"

#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <sqlite3.h>

namespace qm {

namespace {

// Raise when the index's tables or the way they are filled change: the next start builds anew.
constexpr int kIndexVersion = 3;

// Han (with radicals, punctuation, kana, bopomofo, extension A), Hangul syllables,
// compatibility ideographs and the supplementary ideographs, as a GLOB over a column.
const QString kCjkGlob = QStringLiteral("'*[⺀-鿿가-힯豈-﫿𠀀-𯿿]*'");
const QString kWordsTokenizer = QStringLiteral("tokenize = 'unicode61 remove_diacritics 2'");

QList<SearchKindSpec> makeKinds()
{
    using K = SearchKind;
    const auto spec = [](K kind, const QString &table, const QString &stem, const QStringList &columns,
                          const QString &title, const QString &date) {
        return SearchKindSpec{kind, table, QStringLiteral("search_") + stem, QStringLiteral("search_") + stem + "_cjk",
            columns, title, date};
    };
    const QString dateTime = QStringLiteral("trim(coalesce(t.\"date\", '') || ' ' || coalesce(t.\"time\", ''))");
    return {
        spec(K::Plan, "plan", "plan", {"name", "content", "author"}, "t.name", "t.fromdate"),
        spec(K::Memo, "workMemo", "memo", {"title", "content"}, "t.title", "t.\"date\""),
        spec(K::Diary, "diary", "diary", {"heart", "content"}, "t.heart", "t.\"date\""),
        spec(K::Contact, "linkman", "contact", {"name", "company", "email", "tel", "fax", "addr", "qq", "kind"},
            "t.name", "''"),
        spec(K::Alert, "awake", "alert", {"content"}, "''", dateTime),
        spec(K::Appointment, "appointment", "appointment", {"linkman", "place", "content"}, "t.linkman", dateTime),
        spec(K::WebsiteNote, "links", "link", {"name", "kind", "link"}, "t.name", "''"),
        spec(K::Mail, "search_mail", "mail", {"sender", "recipients", "subject", "body"}, "t.subject",
            "(select m.\"date\" from mail m where m.rowid = t.rowid)"),
        spec(K::Library, "doc", "doc", {"fname", "title", "kind"}, "coalesce(nullif(t.title, ''), t.fname)", "''"),
    };
}

QString joined(const QStringList &columns, const QString &prefix)
{
    QStringList out;
    for (const QString &c : columns)
        out << prefix + c;
    return out.join(QStringLiteral(", "));
}

// True in SQL when one of the row's columns (prefix "new." or "old.") holds CJK text. The
// glob walks its character class at every position (about 1 ms for 28 KB), so text of one
// byte per character (ASCII) is passed over first.
QString cjkTest(const QString &expression)
{
    return QStringLiteral("(length(cast(%1 as blob)) <> length(%1) and %1 glob %2)").arg(expression, kCjkGlob);
}

QStringList prefixed(const QStringList &columns, const QString &prefix)
{
    QStringList out;
    for (const QString &c : columns)
        out << prefix + c;
    return out;
}

// A row for a trigram table as a select of (id, c0, c1, ...): each expression's text where
// it holds CJK, null where it does not (trigrams cost about 4x the text: an English body
// beside a CJK subject stays out), and no row when none does. from: "" in a trigger.
QString cjkRow(const QString &rowid, const QStringList &expressions, const QString &from = {})
{
    QStringList columns, names, any;
    for (int i = 0; i < expressions.size(); ++i) {
        const QString name = QStringLiteral("c%1").arg(i);
        columns << QStringLiteral("case when %1 then %2 end as %3")
                       .arg(cjkTest(expressions.at(i)), expressions.at(i), name);
        names << name;
        any << name + QStringLiteral(" is not null");
    }
    return QStringLiteral("select id, %1 from (select %2 as id, %3%4) where %5")
        .arg(names.join(QStringLiteral(", ")), rowid, columns.join(QStringLiteral(", ")), from,
            any.join(QStringLiteral(" or ")));
}

// While this row exists (inside the writer's own transaction), mail rows are handed to the
// index by the writer, with their decoded text, and the insert trigger stands aside.
const QString kMailIndexedByWriter = QStringLiteral("mail indexed by its writer");

QString insertRow(const QString &fts, const QStringList &columns, const QString &prefix, bool cjkOnly)
{
    const QString head = QStringLiteral("insert into %1(rowid, %2) ").arg(fts, columns.join(QStringLiteral(", ")));
    if (!cjkOnly)
        return head + QStringLiteral("values (%1rowid, %2); ").arg(prefix, joined(columns, prefix));
    return head + cjkRow(prefix + QStringLiteral("rowid"), prefixed(columns, prefix)) + QStringLiteral("; ");
}

// An external content table is told the values it indexed, the same expressions as above.
QString deleteRow(const QString &fts, const QStringList &columns, bool cjkOnly)
{
    const QString old = QStringLiteral("old.");
    QString sql = QStringLiteral("insert into %1(%1, rowid, %2) ").arg(fts, columns.join(QStringLiteral(", ")));
    if (!cjkOnly)
        return sql + QStringLiteral("values ('delete', old.rowid, %1); ").arg(joined(columns, old));
    return sql + QStringLiteral("select 'delete', * from (%1); ").arg(cjkRow(old + "rowid", prefixed(columns, old)));
}

void addRecordKind(QList<OwnSchemaObject> &out, const SearchKindSpec &k)
{
    using Kind = OwnSchemaObject::Kind;
    const QString cols = k.columns.join(QStringLiteral(", "));
    const QString content = QStringLiteral("content = '%1', content_rowid = 'rowid'").arg(k.table);
    out.prepend({Kind::Table, k.cjk,
        QStringLiteral("create virtual table if not exists %1 using fts5(%2, %3, tokenize = 'trigram')")
            .arg(k.cjk, cols, content)});
    out.prepend({Kind::Table, k.words,
        QStringLiteral("create virtual table if not exists %1 using fts5(%2, %3, %4)")
            .arg(k.words, cols, content, kWordsTokenizer)});
    const QString on = QStringLiteral("create trigger if not exists %1_%2 after %3 on %4 begin ");
    const QString neu = QStringLiteral("new.");
    out.append({Kind::Trigger, k.words + "_insert",
        on.arg(k.words, "insert", "insert", k.table) + insertRow(k.words, k.columns, neu, false)
            + insertRow(k.cjk, k.columns, neu, true) + "end"});
    out.append({Kind::Trigger, k.words + "_delete",
        on.arg(k.words, "delete", "delete", k.table) + deleteRow(k.words, k.columns, false)
            + deleteRow(k.cjk, k.columns, true) + "end"});
    out.append({Kind::Trigger, k.words + "_update",
        on.arg(k.words, "update", "update of " + cols, k.table) + deleteRow(k.words, k.columns, false)
            + deleteRow(k.cjk, k.columns, true) + insertRow(k.words, k.columns, neu, false)
            + insertRow(k.cjk, k.columns, neu, true) + "end"});
}

// Mail's index holds its own text (decoded on receiving), so it deletes by rowid.
void addMailKind(QList<OwnSchemaObject> &out, const SearchKindSpec &k)
{
    using Kind = OwnSchemaObject::Kind;
    const QString cols = k.columns.join(QStringLiteral(", "));
    out.prepend({Kind::Table, k.cjk,
        QStringLiteral("create virtual table if not exists %1 using fts5(%2, tokenize = 'trigram')").arg(k.cjk, cols)});
    out.prepend({Kind::Table, k.words,
        QStringLiteral("create virtual table if not exists %1 using fts5(%2, %3)")
            .arg(k.words, cols, kWordsTokenizer)});
    const QStringList source{"new.\"from\"", "trim(coalesce(new.\"to\", '') || ' ' || coalesce(new.cc, ''))",
        "new.subject", "new.content"};
    const QString values = source.join(QStringLiteral(", "));
    const QString insert
        = QStringLiteral("insert into %1(rowid, %2) values (new.rowid, %3); ").arg(k.words, cols, values)
        + QStringLiteral("insert into %1(rowid, %2) %3; ")
              .arg(k.cjk, cols, cjkRow(QStringLiteral("new.rowid"), source));
    const QString remove
        = QStringLiteral("delete from %1 where rowid = old.rowid; delete from %2 where rowid = old.rowid; ")
              .arg(k.words, k.cjk);
    const QString on = QStringLiteral("create trigger if not exists %1_%2 after %3 on mail %4begin ");
    const QString unlessWriterIndexes
        = QStringLiteral("when not exists (select 1 from searchstate where name = '%1') ").arg(kMailIndexedByWriter);
    out.append({Kind::Trigger, k.words + "_insert",
        on.arg(k.words, "insert", "insert", unlessWriterIndexes) + insert + "end"});
    out.append({Kind::Trigger, k.words + "_delete", on.arg(k.words, "delete", "delete", QString()) + remove + "end"});
    out.append({Kind::Trigger, k.words + "_update",
        on.arg(k.words, "update", "update of \"from\", \"to\", cc, subject, content", QString()) + remove + insert
            + "end"});
}

void rebuildRecordKind(Database &db, const SearchKindSpec &k)
{
    db.exec(QStringLiteral("insert into %1(%1) values ('rebuild')").arg(k.words));
    db.exec(QStringLiteral("insert into %1(%1) values ('delete-all')").arg(k.cjk));
    db.exec(QStringLiteral("insert into %1(rowid, %2) %3")
                .arg(k.cjk, k.columns.join(QStringLiteral(", ")),
                    cjkRow(QStringLiteral("rowid"), k.columns, QStringLiteral(" from ") + k.table)));
}

void rebuildMail(Database &db, const SearchKindSpec &k)
{
    db.exec(QStringLiteral("delete from searchwaiting"));
    db.exec(QStringLiteral("delete from %1").arg(k.words));
    db.exec(QStringLiteral("delete from %1").arg(k.cjk));
    Statement st{db.prepare(QStringLiteral("select rowid, \"from\", subject, content from mail"), {})};
    MailIndexBatch batch;
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        batch.add(sqlite3_column_int64(st.s, 0), columnValue(st.s, 1).toString(), columnValue(st.s, 2).toString(),
            columnValue(st.s, 3).toString());
        if (batch.size() == 200) // the decoded text of a few MB at most
            batch.write(db);
    }
    if (rc != SQLITE_DONE)
        db.fail();
    batch.write(db);
}

// The entities of Latin-1 (U+00A0 to U+00FF, in order) and the markup characters.
QString decodeNamedEntities(const QString &text)
{
    static const QStringList latin1 = QStringLiteral(
        "nbsp iexcl cent pound curren yen brvbar sect uml copy ordf laquo not shy reg macr deg plusmn sup2 sup3 acute "
        "micro para middot cedil sup1 ordm raquo frac14 frac12 frac34 iquest Agrave Aacute Acirc Atilde Auml Aring "
        "AElig Ccedil Egrave Eacute Ecirc Euml Igrave Iacute Icirc Iuml ETH Ntilde Ograve Oacute Ocirc Otilde Ouml "
        "times Oslash Ugrave Uacute Ucirc Uuml Yacute THORN szlig agrave aacute acirc atilde auml aring aelig ccedil "
        "egrave eacute ecirc euml igrave iacute icirc iuml eth ntilde ograve oacute ocirc otilde ouml divide oslash "
        "ugrave uacute ucirc uuml yacute thorn yuml")
                                          .split(QLatin1Char(' '));
    static const QRegularExpression entity(QStringLiteral("&([A-Za-z]+\\d?);"));
    QString out;
    qsizetype last = 0;
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString name = m.captured(1);
        const qsizetype at = latin1.indexOf(name);
        QString character = at >= 0         ? QString(QChar(char16_t(0xA0 + at)))
            : name == QLatin1String("lt")   ? QStringLiteral("<")
            : name == QLatin1String("gt")   ? QStringLiteral(">")
            : name == QLatin1String("quot") ? QStringLiteral("\"")
            : name == QLatin1String("apos") ? QStringLiteral("'")
            : name == QLatin1String("amp")  ? QStringLiteral("&")
                                            : m.captured(0);
        out += text.mid(last, m.capturedStart() - last) + character;
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

bool looksLikeHtmlText(const QString &text)
{
    const QString head = text.left(1024).trimmed().toLower();
    return head.startsWith(QLatin1String("<!doctype html")) || head.contains(QLatin1String("<html"))
        || head.contains(QLatin1String("<body"));
}

} // namespace

const QList<SearchKindSpec> &searchKinds()
{
    static const QList<SearchKindSpec> kinds = makeKinds();
    return kinds;
}

const SearchKindSpec &searchKind(SearchKind kind)
{
    for (const SearchKindSpec &k : searchKinds())
        if (k.kind == kind)
            return k;
    Q_UNREACHABLE();
}

QList<OwnSchemaObject> searchSchemaObjects()
{
    QList<OwnSchemaObject> out;
    for (const SearchKindSpec &k : searchKinds()) {
        if (k.kind == SearchKind::Mail)
            addMailKind(out, k);
        else
            addRecordKind(out, k);
    }
    // Received mail waiting for the index; a mail deleted meanwhile no longer waits.
    out.prepend({OwnSchemaObject::Kind::Table, QStringLiteral("searchwaiting"),
        QStringLiteral("create table if not exists searchwaiting (mail integer primary key)")});
    out.append({OwnSchemaObject::Kind::Trigger, QStringLiteral("searchwaiting_delete"),
        QStringLiteral("create trigger if not exists searchwaiting_delete after delete on mail begin "
                       "delete from searchwaiting where mail = old.rowid; end")});
    // Whether the index was built whole, by which version.
    out.prepend({OwnSchemaObject::Kind::Table, QStringLiteral("searchstate"),
        QStringLiteral("create table if not exists searchstate (name text primary key, value) without rowid")});
    return out;
}

bool searchIndexIsCurrent(Database &db)
{
    return db.scalar(QStringLiteral("select value from searchstate where name = 'version'")).toInt() == kIndexVersion;
}

void markSearchIndexStale(Database &db) { db.exec(QStringLiteral("delete from searchstate where name = 'version'")); }

// Triggers are made only where absent, so a file indexed by an older version keeps its
// older triggers until a build puts this version's in place.
void replaceSearchTriggers(Database &db)
{
    inTransaction(db, [&] {
        for (const OwnSchemaObject &o : searchSchemaObjects()) {
            if (o.kind != OwnSchemaObject::Kind::Trigger)
                continue;
            db.exec(QStringLiteral("drop trigger if exists %1").arg(o.name));
            db.exec(o.sql);
        }
    });
}

namespace {
QStringList searchTriggerNames();
int existingSearchTriggers(Database &db);

// FTS5 must open a table to drop it, and cannot when its structure record is lost or
// garbled: its pages are emptied by plain SQL and an empty structure put in their place.
void emptyFtsTable(Database &db, const QString &table)
{
    if (db.scalar(QStringLiteral("select count(*) from sqlite_master where name = ?"), {table + "_data"}).toInt() == 0)
        return;
    db.exec(QStringLiteral("delete from %1_data").arg(table));
    db.exec(QStringLiteral("delete from %1_idx").arg(table));
    // The structure: a cookie, no levels, no segments, no writes; the averages: no rows.
    db.exec(QStringLiteral("insert into %1_data (id, block) values (10, x'00000000000000'), (1, x'00')").arg(table));
}
} // namespace

void rebuildSearchIndex(Database &db, const std::function<void(int, int)> &progress)
{
    markSearchIndexStale(db);
    replaceSearchTriggers(db);
    const int total = int(searchKinds().size());
    int done = 0;
    for (const SearchKindSpec &k : searchKinds()) {
        const auto build = [&] {
            if (k.kind == SearchKind::Mail)
                rebuildMail(db, k);
            else
                rebuildRecordKind(db, k);
        };
        try {
            inTransaction(db, build);
        } catch (const Error &e) {
            // Tables the engine cannot read even to rebuild them are made anew.
            qCWarning(lcSearch) << "Making the search tables of" << k.table << "anew:" << e.message();
            inTransaction(db, [&] {
                for (const QString &table : {k.words, k.cjk}) {
                    emptyFtsTable(db, table);
                    db.exec(QStringLiteral("drop table if exists %1").arg(table));
                }
                for (const OwnSchemaObject &o : searchSchemaObjects())
                    if (o.name == k.words || o.name == k.cjk)
                        db.exec(o.sql);
                build();
            });
        }
        if (progress)
            progress(++done, total);
    }
    // A save that set the index aside meanwhile took its triggers: then it is not current.
    if (existingSearchTriggers(db) == searchTriggerNames().size())
        db.exec(QStringLiteral("insert or replace into searchstate (name, value) values ('version', ?)"),
            {kIndexVersion});
}

namespace {

struct AsideHandlers {
    QMutex mutex;
    int next = 0;
    QList<QPair<int, std::function<void(const QString &)>>> list;
};

AsideHandlers &asideHandlers()
{
    static AsideHandlers handlers;
    return handlers;
}

QStringList searchTriggerNames()
{
    QStringList out;
    for (const OwnSchemaObject &o : searchSchemaObjects())
        if (o.kind == OwnSchemaObject::Kind::Trigger)
            out << o.name;
    return out;
}

int existingSearchTriggers(Database &db)
{
    const QStringList names = searchTriggerNames();
    return db
        .scalar(QStringLiteral("select count(*) from sqlite_master where type = 'trigger' and name in (%1)")
                    .arg(QStringLiteral("?, ").repeated(names.size() - 1) + QStringLiteral("?")),
            QVariantList(names.begin(), names.end()))
        .toInt();
}

void tellAsideHandlers(const QString &path)
{
    AsideHandlers &h = asideHandlers();
    QMutexLocker lock(&h.mutex);
    for (const auto &[id, handler] : std::as_const(h.list))
        handler(path);
}

// Set while a write is tried again (or an index writer handles its own failures), so that
// a failure then is not tried again.
thread_local bool retryingWithoutIndex = false;

struct NoRetry {
    bool before = retryingWithoutIndex;
    NoRetry() { retryingWithoutIndex = true; }
    ~NoRetry() { retryingWithoutIndex = before; }
};

void takeIndexAway(Database &db)
{
    for (const QString &name : searchTriggerNames())
        db.exec(QStringLiteral("drop trigger if exists %1").arg(name));
    markSearchIndexStale(db);
}

void reportIndexAside(Database &db)
{
    qCWarning(lcSearch) << "The search index is damaged; saves go on without it until it is built anew";
    tellAsideHandlers(QFileInfo(db.path()).absoluteFilePath());
}

// A damaged FTS5 table fails as a damaged file, a bare error (it cannot be opened) or a
// constraint on its own pages (their primary key); a row's own unique, not null, check,
// foreign key and trigger constraints have codes of their own and are not retried.
bool indexCanBeTheCause(int failure)
{
    if ((failure & 0xff) == SQLITE_CONSTRAINT)
        return failure != SQLITE_CONSTRAINT_UNIQUE && failure != SQLITE_CONSTRAINT_NOTNULL
            && failure != SQLITE_CONSTRAINT_CHECK && failure != SQLITE_CONSTRAINT_FOREIGNKEY
            && failure != SQLITE_CONSTRAINT_TRIGGER;
    return (failure & 0xff) == SQLITE_CORRUPT || failure == SQLITE_ERROR;
}

} // namespace

void setSearchIndexAside(Database &db)
{
    takeIndexAway(db);
    reportIndexAside(db);
}

bool writeWithoutSearchIndex(Database &db, int failure, const std::function<void()> &work)
{
    if (retryingWithoutIndex || !indexCanBeTheCause(failure))
        return false;
    const NoRetry once;
    bool done = false;
    try {
        if (existingSearchTriggers(db) == 0)
            return false;
        db.exec(QStringLiteral("savepoint search_aside"));
        try {
            takeIndexAway(db);
            work();
            done = true;
        } catch (const Error &) {
            sqlite3_exec(db.handle(), "rollback to search_aside", nullptr, nullptr, nullptr);
        }
        db.exec(QStringLiteral("release search_aside"));
    } catch (const Error &e) {
        qCWarning(lcSearch) << "A write could not be tried without the search index:" << e.message();
        return false;
    }
    if (done)
        reportIndexAside(db);
    return done;
}

int addSearchIndexAsideHandler(const std::function<void(const QString &)> &handler)
{
    AsideHandlers &h = asideHandlers();
    QMutexLocker lock(&h.mutex);
    h.list.append({++h.next, handler});
    return h.next;
}

void removeSearchIndexAsideHandler(int id)
{
    AsideHandlers &h = asideHandlers();
    QMutexLocker lock(&h.mutex);
    h.list.removeIf([id](const auto &entry) { return entry.first == id; });
}

namespace {

// An SQLite varint (as FTS5 writes its structure record); false past the end.
bool readVarint(const QByteArray &data, qsizetype &at, quint64 &value)
{
    value = 0;
    for (int i = 0; i < 9; ++i) {
        if (at >= data.size())
            return false;
        const auto byte = quint8(data.at(at++));
        if (i == 8) {
            value = (value << 8) | byte;
            return true;
        }
        value = (value << 7) | (byte & 0x7f);
        if (!(byte & 0x80))
            return true;
    }
    return true;
}

struct Segment {
    quint64 id, firstPage, lastPage;
};

// The segments the structure record of an FTS5 table lists (its format since SQLite 3.9):
// a cookie, the number of levels and of segments, a write counter, then per level its
// merge count and segments, each an id and its first and last page. False when the
// record does not read so.
bool readStructure(const QByteArray &data, QList<Segment> &segments)
{
    qsizetype at = 4;
    quint64 levels = 0, count = 0, counter = 0;
    if (data.size() < 4 || !readVarint(data, at, levels) || !readVarint(data, at, count)
        || !readVarint(data, at, counter) || count > 1000000)
        return false;
    for (quint64 level = 0; level < levels; ++level) {
        quint64 merge = 0, total = 0;
        if (!readVarint(data, at, merge) || !readVarint(data, at, total))
            return false;
        for (quint64 i = 0; i < total; ++i) {
            Segment s{};
            if (!readVarint(data, at, s.id) || !readVarint(data, at, s.firstPage) || !readVarint(data, at, s.lastPage)
                || s.firstPage > s.lastPage)
                return false;
            segments << s;
        }
    }
    return quint64(segments.size()) == count;
}

// A table of the index looks whole: FTS5 answers a query on it, its structure reads, and
// the first and last page of each segment are there.
bool ftsTableLooksWhole(Database &db, const QString &table)
{
    db.scalar(QStringLiteral("select rowid from %1 where %1 match '\"qmprobe\"' limit 1").arg(table));
    QList<Segment> segments;
    if (!readStructure(db.scalar(QStringLiteral("select block from %1_data where id = 10").arg(table)).toByteArray(),
            segments))
        return false;
    for (const Segment &s : std::as_const(segments)) {
        // A page's rowid in %_data: the segment id above 37 bits, the page number below.
        const qint64 first = qint64(s.id << 37) + qint64(s.firstPage), last = qint64(s.id << 37) + qint64(s.lastPage);
        const int found
            = db.scalar(QStringLiteral("select count(*) from %1_data where id in (?, ?)").arg(table), {first, last})
                  .toInt();
        if (found != (first == last ? 1 : 2))
            return false;
    }
    return true;
}

} // namespace

bool searchIndexLooksWhole(Database &db)
{
    try {
        if (existingSearchTriggers(db) != searchTriggerNames().size())
            return false;
        for (const SearchKindSpec &k : searchKinds())
            for (const QString &table : {k.words, k.cjk})
                if (!ftsTableLooksWhole(db, table)) {
                    qCWarning(lcSearch) << "The search table" << table << "is damaged";
                    return false;
                }
        return true;
    } catch (const Error &e) {
        qCWarning(lcSearch) << "The search index is damaged:" << e.message();
        return false;
    }
}

void setMailIndexedByWriter(Database &db, bool on)
{
    if (on)
        db.exec(QStringLiteral("insert or replace into searchstate (name, value) values (?, 1)"),
            {kMailIndexedByWriter});
    else
        db.exec(QStringLiteral("delete from searchstate where name = ?"), {kMailIndexedByWriter});
}

void MailIndexBatch::add(qint64 rowid, const QString &from, const QString &subject, const QString &content)
{
    const QString body = looksLikeHtmlText(content) ? htmlToText(content) : content;
    rows_.append({rowid, from, subject, body, cjkRuns(from), cjkRuns(subject), cjkRuns(body)});
}

// A damaged index does not cost the mails: they stay, the index is set aside and the
// build indexes them from their rows.
void MailIndexBatch::write(Database &db)
{
    if (rows_.isEmpty())
        return;
    const NoRetry handledHere;
    db.exec(QStringLiteral("savepoint mail_index"));
    try {
        writeRows(db);
    } catch (const Error &e) {
        const int failure = sqlite3_extended_errcode(db.handle());
        sqlite3_exec(db.handle(), "rollback to mail_index", nullptr, nullptr, nullptr);
        if (!indexCanBeTheCause(failure)) {
            sqlite3_exec(db.handle(), "release mail_index", nullptr, nullptr, nullptr);
            throw;
        }
        qCWarning(lcSearch) << "Received mail could not be indexed:" << e.message();
        takeIndexAway(db);
        reportIndexAside(db);
    }
    db.exec(QStringLiteral("release mail_index"));
    rows_.clear();
}

// The rows go to a scratch table first, so that each index table takes them in one
// statement; the recipients come from the mail row as the triggers take them.
void MailIndexBatch::writeRows(Database &db)
{
    const SearchKindSpec &k = searchKind(SearchKind::Mail);
    db.exec(QStringLiteral("create temp table if not exists mailindexbatch2 "
                           "(id integer primary key, sender, subject, body, cjksender, cjksubject, cjkbody)"));
    db.exec(QStringLiteral("delete from temp.mailindexbatch2"));
    {
        Statement put{db.prepare(QStringLiteral("insert into temp.mailindexbatch2 values (?, ?, ?, ?, ?, ?, ?)"),
            QVariantList(7))};
        for (const Row &r : std::as_const(rows_)) {
            sqlite3_bind_int64(put.s, 1, r.rowid);
            int at = 2;
            for (const QString *text : {&r.from, &r.subject, &r.body, &r.cjkFrom, &r.cjkSubject, &r.cjkBody}) {
                if (text->isNull())
                    sqlite3_bind_null(put.s, at++);
                else
                    bindText(put.s, at++, *text);
            }
            stepDone(db, put.s);
        }
    }
    const QString recipients = QStringLiteral("trim(coalesce(m.\"to\", '') || ' ' || coalesce(m.cc, ''))");
    const QString batch = QStringLiteral(" from temp.mailindexbatch2 b join mail m on m.rowid = b.id");
    const QString into = QStringLiteral("insert into %1(rowid, %2) ");
    const QString cols = k.columns.join(QStringLiteral(", "));
    db.exec(into.arg(k.words, cols) + QStringLiteral("select b.id, b.sender, %1, b.subject, b.body").arg(recipients)
        + batch);
    const QString cjkRecipients = cjkTest(recipients);
    db.exec(into.arg(k.cjk, cols)
        + QStringLiteral("select b.id, b.cjksender, case when %1 then %2 end, b.cjksubject, b.cjkbody")
              .arg(cjkRecipients, recipients)
        + batch
        + QStringLiteral(" where b.cjksender is not null or b.cjksubject is not null or b.cjkbody is not null or ")
        + cjkRecipients);
    db.exec(QStringLiteral("delete from temp.mailindexbatch2"));
}

struct MailIndexWaitingList::Prepared {
    Statement put;
};

MailIndexWaitingList::MailIndexWaitingList(Database &db) : db_(db), prepared_(new Prepared)
{
    prepared_->put.s = db.prepare(QStringLiteral("insert or ignore into searchwaiting (mail) values (?)"), {0});
}

MailIndexWaitingList::~MailIndexWaitingList() { delete prepared_; }

void MailIndexWaitingList::add(qint64 rowid)
{
    sqlite3_bind_int64(prepared_->put.s, 1, rowid);
    stepDone(db_, prepared_->put.s);
}

namespace {

// The first few hundred waiting rowids, and the mails still there among them.
QList<qint64> takeWaitingMail(Database &db, MailIndexBatch &batch)
{
    QList<qint64> ids;
    Statement st{db.prepare(QStringLiteral("select w.mail, m.rowid, m.\"from\", m.subject, m.content "
                                           "from searchwaiting w left join mail m on m.rowid = w.mail "
                                           "order by w.mail limit 200"),
        {})};
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        ids << sqlite3_column_int64(st.s, 0);
        if (sqlite3_column_type(st.s, 1) != SQLITE_NULL)
            batch.add(ids.last(), columnValue(st.s, 2).toString(), columnValue(st.s, 3).toString(),
                columnValue(st.s, 4).toString());
    }
    if (rc != SQLITE_DONE)
        db.fail();
    return ids;
}

// One transaction's share: the rows indexed from their decoded text and taken off the list.
int indexWaitingChunk(Database &db)
{
    const SearchKindSpec &k = searchKind(SearchKind::Mail);
    MailIndexBatch batch;
    const QList<qint64> ids = takeWaitingMail(db, batch);
    // A mail edited meanwhile was indexed by its trigger: the decoded text replaces that.
    Statement words{db.prepare(QStringLiteral("delete from %1 where rowid = ?").arg(k.words), {0})};
    Statement cjk{db.prepare(QStringLiteral("delete from %1 where rowid = ?").arg(k.cjk), {0})};
    Statement done{db.prepare(QStringLiteral("delete from searchwaiting where mail = ?"), {0})};
    for (const qint64 id : ids)
        for (sqlite3_stmt *s : {words.s, cjk.s, done.s}) {
            sqlite3_bind_int64(s, 1, id);
            stepDone(db, s);
        }
    batch.write(db);
    return int(ids.size());
}

} // namespace

int indexWaitingMail(Database &db, const std::function<bool()> &stop)
{
    int total = 0;
    for (;;) {
        // An index set aside waits for its build, which takes every row.
        if ((stop && stop()) || existingSearchTriggers(db) != searchTriggerNames().size())
            return total;
        int chunk = 0;
        inTransaction(db, [&] { chunk = indexWaitingChunk(db); });
        if (chunk == 0)
            return total;
        total += chunk;
    }
}

int mailWaitingForIndex(Database &db)
{
    return db.scalar(QStringLiteral("select count(*) from searchwaiting")).toInt();
}

void indexMail(Database &db, qint64 rowid, const QString &from, const QString &subject, const QString &content)
{
    const SearchKindSpec &k = searchKind(SearchKind::Mail);
    for (const QString &table : {k.words, k.cjk})
        db.exec(QStringLiteral("delete from %1 where rowid = ?").arg(table), {rowid});
    MailIndexBatch batch;
    batch.add(rowid, from, subject, content);
    batch.write(db);
}

QString htmlToText(const QString &html)
{
    static const QRegularExpression hidden(QStringLiteral("<(script|style|head)\\b.*?</\\1\\s*>|<!--.*?-->"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression breaks(QStringLiteral("<(br|/p|/div|/tr|/li|/h\\d)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression numeric(QStringLiteral("&#(x[0-9a-fA-F]+|\\d+);"));
    QString text = html;
    text.remove(hidden);
    text.replace(breaks, QStringLiteral("\n"));
    text.replace(tags, QStringLiteral(" "));
    QString out;
    qsizetype last = 0;
    for (auto it = numeric.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const QString n = m.captured(1);
        bool ok = false;
        const uint code = n.startsWith(QLatin1Char('x')) ? n.mid(1).toUInt(&ok, 16) : n.toUInt(&ok);
        if (ok && code > 0 && code <= 0x10FFFF)
            out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return decodeNamedEntities(out).simplified();
}

bool isSearchWordChar(QChar c) { return c.isLetterOrNumber() || c.isMark() || c.isSurrogate(); }

QString cjkRuns(const QString &text)
{
    if (!hasCjk(text))
        return {};
    QStringList runs;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype j = i;
        while (j < text.size() && isSearchWordChar(text.at(j)))
            ++j;
        if (j > i) {
            const QString run = text.mid(i, j - i);
            if (hasCjk(run))
                runs << run;
        }
        i = j + 1;
    }
    return runs.join(QLatin1Char('\n'));
}

bool hasCjk(const QString &text)
{
    for (const char32_t c : text.toUcs4())
        if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF)
            || (c >= 0x20000 && c <= 0x2FFFF))
            return true;
    return false;
}

} // namespace qm
