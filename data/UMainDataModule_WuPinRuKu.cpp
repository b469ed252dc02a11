// Receipts and receipt-line corrections, sale-price change documents, clearing all stock, and
// drug maintenance documents.
#include "UMainDataModule.h"
#include "UMainDataModule_StockCommon.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Stock.h"

using namespace stockops;

namespace {

// Keeps three things in step when goods come in or are corrected: the receipt header in G_KC_R1,
// its batches in G_KC_R2 and the item's stock count KCSL in G_3MMX. Receipts and corrections lock
// the catalogue items first, then write the documents and move the count by the same quantity
// inside one operation, so an error undoes all of it. Corrections also copy the old values into a
// log row before changing anything. A receipt that changes a sale price books a price change
// document through the same method that serves direct price changes. Clearing all stock and the
// maintenance register follow the same pattern of a right check and then ordered writes.
bool validReceiptLine(const _PinMuRuKuMingXiRec &r)
{
    // nothing has been issued from a batch being received, and the stock count moves by what
    // was received: a line claiming less left than it brought would part count and batches
    return r.RUKUSHULIANG > 0 && r.SHENGYUSHULIANG == r.RUKUSHULIANG;
}

// Moves an item's stock count by `delta` units.
void moveStockCount(TMyDataModule &dm, qint64 mlsn, qint64 delta)
{
    // The addition happens in the database, not on a figure read earlier, so it applies to
    // whatever count is stored at that moment. COALESCE lets an item whose count is still null
    // start from zero.
    dm.Execute(QStringLiteral("UPDATE G_3MMX SET R_LASTMODIFYTIME = FUN_NOW(), KCSL = COALESCE(KCSL, 0) + :D "
                              "WHERE MLSN = :MLSN"),
               {{"D", delta}, {"MLSN", mlsn}});
}

// A correction changes its batch and its item's stock count: it takes the item first, as every
// stock writer does. An unknown batch locks nothing and fails further on.
void lockItemOfBatch(TMyDataModule &dm, qint64 batch)
{
    const fb::DataSet ds =
        dm.Query(QStringLiteral("SELECT MLSN FROM G_KC_R2 WHERE MINGXIJILUSN = :SN"), {{"SN", batch}});
    // A batch whose item id is null locks nothing either.
    if (ds.rowCount() == 1 && !ds.isNull(0, 0))
        lockCatalogueItems(dm, {ds.value(0, 0).toLongLong()});
}

// Carries one correction through the helper steps. The values are references to the arguments of
// WuPinRuKu_JiuZhengRuKuMingXiJiLu, so a Correction must not outlive that call. An empty value
// means the field is not being corrected.
struct Correction {
    qint64 userSN;
    qint64 rukudanjuhao;
    qint64 batch;
    bool deleting;
    const TValue &n_sl, &n_jj, &n_ph, &n_scrq, &n_yxrq, &n_rkrq;
    const QString &remark;
};

// The log row of one correction: before values from the header and batch, after values as given.
void WuPinRuKu_JiuZheng_BeiFen(TMyDataModule &dm, const Correction &c)
{
    // The old values are selected from the live rows by the insert itself, so this has to run
    // before the batch is updated or deleted. The RIGHT JOIN still logs a batch whose receipt
    // header is absent, with nulls for the header columns. The casts give the parameters a type,
    // which a bare parameter in a select list lacks. For a deletion the quantity afterwards is
    // logged as 0, whatever n_sl holds.
    const qint64 rows = dm.Execute(
        QStringLiteral(
            "INSERT INTO G_KC_R2_A2 (MINGXIJILUSN, CAOZUOYUANSN, XIUGAISHIJIAN, R_GUID, R_LASTMODIFYTIME, "
            "XIUGAIBEIZHUXINXI, MLSN, MC, GG, DW, RUKUDANJUHAO_1, CAOZUOYUANSN_1, RUKUSHIJIAN_1, GONGHUOSHANGSN_1, "
            "MINGXIJILUSN_1, RUKUSHULIANG_1, JJ_1, CHANPINPIHAO_1, SHENGCHANRIQI_1, YOUXIAORIQI_1, RUKUSHULIANG_2, "
            "JJ_2, CHANPINPIHAO_2, SHENGCHANRIQI_2, YOUXIAORIQI_2, RUKUSHIJIAN_2, YBJK_KUCUN_SHIFOUSHANGCHUAN, "
            "YBJK_KUCUN_FIXMEDINS_BCHNO) "
            "SELECT NEXT VALUE FOR SEQ_KB02, :CZY, FUN_NOW(), FUN_GENUUID_D(), FUN_NOW(), :BZ, B.MLSN, B.MC, B.GG, "
            "B.DW, B.RUKUDANJUHAO, A.CAOZUOYUANSN, A.RUKUSHIJIAN, A.GONGHUOSHANGSN, B.MINGXIJILUSN, B.RUKUSHULIANG, "
            "B.JJ, B.CHANPINPIHAO, B.SHENGCHANRIQI, B.YOUXIAORIQI, CAST(:SL2 AS INTEGER), "
            "CAST(:JJ2 AS NUMERIC(18,4)), CAST(:PH2 AS VARCHAR(100)), CAST(:SCRQ2 AS DATE), CAST(:YXRQ2 AS DATE), "
            "CAST(:RKRQ2 AS TIMESTAMP), B.YBJK_KUCUN_SHIFOUSHANGCHUAN, B.YBJK_KUCUN_FIXMEDINS_BCHNO "
            "FROM G_KC_R1 A RIGHT JOIN G_KC_R2 B ON A.RUKUDANJUHAO = B.RUKUDANJUHAO WHERE B.MINGXIJILUSN = :SN"),
        {{"CZY", c.userSN},
         {"BZ", c.remark},
         {"SL2", c.deleting ? QVariant(qint64(0)) : tvInt(c.n_sl)},
         {"JJ2", tvDecimal(c.n_jj)},
         {"PH2", tvText(c.n_ph)},
         {"SCRQ2", tvDate(c.n_scrq)},
         {"YXRQ2", tvDate(c.n_yxrq)},
         {"RKRQ2", tvDateTime(c.n_rkrq)},
         {"SN", c.batch}});
    // no batch, nothing to correct
    TMyDataModule::ExpectRows(rows, 1);
}

// New received quantity; what was issued from the batch stays issued.
void WuPinRuKu_JiuZheng_ShuLiang(TMyDataModule &dm, const Correction &c)
{
    const qint64 now = c.n_sl.asInt64();
    // Zero is not accepted as a quantity; taking a batch away goes through the deletion path,
    // which has its own checks.
    if (now <= 0)
        throw OperationError(QStringLiteral("Error Message"));
    const fb::DataSet ds = dm.Query(
        QStringLiteral("SELECT COALESCE(RUKUSHULIANG, 0), COALESCE(SHENGYUSHULIANG, 0), COALESCE(MLSN, -1) "
                       "FROM G_KC_R2 WHERE MINGXIJILUSN = :SN"),
        {{"SN", c.batch}});
    TMyDataModule::ExpectRows(ds.rowCount(), 1);
    const qint64 received = ds.value(0, 0).toLongLong();
    const qint64 remaining = ds.value(0, 1).toLongLong();
    const qint64 mlsn = ds.value(0, 2).toLongLong();
    // With 100 received and 40 remaining, 60 are issued. A new quantity of 80 leaves 20 and lowers
    // the stock count by 20. A new quantity of 50 is refused because it lies below the 60 already
    // issued, and 100 is refused because nothing would change.
    const qint64 issued = received - remaining;
    if (now == received || now < issued)
        throw OperationError(QStringLiteral("Error Message"));
    // Both quantities that were read are repeated in the condition. If the batch has changed since
    // the read, no row matches and ExpectRows rejects the result, so an outdated issued figure is
    // not written back.
    TMyDataModule::ExpectRows(
        dm.Execute(QStringLiteral("UPDATE G_KC_R2 SET RUKUSHULIANG = :NEW, SHENGYUSHULIANG = :LEFT, "
                                  "R_LASTMODIFYTIME = FUN_NOW() WHERE MINGXIJILUSN = :SN AND SHENGYUSHULIANG = :READ "
                                  "AND RUKUSHULIANG = :RECEIVED"),
                   {{"NEW", now}, {"LEFT", now - issued}, {"SN", c.batch}, {"READ", remaining}, {"RECEIVED", received}}),
        1);
    // The item's count moves by the difference in received quantity, which is also the change in
    // what remains, because the issued part is the same before and after.
    moveStockCount(dm, mlsn, now - received);
}

// The receipt time is stored on the header, so correcting it through one batch changes it for all
// batches of that receipt.
void WuPinRuKu_JiuZheng_RuKuShiJian(TMyDataModule &dm, const Correction &c)
{
    TMyDataModule::ExpectRows(
        dm.Execute(QStringLiteral("UPDATE G_KC_R1 SET R_LASTMODIFYTIME = FUN_NOW(), RUKUSHIJIAN = :T "
                                  "WHERE RUKUDANJUHAO = :DJH"),
                   {{"T", c.n_rkrq.asDateTime()}, {"DJH", c.rukudanjuhao}}),
        1);
}

// Removes one batch, and its receipt as well if that was the last batch on it. The log row and the
// values needed later are taken first, since the deletion destroys their source.
void WuPinRuKu_JiuZheng_ShanChuMingXi(TMyDataModule &dm, const Correction &c)
{
    const fb::Params key{{"SN", c.batch}};
    // Counts the issue lines that point at this batch. One is enough to refuse, because deleting
    // the batch would leave an issue line without its origin. COUNT returns a row even when
    // nothing matches, so the value can be read directly.
    const fb::DataSet issued =
        dm.Query(QStringLiteral("SELECT COUNT(A.MINGXIJILUSN) FROM G_KC_R2 A INNER JOIN G_KC_C2 B "
                                "ON A.MINGXIJILUSN = B.RUKU_MINGXIJILUSN WHERE A.MINGXIJILUSN = :SN"),
                 key);
    if (issued.value(0, 0).toLongLong() > 0)
        throw OperationError(QStringLiteral("Error Message"));
    WuPinRuKu_JiuZheng_BeiFen(dm, c);
    // Item, quantity and receipt number have to be read now; after the DELETE they can no longer
    // be looked up.
    const fb::DataSet ds = dm.Query(
        QStringLiteral("SELECT COALESCE(RUKUDANJUHAO, 0), COALESCE(RUKUSHULIANG, 0), COALESCE(MLSN, -1) "
                       "FROM G_KC_R2 WHERE MINGXIJILUSN = :SN"),
        key);
    TMyDataModule::ExpectRows(ds.rowCount(), 1);
    const qint64 doc = ds.value(0, 0).toLongLong();
    const qint64 received = ds.value(0, 1).toLongLong();
    const qint64 mlsn = ds.value(0, 2).toLongLong();
    // only an untouched batch goes
    TMyDataModule::ExpectRows(
        dm.Execute(QStringLiteral("DELETE FROM G_KC_R2 WHERE RUKUSHULIANG = SHENGYUSHULIANG AND MINGXIJILUSN = :SN"),
                   key),
        1);
    // The DELETE matched only if the remaining quantity equalled the received one, so taking off
    // the received quantity removes exactly what the batch still held. A batch of 30 with 30 left
    // lowers the count by 30.
    moveStockCount(dm, mlsn, -received);
    dm.Execute(QStringLiteral("UPDATE G_KC_R1 SET R_LASTMODIFYTIME = FUN_NOW() WHERE RUKUDANJUHAO = :DJH"),
               {{"DJH", c.rukudanjuhao}});
    // The receipt number comes from the batch as stored, and the header goes only when no other
    // batch refers to it. With two batches on a receipt the first deletion keeps the header and
    // the second removes it.
    dm.Execute(QStringLiteral("DELETE FROM G_KC_R1 A WHERE A.RUKUDANJUHAO = :DJH AND NOT EXISTS "
                              "(SELECT * FROM G_KC_R2 B WHERE B.RUKUDANJUHAO = :DJH)"),
               {{"DJH", doc}});
    // Rows that hang on the batch in G_KC_R3 go as well, so none is left pointing at a deleted
    // batch.
    dm.Execute(QStringLiteral("DELETE FROM G_KC_R3 WHERE RUKU_MINGXIJILUSN = :SN"), key);
}

} // namespace

// Books a receipt under the document number and line ids supplied by the caller. Header, batches,
// stock counts and catalogue purchase prices are written in one operation, followed by the trace
// codes. An empty list or one invalid line returns false before the operation starts, so a receipt
// is not booked in part.
bool TMyDataModule::WuPinRuKu_DengJi(const TmyUserSecurityData &usd, qint64 djh, qint64 gonghuoshangsn,
                                     const QString &rukuleixing, const QDateTime &rukushijian,
                                     const QList<_PinMuRuKuMingXiRec> &shujubiao,
                                     const QList<_ZhuiSuMaRuKuMingXiRec> &zhuisuma_shujubiao)
{
    if (shujubiao.isEmpty())
        return false;
    for (const _PinMuRuKuMingXiRec &r : shujubiao)
        if (!validReceiptLine(r))
            return false;
    // The ids are gathered up front so that one call can lock all items before the first write,
    // instead of taking them one after another while the lines are being written.
    QList<qint64> items;
    for (const _PinMuRuKuMingXiRec &r : shujubiao)
        items << r.MLSN;
    return RunOperation(RetryPolicy::itemQueue(), [&] {
        RequireRight(usd, Right::Receipt);
        lockCatalogueItems(*this, items);
        // RUKUSHIJIAN is the receipt time given by the caller, while DENGJISHIJIAN is the server's
        // time of entry, so the two may differ for a receipt entered later.
        Execute(QStringLiteral("INSERT INTO G_KC_R1 (RUKUDANJUHAO, R_GUID, R_LASTMODIFYTIME, CAOZUOYUANSN, "
                               "RUKUSHIJIAN, GONGHUOSHANGSN, RUKUDANLEIXING, DENGJISHIJIAN) VALUES (:DJH, "
                               "FUN_GENUUID_D(), FUN_NOW(), :CZY, :RKSJ, :GHS, :LX, FUN_NOW())"),
                {{"DJH", djh},
                 {"CZY", usd.UserSN},
                 {"RKSJ", rukushijian},
                 {"GHS", gonghuoshangsn},
                 {"LX", rukuleixing.trimmed()}});
        // Name, specification and unit are copied into the batch as text, so later catalogue edits
        // do not alter what this receipt says.
        for (const _PinMuRuKuMingXiRec &r : shujubiao) {
            Execute(QStringLiteral("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, GG, DW, RUKUSHULIANG, "
                                   "SHENGYUSHULIANG, JJ, SJ, CHANPINPIHAO, SHENGCHANRIQI, YOUXIAORIQI, R_GUID, "
                                   "R_LASTMODIFYTIME) VALUES (:SN, :DJH, :MLSN, :MC, :GG, :DW, :RKSL, :SYSL, :JJ, "
                                   ":SJ, :PH, :SCRQ, :YXRQ, FUN_GENUUID_D(), FUN_NOW())"),
                    {{"SN", r.MINGXIJILUSN},
                     {"DJH", djh},
                     {"MLSN", r.MLSN},
                     {"MC", r.MC.trimmed()},
                     {"GG", r.GG.trimmed()},
                     {"DW", r.DW.trimmed()},
                     {"RKSL", r.RUKUSHULIANG},
                     {"SYSL", r.SHENGYUSHULIANG},
                     {"JJ", dec(r.JJ_now)},
                     {"SJ", dec(r.SJ_now)},
                     {"PH", r.CHANPINPIHAO.trimmed()},
                     {"SCRQ", dateOrNull(r.SHENGCHANRIQI)},
                     {"YXRQ", dateOrNull(r.YOUXIAORIQI)}});
            // Runs once for each line, so an item that appears on two lines with 20 and 30 units
            // gains 50 in total.
            moveStockCount(*this, r.MLSN, r.RUKUSHULIANG);
            // The batch stores the price it was bought at in any case; the catalogue's purchase
            // price is touched only if the line changed it. When several lines change the same
            // item, the last one stands.
            if (r.JJ_now != r.JJ_before)
                Execute(QStringLiteral("UPDATE G_3MMX SET R_LASTMODIFYTIME = FUN_NOW(), DJ_JJ = :SQLJJ "
                                       "WHERE MLSN = :MLSN"),
                        {{"SQLJJ", dec(r.JJ_now)}, {"MLSN", r.MLSN}});
            // A new sale price is booked as a price change document of its own, with one line
            // holding the old and new price. A line going from 12.50 to 13.00 therefore leaves a
            // record in G_KC_T1 and G_KC_T2 besides the new DJ_SJ. Two changed lines produce two
            // documents.
            if (r.SJ_now != r.SJ_before) {
                const qint64 tjdjh = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB01"));
                _PinMuShouJiaTiaoZhengRec line;
                line.MINGXIJILUSN = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
                line.MLSN = r.MLSN;
                line.MC = r.MC;
                line.GG = r.GG;
                line.DW = r.DW;
                line.DJ1 = r.SJ_before;
                line.DJ2 = r.SJ_now;
                line.BZXX = QStringLiteral("物品入库同步调价");
                // its own level: a failed price change is undone alone and the receipt goes on;
                // the new sale price belongs to the receipt, so the receipt's right covers it
                const RightsLent lent(*this, {Right::SalePriceChange});
                WuPinShouJiaTiaoZheng_DengJi(usd, tjdjh, QStringLiteral("物品入库同步调价"), {line});
            }
        }
        // the codes belong to the receipt: stored with it or not at all
        QList<_ZhuiSuMaRuKuMingXiRec> codes;
        // Entries with blank code text are dropped here; if none remains, the registration is not
        // called and the receipt stands without codes.
        for (const _ZhuiSuMaRuKuMingXiRec &z : zhuisuma_shujubiao)
            if (!z.ZHUISUMA_BASE64.trimmed().isEmpty())
                codes << z;
        // capturing the codes is part of the receipt, so the receipt's right covers it
        const RightsLent lent(*this, {Right::ReceiptCorrection});
        // Throwing here undoes the entire receipt, including the batches and stock counts already
        // written above. The text left by the failed registration is passed on when there is one,
        // so the user sees the specific cause rather than the general message.
        if (!codes.isEmpty() && !ZhuiSuMa_RuKuFuGaiDengJi(usd, false, codes))
            throw OperationError(LastErrorText().isEmpty() ? QStringLiteral("追溯码登记失败") : LastErrorText());
    });
}

// Corrects one received batch, or deletes it when bDeleted is set. An empty value keeps the stored
// one. Either way the old state is logged first, and the change and its log row are stored
// together or not at all.
bool TMyDataModule::WuPinRuKu_JiuZhengRuKuMingXiJiLu(const TmyUserSecurityData &usd, qint64 rukudanjuhao,
                                                     qint64 mingxijilusn, bool bDeleted, const TValue &n_sl,
                                                     const TValue &n_jj, const TValue &n_ph, const TValue &n_scrq,
                                                     const TValue &n_yxrq, const TValue &n_rkrq,
                                                     const QString &xiugaibeizhu)
{
    // Holds references to this method's parameters; that works because the operation runs to its
    // end before the method returns.
    const Correction c{usd.UserSN, rukudanjuhao, mingxijilusn, bDeleted, n_sl, n_jj, n_ph, n_scrq, n_yxrq, n_rkrq,
                       xiugaibeizhu};
    if (bDeleted)
        return RunOperation(RetryPolicy::itemQueue(), [&] {
            RequireRight(usd, Right::ReceiptCorrection);
            lockItemOfBatch(*this, mingxijilusn);
            WuPinRuKu_JiuZheng_ShanChuMingXi(*this, c);
        });

    // SET list from the values given; column names from this fixed list only
    QString sql = QStringLiteral("UPDATE G_KC_R2 SET DW = DW");
    // DW = DW changes nothing but gives the statement a first assignment, so each part below can
    // begin with a comma and the text stays valid when none is added. With only n_ph given it
    // becomes UPDATE G_KC_R2 SET DW = DW, CHANPINPIHAO = :CHANPINPIHAO WHERE MINGXIJILUSN = :SN.
    fb::Params p{{"SN", mingxijilusn}};
    if (!n_jj.isEmpty()) {
        sql += QStringLiteral(", JJ = :JJ");
        p.insert(QStringLiteral("JJ"), dec(n_jj.asDecimal()));
    }
    if (!n_ph.isEmpty()) {
        sql += QStringLiteral(", CHANPINPIHAO = :CHANPINPIHAO");
        p.insert(QStringLiteral("CHANPINPIHAO"), n_ph.asString().trimmed());
    }
    // Only the date part is bound here and for YOUXIAORIQI below; a time of day in the given value
    // is cut off.
    if (!n_scrq.isEmpty()) {
        sql += QStringLiteral(", SHENGCHANRIQI = :SHENGCHANRIQI");
        p.insert(QStringLiteral("SHENGCHANRIQI"), n_scrq.asDateTime().date());
    }
    if (!n_yxrq.isEmpty()) {
        sql += QStringLiteral(", YOUXIAORIQI = :YOUXIAORIQI");
        p.insert(QStringLiteral("YOUXIAORIQI"), n_yxrq.asDateTime().date());
    }
    // Quantity and receipt time are absent from this list on purpose of scope: each also touches
    // another table or needs a check, so each has its own step inside the operation.
    sql += QStringLiteral(" WHERE MINGXIJILUSN = :SN");

    return RunOperation(RetryPolicy::itemQueue(), [&] {
        RequireRight(usd, Right::ReceiptCorrection);
        lockItemOfBatch(*this, mingxijilusn);
        // Has to come before the three changes below, or the log would show the new values as the
        // old ones.
        WuPinRuKu_JiuZheng_BeiFen(*this, c);
        if (!n_sl.isEmpty())
            WuPinRuKu_JiuZheng_ShuLiang(*this, c);
        if (!n_rkrq.isEmpty())
            WuPinRuKu_JiuZheng_RuKuShiJian(*this, c);
        // Runs even when no column was added; the row count then still confirms that the batch
        // exists.
        ExpectRows(Execute(sql, p), 1);
        Execute(QStringLiteral("UPDATE G_KC_R1 SET R_LASTMODIFYTIME = FUN_NOW() WHERE RUKUDANJUHAO = :DJH"),
                {{"DJH", rukudanjuhao}});
    });
}

// Books a price change document and sets the new sale prices in the catalogue, all lines or none.
// It runs on its own for a direct change and nested inside a receipt. With bJiaoYanYuanJia set,
// the price each line started from must still be the stored one.
bool TMyDataModule::WuPinShouJiaTiaoZheng_DengJi(const TmyUserSecurityData &usd, qint64 djh, const QString &beizhuxinxi,
                                                 const QList<_PinMuShouJiaTiaoZhengRec> &shujubiao,
                                                 bool bJiaoYanYuanJia)
{
    if (shujubiao.isEmpty())
        return false;
    QList<qint64> items;
    for (const _PinMuShouJiaTiaoZhengRec &r : shujubiao)
        items << r.MLSN;
    return RunOperation(RetryPolicy::itemQueue(), [&] {
        RequireRight(usd, Right::SalePriceChange);
        lockCatalogueItems(*this, items);
        Execute(QStringLiteral("INSERT INTO G_KC_T1 (TIAOJIADANJUHAO, CAOZUOYUANSN, TIAOJIASHIJIAN, R_GUID, "
                               "R_LASTMODIFYTIME, BEIZHUXINXI) VALUES (:DJH, :CZY, FUN_NOW(), FUN_GENUUID_D(), "
                               "FUN_NOW(), :BZ)"),
                {{"DJH", djh}, {"CZY", usd.UserSN}, {"BZ", beizhuxinxi.trimmed()}});
        // DJ1 goes into the document as the caller gave it; the test against the catalogue happens
        // only in the update below.
        for (const _PinMuShouJiaTiaoZhengRec &r : shujubiao) {
            Execute(QStringLiteral("INSERT INTO G_KC_T2 (TIAOJIADANJUHAO, MINGXIJILUSN, MLSN, MC, GG, DW, DJ1, DJ2, "
                                   "BZXX, R_GUID, R_LASTMODIFYTIME) VALUES (:DJH, :SN, :MLSN, :MC, :GG, :DW, :DJ1, "
                                   ":DJ2, :BZXX, FUN_GENUUID_D(), FUN_NOW())"),
                    {{"DJH", djh},
                     {"SN", r.MINGXIJILUSN},
                     {"MLSN", r.MLSN},
                     {"MC", r.MC.trimmed()},
                     {"GG", r.GG.trimmed()},
                     {"DW", r.DW.trimmed()},
                     {"DJ1", dec(r.DJ1)},
                     {"DJ2", dec(r.DJ2)},
                     {"BZXX", r.BZXX.trimmed()}});
            // The old price is part of the condition. If a line says 10 to 12 but another
            // workstation has stored 11 meanwhile, no row matches and the message names the item,
            // and the whole document is undone. Should an item appear twice, its second line must
            // start from the price the first one set: 10 to 12, then 12 to 13. Without the check
            // the new price replaces whatever is stored.
            if (bJiaoYanYuanJia)
                ExpectRows(Execute(QStringLiteral("UPDATE G_3MMX SET R_LASTMODIFYTIME = FUN_NOW(), DJ_SJ = :DJ_SJ "
                                                  "WHERE MLSN = :MLSN AND DJ_SJ = :DJ1"),
                                   {{"DJ_SJ", dec(r.DJ2)}, {"MLSN", r.MLSN}, {"DJ1", dec(r.DJ1)}}),
                           1, QStringLiteral("品目<%1>的售价已被其他工作站修改,请重新检索后再调价!").arg(r.MC.trimmed()));
            else
                Execute(QStringLiteral("UPDATE G_3MMX SET R_LASTMODIFYTIME = FUN_NOW(), DJ_SJ = :DJ_SJ WHERE MLSN = :MLSN"),
                        {{"DJ_SJ", dec(r.DJ2)}, {"MLSN", r.MLSN}});
        }
    });
}

// Returns an empty text when stock may be cleared, otherwise the reason it may not. EXISTS counts
// a bill once however many stock lines it has, and a bill whose lines all lie outside the stock
// classes does not count. The query has four fixed placeholders, so a further entry in
// stockClasses() needs a further placeholder here.
QString TMyDataModule::YaoCaiKuCun_WeiWanChengDanJu()
{
    // Receipts, issues, price changes, stock-takes and maintenance are complete when written;
    // only a bill charged without issuing still owes stock.
    const fb::DataSet ds = Query(
        QStringLiteral("SELECT COUNT(*) FROM G_AE23_A1 A WHERE A.YAOPINCAILIAOCHUKU = :JINSHOUFEI AND EXISTS "
                       "(SELECT 1 FROM G_AE23_A2 B JOIN G_3MMX C ON B.MLSN = C.MLSN "
                       "WHERE B.SHOUFEIDANJUHAO = A.SHOUFEIDANJUHAO AND C.LB_3MDLB IN (:L1, :L2, :L3, :L4))"),
        {{"JINSHOUFEI", ShouFeiText::JinShouFeiBuChuKu},
         {"L1", stockops::stockClasses().value(0)},
         {"L2", stockops::stockClasses().value(1)},
         {"L3", stockops::stockClasses().value(2)},
         {"L4", stockops::stockClasses().value(3)}});
    const qint64 bills = ds.isEmpty() ? 0 : ds.value(0, 0).toLongLong();
    if (bills == 0)
        return QString();
    return QStringLiteral("尚有 %1 张\"仅收费不出库\"的收费单未发药出库,不能清空库存数据.\r\n"
                          "请先在\"收费单扫追溯码发药出库\"中发药,或撤销这些收费单后再清零.")
        .arg(bills);
}

// Empties the stock tables completely and sets the item counts to zero. The catalogue rows
// themselves and their prices remain.
bool TMyDataModule::YaoCaiKuCun_QingKong(const TmyUserSecurityData &usd)
{
    // issued codes and lines before their documents, batches before their receipts
    static const char *const tables[] = {"G_KC_C3",    "G_KC_C2",   "G_KC_C2T2", "G_KC_C1",   "G_KC_C1T2",
                                         "G_KC_R3",    "G_KC_R2",   "G_KC_R2_A2", "G_KC_R1",  "G_KC_T2",
                                         "G_KC_T1",    "G_KC_P1",   "G_KC_P2",   "G_KC_P3",   "G_KCYH_A2",
                                         "G_KCYH_A1",  "G_KCYH_A2T2", "G_KCYH_A1T2", "G_KC_KFJC"};
    return RunOperation([&] {
        RequireRight(usd, Right::StockClear);
        // Asked inside the operation and before the first DELETE, so a bill that still owes goods
        // stops the clearing with nothing removed.
        const QString open = YaoCaiKuCun_WeiWanChengDanJu();
        if (!open.isEmpty())
            throw OperationError(open);
        // The names come from the fixed array above, which is why they may be put into the
        // statement as text; a table name cannot be bound as a parameter.
        for (const char *t : tables)
            Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // With no batches left, each item's count must be zero too, or later receipts would add to
        // a figure that no batch supports.
        Execute(QStringLiteral("UPDATE G_3MMX SET KCSL = 0"));
    });
}

// Records one maintenance check: a header with the user and the server's time, and a line for each
// item. It changes neither batches nor stock counts, so unlike a receipt it takes no item locks.
// An empty list is refused so that no header stands without lines.
bool TMyDataModule::YaoPinYangHu_DengJi(const TmyUserSecurityData &usd, qint64 djh,
                                        const QList<_YaoPinYangHuMingXiRec> &shujubiao)
{
    if (shujubiao.isEmpty())
        return false;
    return RunOperation([&] {
        RequireRight(usd, Right::DrugMaintenance);
        Execute(QStringLiteral("INSERT INTO G_KCYH_A1 (YANGHUDANJUHAO, R_GUID, R_LASTMODIFYTIME, CAOZUOYUANSN, "
                               "YANGHUSHIJIAN) VALUES (:DJH, FUN_GENUUID_D(), FUN_NOW(), :CZY, FUN_NOW())"),
                {{"DJH", djh}, {"CZY", usd.UserSN}});
        // Item name, specification and unit are stored as text in the line, so the record keeps
        // reading as it did on the day of the check.
        for (const _YaoPinYangHuMingXiRec &r : shujubiao)
            Execute(QStringLiteral("INSERT INTO G_KCYH_A2 (YANGHUDANJUHAO, MINGXIJILUHAO, MLSN, MC, GG, DW, "
                                   "CUNFANGWEIZHI, WAIGUAN, BAOZHUANG, CHUCUNQINGKUANG, YANGHUJIELUN, WENDU, SHIDU, "
                                   "R_GUID, R_LASTMODIFYTIME) VALUES (:DJH, :SN, :MLSN, :MC, :GG, :DW, :CFWZ, :WG, "
                                   ":BZ, :CCQK, :YHJL, :WD, :SD, FUN_GENUUID_D(), FUN_NOW())"),
                    {{"DJH", djh},
                     {"SN", r.MINGXIJILUHAO},
                     {"MLSN", r.MLSN},
                     {"MC", r.MC.trimmed()},
                     {"GG", r.GG.trimmed()},
                     {"DW", r.DW.trimmed()},
                     {"CFWZ", r.CUNFANGWEIZHI.trimmed()},
                     {"WG", r.WAIGUAN.trimmed()},
                     {"BZ", r.BAOZHUANG.trimmed()},
                     {"CCQK", r.CHUCUNQINGKUANG.trimmed()},
                     {"YHJL", r.YANGHUJIELUN.trimmed()},
                     {"WD", dec(r.WENDU)},
                     {"SD", dec(r.SHIDU)}});
    });
}

// Moves one maintenance line into the archive tables by copying and then deleting it, and does the
// same with the header once no line is left. All of it is one operation, so a record is not lost
// between copy and deletion.
bool TMyDataModule::YaoPinYangHu_ShanChuMingXi(const TmyUserSecurityData &usd, qint64 djh, qint64 mingxijiluhao)
{
    // the maintenance records are an inspection register: only their managers remove one, and
    // a removed one is kept in the archive with who removed it
    return RunOperation([&] {
        RequireRight(usd, Right::DrugMaintenanceQuery);
        const fb::Params key{{"SN", mingxijiluhao}, {"DJH", djh}};
        // The archive copy also needs the user's id, while the DELETE below has no such parameter
        // and keeps the plain key.
        fb::Params archive = key;
        archive.insert(QStringLiteral("CZY"), usd.UserSN);
        // the line must belong to the document named, or the wrong header could go with it
        ExpectRows(Execute(QStringLiteral(
                               "INSERT INTO G_KCYH_A2T2 (MINGXIJILUHAO, YANGHUDANJUHAO, MLSN, MC, GG, DW, CUNFANGWEIZHI, "
                               "WAIGUAN, BAOZHUANG, CHUCUNQINGKUANG, YANGHUJIELUN, WENDU, SHIDU, R_GUID, "
                               "R_LASTMODIFYTIME, CHEXIAOSHIJIAN, CHEXIAOZHESN, CHEXIAOBEIZHUXINXI) SELECT MINGXIJILUHAO, "
                               "YANGHUDANJUHAO, MLSN, MC, GG, DW, CUNFANGWEIZHI, WAIGUAN, BAOZHUANG, CHUCUNQINGKUANG, "
                               "YANGHUJIELUN, WENDU, SHIDU, R_GUID, FUN_NOW(), FUN_NOW(), CAST(:CZY AS BIGINT), '' "
                               "FROM G_KCYH_A2 WHERE MINGXIJILUHAO = :SN AND YANGHUDANJUHAO = :DJH"),
                           archive),
                   1);
        // The copy above must already have been made, as it reads this very row.
        ExpectRows(Execute(QStringLiteral("DELETE FROM G_KCYH_A2 WHERE MINGXIJILUHAO = :SN AND YANGHUDANJUHAO = :DJH"),
                           key),
                   1);
        // the header goes with its last line, into the archive as well
        const QString last = QStringLiteral("YANGHUDANJUHAO = :DJH AND NOT EXISTS "
                                            "(SELECT 1 FROM G_KCYH_A2 B WHERE B.YANGHUDANJUHAO = :DJH)");
        // Copy and deletion of the header share one condition, so they agree on whether it goes.
        // For a document with two lines, removing the first leaves both statements without a
        // match, which is normal and the reason their row counts are not checked; removing the
        // second moves the header.
        Execute(QStringLiteral("INSERT INTO G_KCYH_A1T2 (YANGHUDANJUHAO, CAOZUOYUANSN, YANGHUSHIJIAN, R_GUID, "
                               "R_LASTMODIFYTIME, CHEXIAOSHIJIAN, CHEXIAOZHESN, CHEXIAOBEIZHUXINXI) SELECT "
                               "YANGHUDANJUHAO, CAOZUOYUANSN, YANGHUSHIJIAN, R_GUID, FUN_NOW(), FUN_NOW(), "
                               "CAST(:CZY AS BIGINT), '' FROM G_KCYH_A1 WHERE ") +
                    last,
                {{"DJH", djh}, {"CZY", usd.UserSN}});
        Execute(QStringLiteral("DELETE FROM G_KCYH_A1 WHERE ") + last, {{"DJH", djh}});
    });
}
