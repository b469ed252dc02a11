/*
 * Holds the lines of one price-change document in memory and reads stored lines back for a period.
 * A new line passes through JiaoYan first and is then handed to TianJia, which tests nothing
 * itself, so the caller must keep that order. A document number above 0 closes the document:
 * JiaoYan and TiChu then refuse.
 */
#include "UWuPinShouJiaTiaoZheng.h"

#include "data/UF3MLBianJi.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UDataAccess.h"

#include <algorithm>

const QString TWuPinShouJiaTiaoZheng::YiCunPanWenBen =
    QStringLiteral("本单已经存盘,不能再录入或剔除品目。如果需要继续调价,可以重新打开调价窗口");

// The tests run in a fixed order and the first failure is returned: closed document, item already
// listed, then price. The first two leave `xinJia` untouched, while a price refusal has already
// overwritten it.
TWuPinShouJiaTiaoZheng::JieGuo TWuPinShouJiaTiaoZheng::JiaoYan(qint64 mlsn, const QString &mc,
                                                               const Decimal &dangQianJia,
                                                               const QString &xinJiaText, Decimal &xinJia) const
{
    if (YiCunPan())
        return {QStringLiteral("BUTTON"), YiCunPanWenBen};
    for (const Hang &h : m_hangs)
        if (h.MLSN == mlsn)
            return {QStringLiteral("MC"),
                    QStringLiteral("你选择的调价品目 < %1 > 本批已经有了,不能重复录入.如需要修改,可以剔除重新录入")
                        .arg(mc.trimmed())};
    xinJia = TF3MLBianJi::ShuRuJiaGe(xinJiaText);
    if (xinJia.isNegative())
        return {QStringLiteral("JIAGE"), QStringLiteral("请先检索一个品目,再录入调整后价格")};
    // compared as values: 12.5 and 12.500 are the same price
    if (xinJia == dangQianJia)
        return {QStringLiteral("JIAGE"), QStringLiteral("你选择的调价品目 新的价格 和 原来价格 是一致的,请确认输入")};
    return {};
}

void TWuPinShouJiaTiaoZheng::TianJia(const Hang &h)
{
    // The sort can move lines, so row numbers taken before this call no longer hold. Being stable,
    // it keeps lines of equal category and name in the order they were entered.
    m_hangs.append(h);
    std::stable_sort(m_hangs.begin(), m_hangs.end(), [](const Hang &a, const Hang &b) {
        return a.LB_3MDLB != b.LB_3MDLB ? a.LB_3MDLB < b.LB_3MDLB : a.MC < b.MC;
    });
}

TWuPinShouJiaTiaoZheng::JieGuo TWuPinShouJiaTiaoZheng::TiChu(int row)
{
    if (YiCunPan())
        return {QStringLiteral("BUTTON"), YiCunPanWenBen};
    // A row outside the list removes nothing and still counts as accepted.
    if (row >= 0 && row < m_hangs.size())
        m_hangs.removeAt(row);
    return {};
}

QList<_PinMuShouJiaTiaoZhengRec> TWuPinShouJiaTiaoZheng::Records() const
{
    QList<_PinMuShouJiaTiaoZhengRec> out;
    for (const Hang &h : m_hangs) {
        // Copies the base record alone, so the category kept for sorting and display is left out.
        _PinMuShouJiaTiaoZhengRec r = h;
        r.MC = r.MC.trimmed();
        r.BZXX = r.BZXX.trimmed();
        out << r;
    }
    return out;
}

fb::DataSet TWuPinShouJiaTiaoZheng::ChaXun(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 mlsn,
                                           const QString &daLeiBie)
{
    // The left joins keep a line whose user or item row is missing; a category filter then drops
    // the latter, since its LB_3MDLB is null.
    QString sql = QStringLiteral(
        "SELECT A.TIAOJIADANJUHAO, A.TIAOJIASHIJIAN, D.LB_3MDLB, D.SCDWDZ, B.MLSN, B.MC, B.GG, D.JX, B.DW, B.DJ1, B.DJ2, "
        "C.USERNAME AS CAOZUOYUAN, B.BZXX, A.BEIZHUXINXI FROM G_KC_T1 A "
        "INNER JOIN G_KC_T2 B ON B.TIAOJIADANJUHAO = A.TIAOJIADANJUHAO "
        "LEFT JOIN G_AE01_A1 C ON C.USERSN = A.CAOZUOYUANSN LEFT JOIN G_3MMX D ON D.MLSN = B.MLSN "
        "WHERE A.TIAOJIASHIJIAN BETWEEN :DT1 AND :DT2");
    fb::Params p{{"DT1", TzqkFunPack_Text::SkipDateTimeToBeginOfDay(QDateTime(from, QTime(0, 0)))},
                 {"DT2", TzqkFunPack_Text::SkipDateTimeToEndOfDay(QDateTime(to, QTime(0, 0)))}};
    if (mlsn > 0) {
        sql += QStringLiteral(" AND B.MLSN = :MLSN");
        p.insert(QStringLiteral("MLSN"), mlsn);
    }
    if (!daLeiBie.isEmpty()) {
        sql += QStringLiteral(" AND D.LB_3MDLB = :LB");
        p.insert(QStringLiteral("LB"), daLeiBie);
    }
    sql += QStringLiteral(" ORDER BY A.TIAOJIASHIJIAN DESC, B.MC, B.MLSN");
    return dataaccess::query(dm, sql, p);
}
