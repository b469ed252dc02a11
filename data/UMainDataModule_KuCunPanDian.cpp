// Stock-take: the save planner, the save of a counted document and the cancellation of a line.
#include "UMainDataModule_KuCunPanDian.h"
#include "data/UMainDataModule_Records_Stock.h"

#include "UMainDataModule_StockCommon.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack_Text.h"

#include <QHash>
#include <QSet>

using namespace stockops;

namespace kucunpandian {

// These three texts are data as well as labels: writeLine stores one in YINGKUILEIXING, and the
// cancellation compares the stored text with them to choose what to undo. If one were changed,
// lines saved under the old text would match neither branch and go without their receipt or issue
// being revoked.
const QString PanYing = QStringLiteral("盘盈");
const QString PanKui = QStringLiteral("盘亏");
const QString XiangFu = QStringLiteral("相符");
const QString PanYingRuKuLeiXing = QStringLiteral("实物盘盈补上账");
const QString PanKuiChuKuLeiXing = QStringLiteral("实物盘亏补下账");

// Takes the book first and the count second; swapping them turns a gain into a loss. Book 10 and
// count 7 give 盘亏, book 10 and count 12 give 盘盈.
QString YingKuiLeiXing(qint64 zhangmian, qint64 shiji)
{
    if (shiji < zhangmian)
        return PanKui;
    if (shiji > zhangmian)
        return PanYing;
    return XiangFu;
}

namespace {

// Turns an encoded trace-code list into trimmed codes. Blank text is a valid empty list and
// returns true; false comes only from a negative decoder result, which GuiHua turns into a
// refusal. Blank entries are dropped, so they neither lengthen the list nor make two lists differ.
bool decode(const QString &encoded, QStringList &codes)
{
    codes.clear();
    if (encoded.trimmed().isEmpty())
        return true;
    QStringList pieces;
    if (TzqkFunPack_Text::_Base64StrToStrArr(encoded.trimmed(), pieces) < 0)
        return false;
    for (const QString &p : std::as_const(pieces))
        if (!p.trimmed().isEmpty())
            codes << p.trimmed();
    return true;
}

// The gain's codes: those counted beyond the book's list go to the new batch (at most as many
// as were gained, in counted order); the rest stay with the counted batch.
void gainCodes(JiHua &p, const QStringList &before, const QStringList &after)
{
    // With before A, B, counted A, B, C, D and a gain of 1, C goes to the new batch, and A, B, D
    // become the list of the counted batch. The cap is p.shuLiang, so GuiHua has to set the
    // quantity before it calls here.
    if (after.size() > before.size()) {
        const QSet<QString> old(before.cbegin(), before.cend());
        for (const QString &c : after)
            if (!old.contains(c) && p.xinPiCiMa.size() < p.shuLiang)
                p.xinPiCiMa << c;
        // The list can grow without a new code, for instance when A is listed twice. Then no code
        // moves and the counted batch keeps the codes it has.
        if (p.xinPiCiMa.isEmpty())
            return;
        const QSet<QString> moved(p.xinPiCiMa.cbegin(), p.xinPiCiMa.cend());
        for (const QString &c : after)
            if (!moved.contains(c))
                p.piCiMa << c;
        // Only a non-empty remainder replaces the counted batch's codes. When all counted codes
        // went to the new batch, the flag stays false and the save does not touch the old batch's
        // list.
        p.tiHuanMa = !p.piCiMa.isEmpty();
        return;
    }
    // The list did not grow, so no code can be assigned to the gained pieces: the new batch is
    // booked without codes and the counted batch takes the counted list whole.
    p.tiHuanMa = true;
    p.piCiMa = after;
}

} // namespace

// Pure planning: no database access, all decisions from the line and the quantity passed in. A
// caller must test juJue first, because on a refusal the other fields are left at their defaults
// or partly filled.
JiHua GuiHua(const _KuCunPanDianMingXiRec &h, qint64 dangQianZhangMian)
{
    JiHua p;
    const QString mc = h.MC.trimmed();
    // A negative quantity is the caller's mark for a batch that was not found. A batch that still
    // exists with nothing left arrives as 0 and is planned like the others.
    if (dangQianZhangMian < 0) {
        p.juJue = QStringLiteral("盘点品目 < %1 > (批号 %2) 的入库批次已不存在,请剔除该品目后再存盘")
                      .arg(mc, h.CHANPINPIHAO.trimmed());
        return p;
    }
    if (h.SL_SHIJI < 0) {
        p.juJue = QStringLiteral("盘点品目 < %1 > 的实物数量错误").arg(mc);
        return p;
    }
    QStringList before, after;
    if (!decode(h.ZHUISUMA_BASE64_Before, before) || !decode(h.ZHUISUMA_BASE64_After, after)) {
        p.juJue = QStringLiteral("盘点品目 < %1 > 的追溯码列表格式错误,请重新采集").arg(mc);
        return p;
    }
    // The kind is judged by the book the line was counted against, not by the current one. Judged
    // by the current book, a matching line of 10 and 10 would turn into a gain of 3 after an issue
    // of 3.
    p.leiXing = YingKuiLeiXing(h.SL_ZHANGMIAN, h.SL_SHIJI);
    if (p.leiXing == XiangFu) {
        // Book 10, count 10 and a current quantity of 7 are stored as 7 and 7, so the saved line
        // agrees with the stock at save time and the difference below becomes 0.
        p.zhangMian = p.shiJi = dangQianZhangMian;
    } else if (dangQianZhangMian != h.SL_ZHANGMIAN) {
        p.juJue = QStringLiteral("盘点品目 < %1 > (批号 %2) 的账面数量已由 %3 变为 %4,盘点期间有出入库,"
                                 "盈亏量已无法确定.\r\n请重新登入该品目的本批实物量后再存盘")
                      .arg(mc, h.CHANPINPIHAO.trimmed())
                      .arg(h.SL_ZHANGMIAN)
                      .arg(dangQianZhangMian);
        return p;
    } else {
        p.zhangMian = h.SL_ZHANGMIAN;
        p.shiJi = h.SL_SHIJI;
    }
    // The quantity is kept positive for both kinds, since the direction lies in leiXing: book 10
    // and count 12 receive 2, book 10 and count 7 issue 3.
    p.shuLiang = p.leiXing == PanYing ? p.shiJi - p.zhangMian : p.zhangMian - p.shiJi;
    p.pandianMa = after;
    // The comparison includes the order, so the same codes in another order count as a change.
    // Even when the lists are equal, pandianMa is already set and the counted codes are recorded
    // with the line.
    if (after == before)
        return p;
    if (p.leiXing == PanYing) {
        gainCodes(p, before, after);
    } else {
        // For a loss or a match the counted list replaces the batch's codes entirely. It may be
        // empty, and tiHuanMa is what tells an empty replacement from no replacement.
        p.tiHuanMa = true;
        p.piCiMa = after;
    }
    return p;
}

// Only reads, and gives the first reason that applies: right, then existence, then age. The
// cancellation calls it again inside its own transaction, so an earlier answer shown in a window
// is not relied on.
QString CheXiaoJuJueYuanYin(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 mingxijilusn)
{
    if (!dm.HoldsRight(usd, Right::StockTakeMaintenance))
        return usd.NoPermitWarning(Right::StockTakeMaintenance);
    const fb::DataSet ds = dm.Query(QStringLiteral("SELECT B.PANDIANSHIJIAN FROM G_KC_P2 A JOIN G_KC_P1 B "
                                                   "ON B.PANDIANDANJUHAO = A.PANDIANDANJUHAO WHERE A.MINGXIJILUSN = :SN"),
                                    {{"SN", mingxijilusn}});
    if (ds.rowCount() != 1)
        return QStringLiteral("该盘点条目已不存在(可能已在其他工作站撤销),请重新查询");
    const int limit = usd.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOPANDIAN;
    const int days = TzqkFunPack_Text::MyContainDays(ds.value(0, 0).toDateTime(), dm.DBExecProc_GetDBServerDateTime());
    // The limit itself is still allowed: with a limit of 3, a day count of 3 passes and 4 is
    // refused.
    if (limit < days)
        return QStringLiteral("这张盘点单已经超过 %1 天,不允许撤销处理").arg(limit);
    return QString();
}

} // namespace kucunpandian

using namespace kucunpandian;

namespace {

// The batches' remaining quantities now, by batch id; a batch that is gone is missing.
QHash<qint64, qint64> readBooks(TMyDataModule &dm, const QList<_KuCunPanDianMingXiRec> &hangs)
{
    constexpr int kChunk = 64; // padded with -1, so one prepared statement serves every chunk
    QStringList names;
    for (int i = 0; i < kChunk; ++i)
        names << QStringLiteral(":K%1").arg(i);
    const QString sql = QStringLiteral("SELECT MINGXIJILUSN, SHENGYUSHULIANG FROM G_KC_R2 WHERE MINGXIJILUSN IN (%1)")
                            .arg(names.join(QLatin1Char(',')));
    QHash<qint64, qint64> books;
    // For 70 lines this runs twice, the second time with 6 batch ids and 58 fillers of -1. Two
    // lines on one batch write the same key in the hash, so the result does not depend on repeats.
    for (int start = 0; start < hangs.size(); start += kChunk) {
        fb::Params p;
        for (int i = 0; i < kChunk; ++i)
            p.insert(QStringLiteral("K%1").arg(i),
                     start + i < hangs.size() ? hangs.at(start + i).RUKU_MINGXIJILUSN : qint64(-1));
        const fb::DataSet ds = dm.Query(sql, p);
        // An empty quantity is read as 0 and still entered, because a missing key means to the
        // caller that the batch is gone.
        for (int r = 0; r < ds.rowCount(); ++r)
            books.insert(ds.value(r, 0).toLongLong(), ds.isNull(r, 1) ? 0 : ds.value(r, 1).toLongLong());
    }
    return books;
}

// Encodes the codes in the form that decode reads and registers them for one batch. An empty list
// is a legitimate input, when the count found no codes on a batch that had some.
void replaceCodes(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 batch, qint64 mlsn,
                  const QStringList &codes)
{
    _ZhuiSuMaRuKuMingXiRec z;
    z.RUKU_MINGXIJILUSN = batch;
    z.MLSN = mlsn;
    z.ZHUISUMA_BASE64 = TzqkFunPack_Text::_StrArrToBase64Str(codes);
    // at its own level: a code another batch still holds leaves this batch's codes as they were
    // and the count is saved all the same
    dm.ZhuiSuMa_RuKuFuGaiDengJi(usd, false, {z});
}

// Books the gained quantity as a receipt holding one new batch and returns the receipt number.
// writeLine stores that number with the line, and the cancellation later finds the batch through
// it.
qint64 bookGain(TMyDataModule &dm, const TmyUserSecurityData &usd, const _KuCunPanDianMingXiRec &h, const JiHua &p,
                const QDateTime &now)
{
    const qint64 rukudanjuhao = dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB01"));
    _PinMuRuKuMingXiRec r;
    // The batch id is drawn here rather than read back, so the trace codes can be registered on
    // the new batch as soon as the receipt is booked.
    r.MINGXIJILUSN = dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
    r.MLSN = h.MLSN;
    r.MC = h.MC.trimmed();
    r.GG = h.GG.trimmed();
    r.DW = h.DW.trimmed();
    // Nothing has been issued from the new batch yet, so its remaining quantity starts equal to
    // the received one.
    r.RUKUSHULIANG = r.SHENGYUSHULIANG = p.shuLiang;
    // equal before and after: the gain changes no catalogue price
    r.JJ_before = r.JJ_now = h.DJ_JJ;
    r.SJ_before = r.SJ_now = h.DJ_SJ;
    r.CHANPINPIHAO = h.CHANPINPIHAO.trimmed();
    r.SHENGCHANRIQI = h.SHENGCHANRIQI;
    r.YOUXIAORIQI = h.YOUXIAORIQI;
    // the gain is the stock taking's own booking: its right covers the receipt and its codes
    const TMyDataModule::RightsLent lent(dm, {Right::Receipt, Right::ReceiptCorrection});
    if (!dm.WuPinRuKu_DengJi(usd, rukudanjuhao, PanYingGongHuoShangSN, PanYingRuKuLeiXing, now, {r}))
        throw OperationError(QStringLiteral("实物盘盈，补入库时出现错误\r\n品目名称: %1\r\n%2")
                                 .arg(h.MC.trimmed(), dm.LastErrorText()));
    // Comes after the receipt, which creates the batch these codes belong to, and within the
    // lifetime of the lent rights, which end with this function.
    if (!p.xinPiCiMa.isEmpty())
        replaceCodes(dm, usd, r.MINGXIJILUSN, h.MLSN, p.xinPiCiMa);
    return rukudanjuhao;
}

// Issues the missing quantity from the counted batch itself and returns the issue number, the key
// by which the cancellation revokes it.
qint64 bookLoss(TMyDataModule &dm, const TmyUserSecurityData &usd, const _KuCunPanDianMingXiRec &h, const JiHua &p,
                const QDateTime &now)
{
    _TWuPinChuKuTempRec q;
    q.MLSN = h.MLSN;
    q.MC = h.MC.trimmed();
    q.GG = h.GG.trimmed();
    q.DW = h.DW.trimmed();
    q.LB_3MDLB = h.LB_3MDLB.trimmed();
    q.YBLB = h.YBLB.trimmed();
    q.SL = p.shuLiang;
    // a loss leaves at its purchase price, on both price columns
    q.JJ = h.DJ_JJ;
    q.SJ = h.DJ_JJ;
    q.YPSFJY = h.YPSFJY;
    q.RUKU_MINGXIJILUSN = h.RUKU_MINGXIJILUSN;
    TWuPinChuKuDict d;
    d.insert(h.RUKU_MINGXIJILUSN, q);
    // the loss is the stock taking's own booking: its right covers the issue
    const TMyDataModule::RightsLent lent(dm, {Right::Issue});
    const bool ok = dm.WuPinChuKu_DengJi_2(usd, d, PanKuiChuKuLeiXing, TValue(qint64(-1)), TValue(QString()),
                                           TValue(QString()), TValue(usd.UserSN), TValue(now), true);
    // The issue number comes back in the dictionary entry, not as the return value. A false
    // result, an emptied dictionary and a number below 1 are all treated as failure, so no loss
    // line is stored without its issue.
    const qint64 chukudanjuhao = ok && !d.isEmpty() ? d.first().FH_ChuKuDanJuHao : -1;
    if (chukudanjuhao < 1)
        throw OperationError(QStringLiteral("实物品亏，补出库时，出现库存不足\r\n品目名称: %1").arg(h.MC.trimmed()));
    return chukudanjuhao;
}

// Book, count and kind are taken from the plan, not from the record: for a matching line the plan
// holds the quantity at save time. guanlian is the receipt or issue number, or -1 when nothing was
// booked.
void writeLine(TMyDataModule &dm, qint64 danjuhao, const _KuCunPanDianMingXiRec &h, const JiHua &p, qint64 guanlian)
{
    dm.Execute(QStringLiteral(
                   "INSERT INTO G_KC_P2 (PANDIANDANJUHAO, MINGXIJILUSN, MLSN, MC, GG, DW, SL_ZHANGMIAN, SL_SHIJI, "
                   "YINGKUILEIXING, YINGKUI_GUANLIANDANJUHAO, BEIZHUXINXI, YINGKUIYUANYIN, DJ_JJ, DJ_SJ, SL_ZONGKUCUN, "
                   "RUKU_MINGXIJILUSN, RUKU_GONGHUOSHANGSN, CHANPINPIHAO, SHENGCHANRIQI, YOUXIAORIQI, R_GUID, "
                   "R_LASTMODIFYTIME) VALUES (:DJH, :SN, :MLSN, :MC, :GG, :DW, :ZM, :SJ, :LX, :GL, :BZ, :YY, :DJJJ, "
                   ":DJSJ, :ZKC, :RKSN, :GHS, :PH, :SCRQ, :YXRQ, FUN_GENUUID_D(), FUN_NOW())"),
               {{"DJH", danjuhao},
                {"SN", h.MINGXIJILUSN},
                {"MLSN", h.MLSN},
                {"MC", h.MC.trimmed()},
                {"GG", h.GG.trimmed()},
                {"DW", h.DW.trimmed()},
                {"ZM", p.zhangMian},
                {"SJ", p.shiJi},
                {"LX", p.leiXing},
                {"GL", guanlian},
                {"BZ", h.BEIZHUXINXI.trimmed()},
                {"YY", h.YINGKUIYUANYIN.trimmed()},
                {"DJJJ", dec(h.DJ_JJ)},
                {"DJSJ", dec(h.DJ_SJ)},
                {"ZKC", h.SL_ZONGKUCUN},
                {"RKSN", h.RUKU_MINGXIJILUSN},
                {"GHS", h.RUKU_GONGHUOSHANGSN},
                {"PH", h.CHANPINPIHAO.trimmed()},
                {"SCRQ", dateOrNull(h.SHENGCHANRIQI)},
                {"YXRQ", dateOrNull(h.YOUXIAORIQI)}});
    // The full counted list is stored, however the plan split it between the two batches. Each
    // code is a row with its own id, tied to the line by PANDIAN_MINGXIJILUSN, which the
    // cancellation uses to delete them.
    for (const QString &code : p.pandianMa)
        dm.Execute(QStringLiteral("INSERT INTO G_KC_P3 (MINGXIJILUSN, R_GUID, R_LASTMODIFYTIME, PANDIAN_MINGXIJILUSN, "
                                  "MLSN, ZHUISUMA) VALUES (NEXT VALUE FOR SEQ_KB02, FUN_GENUUID_D(), FUN_NOW(), :SN, "
                                  ":MLSN, :ZSM)"),
                   {{"SN", h.MINGXIJILUSN}, {"MLSN", h.MLSN}, {"ZSM", code}});
}

} // namespace

// Works in two passes inside one operation: first every line is planned against the locked stock,
// then the header is written and the lines are booked one by one. A refusal in the first pass
// therefore comes before any booking. Books and plans are local to the operation's body, so each
// run of it starts from fresh figures.
qint64 KuCunPanDian_CunPan(TMyDataModule &dm, const TmyUserSecurityData &usd, const QString &beizhuxinxi,
                           const QList<_KuCunPanDianMingXiRec> &hangs, QString &error,
                           const std::function<bool(int done)> &progress)
{
    error.clear();
    if (hangs.isEmpty()) {
        error = QStringLiteral("本单没有盘点品目");
        return -1;
    }
    qint64 danjuhao = -1;
    const bool ok = dm.RunOperation(RetryPolicy::itemQueue(),
        [&] {
            // its gains and losses are booked under this right alone
            dm.RequireRight(usd, Right::StockTake);
            danjuhao = dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_G_KC_P1_PANDIANDANJUHAO"));
            // every stock writer takes the items first: from here on no issue or receipt moves
            // these batches until the save ends, so the figures read next are the ones booked on
            QList<qint64> items;
            // Two counted batches of one item put the same MLSN in the list twice.
            for (const _KuCunPanDianMingXiRec &h : hangs)
                items << h.MLSN;
            lockCatalogueItems(dm, items);
            const QHash<qint64, qint64> books = readBooks(dm, hangs);
            QVector<JiHua> plans;
            plans.reserve(hangs.size());
            bool anyGain = false;
            for (const _KuCunPanDianMingXiRec &h : hangs) {
                // The default -1 is what makes GuiHua refuse a batch that readBooks did not find.
                plans << GuiHua(h, books.value(h.RUKU_MINGXIJILUSN, -1));
                if (!plans.last().juJue.isEmpty())
                    throw OperationError(plans.last().juJue);
                anyGain = anyGain || plans.last().leiXing == PanYing;
            }
            // Checked once before booking, and only when a gain is planned; a document of losses
            // and matches can be saved without this supplier.
            if (anyGain && dm.Query(QStringLiteral("SELECT COUNT(*) FROM G_GONGHUOSHANG WHERE GONGHUOSHANGSN = :SN"),
                                    {{"SN", PanYingGongHuoShangSN}})
                                   .value(0, 0)
                                   .toLongLong() == 0)
                throw OperationError(QStringLiteral("盘盈补上账所用的供货商(编号 %1)在供货商表中不存在,不能存盘.\r\n"
                                                    "请由管理员恢复该系统供货商后再存盘")
                                         .arg(PanYingGongHuoShangSN));
            // One server time is read for the document, so its receipts and issues all carry the
            // same moment.
            const QDateTime now = dm.DBExecProc_GetDBServerDateTime();
            dm.Execute(QStringLiteral("INSERT INTO G_KC_P1 (PANDIANDANJUHAO, R_GUID, R_LASTMODIFYTIME, CAOZUOYUANSN, "
                                      "PANDIANSHIJIAN, BEIZHUXINXI) VALUES (:DJH, FUN_GENUUID_D(), FUN_NOW(), :CZY, "
                                      "FUN_NOW(), :BZ)"),
                       {{"DJH", danjuhao}, {"CZY", usd.UserSN}, {"BZ", beizhuxinxi.trimmed()}});
            // Each line is booked before it is written, because its row stores the number of the
            // receipt or issue. Plans and lines share the index, so both lists must keep the same
            // order.
            for (int i = 0; i < hangs.size(); ++i) {
                const _KuCunPanDianMingXiRec &h = hangs.at(i);
                const JiHua &p = plans.at(i);
                qint64 guanlian = -1;
                if (p.leiXing == PanYing)
                    guanlian = bookGain(dm, usd, h, p, now);
                else if (p.leiXing == PanKui)
                    guanlian = bookLoss(dm, usd, h, p, now);
                // Runs after the loss has been issued, as piCiMa lists what was counted as still
                // there, not what was lost. The new batch of a gain is not meant here; bookGain
                // registers its codes.
                if (p.tiHuanMa && h.RUKU_MINGXIJILUSN > 0)
                    replaceCodes(dm, usd, h.RUKU_MINGXIJILUSN, h.MLSN, p.piCiMa);
                writeLine(dm, danjuhao, h, p, guanlian);
                // Also called after the last line: with 3 lines it gets 1, 2 and 3, and false on 3
                // still undoes the whole document through the throw.
                if (progress && !progress(i + 1))
                    throw OperationError(QStringLiteral("存盘已取消,数据保持不变"));
            }
        },
        &error);
    // The number may already have been drawn when a later step fails, so the result depends on ok
    // and not on danjuhao.
    return ok ? danjuhao : -1;
}

// Claims the line, checks that it may go, undoes its booking and deletes its rows last, since the
// booking's number is read from the line itself. A 相符 line has no booking, so only its rows are
// removed.
bool KuCunPanDian_CheXiaoMingXi(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 mingxijilusn,
                                QString &error)
{
    error.clear();
    return dm.RunOperation(RetryPolicy::itemQueue(),
        [&] {
            dm.RequireRight(usd, Right::StockTakeMaintenance);
            // the line is claimed first: a second cancellation at another workstation waits here
            // and then finds it gone
            TMyDataModule::ExpectRows(
                dm.Execute(QStringLiteral("UPDATE G_KC_P2 SET R_LASTMODIFYTIME = FUN_NOW() WHERE MINGXIJILUSN = :SN"),
                           {{"SN", mingxijilusn}}),
                1, QStringLiteral("该盘点条目已不存在(可能已在其他工作站撤销)"));
            // The age limit and the existence are judged after the claim, on a line that no other
            // cancellation can remove in the meantime.
            const QString juJue = CheXiaoJuJueYuanYin(dm, usd, mingxijilusn);
            if (!juJue.isEmpty())
                throw OperationError(juJue);
            const fb::DataSet row = dm.Query(
                QStringLiteral("SELECT TRIM(YINGKUILEIXING), YINGKUI_GUANLIANDANJUHAO, PANDIANDANJUHAO FROM G_KC_P2 "
                               "WHERE MINGXIJILUSN = :SN"),
                {{"SN", mingxijilusn}});
            // The query trims the kind because the comparison below is exact; padding from the
            // column would make it match neither text.
            const QString leixing = row.value(0, 0).toString();
            const qint64 guanlian = row.value(0, 1).toLongLong();
            const qint64 danjuhao = row.value(0, 2).toLongLong();
            if (leixing == PanYing) {
                // bookGain puts a single batch on each receipt, so the first row of the receipt is
                // the gained batch.
                const fb::DataSet batch = dm.Query(
                    QStringLiteral("SELECT FIRST 1 MINGXIJILUSN FROM G_KC_R2 WHERE RUKUDANJUHAO = :DJH"),
                    {{"DJH", guanlian}});
                if (batch.rowCount() != 1)
                    throw OperationError(QStringLiteral("盘盈入库的批次已不存在"));
                const qint64 id = batch.value(0, 0).toLongLong();
                // undoing the gain's receipt is part of revoking the stock taking (right 10420)
                const TMyDataModule::RightsLent lent(dm, {Right::ReceiptCorrection});
                if (!dm.WuPinRuKu_JiuZhengRuKuMingXiJiLu(usd, guanlian, id, true, {}, {}, {}, {}, {}, {}, PanYing))
                    throw OperationError(QStringLiteral("盘盈入库的批次已有出库或已变动,不能撤销"));
                // Still under the right lent above, which ends with this branch.
                dm.ZhuiSuMa_CheXiaoRuKuDengJi(usd, {id});
            } else if (leixing == PanKui) {
                if (!dm.WuPinChuKu_CheXiao(usd, guanlian, QStringLiteral("撤销盘点单据对应撤销出库单")))
                    throw OperationError(dm.LastErrorText().isEmpty() ? QStringLiteral("盘亏出库单撤销失败")
                                                                      : dm.LastErrorText());
            }
            TMyDataModule::ExpectRows(dm.Execute(QStringLiteral("DELETE FROM G_KC_P2 WHERE MINGXIJILUSN = :SN"),
                                                 {{"SN", mingxijilusn}}),
                                      1);
            dm.Execute(QStringLiteral("DELETE FROM G_KC_P3 WHERE PANDIAN_MINGXIJILUSN = :SN"), {{"SN", mingxijilusn}});
            // Must follow the deletion of the line, or the line itself would keep the header
            // alive. A document of 3 lines keeps its header through two cancellations and loses it
            // with the third.
            dm.Execute(QStringLiteral("DELETE FROM G_KC_P1 A WHERE A.PANDIANDANJUHAO = :DJH AND NOT EXISTS "
                                      "(SELECT 1 FROM G_KC_P2 B WHERE B.PANDIANDANJUHAO = :DJH)"),
                       {{"DJH", danjuhao}});
        },
        &error);
}
