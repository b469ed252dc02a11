/*
 * Builds a paid bill from the master data outwards: operator and department, the bill, its two
 * lines with their code matchings, then the stock batch and the issue that draws on it. Rows that
 * bills share are written with MATCHING, while the bill, its lines and its issue are plain inserts
 * under numbers derived from the bill number. insertBill can thus be called for different bills in
 * one database, but once for each.
 */
#pragma once
// A charge bill ready for insurance settlement: doctor and department with their platform
// codes, a diagnosis, two lines whose items have uploaded code matchings, paid in full, its
// stock issued from a batch that expires in a month. Tests break one thing at a time.
#include "tests/support/AppFixture.h"

namespace jiesuanfixture {

using testsupport::execute;

constexpr qint64 kBill = 77;
constexpr qint64 kDoctor = 9001;
constexpr qint64 kDept = 9001;
constexpr qint64 kPatient = 501;
// Base to which the bill number is added: bill 77 has issue 3078, and its issue line is 30780.
constexpr qint64 kIssue = 3001;

inline void insertBill(TMyDataModule &dm, qint64 bill = kBill)
{
    execute(dm, "UPDATE OR INSERT INTO G_AE01_A1 (USERSN, USERNAME, YBJK_YISHIBIANMA, R_GUID, R_LASTMODIFYTIME) "
                "VALUES (:U, '王医生', 'D430100001', 'g-doc', CURRENT_TIMESTAMP) MATCHING (USERSN)",
                {{"U", kDoctor}});
    execute(dm, "UPDATE OR INSERT INTO G_AE02_A1 (DEPTSN, DEPTNAME, YBJK_YIBAOBIANMA, YBJK_CATY_VALUE, "
                "YBJK_SHIFOUSHANGCHUAN, R_GUID, R_LASTMODIFYTIME) VALUES (:D, '内科', 'K01', 'A03', TRUE, 'g-dept', "
                "CURRENT_TIMESTAMP) MATCHING (DEPTSN)",
                {{"D", kDept}});
    execute(dm, "INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEIYUANSN, SHOUFEISHIJIAN, BINGRENSN, XM, XB, FUKUAN_A2, "
                "XJ_A1K1, XJ_A1K2, XJ_A2K1, XJ_A2K2, XJ_A2K3, YISHENGSN, KESHISN, MENZHENZHENDUAN, ICDBIANMA, "
                "YAOPINCAILIAOCHUKU) VALUES (:B, 1, TIMESTAMP '2026-12-17 08:30:00', :P, '张三', '男', '现金', 0, 0, "
                "45.5, 45.5, 45.5, :U, :D, '上呼吸道感染', 'J06.900', '同步出库')",
                {{"B", bill}, {"P", kPatient}, {"U", kDoctor}, {"D", kDept}});
    const struct {
        qint64 line, mlsn;
        const char *mc;
        int sl;
        const char *dj;
    } lines[] = {{bill * 10 + 1, 5, "阿莫西林胶囊", 2, "12.75"}, {bill * 10 + 2, 6, "注射费", 1, "20"}};
    for (const auto &l : lines) {
        execute(dm, "INSERT INTO G_AE23_A2 (MINGXIJILUSN, SHOUFEIDANJUHAO, MLSN, MC, GG, DW, SL, DJ_K1, DJ_K2) "
                    "VALUES (:L, :B, :M, :MC, '0.25g*24', '盒', :SL, :DJ, :DJ)",
                    {{"L", l.line}, {"B", bill}, {"M", l.mlsn}, {"MC", QString::fromUtf8(l.mc)}, {"SL", l.sl},
                     {"DJ", QString::fromLatin1(l.dj)}});
        execute(dm, "UPDATE OR INSERT INTO G_3MMX_A3 (MLSN, GUOJIA_FUMA, YBJK_FUMA_SHIFOUSHANGCHUAN) "
                    "VALUES (:M, :G, TRUE) MATCHING (MLSN)",
                    {{"M", l.mlsn}, {"G", QStringLiteral("XN%1").arg(l.mlsn)}});
    }
    // The expiry is relative to the current date, so the batch stays valid whenever the tests run.
    execute(dm, "UPDATE OR INSERT INTO G_KC_R2 (MINGXIJILUSN, YOUXIAORIQI) VALUES (801, CURRENT_DATE + 30) "
                "MATCHING (MINGXIJILUSN)");
    execute(dm, "INSERT INTO G_KC_C1 (CHUKUDANJUHAO, SHOUFEIDANJUHAO) VALUES (:K, :B)",
                {{"K", kIssue + bill}, {"B", bill}});
    // Only item 5 is issued, in the quantity of its bill line; the injection fee has no stock.
    execute(dm, "INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, SL, DW, GG, RUKU_MINGXIJILUSN) "
                "VALUES (:L, :K, 5, '阿莫西林胶囊', 2, '盒', '0.25g*24', 801)",
                {{"L", (kIssue + bill) * 10}, {"K", kIssue + bill}});
}

} // namespace jiesuanfixture
