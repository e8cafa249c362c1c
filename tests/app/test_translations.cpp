// The interface in the user's language, through the real main window. Each start runs in
// a process of its own under the environment CTest gives it (LANG and LANGUAGE), as a
// session starts the program: Chinese under zh_CN, and under en_GB not one Chinese
// character outside the user's own data.
#include "datamodule.h"
#include "dbgrid.h"
#include "linkedmodules.h"
#include "mainwindowfixture.h"
#include "recordgridmodel.h"
#include "testsupport.h"
#include "translations.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace qm;

namespace {

bool hasHan(const QString &text)
{
    for (uint c : text.toUcs4())
        if ((c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)
            || (c >= 0x20000 && c <= 0x3FFFF))
            return true;
    return false;
}

// What a view shows that is the program's own: its headers, and the items of views that
// are not grids of the user's records.
void viewTexts(QAbstractItemView *view, QStringList &out)
{
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    for (int c = 0; c < model->columnCount(); ++c)
        out << model->headerData(c, Qt::Horizontal).toString();
    if (qobject_cast<RecordGridModel *>(model) || qobject_cast<DBGrid *>(view))
        return;
    QList<QModelIndex> pending{QModelIndex()};
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeFirst();
        for (int r = 0; r < model->rowCount(parent) && r < 200; ++r) {
            const QModelIndex item = model->index(r, 0, parent);
            out << item.data().toString() << item.data(Qt::ToolTipRole).toString();
            pending << item;
        }
    }
}

// Every text a widget shows of its own, "objectName: text".
QStringList shownTexts(QWidget *root)
{
    QStringList out;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        QStringList texts{w->windowTitle(), w->toolTip(), w->statusTip(), w->whatsThis()};
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        if (auto *edit = qobject_cast<QLineEdit *>(w); edit && !edit->isReadOnly())
            texts << edit->placeholderText();
        if (auto *box = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
        if (auto *group = qobject_cast<QGroupBox *>(w))
            texts << group->title();
        if (auto *tabs = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i) << tabs->tabToolTip(i);
        if (auto *view = qobject_cast<QAbstractItemView *>(w))
            viewTexts(view, texts);
        for (QAction *a : w->actions())
            texts << a->text() << a->toolTip() << a->iconText();
        for (const QString &t : std::as_const(texts))
            if (!t.isEmpty())
                out << w->objectName() + QStringLiteral(": ") + t;
    }
    return out;
}

void click(QWidget *w, const char *name)
{
    auto *button = w->findChild<QPushButton *>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The user's own data in Chinese: a plan and a contact whose kind is a stored value.
void chineseData(DataModule &data)
{
    data.database.exec(QStringLiteral("insert into plan (NAME, AUTHOR, CONTENT) values ('周计划', '李明', '写报告')"));
    data.database.exec(QStringLiteral("insert into linkman (NAME, KIND) values ('王芳', '家人')"));
    for (RecordQuery *q : data.queries())
        q->reopen();
}

} // namespace

class TranslationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { linkModulesIn(); }

    void chooseLanguage_data()
    {
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("zh-CN") << QStringList{"zh-CN"} << "zh_CN";
        QTest::newRow("zh-Hans-CN") << QStringList{"zh-Hans-CN", "zh-CN", "zh"} << "zh_CN";
        QTest::newRow("POSIX name") << QStringList{"zh_CN.UTF-8"} << "zh_CN";
        QTest::newRow("British English") << QStringList{"en-GB"} << "en";
        QTest::newRow("English before Chinese") << QStringList{"en-US", "zh-CN"} << "en";
        QTest::newRow("German, then Chinese") << QStringList{"de-DE", "zh-CN"} << "zh_CN";
        QTest::newRow("German only") << QStringList{"de-DE", "de"} << "en";
        QTest::newRow("C") << QStringList{"C"} << "en";
        QTest::newRow("none") << QStringList{} << "en";
    }
    void chooseLanguage()
    {
        QFETCH(QStringList, uiLanguages);
        QFETCH(QString, chosen);
        QCOMPARE(qm::chooseLanguage(uiLanguages), chosen);
    }

    // LANG=zh_CN.UTF-8 LANGUAGE=zh_CN: menus, buttons, labels and the modules' panels in
    // Chinese, Qt's own dialogs too; stored kinds shown as they are.
    void chineseStart()
    {
        QVERIFY2(QLocale::system().uiLanguages().value(0).startsWith(QLatin1String("zh")),
            "run under LANG=zh_CN.UTF-8 LANGUAGE=zh_CN");
        QCOMPARE(installUserLanguage(), QStringLiteral("zh_CN"));
        qmtest::ShownMainWindow shown(chineseData);
        MainWindow &w = shown.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("我的办公室"));
        QCOMPARE(qmtest::child<QPushButton>(&w, "Button1")->text(), QStringLiteral("制定计划"));
        QCOMPARE(qmtest::child<QPushButton>(&w, "Button13")->text(), QStringLiteral("退出"));
        QCOMPARE(qmtest::child<QLabel>(&w, "Label15")->text(), QStringLiteral("隐藏菜单"));
        QCOMPARE(qmtest::child<QLabel>(&w, "Image1")->toolTip(), QStringLiteral("显示/隐藏菜单"));
        QCOMPARE(qmtest::child<QLabel>(&w, "Label8")->text(), QStringLiteral("今天您有 0 个约会"));
        QCOMPARE(qmtest::child<QPushButton>(&w, "Button16")->text(), QStringLiteral("添加"));
        // The address book: headers translated, the stored kind shown as it is stored.
        click(&w, "Button4");
        auto *grid = qmtest::child<DBGrid>(&w, "DBGrid4");
        QCOMPARE(grid->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("类别"));
        QCOMPARE(grid->model()->index(0, 7).data().toString(), QStringLiteral("家人"));
        // The e-mail panel comes from a module loaded on first use.
        click(&w, "Button6");
        QCOMPARE(w.currentPanel()->objectName(), QStringLiteral("Panel6"));
        QStringList panelTexts = shownTexts(w.currentPanel());
        QVERIFY2(panelTexts.filter(QStringLiteral("收件箱")).size() > 0, qPrintable(panelTexts.join('\n')));
        // Qt's own catalogue: the standard buttons.
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    }

    // LANG=en_GB.UTF-8 LANGUAGE=en_GB: English everywhere, every panel and window shown,
    // while the user's Chinese data stays as typed.
    void englishStart()
    {
        QVERIFY2(QLocale::system().uiLanguages().value(0).startsWith(QLatin1String("en")),
            "run under LANG=en_GB.UTF-8 LANGUAGE=en_GB");
        QCOMPARE(installUserLanguage(), QStringLiteral("en"));
        qmtest::ShownMainWindow shown(chineseData);
        MainWindow &w = shown.window;
        QCOMPARE(qmtest::child<QLabel>(&w, "Label8")->text(), QStringLiteral("Today you have 0 appointments"));
        for (const char *button : {"Button2", "Button3", "Button4", "Button5", "Button6", "Button7", "Button8",
                 "Button71", "Button72", "Button1", "Button11", "Button12"})
            click(&w, button);
        auto *grid = qmtest::child<DBGrid>(&w, "DBGrid4");
        QCOMPARE(grid->model()->index(0, 7).data().toString(), QStringLiteral("Family"));
        QCOMPARE(qmtest::child<DBGrid>(&w, "DBGrid1")->model()->index(0, 0).data().toString(),
            QStringLiteral("周计划"));
        QStringList chinese;
        for (QWidget *top : QApplication::topLevelWidgets())
            for (const QString &text : shownTexts(top))
                if (hasHan(text))
                    chinese << top->objectName() + QStringLiteral(" > ") + text;
        QVERIFY2(chinese.isEmpty(), qPrintable(chinese.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TranslationsTest)
#include "test_translations.moc"
