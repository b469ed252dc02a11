#pragma once
// The pair of date edits of the stock query windows: both start at the server's today and carry
// the quick date-range menu.

#include <QDate>
#include <QDateTime>

class QDateTimeEdit;
class QHBoxLayout;
class QWidget;

struct TRiQiFanWei {
    QDateTimeEdit *DateEdit1 = nullptr;
    QDateTimeEdit *DateEdit2 = nullptr;
    // Adds "caption [date] 至 [date]" to `bar`.
    void build(QWidget *parent, QHBoxLayout *bar, const QString &caption);
    QDate from() const;
    QDate to() const;
    // Today and now by the database server's clock (the workstation's when it cannot be read).
    static QDate serverToday();
    static QDateTime serverNow();
};
