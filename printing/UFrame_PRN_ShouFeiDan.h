#pragma once
// The outpatient charge bill ("门诊收费单") a patient takes home: the bill head with its payer
// shares, total in figures and capitals and five subtotals in FR_MT_A, one subtotal per major
// catalogue class in FR_MT_B (class names ascending), one row per bill line in FR_MT_C.
//
// Callers print a stored bill through the print service:
//   std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(owner, QStringLiteral("门诊收费单")));
//   f->DaYinShuJu(usd, shoufeidanjuhao, {});
// The invoice overprint on pre-printed forms is a separate unit (billing/UTaoDaFaPiao.h).

#include "UFrame_PRN.h"
#include "data/fb/FbConnection.h"

class TFrame_PRN_ShouFeiDan : public TFrame_PRN {
    Q_OBJECT
public:
    using TFrame_PRN::TFrame_PRN;

    // Prints the bill `dayin_danjuhao` (SHOUFEIDANJUHAO of G_AE23_A1); no extras. A voided bill
    // prints like any other. False when there is no such bill (nothing shown), no template was
    // chosen or the engine failed.
    bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val) override;
    bool SheJiDaYinMuBan(const TmyUserSecurityData *usd) override;

protected:
    QString DaYinLeiBie() const override;
    void BangDingShuJuJi() override;

private:
    void ChongJianBiaoGe();
    void TianXiaoJi(const fb::Params &key);
    void TianDaLeiBie(const fb::Params &key);
    void TianMingXi(const fb::Params &key);
};
