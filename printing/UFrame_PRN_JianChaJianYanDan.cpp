/*
 * Prints an examination or test request from a single row in FR_MT_A. The order supplies the
 * header and the signing doctor, while the history summary, the requested items and the amount
 * come from the caller's extra values. Printing reads those extras first, then rebuilds the table,
 * fills the shared blocks and its own fields, and ends in YunXingDaYin. ChongJianBiaoGe and
 * BangDingShuJuJi assemble fields and aliases from the same pieces and have to be changed
 * together.
 */
#include "UFrame_PRN_JianChaJianYanDan.h"

#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule_Instance.h"
#include "data/UMainDataModule_ClinicalCommon.h"

namespace {

// Passed to both the field list and the alias list, so no alias is left naming a field that
// FR_MT_A lacks.
const QStringList kWithout{QStringLiteral("YONGYAOLEIXING"), QStringLiteral("YONGYAOYIZHU")};

// this sheet is dated and numbered as a request, not as a prescription
const QHash<QString, QString> kCaptions{{QStringLiteral("YiZhuRiQi"), QStringLiteral("医嘱日期")},
                                        {QStringLiteral("YiZhuHao"), QStringLiteral("医嘱号")}};

const QVector<TFrame_PRN::TZiDuan> &neiRong()
{
    static const QVector<TFrame_PRN::TZiDuan> f{
        {"BingShiZhaiYao", fb::FieldType::String, 500, "BingShiZhaiYao=病史摘要"},
        {"ShenQingJianChaXiangMu", fb::FieldType::String, 500, "ShenQingJianChaXiangMu=申请检查项目"},
        {"JianChaXiangMu_JinEDaXie", fb::FieldType::String, 50, "JianChaXiangMu_JinEDaXie=检查费大写金额"},
        {"JianChaXiangMu_JinEXiaoXie", fb::FieldType::Decimal, 0, "JianChaXiangMu_JinEXiaoXie=检查费小写金额"}};
    return f;
}

// TianQianMingTuPian needs this field in FR_MT_A for the signature.
const QVector<TFrame_PRN::TZiDuan> &qianMing()
{
    static const QVector<TFrame_PRN::TZiDuan> f{{"QIANMINGTUPIAN", fb::FieldType::Blob, 0, "QIANMINGTUPIAN=医生签名图片"}};
    return f;
}

} // namespace

TFrame_PRN_JianChaJianYanDan::TFrame_PRN_JianChaJianYanDan(QWidget *owner) : TFrame_PRN(owner) {}

QString TFrame_PRN_JianChaJianYanDan::DaYinLeiBie() const
{
    return QStringLiteral("检查检验申请单");
}

// The first code field goes before the order header and the others after the request's own fields;
// mid(1) is simply empty if there is just one.
void TFrame_PRN_JianChaJianYanDan::ChongJianBiaoGe()
{
    const auto codes = ErWeiMaZiDuan();
    ChongJianBiao(FR_MT_A, JiGouZiDuan() + codes.mid(0, 1) + YiZhuTouZiDuan(kWithout) + ZiDuanLieBiao(neiRong()) +
                               codes.mid(1) + ZiDuanLieBiao(qianMing()));
}

void TFrame_PRN_JianChaJianYanDan::BangDingShuJuJi()
{
    const QStringList codes = ErWeiMaBieMing();
    BangDing(JiGouBieMing() + codes.mid(0, 1) + YiZhuTouBieMing(kWithout, kCaptions) + BieMingLieBiao(neiRong()) + codes.mid(1) +
             BieMingLieBiao(qianMing()));
}

// CanShu raises on a missing extra value, so all three are read before the table is touched.
bool TFrame_PRN_JianChaJianYanDan::DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao,
                                            const QList<TValue> &ext_val)
{
    // only trailing blanks go: the summary may be laid out with leading ones
    const QString summary = clinicalops::trimEnd(CanShu(ext_val, 0).asString());
    const QString items = clinicalops::trimEnd(CanShu(ext_val, 1).asString());
    const Decimal amount = CanShu(ext_val, 2).asDecimal();
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(usd);
    TianZhiFuErWeiMa();
    if (!TianYiZhuTou(dayin_danjuhao))
        return false;
    // Placed after TianYiZhuTou so that the writer is looked up only for an order that was found.
    TianQianMingTuPian(MyDataModule()
                           ->DBExecProc_LookupSingleton(
                               QStringLiteral("SELECT YIZHUZHESN FROM G_YIZHU_A1 WHERE YIZHUJILUSN = :N"),
                               QStringLiteral("INTEGER"), {{QStringLiteral("N"), dayin_danjuhao}})
                           .asInt64());
    // Figures and capitals come from the same amount, so they describe one sum; the two long texts
    // are cut at 500.
    TianZhi(FR_MT_A, 0, neiRong(),
            {{QStringLiteral("BingShiZhaiYao"), summary},
             {QStringLiteral("ShenQingJianChaXiangMu"), items},
             {QStringLiteral("JianChaXiangMu_JinEDaXie"), TzqkFunPack_Text::MoneySmallToBig(amount)},
             {QStringLiteral("JianChaXiangMu_JinEXiaoXie"), QVariant::fromValue(amount)}});
    return YunXingDaYin(usd);
}

bool TFrame_PRN_JianChaJianYanDan::SheJiDaYinMuBan(const TmyUserSecurityData *usd)
{
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(nullptr);
    return YunXingSheJi(usd);
}
