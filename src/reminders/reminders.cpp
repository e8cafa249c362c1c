#include "reminders.h"
#include "alertwindow.h"
#include "clock.h"
#include "countdownwindow.h"
#include "datamodule.h"
#include "error.h"
#include "logindpoweroff.h"
#include "ui.h"

#include <QLabel>

namespace qm {

void showTickIn(const TickOutcome &outcome, QLabel *time, QLabel *countdown, QLabel *appointments, QLabel *alerts)
{
    const TopPanelTexts texts = topPanelTexts(outcome);
    const std::pair<QLabel *, QString> lines[]{{time, texts.time}, {countdown, texts.countdown},
        {appointments, texts.appointments}, {alerts, texts.alerts}};
    for (const auto &[label, text] : lines)
        if (!text.isEmpty())
            label->setText(text);
}

Reminders::Reminders(DataModule *data, std::function<bool()> postEdits, std::function<void()> endProgram,
    QWidget *window, PowerOff *powerOff)
    : QObject(window), data_(data), postEdits_(std::move(postEdits)), endProgram_(std::move(endProgram)),
      window_(window), powerOff_(powerOff), rules_(data)
{
    setObjectName(QStringLiteral("Reminders"));
    if (!powerOff_) {
        ownPowerOff_ = std::make_unique<LogindPowerOff>();
        powerOff_ = ownPowerOff_.get();
    }
}

Reminders::~Reminders() { delete alertWindow_; }

AlertWindow *Reminders::alertWindow() const
{
    if (!alertWindow_) {
        alertWindow_ = new AlertWindow(nullptr);
        alertWindow_->setSnoozer(
            [this](const QList<RaisedItem> &items, const QDateTime &until) { return snooze(items, until); });
    }
    return alertWindow_;
}

CountdownWindow *Reminders::countdownWindow() const { return frmShut_; }

void Reminders::armShutdown(const QDateTime &at) { schedule_.arm(at); }
void Reminders::setShutdownMoment(const QDateTime &at) { schedule_.setMoment(at); }
void Reminders::cancelShutdown() { schedule_.cancel(); }

void Reminders::tick()
{
    if (poweringOff_ || (data_ && data_->isBeingReplaced()))
        return;
    // 1. The scheduled power-off. The schedule is off before the window opens, so the
    // ticks that run while it is open do the rest only.
    if (schedule_.takeDue(Clock::now())) {
        Q_EMIT shutdownStarted();
        auto *shut = new CountdownWindow([this] { performPowerOff(); }, window_);
        frmShut_ = shut;
        shut->exec();
        delete shut;
        if (poweringOff_)
            return;
    }
    // 2 to 4: the countdown, today's appointments, the alerts.
    const QDateTime now = Clock::now();
    const TickOutcome out = rules_.tick(now);
    Q_EMIT ticked(out);
    for (const RaisedItem &item : out.items)
        alertWindow()->appendItem(item, now.date());
    // 5. The alert window stays up while it has something to say.
    if (alertWindow_ && !alertWindow_->alertText().isEmpty())
        alertWindow_->showAlert();
    report(out);
}

bool Reminders::snooze(const QList<RaisedItem> &items, const QDateTime &until) const
{
    return guarded([&] {
        snoozeItems(data_->database, items, until);
        // A plain alert is back as a row: the panel lists it again.
        if (std::any_of(items.cbegin(), items.cend(), [](const RaisedItem &i) { return !i.kept; }))
            data_->awakeQuery->reopenKeepingPending();
    });
}

void Reminders::report(const TickOutcome &out)
{
    if (!out.unreadable.isEmpty()) {
        QString text;
        if (out.unreadable.size() == 1) {
            text = out.unreadable.first() + tr(" It is passed over until it is corrected.");
        } else {
            const int shown = std::min<int>(int(out.unreadable.size()), 10);
            text = tr("Some reminders cannot be read and are passed over until they are corrected:\n")
                + out.unreadable.mid(0, shown).join(u'\n');
            if (out.unreadable.size() > shown)
                text += tr("\n... and %1 more.").arg(out.unreadable.size() - shown);
        }
        reports_.append({false, text});
    }
    if (out.error.isEmpty()) {
        lastError_.clear();
    } else if (out.error != lastError_) {
        lastError_ = out.error;
        reports_.append({true, out.error});
    }
    flushReports();
}

void Reminders::flushReports()
{
    if (reporting_)
        return; // the box on screen shows the rest when it closes
    reporting_ = true;
    while (!reports_.isEmpty()) {
        const Report r = reports_.takeFirst();
        if (r.error)
            showError(r.text);
        else
            showMessage(r.text);
    }
    reporting_ = false;
}

void Reminders::performPowerOff()
{
    // Pending edits are posted first, without quitting; a refused post keeps the program,
    // and the computer, running so that the row can be mended.
    if (postEdits_ && !postEdits_())
        return;
    // The program ends only once the system has accepted: when it refuses (polkit, an
    // inhibitor, other sessions, no system bus) its reason is shown and every reminder
    // stays in place.
    if (!guarded([this] { powerOff_->powerOff(); }))
        return;
    poweringOff_ = true;
    if (endProgram_)
        endProgram_();
}

} // namespace qm
