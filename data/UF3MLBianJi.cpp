/*
 * Judges catalogue input from its arguments alone: bad prices and refused fields come back as
 * return values, and the barcode decision only names an action for the caller to carry out.
 */
#include "UF3MLBianJi.h"

#include <QRegularExpression>

namespace TF3MLBianJi {

const QStringList &DaLeiBie()
{
    static const QStringList list{QStringLiteral("西药"), QStringLiteral("草药"), QStringLiteral("成药"),
                                  QStringLiteral("卫材"), QStringLiteral("挂号"), QStringLiteral("诊疗"),
                                  QStringLiteral("检验"), QStringLiteral("检查"), QStringLiteral("服务"),
                                  QStringLiteral("其他")};
    return list;
}

bool ShiKuCunLeiBie(const QString &lb)
{
    // Goes by position: an entry inserted among the first four would push 卫材 out of stock.
    return DaLeiBie().mid(0, 4).contains(lb.trimmed());
}

const QStringList &YiBaoLeiBie()
{
    static const QStringList list{QStringLiteral("甲类"), QStringLiteral("乙类"), QStringLiteral("丙类"),
                                  QStringLiteral("丁类"), QStringLiteral("其他")};
    return list;
}

Decimal ShuRuJiaGe(const QString &text)
{
    // Takes "12", "12." and ".5"; a sign, an exponent or empty text gives -1.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+(\\.[0-9]*)?$|^\\.[0-9]+$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return Decimal::fromInt(-1);
    // ".5" is parsed as "0.5"; since signs are refused above, -1 cannot be a typed price.
    return Decimal::parse(t.startsWith(QLatin1Char('.')) ? QLatin1Char('0') + t : t).value_or(Decimal::fromInt(-1));
}

JieGuo JiaoYan(const ShuRu &in)
{
    if (in.mc.trimmed().isEmpty())
        return {QStringLiteral("MC"), in.fuWu ? QStringLiteral("必须输项目名称才能保存！")
                                              : QStringLiteral("必须输入品目名称才能保存！")};
    if (in.dw.trimmed().isEmpty())
        return {QStringLiteral("DW"), in.fuWu ? QStringLiteral("必须输项目单位才能保存！")
                                              : QStringLiteral("必须输入品目单位才能保存！")};
    // The scan quantity counts only when a barcode is present, so a blank one passes with 0.
    if (!in.fuWu && !in.tiaoxingma.trimmed().isEmpty() && in.saomashuliang < 1)
        return {QStringLiteral("SAOMA"), QStringLiteral("项目需要录入每次扫码表示的数量")};
    return {};
}

_T3MLTiaoMaRec TiaoMaJueDing(const QString &yuanTiaoMa, int yuanShuLiang, const QString &tiaoma, int shuliang)
{
    _T3MLTiaoMaRec r;
    r.TIAOXINGMA = tiaoma.trimmed();
    r.SHULIANG = shuliang;
    // Both sides are trimmed, so added spaces are no change. Clearing "690" deletes, replacing it
    // writes, and the same code going from 1 to 10 writes too; a quantity change without a barcode
    // leaves dongzuo at its default.
    if (r.TIAOXINGMA != yuanTiaoMa.trimmed())
        r.dongzuo = r.TIAOXINGMA.isEmpty() ? _T3MLTiaoMaRec::DongZuo::ShanChu : _T3MLTiaoMaRec::DongZuo::XieRu;
    else if (!r.TIAOXINGMA.isEmpty() && shuliang != yuanShuLiang)
        r.dongzuo = _T3MLTiaoMaRec::DongZuo::XieRu;
    return r;
}

} // namespace TF3MLBianJi
