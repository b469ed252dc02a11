/*
 * Builds the queries behind one user's preset lists and settles the small decisions around them:
 * which processing text is stored, which order kind a category gives, and whether a common item
 * may be added. Nothing here runs SQL. Each searchable list starts from a fixed WHERE on :U, lets
 * addSearch append the typed filter and adds ORDER BY last; the filter has to go in between,
 * because it extends the WHERE clause. The checks hand back their refusal as text, or as a field
 * with text, for the caller to show.
 */
#include "UYanFangHeQiTaYiZhuGuiZe.h"

#include "core/UzqkFunPack_Text.h"

namespace {
using F = TzqkFunPack_Text;

// " AND (c1 LIKE :T OR ...)", a column written UPPER(...) compared with the upper-cased text.
void addSearch(TXuanZeChaXun &q, const QStringList &columns, const QString &typed)
{
    const QString t = F::CleanSearchText(typed);
    // The test is on the cleaned text, so input that cleans to nothing adds no condition and the
    // list stays unfiltered.
    if (t.isEmpty())
        return;
    QStringList parts;
    for (const QString &c : columns)
        parts << F::LikeCondition(c, c.startsWith(QStringLiteral("UPPER(")) ? QStringLiteral("T_UP")
                                                                              : QStringLiteral("T"));
    // The parentheses keep the alternatives together. Without them AND would bind tighter than OR,
    // and a match on a later column would bring in rows of other users.
    q.sql += QStringLiteral(" AND (") + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    // Both patterns are bound on every search, so a column list needs at least one plain and one
    // UPPER(...) column for both names to occur in the SQL.
    q.params.insert(QStringLiteral("T"), F::LikeContainsPattern(t));
    q.params.insert(QStringLiteral("T_UP"), F::LikeContainsPattern(t.toUpper()));
}
} // namespace

const QStringList &TYanFangHeQiTaYiZhuGuiZe::PaoZhiXuanXiang()
{
    // The position in this list is what PaoZhiCunChu takes as its index, so inserting or
    // reordering entries changes the text that an index stores.
    static const QStringList list{QStringLiteral("(无炮制)"), QStringLiteral("碾碎"), QStringLiteral("先煎"),
                                  QStringLiteral("后下"),     QStringLiteral("包煎"), QStringLiteral("烊化"),
                                  QStringLiteral("冲服"),     QStringLiteral("吞服"), QStringLiteral("打碎"),
                                  QStringLiteral("另包"),     QStringLiteral("另煎")};
    return list;
}

QString TYanFangHeQiTaYiZhuGuiZe::PaoZhiCunChu(int index)
{
    // Index 1 gives 碾碎 and 10 gives 另煎; 0, 11 and negative values give an empty string, so the
    // "(无炮制)" label itself is never stored.
    return index >= 1 && index < PaoZhiXuanXiang().size() ? PaoZhiXuanXiang().at(index) : QString();
}

QString TYanFangHeQiTaYiZhuGuiZe::YiZhuFenLei(const QString &daLei)
{
    const QString d = daLei.trimmed();
    // The two medicine categories share one order kind, while 检验 and 检查 keep their own names.
    // Everything else, an empty category included, becomes 诊疗. So would 草药, which XuanXiangJuJue
    // refuses.
    if (d == QStringLiteral("西药") || d == QStringLiteral("成药"))
        return QStringLiteral("单药");
    if (d == QStringLiteral("检验") || d == QStringLiteral("检查"))
        return d;
    return QStringLiteral("诊疗");
}

QString TYanFangHeQiTaYiZhuGuiZe::XuanXiangJuJue(const QString &daLei)
{
    return daLei.trimmed() == QStringLiteral("草药") ? QStringLiteral("不能选择草药作为常用医嘱快捷选择") : QString();
}

TYanFangHeQiTaYiZhuGuiZe::JianCha TYanFangHeQiTaYiZhuGuiZe::JianChaChangYongYiZhu(qint64 mlsn, const QString &yongLiang,
                                                                                 const QString &yongFa)
{
    // The checks run in the order item, dose, usage, and the first failure is the one reported.
    if (mlsn < 1)
        return {ZiDuan::XiangMu, QStringLiteral("请先选择一个品目,再录入用量，用法")};
    bool ok = false;
    // toInt accepts whole numbers only: " 3 " passes after trimming, "1.5" and "" fail the
    // conversion, and "0" fails the range test.
    const int dose = yongLiang.trimmed().toInt(&ok);
    if (!ok || dose <= 0)
        return {ZiDuan::YongLiang, QStringLiteral("用量必须大于0！")};
    if (yongFa.trimmed().isEmpty())
        return {ZiDuan::YongFa, QStringLiteral("必须输入用法")};
    // The default answer, ZiDuan::None with an empty text, means the item may be added.
    return {};
}

TXuanZeChaXun TYanFangHeQiTaYiZhuGuiZe::YanFang(qint64 userSN, const QString &typed)
{
    TXuanZeChaXun q;
    q.sql = QStringLiteral(
        "SELECT GONGXIANG, MINGCHENG, SHIYONGZHENDUAN, DALEI, ZHONGLEI, XIAOLEI, YONGFA, BZXX, JIANLIRIQI, LIUSHUISN,"
        " R_GUID, R_LASTMODIFYTIME, USERSN, SHIFOUZHONGYAO, JSM, ZHUYISHIXIANG"
        " FROM G_GERENDINGZHI_A2_B1 WHERE SHIFOUZHONGYAO AND USERSN = :U");
    q.params.insert(QStringLiteral("U"), userSN);
    addSearch(q,
              {QStringLiteral("MINGCHENG"), QStringLiteral("DALEI"), QStringLiteral("ZHONGLEI"),
               QStringLiteral("XIAOLEI"), QStringLiteral("UPPER(JSM)")},
              typed);
    q.sql += QStringLiteral(" ORDER BY DALEI, ZHONGLEI, XIAOLEI, MINGCHENG, LIUSHUISN");
    return q;
}

TXuanZeChaXun TYanFangHeQiTaYiZhuGuiZe::YanFangYaoPin(qint64 liushuisn)
{
    // The same query serves the lines in TYanFangXuanZeDlg, so a change to it shows in both
    // places.
    return TYanFangXuanZeChaXun::Lines(liushuisn);
}

TXuanZeChaXun TYanFangHeQiTaYiZhuGuiZe::ChangYongYao(qint64 userSN, const QString &typed)
{
    TXuanZeChaXun q;
    // The inner join gives one row for each line of an item and none for an item without lines.
    // The left join keeps lines whose MLSN has no catalogue row, and COALESCE then reports them as
    // not locked.
    q.sql = QStringLiteral(
        "SELECT COALESCE(M.ISLOCKED, FALSE) AS ISLOCKED, A.YIZHUFENLEI, A.GONGXIANG, A.DALEI, B.MC, B.GG, B.YONGLIANG,"
        " B.DW, A.YONGFA, A.JIANLIRIQI, A.LIUSHUISN, A.R_GUID, A.R_LASTMODIFYTIME, A.USERSN, A.MINGCHENG,"
        " A.SHIFOUZHONGYAO, A.JSM, B.MINGXIJILUSN, B.MLSN, B.ZUNEIPAIXUHAO, B.CAOYAOPAOZHI"
        " FROM G_GERENDINGZHI_A2_B1 A JOIN G_GERENDINGZHI_A2_B2 B ON B.LIUSHUISN = A.LIUSHUISN"
        " LEFT JOIN G_3MMX M ON M.MLSN = B.MLSN"
        " WHERE NOT A.SHIFOUZHONGYAO AND A.USERSN = :U");
    q.params.insert(QStringLiteral("U"), userSN);
    addSearch(q, {QStringLiteral("M.MC"), QStringLiteral("UPPER(A.JSM)"), QStringLiteral("A.DALEI")}, typed);
    q.sql += QStringLiteral(" ORDER BY A.DALEI, A.MINGCHENG, B.MINGXIJILUSN");
    return q;
}

TXuanZeChaXun TYanFangHeQiTaYiZhuGuiZe::ZhengDanYiZhu(qint64 userSN, const QString &typed)
{
    TXuanZeChaXun q;
    q.sql = QStringLiteral(
        "SELECT GONGXIANG, DALEI, MINGCHENG, JIANLIRIQI, YIZHUJILUSN, R_GUID, R_LASTMODIFYTIME, USERSN, JSM, BZXX,"
        " ZHONGLEI, XIAOLEI FROM G_GERENDINGZHI_A4_B1 WHERE USERSN = :U");
    q.params.insert(QStringLiteral("U"), userSN);
    addSearch(q,
              {QStringLiteral("MINGCHENG"), QStringLiteral("DALEI"), QStringLiteral("ZHONGLEI"),
               QStringLiteral("XIAOLEI"), QStringLiteral("UPPER(JSM)")},
              typed);
    q.sql += QStringLiteral(" ORDER BY DALEI, MINGCHENG, YIZHUJILUSN");
    return q;
}

TXuanZeChaXun TYanFangHeQiTaYiZhuGuiZe::ZhengDanMingXi(qint64 yizhujilusn)
{
    return TShouCangZhengDanXuanZeChaXun::Lines(yizhujilusn);
}
