#pragma once
// The play-list advance: after a piece ends, which row of the list plays next.
#include <QString>
#include <QStringList>

namespace qm {

class Database;
class RecordQuery;

// A list with a current row, as the advance reads it: the rows are read, never moved
// over, so a long list costs a read of names and not a walk of the grid.
class PlayList {
public:
    virtual ~PlayList() = default;
    virtual int count() const = 0; // 0 when closed
    // The current row; count() when past the last row.
    virtual int current() const = 0;
    virtual QString fileNameAt(int row) const = 0; // that row's fname
};

// The row that plays after the piece on the current row ended, or -1 when nothing plays.
// The search starts at the row after the current one. It wraps to the first row only
// while it is passing over rows that cannot be played, so a list whose last row played
// ends there; and it gives up after a whole pass over the list finds nothing playable.
int nextPlayableRow(const PlayList &list);

// The library query as a play list (its current row is the grid's current row). Names
// are read a few thousand rows at a time, in one statement each.
class QueryPlayList : public PlayList {
public:
    QueryPlayList(RecordQuery *query, Database *db) : query_(query), db_(db) { }
    int count() const override;
    int current() const override;
    QString fileNameAt(int row) const override;

private:
    void readNames(int from) const;

    RecordQuery *query_;
    Database *db_;
    mutable int namesFrom_ = 0;
    mutable QStringList names_;
};

} // namespace qm
