#include "ui.h"
#include "error.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <cstdio>

namespace qm {

namespace {
DialogUi g_dialogs;
Ui *g_ui = nullptr;

QWidget *parentWindow() { return QApplication::activeWindow(); }
} // namespace

Ui &Ui::instance() { return g_ui ? *g_ui : g_dialogs; }
void Ui::install(Ui *ui) { g_ui = ui; }

namespace {
QPointer<QStatusBar> g_statusBar;
constexpr int kStatusMillis = 5000;
} // namespace

void Ui::setStatusBar(QStatusBar *bar) { g_statusBar = bar; }

void Ui::status(const QString &text)
{
    if (g_statusBar)
        g_statusBar->showMessage(text, kStatusMillis);
}

bool DialogUi::toStderr() { return qEnvironmentVariable("QUILLMATE_MESSAGES") == QLatin1String("stderr"); }

void DialogUi::message(const QString &text)
{
    if (toStderr()) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, kAppTitle, text, QMessageBox::Ok, parentWindow());
    box.exec();
}

void DialogUi::error(const QString &text)
{
    if (toStderr()) {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
        return;
    }
    QMessageBox box(QMessageBox::Critical, kAppTitle, text, QMessageBox::Ok, parentWindow());
    box.exec();
}

bool DialogUi::confirm(const QString &caption, const QString &text)
{
    if (toStderr()) {
        std::fprintf(stderr, "question: %s\n", qPrintable(text));
        return false;
    }
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, parentWindow());
    QPushButton *yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

QString DialogUi::openFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return toStderr() ? QString() : QFileDialog::getOpenFileName(parentWindow(), caption, dir, filter);
}

QString DialogUi::saveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return toStderr() ? QString() : QFileDialog::getSaveFileName(parentWindow(), caption, dir, filter);
}

QString DialogUi::saveFileNameAs(const QString &caption, const QString &dir, const QString &filter,
    const QString &defaultSuffix)
{
    if (toStderr())
        return QString();
    QFileDialog dialog(parentWindow(), caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString DialogUi::existingDirectory(const QString &caption, const QString &dir)
{
    return toStderr() ? QString() : QFileDialog::getExistingDirectory(parentWindow(), caption, dir);
}

void showMessage(const QString &text) { Ui::instance().message(text); }
void showStatus(const QString &text) { Ui::instance().status(text); }
bool confirmDelete(const QString &text) { return Ui::instance().confirm(QStringLiteral("Warning"), text); }
void showError(const QString &text) { Ui::instance().error(text); }

} // namespace qm
