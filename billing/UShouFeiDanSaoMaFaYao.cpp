/*
 * Holds one charge bill in memory while its stock lines collect trace codes, touching the database
 * only to read. ZaiRu fills the header and lines, TianJia and ShanChu change the codes of a line,
 * and SaoMaQingDan hands the result over for issue. Lines are addressed by their index in m_hangs,
 * which stays valid until the next ZaiRu or QingKong. Refusals come back as text to show, and an
 * empty text means there is nothing to report.
 */
#include "UShouFeiDanSaoMaFaYao.h"

#include "core/TValue.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Records_Charging.h"

const QString TShouFeiDanSaoMaFaYaoDan::ZhiYinWenBen = QStringLiteral(
    "1.一个追溯码对应一个收费数量单位\r\n2.入库盘存采集了追溯码，并且有库存余量，扫码会精准扣减这个库存批次\r\n"
    "3.入库盘存未采集的追溯码,扫码销售时会随机扣减一个合适的库存批次\r\n"
    "4.扫追溯码数量少于销售数量的,未扫码的销售量会随机扣减一个库存批次");
const QString TShouFeiDanSaoMaFaYaoDan::WuYaoCaiWenBen =
    QStringLiteral("你选择的收费单里面没有包括药材项目,不需要扫追溯码出库");

// Compares the category name exactly after trimming, so an empty category or one outside the four
// names makes the line unscannable.
bool TShouFeiDanSaoMaFaYaoDan::Hang::ShiKuCunHang() const
{
    static const QStringList classes{QStringLiteral("西药"), QStringLiteral("草药"), QStringLiteral("成药"),
                                     QStringLiteral("卫材")};
    return classes.contains(LB_3MDLB.trimmed());
}

void TShouFeiDanSaoMaFaYaoDan::QingKong()
{
    m_tou = Tou();
    m_hangs.clear();
}

QString TShouFeiDanSaoMaFaYaoDan::ZaiRu(TMyDataModule &dm, qint64 djh)
{
    // Clearing comes first, so a refusal or an exception from either query leaves an empty bill;
    // the members are filled only after the last check.
    QingKong();
    // MODE limits the header query to bills still in the charged-without-issue state, so a bill in
    // another state gets the same refusal as an unknown number.
    const fb::Params p{{"H", djh}, {"MODE", ShouFeiText::JinShouFeiBuChuKu}};
    const fb::DataSet head = dataaccess::query(dm,
        QStringLiteral("SELECT SHOUFEISHIJIAN, XM, BINGRENSN, XJ_A2K2, SHOUFEIFANGSHI FROM G_AE23_A1 "
                       "WHERE SHOUFEIDANJUHAO = :H AND YAOPINCAILIAOCHUKU = :MODE"),
        p);
    if (head.isEmpty())
        return SaoMaFaYao::BuCunZaiWenBen;
    // The LEFT JOIN keeps a charged line whose item has no catalogue row; its category is then
    // empty and it counts as no stock line.
    const fb::DataSet rows = dataaccess::query(dm,
        QStringLiteral("SELECT A.MINGXIJILUSN, A.MLSN, A.MC, A.GG, A.DW, A.SL, A.DJ_K2, B.LB_3MDLB, B.SCDWDZ "
                       "FROM G_AE23_A2 A LEFT JOIN G_3MMX B ON B.MLSN = A.MLSN "
                       "WHERE A.SHOUFEIDANJUHAO = :H ORDER BY A.MINGXIJILUSN"),
        {{"H", djh}});
    if (rows.isEmpty())
        return QString();
    QList<Hang> hangs;
    bool anyStock = false;
    for (int r = 0; r < rows.rowCount(); ++r) {
        Hang h;
        h.SHOUFEI_MINGXIJILUSN = rows.value(r, 0).toLongLong();
        h.MLSN = rows.value(r, 1).toLongLong();
        h.MC = rows.value(r, 2).toString().trimmed();
        h.GG = rows.value(r, 3).toString().trimmed();
        h.DW = rows.value(r, 4).toString().trimmed();
        h.SL = rows.value(r, 5).toLongLong();
        h.DJ_K2 = TValue::fromVariant(rows.value(r, 6)).asDecimal();
        // Worked out in Decimal, not floating point: a price of 12.50 and a quantity of 3 give
        // 37.50.
        h.XJJE = h.DJ_K2 * Decimal::fromInt(h.SL);
        h.LB_3MDLB = rows.value(r, 7).toString().trimmed();
        h.SCDWDZ = rows.value(r, 8).toString().trimmed();
        anyStock = anyStock || h.ShiKuCunHang();
        hangs.append(h);
    }
    if (!anyStock)
        return WuYaoCaiWenBen;
    m_hangs = hangs;
    m_tou.SHOUFEIDANJUHAO = djh;
    m_tou.SHOUFEISHIJIAN = head.value(0, 0).toDateTime();
    m_tou.XM = head.value(0, 1).toString().trimmed();
    // A NULL patient becomes -1, because toLongLong would turn it into 0.
    m_tou.BINGRENSN = head.isNull(0, 2) ? -1 : head.value(0, 2).toLongLong();
    m_tou.XJ_A2K2 = TValue::fromVariant(head.value(0, 3)).asDecimal();
    m_tou.SHOUFEIFANGSHI = head.value(0, 4).toString().trimmed();
    return QString();
}

std::optional<qint64> TShouFeiDanSaoMaFaYaoDan::CaiJiPinMu(TMyDataModule &dm, const QString &code)
{
    // Two rows are enough to tell a unique code from a repeated one; no row and two rows both give
    // nullopt, even if the two name the same item.
    const fb::DataSet ds =
        dataaccess::query(dm, QStringLiteral("SELECT FIRST 2 MLSN FROM G_KC_R3 WHERE ZHUISUMA = :Z"), {{"Z", code.trimmed()}});
    if (ds.rowCount() != 1)
        return std::nullopt;
    return ds.value(0, 0).toLongLong();
}

int TShouFeiDanSaoMaFaYaoDan::DiYiHang(qint64 mlsn) const
{
    for (int i = 0; i < m_hangs.size(); ++i)
        if (m_hangs.at(i).MLSN == mlsn)
            return i;
    return -1;
}

QString TShouFeiDanSaoMaFaYaoDan::KeSaoMa(int row) const
{
    if (row < 0 || row >= m_hangs.size())
        return QStringLiteral("请先选择收费单");
    const Hang &h = m_hangs.at(row);
    if (!h.ShiKuCunHang())
        return QStringLiteral("当前项目 <%1> 是 [%2] 大类别,不属于药品、卫材类等支持进销存的品目,不能扫追溯码!")
            .arg(h.MC, h.LB_3MDLB);
    return QString();
}

QString TShouFeiDanSaoMaFaYaoDan::TianJia(int row, const QString &code)
{
    // Repeats the row check, so the index below is valid whatever the caller passed.
    const QString refusal = KeSaoMa(row);
    if (!refusal.isEmpty())
        return refusal;
    const QString c = code.trimmed();
    if (c.isEmpty())
        return QString();
    // one pack, one code: the same code twice would issue one pack as two
    for (const Hang &other : std::as_const(m_hangs))
        if (other.ZHUISUMA.contains(c))
            return QStringLiteral("追溯码 %1 已经扫描在品目 %2 上,一个追溯码只能出库一次!").arg(c, other.MC);
    // With SL 3, the third code is taken while the list holds 2, and a fourth is refused because 3
    // >= 3.
    Hang &h = m_hangs[row];
    if (h.ZHUISUMA.size() >= h.SL)
        return QStringLiteral("当前品目 %1 收费数量 %2 (%3),已有追溯码 %4 个,追溯码个数不能超过计费数量!")
            .arg(h.MC)
            .arg(h.SL)
            .arg(h.DW)
            .arg(h.ZHUISUMA.size());
    h.ZHUISUMA.prepend(c);
    return QString();
}

void TShouFeiDanSaoMaFaYaoDan::ShanChu(int row, const QString &code)
{
    // One removal is enough, since TianJia lets a code occur only once in the whole bill.
    if (row >= 0 && row < m_hangs.size())
        m_hangs[row].ZHUISUMA.removeOne(code);
}

void TShouFeiDanSaoMaFaYaoDan::QieHuanChaiLing(int row)
{
    if (row >= 0 && row < m_hangs.size())
        m_hangs[row].SHIFOUCHAILING = !m_hangs[row].SHIFOUCHAILING;
}

void TShouFeiDanSaoMaFaYaoDan::SheChaiLing(int row, bool on)
{
    if (row >= 0 && row < m_hangs.size())
        m_hangs[row].SHIFOUCHAILING = on;
}

QString TShouFeiDanSaoMaFaYaoDan::WeiSaoMaQingDan() const
{
    QString out;
    for (const Hang &h : m_hangs)
        if (h.ShiKuCunHang() && h.ZHUISUMA.isEmpty())
            out += QStringLiteral("\r\n%1----%2  %3  (%4) %5").arg(h.LB_3MDLB, h.MC).arg(h.SL).arg(h.DW, h.SCDWDZ);
    return out;
}

QList<SaoMaFaYao::HangSaoMa> TShouFeiDanSaoMaFaYaoDan::SaoMaQingDan() const
{
    QList<SaoMaFaYao::HangSaoMa> out;
    // Stock lines without codes are included with an empty list; other lines are left out.
    for (const Hang &h : m_hangs)
        if (h.ShiKuCunHang())
            out.append({h.SHOUFEI_MINGXIJILUSN, h.ZHUISUMA, h.SHIFOUCHAILING});
    return out;
}

void TShouFeiDanSaoMaFaYaoDan::SheFanKui(const QMap<qint64, QString> &byItem)
{
    // Wipes the feedback of an earlier attempt, so only items named in byItem show a text
    // afterwards.
    for (Hang &h : m_hangs)
        h.RE_CHUKUSHIBAIYUANYIN.clear();
    for (auto it = byItem.cbegin(); it != byItem.cend(); ++it) {
        const int row = DiYiHang(it.key());
        if (row >= 0)
            m_hangs[row].RE_CHUKUSHIBAIYUANYIN = it.value();
    }
}
