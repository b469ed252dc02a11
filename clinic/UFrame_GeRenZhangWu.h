#pragma once
// The personal account of the workbench: the charge bills of the current patient (or of his
// whole family) over a date range with their totals and arrears; a bill can be cancelled, its
// arrears written off or repaid, the bill printed again and the list exported.

#include "UFrame_BingRen.h"
#include "core/Decimal.h"
#include "widgets/UCheckColumnModel.h"
#include "data/fb/DataSet.h"

#include <QDateTime>

class QCheckBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class TMyDataModule;

// The reads and rules of the frame, without a screen.
class TGeRenZhangWuChaXun {
public:
    explicit TGeRenZhangWuChaXun(TMyDataModule &dm) : m_dm(dm) {}

    // The bills charged from the start of `from` to the end of `to`, newest first: the family's
    // when jiatingsn > 0, else the patient's; only those in arrears when asked. Each row has the
    // personal arrears GERENQIANFEIJINE = XJ_A2K2 - (XJ_A2K3 + XJ_A2K4), the total payable
    // ZJE = XJ_A1K2 + XJ_A2K2 and the discount YHJE = XJ_A1K1 - XJ_A1K2 + XJ_A2K1 - XJ_A2K2.
    fb::DataSet DanJu(qint64 aac001, qint64 jiatingsn, bool zhiQianFei, const QDate &from, const QDate &to);

    struct HeJi {
        int danjushu = 0;
        int qianfeidanjushu = 0;
        Decimal youhui, yingshou, qianfei;
    };
    static HeJi JiSuanHeJi(const fb::DataSet &rows);
    // "共%d张单据,已优惠%8.2f元,优惠后合计 %8.2f 元（含%d张单欠费%8.2f元)"
    static QString ZongJiWenBen(const HeJi &h);

    // Why a bill charged at `shoufeishijian` may not be cancelled now (`now` the server's
    // time): past the day limit of the rules (days counted with both ends), or an insurance
    // settlement of it that is neither revoked nor reversed. Empty when it may.
    QString CheXiaoJuJueLiYou(qint64 shoufeidanjuhao, const QDateTime &shoufeishijian, const QDateTime &now,
                              int tianshuxianzhi);

private:
    TMyDataModule &m_dm;
};

class TFrame_GeRenZhangWu : public TFrame_BingRen {
    Q_OBJECT
public:
    explicit TFrame_GeRenZhangWu(QWidget *parent = nullptr);

    void AttachToData(TmyUserSecurityData &usd, const TPatientData &pd) override;
    void Button_ChaXunClick();                    // "查询账单"
    void Button_ShouFeiDanGuanHuClick();          // "收费单管护"
    void MenuItem36Click();                       // "导出查询结果到Excel"
    void MenuItem_CheXiaoShouFeiDanClick();       // "撤销当前收费单"
    void MenuItem6Click();                        // "核销当前收费单的欠费"
    void MenuItem10Click();                       // "当前收费单欠费回款登记"
    void MenuItem_ChongXinDaYinShouFeiDanClick(); // "重新打印当前收费单"
    bool IsQueryOpen() const { return m_open; }

    static const QStringList &JiaoFeiFangShi();

    TFilteredGrid m_list;
    QDateEdit *DateEdit_Dt1 = nullptr;
    QDateEdit *DateEdit_Dt2 = nullptr;
    QCheckBox *CheckBox_JiaTingChengYuan = nullptr;
    QCheckBox *CheckBox_ZhiXianShiQianFeiDanJu = nullptr;
    QPushButton *Button_ChaXun = nullptr;
    QPushButton *Button_ShouFeiDanGuanHu = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label_ZongJi = nullptr;
    QMenu *PopupMenu_DanJuGuanHu = nullptr;

private:
    void ShuaXinZongJi();
    void requery(qint64 select);
    int selectedRow() const;
    Decimal qianFei(int row) const;
    // The selected bill with arrears for a write-off or a repayment under `right`: false (with
    // the refusal when the right is missing) when there is none to act on.
    bool qianFeiHang(int right, int &row, qint64 &djh, Decimal &qf) const;
    bool m_open = false;
};
