#pragma once
// "库存盘点查询": saved stock-take lines over a date range, the reprint of a document, and the
// cancellation of one line, which takes back what its save did to the stock.

#include "widgets/URiQiFanWei.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

class QMenu;
class QPushButton;
class TMyDataModule;
class TPinMuGuoLv;
class TmyUserSecurityData;

class TKuCunPanDianChaXunFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TKuCunPanDianChaXunFrm(QWidget *Owner, const TmyUserSecurityData &usd);

    // The lines saved from the start of `from` to the end of `to`, of one item (mlsn > 0) or all.
    static fb::DataSet ChaXun(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 mlsn);

    void Button_ChaXunClick(); // "执行查询"
    void MenuItem2Click();     // "撤销当前盘点条目(库存恢复到盘点前状态)"
    void MenuItem10Click();    // "打印当前盘点单据"
    void MenuItem16Click();    // "设计我的打印样式模板"

    TFilteredGrid m_list;
    QDateTimeEdit *DateEdit_Dt1 = nullptr, *DateEdit_Dt2 = nullptr;
    TPinMuGuoLv *PinMu = nullptr;
    QPushButton *Button_ChaXun = nullptr, *Button_PanDianDanGuanHu = nullptr;
    QMenu *Menu_GuanHu = nullptr;

private:
    TRiQiFanWei m_riqi;
    const TmyUserSecurityData &m_pUSD;
    bool m_opened = false;
};
