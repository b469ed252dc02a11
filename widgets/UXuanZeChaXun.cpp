/*
 * Builds the SELECT statements behind the choosers as pairs of SQL text and bound parameters; only
 * the barcode lookup runs its statement itself. A builder starts from fixed text, appends its
 * conditions together with the parameters they name, and puts sorting and the row cap last, since
 * a condition after them would be invalid SQL. The search helpers both bind T and T_UP, so a
 * statement can take one search fragment. The Lines() builders take the key of a row that the
 * matching List() returned.
 */
#include "UXuanZeChaXun.h"

#include "core/UzqkFunPack_Text.h"
#include "data/UDataAccess.h"

namespace {
using F = TzqkFunPack_Text;

// " AND (<name> contains t OR UPPER(<code>) contains T)" for a non-empty cleaned text.
void addNameOrCodeSearch(TXuanZeChaXun &q, const QString &nameColumn, const QString &codeColumn, const QString &typed)
{
    // Emptiness is tested after cleaning, so a text that cleans to nothing leaves the statement
    // unfiltered and binds no parameter.
    const QString t = F::CleanSearchText(typed);
    if (t.isEmpty())
        return;
    // The parentheses keep the OR inside its own condition; without them it would undo the filters
    // before it. Typing "ab" compares the name with a pattern made from "ab" and the upper-cased
    // code with one made from "AB".
    q.sql += QStringLiteral(" AND (%1 OR %2)")
                 .arg(F::LikeCondition(nameColumn, QStringLiteral("T")),
                      F::LikeCondition(QStringLiteral("UPPER(%1)").arg(codeColumn), QStringLiteral("T_UP")));
    q.params.insert(QStringLiteral("T"), F::LikeContainsPattern(t));
    q.params.insert(QStringLiteral("T_UP"), F::LikeContainsPattern(t.toUpper()));
}
} // namespace

TXuanZeChaXun TF3MLXuanZeChaXun::base() const
{
    TXuanZeChaXun q;
    // WHERE TRUE lets each later condition start with AND, whether or not another one came first.
    // The LEFT JOIN keeps items that have no matching G_3MLB row; their LBMC is NULL.
    q.sql = QStringLiteral(
        "SELECT B.LBMC, A.MLSN, A.MC, A.GG, A.DW, A.DJ_JJ, A.DJ_SJ, A.YBLB, A.ISLOCKED, A.SCDWDZ, A.YPSFCFY, "
        "A.YPSFJY, A.BZXX, A.LB_3MDLB, A.YPSFJK, A.MC_K1 "
        "FROM G_3MMX A LEFT JOIN G_3MLB B ON B.LBSN = A.LBSN WHERE TRUE");
    // an item whose flag was never set counts as on the list
    if (!includeWithdrawn)
        q.sql += QStringLiteral(" AND A.ISLOCKED IS NOT TRUE");
    if (!category.isEmpty()) {
        q.sql += QStringLiteral(" AND A.LB_3MDLB = :LB");
        q.params.insert(QStringLiteral("LB"), category);
    }
    return q;
}

TXuanZeChaXun TF3MLXuanZeChaXun::List(const QString &typed) const
{
    TXuanZeChaXun q = base();
    addNameOrCodeSearch(q, QStringLiteral("A.MC"), QStringLiteral("A.JSM"), typed);
    return q;
}

TXuanZeChaXun TF3MLXuanZeChaXun::Item(qint64 mlsn) const
{
    // Starting from base() gives the scanned item the same columns as the list, and no row at all
    // if it is withdrawn and includeWithdrawn is off.
    TXuanZeChaXun q = base();
    q.sql += QStringLiteral(" AND A.MLSN = :MLSN");
    q.params.insert(QStringLiteral("MLSN"), mlsn);
    return q;
}

// Looks at the barcode table alone, without the withdrawn and category conditions. An id found
// here can therefore still give an empty result from Item().
qint64 TF3MLXuanZeChaXun::LookupBarcode(TMyDataModule &dm, const QString &typed)
{
    const QString code = F::CleanSearchText(typed);
    if (code.isEmpty())
        return -1;
    // one barcode row per item, but nothing stops two items sharing a code: take the lowest id
    // so a scan always finds the same item
    const TValue v = dataaccess::lookupSingleton(dm,
        QStringLiteral("SELECT FIRST 1 MLSN FROM G_3MMX_A2 WHERE TIAOXINGMA = :CODE ORDER BY MLSN"),
        QStringLiteral("INTEGER"), {{QStringLiteral("CODE"), code}});
    return v.isEmpty() ? -1 : v.asInt64();
}

TXuanZeChaXun TGongHuoShangXuanZeChaXun::List(const QString &typed) const
{
    TXuanZeChaXun q;
    q.sql = QStringLiteral(
        "SELECT GONGHUOSHANGSN, MINGCHENG, DIZHI, DIANHUA, LIANXIREN, LIANXIRENDIANHUA, KAIHUYINHANG, "
        "KAIHUMINGCHENG, KAIHUZHANGHAO, CHUANZHENHAOMA, DIANZIYOUJIAN, BEIZHUXINXI, JSM "
        "FROM G_GONGHUOSHANG WHERE ISLOCKED IS NOT TRUE");
    addNameOrCodeSearch(q, QStringLiteral("MINGCHENG"), QStringLiteral("JSM"), typed);
    return q;
}

TXuanZeChaXun TCaoZuoYuanXuanZeChaXun::List() const
{
    TXuanZeChaXun q;
    q.sql = QStringLiteral(
        "SELECT A.ISLOCKED, A.USERSN, A.USERNAME, A.DEPTSN, A.USERSEX, A.ZHIWU, A.ZHICHENG, A.GUAHAOFEISN, "
        "A.GUAHAODANQIANZHUI, A.ZHENDUANSHI, B.DEPTNAME, B.DEPTKIND "
        "FROM G_AE01_A1 A LEFT JOIN G_AE02_A1 B ON B.DEPTSN = A.DEPTSN");
    // The fixed text has no WHERE, so this condition brings its own; a second optional condition
    // would have to know whether this one was added.
    if (!includeClosed)
        q.sql += QStringLiteral(" WHERE A.ISLOCKED IS NOT TRUE");
    return q;
}

TXuanZeChaXun TKeShiXuanZeChaXun::List() const
{
    TXuanZeChaXun q;
    q.sql = QStringLiteral("SELECT DEPTSN, DEPTNAME, DEPTKIND, ISLOCKED, GUAHAODANQIANZHUI FROM G_AE02_A1");
    if (!includeClosed)
        q.sql += QStringLiteral(" WHERE ISLOCKED IS NOT TRUE");
    return q;
}

namespace {
// " AND (c1 LIKE .. OR c2 LIKE ..)": each column against the cleaned text, or, for a column
// written "UPPER(...)" or listed in `upperColumns`, against the upper-cased text.
void addAnyOfSearch(TXuanZeChaXun &q, const QStringList &columns, const QString &typed,
                    const QStringList &upperColumns = {})
{
    const QString t = F::CleanSearchText(typed);
    if (t.isEmpty())
        return;
    // One LIKE condition per column, joined with OR. For "gm", A.MINGCHENG is compared with the
    // pattern of "gm" and UPPER(A.JSM) with that of "GM". A column in upperColumns gets the
    // upper-cased text too, but is itself left unwrapped in the SQL.
    QStringList parts;
    for (const QString &c : columns) {
        const bool upper = c.startsWith(QStringLiteral("UPPER(")) || upperColumns.contains(c);
        parts << F::LikeCondition(c, upper ? QStringLiteral("T_UP") : QStringLiteral("T"));
    }
    q.sql += QStringLiteral(" AND (") + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    // Both parameters are bound whatever the columns are. The callers here each pass at least one
    // column of either kind, so both placeholders occur in the SQL; keep that so when changing a
    // column list.
    q.params.insert(QStringLiteral("T"), F::LikeContainsPattern(t));
    q.params.insert(QStringLiteral("T_UP"), F::LikeContainsPattern(t.toUpper()));
}

// Shared by the line statements of past and favourite orders, which must name the line table A and
// the catalogue M. COALESCE turns a line without a catalogue item into "not withdrawn" instead of
// NULL. TXuanZeMingXiDlg::showCurrent counts the ISLOCKED column by that name.
const QString kOrderLineColumns = QStringLiteral(
    "A.YIZHUJILUSN, A.MINGXIJILUSN, A.MLSN, A.MC, A.GG, A.DW, A.FENLEI, A.YONGLIANG, A.PINDU, A.TIANSHU,"
    " A.LINCHUANGYONGLIANG, A.YONGFA, A.DANJIA_K2, A.FENZUDADANHAO, A.ZUNEIPAIXUHAO, A.SHIFOUZIBEI,"
    " A.CAOYAOPAOZHI, A.SHIFOUZHENGDAN, A.ZHENGDANLEIXINGSN, COALESCE(M.ISLOCKED, FALSE) AS ISLOCKED");
} // namespace

TXuanZeChaXun TYanFangXuanZeChaXun::List(const QString &typed) const
{
    TXuanZeChaXun q;
    // The parentheses around own-or-shared matter: AND binds tighter than OR, so without them a
    // shared recipe would pass whatever the other conditions say.
    q.sql = QStringLiteral(
        "SELECT B.USERNAME, A.MINGCHENG, A.SHIYONGZHENDUAN, A.DALEI, A.ZHONGLEI, A.XIAOLEI, A.YONGFA, A.LIUSHUISN,"
        " A.USERSN, A.GONGXIANG, A.BZXX, A.ZHUYISHIXIANG"
        " FROM G_GERENDINGZHI_A2_B1 A LEFT JOIN G_AE01_A1 B ON B.USERSN = A.USERSN"
        " WHERE A.SHIFOUZHONGYAO AND (A.USERSN = :U OR A.GONGXIANG)");
    q.params.insert(QStringLiteral("U"), userSN);
    addAnyOfSearch(q,
                   {QStringLiteral("A.MINGCHENG"), QStringLiteral("UPPER(A.JSM)"), QStringLiteral("A.DALEI"),
                    QStringLiteral("A.ZHONGLEI"), QStringLiteral("A.XIAOLEI"), QStringLiteral("A.BZXX"),
                    QStringLiteral("A.SHIYONGZHENDUAN")},
                   typed);
    // Added after the search, whose AND must still belong to the WHERE clause. LIUSHUISN comes
    // last to give recipes with equal categories and names a fixed order.
    q.sql += QStringLiteral(" ORDER BY A.DALEI, A.ZHONGLEI, A.XIAOLEI, A.MINGCHENG, A.LIUSHUISN");
    return q;
}

TXuanZeChaXun TYanFangXuanZeChaXun::Lines(qint64 liushuisn)
{
    TXuanZeChaXun q;
    q.sql = QStringLiteral(
        "SELECT COALESCE(M.ISLOCKED, FALSE) AS ISLOCKED, A.MC, A.YONGLIANG, A.DW, A.CAOYAOPAOZHI, A.GG,"
        " A.LIUSHUISN, A.MINGXIJILUSN, A.MLSN"
        " FROM G_GERENDINGZHI_A2_B2 A LEFT JOIN G_3MMX M ON M.MLSN = A.MLSN"
        " WHERE A.LIUSHUISN = :N ORDER BY A.ZUNEIPAIXUHAO, A.MINGXIJILUSN");
    q.params.insert(QStringLiteral("N"), liushuisn);
    return q;
}

TXuanZeChaXun TYiZhuXuanZeChaXun::List(const QString &typed) const
{
    TXuanZeChaXun q;
    // NIANLING is NULL in every row: the column exists in the result, but filling it is left to
    // the code that receives the rows. NOT A.SHIFOUDAIBAN drops an order whose flag is NULL,
    // whereas IS NOT TRUE keeps a patient whose ISLOCKED is NULL.
    q.sql = QStringLiteral(
        "SELECT P.AAC003, P.XB, CAST(NULL AS VARCHAR(20)) AS NIANLING, U.USERNAME, A.YIZHUSHIJIAN, A.BINGRENSN,"
        " A.LINCHUANGZHENDUAN, A.SHOUFEIBIAOZHI, A.YONGYAOLEIXING, A.YIZHUJILUSN, A.YIZHUZHESN, A.YONGYAOYIZHU,"
        " A.SHIFOUDAIBAN, P.JSM, P.CSRQ, P.LXDZ_TXDZ, P.CARD_HYK, P.LXDH"
        " FROM G_YIZHU_A1 A JOIN G_JCXXB P ON P.AAC001 = A.BINGRENSN"
        " LEFT JOIN G_AE01_A1 U ON U.USERSN = A.YIZHUZHESN"
        " WHERE NOT A.SHIFOUDAIBAN AND P.ISLOCKED IS NOT TRUE");
    // Zero and negative ids, including the default -1, mean no patient filter.
    if (bingRenSN > 0) {
        q.sql += QStringLiteral(" AND A.BINGRENSN = :BR");
        q.params.insert(QStringLiteral("BR"), bingRenSN);
    }
    if (zhiXianShiWeiShouFei)
        q.sql += QStringLiteral(" AND NOT A.SHOUFEIBIAOZHI");
    // The search narrows the rows before the sort and the cap, so an old order is still found as
    // long as fewer than kMaxRows newer ones match the same text.
    addAnyOfSearch(q, {QStringLiteral("P.AAC003"), QStringLiteral("UPPER(P.JSM)")}, typed);
    // the cap keeps the newest orders, never an arbitrary subset
    q.sql += QStringLiteral(" ORDER BY A.YIZHUSHIJIAN DESC, A.YIZHUJILUSN DESC FETCH FIRST %1 ROWS ONLY").arg(kMaxRows);
    return q;
}

TXuanZeChaXun TYiZhuXuanZeChaXun::Lines(qint64 yizhujilusn)
{
    TXuanZeChaXun q;
    q.sql = QStringLiteral("SELECT ") + kOrderLineColumns +
            QStringLiteral(" FROM G_YIZHU_A2 A LEFT JOIN G_3MMX M ON M.MLSN = A.MLSN WHERE A.YIZHUJILUSN = :N"
                           " ORDER BY A.FENLEI, A.FENZUDADANHAO, A.ZUNEIPAIXUHAO");
    q.params.insert(QStringLiteral("N"), yizhujilusn);
    return q;
}

TXuanZeChaXun TShouCangZhengDanXuanZeChaXun::List(const QString &typed) const
{
    TXuanZeChaXun q;
    q.sql = QStringLiteral(
        "SELECT B.USERNAME, A.DALEI, A.MINGCHENG, A.YIZHUJILUSN, A.USERSN, A.GONGXIANG, A.BZXX"
        " FROM G_GERENDINGZHI_A4_B1 A LEFT JOIN G_AE01_A1 B ON B.USERSN = A.USERSN"
        " WHERE (A.USERSN = :U OR A.GONGXIANG)");
    q.params.insert(QStringLiteral("U"), userSN);
    // The three category columns are compared with the upper-cased text here, while
    // TYanFangXuanZeChaXun::List compares them with the text as typed.
    addAnyOfSearch(q,
                   {QStringLiteral("A.MINGCHENG"), QStringLiteral("UPPER(A.JSM)"), QStringLiteral("A.DALEI"),
                    QStringLiteral("A.ZHONGLEI"), QStringLiteral("A.XIAOLEI")},
                   typed, {QStringLiteral("A.DALEI"), QStringLiteral("A.ZHONGLEI"), QStringLiteral("A.XIAOLEI")});
    q.sql += QStringLiteral(" ORDER BY A.DALEI, A.MINGCHENG, A.YIZHUJILUSN");
    return q;
}

TXuanZeChaXun TShouCangZhengDanXuanZeChaXun::Lines(qint64 yizhujilusn)
{
    TXuanZeChaXun q;
    q.sql = QStringLiteral("SELECT ") + kOrderLineColumns +
            QStringLiteral(" FROM G_GERENDINGZHI_A4_B2 A LEFT JOIN G_3MMX M ON M.MLSN = A.MLSN WHERE A.YIZHUJILUSN = :N"
                           " ORDER BY A.FENLEI, A.FENZUDADANHAO, A.ZUNEIPAIXUHAO");
    q.params.insert(QStringLiteral("N"), yizhujilusn);
    return q;
}

namespace {
// Starts with a space so that it can be appended directly, and has to be the last piece, after any
// ORDER BY.
QString fetchFirst(int rows)
{
    return QStringLiteral(" FETCH FIRST %1 ROWS ONLY").arg(rows);
}
} // namespace

TXuanZeChaXun TMenZhenRiZhiMuBanXuanZeChaXun::List(const QString &typed) const
{
    TXuanZeChaXun q;
    // The comparison with :ZY also drops templates whose SHIFOUZHONGYI is NULL, so the ELSE branch
    // of the CASE stands for FALSE alone.
    q.sql = QStringLiteral(
        "SELECT A.LIUSHUISN, A.USERSN, A.GONGXIANG, A.SHIFOUZHONGYI, A.DALEI, A.ZHONGLEI, A.XIAOLEI, A.ZHUSHU, "
        "A.BINGSHI, A.TIGEJIANCHA, A.FUZHUJIANCHA, A.BIANZHENGFENXI, A.MENZHENZHENDUAN, A.MENZHENCHULI, "
        "A.MENZHENYIZHU, A.MINGCHENG, B.USERNAME, "
        "CASE WHEN A.SHIFOUZHONGYI THEN '中医' ELSE '西医' END AS ZHONGXI "
        "FROM G_GERENDINGZHI_A3 A LEFT JOIN G_AE01_A1 B ON B.USERSN = A.USERSN "
        "WHERE (A.USERSN = :SQLUSERSN OR A.GONGXIANG) AND A.SHIFOUZHONGYI = :ZY");
    q.params.insert(QStringLiteral("SQLUSERSN"), userSn);
    q.params.insert(QStringLiteral("ZY"), zhongYi);
    const QStringList categories{QStringLiteral("A.DALEI"), QStringLiteral("A.ZHONGLEI"), QStringLiteral("A.XIAOLEI")};
    addAnyOfSearch(q, QStringList{QStringLiteral("A.MINGCHENG")} + categories, typed, categories);
    // There is no ORDER BY, so when more than Cap templates match, the server decides which of
    // them are returned; a narrower search text brings the others within reach.
    q.sql += fetchFirst(Cap);
    return q;
}

TXuanZeChaXun TMenZhenRiZhiXuanZeChaXun::List(const QString &typed) const
{
    TXuanZeChaXun q;
    // The inner join drops a log without a patient record, while the left join keeps one whose
    // writer has no account row. A NULL backlog flag counts as not parked here, unlike in
    // TYiZhuXuanZeChaXun::List.
    q.sql = QStringLiteral(
        "SELECT B.AAC001, B.AAC003, B.XB, B.CSRQ, A.MENZHENJILUSN, A.SHUXIEZHESN, A.MENZHENSHIJIAN, A.ZHUSHU, "
        "A.MENZHENZHENDUAN, A.SHIFOUZHONGYI, A.BINGSHI, C.USERNAME, "
        "CASE WHEN A.SHIFOUZHONGYI THEN '中' ELSE '西' END AS ZHONGXI "
        "FROM G_MR_A1 A INNER JOIN G_JCXXB B ON A.BINGRENSN = B.AAC001 "
        "LEFT JOIN G_AE01_A1 C ON C.USERSN = A.SHUXIEZHESN "
        "WHERE A.SHIFOUDAIBAN IS NOT TRUE AND B.ISLOCKED IS NOT TRUE");
    // This filter and the next are independent: with both ids above zero, only that writer's logs
    // of that patient remain.
    if (bingRenSn > 0) {
        q.sql += QStringLiteral(" AND A.BINGRENSN = :BINGRENSN");
        q.params.insert(QStringLiteral("BINGRENSN"), bingRenSn);
    }
    if (shuXieZheSn > 0) {
        q.sql += QStringLiteral(" AND A.SHUXIEZHESN = :SHUXIEZHESN");
        q.params.insert(QStringLiteral("SHUXIEZHESN"), shuXieZheSn);
    }
    addAnyOfSearch(q,
                   {QStringLiteral("B.AAC003"), QStringLiteral("UPPER(B.JSM)"), QStringLiteral("A.ZHUSHU"),
                    QStringLiteral("A.MENZHENZHENDUAN")},
                   typed, {QStringLiteral("A.ZHUSHU"), QStringLiteral("A.MENZHENZHENDUAN")});
    q.sql += fetchFirst(Cap);
    return q;
}

namespace {
// Common start of both code lists, so they return the same columns; WHERE TRUE is there for the
// AND that a search appends.
TXuanZeChaXun icdBase()
{
    TXuanZeChaXun q;
    q.sql = QStringLiteral("SELECT ICD10BIANMA, MINGCHENG, PINYIN, MINGXIJILUSN, YBJKBM, SHIFOUXITONGGUANLI "
                           "FROM G_AC04_A1 WHERE TRUE");
    return q;
}
} // namespace

TXuanZeChaXun TICDBianMaXuanZeChaXun::First() const
{
    TXuanZeChaXun q = icdBase();
    q.sql += fetchFirst(FirstCap);
    return q;
}

TXuanZeChaXun TICDBianMaXuanZeChaXun::List(const QString &typed) const
{
    TXuanZeChaXun q = icdBase();
    addAnyOfSearch(q, {QStringLiteral("MINGCHENG"), QStringLiteral("PINYIN"), QStringLiteral("ICD10BIANMA")}, typed,
                   {QStringLiteral("PINYIN"), QStringLiteral("ICD10BIANMA")});
    // Sorting happens before the cap, so 700 matches give the first 500 by name. An empty text
    // adds no condition and gives the first 500 of the whole table.
    q.sql += QStringLiteral(" ORDER BY MINGCHENG") + fetchFirst(SearchCap);
    return q;
}
