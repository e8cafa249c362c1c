#pragma once
// The reminder tick's decisions, without widgets: the due rule, the plan countdown,
// today's appointments and the timed alerts, worked out over the data module at a given
// moment. The controller (reminders.h) runs this once a second and shows the outcome.
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace qm {

class DataModule;
class Database;

// A row with date D and time T is due when today is after D, or when today is not
// before D and the time of day is not before T (a time of exactly now is due).
bool isDue(const QDate &date, const QTime &time, const QDateTime &now);

// The texts of the top panel's reminder lines.
QString countdownText(int days); // the plan countdown line
QString appointmentsText(int count); // the appointments line
QString alertsText(int count); // the alerts line

// One item the tick raised, as the alert window names it and Snooze puts it off.
struct RaisedItem {
    enum Kind { Appointment, Alert };
    Kind kind = Alert;
    qint64 rowid = 0;
    QString content;
    QDate date; // the moment it fell due: its own, or the one it was snoozed to
    QTime time;
    QString linkman, place; // an appointment's person and place
    // The row is still there after raising (an appointment, a repeating alert): a snooze
    // is kept beside it. A plain alert's row is gone and is put back by a snooze.
    bool kept = false;
};

// The alert window's line for an item: its time (with its date when not today), its
// content, and for an appointment with whom and where.
QString itemLine(const RaisedItem &item, const QDate &today);

// Puts each item off to the moment until (wall-clock): a plain alert comes back as a row
// at that moment, an appointment or a repeating alert keeps its own moment and is raised
// again at until. Items whose row was deleted meanwhile are passed over. Throws qm::Error.
void snoozeItems(Database &db, const QList<RaisedItem> &items, const QDateTime &until);

// The repeat rule kept beside a row of appointment or awake (empty rrule: no repeat).
struct RowRule {
    QString rrule;
    QString exdates;
};
RowRule ruleOfRow(Database &db, const QString &table, qint64 rowid);
// Stores a row's rule beside it (a row without an iCalendar UID gets one); an empty rule
// takes the repeat away. Throws qm::Error.
void setRuleOfRow(Database &db, const QString &table, qint64 rowid, const RowRule &rule);

struct TickOutcome {
    QString timeText; // timeLabel: the time of day in the long time format

    bool planDone = false; // the countdown step ran to its end
    int planDays = 0; // the countdown now in force (kept when no plan qualifies)

    bool appointmentsDone = false;
    int appointmentCount = 0; // today's appointments still switched on, before raising

    bool alertsDone = false;
    int alertCount = 0; // every alert, before raising

    QStringList raised; // contents raised in this tick: appointments first, in table order
    QList<RaisedItem> items; // the same items in full
    QStringList unreadable; // rows found unreadable in this tick, each told only once per run
    QString error; // what ended the tick early (an engine error); empty when it ran through
};

// The top panel's lines after a tick. A step that did not run to its end leaves its line
// as it was: its text here is empty.
struct TopPanelTexts {
    QString time, countdown, appointments, alerts;
};
TopPanelTexts topPanelTexts(const TickOutcome &out);

class ReminderRules {
public:
    explicit ReminderRules(DataModule *data);

    // Steps 2 to 4 of a tick at the moment now: the countdown, today's appointments
    // (due ones switched off) and the timed alerts (due ones deleted, and the alerts
    // panel's query reopened keeping a row the user is typing). A row whose date or time
    // cannot be read is passed over. An engine error ends the tick at that step; what was
    // raised before it is still in the outcome.
    TickOutcome tick(const QDateTime &now);

    int planDays() const { return planDays_; }

private:
    // Reading date and time texts is the costly part of a tick; each distinct text is
    // read once while the locale's formats stay the same.
    struct Cache {
        QString formats;
        // Short texts: std::string keeps them without allocating, and hashes them fast.
        std::unordered_map<std::string, QDate> dates;
        std::unordered_map<std::string, QTime> times;
        std::unordered_map<std::string, qint64> moments; // wall-clock ms, kUnreadable when unreadable
    };
    static constexpr qint64 kUnreadable = std::numeric_limits<qint64>::min();
    void syncCache();
    QDate date(const char *text, int size);
    QTime time(const char *text, int size);
    qint64 moment(const char *text, int size);

    // What the three tables hold, read again only when the database has changed (through
    // this connection, another one, or a file put in its place), so that a tick over
    // unchanged tables only compares numbers.
    struct Version {
        const void *connection = nullptr;
        qint64 changes = -1; // rows changed through this connection
        qint64 dataVersion = -1; // commits of other connections
        QByteArray files; // identity, size and time of the database file and its log
        QString formats;
        bool operator==(const Version &o) const
        {
            return connection == o.connection && changes == o.changes && dataVersion == o.dataVersion
                && files == o.files && formats == o.formats;
        }
    };
    struct Item {
        qint64 rowid;
        QDate date; // invalid when unreadable
        QTime time; // invalid when unreadable
    };
    struct Snoozed {
        bool appointment; // else an alert
        qint64 rowid;
        QDate date;
        QTime time;
    };
    struct Snapshot {
        Version version;
        bool plansRead = false, alertsRead = false;
        QDate appointmentsDay; // the day the appointments were read for
        std::vector<qint64> plans; // realize dates in table order, wall-clock ms
        std::vector<Item> appointments; // that day's, switched on
        std::vector<Item> alerts; // every row
        bool snoozesRead = false;
        std::vector<Snoozed> snoozes;
    };
    Version currentVersion() const;
    void readPlans(TickOutcome &out);
    void readAppointments(const QDate &today, TickOutcome &out);
    void readAlerts(TickOutcome &out);
    void readSnoozes();
    // Repeating appointments still dated before today (the program was not running on
    // their day) move on to their next occurrence from today on, without being raised.
    void advancePastAppointments(const QDate &today);

    void countdown(const QDateTime &now, TickOutcome &out);
    void appointments(const QDateTime &now, TickOutcome &out);
    void alerts(const QDateTime &now, TickOutcome &out);
    // Notes an unreadable row unless it was told before (the same row with the same texts).
    void unreadable(TickOutcome &out, const QString &key, const QString &message);

    DataModule *data_;
    int planDays_ = 0;
    Cache cache_;
    Snapshot snap_;
    QSet<QString> told_;
};

} // namespace qm
