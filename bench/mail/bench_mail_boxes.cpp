// Switching the e-mail panel between the Receive Box and the Send Box over 5,000 mails of
// about 160 MB (bodies of 4 to 200 KB, a tenth of them sent), as a user's mailbox grows.
// The figure is the window's stall per switch, beside the same switch with the bodies read
// with every page of the list (as before they were left out) and without the index on the
// mail's kind (every row read to find its kind) in the same run; the target is 50 ms.
#include "benchutil.h"
#include "datamodule.h"
#include "mailpanel.h"
#include "testsupport.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTabWidget>
#include <cstdio>

using namespace qm;

namespace {

void fillMailboxes(Database &db, int mails)
{
    QRandomGenerator random(7);
    db.exec(QStringLiteral("begin"));
    for (int i = 0; i < mails; ++i) {
        const int kb = i % 50 == 0 ? 200 : 4 + int(random.bounded(52));
        const QString body = QStringLiteral("Line %1 of a mail about the quarterly figures, with some words.\r\n")
                                 .arg(i)
                                 .repeated(kb * 1024 / 64);
        db.exec(QStringLiteral("insert into mail (\"from\", \"to\", subject, content, kind) values (?, ?, ?, ?, ?)"),
            {QStringLiteral("Sender %1 <s%1@example.org>").arg(i % 300), QStringLiteral("me@example.org"),
                QStringLiteral("Subject %1").arg(i), body, i % 10 == 0 ? QStringLiteral("1") : QStringLiteral("0")});
    }
    db.exec(QStringLiteral("commit"));
}

// The median stall of a switch to each box, in milliseconds.
std::pair<double, double> switchTimes(MailPanel &panel)
{
    auto *pages = panel.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    std::vector<double> toSend, toReceive;
    for (int round = 0; round < 7; ++round) {
        for (int page : {1, 0}) {
            QElapsedTimer clock;
            clock.start();
            pages->setCurrentIndex(page);
            QCoreApplication::processEvents();
            (page ? toSend : toReceive).push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    return {qmbench::median(toSend), qmbench::median(toReceive)};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qmtest::TempProgramFolder folder;
    qmtest::ScopedUi ui;
    const int mails = 5000;
    {
        Database db;
        db.open(folder.databasePath());
        fillMailboxes(db, mails);
    }
    const double mb = QFileInfo(folder.databasePath()).size() / 1048576.0;
    std::printf("%d mails, database %.0f MB\n", mails, mb);
    DataModule data(folder.databasePath());
    MailPanel panel(&data);
    panel.resize(900, 600);
    panel.show();
    QCoreApplication::processEvents();
    const auto withIndex = switchTimes(panel);
    // As the lists read before: every page with the mails' bodies.
    data.mailQuery->setDeferredColumns({});
    const auto withBodies = switchTimes(panel);
    data.mailQuery->setDeferredColumns({QStringLiteral("CONTENT")});
    data.database.exec(QStringLiteral("drop index mail_kind"));
    data.database.exec(QStringLiteral("pragma shrink_memory"));
    const auto without = switchTimes(panel);
    std::printf("switch to the Send Box:    %7.1f ms   (bodies read with the list %7.1f ms; without the index "
                "%7.1f ms; target 50 ms)\n",
        withIndex.first, withBodies.first, without.first);
    std::printf("switch to the Receive Box: %7.1f ms   (bodies read with the list %7.1f ms; without the index "
                "%7.1f ms; target 50 ms)\n",
        withIndex.second, withBodies.second, without.second);
    return 0;
}
