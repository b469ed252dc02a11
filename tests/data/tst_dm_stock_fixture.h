/*
 * Seeds a database with items, received batches and issue requests, and checks afterwards that
 * quantities still agree. The order matters: addItem creates an item with a stock count of 0, then
 * addBatch inserts a batch and raises that count by the same amount, so the books agree before the
 * stock code runs. The rows go in as direct SQL, so a mistake in the receipt code cannot distort
 * the starting point. remaining and kcsl read back the two figures that issues and receipts move,
 * and stockInvariantViolations compares them across the tables.
 */
#pragma once
// Rows the stock tests start from (catalogue items and batches as plain SQL) and the stock
// invariant every test ends with.

#include "data/UDataAccess.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "tests/support/AppFixture.h"

#include <QDate>
#include <QString>

namespace stocktest {

// The signed-in operator the stock operations are called with, holding every right.
inline TmyUserSecurityData signedInAs(qint64 userSN)
{
    TmyUserSecurityData usd;
    usd.UserSN = userSN;
    usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false; // every right
    return usd;
}

// KCSL starts at 0 because addBatch adds each batch's quantity to it; a non-zero start would break
// the invariant before the test had done anything. MLSN must not be in use yet, as this is a plain
// INSERT.
inline void addItem(TMyDataModule &dm, qint64 mlsn, const QString &lb = QStringLiteral("西药"),
                    const QString &dw = QStringLiteral("盒"))
{
    testsupport::execute(dm, QStringLiteral("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, KCSL, DJ_JJ, DJ_SJ) "
                              "VALUES (:MLSN, :LB, :MC, '10片', :DW, 0, 1.5, 2.5)"),
               {{"MLSN", mlsn}, {"LB", lb}, {"MC", QStringLiteral("物品%1").arg(mlsn)}, {"DW", dw}});
}

// One received batch; its quantity is added to the item's stock count as a receipt would.
inline void addBatch(TMyDataModule &dm, qint64 id, qint64 mlsn, qint64 qty, const QDate &expiry = QDate(),
                     qint64 doc = 900)
{
    // Batches added with the same doc share one receipt header. MATCHING makes the second call
    // rewrite that header instead of adding a duplicate, so with the default 900 a test can add
    // several batches in a row.
    testsupport::execute(dm, QStringLiteral("UPDATE OR INSERT INTO G_KC_R1 (RUKUDANJUHAO, CAOZUOYUANSN, RUKUSHIJIAN, "
                              "GONGHUOSHANGSN, RUKUDANLEIXING) VALUES (:DJH, 1, TIMESTAMP '2025-01-02 10:00:00', "
                              "1, '普通进货入库') MATCHING (RUKUDANJUHAO)"),
               {{"DJH", doc}});
    // Received and remaining quantity take the same :Q, so the batch starts with nothing issued.
    // An invalid expiry date is bound as null.
    testsupport::execute(dm, QStringLiteral("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, GG, DW, RUKUSHULIANG, "
                              "SHENGYUSHULIANG, JJ, SJ, YOUXIAORIQI) VALUES (:ID, :DJH, :MLSN, 'x', 'y', '盒', :Q, :Q, "
                              "1.2345, 2.5, :YX)"),
               {{"ID", id}, {"DJH", doc}, {"MLSN", mlsn}, {"Q", qty},
                {"YX", expiry.isValid() ? QVariant(expiry) : QVariant()}});
    // This needs the item to exist already: for an unknown MLSN the UPDATE matches no row and the
    // quantity is not counted on an item.
    testsupport::execute(dm, QStringLiteral("UPDATE G_3MMX SET KCSL = KCSL + :Q WHERE MLSN = :MLSN"), {{"Q", qty}, {"MLSN", mlsn}});
}

// Describes what to issue without naming a batch. Callers that issue from a particular batch set
// RUKU_MINGXIJILUSN themselves afterwards.
inline _TWuPinChuKuTempRec request(qint64 mlsn, qint64 sl, const QString &lb = QStringLiteral("西药"),
                                   const QString &dw = QStringLiteral("盒"))
{
    _TWuPinChuKuTempRec r;
    r.MLSN = mlsn;
    r.MC = QStringLiteral("物品%1").arg(mlsn);
    r.GG = QStringLiteral("10片");
    r.DW = dw;
    r.SL = sl;
    r.SJ = Decimal::of("2.50");
    r.LB_3MDLB = lb;
    return r;
}

inline qint64 count(TMyDataModule &dm, const QString &sql, const fb::Params &p = {})
{
    return dataaccess::query(dm, sql, p).value(0, 0).toLongLong();
}

inline qint64 remaining(TMyDataModule &dm, qint64 batch)
{
    return count(dm, QStringLiteral("SELECT SHENGYUSHULIANG FROM G_KC_R2 WHERE MINGXIJILUSN = :ID"), {{"ID", batch}});
}

inline qint64 kcsl(TMyDataModule &dm, qint64 mlsn)
{
    return count(dm, QStringLiteral("SELECT KCSL FROM G_3MMX WHERE MLSN = :M"), {{"M", mlsn}});
}

// Empty when the books agree: no batch below zero, every batch's received - remaining equals
// what its live issue lines took, and every item's stock count equals its batches' remainders.
inline QString stockInvariantViolations(TMyDataModule &dm)
{
    QString out;
    // The subquery sums the issue lines that point at each batch, and COALESCE turns "no lines"
    // into 0. A batch of 10 with 4 remaining agrees when its lines add up to 6.
    const fb::DataSet batches = dataaccess::query(dm, QStringLiteral(
        "SELECT R.MINGXIJILUSN, R.RUKUSHULIANG, R.SHENGYUSHULIANG, "
        "(SELECT COALESCE(SUM(C.SL), 0) FROM G_KC_C2 C WHERE C.RUKU_MINGXIJILUSN = R.MINGXIJILUSN) FROM G_KC_R2 R"));
    for (int r = 0; r < batches.rowCount(); ++r) {
        const qint64 rk = batches.value(r, 1).toLongLong(), sy = batches.value(r, 2).toLongLong(),
                     out_ = batches.value(r, 3).toLongLong();
        if (sy < 0 || rk - sy != out_)
            out += QStringLiteral("batch %1: received %2 remaining %3 issued %4\n")
                       .arg(batches.value(r, 0).toLongLong())
                       .arg(rk)
                       .arg(sy)
                       .arg(out_);
    }
    // An item without batches sums to 0 and so must have KCSL 0. Mismatches are appended rather
    // than returned at the first one, so a failing test shows them together.
    const fb::DataSet items = dataaccess::query(dm, QStringLiteral(
        "SELECT M.MLSN, M.KCSL, (SELECT COALESCE(SUM(R.SHENGYUSHULIANG), 0) FROM G_KC_R2 R WHERE R.MLSN = M.MLSN) "
        "FROM G_3MMX M"));
    for (int r = 0; r < items.rowCount(); ++r)
        if (items.value(r, 1).toLongLong() != items.value(r, 2).toLongLong())
            out += QStringLiteral("item %1: KCSL %2, batches %3\n")
                       .arg(items.value(r, 0).toLongLong())
                       .arg(items.value(r, 1).toLongLong())
                       .arg(items.value(r, 2).toLongLong());
    return out;
}

} // namespace stocktest
