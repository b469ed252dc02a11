/*
 * Groups one order's detail rows for a print sheet and composes what the sheet prints.
 * SheZhiMingXi takes rows sorted by MingXiSql and fills m_fenZu, the one list the other methods
 * read or change. Ticks and moves address a group by its position in that list, so a position
 * noted before a move or a reload may point to another group afterwards. ZuHeDaYin then walks the
 * list in its current order and builds text, amount and infusion rows from the ticked groups,
 * leaving the list as it was.
 */
#include "UYiZhuDanDaYinModel.h"

#include "core/TValue.h"

Decimal TYiZhuDanHang::XiangMuJinE() const
{
    if (ziBei)
        return Decimal();
    // The first factor is widened to 64 bits before multiplying, so the count is not limited to
    // int. A dose of 2, 3 times a day for 5 days gives 30; at a price of 1.20 the line costs
    // 36.00. A zero in any factor makes the amount 0.
    return danJia * Decimal::fromInt(qint64(yongLiang) * pinDu * tianShu);
}

TYiZhuDanDaYinModel::TYiZhuDanDaYinModel(TYiZhuDanLeiXing leiXing, const QString &kuoHaoZuo, const QString &kuoHaoYou)
    : m_leiXing(leiXing), m_kuoHaoZuo(kuoHaoZuo), m_kuoHaoYou(kuoHaoYou)
{
}

QString TYiZhuDanDaYinModel::DaYinLeiBie() const
{
    switch (m_leiXing) {
    case TYiZhuDanLeiXing::ShuYe:
        return QStringLiteral("输液单");
    case TYiZhuDanLeiXing::ZhiLiao:
        return QStringLiteral("治疗单");
    case TYiZhuDanLeiXing::JianChaJianYan:
        break;
    }
    return QStringLiteral("检查检验申请单");
}

QString TYiZhuDanDaYinModel::BiaoTi() const
{
    return DaYinLeiBie() + QStringLiteral("打印");
}

QString TYiZhuDanDaYinModel::TiShi() const
{
    const QString what = m_leiXing == TYiZhuDanLeiXing::ShuYe     ? QStringLiteral("组药内容")
                         : m_leiXing == TYiZhuDanLeiXing::ZhiLiao ? QStringLiteral("诊疗内容")
                                                                  : QStringLiteral("检查检验");
    return QStringLiteral("当前医嘱包含的%1:(可只勾选需要打印的分组,双击调整顺序)").arg(what);
}

// The sort is part of the contract with SheZhiMingXi, which compares a row only with the row
// before it: without FENZUDADANHAO in the order, one group could fall apart into several. The
// examination and test request sorts by FENLEI first, so rows of one category stay together.
QString TYiZhuDanDaYinModel::MingXiSql(TYiZhuDanLeiXing leiXing)
{
    const QString columns = QStringLiteral(
        "SELECT YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, GG, DW, FENLEI, YONGLIANG, PINDU, TIANSHU, LINCHUANGYONGLIANG,"
        " YONGFA, DANJIA_K2, FENZUDADANHAO, ZUNEIPAIXUHAO, SHIFOUZIBEI, CAOYAOPAOZHI, SHIFOUZHENGDAN, ZHENGDANLEIXINGSN"
        " FROM G_YIZHU_A2 WHERE YIZHUJILUSN = :SQLYIZHUJILUSN");
    switch (leiXing) {
    case TYiZhuDanLeiXing::ShuYe:
        return columns + QStringLiteral(" AND FENLEI = '组药' ORDER BY FENZUDADANHAO, ZUNEIPAIXUHAO, MINGXIJILUSN");
    case TYiZhuDanLeiXing::ZhiLiao:
        return columns + QStringLiteral(" AND FENLEI = '诊疗' ORDER BY FENZUDADANHAO, ZUNEIPAIXUHAO, MINGXIJILUSN");
    case TYiZhuDanLeiXing::JianChaJianYan:
        break;
    }
    return columns + QStringLiteral(" AND FENLEI IN ('检查', '检验')"
                                    " ORDER BY FENLEI, FENZUDADANHAO, ZUNEIPAIXUHAO, MINGXIJILUSN");
}

void TYiZhuDanDaYinModel::QingKong()
{
    m_fenZu.clear();
}

void TYiZhuDanDaYinModel::SheZhiMingXi(const fb::DataSet &ds)
{
    m_fenZu.clear();
    QList<QList<TYiZhuDanHang>> groups;
    for (int r = 0; r < ds.rowCount(); ++r) {
        auto v = [&](const char *f) { return ds.value(r, QString::fromLatin1(f)); };
        TYiZhuDanHang h;
        h.mingXiSN = v("MINGXIJILUSN").toLongLong();
        h.mlsn = v("MLSN").toLongLong();
        h.mc = v("MC").toString().trimmed();
        h.gg = v("GG").toString().trimmed();
        h.dw = v("DW").toString().trimmed();
        h.fenLei = v("FENLEI").toString().trimmed();
        h.linChuangYongLiang = v("LINCHUANGYONGLIANG").toString().trimmed();
        h.yongFa = v("YONGFA").toString().trimmed();
        h.caoYaoPaoZhi = v("CAOYAOPAOZHI").toString().trimmed();
        h.yongLiang = v("YONGLIANG").toInt();
        h.pinDu = v("PINDU").toInt();
        h.tianShu = v("TIANSHU").toInt();
        h.fenZu = v("FENZUDADANHAO").toLongLong();
        h.zuNeiPaiXu = v("ZUNEIPAIXUHAO").toLongLong();
        h.ziBei = v("SHIFOUZIBEI").toBool();
        h.danJia = ds.tvalue(r, QStringLiteral("DANJIA_K2")).asDecimal();
        // a new group whenever the group number differs from the line before
        if (groups.isEmpty() || groups.last().first().fenZu != h.fenZu)
            groups.append(QList<TYiZhuDanHang>());
        // Each inner list receives its line in the same pass that creates it, so no group is ever
        // empty and first() may be called on it without a check.
        groups.last().append(h);
    }
    int next = 1;
    for (const QList<TYiZhuDanHang> &lines : groups) {
        // The first line speaks for the whole group: its usage, frequency and days become the
        // group's, whatever the later lines hold.
        const TYiZhuDanHang &first = lines.first();
        // the infusion sheet prints a group once per daily administration, never for none
        const int copies = m_leiXing == TYiZhuDanLeiXing::ShuYe ? qMax(0, first.pinDu) : 1;
        // On the infusion sheet a first group with pinDu 3 becomes three groups numbered 1, 2 and
        // 3, and the next group starts at 4; with pinDu 0 it is left out and uses up no number.
        // Each copy has its own tick and place in the order.
        for (int c = 0; c < copies; ++c) {
            TYiZhuDanFenZu z;
            z.shunXuHao = next++;
            z.fenZu = first.fenZu;
            z.yongFa = first.yongFa;
            z.pinDu = first.pinDu;
            z.tianShu = first.tianShu;
            z.hang = lines;
            m_fenZu.append(z);
        }
    }
}

void TYiZhuDanDaYinModel::SheZhiGouXuan(int index, bool gouXuan)
{
    if (index >= 0 && index < m_fenZu.size())
        m_fenZu[index].gouXuan = gouXuan;
}

// Sequence 2, usage 静滴 and 3 days give "===== 第 2 组, 用法: 静滴 x 3天 =====". With an empty usage the
// days follow a comma instead of the "x": "===== 第 2 组, 3天 =====".
QString TYiZhuDanDaYinModel::ZuBiaoTiWenBen(int shunXuHao, const QString &yongFa, int shu, bool tianShu)
{
    const QString usage = yongFa.trimmed();
    QString s = QStringLiteral("===== 第 %1 组").arg(shunXuHao);
    if (!usage.isEmpty())
        s += QStringLiteral(", 用法: ") + usage;
    if (shu > 0) {
        if (tianShu)
            s += (usage.isEmpty() ? QStringLiteral(", ") : QStringLiteral(" x ")) + QStringLiteral("%1天").arg(shu);
        else
            s += QStringLiteral(",共 %1次").arg(shu);
    }
    return s + QStringLiteral(" =====");
}

QString TYiZhuDanDaYinModel::ZuBiaoTi(const TYiZhuDanFenZu &z) const
{
    switch (m_leiXing) {
    case TYiZhuDanLeiXing::ShuYe:
        return ZuBiaoTiWenBen(z.shunXuHao, z.yongFa, z.tianShu, true);
    case TYiZhuDanLeiXing::ZhiLiao:
        return ZuBiaoTiWenBen(z.shunXuHao, z.yongFa, z.tianShu, false);
    case TYiZhuDanLeiXing::JianChaJianYan:
        break;
    }
    // The usage is filled in last, so a percent sign followed by a digit inside it is not taken
    // for a placeholder. This heading keeps its label even when the usage is empty.
    return QStringLiteral("===== 第 %1 组检查检验, 医嘱: %2 =====").arg(z.shunXuHao).arg(z.yongFa);
}

// A clinical dose text, where present, replaces the count and unit, except on the examination and
// test request. With round brackets, 2 支 of a 10ml item reads "name(10ml)  2(支)"; with the dose
// text 20ml it reads "name(10ml)  {20ml}". The infusion sheet has fixed brackets, the others take
// those given to the constructor.
QString TYiZhuDanDaYinModel::HangWenBen(const TYiZhuDanHang &h) const
{
    QString t = h.mc + QLatin1Char('(') + h.gg + QStringLiteral(")  ");
    const bool open = m_leiXing == TYiZhuDanLeiXing::ShuYe;
    const QString zuo = open ? QStringLiteral("(") : m_kuoHaoZuo;
    const QString you = open ? QStringLiteral(")") : m_kuoHaoYou;
    if (m_leiXing == TYiZhuDanLeiXing::JianChaJianYan || h.linChuangYongLiang.isEmpty())
        t += QString::number(h.yongLiang) + zuo + h.dw + you;
    else
        t += QLatin1Char('{') + h.linChuangYongLiang + QLatin1Char('}');
    if (h.ziBei)
        t += QStringLiteral("[自备]");
    return t;
}

int TYiZhuDanDaYinModel::YiDong(int index, int tag)
{
    if (index < 0 || index >= m_fenZu.size())
        return -1;
    // Any tag besides 1 and -1 yields -1, which the range check below turns down together with a
    // move past either end.
    const int other = tag == 1 ? index - 1 : tag == -1 ? index + 1 : -1;
    if (other < 0 || other >= m_fenZu.size())
        return -1;
    // exchange the sequence numbers, then keep the list in sequence order
    std::swap(m_fenZu[index].shunXuHao, m_fenZu[other].shunXuHao);
    // Swapping the numbers and then the items leaves each position with the number it had. From
    // A1, B2, C3, moving index 1 earlier gives B1, A2, C3 and returns 0.
    m_fenZu.swapItemsAt(index, other);
    return other;
}

TYiZhuDanDaYinModel::ZuHe TYiZhuDanDaYinModel::ZuHeDaYin() const
{
    ZuHe out;
    for (const TYiZhuDanFenZu &z : m_fenZu) {
        // Skipped groups leave a gap, since numbers are not reassigned: with the second of three
        // unticked, the sheet shows groups 1 and 3.
        if (!z.gouXuan)
            continue;
        QString group;
        for (const TYiZhuDanHang &h : z.hang) {
            group += HangWenBen(h) + QStringLiteral("\r\n");
            // Infusion groups are already repeated once per daily administration and XiangMuJinE
            // multiplies by the frequency too, so summing them here would count the frequency
            // twice. Their amount stays 0.
            if (m_leiXing != TYiZhuDanLeiXing::ShuYe)
                out.jinE += h.XiangMuJinE();
        }
        // Removes the line break after the group's last line, so that the row for the detail table
        // ends with text; the sheet text gets its own blank line between groups below.
        group = group.trimmed();
        if (m_leiXing == TYiZhuDanLeiXing::ShuYe)
            out.shuYeHang.append({group, z.shunXuHao, z.yongFa, z.tianShu});
        out.wenBen += ZuBiaoTi(z) + QStringLiteral("\r\n") + group + QStringLiteral("\r\n\r\n");
    }
    out.wenBen = out.wenBen.trimmed();
    return out;
}
