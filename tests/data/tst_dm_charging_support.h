/*
 * Writes rows straight into the tables, bypassing the data module's stock and charging methods,
 * builds bill and issue records in memory, and reads single values back to compare. Rows go in
 * through the data module passed by the caller, and its connection also serves the reads. Items
 * must exist before their batches, since a batch raises the item's count. The verify functions
 * compare stored totals with sums over the detail rows, so a test can run them after any mix of
 * operations.
 */
#pragma once
// Fixture rows and small readers shared by the charging tests.

#include "data/UDataAccess.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "tests/support/AppFixture.h"

#include <QtTest>

namespace chargingtest {

inline Decimal D(const char *text) { return Decimal::of(text); }

// Reads the first column of the first row; no row or a NULL there gives a default-constructed
// Decimal, so a missing row can't be told from that value.
inline Decimal decimalOf(TMyDataModule &dm, const QString &sql, const fb::Params &p = {})
{
    const fb::DataSet ds = dataaccess::query(dm, sql, p);
    return ds.isEmpty() || ds.isNull(0, 0) ? Decimal() : TValue::fromVariant(ds.value(0, 0)).asDecimal();
}

// No row or a NULL gives -1, not 0: a SUM over no rows reads as -1, while a COUNT of none reads as
// 0.
inline qint64 intOf(TMyDataModule &dm, const QString &sql, const fb::Params &p = {})
{
    const fb::DataSet ds = dataaccess::query(dm, sql, p);
    return ds.isEmpty() || ds.isNull(0, 0) ? -1 : ds.value(0, 0).toLongLong();
}

// Leave kcsl at 0 when verifyStock follows, because a starting count with no batch behind it fails
// the per-item check.
inline void addItem(TMyDataModule &dm, qint64 mlsn, const QString &lb, qint64 kcsl = 0, const QString &dw = QStringLiteral("盒"))
{
    testsupport::execute(dm, QStringLiteral("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, KCSL) VALUES (:MLSN, :LB, :MC, '10mg', :DW, :KCSL)"),
               {{"MLSN", mlsn}, {"LB", lb}, {"MC", QStringLiteral("品目%1").arg(mlsn)}, {"DW", dw}, {"KCSL", kcsl}});
}

// A received batch; the item's stock count goes up by the same quantity.
inline void addBatch(TMyDataModule &dm, qint64 id, qint64 mlsn, qint64 qty, const QDate &expiry = QDate(2030, 1, 1))
{
    // Received and remaining quantity both start at :Q, as nothing has been issued from the batch
    // yet.
    testsupport::execute(dm, QStringLiteral("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, RUKUSHULIANG, "
                              "SHENGYUSHULIANG, JJ, SJ, YOUXIAORIQI) VALUES (:ID, 1, :MLSN, 'x', '盒', :Q, :Q, 1.5, 2.5, :YX)"),
               {{"ID", id}, {"MLSN", mlsn}, {"Q", qty}, {"YX", expiry}});
    // Batches of 5 and 20 bring a new item to 25. Without the item's row this updates nothing and
    // raises no error.
    testsupport::execute(dm, QStringLiteral("UPDATE G_3MMX SET KCSL = KCSL + :Q WHERE MLSN = :MLSN"), {{"Q", qty}, {"MLSN", mlsn}});
}

// The order starts uncharged: flag FALSE and bill number -1.
inline void addOrder(TMyDataModule &dm, qint64 yizhujilusn, qint64 bingrensn)
{
    testsupport::execute(dm, QStringLiteral("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, SHOUFEIBIAOZHI, SHOUFEIDANJUHAO, "
                              "SHIFOUDAIBAN, R_GUID, R_LASTMODIFYTIME) VALUES (:ID, :BR, FALSE, -1, FALSE, 'g', FUN_NOW())"),
               {{"ID", yizhujilusn}, {"BR", bingrensn}});
}

// Paying less than payable leaves arrears: 50.00 payable with 20.00 paid owes 30.00. The amounts
// aren't derived from the lines, so the caller keeps them in step, as 8 at 2.5 makes 20.
inline _TShouFeiDanJuTempRec billHeader(qint64 djh, qint64 bingrensn, const Decimal &payable, const Decimal &paid,
                                        const QString &mode = QStringLiteral("同步出库"))
{
    _TShouFeiDanJuTempRec h;
    h.SHOUFEIDANJUHAO = djh;
    h.SHOUFEIDANPICIHAO = djh - 1;
    h.SHOUFEIYUANSN = 1;
    h.BINGRENSN = bingrensn;
    h.XM = QStringLiteral("张三");
    h.XB = QStringLiteral("男");
    h.FUKUAN_A1 = QStringLiteral("无第三方支付");
    h.FUKUAN_A2 = QStringLiteral("现金");
    h.XJ_A2K1 = payable;
    h.XJ_A2K2 = payable;
    h.XJ_A2K3 = paid;
    h.YISHENGSN = 2;
    h.KESHISN = 3;
    h.YAOPINCAILIAOCHUKU = mode;
    h.SHOUFEIFANGSHI = QStringLiteral("机动收费");
    return h;
}

inline _TShouFeiDanJuMingXiTempRec billLine(qint64 djh, qint64 id, qint64 mlsn, qint64 sl, const Decimal &price)
{
    _TShouFeiDanJuMingXiTempRec l;
    l.SHOUFEIDANJUHAO = djh;
    l.MINGXIJILUSN = id;
    l.MLSN = mlsn;
    l.MC = QStringLiteral("品目%1").arg(mlsn);
    l.GG = QStringLiteral("10mg");
    l.DW = QStringLiteral("盒");
    l.SL = sl;
    l.DJ_K1 = price;
    l.DJ_K2 = price;
    return l;
}

// The price stays 2.5, matching addBatch's selling price, whatever the bill line charges.
inline _TWuPinChuKuTempRec issueRequest(qint64 mlsn, qint64 sl, const QString &lb = QStringLiteral("西药"))
{
    _TWuPinChuKuTempRec q;
    q.MLSN = mlsn;
    q.MC = QStringLiteral("品目%1").arg(mlsn);
    q.DW = QStringLiteral("盒");
    q.SL = sl;
    q.SJ = Decimal::of("2.5");
    q.LB_3MDLB = lb;
    return q;
}

// A NULL in any of the three amounts makes the result NULL, which decimalOf turns into its
// default.
inline Decimal arrearsOf(TMyDataModule &dm, qint64 djh)
{
    return decimalOf(dm, QStringLiteral("SELECT XJ_A2K2 - (XJ_A2K3 + XJ_A2K4) FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = :H"),
                     {{"H", djh}});
}

inline Decimal balanceOf(TMyDataModule &dm, qint64 bingrensn)
{
    return decimalOf(dm, QStringLiteral("SELECT XJ_K1 - XJ_K2 FROM G_AE22_A1 WHERE BINGRENSN = :B"), {{"B", bingrensn}});
}

// The account's totals agree with its rows that are not void.
inline void verifyAccountTotals(TMyDataModule &dm, qint64 bingrensn)
{
    const fb::Params p{{"B", bingrensn}};
    // A failed QCOMPARE returns from this helper only; the calling test is marked failed but runs
    // on.
    QCOMPARE(decimalOf(dm, "SELECT XJ_K1 FROM G_AE22_A1 WHERE BINGRENSN = :B", p),
             decimalOf(dm, "SELECT COALESCE(SUM(JINE_K1), 0) FROM G_AE22_A2 WHERE BINGRENSN = :B AND NOT ZUOFEIBIAOZHI", p));
    QCOMPARE(decimalOf(dm, "SELECT XJ_K2 FROM G_AE22_A1 WHERE BINGRENSN = :B", p),
             decimalOf(dm, "SELECT COALESCE(SUM(JINE_K2), 0) FROM G_AE22_A3 WHERE BINGRENSN = :B AND NOT ZUOFEIBIAOZHI", p));
}

// Stock on hand agrees with receipts minus issues, batch by batch and per item.
inline void verifyStock(TMyDataModule &dm)
{
    // Counts the batches that disagree, so 0 means none. COALESCE matters for a batch without
    // issues: comparing with NULL is never true, and a wrong remainder would go uncounted.
    QCOMPARE(intOf(dm, "SELECT COUNT(*) FROM G_KC_R2 R WHERE R.SHENGYUSHULIANG <> R.RUKUSHULIANG - "
                       "(SELECT COALESCE(SUM(C.SL), 0) FROM G_KC_C2 C WHERE C.RUKU_MINGXIJILUSN = R.MINGXIJILUSN)"),
             0);
    QCOMPARE(intOf(dm, "SELECT COUNT(*) FROM G_3MMX M WHERE M.KCSL <> "
                       "(SELECT COALESCE(SUM(R.SHENGYUSHULIANG), 0) FROM G_KC_R2 R WHERE R.MLSN = M.MLSN)"),
             0);
    // The checks above also hold for an overdrawn batch, such as 5 received and 8 issued leaving
    // -3, so negatives are tested separately.
    QVERIFY(intOf(dm, "SELECT COUNT(*) FROM G_KC_R2 WHERE SHENGYUSHULIANG < 0") == 0);
}

} // namespace chargingtest
