#pragma once
// The progress window "TprogressFrm": borderless, always on top, a label and a bar.
// Receiving makes one per account; sending fills one while it sends.
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qm {

class ProgressWindow : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget *parent = nullptr);
    void setText(const QString &text);
    void setMaximum(int maximum);
    void setPosition(int position);
    int position() const;
    int maximum() const;
    // Shows a "Cancel" button (object name "cancelButton") that emits cancelRequested().
    void offerCancel();

Q_SIGNALS:
    void cancelRequested();

private:
    QLabel *label = nullptr; // object name "Label4"
    QProgressBar *bar = nullptr; // ProgressBar1
    QPushButton *cancelButton = nullptr;
};

} // namespace qm
