#pragma once
// The browser module holds everything that links the web engine, so the program starts
// without it; it is loaded on first use and stays loaded (the engine cannot be unloaded).
#include <QString>
#include <QtGlobal>

namespace qm {

// Whether the web engine can run in this process: false with the reason in *error (as
// root without QTWEBENGINE_DISABLE_SANDBOX the engine's sandbox would abort the program).
bool webEngineMayRun(QString *error);

// An entry point of the browser module, or nullptr with the reason in *error.
QFunctionPointer resolveWebModule(const char *symbol, QString *error);

} // namespace qm
