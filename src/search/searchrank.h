#pragma once
// Functions the search's queries use on their connection, beside FTS5's own.
struct sqlite3;

namespace qm {

// Makes qm_rank(table) known on a connection (once per connection): bm25 with every term
// weighing the same. Lower is better, as FTS5's rank. False when FTS5 is not there.
bool registerSearchRank(sqlite3 *db);

} // namespace qm
