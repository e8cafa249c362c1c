#include "webmodule.h"
#include "moduleloader.h"
#include "programfolder.h"

#include <QCoreApplication>
#include <unistd.h>

namespace qm {

bool webEngineMayRun(QString *error)
{
    // As root the engine's sandbox aborts the whole program, losing what is being typed
    // elsewhere; refuse with the way out instead.
    if (::geteuid() == 0 && qEnvironmentVariableIntValue("QTWEBENGINE_DISABLE_SANDBOX") == 0) {
        *error = QCoreApplication::translate("qm",
            "the web engine does not run as root. Start Quillmate as a normal user, "
            "or set QTWEBENGINE_DISABLE_SANDBOX=1.");
        return false;
    }
    return true;
}

QFunctionPointer resolveWebModule(const char *symbol, QString *error)
{
    if (!webEngineMayRun(error))
        return nullptr;
    return resolveModule(QStringLiteral("libquillmate-browser.so"), symbol, error);
}

} // namespace qm
