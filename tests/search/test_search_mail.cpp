// Mail in the search: a received mail is found by its decoded text (HTML reduced to its
// words, encoded headers decoded), a mail written from the send box by what was typed.
#include "database.h"
#include "datamodule.h"
#include "error.h"
#include "mailstore.h"
#include "mimemessage.h"
#include "recordquery.h"
#include "searchindex.h"
#include "searchquery.h"
#include "testsupport.h"

#include <QtTest>

using namespace qm;

namespace {

QStringList mailTitles(Database &db, const QString &text)
{
    QStringList out;
    for (const SearchHit &h : runSearch(db.handle(), text).hits)
        if (h.kind == SearchKind::Mail)
            out << h.title;
    return out;
}

} // namespace

class SearchMailTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aReceivedMailIsFoundByItsDecodedText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("finds");
        QTest::newRow("a word of the page") << "invoice" << true;
        QTest::newRow("an entity decoded") << "cafe" << true;
        QTest::newRow("the decoded subject") << "Grüße" << true;
        QTest::newRow("the sender") << "anna" << true;
        QTest::newRow("a tag name") << "table" << false;
        QTest::newRow("a style rule") << "color" << false;
        QTest::newRow("a script") << "tracker" << false;
    }
    void aReceivedMailIsFoundByItsDecodedText()
    {
        QFETCH(QString, typed);
        QFETCH(bool, finds);
        qmtest::TempProgramFolder folder;
        Database db;
        db.open(folder.databasePath());
        const QByteArray message = "From: Anna <anna@example.org>\r\n"
                                   "To: me@example.org\r\n"
                                   "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\r\n"
                                   "Message-ID: <html@example.org>\r\n"
                                   "MIME-Version: 1.0\r\n"
                                   "Content-Type: text/html; charset=utf-8\r\n"
                                   "\r\n"
                                   "<html><head><style>p { color: red }</style></head><body>"
                                   "<table><tr><td>Your Caf&eacute; invoice</td></tr></table>"
                                   "<script>tracker()</script></body></html>\r\n";
        ReceivedMail m = parseMessage(message, folder.file(QStringLiteral("data/mailbox")));
        m.msgid = QStringLiteral("<html@example.org>");
        storeReceivedMail(db, {m});
        QCOMPARE(indexWaitingMail(db), 1);
        QCOMPARE(mailTitles(db, typed), finds ? QStringList{QStringLiteral("Grüße")} : QStringList{});
    }

    // The receiving batch hands its mails to the index itself and asks the insert trigger
    // to stand aside meanwhile; other writers after it, after a commit or a rollback, are
    // indexed by the trigger.
    void aLaterWriterIsIndexedAfterAReceivingBatch_data()
    {
        QTest::addColumn<bool>("batchFails");
        QTest::newRow("committed") << false;
        QTest::newRow("rolled back") << true;
    }
    void aLaterWriterIsIndexedAfterAReceivingBatch()
    {
        QFETCH(bool, batchFails);
        qmtest::TempProgramFolder folder;
        Database db;
        db.open(folder.databasePath());
        if (batchFails) // a damaged file: the batch fails after it began
            db.exec(QStringLiteral("drop table mailseen"));
        ReceivedMail m = parseMessage("From: ann@example.org\r\nSubject: Batch\r\nMessage-ID: <b@x>\r\n\r\n"
                                      "Received words\r\n",
            folder.file(QStringLiteral("data/mailbox")));
        m.msgid = QStringLiteral("<b@x>");
        bool failed = false;
        try {
            storeReceivedMail(db, {m});
        } catch (const Error &) {
            failed = true;
        }
        QCOMPARE(failed, batchFails);
        QCOMPARE(indexWaitingMail(db), batchFails ? 0 : 1);
        QCOMPARE(mailTitles(db, "received"), batchFails ? QStringList{} : QStringList{"Batch"});
        db.exec(QStringLiteral("insert into mail (\"from\", subject, content) values ('x', 'Later', 'another tool')"));
        QCOMPARE(mailTitles(db, "tool"), QStringList{"Later"});
    }

    // Received mail is indexed after the run, from the list of mails waiting: once, from its
    // decoded text, whatever happened to the row meanwhile.
    void waitingMailIsIndexedOnce_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("foundByBody"); // subjects found by a word of the body
        QTest::addColumn<int>("indexRows");
        QTest::newRow("nothing") << QString() << QStringList{"Waiting"} << 1;
        QTest::newRow("deleted") << "delete from mail" << QStringList{} << 0;
        QTest::newRow("edited") << "update mail set subject = 'Edited'" << QStringList{"Edited"} << 1;
        // Gone and its rowid taken by a mail written in the send box, which its trigger indexed.
        QTest::newRow("rowid reused") << "delete from mail; insert into mail (rowid, \"from\", subject, content) "
                                         "values (1, 'me', 'Reused', 'harbour words')"
                                      << QStringList{} << 1;
    }
    void waitingMailIsIndexedOnce()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, foundByBody);
        QFETCH(int, indexRows);
        qmtest::TempProgramFolder folder;
        Database db;
        db.open(folder.databasePath());
        ReceivedMail m = parseMessage("From: ann@example.org\r\nSubject: Waiting\r\nMessage-ID: <w@x>\r\n"
                                      "Content-Type: text/html\r\n\r\n"
                                      "<html><body><span>Quayside</span> <b>invoice</b></body></html>\r\n",
            folder.file(QStringLiteral("data/mailbox")));
        m.msgid = QStringLiteral("<w@x>");
        storeReceivedMail(db, {m});
        QCOMPARE(mailWaitingForIndex(db), 1);
        QCOMPARE(mailTitles(db, "quayside"), QStringList{}); // the receive run tokenized nothing
        for (const QString &sql : meanwhile.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            db.exec(sql);
        indexWaitingMail(db);
        QCOMPARE(mailWaitingForIndex(db), 0);
        QCOMPARE(mailTitles(db, "quayside invoice"), foundByBody);
        QCOMPARE(mailTitles(db, "span"), QStringList{}); // decoded: no tag is a word
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from search_mail")).toInt(), indexRows);
    }

    // While the index is set aside nothing waits on it; its build takes every row.
    void waitingMailWaitsForABuildOfAnIndexSetAside()
    {
        qmtest::TempProgramFolder folder;
        Database db;
        db.open(folder.databasePath());
        ReceivedMail m = parseMessage("From: ann@example.org\r\nSubject: Aside\r\nMessage-ID: <a@x>\r\n\r\n"
                                      "Lighthouse words\r\n",
            folder.file(QStringLiteral("data/mailbox")));
        m.msgid = QStringLiteral("<a@x>");
        storeReceivedMail(db, {m});
        setSearchIndexAside(db);
        QCOMPARE(indexWaitingMail(db), 0);
        QCOMPARE(mailWaitingForIndex(db), 1);
        rebuildSearchIndex(db);
        QCOMPARE(mailWaitingForIndex(db), 0);
        QCOMPARE(mailTitles(db, "lighthouse"), QStringList{"Aside"});
    }

    // A damaged mail index does not cost received mail: the mails are stored, the index
    // set aside and built anew from them.
    void receivedMailIsStoredOverADamagedIndex()
    {
        qmtest::TempProgramFolder folder;
        Database db;
        db.open(folder.databasePath());
        rebuildSearchIndex(db);
        // Damage from outside (a failing disk), found when the program next opens the file.
        db.exec(QStringLiteral("delete from search_mail_data where id = 10"));
        db.open(folder.databasePath());
        ReceivedMail m = parseMessage("From: ann@example.org\r\nSubject: Damaged\r\nMessage-ID: <d@x>\r\n\r\n"
                                      "Stored words\r\n",
            folder.file(QStringLiteral("data/mailbox")));
        m.msgid = QStringLiteral("<d@x>");
        storeReceivedMail(db, {m});
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from mail where subject = 'Damaged'")).toInt(), 1);
        QVERIFY(!searchIndexIsCurrent(db));
        rebuildSearchIndex(db);
        QCOMPARE(mailTitles(db, "stored"), QStringList{"Damaged"});
    }

    void aMailWrittenInTheSendBoxIsFound()
    {
        qmtest::TempProgramFolder folder;
        DataModule data;
        RecordQuery *q = data.mailQuery;
        q->append();
        q->setText(QStringLiteral("TO"), QStringLiteral("bob@example.org"));
        q->setText(QStringLiteral("SUBJECT"), QStringLiteral("Offer"));
        q->setText(QStringLiteral("CONTENT"), QStringLiteral("The revised quotation"));
        q->setText(QStringLiteral("KIND"), QStringLiteral("1"));
        q->post();
        QCOMPARE(mailTitles(data.database, "quotation"), QStringList{"Offer"});
        QCOMPARE(mailTitles(data.database, "bob"), QStringList{"Offer"});
        q->remove();
        QCOMPARE(mailTitles(data.database, "quotation"), QStringList{});
    }
};

QTEST_GUILESS_MAIN(SearchMailTest)
#include "test_search_mail.moc"
