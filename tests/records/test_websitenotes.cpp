// The website notes panel through its real widgets, and the collect dialog, on a real
// database in a temporary program folder.
#include "collectdialog.h"
#include "datamodule.h"
#include "dbgrid.h"
#include "freshdata.h"
#include "testsupport.h"
#include "websitenotespanel.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace qm;

// Each test opens fresh data and builds the panel over data->linksQuery; ui->ui records the
// messages, questions and errors the panel raises, and its answer field decides what a question
// returns.
class WebsiteNotesTest : public QObject, qmtest::FreshData {
    Q_OBJECT

    std::unique_ptr<WebsiteNotesPanel> panel;

    // A missing button fails the test with its name in the message; QVERIFY2 returns only from
    // click, so the calling test carries on.
    void click(const QString &name)
    {
        auto *b = panel->findChild<QPushButton *>(name);
        QVERIFY2(b, qPrintable(name));
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QLineEdit *box(const QString &name) { return panel->findChild<QLineEdit *>(name); }
    // Selects all first so the typed keys replace any text already in the box instead of adding to
    // it.
    void type(const QString &name, const QString &text)
    {
        QLineEdit *edit = box(name);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Writes straight to the table, around the panel; the tests then click All (Button99) or
    // search so the panel's query reads the new row.
    void addNote(const QString &name, const QString &kind, const QString &link)
    {
        data->database.exec(QStringLiteral("insert into links (name, kind, link) values (?, ?, ?)"),
            {name, kind, link});
    }
    // Counts rows in the table itself, whatever the panel shows.
    int count() { return data->database.scalar(QStringLiteral("select count(*) from links")).toInt(); }
    // Counts the rows the panel's grid displays, which follow the last search rather than the
    // table.
    int shown() { return panel->findChild<DBGrid *>(QStringLiteral("DBGrid8"))->model()->rowCount(); }

private Q_SLOTS:
    void init()
    {
        openFreshData();
        panel = std::make_unique<WebsiteNotesPanel>(data->linksQuery);
        panel->show();
    }
    void cleanup()
    {
        // The panel is destroyed before the data is closed, so it never outlives the query it
        // shows.
        panel.reset();
        closeFreshData();
    }

    void gridIsReadOnlyWithWholeRows()
    {
        auto *grid = panel->findChild<DBGrid *>(QStringLiteral("DBGrid8"));
        // The grid takes no edits and selects whole rows; its three headings are checked in column
        // order.
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        const QStringList titles{"Website Name", "URL", "Kind"};
        for (int i = 0; i < titles.size(); ++i)
            QCOMPARE(grid->model()->headerData(i, Qt::Horizontal).toString(), titles[i]);
    }

    void addThenSaveChecksAndStoresKindOther()
    {
        click(QStringLiteral("Button63")); // Add
        // Add fills the kind box with "Other" before anything is typed.
        QCOMPARE(box(QStringLiteral("DBEdit83"))->text(), QStringLiteral("Other"));
        click(QStringLiteral("Button66")); // Save
        // Save with an empty name gives just the name message.
        QCOMPARE(ui->ui.messages, QStringList{"Website name can't be null!"});
        type(QStringLiteral("DBEdit81"), QStringLiteral("Local news"));
        click(QStringLiteral("Button66"));
        QCOMPARE(ui->ui.messages.last(), QStringLiteral("URL can't be null!"));
        // Neither refused Save wrote a row.
        QCOMPARE(count(), 0);
        type(QStringLiteral("DBEdit82"), QStringLiteral("http://127.0.0.1/news"));
        click(QStringLiteral("Button66"));
        // The accepted Save adds no message, so there are still exactly two.
        QCOMPARE(ui->ui.messages.size(), 2);
        QVERIFY(ui->ui.errors.isEmpty());
        QCOMPARE(
            data->database.scalar(QStringLiteral("select kind from links where name = 'Local news'")).toString(),
            QStringLiteral("Other"));
    }

    void deleteAsksOnlyWhenThereIsARow()
    {
        click(QStringLiteral("Button65"));
        // With no rows Delete says "No record!" and asks nothing.
        QCOMPARE(ui->ui.messages, QStringList{"No record!"});
        QVERIFY(ui->ui.questions.isEmpty());
        addNote("a", "Other", "http://127.0.0.1/a");
        click(QStringLiteral("Button99")); // All
        // answer decides the next question: a refusal must leave the row in place.
        ui->ui.answer = false;
        click(QStringLiteral("Button65"));
        // The question ends in the full-width question mark U+FF1F, not an ASCII one.
        QCOMPARE(ui->ui.questions, QStringList{"Are you sure\uFF1F"});
        QCOMPARE(count(), 1);
        ui->ui.answer = true;
        click(QStringLiteral("Button65"));
        QCOMPARE(count(), 0);
    }

    // Each row gives a keyword and the names expected in table order; the keyword is matched
    // against the kind column only, case ignored, with "%" and "_" taken as plain characters.
    void searchByKind_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("quote") << "it's" << QStringList{"quoted"};
        // The kind "xay 1000" is seeded so that wildcards would show: as LIKE patterns "100%" and
        // "x_y" would both match it.
        QTest::newRow("percent taken literally") << "100%" << QStringList{"percent"};
        QTest::newRow("underscore taken literally") << "x_y" << QStringList{"underscore"};
        QTest::newRow("case ignored") << "OTHER" << QStringList{"other"};
        // "Findme" is only a name, and its kind "news" does not contain it, so nothing is found.
        QTest::newRow("name is not searched") << "Findme" << QStringList{};
        // An empty keyword lists every row with a kind; the row inserted without one is left out.
        QTest::newRow("empty lists every note with a kind")
            << "" << QStringList{"quoted", "percent", "underscore", "other", "xy", "Findme"};
    }
    void searchByKind()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, found);
        addNote("quoted", "it's", "u1");
        addNote("percent", "100%", "u2");
        addNote("underscore", "x_y", "u3");
        addNote("other", "other", "u4");
        addNote("xy", "xay 1000", "u5");
        addNote("Findme", "news", "u6");
        data->database.exec(QStringLiteral("insert into links (name, link) values ('no kind', 'u7')"));
        type(QStringLiteral("Edit81"), keyword);
        click(QStringLiteral("Button67"));
        QVERIFY(ui->ui.errors.isEmpty());
        QStringList names;
        RecordQuery *q = data->linksQuery;
        // Names are read from the query itself, then the grid is checked to show the same number
        // of rows.
        for (int row = 0; row < q->recordCount(); ++row)
            names << q->displayAt(row, q->fieldIndex(QStringLiteral("NAME")));
        QCOMPARE(names, found);
        QCOMPARE(shown(), found.size());
    }

    void doubleClickAsksToOpenTheThirdColumn()
    {
        addNote("page", "Other", "http://127.0.0.1:8123/page");
        addNote("nothing", "Other", "");
        click(QStringLiteral("Button99"));
        QSignalSpy opened(panel.get(), &WebsiteNotesPanel::openRequested);
        auto *grid = panel->findChild<DBGrid *>(QStringLiteral("DBGrid8"));
        // Each row is clicked to select it before the double click; each double click asks to open
        // that row's link.
        for (int row = 0; row < 2; ++row) {
            const QRect cell = grid->visualRect(grid->model()->index(row, 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        }
        // The row with an empty link still emits, carrying an empty URL.
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[0][0].toUrl(), QUrl("http://127.0.0.1:8123/page"));
        QVERIFY(opened[1][0].toUrl().isEmpty()); // the browser is shown, nothing is loaded
    }

    void collectStoresTheNoteWhateverTheSearch()
    {
        addNote("news", "news", "u1");
        type(QStringLiteral("Edit81"), QStringLiteral("news"));
        click(QStringLiteral("Button67"));
        QCOMPARE(shown(), 1);
        {
            // The dialog writes through the same linksQuery the panel shows, which holds the one
            // row found by the "news" search.
            CollectDialog dialog(data->linksQuery, QUrl("http://127.0.0.1:8123/a"));
            QCOMPARE(dialog.objectName(), QStringLiteral("TfrmFavor"));
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Collection"));
            auto *url = dialog.findChild<QLineEdit *>(QStringLiteral("Edit2"));
            QCOMPARE(url->text(), QStringLiteral("http://127.0.0.1:8123/a"));
            url->clear();
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Button63")), Qt::LeftButton);
            // The dialog's message has no closing "!", unlike the panel's.
            QCOMPARE(ui->ui.messages, QStringList{"URL can't be null"});
            // The refused save stored nothing.
            QCOMPARE(count(), 1);
            QTest::keyClicks(url, QStringLiteral("http://127.0.0.1:8123/a"));
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Button63")), Qt::LeftButton);
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(count(), 2);
        // The collected note is stored with empty name and kind and the dialog's URL.
        QCOMPARE(data->database
                     .scalar(QStringLiteral("select count(*) from links where name = '' and kind = '' "
                                            "and link = 'http://127.0.0.1:8123/a'"))
                     .toInt(),
            1);
        QCOMPARE(shown(), 2); // shows at once, though its kind does not match the search
    }

    void cancelStoresNothing()
    {
        CollectDialog dialog(data->linksQuery, QUrl("http://127.0.0.1:8123/a"));
        // Button64 closes the dialog rejected, and nothing is written.
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("Button64")), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(count(), 0);
    }
};

QTEST_MAIN(WebsiteNotesTest)
#include "test_websitenotes.moc"
