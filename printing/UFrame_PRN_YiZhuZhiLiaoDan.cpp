/*
 * Fills one row of FR_MT_A with the institution data, payment codes, order header, signature and
 * treatment fields, then hands over to the base class to print or open the designer. The treatment
 * text and its amount come from the caller's extra values and are not read from the order. The
 * table and its alias binding are put together from parallel lists, so a field added to one must
 * be added to the other.
 */
#include "UFrame_PRN_YiZhuZhiLiaoDan.h"

#include "core/UzqkFunPack_Text.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

namespace {

// Goes to both YiZhuTouZiDuan and YiZhuTouBieMing, so that the header's fields and aliases stay
// matched.
const QStringList kWithout{QStringLiteral("YONGYAOLEIXING"), QStringLiteral("YONGYAOYIZHU")};

const QVector<TFrame_PRN::TZiDuan> &neiRong()
{
    static const QVector<TFrame_PRN::TZiDuan> f{
        {"ZHILIAONEIRONG", fb::FieldType::String, 8000, "ZHILIAONEIRONG=治疗内容"},
        {"ZHILIAODAN_JINE_XIAOXIE", fb::FieldType::Decimal, 0, "ZHILIAODAN_JINE_XIAOXIE=治疗单小写金额"},
        {"ZHILIAODAN_JINE_DAXIE", fb::FieldType::String, 50, "ZHILIAODAN_JINE_DAXIE=治疗单大写金额"}};
    return f;
}

const QVector<TFrame_PRN::TZiDuan> &qianMing()
{
    static const QVector<TFrame_PRN::TZiDuan> f{{"QIANMINGTUPIAN", fb::FieldType::Blob, 0, "QIANMINGTUPIAN=医生签名图片"}};
    return f;
}

} // namespace

TFrame_PRN_YiZhuZhiLiaoDan::TFrame_PRN_YiZhuZhiLiaoDan(QWidget *owner) : TFrame_PRN(owner) {}

QString TFrame_PRN_YiZhuZhiLiaoDan::DaYinLeiBie() const
{
    return QStringLiteral("治疗单");
}

void TFrame_PRN_YiZhuZhiLiaoDan::ChongJianBiaoGe()
{
    const auto codes = ErWeiMaZiDuan();
    // The first code field stands before the order header, the others between the treatment fields
    // and the signature; BangDingShuJuJi keeps the same sequence.
    ChongJianBiao(FR_MT_A, JiGouZiDuan() + codes.mid(0, 1) + YiZhuTouZiDuan(kWithout) + ZiDuanLieBiao(neiRong()) +
                               codes.mid(1) + ZiDuanLieBiao(qianMing()));
}

void TFrame_PRN_YiZhuZhiLiaoDan::BangDingShuJuJi()
{
    const QStringList codes = ErWeiMaBieMing();
    BangDing(JiGouBieMing() + codes.mid(0, 1) + YiZhuTouBieMing(kWithout) + BieMingLieBiao(neiRong()) + codes.mid(1) +
             BieMingLieBiao(qianMing()));
}

bool TFrame_PRN_YiZhuZhiLiaoDan::DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao,
                                            const QList<TValue> &ext_val)
{
    const QString text = CanShu(ext_val, 0).asString().trimmed();
    const Decimal amount = CanShu(ext_val, 1).asDecimal();
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(usd);
    TianZhiFuErWeiMa();
    // An order that is not found ends the job here, before the signature lookup and the report.
    if (!TianYiZhuTou(dayin_danjuhao))
        return false;
    // The signature belongs to the user stored in the order's YIZHUZHESN, who need not be the user
    // printing it.
    TianQianMingTuPian(dataaccess::lookupSingleton(*MyDataModule(),
                               QStringLiteral("SELECT YIZHUZHESN FROM G_YIZHU_A1 WHERE YIZHUJILUSN = :N"),
                               QStringLiteral("INTEGER"), {{QStringLiteral("N"), dayin_danjuhao}})
                           .asInt64());
    TianZhi(FR_MT_A, 0, neiRong(),
            {{QStringLiteral("ZHILIAONEIRONG"), text},
             {QStringLiteral("ZHILIAODAN_JINE_XIAOXIE"), QVariant::fromValue(amount)},
             {QStringLiteral("ZHILIAODAN_JINE_DAXIE"), TzqkFunPack_Text::MoneySmallToBig(amount)}});
    return YunXingDaYin(usd);
}

bool TFrame_PRN_YiZhuZhiLiaoDan::SheJiDaYinMuBan(const TmyUserSecurityData *usd)
{
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    // The designer gets a single row without order, text or amount, and no user is passed for the
    // institution data.
    TianJiGouXinXi(nullptr);
    return YunXingSheJi(usd);
}
