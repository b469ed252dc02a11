#pragma once
// "药品不良反应及事件报告": the national adverse drug reaction / event report, one row of
// G_YPBLFYBGB per report, with three suspected and three concomitant drugs that can be taken
// from the clinic's catalogue.

#include "UBaoGaoBiaoDanFrm.h"

class TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm : public TBaoGaoBiaoDanFrm {
    Q_OBJECT
public:
    TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm(QWidget *Owner, TmyUserSecurityData &usd);

    static const QString BingRenText;
    static const QString FaShengShiJianText;
    static const QString BaoGaoRiQiText;

    // The search button of a drug line: its tag names the line (11-13 suspected, 21-23
    // concomitant). Fills the line's approval number, generic name, maker and usage from the
    // catalogue item picked; the line's other fields keep what they hold.
    void XuanZeYaoPinClick();
    void XuanZeYaoPin(int tag);
    QPushButton *XuanZeAnNiu(const QString &hang) const;

protected:
    void JianLiBaoGaoQu(QWidget *area) override;
    void TianXinBaoGao(const TPatientData &pd) override;
    QString JianCha() const override;
    void TianLieBiaoXinXi(int row) override;
    QString ShanChuQueRen(int row) const override;
    QString TuPianMingZi() const override;
};
