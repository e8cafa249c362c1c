/*
 * Finds one exported symbol in a module file, located through modulePath() for the layout in
 * force.
 */
#include "moduleloader.h"
#include "programfolder.h"

#include <QLibrary>

namespace qm {

QFunctionPointer resolveModule(const QString &fileName, const char *symbol, QString *error)
{
    QLibrary module(modulePath(fileName));
    QFunctionPointer entry = module.resolve(symbol);
    if (!entry)
        *error = module.errorString();
    return entry;
}

} // namespace qm
