#pragma once
// A picture decoded on a worker thread, handed back to the window that asked for it.
#include <QImage>
#include <QString>
#include <functional>

namespace qm {

// What a decode on a worker thread hands back: the picture or the error, and a warning
// when the picture was only partly read.
struct PictureResult {
    QImage picture;
    QString error, warning;
};

// Runs read, which may throw qm::Error and may set a warning, and keeps its outcome.
PictureResult catchingErrors(const std::function<QImage(QString *warning)> &read);

// What the user is told about a warning of the decoder.
QString partlyReadMessage(const QString &warning);

} // namespace qm
