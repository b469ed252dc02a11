#pragma once
// The insured patient's outpatient settlement statement ("医保门诊结算单"): FR_MT_A holds the
// statement (the local settlement row, the institution, the first diagnosis from 5202, the fee
// subtotals of the stored fee details, the year totals and the institution's type and level
// from 1201), FR_MT_B the provincial policy items of 100001 (one empty row when there are
// none). Failures of the three enquiries are silent: the statement prints without what they
// would have supplied.
//
// Printed through THuNanYB::MenZhen_JieSuanDanDaYin, or by the print service:
//   std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, QStringLiteral("医保门诊结算单")));
//   f->DaYinShuJu(&usd, -1, {TValue(setl_id), TValue(cancelled)});
// The frame relies on the interface configuration loaded by the window that prints.

#include "insurance/gateway/UYBJK_HuNan.h"
#include "printing/UFrame_PRN.h"

#include <optional>

class TFrame_PRN_YBJK_JieSuanDan : public TFrame_PRN {
    Q_OBJECT
public:
    explicit TFrame_PRN_YBJK_JieSuanDan(QWidget *owner = nullptr);
    ~TFrame_PRN_YBJK_JieSuanDan() override;

    // ext_val: [0] the settlement id as text, [1] true when it is the id of a cancellation (the
    // cancelled settlement is printed). False when the settlement is not stored here (nothing
    // shown), no template was chosen or the engine failed.
    bool DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val) override;
    bool SheJiDaYinMuBan(const TmyUserSecurityData *usd) override;
    // Its platform calls continue the flow of `from`, the gateway whose call opens it.
    void continueFlowOf(const THuNanYB &from) { m_flow.emplace(m_YiBaoJieKou, from); }

    // The fee subtotals of one settlement's stored fee details: by fee level (01 class A, 02
    // class B, every other level summed into C) and the per-type text ("label1 12.50    label2
    // 3.00    "). Levels absent stay null.
    struct FeiYongXiaoJi {
        QVariant jia, yi, qita;
        QString keMu;
    };
    static FeiYongXiaoJi TongJi_5204(const QString &setl_id);

protected:
    QString DaYinLeiBie() const override;
    void BangDingShuJuJi() override;

private:
    void ChongJianBiaoGe();
    void TianJieSuanHang(const fb::DataSet &row, const QString &setl_id);
    void TianZhenDuan(const QString &psn_no, const QString &mdtrt_id, const QString &insuplc_admdvs);
    void TianZhengCeXiang(const QString &psn_no, const QString &setl_id, const QString &mdtrt_id);
    THuNanYB m_YiBaoJieKou;
    std::optional<THuNanYB::OperatorScope> m_flow;
};

// Makes the insurance print frames known to the print service; once at start-up (repeat
// calls do nothing).
void ZhuCeYiBaoDaYinKuangJia();
