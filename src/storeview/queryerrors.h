#pragma once
// The window side of a query's failures that no caller can catch (see RecordQuery's
// error handler): the grids and forms showing a query show them in the error box.
namespace qm {

class RecordQuery;

// Sets the query's error handler to the error box, unless its owner set one already.
void showQueryErrors(RecordQuery *query);

} // namespace qm
