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

namespace qm {

// One thumbnail: the picture squeezed into 100 x 100 with the hand pointer.
class ThumbnailView : public QWidget {
    Q_OBJECT
public:
    ThumbnailView(int index, const QString &file, QWidget *parent);
    int index() const { return index_; }
    const QString &file() const { return file_; }
    void setPicture(const QImage &image);
    const QImage &picture() const { return picture_; }
    bool loaded() const { return !picture_.isNull(); }
    // The picture cannot be read: its place stays, with a mark saying so.
    void setFailed(const QString &reason);
    bool failed() const { return failed_; }

Q_SIGNALS:
    void clicked(ThumbnailView *thumb);
    void doubleClicked(ThumbnailView *thumb);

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

class PictureViewer : public QDialog {
    Q_OBJECT
public:
    explicit PictureViewer(QWidget *parent = nullptr);
    ~PictureViewer() override;

    // The thumbnails shown, in their order; one that cannot be read keeps its place.
    QList<ThumbnailView *> thumbnails() const { return thumbs_; }
    // Whether thumbnails are still being decoded.
    bool loading() const;
    // The full-size picture handed over by the last double-click (null if none).
    QImage chosenPicture() const { return chosen_; }
    // Whether a double-clicked picture is still being decoded.
    bool decoding() const { return decoding_.isRunning(); }

Q_SIGNALS:
    // A thumbnail was double-clicked; the picture is at its full size.
    void pictureChosen(const QImage &picture);
    // Every thumbnail is decoded (or left out); the failures have been reported.
    void thumbnailsLoaded();

private:
    // Places a thumbnail for every picture of the folder and starts decoding them.
    void loadFolder();
    // A click moves the frame to the thumbnail; a double-click hands its picture over.
    void select(ThumbnailView *thumb);
    void choose(ThumbnailView *thumb);
    void relayout();
    void thumbnailFailed(int index, const QString &reason);
    void loadingFinished();
    void chosenDecoded();

    QWidget *contents_ = nullptr;
    QFrame *selectionFrame_ = nullptr;
    ThumbnailLoader loader_;
    QList<ThumbnailView *> thumbs_;
    ThumbnailView *selected_ = nullptr;
    QStringList failures_;
    QImage chosen_;
    QFutureWatcher<PictureResult> decoding_;
};

} // namespace qm
