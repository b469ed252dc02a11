/*
 * Builds and runs two read-only statements over the stock tables and the report logs: the waiting
 * list of lines still to be sent or taken back, and the history of reports and withdrawals in a
 * date range. For both, one function assembles the text, a second fills the parameters, and a
 * third passes the pair to dataaccess::query. Text and parameters meet by name, so a change in one
 * needs the matching change in the other. The history is driven by kLiShi, whose row order fixes
 * the numbers in its parameter names. ZiLeiXingWenBen works on the result afterwards, for display.
 */
#include "UYiBaoJinXiaoCunChaXun.h"

#include "insurance/gateway/UYBJK_JiXianBan.h"
#include "data/UDataAccess.h"

namespace TYiBaoJinXiaoCunChaXun {

namespace {

QDateTime beginOfDay(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

// Meant for an inclusive <= bound: with the same date at both ends the range runs from
// 00:00:00.000 to 23:59:59.999 of that day and is not empty.
QDateTime endOfDay(const QDate &d)
{
    return QDateTime(d, QTime(23, 59, 59, 999));
}

// An active (not withdrawn) report in `log` under the batch number `bchno`.
QString activeReport(const char *log, const QString &bchno)
{
    // The flag is tested with NOT, so a log row whose SHIFOUCHEHUI is null does not count as
    // active. `bchno` goes in as SQL text, which is why callers pass a column name such as
    // B.YBJK_KUCUN_FIXMEDINS_BCHNO and not a value.
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 L WHERE L.FIXMEDINS_BCHNO = %2 AND NOT L.SHIFOUCHEHUI)")
        .arg(QLatin1String(log), bchno);
}

// NOT on a null flag gives null, which a WHERE treats as no match, so lines that were never marked
// need the separate IS NULL test. The placeholder is the table alias; one arg() call fills both
// places.
const QString kUnreported = QStringLiteral("(NOT %1.YBJK_KUCUN_SHIFOUSHANGCHUAN OR %1.YBJK_KUCUN_SHIFOUSHANGCHUAN IS NULL)");

// One part of the history: a log's reports or its withdrawals, with its own pair of bounds.
struct LiShiBuFen {
    const char *log;
    const char *alias;
    const char *leiXing;
    const char *ziLeiXing; // an expression over the alias
    const char *shuLiang;
    // Decides more than the filter: true also selects the withdrawal's time, operator and message
    // columns, false those of the report.
    bool cheHui;
};

// Row order matters: the position gives the numbers of a part's parameters, and LiShiHenJiCanShu
// counts to ten by itself, so a row added here needs that loop extended too. The alias must agree
// with the one written inside ziLeiXing, as in rows C and D.
const LiShiBuFen kLiShi[] = {
    {"G_BA01_K3501", "A", "上传盘存登记", "''", "INV_CNT", false},
    {"G_BA01_K3501", "B", "撤回盘存登记", "''", "INV_CNT", true},
    {"G_BA01_K3502", "C", "上传商品库存变更", "CASE WHEN C.SHIFOUCHUSHIKUCUN THEN '初始库存' ELSE C.INV_CHG_TYPE END",
     "CNT", false},
    {"G_BA01_K3502", "D", "撤回商品库存变更", "D.INV_CHG_TYPE", "CNT", true},
    {"G_BA01_K3503", "E", "上传商品采购", "''", "PURC_RETN_CNT", false},
    {"G_BA01_K3503", "F", "撤回商品采购", "''", "PURC_RETN_CNT", true},
    {"G_BA01_K3504", "G", "上传商品采购退货", "''", "PURC_RETN_CNT", false},
    {"G_BA01_K3504", "H", "撤回商品采购退货", "''", "PURC_RETN_CNT", true},
    {"G_BA01_K3505", "I", "上传商品销售", "''", "SEL_RETN_CNT", false},
    {"G_BA01_K3505", "J", "撤回商品销售", "''", "SEL_RETN_CNT", true},
};

// Gives each part two numbers of its own, `which` being 1 for the lower bound and 2 for the upper:
// part 0 has SQLDt01 and SQLDt02, part 9 has 9 * 2 + 1 = 19 and 20.
QString boundName(int part, int which)
{
    return QStringLiteral("SQLDt%1").arg(part * 2 + which, 2, 10, QLatin1Char('0'));
}

} // namespace

QString DaiChuanShuSql()
{
    // Shared by the five parts, since a UNION needs the same number of columns with compatible
    // types; the casts settle the type where parts supply literals or different columns. %5 is the
    // alias that supplies item, name and unit, %7 the one for JX and SCDWDZ. All seven go in by
    // one arg() call, so inserted text is not searched for further placeholders.
    const QString cols = QStringLiteral(
        "CAST('%1' AS VARCHAR(10)) AS CHUANSHULEIXING, CAST(%2 AS VARCHAR(60)) AS YEWULEIXING, "
        "CAST(%3 AS BIGINT) AS YEWUDANJUHAO, CAST(%4 AS TIMESTAMP) AS YEWUSHIJIAN, %5.MLSN, %5.MC, %5.GG, "
        "CAST(%6 AS INTEGER) AS SL, %5.DW, %7.JX, %7.SCDWDZ ");
    QStringList parts;
    // items whose initial stock is unreported while their matching is reported
    parts << QStringLiteral("SELECT ") +
                 cols.arg(QStringLiteral("待上传"), QStringLiteral("'初始库存'"), QStringLiteral("-1"),
                          QStringLiteral("FUN_NOW()"), QStringLiteral("A"), QStringLiteral("A.KCSL"),
                          QStringLiteral("A")) +
                 QStringLiteral("FROM G_3MMX A JOIN G_3MMX_A3 B ON A.MLSN = B.MLSN "
                                "WHERE (NOT A.ISLOCKED) AND ") +
                 kUnreported.arg(QLatin1Char('A')) +
                 QStringLiteral(" AND B.YBJK_FUMA_SHIFOUSHANGCHUAN "
                                "AND A.LB_3MDLB IN (:SQLXIYAO, :SQLCHENGYAO, :SQLCAOYAO, :SQLWEICAI)");
    // unreported receipt lines of items whose initial stock is reported
    parts << QStringLiteral("SELECT ") +
                 cols.arg(QStringLiteral("待上传"), QStringLiteral("A.RUKUDANLEIXING"),
                          QStringLiteral("A.RUKUDANJUHAO"), QStringLiteral("A.RUKUSHIJIAN"), QStringLiteral("B"),
                          QStringLiteral("B.RUKUSHULIANG"), QStringLiteral("E")) +
                 QStringLiteral("FROM G_KC_R1 A JOIN G_KC_R2 B ON A.RUKUDANJUHAO = B.RUKUDANJUHAO "
                                "LEFT JOIN G_3MMX E ON B.MLSN = E.MLSN WHERE A.RUKUSHIJIAN >= :SQLDt1 AND ") +
                 kUnreported.arg(QLatin1Char('B')) + QStringLiteral(" AND E.YBJK_KUCUN_SHIFOUSHANGCHUAN");
    // unreported issue lines, likewise
    parts << QStringLiteral("SELECT ") +
                 cols.arg(QStringLiteral("待上传"), QStringLiteral("A.CHUKUDANLEIXING"),
                          QStringLiteral("A.CHUKUDANJUHAO"), QStringLiteral("A.HUAJIASHIJIAN"), QStringLiteral("B"),
                          QStringLiteral("B.SL"), QStringLiteral("D")) +
                 QStringLiteral("FROM G_KC_C1 A JOIN G_KC_C2 B ON A.CHUKUDANJUHAO = B.CHUKUDANJUHAO "
                                "LEFT JOIN G_3MMX D ON B.MLSN = D.MLSN WHERE A.HUAJIASHIJIAN >= :SQLDt2 AND ") +
                 kUnreported.arg(QLatin1Char('B')) + QStringLiteral(" AND D.YBJK_KUCUN_SHIFOUSHANGCHUAN");
    // reported lines of cancelled issues whose report is still active
    const QString cBchno = QStringLiteral("B.YBJK_KUCUN_FIXMEDINS_BCHNO");
    // The sent flag alone is not enough here: the batch number must still have an active report in
    // one of the three logs, so a line leaves the list once its report is withdrawn.
    parts << QStringLiteral("SELECT ") +
                 cols.arg(QStringLiteral("待撤回"), QStringLiteral("'撤销-' || A.CHUKUDANLEIXING"),
                          QStringLiteral("A.CHUKUDANJUHAO"), QStringLiteral("A.CHEXIAOSHIJIAN"), QStringLiteral("B"),
                          QStringLiteral("B.SL"), QStringLiteral("D")) +
                 QStringLiteral("FROM G_KC_C1T2 A JOIN G_KC_C2T2 B ON A.CHUKUDANJUHAO = B.CHUKUDANJUHAO "
                                "LEFT JOIN G_3MMX D ON B.MLSN = D.MLSN WHERE A.HUAJIASHIJIAN >= :SQLDt3 "
                                "AND B.YBJK_KUCUN_SHIFOUSHANGCHUAN AND (") +
                 activeReport("G_BA01_K3502", cBchno) + QStringLiteral(" OR ") +
                 activeReport("G_BA01_K3504", cBchno) + QStringLiteral(" OR ") +
                 activeReport("G_BA01_K3505", cBchno) + QStringLiteral(")");
    // reported receipt lines whose quantity was corrected afterwards
    const QString rBchno = QStringLiteral("A.YBJK_KUCUN_FIXMEDINS_BCHNO");
    // IS DISTINCT FROM treats null as a value, so a line going from null to 5 is listed, which a
    // plain <> would miss. A change from 10 to 8 is listed with 8, one from 10 to 10 is not.
    parts << QStringLiteral("SELECT ") +
                 cols.arg(QStringLiteral("待撤回"), QStringLiteral("'更正入库'"), QStringLiteral("A.MINGXIJILUSN"),
                          QStringLiteral("A.XIUGAISHIJIAN"), QStringLiteral("A"), QStringLiteral("A.RUKUSHULIANG_2"),
                          QStringLiteral("D")) +
                 QStringLiteral("FROM G_KC_R2_A2 A LEFT JOIN G_3MMX D ON A.MLSN = D.MLSN "
                                "WHERE A.RUKUSHULIANG_2 IS NOT NULL AND A.RUKUSHULIANG_2 IS DISTINCT FROM "
                                "A.RUKUSHULIANG_1 AND A.XIUGAISHIJIAN >= :SQLDt4 AND A.YBJK_KUCUN_SHIFOUSHANGCHUAN "
                                "AND (") +
                 activeReport("G_BA01_K3502", rBchno) + QStringLiteral(" OR ") +
                 activeReport("G_BA01_K3503", rBchno) + QStringLiteral(")");
    // The sort goes by column position: 6 is MC and 4 is YEWUSHIJIAN in `cols`, so reordering that
    // list changes the sort without any error.
    return parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 6, 4");
}

fb::Params DaiChuanShuCanShu(const QDateTime &qiShi)
{
    // An invalid start falls back to the zero date; a valid one is cut to midnight, so a start at
    // 14:30 also lists the lines of that morning.
    const QDateTime from = beginOfDay(qiShi.isValid() ? qiShi.date() : QDate(1899, 12, 30));
    fb::Params p;
    p.insert(QStringLiteral("SQLXIYAO"), QStringLiteral("西药"));
    p.insert(QStringLiteral("SQLCHENGYAO"), QStringLiteral("成药"));
    p.insert(QStringLiteral("SQLCAOYAO"), QStringLiteral("草药"));
    p.insert(QStringLiteral("SQLWEICAI"), QStringLiteral("卫材"));
    // Four names for one value, because the four dated parts of the statement each use their own;
    // the initial stock part has no date bound.
    for (int i = 1; i <= 4; ++i)
        p.insert(QStringLiteral("SQLDt%1").arg(i), from);
    return p;
}

fb::DataSet DaiChuanShu(TMyDataModule &dm, const QDateTime &qiShi)
{
    return dataaccess::query(dm, DaiChuanShuSql(), DaiChuanShuCanShu(qiShi));
}

// Turns each row of kLiShi into one SELECT, joins them with UNION ALL and looks up operator and
// item names once around the whole. With `oneItem` the text names the MLSN parameters, and the
// caller must then bind them.
QString LiShiHenJiSql(bool oneItem)
{
    QStringList parts;
    int n = 0;
    for (const LiShiBuFen &b : kLiShi) {
        const QString a = QLatin1String(b.alias);
        const QString time = b.cheHui ? QStringLiteral("CHEHUISHIJIAN") : QStringLiteral("SHANGCHUANSHIJIAN");
        QString s = QStringLiteral(
                        "SELECT CAST('%1' AS VARCHAR(30)) AS YIBAOLEIXING, CAST(%2 AS VARCHAR(60)) AS YIBAOLEIXING_2, "
                        "%3.%4 AS CHUANSHUSHIJIAN, %3.%5 AS CAOZUOYUANSN, %3.MLSN, CAST(%3.MED_LIST_CODG AS "
                        "VARCHAR(255)) AS MED_LIST_CODG, CAST(%3.FIXMEDINS_HILIST_NAME AS VARCHAR(255)) AS "
                        "FIXMEDINS_HILIST_NAME, CAST(%3.%6 AS NUMERIC(18,4)) AS SL, CAST(%3.FIXMEDINS_BCHNO AS "
                        "VARCHAR(100)) AS FIXMEDINS_BCHNO, CAST(%3.%7 AS VARCHAR(100)) AS MSGID FROM %8 %3 WHERE ")
                        .arg(QString::fromUtf8(b.leiXing), QString::fromUtf8(b.ziLeiXing), a, time,
                             b.cheHui ? QStringLiteral("CHEHUIZHESN") : QStringLiteral("SHANGCHUANZHESN"),
                             QLatin1String(b.shuLiang), b.cheHui ? QStringLiteral("MSGID_2") : QStringLiteral("MSGID_1"),
                             QLatin1String(b.log));
        // Part 0 becomes "NOT A.SHIFOUCHEHUI AND A.SHANGCHUANSHIJIAN >= :SQLDt01 AND ... <=
        // :SQLDt02", part 1 "B.SHIFOUCHEHUI AND B.CHEHUISHIJIAN >= :SQLDt03 AND ... <= :SQLDt04".
        // A withdrawn report therefore shows up as a withdrawal, under its withdrawal time, and no
        // longer as an upload.
        s += (b.cheHui ? QString() : QStringLiteral("NOT ")) + a + QStringLiteral(".SHIFOUCHEHUI AND ") + a +
             QLatin1Char('.') + time + QStringLiteral(" >= :") + boundName(n, 1) + QStringLiteral(" AND ") + a +
             QLatin1Char('.') + time + QStringLiteral(" <= :") + boundName(n, 2);
        if (oneItem)
            s += QStringLiteral(" AND %1.MLSN = :MLSN%2").arg(a).arg(n + 1, 2, 10, QLatin1Char('0'));
        parts << s;
        ++n;
    }
    // LEFT JOINs keep a log row in the history even if its operator or item is not found; the
    // names are then null.
    return QStringLiteral("SELECT TEMPLIB.*, Q.MC, Q.DW, Q.GG, Q.JX, Q.SCDWDZ, P.USERNAME AS CAOZUOYUANMINGCHENG "
                          "FROM (") +
           parts.join(QStringLiteral(" UNION ALL ")) +
           QStringLiteral(") TEMPLIB LEFT JOIN G_AE01_A1 P ON TEMPLIB.CAOZUOYUANSN = P.USERSN "
                          "LEFT JOIN G_3MMX Q ON TEMPLIB.MLSN = Q.MLSN "
                          "ORDER BY TEMPLIB.CHUANSHUSHIJIAN, TEMPLIB.FIXMEDINS_HILIST_NAME");
}

fb::Params LiShiHenJiCanShu(const QDate &dt1, const QDate &dt2, qint64 mlsn)
{
    fb::Params p;
    // Ten is the number of rows in kLiShi, and the names must come out as LiShiHenJiSql writes
    // them: SQLDt01 to SQLDt20 and, for one item, MLSN01 to MLSN10.
    for (int n = 0; n < 10; ++n) {
        p.insert(boundName(n, 1), beginOfDay(dt1));
        p.insert(boundName(n, 2), endOfDay(dt2));
        if (mlsn > 0)
            p.insert(QStringLiteral("MLSN%1").arg(n + 1, 2, 10, QLatin1Char('0')), mlsn);
    }
    return p;
}

fb::DataSet LiShiHenJi(TMyDataModule &dm, const QDate &dt1, const QDate &dt2, qint64 mlsn)
{
    // The same test, mlsn > 0, decides whether the text names the item parameters and whether they
    // are bound, so the two cannot drift apart.
    return dataaccess::query(dm, LiShiHenJiSql(mlsn > 0), LiShiHenJiCanShu(dt1, dt2, mlsn));
}

QString ZiLeiXingWenBen(const QString &v)
{
    const QString t = v.trimmed();
    // The lookup key is the type name, a bar and the code. An answer starting with "inv" in any
    // case is taken as the key coming back without a label, and the trimmed value is shown
    // instead.
    const QString label = TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(QStringLiteral("inv_chg_type|") + t);
    return label.left(3).compare(QLatin1String("inv"), Qt::CaseInsensitive) == 0 ? t : label;
}

} // namespace TYiBaoJinXiaoCunChaXun
