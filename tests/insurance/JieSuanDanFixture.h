/*
 * Writes a settlement as its tables hold it: the settlement row in G_BA02_A2207A, the charge bill
 * in G_AE23_A1 and, by separate calls, fee details in G_BA02_A5204. A test starts from the
 * defaults of Settlement, alters the fields it is about and hands it to insertSettlement, which
 * derives the patient's shares from total and fund. The bill row is matched by its number, so a
 * second settlement of the same bill overwrites the bill columns written by the first.
 */
#pragma once
// Recorded settlements as the settlement writes them, for the statement print and the
// settlement query: a settlement row with its charge bill split between the fund and the
// patient, its stored platform fee details and its uploaded lines. Tests change one thing at
// a time.
#include "tests/support/AppFixture.h"

namespace jiesuandanfixture {

using testsupport::execute;

// The settlement number also yields R_GUID and MDTRT_ID (S1 gives g-S1 and MD-S1), so a second
// settlement needs its own setl_id to differ in all three.
struct Settlement {
    QString setl_id = QStringLiteral("S1");
    qint64 bill = 77;
    QString msgid = QStringLiteral("M2207-1");
    QString psn_name = QStringLiteral("张三");
    QString certno = QStringLiteral("430105198005060012");
    QString area = QStringLiteral("430102");
    QString insutype = QStringLiteral("310");
    QString med_type = QStringLiteral("11");
    QString setl_time = QStringLiteral("2026-12-17 09:30:00");
    // The account payment is fixed at 4.55 in the statement, so total minus fund must be at least
    // that, or the cash share turns negative.
    const char *total = "45.50";
    const char *fund = "27.30";
    bool cancelled = false;
    bool reversed = false;
    // Empty is stored as NULL.
    QString chexiao_setl_id;
};

// The settlement row and its bill (fund pays `fund`, the patient the rest).
inline void insertSettlement(TMyDataModule &dm, const Settlement &s)
{
    // With the defaults the patient's share is 45.50 - 27.30 = 18.20, of which 4.55 comes from the
    // account and 13.65 is cash.
    const Decimal total = Decimal::of(s.total), fund = Decimal::of(s.fund);
    execute(dm, 
        "INSERT INTO G_BA02_A2207A (SHOUFEIDANJUHAO, JIESUANZHESN, SHIFOUCHEXIAO, SHIFOUQINGSUAN, R_GUID, "
        "R_LASTMODIFYTIME, BINGRENSN, XM, XB, IPT_OTP_NO, PSN_NO, PSN_NAME, PSN_CERT_TYPE, CERTNO, GEND, NATY, BRDY, "
        "PSN_TYPE, MDTRT_CERT_TYPE, MED_TYPE, PSN_SETLWAY, MDTRT_ID, CHRG_BCHNO, INSUTYPE, ACCT_USED_FLAG, SETL_TIME, "
        "SETL_ID, MEDFEE_SUMAMT, FULAMT_OWNPAY_AMT, INSCP_SCP_AMT, FUND_PAY_SUMAMT, PSN_PART_AMT, ACCT_PAY, "
        "PSN_CASH_PAY, HOSP_PART_AMT, BALC, HIFP_PAY, CLR_WAY, CLR_TYPE, INSUPLC_ADMDVS, MSGID, "
        "CHONGZHENG_SHIFOUCHONGZHENG, EMP_NAME, CHEXIAO_SETL_ID) VALUES (:B, 1, :CX, FALSE, :G, CURRENT_TIMESTAMP, 501, "
        "'张三', '男', :IPT, 'P1', :PN, '01', :CERT, '1', '01', DATE '1980-05-06', '11', '02', :MT, '01', :MD, :CH, "
        ":IT, '1', :ST, :S, :TOT, 0, :TOT, :F, :P, 4.55, :CASH, 0, 1000, :F, '1', '11', :A, :M, :CZ, '长沙市芙蓉区卫生院', "
        ":CXS)",
        {{"B", s.bill}, {"CX", s.cancelled}, {"G", QStringLiteral("g-") + s.setl_id}, {"IPT", QString::number(s.bill)},
         {"PN", s.psn_name}, {"CERT", s.certno}, {"MT", s.med_type}, {"MD", QStringLiteral("MD-") + s.setl_id},
         {"CH", QString::number(s.bill)}, {"IT", s.insutype}, {"ST", s.setl_time}, {"S", s.setl_id},
         {"TOT", total.toString()}, {"F", fund.toString()}, {"P", (total - fund).toString()},
         {"CASH", (total - fund - Decimal::of("4.55")).toString()}, {"A", s.area}, {"M", s.msgid}, {"CZ", s.reversed},
         {"CXS", s.chexiao_setl_id.isEmpty() ? QVariant() : QVariant(s.chexiao_setl_id)}});
    // A bill that exists already keeps the columns not listed here. The fund's share goes into the
    // XJ_A1 columns and the patient's into the XJ_A2 columns.
    execute(dm, "UPDATE OR INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEIYUANSN, SHOUFEISHIJIAN, BINGRENSN, XM, XB, "
                "FUKUAN_A1, FUKUAN_A2, XJ_A1K1, XJ_A1K2, XJ_A2K1, XJ_A2K2, XJ_A2K3, YBJK_SETL_ID, YBJK_PSN_NO, "
                "YBJK_PSN_CERT_TYPE, YBJK_CERTNO, YBJK_PSN_NAME, YBJK_MDTRT_ID) VALUES (:B, 1, :ST, 501, '张三', '男', "
                "'城镇职工基本医疗保险', '现金', :F, :F, :P, :P, :P, :S, 'P1', '01', :CERT, :PN, :MD) "
                "MATCHING (SHOUFEIDANJUHAO)",
                {{"B", s.bill}, {"ST", s.setl_time}, {"F", fund.toString()}, {"P", (total - fund).toString()},
                 {"S", s.setl_id}, {"CERT", s.certno}, {"PN", s.psn_name}, {"MD", QStringLiteral("MD-") + s.setl_id}});
}

// One stored platform fee detail of settlement `setl_id`.
inline void insertFeeDetail(TMyDataModule &dm, qint64 id, const QString &setl_id, const char *level, const char *type,
                            const char *amount)
{
    // The bill number is 77 whatever the settlement, so a detail of a settlement of another bill
    // agrees with it by SETL_ID alone.
    execute(dm, "INSERT INTO G_BA02_A5204 (MINGXIJILUSN, SHOUFEIDANJUHAO, SETL_ID, CHRGITM_LV, MED_CHRGITM_TYPE, "
                "DET_ITEM_FEE_SUMAMT) VALUES (:ID, 77, :S, :LV, :T, :A)",
                {{"ID", id}, {"S", setl_id}, {"LV", QString::fromLatin1(level)}, {"T", QString::fromLatin1(type)},
                 {"A", QString::fromLatin1(amount)}});
}

} // namespace jiesuandanfixture
