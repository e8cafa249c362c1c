#pragma once
// The browser module holds everything that links the web engine, so the program starts
// without it; it is loaded on first use and stays loaded (the engine cannot be unloaded).
#include <QString>
#include <QtGlobal>

namespace qm {

// An entry point of the browser module, or nullptr with the reason in *error.
QFunctionPointer resolveWebModule(const char *symbol, QString *error);

} // namespace qm
