#pragma once
// The play-list advance: after a piece ends, which row of the list plays next.
#include <QString>

namespace qm {

class RecordQuery;

// A list with a current row, as the advance walks it.
class PlayCursor {
public:
    virtual ~PlayCursor() = default;
    // Past the last row (or closed, or empty).
    virtual bool atEnd() const = 0;
    // To the next row; from the last row this goes past the end.
    virtual void next() = 0;
    virtual void first() = 0;
    virtual QString fileName() const = 0; // the current row's fname
};

// Moves list to the row that plays after the piece on its current row ended, and
// returns true; false when nothing plays. The search starts at the row after the current
// one. It wraps to the first row only while it is passing over rows that cannot be
// played, so a list whose last row played ends there; and it gives up after a whole pass
// over the list finds nothing playable.
bool advanceToNextPlayable(PlayCursor &list);

// The library query as a play list (its current row is the grid's current row).
class QueryPlayCursor : public PlayCursor {
public:
    explicit QueryPlayCursor(RecordQuery *query) : query_(query) { }
    bool atEnd() const override;
    void next() override;
    void first() override;
    QString fileName() const override;

private:
    RecordQuery *query_;
};

} // namespace qm
