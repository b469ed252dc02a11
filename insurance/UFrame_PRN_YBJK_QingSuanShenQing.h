#pragma once
// "医保清算申请单及总对账单": one sheet for two documents of the clinic's accounts with the fund,
// filling the same report fields. A document number below 1 prints the clearing application
// whose event id is the first extra value (a revoked one prints nothing); 1 or more prints the
// stored reconciliation of that number.
//
//   std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, QStringLiteral("医保清算申请单及总对账单")));
//   f->DaYinShuJu(usd, zongzhangdanjuhao, {TValue(QString())});

#include "insurance/gateway/UYBJK_HuNan.h"
#include "printing/UFrame_PRN.h"

#include <optional>

class TFrame_PRN_YBJK_QingSuanShenQing : public TFrame_PRN {
    Q_OBJECT
public:
    using TFrame_PRN::TFrame_PRN;

    bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val) override;
    bool SheJiDaYinMuBan(const TmyUserSecurityData *usd) override;
    // Its platform calls continue the flow of `from`, the gateway whose call opens it.
    void continueFlowOf(const THuNanYB &from) { m_flow.emplace(m_YiBaoJieKou, from); }
    // Fills FR_MT_A for a document; false when there is no such document (nothing printed).
    bool TianShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QString &clr_appy_evt_id);

    // Registers the frame with the print service; once at start-up.
    static void ZhuCe();

protected:
    QString DaYinLeiBie() const override;
    void BangDingShuJuJi() override;

private:
    THuNanYB m_YiBaoJieKou;
    std::optional<THuNanYB::OperatorScope> m_flow;
};
