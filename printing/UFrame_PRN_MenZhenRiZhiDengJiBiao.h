#pragma once
// The outpatient log register ("门诊日志登记表"): the logs a query window lists, one row of
// FR_MT_B each, under a head of the institution, its codes and the date of printing.

#include "UFrame_PRN.h"

class TFrame_PRN_MenZhenRiZhiDengJiBiao : public TFrame_PRN {
    Q_OBJECT
public:
    explicit TFrame_PRN_MenZhenRiZhiDengJiBiao(QWidget *owner = nullptr);

    // The key is not used. ext_val holds exactly one value: the listed logs as an fb::DataSet
    // record (TValue::fromRecord), in the order to print, with the columns of
    // BiXuLieMing(). Any other extras print nothing and give false, without a message; a
    // list that lacks one of the columns raises fb::Error. An empty list prints the head.
    bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val) override;
    bool SheJiDaYinMuBan(const TmyUserSecurityData *usd) override;

    // The columns the listed logs must have (any letter case).
    static const QStringList &BiXuLieMing();

protected:
    QString DaYinLeiBie() const override;
    void BangDingShuJuJi() override;

private:
    void ChongJianBiaoGe();
};
