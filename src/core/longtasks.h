#pragma once
// Long runs that other actions must not overlap (a mail receive run, a folder scan).
// A run registers itself for its lifetime; backup and restore ask whether one is under way.
#include <QStringList>

namespace qm {

class LongTasks {
public:
    // What the user is told while a run of this kind is under way, e.g. "Mail is being received."
    explicit LongTasks(const QString &what) : what_(what) { running().append(what_); }
    ~LongTasks() { running().removeOne(what_); }
    LongTasks(const LongTasks &) = delete;
    LongTasks &operator=(const LongTasks &) = delete;

    // The first run under way, or an empty text when none is.
    static QString current() { return running().isEmpty() ? QString() : running().first(); }

private:
    static QStringList &running()
    {
        static QStringList list;
        return list;
    }
    QString what_;
};

} // namespace qm
