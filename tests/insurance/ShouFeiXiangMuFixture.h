#pragma once
// Settled bills for the charge-item query: bill 77 settled and standing (S77, two fee details:
// item 5, and one whose institution code is not a catalogue id), 78 reversed (S78) and 79
// cancelled (S79), each with a fee detail of item 5; 80 standing in another insurance and
// medical type with a certificate number holding a quote and no fee details stored; 81
// standing, settled a week earlier. All bills carry the fixture's two lines (items 5 and 6).
#include "JieSuanFixture.h"

namespace shoufeixiangmufixture {

using testsupport::execute;

constexpr const char *kQuotedCertNo = "43010219900101002'3";

inline void insertSettlement(TMyDataModule &dm, qint64 bill, const char *setlId, const char *certno,
                             const char *insutype, const char *medType, const char *time, bool reversed,
                             bool cancelled)
{
    execute(dm, "INSERT INTO G_BA02_A2207A (SHOUFEIDANJUHAO, SETL_ID, MDTRT_ID, PSN_NO, PSN_NAME, CERTNO, INSUTYPE, "
                "MED_TYPE, SETL_TIME, CHONGZHENG_SHIFOUCHONGZHENG, SHIFOUCHEXIAO, R_GUID, R_LASTMODIFYTIME) "
                "VALUES (:B, :S, :M, 'P1', '张三', :C, :I, :T, :TIME, :R, :X, :S, CURRENT_TIMESTAMP)",
                {{"B", bill},
                 {"S", QString::fromLatin1(setlId)},
                 {"M", QStringLiteral("MD%1").arg(bill)},
                 {"C", QString::fromLatin1(certno)},
                 {"I", QString::fromLatin1(insutype)},
                 {"T", QString::fromLatin1(medType)},
                 {"TIME", QDateTime::fromString(QString::fromLatin1(time), QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                 {"R", reversed},
                 {"X", cancelled}});
    execute(dm, "UPDATE G_AE23_A1 SET YBJK_SETL_ID = :S WHERE SHOUFEIDANJUHAO = :B",
                {{"S", QString::fromLatin1(setlId)}, {"B", bill}});
}

inline void insertFeeDetail(TMyDataModule &dm, qint64 id, qint64 bill, const char *setlId, const char *codg,
                            const char *name)
{
    execute(dm, "INSERT INTO G_BA02_A5204 (MINGXIJILUSN, SHOUFEIDANJUHAO, SETL_ID, MEDINS_LIST_CODG, MEDINS_LIST_NAME, "
                "HILIST_CODE, CNT, PRIC, DET_ITEM_FEE_SUMAMT, CHRGITM_LV, LIST_TYPE) "
                "VALUES (:ID, :B, :S, :C, :N, 'XN', 2, 12.75, 25.5, '01', '101')",
                {{"ID", id},
                 {"B", bill},
                 {"S", QString::fromLatin1(setlId)},
                 {"C", QString::fromLatin1(codg)},
                 {"N", QString::fromUtf8(name)}});
}

inline void insert(TMyDataModule &dm)
{
    for (const qint64 bill : {77, 78, 79, 80, 81})
        jiesuanfixture::insertBill(dm, bill);
    execute(dm, "INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, GG, DW, DJ_SJ, DJ_JJ, KCSL, MRYL, ISLOCKED, SCDWDZ, PZWH) "
                "VALUES (5, '西药', '阿莫西林胶囊', 'AMXL', '0.25g*24', '盒', 12.75, 8, 0, 1, FALSE, '湖南制药厂', "
                "'国药准字H1')");
    execute(dm, "INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, GG, DW, DJ_SJ, DJ_JJ, KCSL, MRYL, ISLOCKED) "
                "VALUES (6, '诊疗', '注射费', 'ZSF', '次', '次', 20, 0, 0, 1, FALSE)");
    insertSettlement(dm, 77, "S77", "43010519800506001X", "310", "11", "2026-12-17 09:00:00", false, false);
    insertSettlement(dm, 78, "S78", "43010519800506001X", "310", "11", "2026-12-17 09:10:00", true, false);
    insertSettlement(dm, 79, "S79", "43010519800506001X", "310", "11", "2026-12-17 09:20:00", false, true);
    insertSettlement(dm, 80, "S80", kQuotedCertNo, "390", "14", "2026-12-17 23:59:59", false, false);
    insertSettlement(dm, 81, "S81", "43010519800506001X", "310", "11", "2026-12-10 10:00:00", false, false);
    insertFeeDetail(dm, 1, 77, "S77", "5", "阿莫西林胶囊");
    insertFeeDetail(dm, 2, 77, "S77", "ABC-9", "自制膏方");
    insertFeeDetail(dm, 3, 78, "S78", "5", "阿莫西林胶囊");
    insertFeeDetail(dm, 4, 79, "S79", "5", "阿莫西林胶囊");
    insertFeeDetail(dm, 5, 81, "S81", "05", "阿莫西林胶囊");
}

} // namespace shoufeixiangmufixture
