#pragma once
// The picture viewer: the JPEG pictures of the program's pic folder as thumbnails, one of
// which is handed to the painter by a double-click. Created for one modal use.
#include "pictureresult.h"
#include "thumbnails.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QStringList>

class QFrame;
class QScrollArea;

namespace qm {

// One thumbnail: the picture squeezed into 100 x 100 with the hand pointer.
class PicThumb : public QWidget {
    Q_OBJECT
public:
    PicThumb(int index, const QString &file, QWidget *parent);
    int index() const { return index_; }
    const QString &file() const { return file_; }
    void setPicture(const QImage &image);
    const QImage &picture() const { return picture_; }
    bool loaded() const { return !picture_.isNull(); }
    // The picture cannot be read: its place stays, with a mark saying so.
    void setFailed(const QString &reason);
    bool failed() const { return failed_; }

Q_SIGNALS:
    void clicked(qm::PicThumb *thumb);
    void doubleClicked(qm::PicThumb *thumb);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    int index_;
    QString file_;
    QImage picture_;
    bool failed_ = false;
};

} // namespace qm

class PictureViewer : public QDialog {
    Q_OBJECT
public:
    explicit PictureViewer(QWidget *parent = nullptr);
    ~PictureViewer() override;

    QScrollArea *ScrollBox = nullptr;
    QWidget *Contents = nullptr;
    QFrame *Shape1 = nullptr;
    // The thumbnails shown, in their order; one that cannot be read keeps its place.
    QList<qm::PicThumb *> thumbnails() const { return thumbs_; }
    // Whether thumbnails are still being decoded.
    bool loading() const;
    // The full-size picture handed over by the last double-click (null if none).
    QImage chosenPicture() const { return chosen_; }
    // Whether a double-clicked picture is still being decoded.
    bool decoding() const { return decoding_.isRunning(); }

    void FormCreate();
    void ImageClick(qm::PicThumb *thumb);
    void ImageDblClick(qm::PicThumb *thumb);

Q_SIGNALS:
    // A thumbnail was double-clicked; the picture is at its full size.
    void pictureChosen(const QImage &picture);
    // Every thumbnail is decoded (or left out); the failures have been reported.
    void thumbnailsLoaded();

private:
    void relayout();
    void thumbnailFailed(int index, const QString &reason);
    void loadingFinished();
    void chosenDecoded();

    qm::ThumbnailLoader loader_;
    QList<qm::PicThumb *> thumbs_;
    QList<qm::PicThumb *> all_;
    qm::PicThumb *selected_ = nullptr;
    QStringList failures_;
    QImage chosen_;
    QFutureWatcher<qm::PictureResult> decoding_;
};
