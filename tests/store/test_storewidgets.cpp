// The window side of the store: the grid and the field binder over a query, and the
// error box its failures are shown in, on a real database file in a temporary program folder.
#include "dbgrid.h"
#include "fieldbinder.h"
#include "planrows.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

using namespace qm;

class StoreWidgetsTest : public QObject, qmtest::PlanRows {
    Q_OBJECT

private Q_SLOTS:
    void init() { openPlanRows(); }
    void cleanup() { closePlanRows(); }

    void gridAndQueryShareTheCurrentRow()
    {
        DBGrid grid;
        grid.setDataSource(q.get(), {{QStringLiteral("NAME"), QStringLiteral("Name"), 120}});
        QVERIFY(!grid.model()); // a grid not yet shown leaves its query unread
        grid.show();
        QCOMPARE(grid.columnWidth(0), 120);
        QCOMPARE(grid.currentIndex().row(), 0);
        q->last();
        QCOMPARE(grid.currentIndex().row(), 2);
        grid.setCurrentIndex(grid.model()->index(1, 0));
        QCOMPARE(q->recNo(), 1);
        q->setText(QStringLiteral("NAME"), QStringLiteral("B2"));
        grid.setCurrentIndex(grid.model()->index(0, 0));
        QCOMPARE(storedNames(), (QStringList{"A", "B2", "C"}));
    }

    void hiddenControlsLeaveADeferredQueryUnread()
    {
        RecordQuery r(db.get(), QStringLiteral("deferred"));
        r.setSql(QStringLiteral("select * from plan"));
        r.open(RecordQuery::Deferred);
        QWidget panel;
        auto *name = new QLineEdit(&panel);
        FieldBinder binder(&r);
        binder.bind(name, QStringLiteral("NAME"));
        QVERIFY(!r.isLoaded());
        panel.show();
        QVERIFY(r.isLoaded());
        QCOMPARE(name->text(), QStringLiteral("A"));
    }

    void typingIntoBoundControlsEdits()
    {
        qmtest::ScopedUi ui;
        QLineEdit name;
        QPlainTextEdit content;
        QCheckBox box;
        FieldBinder binder(q.get());
        binder.bind(&name, QStringLiteral("NAME"));
        binder.bind(&content, QStringLiteral("content"));
        QCOMPARE(name.text(), QStringLiteral("A"));
        q->next();
        QCOMPARE(name.text(), QStringLiteral("B"));
        QCOMPARE(q->state(), RecordQuery::Browse);
        QTest::keyClicks(&name, QStringLiteral("x"));
        QCOMPARE(q->state(), RecordQuery::Edit);
        QTest::keyClicks(&content, QStringLiteral("line"));
        QCOMPARE(q->text(QStringLiteral("CONTENT")), QStringLiteral("line"));
        q->next(); // posts
        QCOMPARE(name.text(), QStringLiteral("C"));
        QCOMPARE(content.toPlainText(), QString());
        QCOMPARE(storedNames(), (QStringList{"A", "Bx", "C"}));

        // On an empty query typing starts a new row.
        q->requery(QStringLiteral("select * from plan where 1=2"));
        QCOMPARE(name.text(), QString());
        QTest::keyClicks(&name, QStringLiteral("N"));
        QCOMPARE(q->state(), RecordQuery::Insert);

        // A check box writes true and false.
        RecordQuery a(db.get(), QStringLiteral("appointQuery"));
        a.requery(QStringLiteral("select * from appointment"));
        FieldBinder ab(&a);
        ab.bind(&box, QStringLiteral("ENABLE"));
        box.click();
        QCOMPARE(a.state(), RecordQuery::Insert);
        a.post();
        QCOMPARE(db->scalar(QStringLiteral("select enable from appointment")).toInt(), 1);
        QVERIFY(box.isChecked());
        QVERIFY(ui.ui.errors.isEmpty());
    }
    // A query shown in a grid or a form has its failures shown in the error box, with the
    // engine's own text; a handler its owner set stays in charge.
    void shownQueriesShowTheirFailures()
    {
        qmtest::ScopedUi ui;
        for (const bool ownHandler : {false, true}) {
            RecordQuery r(db.get(), QStringLiteral("deferred"));
            QStringList own;
            if (ownHandler)
                r.setErrorHandler([&own](const QString &message) { own << message; });
            r.setSql(QStringLiteral("select * from plan"));
            r.open(RecordQuery::Deferred);
            DBGrid grid;
            grid.setDataSource(&r);
            QLineEdit name;
            FieldBinder binder(&r);
            binder.bind(&name, QStringLiteral("NAME"));
            db->exec(QStringLiteral("alter table plan rename to plan_gone"));
            grid.show(); // reads the rows
            QVERIFY(r.isLoaded());
            QTRY_COMPARE(ui.ui.errors.size() + own.size(), 1);
            QCOMPARE(ui.ui.errors.size(), ownHandler ? 0 : 1);
            const QString shown = ownHandler ? own.first() : ui.ui.errors.first();
            QVERIFY2(shown.contains(QStringLiteral("no such table")), qPrintable(shown));
            QCOMPARE(grid.model()->rowCount(), 0);
            db->exec(QStringLiteral("alter table plan_gone rename to plan"));
            ui.ui.clear();
        }
    }
};

QTEST_MAIN(StoreWidgetsTest)
#include "test_storewidgets.moc"
