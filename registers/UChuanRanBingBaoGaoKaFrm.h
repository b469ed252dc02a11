#pragma once
// "传染病报告卡管护": the national infectious-disease report card, one row of G_CRBBGK per card.

#include "UBaoGaoBiaoDanFrm.h"

class TChuanRanBingBaoGaoKaFrm : public TBaoGaoBiaoDanFrm {
    Q_OBJECT
public:
    TChuanRanBingBaoGaoKaFrm(QWidget *Owner, TmyUserSecurityData &usd);

    // The check texts, in the order they are tried.
    static const QString BingRenText;
    static const QString FaBingRiQiText;
    static const QString ZhenDuanRiQiText;
    static const QString TianKaRiQiText;

protected:
    void JianLiBaoGaoQu(QWidget *area) override;
    void TianXinBaoGao(const TPatientData &pd) override;
    QString JianCha() const override;
    void TianLieBiaoXinXi(int row) override;
    QString ShanChuQueRen(int row) const override;
    QString TuPianMingZi() const override;
};
