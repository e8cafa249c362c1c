#pragma once
// The top panel's month calendar: display only, the month of its date with that day
// marked. Painted in one widget, so it costs nothing to build.
#include <QDate>
#include <QWidget>

namespace qm {

class MonthCalendar : public QWidget {
    Q_OBJECT
public:
    explicit MonthCalendar(QWidget *parent = nullptr);
    QDate date() const { return date_; }
    void setDate(const QDate &date);
    QSize sizeHint() const override { return {230, 150}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QDate date_;
};

} // namespace qm
