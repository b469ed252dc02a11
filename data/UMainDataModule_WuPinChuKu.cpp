// Stock issue by batch (automatic and named batches), the shortage check, and the revocation
// of an issue document.
#include "UMainDataModule.h"
#include "UMainDataModule_StockCommon.h"
#include "data/fb/FbError.h"
#include "data/UMainDataModule_Records_Stock.h"

#include <algorithm>
#include <array>
#include <vector>

using namespace stockops;

namespace {

// The fields follow the column order of both batch queries. remaining is the quantity as it was
// read, which decrementBatch later compares with the table to notice a change in between.
struct BatchRow {
    qint64 id = -1;
    qint64 mlsn = -1;
    qint64 remaining = 0;
    Decimal jj;
};

const QString kShortText = QStringLiteral("库存少 %1 < %2 >");
const QString kNegativeText = QStringLiteral("出库数量不能小于0");

// For 5 missing and the unit 盒 this gives "库存少 5 < 盒 >". The number is filled in first, so a
// percent sign inside the unit cannot disturb it.
QString shortText(qint64 missing, const QString &dw) { return kShortText.arg(missing).arg(dw); }

// The SQL passed in must hold one %1 for the list of keys and return id, item, remainder and price
// in that order, because the columns are read by position.
std::vector<BatchRow> readBatches(TMyDataModule &dm, const QString &sql, const QList<qint64> &ids)
{
    // The same length goes to the binding and to the SQL text; if the two differed, placeholders
    // and bound values would no longer match.
    const int len = paddedLength(ids.size());
    fb::Params p;
    bindInList(p, QStringLiteral("K"), ids, len);
    const fb::DataSet ds = dm.Query(sql.arg(inList(QStringLiteral("K"), len)), p);
    std::vector<BatchRow> rows;
    rows.reserve(ds.rowCount());
    for (int r = 0; r < ds.rowCount(); ++r)
        rows.push_back({ds.value(r, 0).toLongLong(), ds.value(r, 1).toLongLong(), ds.value(r, 2).toLongLong(),
                        decOf(ds.value(r, 3))});
    return rows;
}

// The guarded decrement: changes the batch only when it still holds what was read (and, for
// named batches, at least the quantity taken). A batch another workstation holds or has just
// changed counts as "changed" instead of failing the call: the engine undoes the failed
// statement alone and the transaction goes on, so no savepoint (a round trip each) is needed.
bool decrementBatch(TMyDataModule &dm, const BatchRow &b, qint64 take, bool requireEnough)
{
    // No test for the quantity is needed here: the automatic walk takes at most what was read, and
    // the READ condition proves that this much is still there.
    static const QString sqlAuto = QStringLiteral(
        "UPDATE G_KC_R2 SET SHENGYUSHULIANG = SHENGYUSHULIANG - :TAKE, R_LASTMODIFYTIME = FUN_NOW() "
        "WHERE MINGXIJILUSN = :ID AND SHENGYUSHULIANG = :READ");
    // For a named batch the quantity comes from the request and may exceed the remainder. Taking
    // 12 from a batch read as 10 matches no row, so the batch stays as it is and the result is
    // false.
    static const QString sqlNamed = QStringLiteral(
        "UPDATE G_KC_R2 SET SHENGYUSHULIANG = SHENGYUSHULIANG - :TAKE, R_LASTMODIFYTIME = FUN_NOW() "
        "WHERE MINGXIJILUSN = :ID AND SHENGYUSHULIANG = :READ AND SHENGYUSHULIANG >= :TAKE");
    try {
        return dm.Execute(requireEnough ? sqlNamed : sqlAuto, {{"TAKE", take}, {"ID", b.id}, {"READ", b.remaining}})
               == 1;
    } catch (const fb::Error &e) {
        if (e.isLockConflict())
            return false;
        // Any other database error is passed on and ends the attempt, so it is not mistaken for a
        // shortage.
        throw;
    }
}

// A NULL count is treated as 0. A negative sl raises the count, which the revocation uses: with a
// count of 20 and sl = -5 the result is 25.
void lowerStockCount(TMyDataModule &dm, qint64 mlsn, qint64 sl)
{
    dm.Execute(QStringLiteral("UPDATE G_3MMX SET KCSL = COALESCE(KCSL, 0) - :SL, R_LASTMODIFYTIME = FUN_NOW() "
                              "WHERE MLSN = :MLSN"),
               {{"SL", sl}, {"MLSN", mlsn}});
}

// The selling price SJ comes from the request but the cost JJ from the batch actually used.
// RUKU_MINGXIJILUSN ties the line to that batch; the revocation needs it to put the quantity back
// where it came from.
void writeIssueLine(TMyDataModule &dm, qint64 docNo, qint64 lineId, const _TWuPinChuKuTempRec &req, qint64 sl,
                    const BatchRow &b)
{
    dm.Execute(QStringLiteral("INSERT INTO G_KC_C2 (CHUKUDANJUHAO, MINGXIJILUSN, MLSN, MC, GG, DW, SL, SJ, JJ, "
                              "RUKU_MINGXIJILUSN, YPSFJY, YBLB, R_GUID, R_LASTMODIFYTIME) VALUES (:DJH, :SN, :MLSN, "
                              ":MC, :GG, :DW, :SL, :SJ, :JJ, :RKSN, :YPSFJY, :YBLB, FUN_GENUUID_D(), FUN_NOW())"),
               {{"DJH", docNo},
                {"SN", lineId},
                {"MLSN", req.MLSN},
                {"MC", req.MC.trimmed()},
                {"GG", req.GG.trimmed()},
                {"DW", req.DW.trimmed()},
                {"SL", sl},
                {"SJ", dec(req.SJ)},
                {"JJ", dec(b.jj)},
                {"RKSN", b.id},
                {"YPSFJY", req.YPSFJY},
                {"YBLB", req.YBLB.trimmed()}});
}

// The call's numbers: one issue batch number and the document number of each class.
struct IssueNumbers {
    qint64 pici = -1;
    // Indexed by stockClassIndex, so it must have as many entries as there are classes, as must
    // the arrays of used flags.
    std::array<qint64, 4> docNo{{-1, -1, -1, -1}};
};

// One block of SEQ_KB01 in one call: the batch number, then the document number(s).
IssueNumbers takeIssueNumbers(TMyDataModule &dm, bool bAllInOne)
{
    IssueNumbers n;
    // If the block starts at 100, separate documents get batch number 100 and document numbers 101
    // to 104, one for each class. With bAllInOne only 100 and 101 are reserved, and all four
    // entries hold 101, so callers can index by class either way.
    const qint64 first = dm.DBExecProc_ReserveSequenceValues(QStringLiteral("SEQ_KB01"), bAllInOne ? 2 : 5);
    n.pici = first;
    for (size_t c = 0; c < n.docNo.size(); ++c)
        n.docNo[c] = bAllInOne ? first + 1 : first + 1 + qint64(c);
    return n;
}

struct HeaderArgs {
    qint64 userSN;
    QString type;
    // These are references to the caller's arguments, so a HeaderArgs must not outlive the call
    // that built it.
    const TValue &bingrensn, &xm, &xb, &peisongyuansn, &peisongshijian;
};

// SHIFOUPEISONG is not passed in but derived: it is true as soon as a peisongyuansn is given.
// SHOUFEIDANJUHAO starts as -1.
void WuPinChuKu_XieChuKuDanTou(TMyDataModule &dm, const HeaderArgs &a, qint64 docNo, qint64 pici)
{
    dm.Execute(QStringLiteral("INSERT INTO G_KC_C1 (CHUKUDANJUHAO, R_GUID, R_LASTMODIFYTIME, CAOZUOYUANSN, "
                              "HUAJIASHIJIAN, CHUKUDANLEIXING, SHIFOUPEISONG, PEISONGSHIJIAN, PEISONGYUANSN, "
                              "SHOUFEIDANJUHAO, BINGRENSN, XM, XB, CHUKUPICIHAO) VALUES (:DJH, FUN_GENUUID_D(), "
                              "FUN_NOW(), :CZY, FUN_NOW(), :LX, :SFPS, :PSSJ, :PSY, -1, :BRSN, :XM, :XB, :PICI)"),
               {{"DJH", docNo},
                {"CZY", a.userSN},
                {"LX", a.type.trimmed()},
                {"SFPS", !a.peisongyuansn.isEmpty()},
                {"PSSJ", tvDateTime(a.peisongshijian)},
                {"PSY", tvInt(a.peisongyuansn)},
                {"BRSN", tvInt(a.bingrensn)},
                {"XM", tvText(a.xm)},
                {"XB", tvText(a.xb)},
                {"PICI", pici}});
}

// Writes headers just for documents that received lines, so no empty document appears. In the
// all-in-one case the classes share one number, and the header must be inserted once however many
// classes were used.
void writeHeaders(TMyDataModule &dm, const HeaderArgs &a, const IssueNumbers &n, const std::array<bool, 4> &used,
                  bool bAllInOne)
{
    if (bAllInOne) {
        if (std::find(used.begin(), used.end(), true) != used.end())
            WuPinChuKu_XieChuKuDanTou(dm, a, n.docNo[0], n.pici);
        return;
    }
    for (int c = 0; c < 4; ++c)
        if (used[c])
            WuPinChuKu_XieChuKuDanTou(dm, a, n.docNo[c], n.pici);
}

// Short means that at least one request could not be met, a negative quantity included. Failed
// means that the quantities gave no reason but the operation did not go through.
enum class IssueOutcome { Issued, Short, NothingToIssue, Failed };

} // namespace

// The automatic allocation with its reason for failing; the public operations turn it into
// their results.
static IssueOutcome issueAutomatically(TMyDataModule &dm, qint64 userSN, TWuPinChuKuDict &dict,
                                       const QString &type, bool checkOnly, bool expiryFirst, const TValue &bingrensn,
                                       const TValue &xm, const TValue &xb, const TValue &peisongyuansn,
                                       const TValue &peisongshijian, bool bAllInOne, QString *error)
{
    if (dict.isEmpty())
        return IssueOutcome::NothingToIssue;
    // One request per item: the first line met keeps its fields, later lines add their quantity.
    TWuPinChuKuDict merged;
    for (auto it = dict.cbegin(); it != dict.cend(); ++it) {
        // Lines without a stock class are left out of the request and are therefore also missing
        // from the dictionary the caller gets back. If nothing else remains, the function returns
        // below with the caller's dictionary unchanged.
        if (stockClassIndex(it->LB_3MDLB) < 0)
            continue;
        // Two lines for item 7 with quantities 3 and 4 become a single request for 7.
        auto m = merged.find(it->MLSN);
        if (m == merged.end())
            merged.insert(it->MLSN, *it);
        else
            m->SL += it->SL;
    }
    if (merged.isEmpty())
        return IssueOutcome::NothingToIssue;

    // Undated batches come after every dated one; among equal dates the smallest remainder
    // goes first, so part-used batches are emptied before full ones.
    const QString batchSql =
        QStringLiteral("SELECT MINGXIJILUSN, MLSN, SHENGYUSHULIANG, JJ FROM G_KC_R2 "
                       "WHERE SHENGYUSHULIANG > 0 AND MLSN IN (%1) ORDER BY MLSN ASC, ") +
        (expiryFirst ? QStringLiteral("YOUXIAORIQI ASC NULLS LAST, SHENGYUSHULIANG ASC, MINGXIJILUSN ASC")
                     : QStringLiteral("SHENGYUSHULIANG ASC, MINGXIJILUSN ASC"));

    // The state from here to planned lives outside the operation because it is evaluated after the
    // operation has ended, often by a rollback.
    IssueNumbers numbers;
    const HeaderArgs header{userSN, type, bingrensn, xm, xb, peisongyuansn, peisongshijian};
    TWuPinChuKuDict results;
    bool enough = true;
    bool planned = false; // every item was walked without an error

    // The walk writes its error marks into merged, so a clean copy is kept for the next attempt.
    const TWuPinChuKuDict requested = merged;
    const bool ok = dm.RunOperation(
        RetryPolicy::itemQueue(),
        [&] {
            // a repeated attempt starts over from the requests
            merged = requested;
            results.clear();
            enough = true;
            planned = false;
            numbers = takeIssueNumbers(dm, bAllInOne);
            // The items are locked before their batches are read, so the figures read already
            // reflect the lock. A mere check writes nothing and does without it.
            if (!checkOnly)
                lockCatalogueItems(dm, merged.keys());
            const std::vector<BatchRow> rows = readBatches(dm, batchSql, merged.keys());
            std::array<bool, 4> used{{false, false, false, false}};
            struct Taken {
                _TWuPinChuKuTempRec line;
                BatchRow batch;
            };
            // Lines are collected first and written after the walk, because their number decides
            // how many ids to reserve and because a shortage makes them pointless.
            std::vector<Taken> taken;
            auto row = rows.cbegin();
            for (auto item = merged.begin(); item != merged.end(); ++item) {
                const _TWuPinChuKuTempRec req = *item;
                const int cls = stockClassIndex(req.LB_3MDLB);
                // A failing item does not stop the walk; the others are still tried, so the caller
                // learns of all shortages in one go.
                if (req.SL < 0) {
                    item->FH_IsEnough = false;
                    item->FH_CuoWuXinXi = kNegativeText;
                    enough = false;
                    continue;
                }
                // Items and batches are walked side by side in a single pass, which requires both
                // in ascending MLSN order. This loop also skips batches left over from the
                // previous item once its need was met.
                while (row != rows.cend() && row->mlsn < req.MLSN)
                    ++row;
                qint64 need = req.SL;
                bool done = false;
                for (; row != rows.cend() && row->mlsn == req.MLSN; ++row) {
                    // For a need of 12 and batches holding 5, 4 and 10, the takes are 5, 4 and 3,
                    // and the last batch keeps 7.
                    const qint64 take = std::min(row->remaining, need);
                    // On a refused decrement the need stays as it is and the next batch is tried.
                    // A check skips the update and relies on the figures as read.
                    if (!checkOnly && !decrementBatch(dm, *row, take, false))
                        continue; // changed by another workstation since it was read
                    need -= take;
                    used[cls] = true;
                    _TWuPinChuKuTempRec res = req;
                    res.SL = take;
                    res.JJ = row->jj;
                    res.RUKU_MINGXIJILUSN = row->id;
                    res.FH_IsEnough = true;
                    res.FH_CuoWuXinXi = QStringLiteral("OK");
                    res.FH_ChuKuDanJuHao = numbers.docNo[cls];
                    res.FH_ChuKuPiCiHao = numbers.pici;
                    taken.push_back({res, *row});
                    if (need == 0) {
                        // The item's count is lowered once, by the full quantity, when the last
                        // batch completes it. An item that stays short never gets here, and its
                        // batch decrements are undone by the rollback.
                        if (!checkOnly)
                            lowerStockCount(dm, req.MLSN, req.SL);
                        done = true;
                        break;
                    }
                }
                // The need left over is the missing part: 12 wanted from batches of 5 and 4
                // reports 3. A request for 0 without any batch ends with need 0 and is not short.
                if (!done && need > 0) {
                    item->FH_IsEnough = false;
                    item->FH_CuoWuXinXi = shortText(need, req.DW);
                    enough = false;
                }
            }
            // the issue lines' ids in one block, in the order the batches were taken
            if (enough && !taken.empty()) {
                // A check reserves ids as well, since the planned lines are returned under them.
                const qint64 firstLineId =
                    dm.DBExecProc_ReserveSequenceValues(QStringLiteral("SEQ_KB02"), int(taken.size()));
                for (size_t i = 0; i < taken.size(); ++i) {
                    const _TWuPinChuKuTempRec &res = taken[i].line;
                    const qint64 lineId = firstLineId + qint64(i);
                    if (!checkOnly)
                        writeIssueLine(dm, res.FH_ChuKuDanJuHao, lineId, res, res.SL, taken[i].batch);
                    // Keyed by line id and not by item, because one item may be spread over
                    // several batches.
                    results.insert(lineId, res);
                }
            }
            if (enough && !checkOnly)
                writeHeaders(dm, header, numbers, used, bAllInOne);
            // Must be set before the deliberate throws below, so that they can be told from an
            // error that broke off the walk.
            planned = true;
            if (!enough)
                throw RollbackOnly(QStringLiteral("库存不足"));
            // A check ends in a rollback even when everything is available, which is why the test
            // after the operation accepts checkOnly in place of ok.
            if (checkOnly)
                throw RollbackOnly(QStringLiteral("仅检查库存,未出库"));
        },
        error);

    dict.clear();
    // enough starts out true, so without planned a check that broke off on a database error would
    // pass for a success.
    if (enough && planned && (ok || checkOnly)) {
        dict = results;
        return IssueOutcome::Issued;
    }
    // On failure the caller gets the merged requests by item with their error marks, while on
    // success the entries are issue lines keyed by line id.
    dict = merged;
    return enough ? IssueOutcome::Failed : IssueOutcome::Short;
}

// False covers a shortage, an error and a dictionary without stock lines alike; after a shortage
// the marks in _dict show which items fell short.
bool TMyDataModule::WuPinChuKu_DengJi_1(const TmyUserSecurityData &usd, TWuPinChuKuDict &_dict,
                                        const QString &chukudanleixing, bool bCheckEnoughOnly, bool bUseExpiredFirst,
                                        const TValue &bingrensn, const TValue &xm, const TValue &xb,
                                        const TValue &peisongyuansn, const TValue &peisongshijian, bool bAllInOne)
{
    return issueAutomatically(*this, usd.UserSN, _dict, chukudanleixing, bCheckEnoughOnly, bUseExpiredFirst,
                              bingrensn, xm, xb, peisongyuansn, peisongshijian, bAllInOne, nullptr) ==
           IssueOutcome::Issued;
}

// Runs the automatic allocation as a check and returns either OK or a text for display with one
// line per short item. _dict is rewritten on the way, with the plan or with the marked requests.
// The document type passed on has no effect here, as it is used only in headers, which a check
// does not write.
QString TMyDataModule::WuPinChuKu_KuCunBuZuJianShi(const TmyUserSecurityData &usd, TWuPinChuKuDict &_dict)
{
    QString error;
    const IssueOutcome outcome =
        issueAutomatically(*this, usd.UserSN, _dict, QStringLiteral("调拨出库"), true, false, TValue(), TValue(),
                           TValue(), TValue(), TValue(), false, &error);
    switch (outcome) {
    case IssueOutcome::Issued:
    case IssueOutcome::NothingToIssue: // no stock line: nothing can be short
        return QStringLiteral("OK");
    case IssueOutcome::Failed:
        return QStringLiteral("\r\n库存检查失败: %1").arg(error);
    case IssueOutcome::Short:
        break;
    }
    QString out;
    for (const _TWuPinChuKuTempRec &r : std::as_const(_dict)) {
        if (r.FH_IsEnough)
            continue;
        // The many-argument form of arg fills all places in one pass, so a "%1" inside an item's
        // name is not taken for a placeholder.
        out += QStringLiteral("\r\n[%1]  %2(%3)  %4  <%5>  %6")
                   .arg(r.LB_3MDLB, r.MC, r.GG, QString::number(r.SL), r.DW, r.FH_CuoWuXinXi);
    }
    return out;
}

// Here _dict is keyed by batch id and each line takes its whole quantity from that one batch, with
// no other batch standing in. It is all or nothing: a single failed line rolls back the entire
// issue.
bool TMyDataModule::WuPinChuKu_DengJi_2(const TmyUserSecurityData &usd, TWuPinChuKuDict &_dict,
                                        const QString &chukudanleixing, const TValue &bingrensn, const TValue &xm,
                                        const TValue &xb, const TValue &peisongyuansn, const TValue &peisongshijian,
                                        bool bAllInOne)
{
    if (_dict.isEmpty())
        return false;
    // One line with a stock class is enough to go on; after that the lines without one are issued
    // too.
    bool anyStock = false;
    for (const _TWuPinChuKuTempRec &r : std::as_const(_dict))
        anyStock = anyStock || stockClassIndex(r.LB_3MDLB) >= 0;
    if (!anyStock)
        return false;

    // No order is needed, since each batch is looked up by its id.
    const QString batchSql = QStringLiteral(
        "SELECT MINGXIJILUSN, MLSN, SHENGYUSHULIANG, JJ FROM G_KC_R2 WHERE MINGXIJILUSN IN (%1)");
    IssueNumbers numbers;
    const HeaderArgs header{usd.UserSN, chukudanleixing, bingrensn, xm, xb, peisongyuansn, peisongshijian};
    TWuPinChuKuDict results;  // by issue line id
    TWuPinChuKuDict byBatch;  // every request by its batch, the failed ones marked
    bool enough = true;

    const bool ok = RunOperation(RetryPolicy::itemQueue(), [&] {
        // Checked inside the operation, so every attempt checks again before numbers are taken or
        // stock is touched.
        RequireRight(usd, Right::Issue);
        // a repeated attempt starts over from the requests
        results.clear();
        byBatch.clear();
        enough = true;
        numbers = takeIssueNumbers(*this, bAllInOne);
        QList<qint64> items;
        for (const _TWuPinChuKuTempRec &r : std::as_const(_dict))
            items << r.MLSN;
        lockCatalogueItems(*this, items);
        const std::vector<BatchRow> rows = readBatches(*this, batchSql, _dict.keys());
        std::array<bool, 4> used{{false, false, false, false}};
        struct Taken {
            _TWuPinChuKuTempRec line;
            BatchRow batch;
        };
        std::vector<Taken> taken;
        for (auto it = _dict.cbegin(); it != _dict.cend(); ++it) {
            _TWuPinChuKuTempRec req = *it;
            const qint64 batchId = it.key();
            // every line is processed whatever its class; an unknown class files under the first
            const int cls = std::max(0, stockClassIndex(req.LB_3MDLB));
            auto b = std::find_if(rows.cbegin(), rows.cend(), [&](const BatchRow &r) { return r.id == batchId; });
            // Stays 0 when the batch does not exist, so the message then reports the full quantity
            // as missing.
            qint64 remaining = 0;
            bool took = false;
            // A negative quantity must not reach the update, where subtracting it would add stock.
            if (req.SL >= 0 && b != rows.cend()) {
                remaining = b->remaining;
                took = decrementBatch(*this, *b, req.SL, true);
            }
            if (!took) {
                req.FH_IsEnough = false;
                req.FH_CuoWuXinXi = req.SL < 0 ? kNegativeText : shortText(req.SL - remaining, req.DW);
                byBatch.insert(batchId, req);
                enough = false;
                continue;
            }
            // Lowered for each line, unlike the automatic issue, because a line here is complete
            // with its single batch.
            lowerStockCount(*this, req.MLSN, req.SL);
            used[cls] = true;
            _TWuPinChuKuTempRec res = req;
            res.JJ = b->jj;
            res.RUKU_MINGXIJILUSN = batchId;
            res.FH_IsEnough = true;
            res.FH_CuoWuXinXi = QStringLiteral("OK");
            res.FH_ChuKuDanJuHao = numbers.docNo[cls];
            res.FH_ChuKuPiCiHao = numbers.pici;
            taken.push_back({res, *b});
            byBatch.insert(batchId, res);
        }
        // Thrown only after all lines were tried, so byBatch holds a result for each, and before
        // any line id is reserved.
        if (!enough)
            throw RollbackOnly(QStringLiteral("库存不足"));
        // the issue lines' ids in one block, in the order the batches were taken
        const qint64 firstLineId =
            taken.empty() ? 0 : DBExecProc_ReserveSequenceValues(QStringLiteral("SEQ_KB02"), int(taken.size()));
        for (size_t i = 0; i < taken.size(); ++i) {
            const qint64 lineId = firstLineId + qint64(i);
            writeIssueLine(*this, taken[i].line.FH_ChuKuDanJuHao, lineId, taken[i].line, taken[i].line.SL,
                           taken[i].batch);
            results.insert(lineId, taken[i].line);
        }
        writeHeaders(*this, header, numbers, used, bAllInOne);
    });

    // On success the keys change from batch ids to issue line ids; callers must not look up their
    // batches in _dict afterwards.
    if (ok) {
        _dict = results;
        return true;
    }
    // failed lines marked, the others as they went in (or as planned), all by batch id
    for (auto it = byBatch.cbegin(); it != byBatch.cend(); ++it)
        _dict.insert(it.key(), *it);
    return false;
}

bool TMyDataModule::WuPinChuKu_CheXiao(const TmyUserSecurityData &usd, qint64 chukudanjuhao,
                                       const QString &chexiaobeizhuxinxi)
{
    const fb::Params key{{"DJH", chukudanjuhao}};
    return RunOperation(RetryPolicy::itemQueue(), [&] {
        // Claim the header first: a second revocation of the same document at another
        // workstation waits here and then finds nothing, so the stock goes back once. A
        // document that does not exist is refused here too.
        ExpectRows(Execute(QStringLiteral("UPDATE G_KC_C1 SET R_LASTMODIFYTIME = FUN_NOW() WHERE CHUKUDANJUHAO = :DJH"),
                           key),
                   1, QStringLiteral("出库单不存在或已撤销"));
        // Read after the header is claimed, so a second revocation that had to wait does not work
        // from lines already returned.
        const fb::DataSet lines =
            Query(QStringLiteral("SELECT MLSN, SL, RUKU_MINGXIJILUSN FROM G_KC_C2 WHERE CHUKUDANJUHAO = :DJH"), key);
        QList<qint64> items;
        for (int r = 0; r < lines.rowCount(); ++r)
            items << lines.value(r, 0).toLongLong();
        // Items come before batches, as in both issuing operations. Keep this order: taking them
        // the other way round could let an issue and a revocation block each other.
        lockCatalogueItems(*this, items);
        for (int r = 0; r < lines.rowCount(); ++r) {
            const qint64 mlsn = lines.value(r, 0).toLongLong();
            const qint64 sl = lines.value(r, 1).toLongLong();
            // Exactly one batch row must take the quantity back. If the batch is gone, the
            // operation fails and no stock is returned for any line. The update adds to the
            // current value, so issues made from the batch in the meantime are kept.
            ExpectRows(APPExeDelUpdSQLWithouParam(
                           QStringLiteral("UPDATE G_KC_R2 SET SHENGYUSHULIANG = SHENGYUSHULIANG + :SL, "
                                          "R_LASTMODIFYTIME = FUN_NOW() WHERE MINGXIJILUSN = :RKSN"),
                           {{"SL", sl}, {"RKSN", lines.value(r, 2)}}),
                       1);
            lowerStockCount(*this, mlsn, -sl);
        }
        // Header and lines are copied from the live tables, so both copies must run before the
        // deletes. CAOZUOYUANSN keeps the user who issued the document, while CHEXIAOZHESN records
        // the one revoking it.
        Execute(QStringLiteral(
                    "INSERT INTO G_KC_C1T2 (CHUKUPICIHAO, CHUKUDANJUHAO, R_GUID, R_LASTMODIFYTIME, CAOZUOYUANSN, "
                    "HUAJIASHIJIAN, CHUKUDANLEIXING, SHIFOUPEISONG, BINGRENSN, XM, XB, PEISONGSHIJIAN, PEISONGYUANSN, "
                    "SHOUFEIDANJUHAO, CHEXIAOSHIJIAN, CHEXIAOZHESN, CHEXIAOBEIZHUXINXI) "
                    "SELECT CHUKUPICIHAO, CHUKUDANJUHAO, FUN_GENUUID_D(), FUN_NOW(), CAOZUOYUANSN, HUAJIASHIJIAN, "
                    "CHUKUDANLEIXING, SHIFOUPEISONG, BINGRENSN, XM, XB, PEISONGSHIJIAN, PEISONGYUANSN, "
                    "SHOUFEIDANJUHAO, FUN_NOW(), :CZY, :BZ FROM G_KC_C1 WHERE CHUKUDANJUHAO = :DJH"),
                {{"DJH", chukudanjuhao}, {"CZY", usd.UserSN}, {"BZ", chexiaobeizhuxinxi}});
        // The YBJK columns are not set when a line is issued; whatever they hold by now is carried
        // along.
        Execute(QStringLiteral("INSERT INTO G_KC_C2T2 (CHUKUDANJUHAO, MINGXIJILUSN, MLSN, MC, GG, DW, SL, SJ, JJ, "
                               "RUKU_MINGXIJILUSN, YPSFJY, YBLB, YBJK_KUCUN_SHIFOUSHANGCHUAN, "
                               "YBJK_KUCUN_FIXMEDINS_BCHNO, R_GUID, R_LASTMODIFYTIME, CHEXIAOSHIJIAN, CHEXIAOZHESN, "
                               "CHEXIAOBEIZHUXINXI) SELECT CHUKUDANJUHAO, MINGXIJILUSN, MLSN, MC, GG, DW, SL, SJ, JJ, "
                               "RUKU_MINGXIJILUSN, YPSFJY, YBLB, YBJK_KUCUN_SHIFOUSHANGCHUAN, "
                               "YBJK_KUCUN_FIXMEDINS_BCHNO, FUN_GENUUID_D(), FUN_NOW(), FUN_NOW(), :CZY, :BZ FROM G_KC_C2 "
                               "WHERE CHUKUDANJUHAO = :DJH"),
                {{"DJH", chukudanjuhao}, {"CZY", usd.UserSN}, {"BZ", chexiaobeizhuxinxi}});
        // The number of lines is not checked, so a document without lines can be revoked too,
        // whereas the header must be exactly one row.
        Execute(QStringLiteral("DELETE FROM G_KC_C2 WHERE CHUKUDANJUHAO = :DJH"), key);
        ExpectRows(Execute(QStringLiteral("DELETE FROM G_KC_C1 WHERE CHUKUDANJUHAO = :DJH"), key), 1);
        // its own level: a failed release is undone alone and the revocation stands
        ZhuiSuMa_CheXiaoChuKuDengJi(usd, chukudanjuhao);
    });
}
