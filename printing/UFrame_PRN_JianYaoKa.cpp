/*
 * Prints a decoction card: FR_MT_A row 0 joins the institution, the order header and two counts,
 * days and bags, which the caller passes as extra values 1 and 2. An unknown order ends the print
 * before the counts are written.
 */
#include "UFrame_PRN_JianYaoKa.h"

#include "core/UGlobalDefine.h"

namespace {

// Fields and aliases must leave out the same names, so both lists are built from this one.
const QStringList kWithout{QStringLiteral("ALLERGYDRUG"), QStringLiteral("PASTILLNESS")};

const QVector<TFrame_PRN::TZiDuan> &tianShu()
{
    static const QVector<TFrame_PRN::TZiDuan> f{{"TianShu", fb::FieldType::Integer, 0, "TianShu=中药天数"},
                                                {"DaiShu", fb::FieldType::Integer, 0, "DaiShu=煎药袋数"}};
    return f;
}

} // namespace

TFrame_PRN_JianYaoKa::TFrame_PRN_JianYaoKa(QWidget *owner) : TFrame_PRN(owner) {}

QString TFrame_PRN_JianYaoKa::DaYinLeiBie() const
{
    return QStringLiteral("中药煎药卡");
}

void TFrame_PRN_JianYaoKa::ChongJianBiaoGe()
{
    ChongJianBiao(FR_MT_A, JiGouZiDuan() + YiZhuTouZiDuan(kWithout) + ZiDuanLieBiao(tianShu()));
}

void TFrame_PRN_JianYaoKa::BangDingShuJuJi()
{
    BangDing(JiGouBieMing() + YiZhuTouBieMing(kWithout) + BieMingLieBiao(tianShu()));
}

bool TFrame_PRN_JianYaoKa::DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val)
{
    // the patient is part of the call (the caller has it in hand) though the card reads the order's
    (void)CanShu(ext_val, 0).asRecord<TPatientData>();
    // The extras are read before the table is rebuilt, so a missing one raises with FR_MT_A still
    // unchanged.
    const int days = CanShu(ext_val, 1).asInteger();
    const int bags = CanShu(ext_val, 2).asInteger();
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(usd);
    if (!TianYiZhuTou(dayin_danjuhao))
        return false;
    TianZhi(FR_MT_A, 0, tianShu(), {{QStringLiteral("TianShu"), days}, {QStringLiteral("DaiShu"), bags}});
    return YunXingDaYin(usd);
}

// Only the institution block writes to the dummy row; the order header and the counts are not
// filled.
bool TFrame_PRN_JianYaoKa::SheJiDaYinMuBan(const TmyUserSecurityData *usd)
{
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(nullptr);
    return YunXingSheJi(usd);
}
