// A messenger on its own, for tests that need a second computer: the real panel on
// port 8000, driven by lines on standard input, reporting on standard output.
//   in:  send <friend>\t<text>   desktop <friend>\t<text>    (\n in text = line break)
//   out: ready receiving=<0|1> name=<computer name>
//        entry: <text>   notice: <from>|<text>   message: <text>
#include "messengerpanel.h"
#include "programfolder.h"
#include "ui.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextBlock>
#include <cstdio>
#include <iostream>
#include <string>

namespace {
// Writes one line to standard output and flushes at once, so the test reading this process's pipe
// sees each report as soon as it is made rather than when a buffer fills.
void say(const QString &line)
{
    QString escaped = line;
    // Entries keep their line breaks as QChar::LineSeparator; printing each as the two characters
    // backslash and n keeps one entry on one output line, e.g. first, U+2028, second prints as
    // first\nsecond.
    escaped.replace(QChar::LineSeparator, QStringLiteral("\\n"));
    std::fprintf(stdout, "%s\n", escaped.toUtf8().constData());
    std::fflush(stdout);
}

// Both messages and errors come out with the same "message: " prefix.
class PrintingUi : public qm::RecordingUi {
public:
    void message(const QString &text) override { say(QStringLiteral("message: ") + text); }
    void error(const QString &text) override { say(QStringLiteral("message: ") + text); }
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The program folder is a fresh temporary one with an empty data folder, so every run starts
    // with no friends and leaves nothing behind.
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("data"));
    qm::setProgramDir(folder.path());
    PrintingUi ui;
    qm::Ui::install(&ui);

    // Binds the fixed messenger port rather than a free one, so a second peer in the same network
    // namespace finds it taken.
    qm::MessengerPanel panel(nullptr, qm::lan::kPort);
    panel.setDesktopNotifier([](const QString &from, const QString &text) {
        say(QStringLiteral("notice: ") + from + QLatin1Char('|') + text);
    });
    QObject::connect(&panel, &qm::MessengerPanel::entriesAdded, [&panel](int count) {
        // Walks back count blocks from the last one and prepends each, so the new entries print in
        // the order they were added; the isValid check stops early if the document holds fewer
        // blocks.
        QTextBlock b = panel.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->document()->lastBlock();
        QStringList lines;
        for (int i = 0; i < count && b.isValid(); ++i, b = b.previous())
            lines.prepend(b.text());
        for (const QString &l : lines)
            say(QStringLiteral("entry: ") + l);
    });

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string raw;
        // getline fails once the test closes this process's input, which ends the event loop and
        // lets main return.
        if (!std::getline(std::cin, raw)) {
            app.quit();
            return;
        }
        const QString line = QString::fromUtf8(raw.c_str());
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        QString text = rest.section(QLatin1Char('\t'), 1);
        text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        // The controls are filled as a user would fill them; an unknown command leaves them filled
        // and sends nothing.
        panel.findChild<QComboBox *>(QStringLiteral("ComboBox1"))->setEditText(rest.section(QLatin1Char('\t'), 0, 0));
        panel.findChild<QPlainTextEdit *>(QStringLiteral("Memo2"))->setPlainText(text);
        if (command == QLatin1String("send"))
            panel.send();
        else if (command == QLatin1String("desktop"))
            panel.sendToDesktop();
    });

    // Printed only once the panel exists; receiving=0 means the port was already taken.
    say(QStringLiteral("ready receiving=%1 name=%2")
            .arg(panel.endpoint()->isReceiving() ? 1 : 0)
            .arg(panel.computerName()));
    return app.exec();
}
