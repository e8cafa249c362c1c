#pragma once
// The collect dialog "TfrmFavor" ("Collection"): stores the page being shown as a new
// website note. Its boxes are its own until "OK" appends the note to the notes query,
// so it shows in the notes grid at once, whatever search that query last ran.
#include <QDialog>

class QLineEdit;
class QUrl;

namespace qm {

class RecordQuery;

class CollectDialog : public QDialog {
    Q_OBJECT
public:
    CollectDialog(RecordQuery *links, const QUrl &url, QWidget *parent = nullptr);

    void accept() override; // "OK"

private:
    RecordQuery *links_;
    QLineEdit *name_, *url_, *kind_;
    bool appended_ = false;
};

} // namespace qm
