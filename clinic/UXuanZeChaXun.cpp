/*
 * Builds the SELECT statements and bound parameters for the chooser lists of items, suppliers,
 * operators and departments, without running them. Each builder starts from a fixed statement and
 * appends conditions according to its options, adding the matching parameter alongside. The
 * exception is the barcode lookup, which queries the database at once and returns an item id.
 */
#include "UXuanZeChaXun.h"

#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"

namespace {
using F = TzqkFunPack_Text;

// " AND (<name> contains t OR UPPER(<code>) contains T)" for a non-empty cleaned text.
void addNameOrCodeSearch(TXuanZeChaXun &q, const QString &nameColumn, const QString &codeColumn, const QString &typed)
{
    // Text that is empty after cleaning adds no condition, so the whole list is returned.
    const QString t = F::CleanSearchText(typed);
    if (t.isEmpty())
        return;
    // The statement must already have a WHERE, since this piece starts with AND. Both texts are
    // inserted by one arg call, so a percent sign in either is not taken for a marker.
    q.sql += QStringLiteral(" AND (%1 OR %2)")
                 .arg(F::LikeCondition(nameColumn, QStringLiteral("T")),
                      F::LikeCondition(QStringLiteral("UPPER(%1)").arg(codeColumn), QStringLiteral("T_UP")));
    // The name is matched as typed and the code in capitals: "abc" looks for "abc" in the name and
    // "ABC" in the code.
    q.params.insert(QStringLiteral("T"), F::LikeContainsPattern(t));
    q.params.insert(QStringLiteral("T_UP"), F::LikeContainsPattern(t.toUpper()));
}
} // namespace

TXuanZeChaXun TF3MLXuanZeChaXun::base() const
{
    TXuanZeChaXun q;
    // WHERE TRUE gives the optional conditions something to attach to with AND. The left join
    // keeps items that have no matching category row.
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
    // Sharing base() means the same filters apply: a withdrawn item is not found by its id unless
    // includeWithdrawn is set.
    TXuanZeChaXun q = base();
    q.sql += QStringLiteral(" AND A.MLSN = :MLSN");
    q.params.insert(QStringLiteral("MLSN"), mlsn);
    return q;
}

qint64 TF3MLXuanZeChaXun::LookupBarcode(TMyDataModule &dm, const QString &typed)
{
    const QString code = F::CleanSearchText(typed);
    if (code.isEmpty())
        return -1;
    // one barcode row per item, but nothing stops two items sharing a code: take the lowest id
    // so a scan always finds the same item
    const TValue v = dm.DBExecProc_LookupSingleton(
        QStringLiteral("SELECT FIRST 1 MLSN FROM G_3MMX_A2 WHERE TIAOXINGMA = :CODE ORDER BY MLSN"),
        QStringLiteral("INTEGER"), {{QStringLiteral("CODE"), code}});
    // -1 stands for an unknown code as well as for blank input.
    return v.isEmpty() ? -1 : v.asInt64();
}

TXuanZeChaXun TGongHuoShangXuanZeChaXun::List(const QString &typed) const
{
    TXuanZeChaXun q;
    // Locked suppliers are left out without an option to include them; the search condition
    // follows the existing WHERE.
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
    // The base statement has no WHERE here, so the single optional condition brings its own. IS
    // NOT TRUE also keeps rows whose flag is null.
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
