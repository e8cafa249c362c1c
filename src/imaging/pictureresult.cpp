/*
 * Wraps a decoding call into a PictureResult: the picture or the caught qm::Error's text, plus the
 * decoder's warning.
 */
#include "pictureresult.h"

#include "error.h"

#include <QCoreApplication>

namespace qm {

PictureResult catchingErrors(const std::function<QImage(QString *warning)> &read)
{
    PictureResult r;
    try {
        // Only qm::Error is caught; any other exception propagates.
        r.picture = read(&r.warning);
    } catch (const Error &e) {
        r.error = e.message();
    }
    return r;
}

QString partlyReadMessage(const QString &warning)
{
    return QCoreApplication::translate("qm", "The picture was only partly read: %1").arg(warning);
}

} // namespace qm
