#pragma once
// The picture viewer's rules: which files it shows, where each thumbnail goes, and the
// thumbnails made on worker threads (from the shared cache, the EXIF block or a reduced-size decoding).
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

// The whole picture stretched to 100 x 100, decoded at the smallest scale that still covers
// the cache's 128 x 128.
QImage decodeThumbnail(const QString &path);
// How many picture files have been handed to the decoder so far (cached and EXIF thumbnails
// spare it).
int pictureDecodeCount();

struct ThumbnailResult {
    QImage image;
    QString error; // the decoder's reason when image is null
};

// The thumbnail of one file: from the desktop's thumbnail cache when it is current, else the
// JPEG's EXIF thumbnail when it is at least 100 x 100, else the decoded picture; what is made
// goes into the cache, and a file that cannot be decoded is remembered there as failed.
ThumbnailResult loadThumbnail(const QString &path);

// Loads thumbnails on the global thread pool and reports each as it is ready.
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
