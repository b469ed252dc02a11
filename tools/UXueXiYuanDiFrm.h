#pragma once
// The learning garden: a read-only lookup of the four Chinese-medicine reference tables that
// come with the database (herbal slices, formulas, terms, patent medicines). Each tab lists 200
// rows on opening; Enter in its box searches three columns (at most 300 rows in the tab's
// order); the selected row's fields show in the panel beside the grid.

#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UZhiShiBiaoYe.h"

class QPlainTextEdit;
class QTabWidget;
class TmyUserSecurityData;

struct TXueXiYuanDiYe {
    const char *tab;
    TZhiShiBiaoChaXun chaXun;
    QVector<QPair<QString, QString>> lie;     // grid: field, header
    QVector<QPair<QString, QString>> mingXi;  // detail panel: field, caption
    const char *tiShi;
};

class TXueXiYuanDiFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TXueXiYuanDiFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TXueXiYuanDiFrm() override;

    // The four tabs in display order.
    static const QVector<TXueXiYuanDiYe> &Ye();

    QTabWidget *PageControl = nullptr;
    QVector<TZhiShiBiaoYe *> Pages;
    // The detail fields of each tab, in the order of Ye()[i].mingXi.
    QVector<QVector<QPlainTextEdit *>> MingXi;

private:
    void xianShiMingXi(int page, int row);
    TmyUserSecurityData &m_pUSD;
};
