#pragma once
// What the window shows of a receive run, on the window's thread: the rows stored so far
// and, at the end, the account received last.
namespace qm {

class RecordQuery;

// Shows the rows the run added: read after the ones shown, a page at most; a list being
// browsed keeps its current row. Failures are shown, never thrown.
void showStoredMail(RecordQuery *list);
// Makes row current, unless the user is editing an account (row -1: nothing).
void showReceivedAccount(RecordQuery *accounts, int row);

} // namespace qm
