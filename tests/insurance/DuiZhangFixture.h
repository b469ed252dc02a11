/*
 * Feeds one constant table of settlements to both sides of a reconciliation. insertSettlements
 * writes the rows of kRows into G_BA02_A2207A, and fundOfClinic turns the same rows into
 * FundSettlement values. Both walk the table in order and number its rows from 1, so the MD, P and
 * C numbers they derive agree without being stored in the table. Inserting or moving a row
 * therefore renumbers the rows after it on both sides alike.
 */
#pragma once
// A month of outpatient settlements (December 2026) with its edges: standing, cancelled and
// reversed ones, the first and the last minute of the month, the minutes just outside it, other
// insurance and clearing types; and the fund's own list of the same settlements.
#include "tests/support/AppFixture.h"
#include "tests/support/FakeYiBaoGateway_DuiZhang.h"

namespace duizhangfixture {

using testsupport::execute;

using testsupport::FundSettlement;

// Times are text in the form yyyy-MM-dd HH:mm:ss, the format both readers parse, and amounts are
// text for Decimal::of.
struct Row {
    const char *id, *time, *insutype, *clr_type;
    // fundOfClinic tests only acct for nullptr; the other three amounts must hold text in a row
    // that it passes on.
    const char *med, *fund, *acct, *cash; // nullptr: NULL
    bool cancelled, reversed;
};

// December 2026 and its neighbours.
const Row kRows[] = {
    {"S1", "2026-12-01 00:00:00", "310", "11", "100.00", "60.00", "10.00", "30.00", false, false},
    {"S2", "2026-12-10 12:00:00", "310", "11", "50.00", "20.00", "5.00", "25.00", true, false},
    {"S3", "2026-12-15 09:00:00", "310", "11", "70.00", "40.00", "0.00", "30.00", false, true},
    {"S4", "2026-12-31 23:59:59", "390", "11", "33.33", "11.11", "2.22", "20.00", false, false},
    {"S5", "2027-01-01 00:00:00", "310", "11", "99.00", "9.00", "0.00", "90.00", false, false},
    {"S6", "2026-11-30 23:59:59", "310", "11", "88.00", "8.00", "0.00", "80.00", false, false},
    {"S7", "2026-12-20 10:00:00", "310", "21", "77.00", "7.00", "0.00", "70.00", false, false},
    {"S8", "2026-12-31 23:59:00", "310", "11", "12.34", "0.00", nullptr, "12.34", false, false},
};

// An invalid QVariant stands for NULL, so S8 has no account payment in the table, while
// fundOfClinic gives it a default Decimal.
inline QVariant money(const char *v)
{
    return v ? QVariant::fromValue(Decimal::of(v)) : QVariant();
}

inline void insertSettlements(TMyDataModule &dm)
{
    // Doubles as bill number and as suffix: S2 becomes bill 2 with MD2, P2 and, being cancelled,
    // C2.
    int n = 0;
    for (const Row &r : kRows) {
        ++n;
        // The certificate number is filled up to 18 digits by padding n to four: row 3 gets
        // 430105198005060003.
        execute(dm, "INSERT INTO G_BA02_A2207A (SHOUFEIDANJUHAO, R_GUID, R_LASTMODIFYTIME, SETL_ID, SETL_TIME, "
                    "INSUTYPE, CLR_TYPE, CLR_OPTINS, MDTRT_ID, PSN_NO, PSN_NAME, CERTNO, MEDFEE_SUMAMT, "
                    "FUND_PAY_SUMAMT, ACCT_PAY, PSN_CASH_PAY, SHIFOUCHEXIAO, CHEXIAO_SETL_ID, "
                    "CHONGZHENG_SHIFOUCHONGZHENG) VALUES (:B, 'g', CURRENT_TIMESTAMP, :ID, :T, :IT, :CT, '430102', "
                    ":MD, :P, :NM, :CERT, :A1, :A2, :A3, :A4, :CX, :CXID, :CZ)",
                    {{"B", n},
                     {"ID", QString::fromLatin1(r.id)},
                     {"T", QDateTime::fromString(QString::fromLatin1(r.time), "yyyy-MM-dd HH:mm:ss")},
                     {"IT", QString::fromLatin1(r.insutype)},
                     {"CT", QString::fromLatin1(r.clr_type)},
                     {"MD", QStringLiteral("MD%1").arg(n)},
                     {"P", QStringLiteral("P%1").arg(n)},
                     {"NM", QStringLiteral("病人%1").arg(n)},
                     {"CERT", QStringLiteral("43010519800506%1").arg(n, 4, 10, QLatin1Char('0'))},
                     {"A1", money(r.med)},
                     {"A2", money(r.fund)},
                     {"A3", money(r.acct)},
                     {"A4", money(r.cash)},
                     {"CX", r.cancelled},
                     {"CXID", r.cancelled ? QVariant(QStringLiteral("C%1").arg(n)) : QVariant()},
                     {"CZ", r.reversed}});
    }
}

// The fund holds what the clinic holds, without the reversed one.
inline QList<FundSettlement> fundOfClinic()
{
    QList<FundSettlement> l;
    int n = 0;
    for (const Row &r : kRows) {
        // Counted before a reversed row is skipped: S4 keeps MD4 and P4, as in insertSettlements,
        // although it is the third element of the list.
        ++n;
        if (r.reversed)
            continue;
        FundSettlement s;
        s.setl_id = QString::fromLatin1(r.id);
        s.mdtrt_id = QStringLiteral("MD%1").arg(n);
        s.psn_no = QStringLiteral("P%1").arg(n);
        s.insutype = QString::fromLatin1(r.insutype);
        s.clr_type = QString::fromLatin1(r.clr_type);
        s.setl_time = QDateTime::fromString(QString::fromLatin1(r.time), "yyyy-MM-dd HH:mm:ss");
        s.medfee = Decimal::of(r.med);
        s.fund = Decimal::of(r.fund);
        s.acct = r.acct ? Decimal::of(r.acct) : Decimal();
        s.cash = Decimal::of(r.cash);
        s.cancelled = r.cancelled;
        // Set for standing settlements as well, unlike CHEXIAO_SETL_ID in the table: S1 carries C1
        // here with cancelled false.
        s.cancel_setl_id = QStringLiteral("C%1").arg(n);
        l << s;
    }
    return l;
}

} // namespace duizhangfixture
