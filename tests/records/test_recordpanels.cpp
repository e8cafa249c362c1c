// The record panel pattern driven through its real widgets, once for each of the four
// panels, and the edit dialogs.
#include "datamodule.h"
#include "datetexts.h"
#include "dbgrid.h"
#include "freshdata.h"
#include "nextdialog.h"
#include "recorddialogs.h"
#include "recordpanel.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

using namespace qm;

using qmtest::onNextDialog;

namespace {

// The dialog box that holds each column, by kind.
QString boxOf(RecordKind kind, const QString &column)
{
    // Dialog widget names for each column, one map per kind. A column missing from a map gives an
    // empty name.
    static const QMap<QString, QString> plan{{"NAME", "DBEdit1"}, {"FROMDATE", "DBEdit2"}, {"TODATE", "DBEdit3"},
        {"AUTHOR", "DBEdit4"}, {"CONTENT", "DBMemo1"}};
    static const QMap<QString, QString> memo{{"TITLE", "DBEdit1"}, {"CONTENT", "DBMemo1"}};
    static const QMap<QString, QString> diary{{"HEART", "DBEdit1"}, {"CONTENT", "DBMemo1"}};
    static const QMap<QString, QString> contact{{"NAME", "DBEdit1"}, {"TEL", "DBEdit2"}, {"FAX", "DBEdit3"},
        {"EMAIL", "DBEdit4"}, {"ADDR", "DBEdit5"}, {"COMPANY", "DBEdit6"}, {"QQ", "DBEdit7"}, {"KIND", "DBComboBox1"}};
    // The list order must follow RecordKind's integer values: plan, memo, diary, contact.
    // kindCases and queryOf use the same order.
    const QList<QMap<QString, QString>> maps{plan, memo, diary, contact};
    return maps[int(kind)].value(column);
}

// Key presses for any text, also beyond ASCII (which QTest::keyClicks cannot type).
void typeText(QWidget *w, const QString &text)
{
    // Characters below 128 go through keyClick. Any other character is sent as a key event with an
    // unknown key and the character as its text, which is how values such as 客户 reach a box.
    for (QChar ch : text) {
        if (ch.unicode() < 128)
            QTest::keyClick(w, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Types text into the dialog's box for column, as a user would.
void type(QDialog *d, RecordKind kind, const QString &column, const QString &text)
{
    // A missing box fails the test through QVERIFY2, which returns from this helper only.
    QWidget *w = d->findChild<QWidget *>(boxOf(kind, column));
    QVERIFY2(w, qPrintable(column));
    // Each kind of box has its whole content selected first, so the typing replaces what was
    // there. A combo box is typed into through its line edit, so it must be editable. Any other
    // widget is treated as a QLineEdit.
    if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
        memo->selectAll();
        typeText(memo, text);
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
        combo->lineEdit()->selectAll();
        typeText(combo->lineEdit(), text);
    } else {
        auto *edit = static_cast<QLineEdit *>(w);
        edit->selectAll();
        typeText(edit, text);
    }
}

void click(QWidget *parent, const QString &name)
{
    // A real mouse click, so the button must exist and be enabled for clicked to fire.
    auto *b = parent->findChild<QPushButton *>(name);
    QVERIFY2(b, qPrintable(name));
    QTest::mouseClick(b, Qt::LeftButton);
}

// What a valid record of each kind needs, with the column the search box looks in.
struct KindCase {
    // table is the SQL table name and key is the column the search box looks in. valid maps
    // columns to texts that pass Save.
    RecordKind kind;
    QString table, key;
    QVariantMap valid;
};

QList<KindCase> kindCases()
{
    // The contact's KIND is given as a stored value typed straight into the combo box.
    return {{RecordKind::Plan, "plan", "NAME", {{"NAME", "Week plan"}, {"AUTHOR", "me"}, {"CONTENT", "work"}}},
        {RecordKind::Memo, "workMemo", "TITLE", {{"TITLE", "Week memo"}, {"CONTENT", "note"}}},
        {RecordKind::Diary, "diary", "CONTENT", {{"HEART", "calm"}, {"CONTENT", "Week diary"}}},
        {RecordKind::Linkman, "linkman", "NAME", {{"NAME", "Week Li"}, {"KIND", "其他"}}}};
}

} // namespace

// Registers RecordKind for QVariant use; the data rows below carry a plain int index instead.
Q_DECLARE_METATYPE(qm::RecordKind)

class RecordPanelsTest : public QObject, qmtest::FreshData {
    Q_OBJECT

    RecordQuery *queryOf(RecordKind kind)
    {
        // This order follows RecordKind's integer values, matching boxOf and kindCases.
        const QList<RecordQuery *> q{data->planQuery, data->memoQuery, data->diaryQuery, data->linkmanQuery};
        return q[int(kind)];
    }
    // The table name is pasted into the SQL, and only the fixed names from kindCases are passed.
    int count(const QString &table) { return data->database.scalar("select count(*) from " + table).toInt(); }

    // Adds a record through Add, its dialog and Save.
    void addThroughDialog(RecordPanel &panel, const KindCase &c, const QString &keyText)
    {
        // The handler is set up before the click that opens the dialog. It types every valid
        // column, putting keyText in the key column, then presses Button68, the dialog's Save.
        onNextDialog([&](QDialog *d) {
            for (auto it = c.valid.begin(); it != c.valid.end(); ++it)
                type(d, c.kind, it.key(), it.key() == c.key ? keyText : it.value().toString());
            click(d, "Button68");
        });
        click(&panel, recordPanelTraits(c.kind).buttons.add);
    }

private Q_SLOTS:
    // Each test starts on fresh data in US English, so dates show as M/D/YYYY and contact kinds by
    // English names.
    void init() { openFreshData(qmtest::usEnglish()); }
    void cleanup() { closeFreshData(); }

    void pattern_data()
    {
        // Each row carries an index into kindCases and is named after its table.
        QTest::addColumn<int>("index");
        for (int i = 0; i < 4; ++i)
            QTest::newRow(qPrintable(kindCases()[i].table)) << i;
    }

    void pattern()
    {
        QFETCH(int, index);
        const KindCase c = kindCases()[index];
        const RecordPanelTraits &traits = recordPanelTraits(c.kind);
        RecordPanel panel(c.kind);
        panel.setQuery(queryOf(c.kind));
        panel.show();
        RecordQuery *q = queryOf(c.kind);
        const RecordButtons &b = traits.buttons;

        // Delete on an empty list: a message, no question.
        click(&panel, b.remove);
        QCOMPARE(ui->ui.messages, QStringList{"No records!"});
        QVERIFY(ui->ui.questions.isEmpty());

        // Add and Save, twice.
        addThroughDialog(panel, c, "first");
        // The second key contains a quote, so the search below must handle quoting in the typed
        // text.
        addThroughDialog(panel, c, "it's second");
        QCOMPARE(count(c.table), 2);
        QCOMPARE(panel.grid()->model()->rowCount(), 2);
        QCOMPARE(q->state(), RecordQuery::Browse);

        // Prior on the first row and Next on the last change nothing and say nothing.
        q->first();
        click(&panel, b.prior);
        QCOMPARE(q->recNo(), 0);
        q->last();
        click(&panel, b.next);
        QCOMPARE(q->recNo(), 1);
        // The only message so far is the earlier "No records!", so the moves at either end said
        // nothing.
        QCOMPARE(ui->ui.messages.size(), 1);

        // Edit, change, Cancel: the stored value comes back.
        onNextDialog([&](QDialog *d) {
            // Button69 is the dialog's Cancel. While the dialog is open the query is in Edit, and
            // Cancel brings back both the stored text and Browse.
            QCOMPARE(d->windowTitle(), traits.editCaption);
            type(d, c.kind, c.key, "changed");
            QCOMPARE(q->state(), RecordQuery::Edit);
            click(d, "Button69");
        });
        click(&panel, b.edit);
        QCOMPARE(q->text(c.key), QStringLiteral("it's second"));
        QCOMPARE(q->state(), RecordQuery::Browse);

        // Search with a quote finds the row that holds it; All lists everything again.
        if (c.kind != RecordKind::Diary) {
            // The search boxes are PlanName for plans, Edit21 for memos and Edit41 for contacts.
            // Diaries have none and are searched by dates only.
            panel
                .findChild<QLineEdit *>(c.kind == RecordKind::Plan ? "PlanName"
                        : c.kind == RecordKind::Memo               ? "Edit21"
                                                                   : "Edit41")
                ->setText("it's");
            // Unticking the plan's date filter leaves the name as the only condition.
            if (c.kind == RecordKind::Plan)
                panel.findChild<QCheckBox *>("dt1Check")->setChecked(false);
            click(&panel, b.query);
            // Only "it's second" contains "it's", so exactly one row is found.
            QCOMPARE(q->recordCount(), 1);
            QCOMPARE(q->text(c.key), QStringLiteral("it's second"));
        } else {
            click(&panel, b.query); // From and To ticked and on today: both entries
            QCOMPARE(q->recordCount(), 2);
        }
        QVERIFY(ui->ui.errors.isEmpty());
        click(&panel, b.all);
        QCOMPARE(q->recordCount(), 2);

        // Delete: No keeps the row, Yes removes it.
        q->first();
        // A false answer makes the question return No. The question text ends with a full-width
        // question mark.
        ui->ui.answer = false;
        click(&panel, b.remove);
        QCOMPARE(ui->ui.questions.last(), QStringLiteral("Are you sure\uFF1F"));
        QCOMPARE(count(c.table), 2);
        ui->ui.answer = true;
        click(&panel, b.remove);
        QCOMPARE(count(c.table), 1);
        QCOMPARE(q->recordCount(), 1);
    }

    // Button17 is the plan's Edit. On an empty list it opens under the Edit caption in Insert
    // state, without Add's preset dates. Cancel then stores nothing.
    void editOnAnEmptyListStartsANewRow()
    {
        RecordPanel panel(RecordKind::Plan);
        panel.setQuery(data->planQuery);
        onNextDialog([&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Edit Plan"));
            QCOMPARE(data->planQuery->state(), RecordQuery::Insert);
            QCOMPARE(d->findChild<QLineEdit *>("DBEdit2")->text(), QString()); // no preset dates
            click(d, "Button69");
        });
        click(&panel, "Button17");
        QCOMPARE(count("plan"), 0);
    }

    void planAddPresetsTodayAndCalendarsWriteDates()
    {
        RecordPanel panel(RecordKind::Plan);
        panel.setQuery(data->planQuery);
        // Button16 is the plan's Add, which presets both date boxes to today's text in the
        // locale's form.
        const QString today = DateTexts::showDate(QDate::currentDate());
        onNextDialog([&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Add Plan"));
            QCOMPARE(d->findChild<QLineEdit *>("DBEdit2")->text(), today);
            QCOMPARE(d->findChild<QLineEdit *>("DBEdit3")->text(), today);
            auto *calendar = d->findChild<QCalendarWidget *>("dt2Calendar");
            QVERIFY(calendar);
            // A click on the second calendar writes its date into DBEdit3, the To box, as
            // 12/31/2026.
            Q_EMIT calendar->clicked(QDate(2026, 12, 31));
            QCOMPARE(d->findChild<QLineEdit *>("DBEdit3")->text(), QStringLiteral("12/31/2026"));
            type(d, RecordKind::Plan, "NAME", "n");
            type(d, RecordKind::Plan, "AUTHOR", "a");
            type(d, RecordKind::Plan, "CONTENT", "c");
            click(d, "Button68");
        });
        click(&panel, "Button16");
        // Stored as ISO texts, shown in the locale's short date format.
        QCOMPARE(data->database.scalar("select fromdate || '|' || todate from plan").toString(),
            QDate::currentDate().toString(Qt::ISODate) + "|2026-12-31");
    }

    void failedCheckKeepsTheDialogOpen()
    {
        // Button36 is the contact's Add. An email without "@" is refused with a message, the
        // dialog stays open in Insert, and a corrected email then saves.
        RecordPanel panel(RecordKind::Linkman);
        panel.setQuery(data->linkmanQuery);
        onNextDialog([&](QDialog *d) {
            type(d, RecordKind::Linkman, "NAME", "Li");
            type(d, RecordKind::Linkman, "KIND", "客户");
            type(d, RecordKind::Linkman, "EMAIL", "li.example.org");
            click(d, "Button68");
            QCOMPARE(ui->ui.messages, QStringList{"Email is invalid!"});
            QVERIFY(d->isVisible());
            QCOMPARE(data->linkmanQuery->state(), RecordQuery::Insert);
            type(d, RecordKind::Linkman, "EMAIL", "li@example.org");
            click(d, "Button68");
        });
        click(&panel, "Button36");
        QCOMPARE(data->database.scalar("select kind || ' ' || email from linkman").toString(),
            QStringLiteral("客户 li@example.org"));
    }

    // Escape and the frame's close button are Cancel: nothing is left pending that a later
    // move would store without the checks of Save.
    void escapeOrFrameCloseIsCancel_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("adding");
        // There are 4 kinds, 2 ways of closing and 2 modes, so 16 rows.
        for (int i = 0; i < 4; ++i)
            for (bool escape : {true, false})
                for (bool adding : {true, false})
                    QTest::addRow("%s, %s, %s", qPrintable(kindCases()[i].table), escape ? "Escape" : "frame",
                        adding ? "Add" : "Edit")
                        << i << escape << adding;
    }
    void escapeOrFrameCloseIsCancel()
    {
        QFETCH(int, index);
        QFETCH(bool, escape);
        QFETCH(bool, adding);
        const KindCase c = kindCases()[index];
        RecordPanel panel(c.kind);
        panel.setQuery(queryOf(c.kind));
        panel.show();
        RecordQuery *q = queryOf(c.kind);
        // For Edit, one stored row is added first so Edit has a row to open; for Add the table
        // starts empty.
        if (!adding)
            addThroughDialog(panel, c, "stored");
        onNextDialog([&](QDialog *d) {
            type(d, c.kind, c.key, "unchecked");
            // Escape is sent to the focused key box, as a user's keypress would arrive.
            if (escape)
                QTest::keyClick(d->findChild<QWidget *>(boxOf(c.kind, c.key)), Qt::Key_Escape);
            else
                d->close(); // the frame's close button
        });
        click(&panel, adding ? recordPanelTraits(c.kind).buttons.add : recordPanelTraits(c.kind).buttons.edit);
        QCOMPARE(q->state(), RecordQuery::Browse);
        // Had the dialog left an insert or change pending, this move could store it. The counts
        // and text below show nothing reached the table.
        q->first(); // a move stores nothing
        QCOMPARE(count(c.table), adding ? 0 : 1);
        QCOMPARE(panel.grid()->model()->rowCount(), adding ? 0 : 1);
        if (!adding)
            QCOMPARE(q->text(c.key), QStringLiteral("stored"));
    }

    // A changed row is stored before a search or List all replaces the rows; a row the
    // database refuses shows its error and the search does not run.
    void searchKeepsTheRowBeingTyped_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("all");
        // There are 4 kinds, each searched once through Query and once through All, so 8 rows.
        for (int i = 0; i < 4; ++i)
            for (bool all : {false, true})
                QTest::addRow("%s, %s", qPrintable(kindCases()[i].table), all ? "All" : "Query") << i << all;
    }
    void searchKeepsTheRowBeingTyped()
    {
        QFETCH(int, index);
        QFETCH(bool, all);
        const KindCase c = kindCases()[index];
        const RecordPanelTraits &traits = recordPanelTraits(c.kind);
        RecordPanel panel(c.kind);
        panel.setQuery(queryOf(c.kind));
        panel.show();
        // The window must be active so the grid's in-place editor receives the key presses.
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        RecordQuery *q = queryOf(c.kind);
        addThroughDialog(panel, c, "stored");
        int keyColumn = 0;
        // Finds the key field's grid column from the traits' column list.
        while (traits.columns[keyColumn].field != c.key)
            ++keyColumn;
        const auto typeInCell = [&](const QString &text) {
            DBGrid *grid = panel.grid();
            const QModelIndex cell = grid->model()->index(0, keyColumn);
            grid->setCurrentIndex(cell);
            grid->edit(cell);
            auto *editor = grid->findChild<QLineEdit *>();
            QVERIFY(editor);
            editor->selectAll();
            QTest::keyClicks(editor, text);
            QTest::keyClick(editor, Qt::Key_Return); // the view commits on its next turn
            // Waits until the grid's commit puts the query into Edit, which happens only after the
            // Return is handled.
            QTRY_COMPARE(q->state(), RecordQuery::Edit);
        };
        typeInCell(QStringLiteral("typed"));
        click(&panel, all ? traits.buttons.all : traits.buttons.query);
        // Before replacing the rows, the search posts the typed row: the query is back in Browse
        // and the table holds "typed".
        QCOMPARE(q->state(), RecordQuery::Browse);
        QCOMPARE(data->database.scalar("select " + c.key + " from " + c.table).toString(), QStringLiteral("typed"));

        // The trigger aborts every update on the table with the message "refused", so the next
        // post fails.
        data->database.exec(
            "create trigger refuse before update on " + c.table + " begin select raise(abort, 'refused'); end");
        q->first();
        typeInCell(QStringLiteral("refused"));
        // The query's SQL is kept to prove the refused post stopped the search from replacing it.
        const QString sql = q->sql();
        click(&panel, all ? traits.buttons.all : traits.buttons.query);
        // Only the database's message is shown. The row stays in Edit with the refused text, and
        // the SQL is unchanged.
        QCOMPARE(ui->ui.errors, QStringList{"refused"});
        QCOMPARE(q->state(), RecordQuery::Edit);
        QCOMPARE(q->text(c.key), QStringLiteral("refused"));
        QCOMPARE(q->sql(), sql);
    }

    void doubleClickOnAnEmptyListOpensEdit_data() { pattern_data(); }
    void doubleClickOnAnEmptyListOpensEdit()
    {
        QFETCH(int, index);
        const KindCase c = kindCases()[index];
        RecordPanel panel(c.kind);
        panel.setQuery(queryOf(c.kind));
        panel.show();
        QString title;
        RecordQuery::State state = RecordQuery::Inactive;
        onNextDialog([&](QDialog *d) {
            title = d->windowTitle();
            state = queryOf(c.kind)->state();
            click(d, "Button69");
        });
        // A double click anywhere on the empty grid opens the edit dialog in Insert state, under
        // the edit caption.
        QTest::mouseDClick(panel.grid()->viewport(), Qt::LeftButton, {}, QPoint(30, 30));
        QCOMPARE(title, recordPanelTraits(c.kind).editCaption);
        QCOMPARE(state, RecordQuery::Insert);
        QCOMPARE(count(c.table), 0);
    }

    void typingIntoAnEmptyGridStartsARow()
    {
        RecordPanel panel(RecordKind::Memo);
        panel.setQuery(data->memoQuery);
        panel.show();
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        DBGrid *grid = panel.grid();
        grid->setFocus();
        // On an empty grid, a letter key starts a row in Insert and opens an editor already
        // holding that letter. Typing "eek" after it gives "Week".
        QTest::keyClick(grid, 'W');
        QCOMPARE(data->memoQuery->state(), RecordQuery::Insert);
        QCOMPARE(grid->model()->rowCount(), 1);
        auto *editor = grid->findChild<QLineEdit *>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("W"));
        QTest::keyClicks(editor, QStringLiteral("eek"));
        QTest::keyClick(editor, Qt::Key_Return);
        click(&panel, "Button69"); // All settles the new row
        QCOMPARE(data->database.scalar("select title from workMemo").toString(), QStringLiteral("Week"));
    }

    // The Kind's pick list drops down while typing; the first click on Save must save.
    void saveTakesTheFirstClickAfterTypingAKind()
    {
        RecordPanel panel(RecordKind::Linkman);
        panel.setQuery(data->linkmanQuery);
        panel.show();
        bool stillOpen = true;
        onNextDialog([&](QDialog *d) {
            // The dialog must be exposed before a click can be sent to its window.
            QVERIFY(QTest::qWaitForWindowExposed(d));
            type(d, RecordKind::Linkman, "NAME", "Li");
            auto *kind = d->findChild<QComboBox *>("DBComboBox1");
            kind->lineEdit()->setFocus();
            type(d, RecordKind::Linkman, "KIND", "Neighbour");
            auto *save = d->findChild<QPushButton *>("Button68");
            // Through the window system, as a real click arrives (with any pop-up open).
            QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, save->mapTo(d, save->rect().center()));
            QTest::qWait(50);
            stillOpen = d->isVisible();
            // If the first click was swallowed, Cancel closes the dialog so the test can go on and
            // fail on stillOpen.
            if (stillOpen)
                click(d, "Button69");
        });
        click(&panel, "Button36");
        QVERIFY(!stillOpen);
        QCOMPARE(data->database.scalar("select kind from linkman").toString(), QStringLiteral("Neighbour"));
    }

    void diarySaveShowsTheDateAtOnce()
    {
        RecordPanel panel(RecordKind::Diary);
        panel.setQuery(data->diaryQuery);
        panel.show();
        onNextDialog([&](QDialog *d) {
            type(d, RecordKind::Diary, "CONTENT", "today");
            click(d, "Button68");
        });
        // Button29 is the diary's Add. After Save, column 0 shows today's date without a reopen.
        click(&panel, "Button29");
        const QModelIndex date = panel.grid()->model()->index(0, 0);
        QCOMPARE(date.data().toString(), DateTexts::showDate(QDate::currentDate()));
    }

    void gridEditsInPlaceWithPickList()
    {
        // The row holds the stored value 朋友, and reopen loads it into the query.
        data->database.exec("insert into linkman (NAME, KIND) values ('Li', '朋友')");
        data->linkmanQuery->reopen();
        RecordPanel panel(RecordKind::Linkman);
        panel.setQuery(data->linkmanQuery);
        panel.show();
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        DBGrid *grid = panel.grid();
        // Column 7 is Kind, and column 0 keeps its width of 86.
        QCOMPARE(grid->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Kind"));
        QCOMPARE(grid->columnWidth(0), 86);
        const QModelIndex kind = grid->model()->index(0, 7);
        grid->setCurrentIndex(kind);
        grid->edit(kind);
        auto *editor = grid->findChild<QComboBox *>();
        QVERIFY(editor);
        // The pick list holds four kinds in the order Friend, Family, Customer, Other. The cell
        // shows the stored 朋友 as Friend.
        QCOMPARE(editor->count(), 4);
        // The list shows the kinds in the interface's language; the row keeps the stored value.
        QCOMPARE(editor->itemText(2), QStringLiteral("Customer"));
        QCOMPARE(editor->currentText(), QStringLiteral("Friend"));
        editor->setEditText(QStringLiteral("Family"));
        QTest::keyClick(editor, Qt::Key_Return); // the view commits on its next turn
        QTRY_COMPARE(data->linkmanQuery->state(), RecordQuery::Edit);
        // Picking Family puts the stored value 家人 into the query, while the grid shows its name.
        QCOMPARE(data->linkmanQuery->text("KIND"), QStringLiteral("家人"));
        QCOMPARE(grid->model()->index(0, 7).data().toString(), QStringLiteral("Family"));
        QTest::keyClick(grid, Qt::Key_Escape); // drops the row's change
        QCOMPARE(data->linkmanQuery->state(), RecordQuery::Browse);
        QCOMPARE(grid->model()->index(0, 7).data().toString(), QStringLiteral("Friend"));
    }

    // A kind picked from the dialog's list is stored as its stored value (the address
    // book's data stays the same under every language) and shown in the grid by name; a
    // typed text is kept as typed.
    void contactKindPickedIsStoredAsItsValue_data()
    {
        QTest::addColumn<int>("pick"); // -1: type the text
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // Picks 0 to 3 map to the four stored values. A typed kind name is stored as its value,
        // free text is kept as typed, and a typed stored value is shown by its name.
        QTest::newRow("friend") << 0 << QString() << QStringLiteral("朋友") << QStringLiteral("Friend");
        QTest::newRow("family") << 1 << QString() << QStringLiteral("家人") << QStringLiteral("Family");
        QTest::newRow("customer") << 2 << QString() << QStringLiteral("客户") << QStringLiteral("Customer");
        QTest::newRow("other") << 3 << QString() << QStringLiteral("其他") << QStringLiteral("Other");
        QTest::newRow("typed name of a kind")
            << -1 << QStringLiteral("Customer") << QStringLiteral("客户") << QStringLiteral("Customer");
        QTest::newRow("typed free text") << -1 << QStringLiteral("Supplier") << QStringLiteral("Supplier")
                                         << QStringLiteral("Supplier");
        QTest::newRow("typed stored value")
            << -1 << QStringLiteral("家人") << QStringLiteral("家人") << QStringLiteral("Family");
    }
    void contactKindPickedIsStoredAsItsValue()
    {
        QFETCH(int, pick);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        RecordPanel panel(RecordKind::Linkman);
        panel.setQuery(data->linkmanQuery);
        panel.show();
        // What the dialog showed, checked once it is closed (a failed check inside would
        // leave it open).
        QString firstItem, picked;
        bool listOpened = false;
        onNextDialog([&](QDialog *d) {
            type(d, RecordKind::Linkman, "NAME", "Li");
            auto *box = d->findChild<QComboBox *>("DBComboBox1");
            // A missing box leaves firstItem empty, which fails the check after the dialog closes
            // instead of inside it.
            firstItem = box ? box->itemText(0) : QString();
            if (box && pick >= 0) {
                box->setFocus();
                box->showPopup();
                QAbstractItemView *list = box->view();
                // qWaitFor polls until the list is visible, and gives false if it never shows.
                listOpened = QTest::qWaitFor([&] { return list->isVisible(); });
                const QRect item = list->visualRect(list->model()->index(pick, 0));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
                // The picked text is read only after the click has closed the list.
                if (QTest::qWaitFor([&] { return !list->isVisible(); }))
                    picked = box->currentText();
            } else {
                type(d, RecordKind::Linkman, "KIND", typed);
            }
            click(d, "Button68");
        });
        click(&panel, "Button36");
        QCOMPARE(firstItem, QStringLiteral("Friend"));
        if (pick >= 0) {
            QVERIFY(listOpened);
            QCOMPARE(picked, shown);
        }
        QCOMPARE(data->database.scalar("select kind from linkman where name = 'Li'").toString(), stored);
        // Reads the Kind cell on the query's current row.
        const QModelIndex kind = panel.grid()->model()->index(data->linkmanQuery->recNo(), 7);
        QCOMPARE(kind.data().toString(), shown);
        // Opened again, the dialog shows the kind by name.
        QString reopened;
        onNextDialog([&](QDialog *d) {
            reopened = d->findChild<QComboBox *>("DBComboBox1")->currentText();
            click(d, "Button69");
        });
        // Button37 is the contact's Edit.
        click(&panel, "Button37");
        QCOMPARE(reopened, shown);
    }
    void planDateBoxRefusesANonDate()
    {
        RecordPanel panel(RecordKind::Plan);
        panel.setQuery(data->planQuery);
        onNextDialog([&](QDialog *d) {
            type(d, RecordKind::Plan, "NAME", "n");
            type(d, RecordKind::Plan, "AUTHOR", "a");
            type(d, RecordKind::Plan, "CONTENT", "c");
            // The To box refuses "next week": the error names the text, the dialog stays in
            // Insert, and nothing is stored. The US text 1/15/2027 is then stored as 2027-01-15.
            type(d, RecordKind::Plan, "TODATE", "next week");
            click(d, "Button68");
            QCOMPARE(ui->ui.errors, QStringList{"'next week' is not a valid date"});
            QVERIFY(d->isVisible());
            QCOMPARE(data->planQuery->state(), RecordQuery::Insert);
            QCOMPARE(count("plan"), 0);
            type(d, RecordKind::Plan, "TODATE", "1/15/2027");
            click(d, "Button68");
        });
        click(&panel, "Button16");
        QCOMPARE(data->database.scalar("select todate from plan").toString(), QStringLiteral("2027-01-15"));
    }

    void gridDateCellRefusesANonDate()
    {
        data->database.exec("insert into plan (NAME, FROMDATE) values ('p', '2026-09-02')");
        data->planQuery->reopen();
        RecordPanel panel(RecordKind::Plan);
        panel.setQuery(data->planQuery);
        panel.show();
        QAbstractItemModel *model = panel.grid()->model();
        // The stored ISO text 2026-09-02 is shown as 9/2/2026. Column 2 is the from date and
        // column 3 the to date.
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("9/2/2026"));
        // setData refuses the non-date with an error and leaves the query in Browse. A valid date
        // is accepted and post writes it in ISO form.
        QVERIFY(!model->setData(model->index(0, 2), QStringLiteral("tomorrow"), Qt::EditRole));
        QCOMPARE(ui->ui.errors, QStringList{"'tomorrow' is not a valid date"});
        QCOMPARE(data->planQuery->state(), RecordQuery::Browse);
        QVERIFY(model->setData(model->index(0, 3), QStringLiteral("10/1/2026"), Qt::EditRole));
        data->planQuery->post();
        QCOMPARE(data->database.scalar("select fromdate || '|' || todate from plan").toString(),
            QStringLiteral("2026-09-02|2026-10-01"));
    }

    void searchesIgnoreCaseBeyondAscii_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        // Case is ignored beyond ASCII, but accents are not: "élo" finds ÉLODIE Dupré and not
        // Elodie. "_" and "%" match only themselves, so "a_b" misses axb and "5%" misses "50 off".
        QTest::newRow("accented") << "élo"
                                  << "ÉLODIE Dupré";
        QTest::newRow("Cyrillic") << "иван"
                                  << "ИВАН Петров";
        QTest::newRow("Greek") << "σοφ"
                               << "ΣΟΦΙΑ";
        QTest::newRow("underscore is literal") << "a_b"
                                               << "a_b";
        QTest::newRow("percent is literal") << "5%"
                                            << "5% off";
    }

    void searchesIgnoreCaseBeyondAscii()
    {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        // Each row of data searches this same set of names, and exactly one must match.
        data->database.exec("insert into linkman (NAME, KIND) values ('ÉLODIE Dupré', 'x'), ('Elodie', 'x'), "
                            "('ИВАН Петров', 'x'), ('ΣΟΦΙΑ', 'x'), ('a_b', 'x'), ('axb', 'x'), "
                            "('5% off', 'x'), ('50 off', 'x')");
        RecordPanel panel(RecordKind::Linkman);
        panel.setQuery(data->linkmanQuery);
        panel.show();
        panel.findChild<QLineEdit *>("Edit41")->setText(typed);
        click(&panel, recordPanelTraits(RecordKind::Linkman).buttons.query);
        QCOMPARE(data->linkmanQuery->recordCount(), 1);
        QCOMPARE(data->linkmanQuery->text("NAME"), found);
        QVERIFY(ui->ui.errors.isEmpty());
    }

    void longSearchTextsShowNoEngineError_data()
    {
        QTest::addColumn<QString>("typed");
        // Two long search texts, one of Han characters and one of underscores.
        QTest::newRow("20000 Han characters") << QString(20000, QChar(0x4E2D));
        QTest::newRow("32767 underscores") << QString(32767, u'_');
    }

    void longSearchTextsShowNoEngineError()
    {
        QFETCH(QString, typed);
        // The long name is bound as a parameter and ends in "!", so the search must match part of
        // the name while 'other' stays out.
        data->database.exec("insert into plan (NAME) values (?), ('other')", {typed + u'!'});
        data->planQuery->reopen();
        RecordPanel panel(RecordKind::Plan);
        panel.setQuery(data->planQuery);
        panel.show();
        // With the date filter off, only the name decides.
        panel.findChild<QCheckBox *>("dt1Check")->setChecked(false);
        panel.findChild<QLineEdit *>("PlanName")->setText(typed);
        // Button19 runs the plan's search, which must raise no engine error and find only the long
        // name.
        click(&panel, "Button19");
        QVERIFY2(ui->ui.errors.isEmpty(), qPrintable(ui->ui.errors.value(0)));
        QCOMPARE(data->planQuery->recordCount(), 1);
        QCOMPARE(data->planQuery->text("NAME"), typed + u'!');
    }
};

QTEST_MAIN(RecordPanelsTest)
#include "test_recordpanels.moc"
