/*
 * Prints an infusion sheet from a head row built here and group rows supplied by the caller. The
 * constructor prepares the columns of FR_MT_B, the caller appends its groups, and DaYinShuJu then
 * rebuilds and fills FR_MT_A alone before it runs the print. Calling ChuShiHuaFenZu between
 * filling and printing would lose the groups.
 */
#include "UFrame_PRN_ShuYeDan.h"

#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

namespace {

const QVector<TFrame_PRN::TZiDuan> &neiRong()
{
    static const QVector<TFrame_PRN::TZiDuan> f{
        {"YeTiZuNeiRong", fb::FieldType::String, 1000, "YeTiZuNeiRong=所有液体组内容"},
        {"QIANMINGTUPIAN", fb::FieldType::Blob, 0, "QIANMINGTUPIAN=医生签名图片"}};
    return f;
}

const QVector<TFrame_PRN::TZiDuan> &fenZu()
{
    static const QVector<TFrame_PRN::TZiDuan> f{
        {"FenZuNeiRong", fb::FieldType::String, 500, "FenZuNeiRong=分组内容"},
        {"FenZuShunXuHao", fb::FieldType::Integer, 0, "FenZuShunXuHao=组顺序号"},
        {"FenZuYongFa", fb::FieldType::String, 50, "FenZuYongFa=组用法"},
        {"FenZuTianShu", fb::FieldType::Integer, 0, "FenZuTianShu=组使用天数"}};
    return f;
}

} // namespace

TFrame_PRN_ShuYeDan::TFrame_PRN_ShuYeDan(QWidget *owner) : TFrame_PRN(owner)
{
    // Done at construction so that a caller can append group rows straight away.
    ChuShiHuaFenZu();
}

QString TFrame_PRN_ShuYeDan::DaYinLeiBie() const
{
    return QStringLiteral("输液单");
}

void TFrame_PRN_ShuYeDan::ChuShiHuaFenZu()
{
    ChongJianBiao(FR_MT_B, ZiDuanLieBiao(fenZu()));
}

void TFrame_PRN_ShuYeDan::ChongJianBiaoGe()
{
    // FR_MT_B is the caller's: printing neither clears nor changes it
    ChongJianBiao(FR_MT_A, JiGouZiDuan() + YiZhuTouZiDuan() + ZiDuanLieBiao(neiRong()));
}

void TFrame_PRN_ShuYeDan::BangDingShuJuJi()
{
    BangDing(JiGouBieMing() + YiZhuTouBieMing() + BieMingLieBiao(neiRong()), BieMingLieBiao(fenZu()), {}, true);
}

bool TFrame_PRN_ShuYeDan::DaYinShuJu(const TmyUserSecurityData *usd, qint64 dayin_danjuhao, const QList<TValue> &ext_val)
{
    const QString text = CanShu(ext_val, 0).asString();
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(usd);
    // Needs the row appended above, and reports an unknown order before the signature is looked
    // up.
    if (!TianYiZhuTou(dayin_danjuhao))
        return false;
    // The signature belongs to the doctor stored on the order as YIZHUZHESN, not to the user who
    // prints.
    TianQianMingTuPian(dataaccess::lookupSingleton(*MyDataModule(),
                               QStringLiteral("SELECT YIZHUZHESN FROM G_YIZHU_A1 WHERE YIZHUJILUSN = :N"),
                               QStringLiteral("INTEGER"), {{QStringLiteral("N"), dayin_danjuhao}})
                           .asInt64());
    TianZhi(FR_MT_A, 0, neiRong(), {{QStringLiteral("YeTiZuNeiRong"), text}});
    return YunXingDaYin(usd);
}

bool TFrame_PRN_ShuYeDan::SheJiDaYinMuBan(const TmyUserSecurityData *usd)
{
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    // ChongJianBiaoGe leaves FR_MT_B alone, so it is reset here; otherwise a second design call
    // would add another sample row to those already present.
    ChuShiHuaFenZu();
    FR_MT_B.appendRow();
    TianJiGouXinXi(nullptr);
    return YunXingSheJi(usd);
}
