/*
 * Searches the stored insurance settlements and prepares texts about them. GouZaoChaXun turns the
 * conditions into SQL and parameters without touching the database, and ChaXun runs the result.
 * The data set it returns is what the totals line, the name filter and the confirmation text work
 * on, so these need no further query. The region list and the uploaded details of one settlement
 * have queries of their own.
 */
#include "UYiBaoJieSuanDanChaXun.h"

#include "core/Decimal.h"
#include "core/TValue.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

namespace {

// Adds up one money field over all rows, skipping nulls: 12.50, null and 7.25 give 19.75. It
// starts from zero at two decimals, which is also the result for an empty data set.
Decimal sumOf(const fb::DataSet &ds, const char *field)
{
    Decimal s = Decimal::fromScaled(0, 2);
    const QString name = QString::fromLatin1(field);
    for (int r = 0; r < ds.rowCount(); ++r)
        if (!ds.isNull(r, ds.fieldIndex(name)))
            s += ds.tvalue(r, name).asDecimal();
    return s;
}

// A row's amount as "%8.2f"; an empty amount is 0.00.
QString f82(const fb::DataSet &ds, int row, const char *field)
{
    const QString name = QString::fromLatin1(field);
    return moneyText(ds.value(row, name).isNull() ? Decimal() : ds.tvalue(row, name).asDecimal());
}

QString text(const fb::DataSet &ds, int row, const char *field)
{
    return ds.value(row, QString::fromLatin1(field)).toString().trimmed();
}

} // namespace

// Blank conditions are left out, so the least restrictive query has only the date range, from the
// start of d1 to the last millisecond of d2.
TYiBaoJieSuanDanChaXun::Sql TYiBaoJieSuanDanChaXun::GouZaoChaXun(const TJieSuanDanTiaoJian &t)
{
    Sql q;
    q.text = QStringLiteral("SELECT * FROM G_BA02_A2207A WHERE SETL_TIME BETWEEN :SQLDT1 AND :SQLDT2");
    q.params.insert(QStringLiteral("SQLDT1"), QDateTime(t.d1, QTime(0, 0)));
    q.params.insert(QStringLiteral("SQLDT2"), QDateTime(t.d2, QTime(23, 59, 59, 999)));
    // Appends an exact match and its parameter together, or neither when the value is blank.
    // Column and parameter names come from the literals below; only the value is user input, and
    // it is bound.
    auto equals = [&q](const char *column, const char *param, const QString &value) {
        if (value.trimmed().isEmpty())
            return;
        q.text += QStringLiteral(" AND %1 = :%2").arg(QLatin1String(column), QLatin1String(param));
        q.params.insert(QString::fromLatin1(param), value.trimmed());
    };
    equals("CERTNO", "CERTNO", t.certno);
    equals("INSUTYPE", "INSUTYPE", t.insutype);
    equals("MED_TYPE", "MED_TYPE", t.med_type);
    // IS NOT TRUE also accepts null, so a settlement whose flag was never set counts as "no". Any
    // other choice adds no condition.
    auto flag = [&q](const char *column, TJieSuanDanTiaoJian::ShiFou v) {
        if (v == TJieSuanDanTiaoJian::Shi)
            q.text += QStringLiteral(" AND %1 IS TRUE").arg(QLatin1String(column));
        else if (v == TJieSuanDanTiaoJian::Fou)
            q.text += QStringLiteral(" AND %1 IS NOT TRUE").arg(QLatin1String(column));
    };
    flag("SHIFOUCHEXIAO", t.chexiao);
    flag("CHONGZHENG_SHIFOUCHONGZHENG", t.chongzheng);
    equals("INSUPLC_ADMDVS", "INSUPLC_ADMDVS", t.insuplc_admdvs);
    const QString own = t.benDiQuHua.trimmed();
    // The region scope needs at least four characters of the clinic's own region code; with a
    // shorter code the chosen scope is ignored.
    if (own.size() > 3) {
        // The first four characters are compared for the city and the first two for the province.
        // With an own code of 430100, a row with 430200 fits ShengNeiYiDi (4302 differs, 43
        // agrees) and one with 440100 fits KuaShengYiDi. COALESCE turns a null code into an empty
        // string, which differs from any prefix, so such rows fall under KuaShengYiDi instead of
        // dropping out of every scope.
        const QString p4 = QStringLiteral("SUBSTRING(COALESCE(INSUPLC_ADMDVS, '') FROM 1 FOR 4)");
        const QString p2 = QStringLiteral("SUBSTRING(COALESCE(INSUPLC_ADMDVS, '') FROM 1 FOR 2)");
        switch (t.fanwei) {
        case TJieSuanDanTiaoJian::DiShiTongChou:
            q.text += QStringLiteral(" AND %1 = :P4").arg(p4);
            break;
        case TJieSuanDanTiaoJian::ShengNeiYiDi:
            q.text += QStringLiteral(" AND %1 <> :P4 AND %2 = :P2").arg(p4, p2);
            break;
        case TJieSuanDanTiaoJian::KuaShengYiDi:
            q.text += QStringLiteral(" AND %1 <> :P2").arg(p2);
            break;
        case TJieSuanDanTiaoJian::BuXianZhi:
            break;
        }
        // Each prefix is bound only if the chosen scope put its marker in the text, so no unused
        // parameter is passed.
        if (q.text.contains(QLatin1String(":P4")))
            q.params.insert(QStringLiteral("P4"), own.left(4));
        if (q.text.contains(QLatin1String(":P2")))
            q.params.insert(QStringLiteral("P2"), own.left(2));
    }
    q.text += QStringLiteral(" ORDER BY SETL_TIME DESC");
    return q;
}

fb::DataSet TYiBaoJieSuanDanChaXun::ChaXun(const TJieSuanDanTiaoJian &t)
{
    const Sql q = GouZaoChaXun(t);
    return dataaccess::query(*MyDataModule(), q.text, q.params);
}

// The totals cover every row of the data set, revoked settlements included unless the search
// excluded them. The first arg call fills the count, the second fills the six amounts in one pass.
QString TYiBaoJieSuanDanChaXun::HeJiWenBen(const fb::DataSet &ds)
{
    return QStringLiteral("本次查询共计%1 笔单据,总医疗费 %2元。基金支付总额%3元,个人负担总额%4元,个人账户支付总额%5元,"
                          "个人现金支付总额%6元,医院承担总额%7元")
        .arg(ds.rowCount())
        .arg(moneyText(sumOf(ds, "MEDFEE_SUMAMT"), 6), moneyText(sumOf(ds, "FUND_PAY_SUMAMT"), 6),
             moneyText(sumOf(ds, "PSN_PART_AMT"), 6), moneyText(sumOf(ds, "ACCT_PAY"), 6),
             moneyText(sumOf(ds, "PSN_CASH_PAY"), 6), moneyText(sumOf(ds, "HOSP_PART_AMT"), 6));
}

// True when the typed text occurs in the patient's name or in the card user's name, ignoring case.
// The two can be different people, so either one finds the settlement. Blank text matches every
// row.
bool TYiBaoJieSuanDanChaXun::PiPei(const fb::DataSet &ds, int row, const QString &t)
{
    const QString s = t.trimmed();
    if (s.isEmpty())
        return true;
    return text(ds, row, "XM").contains(s, Qt::CaseInsensitive) ||
           text(ds, row, "PSN_NAME").contains(s, Qt::CaseInsensitive);
}

// Offers the region codes that occurred in settlements of the last 1095 days, three years of 365
// days. Trimming inside DISTINCT merges codes that differ only in padding.
QStringList TYiBaoJieSuanDanChaXun::CanBaoDiQuLieBiao()
{
    const fb::DataSet ds = dataaccess::query(*MyDataModule(),
        QStringLiteral("SELECT DISTINCT TRIM(INSUPLC_ADMDVS) FROM G_BA02_A2207A WHERE SETL_TIME >= DATEADD(-1095 DAY TO "
                       "FUN_NOW()) AND INSUPLC_ADMDVS IS NOT NULL ORDER BY 1"));
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.value(r, 0).toString();
    return out;
}

// Detail lines of one settlement in record number order.
fb::DataSet TYiBaoJieSuanDanChaXun::ShangChuanMingXi(const QString &setl_id)
{
    return dataaccess::query(*MyDataModule(),
        QStringLiteral("SELECT MINGXIJILUSN, SHOUFEIDANJUHAO, SETL_ID, MLSN, MC, GG, DW, FEEDETL_SN, CHRG_BCHNO, "
                       "MED_LIST_CODG, MEDINS_LIST_CODG, DET_ITEM_FEE_SUMAMT, CNT, PRIC, HOSP_APPR_FLAG, EXP_CONTENT "
                       "FROM G_BA02_A2204 WHERE SETL_ID = :S ORDER BY MINGXIJILUSN"),
        {{"S", setl_id.trimmed()}});
}

// `lead` is the caller's opening text and goes in front unchanged. Empty values do not stop the
// text: a missing time prints as nothing, a missing patient number as 0 and a missing amount as
// 0.00.
QString TYiBaoJieSuanDanChaXun::QueRenWenBen(const QString &lead, const fb::DataSet &ds, int row)
{
    const QDateTime setl = ds.value(row, QStringLiteral("SETL_TIME")).toDateTime();
    return lead +
           QStringLiteral("医保结算时间:%1    医保结算ID:%2\r\n").arg(setl.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                                              text(ds, row, "SETL_ID")) +
           QStringLiteral("病人姓名:%1    病人ID:%2\r\n")
               .arg(text(ds, row, "XM"))
               .arg(ds.value(row, QStringLiteral("BINGRENSN")).toLongLong()) +
           QStringLiteral("刷卡人姓名:%1    刷卡人证件号:%2\r\n").arg(text(ds, row, "PSN_NAME"), text(ds, row, "CERTNO")) +
           QStringLiteral("医疗费总额:%1  \r\n").arg(f82(ds, row, "MEDFEE_SUMAMT")) +
           QStringLiteral("基金支付总额:%1    个人负担总金额:%2  医院负担金额:%3")
               .arg(f82(ds, row, "FUND_PAY_SUMAMT"), f82(ds, row, "PSN_PART_AMT"), f82(ds, row, "HOSP_PART_AMT"));
}

// Joins one block per policy item, each starting with its separator line, so an empty list gives
// an empty string. Amounts and proportions are inserted as the strings they already are, without
// rounding or reformatting.
QString TYiBaoJieSuanDanChaXun::ZhengCeWenBen(const QList<ZhengCeXiang> &items)
{
    // carriage returns alone, as the box has always shown them
    QString s;
    for (const ZhengCeXiang &i : items)
        s += QStringLiteral("\r\r\r\r=================================\r\r") + QStringLiteral("政策项名称:") +
             i.polItemName + QStringLiteral("    政策项编码:") + i.polItemCode + QStringLiteral("\r\r") +
             QStringLiteral("自付金额:") + i.selfPayAmt + QStringLiteral("    自付比例:") + i.selfPayProp +
             QStringLiteral("\r\r") + QStringLiteral("基金支付金额:") + i.fundPayAmt + QStringLiteral("    基金支付比例:") +
             i.fundPayProp + QStringLiteral("\r\r") + QStringLiteral("政策项支付合计:") + i.polItemPaySum;
    return s;
}
