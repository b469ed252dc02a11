#pragma once
// The medical certificate ("医学证明文书"): the certificate with its patient, its writer's
// name and signature, the institution and its service code, in the one row of FR_MT_A.

#include "UFrame_PRN.h"

class TFrame_PRN_YiXueZhengMingWenShu : public TFrame_PRN {
    Q_OBJECT
public:
    explicit TFrame_PRN_YiXueZhengMingWenShu(QWidget *owner = nullptr);

    // Prints the certificate `dayin_danjuhao` (WENSHUJILUHAO of G_YXZMWS); no extras. False
    // when there is no such certificate.
    bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val) override;
    bool SheJiDaYinMuBan(const TmyUserSecurityData *usd) override;

protected:
    QString DaYinLeiBie() const override;
    void BangDingShuJuJi() override;

private:
    void ChongJianBiaoGe();
};
