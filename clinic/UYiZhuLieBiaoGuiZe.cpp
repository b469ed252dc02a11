/*
 * Answers whether an order-list command may go ahead, from the user's rights and the state of one
 * row. PanDing settles the two commands that write a new order first, then requires a row, then
 * runs the tests of the given command; the first refusal is the one returned.
 */
#include "UYiZhuLieBiaoGuiZe.h"

#include "core/UmyUserSecurityData.h"

namespace {
TYiZhuPanDing yes()
{
    return {true, QString()};
}
TYiZhuPanDing no(const QString &why)
{
    return {false, why};
}
} // namespace

bool TYiZhuLieBiaoGuiZe::own(const TYiZhuLieBiaoHang &row) const
{
    return row.yiZhuZheSN == m_usd.UserSN;
}

int TYiZhuLieBiaoGuiZe::ShanChuQuanXian(const TYiZhuLieBiaoHang &row) const
{
    // The right depends on who wrote the order, so PanDing can name the exact right that is
    // missing.
    return own(row) ? Right::OwnOrderDelete : Right::OtherOrderDelete;
}

TYiZhuPanDing TYiZhuLieBiaoGuiZe::PanDing(TYiZhuMingLing mingling, bool youBingRen, const TYiZhuLieBiaoHang *row) const
{
    if (mingling == TYiZhuMingLing::XinKai || mingling == TYiZhuMingLing::KeLong) {
        if (!youBingRen || (mingling == TYiZhuMingLing::KeLong && !row))
            return no(QString());
        return m_usd.HasRight(Right::OrderWriting) ? yes() : no(m_usd.NoPermitWarning(Right::OrderWriting));
    }
    // Every case below dereferences row, so this test has to stay ahead of the switch.
    if (!row)
        return no(QString());
    switch (mingling) {
    case TYiZhuMingLing::XiuGai:
        // The order of the tests picks the message: a charged order of another doctor is refused
        // as charged, not as foreign.
        if (!m_usd.HasRight(Right::OrderWriting))
            return no(m_usd.NoPermitWarning(Right::OrderWriting));
        if (row->shouFei)
            return no(QStringLiteral("该医嘱已收费,不能更改!"));
        if (!own(*row))
            return no(QStringLiteral("该医嘱是他人开具,你不能更改!\r\n\r\n医嘱者: %1").arg(row->yiZhuZhe));
        return yes();
    case TYiZhuMingLing::TuiSong:
        if (row->shouFei)
            return no(QStringLiteral("该医嘱已收费,不能推送待办!"));
        if (!own(*row))
            return no(QStringLiteral("禁止将他人写的门诊医嘱推送到待办!\r\n\r\n医嘱者: %1").arg(row->yiZhuZhe));
        if (row->daiBan)
            return no(QStringLiteral("该门诊医嘱已推送待办,请不要重复推送!"));
        return yes();
    case TYiZhuMingLing::ShanChu: {
        // a charged order is refused by the delete itself, with its own reason
        const int right = ShanChuQuanXian(*row);
        return m_usd.HasRight(right) ? yes() : no(m_usd.NoPermitWarning(right));
    }
    case TYiZhuMingLing::XinKai:
    case TYiZhuMingLing::KeLong:
        break;
    }
    return yes();
}

QString TYiZhuLieBiaoGuiZe::TuiSongWenTi(const TYiZhuLieBiaoHang &row)
{
    // Passing both values to one arg call fills them in a single pass, so a "%2" inside the
    // writer's name would not be replaced.
    return QStringLiteral("确认将该医嘱推送待办吗?\r\n\r\n医嘱者: %1   医嘱时间: %2").arg(row.yiZhuZhe, row.yiZhuShiJian);
}

QString TYiZhuLieBiaoGuiZe::ShanChuWenTi(const TYiZhuLieBiaoHang &row)
{
    return QStringLiteral("确认删除该门诊医嘱吗?\r\n\r\n医嘱时间: %1\r\n\r\n临床诊断: %2").arg(row.yiZhuShiJian, row.zhenDuan);
}
