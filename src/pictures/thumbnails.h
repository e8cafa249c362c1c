#pragma once
// The picture viewer's rules: which files it shows, where each thumbnail goes, and the
// decoding of thumbnails at reduced size on worker threads.
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

namespace qm {

// The pictures folder of the program ("pic" in the program's folder).
QString pictureFolder();

// The files of the folder whose names end in ".jpg" (in any case), by name, readable or not;
// folders are skipped.
QStringList listPictureFiles(const QString &folder);

// Place of thumbnail i: four columns at 10, 130, 250, 370 and rows 120 apart, 100 x 100.
QRect thumbnailPlace(int i);
constexpr int kThumbnailSide = 100;

// The whole picture stretched to 100 x 100, decoded at the smallest scale that still covers it.
QImage decodeThumbnail(const QString &path);

struct ThumbnailResult {
    QImage image;
    QString error; // the decoder's reason when image is null
};

// Decodes thumbnails on the global thread pool and reports each as it is ready.
class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailLoader(QObject *parent = nullptr);
    ~ThumbnailLoader() override;

    void start(const QStringList &files);
    bool isRunning() const;
    // Stops handing out new work and waits for the decodes in flight.
    void cancel();

Q_SIGNALS:
    void thumbnailReady(int index, const QImage &image);
    void thumbnailFailed(int index, const QString &reason);
    void finished();

private:
    QFutureWatcher<ThumbnailResult> watcher_;
};

} // namespace qm
