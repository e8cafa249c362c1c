// The main window's menu column and its working panels: which button shows what, the
// panels made when first shown, and the record panels by kind.
#include "mainwindow.h"

#include "alertspanel.h"
#include "appointmentspanel.h"
#include "backupcommands.h"
#include "datamodule.h"
#include "error.h"
#include "helpandreader.h"
#include "mediaseam.h"
#include "messengerseam.h"
#include "notepaperwindow.h"
#include "painterwindow.h"
#include "panelheading.h"
#include "recordpanel.h"
#include "ui.h"
#include "websitenotespanel.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace qm {

namespace {

// The object name of a record kind's working panel, as the screens name it.
QString objectNameOf(RecordKind kind)
{
    // Link breaks out of the switch and shares Panel8, the website-notes panel's name, as does any
    // value the switch does not list.
    switch (kind) {
    case RecordKind::Plan:
        return QStringLiteral("Panel1");
    case RecordKind::Memo:
        return QStringLiteral("Panel2");
    case RecordKind::Diary:
        return QStringLiteral("Panel3");
    case RecordKind::Linkman:
        return QStringLiteral("Panel4");
    case RecordKind::Link:
        break;
    }
    return QStringLiteral("Panel8");
}

} // namespace

// The column of buttons: caption, the number in its object name, and what it does.
void MainWindow::addMenuButtons(QWidget *host, QVBoxLayout *column)
{
    // The number becomes the suffix of the button's object name, so 75 gives Button75; the numbers
    // do not follow the order of the captions.
    struct Item {
        const char *caption;
        int number;
        std::function<void()> effect;
    };
    // Each handler looks its panel up by name on every click, and panelNamed makes a waiting panel
    // on that first click.
    auto panel
        = [this](const char *name) { return [this, name] { showPanel(panelNamed(QString::fromLatin1(name))); }; };
    const QList<Item> items{
        {QT_TR_NOOP("Make Plan"), 1, panel("Panel1")},
        {QT_TR_NOOP("Memo"), 2, panel("Panel2")},
        {QT_TR_NOOP("Write Diary"), 3, panel("Panel3")},
        {QT_TR_NOOP("Address List"), 4, panel("Panel4")},
        {QT_TR_NOOP("Timing Alarm"), 5, [this] { openAlerts(); }},
        {QT_TR_NOOP("Emails"), 6, panel("Panel6")},
        {QT_TR_NOOP("My Appointment"), 7, [this] { openAppointments(); }},
        {QT_TR_NOOP("Website Note"), 8, panel("Panel8")},
        {QT_TR_NOOP("Web Browser"), 75, [this] { showBrowser(); }},
        {QT_TR_NOOP("My Entertainment"), 71, [this] { openLibrary(); }},
        {QT_TR_NOOP("LAN Message"), 72, [this] { openMessenger(); }},
        {QT_TR_NOOP("Voice Reading"), 77, [] { startReader(); }},
        {QT_TR_NOOP("Painter"), 11, [this] { openPainter(); }},
        {QT_TR_NOOP("Notepaper"), 12, [this] { openNotepaper(); }},
        {QT_TR_NOOP("Data Backup"), 10,
            [this] {
                // Backup and restore need the data module; without one, the click does nothing.
                if (data_)
                    backupCommand(data_);
            }},
        {QT_TR_NOOP("Data Restore"), 76,
            [this] {
                if (data_)
                    restoreCommand(data_);
            }},
        {QT_TR_NOOP("Help"), 94, [this] { openHelp([this](const QUrl &manual) { openInBrowser(manual); }); }},
        {QT_TR_NOOP("Exit"), 13, [this] { close(); }},
    };
    // Each connection uses this as its context, so the handlers stop being called once the window
    // is destroyed.
    for (const Item &item : items) {
        auto *b = new QPushButton(tr(item.caption), host);
        b->setObjectName(QStringLiteral("Button%1").arg(item.number));
        b->setFixedSize(130, 25);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, item.effect);
        column->addWidget(b);
    }
}

// On the first call, panelNamed runs the Panel5 maker from addLazyPanels, which sets alertsPanel_.
// If that maker fails, alertsPanel_ stays null and only the placeholder shows.
void MainWindow::openAlerts()
{
    showPanel(panelNamed(QStringLiteral("Panel5")));
    if (alertsPanel_)
        alertsPanel_->openFromMenu(); // pickers to now; the record is left alone
}

void MainWindow::openAppointments()
{
    showPanel(panelNamed(QStringLiteral("Panel7")));
    if (appointmentsPanel_)
        appointmentsPanel_->openFromMenu();
}

void MainWindow::openLibrary()
{
    showPanel(panelNamed(QStringLiteral("Panel12")));
    if (library_)
        library_->preloadPlayer();
}

void MainWindow::openMessenger()
{
    finishStart();
    // Panel13 is normally made already by addMessengerPanel; if that failed, its maker was kept,
    // so panelNamed tries it again here.
    showPanel(panelNamed(QStringLiteral("Panel13")));
    if (lanPanel_)
        lanPanel_->focusInput();
}

// The painter and the notepaper are made on first use and then live hidden: building
// them at start-up would only slow every start.
void MainWindow::openPainter()
{
    // Both windows are made with no parent, so they are separate top-level windows, made once and
    // shown again on later clicks.
    if (!painterWindow_)
        painterWindow_ = new PainterWindow();
    painterWindow_->show();
    painterWindow_->raise();
    painterWindow_->activateWindow();
}

void MainWindow::openNotepaper()
{
    if (!notepaperWindow_)
        notepaperWindow_ = new NotepaperWindow();
    notepaperWindow_->showNotepaper();
}

// A placeholder with only the heading, carrying the panel's object name so that panelNamed and
// replacePanel find it before the real panel exists.
QWidget *MainWindow::placeholderPanel(const QString &name, const QString &text)
{
    auto *panel = new QWidget(panels_);
    panel->setObjectName(name);
    auto *l = new QVBoxLayout(panel);
    l->addWidget(panelHeading(text, panel));
    l->addStretch();
    return panel;
}

void MainWindow::buildPanels()
{
    // The plans panel is in front at start; the others are made when first shown.
    for (RecordKind kind : allRecordKinds()) {
        const QString name = objectNameOf(kind);
        // The plans panel is made at once and gets no maker, so it is never replaced.
        if (kind == RecordKind::Plan) {
            panels_->addWidget(makeRecordPanel(kind));
            continue;
        }
        panels_->addWidget(placeholderPanel(name, recordPanelTraits(kind).heading));
        // This maker gives no error text and always returns a panel, so a record panel replaces
        // its placeholder on its first show, with its search dates set to today.
        lazyPanels_.insert(name, {QString(), [this, kind](QString *) {
                                      RecordPanel *p = makeRecordPanel(kind);
                                      p->setSearchDates(QDate::currentDate());
                                      return p;
                                  }});
    }
    // These placeholders hold the places in the stack that the makers in addLazyPanels,
    // addModulePanels and addMessengerPanel later take over through replacePanel.
    panels_->addWidget(placeholderPanel(QStringLiteral("Panel5"), tr("Timing alarm")));
    panels_->addWidget(placeholderPanel(QStringLiteral("Panel6"), tr("Emails")));
    panels_->addWidget(placeholderPanel(QStringLiteral("Panel7"), tr("My Appointment")));
    panels_->addWidget(placeholderPanel(QStringLiteral("Panel8"), tr("Website Note")));
    panels_->addWidget(placeholderPanel(QStringLiteral("Panel12"), tr("My Entertainment")));
    panels_->addWidget(placeholderPanel(QStringLiteral("Panel13"), tr("LAN Message")));
}

// The panels of the program itself, made when first shown once the data module exists.
void MainWindow::addLazyPanels()
{
    // Each maker stores the new panel in its member as it returns it, so the menu's open functions
    // can reach it; the Panel8 maker reads data_->linksQuery without a check.
    lazyPanels_.insert(QStringLiteral("Panel5"),
        {QString(), [this](QString *) { return alertsPanel_ = new AlertsPanel(data_, reminders_, panels_); }});
    lazyPanels_.insert(QStringLiteral("Panel7"),
        {QString(), [this](QString *) { return appointmentsPanel_ = new AppointmentsPanel(data_, panels_); }});
    lazyPanels_.insert(QStringLiteral("Panel8"), {QString(), [this](QString *) {
                                                      auto *notes = new WebsiteNotesPanel(data_->linksQuery, panels_);
                                                      connect(notes, &WebsiteNotesPanel::openRequested, this,
                                                          &MainWindow::openInBrowser);
                                                      return notes;
                                                  }});
}

// Whether the old panel is current is read first, since removing it changes the current widget.
// The new panel goes in at the old one's index before the old one is removed, so the order is
// kept: for an old panel at 3, the new one takes 3 and the old one moves to 4 until it is removed.
void MainWindow::replacePanel(const QString &name, QWidget *panel)
{
    QWidget *old = panels_->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
    const int index = panels_->indexOf(old);
    const bool current = panels_->currentWidget() == old;
    panels_->insertWidget(index, panel);
    panels_->removeWidget(old);
    // The old panel is deleted as well as removed, so a later findChild by the same name finds
    // only the new panel.
    delete old;
    if (current)
        panels_->setCurrentWidget(panel);
}

// Returns true when no maker is waiting, either because the panel was made before or because it
// never had one. On failure the maker stays in lazyPanels_, so the next request tries again.
bool MainWindow::makeLazyPanel(const QString &name, QString *error)
{
    const auto lazy = lazyPanels_.find(name);
    if (lazy == lazyPanels_.end())
        return true;
    QWidget *panel = lazy->make(error);
    if (!panel)
        return false;
    lazyPanels_.remove(name);
    replacePanel(name, panel);
    return true;
}

QWidget *MainWindow::panelNamed(const QString &name)
{
    QString error;
    // An error shows only when the maker wrote one. The panel's description is read from its
    // entry, which is still in lazyPanels_ because a failed maker is kept. After a failure, the
    // placeholder is returned.
    if (!makeLazyPanel(name, &error) && !error.isEmpty())
        Ui::instance().error(tr("The %1 cannot be opened: %2").arg(lazyPanels_.value(name).what, error));
    return panels_->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
}

RecordPanel *MainWindow::makeRecordPanel(RecordKind kind)
{
    // Each panel is recorded by kind so that recordPanel can find it; a second call for the same
    // kind replaces the stored pointer.
    auto *p = new RecordPanel(kind, panels_);
    recordPanels_[kind] = p;
    // The query is set only when a data module exists, because recordQuery reads data_ without a
    // check.
    if (data_)
        p->setQuery(recordQuery(kind));
    return p;
}

RecordQuery *MainWindow::recordQuery(RecordKind kind) const
{
    // Link, and any kind not listed, has no record query and gives null.
    switch (kind) {
    case RecordKind::Plan:
        return data_->planQuery;
    case RecordKind::Memo:
        return data_->memoQuery;
    case RecordKind::Diary:
        return data_->diaryQuery;
    case RecordKind::Linkman:
        return data_->linkmanQuery;
    case RecordKind::Link:
        break;
    }
    return nullptr;
}

// The countdown line opens the last plan in its dialog, as the plan panel's Edit does.
void MainWindow::openLastPlan()
{
    RecordPanel *plans = recordPanel(RecordKind::Plan);
    // When guarded reports that moving to the last row failed, the edit dialog is not opened.
    if (!guarded([plans] { plans->query()->last(); }))
        return;
    plans->edit();
}

RecordPanel *MainWindow::recordPanel(RecordKind kind)
{
    // panelNamed first makes the kind's panel if it is still waiting, so recordPanels_ holds it
    // afterwards; the result is null for a kind never made as a record panel.
    panelNamed(objectNameOf(kind));
    const auto made = recordPanels_.find(kind);
    return made == recordPanels_.end() ? nullptr : made->second;
}

void MainWindow::showPanel(QWidget *panel)
{
    // The browser overlay is hidden on every call, even when panel is null, so any menu button
    // brings the panels back in front.
    browserOverlay_->hide();
    if (panel)
        panels_->setCurrentWidget(panel);
}

QWidget *MainWindow::currentPanel() const { return panels_->currentWidget(); }

} // namespace qm
