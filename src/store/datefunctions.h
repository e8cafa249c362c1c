#pragma once
// SQL functions that let the program's SQL texts compare date texts as dates:
//   cdate(text)  the text read as a date (and time) with the locale's formats
//   now()        the present moment (qm::Clock)
//   today()      today at midnight
//   dayof(text)  the day of a date text at midnight, or null when it is not a date
// All four give whole seconds on one local time line, so they compare with = < >.
// cdate() of a text that cannot be read fails the statement with a clear message.
struct sqlite3;

namespace qm {

void registerDateFunctions(sqlite3 *db);

} // namespace qm
