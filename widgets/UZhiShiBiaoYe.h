#pragma once
// The page of a reference-table lookup (see data/UZhiShiBiaoChaXun.h for the query).

#include "data/UZhiShiBiaoChaXun.h"

#include <QVector>
#include <QPair>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QTableView;
class TCheckColumnModel;

// One tab of such a lookup: a caption, a search box (Enter searches) and a read-only grid that
// shows `lie` (field, header). Opening runs kaiShi(); a database error is shown, never thrown.
class TZhiShiBiaoYe : public QWidget {
    Q_OBJECT
public:
    TZhiShiBiaoYe(QWidget *parent, TZhiShiBiaoChaXun chaXun, const QString &biaoTi,
                  const QVector<QPair<QString, QString>> &lie, const QString &tiShi, int zuiDaChangDu = 0);

    void DaKai();                 // the opening list
    void SouSuo();                // the search of the box's text
    const fb::DataSet &ShuJu() const;
    int DangQianHang() const;     // the current row, -1 without one

    QLabel *Label_BiaoTi = nullptr;
    QLineEdit *Edit_Query = nullptr;
    QTableView *Grid = nullptr;
    TCheckColumnModel *Model = nullptr;

signals:
    void HangBianHua(int row); // the current row changed (-1: none)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void xianShi(const std::function<fb::DataSet()> &query);
    TZhiShiBiaoChaXun m_chaXun;
    QVector<QPair<QString, QString>> m_lie;
};
