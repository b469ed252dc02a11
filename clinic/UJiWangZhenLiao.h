#pragma once
// The patient's past records as the order and log writers show them beside the work in hand:
// one tab of past orders with the lines of the selected one, one tab of past outpatient logs
// with the selected log's text. Both lists are read once per window (Load) and then shown as
// first read.

#include <QWidget>

class QPlainTextEdit;
class QTabWidget;
class QTableView;
namespace fb {
class DataSetModel;
}

class TJiWangZhenLiaoPanel : public QWidget {
    Q_OBJECT
public:
    explicit TJiWangZhenLiaoPanel(QWidget *parent = nullptr);

    // Reads the patient's past orders and logs on the first call; later calls do nothing.
    // False when the read failed (the reason has been shown) and nothing is listed.
    bool Load(qint64 bingrensn, qint64 usersn);
    bool IsLoaded() const { return m_loaded; }

    QTabWidget *Tabs_JiWang = nullptr;
    QTableView *Grid_PastOrders = nullptr;
    QTableView *Grid_PastOrderLines = nullptr;
    QTableView *Grid_PastLogs = nullptr;
    QPlainTextEdit *Memo_PastLog = nullptr;
    fb::DataSetModel *PastOrders() const { return m_pastOrders; }
    fb::DataSetModel *PastOrderLines() const { return m_pastOrderLines; }
    fb::DataSetModel *PastLogs() const { return m_pastLogs; }

private:
    void showPastOrder();
    void showPastLog();

    fb::DataSetModel *m_pastOrders = nullptr;
    fb::DataSetModel *m_pastOrderLines = nullptr;
    fb::DataSetModel *m_pastLogs = nullptr;
    qint64 m_usersn = -1;
    bool m_loaded = false;
};
