// Dispensing a charge bill by scanned trace codes: the batch allocation and the one operation
// that claims the bill, issues its stock and records the codes.
#include "UMainDataModule_SaoMaFaYao.h"
#include "data/UMainDataModule_Records_Stock.h"

#include "UMainDataModule_ShouFeiCommon.h"
#include "UMainDataModule_StockCommon.h"
#include "core/UmyUserSecurityData.h"

#include <QSet>

using namespace SaoMaFaYao;

namespace {

// Takes `n` units from batch `b` for the item, with the code that took them.
void take(FenPeiJieGuo &r, RuKuMingXi &b, qint64 n, const SaoMa *code)
{
    b.SHENGYUSHULIANG -= n;
    r.kouJian.append({b.MLSN, b.MINGXIJILUSN, n, code ? code->ZHUISUMA : QString(),
                      code ? code->SHOUFEI_MINGXIJILUSN : qint64(-1)});
}

} // namespace

FenPeiJieGuo SaoMaFaYao::FenPei(const PinMu &pinMu, QList<RuKuMingXi> &piCi, const QList<ZhuiSuMaKuCun> &caiJi)
{
    FenPeiJieGuo r;
    QList<SaoMa> codes;
    QSet<QString> seen;
    for (SaoMa c : pinMu.codes) {
        c.ZHUISUMA = c.ZHUISUMA.trimmed();
        if (c.ZHUISUMA.isEmpty())
            continue;
        if (seen.contains(c.ZHUISUMA)) {
            r.cuoWu = QStringLiteral("追溯码 %1 扫描了两次,一个追溯码只能出库一次").arg(c.ZHUISUMA);
            return r;
        }
        seen.insert(c.ZHUISUMA);
        codes.append(c);
    }
    if (codes.size() > pinMu.SL) {
        r.cuoWu = QStringLiteral("追溯码 %1 个,超过收费数量 %2").arg(codes.size()).arg(pinMu.SL);
        return r;
    }

    QList<RuKuMingXi> work = piCi;
    QList<int> mine; // the item's batches, in the order given
    for (int i = 0; i < work.size(); ++i)
        if (work.at(i).MLSN == pinMu.MLSN)
            mine.append(i);
    qint64 rest = pinMu.SL;
    QList<bool> placed(codes.size(), false);

    // codes captured on a batch of this item that has stock take exactly that batch
    for (int c = 0; c < codes.size(); ++c) {
        const auto captured = std::find_if(caiJi.cbegin(), caiJi.cend(), [&](const ZhuiSuMaKuCun &k) {
            return k.MLSN == pinMu.MLSN && k.ZHUISUMA.trimmed() == codes.at(c).ZHUISUMA;
        });
        if (captured == caiJi.cend())
            continue;
        for (int i : std::as_const(mine)) {
            RuKuMingXi &b = work[i];
            if (b.MINGXIJILUSN == captured->RUKU_MINGXIJILUSN && b.SHENGYUSHULIANG >= 1) {
                take(r, b, 1, &codes.at(c));
                placed[c] = true;
                --rest;
                break;
            }
        }
    }
    // other codes take the first batch with stock
    QStringList homeless;
    for (int c = 0; c < codes.size(); ++c) {
        if (placed.at(c))
            continue;
        const auto b = std::find_if(mine.cbegin(), mine.cend(), [&](int i) { return work.at(i).SHENGYUSHULIANG >= 1; });
        if (b == mine.cend()) {
            homeless << codes.at(c).ZHUISUMA;
            continue;
        }
        take(r, work[*b], 1, &codes.at(c));
        --rest;
    }
    // the quantity without codes
    for (int i : std::as_const(mine)) {
        if (rest <= 0)
            break;
        RuKuMingXi &b = work[i];
        const qint64 n = std::min(b.SHENGYUSHULIANG, rest);
        if (n <= 0)
            continue;
        take(r, b, n, nullptr);
        rest -= n;
    }
    if (rest > 0) {
        r.kouJian.clear();
        r.cuoWu = QStringLiteral("库存少 %1 < %2 >").arg(rest).arg(pinMu.DW.trimmed());
        // a scanned pack is never dropped without a word
        if (!homeless.isEmpty())
            r.cuoWu += QStringLiteral(" 没有库存批次可扣减的追溯码: %1").arg(homeless.join(QStringLiteral(", ")));
        return r;
    }
    piCi = work;
    r.ok = true;
    return r;
}

namespace {

using stockops::bindInList;
using stockops::inList;
using stockops::paddedLength;

// One item of the bill: its lines merged, with what the issue request needs.
struct BillItem {
    PinMu pinMu;
    QString MC, GG, LB_3MDLB;
    Decimal DJ_K2; // the first line's charged price
};

struct BatchInfo {
    Decimal JJ;
    QString YBLB;
    bool YPSFJY = false;
};

// Codes in chunks, so one statement never binds more than a few hundred parameters.
constexpr int kCodeChunk = 256;

QList<ZhuiSuMaKuCun> readCaptured(TMyDataModule &dm, const QStringList &codes)
{
    QList<ZhuiSuMaKuCun> out;
    for (int from = 0; from < codes.size(); from += kCodeChunk) {
        const QStringList part = codes.mid(from, kCodeChunk);
        const int len = paddedLength(int(part.size()));
        fb::Params p;
        bindInList<QString>(p, QStringLiteral("Z"), part, len, QString());
        const fb::DataSet ds = dm.Query(
            QStringLiteral("SELECT A.ZHUISUMA, A.RUKU_MINGXIJILUSN, A.MLSN FROM G_KC_R3 A JOIN G_KC_R2 B "
                           "ON B.MINGXIJILUSN = A.RUKU_MINGXIJILUSN WHERE B.SHENGYUSHULIANG > 0 AND A.ZHUISUMA IN (%1) "
                           "ORDER BY A.MINGXIJILUSN")
                .arg(inList(QStringLiteral("Z"), len)),
            p);
        for (int r = 0; r < ds.rowCount(); ++r)
            out.append({ds.value(r, 0).toString().trimmed(), ds.value(r, 1).toLongLong(), ds.value(r, 2).toLongLong()});
    }
    return out;
}

// The batches with stock of the items, oldest receipt line first; withdrawn items have none.
QList<RuKuMingXi> readBatches(TMyDataModule &dm, const QList<qint64> &items, QMap<qint64, BatchInfo> &info)
{
    const int len = paddedLength(int(items.size()));
    fb::Params p;
    bindInList(p, QStringLiteral("K"), items, len);
    const fb::DataSet ds = dm.Query(
        QStringLiteral("SELECT M.MINGXIJILUSN, M.MLSN, M.SHENGYUSHULIANG, M.JJ, A.YBLB, A.YPSFJY FROM G_KC_R2 M "
                       "JOIN G_3MMX A ON A.MLSN = M.MLSN WHERE NOT A.ISLOCKED AND M.SHENGYUSHULIANG > 0 "
                       "AND M.MLSN IN (%1) ORDER BY M.MLSN, M.MINGXIJILUSN")
            .arg(inList(QStringLiteral("K"), len)),
        p);
    QList<RuKuMingXi> out;
    for (int r = 0; r < ds.rowCount(); ++r) {
        const qint64 id = ds.value(r, 0).toLongLong();
        out.append({ds.value(r, 1).toLongLong(), id, ds.value(r, 2).toLongLong()});
        info.insert(id, {stockops::decOf(ds.value(r, 3)), ds.value(r, 4).toString().trimmed(), ds.value(r, 5).toBool()});
    }
    return out;
}

} // namespace

bool ShouFeiDan_SaoMaFaYao(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 shoufeidanjuhao,
                           const QList<HangSaoMa> &hangs, JieGuo &jieguo)
{
    jieguo = JieGuo();
    const fb::Params bill{{"H", shoufeidanjuhao}};
    auto refuse = [&](ShiBai kind, const QString &text) {
        jieguo.shiBai = kind;
        jieguo.cuoWu = text;
        throw OperationError(text);
    };

    const bool ok = dm.RunOperation(RetryPolicy::itemQueue(), [&] {
        if (!dm.HoldsRight(usd, Right::ScanDispense))
            refuse(ShiBai::ShouFeiDan, usd.NoPermitWarning(Right::ScanDispense));
        const fb::DataSet head = dm.Query(
            QStringLiteral("SELECT BINGRENSN, XM, XB, SHOUFEIFANGSHI FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = :H"), bill);
        if (head.isEmpty())
            refuse(ShiBai::ShouFeiDan, BuCunZaiWenBen);
        try {
            shoufeiops::ShouFeiDan_ZhanYongDaiChuKu(dm, shoufeidanjuhao, YiChuKuWenBen);
        } catch (const OperationError &e) {
            // a bill another desk revoked while this one waited for it
            if (dm.Query(QStringLiteral("SELECT 1 FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = :H"), bill).isEmpty())
                refuse(ShiBai::ShouFeiDan, BuCunZaiWenBen);
            refuse(ShiBai::YiChuKu, e.text());
        }

        // the bill's stock lines, merged per item in the order the items first appear
        QMap<qint64, HangSaoMa> scanned;
        for (const HangSaoMa &h : hangs)
            scanned.insert(h.SHOUFEI_MINGXIJILUSN, h);
        const fb::DataSet lines = dm.Query(
            QStringLiteral("SELECT A.MINGXIJILUSN, A.MLSN, A.MC, A.GG, A.DW, A.SL, A.DJ_K2, B.LB_3MDLB "
                           "FROM G_AE23_A2 A LEFT JOIN G_3MMX B ON B.MLSN = A.MLSN "
                           "WHERE A.SHOUFEIDANJUHAO = :H ORDER BY A.MINGXIJILUSN"),
            bill);
        QList<BillItem> items;
        QMap<qint64, bool> chaiLing; // split flag per bill line
        QSet<QString> allCodes;
        QStringList codeList;
        for (int r = 0; r < lines.rowCount(); ++r) {
            const qint64 lineId = lines.value(r, 0).toLongLong();
            const QString lb = lines.value(r, 7).toString().trimmed();
            const HangSaoMa h = scanned.take(lineId);
            if (stockops::stockClassIndex(lb) < 0) {
                if (!h.ZHUISUMA.isEmpty())
                    refuse(ShiBai::ShouFeiDan, QStringLiteral("项目 %1 不属于药品、卫材类,不能扫追溯码出库")
                                                   .arg(lines.value(r, 2).toString().trimmed()));
                continue;
            }
            const qint64 mlsn = lines.value(r, 1).toLongLong();
            auto item = std::find_if(items.begin(), items.end(), [&](const BillItem &i) { return i.pinMu.MLSN == mlsn; });
            if (item == items.end()) {
                BillItem n;
                n.pinMu.MLSN = mlsn;
                n.pinMu.DW = lines.value(r, 4).toString().trimmed();
                n.MC = lines.value(r, 2).toString().trimmed();
                n.GG = lines.value(r, 3).toString().trimmed();
                n.LB_3MDLB = lb;
                n.DJ_K2 = stockops::decOf(lines.value(r, 6));
                items.append(n);
                item = items.end() - 1;
            }
            item->pinMu.SL += lines.value(r, 5).toLongLong();
            chaiLing.insert(lineId, h.SHIFOUCHAILING);
            for (const QString &raw : h.ZHUISUMA) {
                const QString code = raw.trimmed();
                if (code.isEmpty())
                    continue;
                if (allCodes.contains(code))
                    refuse(ShiBai::KuCunBuZu,
                           QStringLiteral("追溯码 %1 扫描了两次,一个追溯码只能出库一次").arg(code));
                allCodes.insert(code);
                codeList << code;
                item->pinMu.codes.append({code, lineId});
            }
        }
        if (!scanned.isEmpty())
            refuse(ShiBai::ShouFeiDan, QStringLiteral("收费单的项目已经改变,请重新选择收费单"));
        if (items.isEmpty())
            refuse(ShiBai::ShouFeiDan, QStringLiteral("你选择的收费单里面没有包括药材项目,不需要扫追溯码出库"));

        QList<qint64> mlsns;
        for (const BillItem &i : std::as_const(items))
            mlsns << i.pinMu.MLSN;
        // the items' rows first, as every stock writer takes them, so the batches read here are
        // the ones the issue finds
        stockops::lockCatalogueItems(dm, mlsns);
        QMap<qint64, BatchInfo> batchInfo;
        QList<RuKuMingXi> batches = readBatches(dm, mlsns, batchInfo);
        const QList<ZhuiSuMaKuCun> captured = readCaptured(dm, codeList);

        QList<KouJian> deductions;
        QString shortage;
        TWuPinChuKuDict requests; // by batch id; a batch belongs to one item
        for (const BillItem &item : std::as_const(items)) {
            const FenPeiJieGuo r = FenPei(item.pinMu, batches, captured);
            if (!r.ok) {
                shortage += QStringLiteral("\r\n收费项目 %1 单位:%2 规格%3 库存不足!").arg(item.MC, item.pinMu.DW, item.GG) +
                            r.cuoWu;
                jieguo.kuCunFanKui.insert(item.pinMu.MLSN, r.cuoWu);
                continue;
            }
            for (const KouJian &k : r.kouJian) {
                deductions.append(k);
                auto q = requests.find(k.RUKU_MINGXIJILUSN);
                if (q != requests.end()) {
                    q->SL += k.SHULIANG;
                    continue;
                }
                const BatchInfo &b = batchInfo[k.RUKU_MINGXIJILUSN];
                _TWuPinChuKuTempRec req;
                req.MLSN = item.pinMu.MLSN;
                req.MC = item.MC;
                req.GG = item.GG;
                req.DW = item.pinMu.DW;
                req.LB_3MDLB = item.LB_3MDLB;
                req.SL = k.SHULIANG;
                req.JJ = b.JJ;
                req.SJ = item.DJ_K2;
                req.YPSFJY = b.YPSFJY;
                req.YBLB = b.YBLB;
                req.RUKU_MINGXIJILUSN = k.RUKU_MINGXIJILUSN;
                requests.insert(k.RUKU_MINGXIJILUSN, req);
            }
        }
        if (!shortage.isEmpty())
            refuse(ShiBai::KuCunBuZu, shortage);

        const QString type = head.value(0, 3).toString().trimmed() == QStringLiteral("机动收费")
                                 ? QStringLiteral("前台划价销售")
                                 : QStringLiteral("医嘱划价出库");
        const QDateTime now = dm.DBExecProc_GetDBServerDateTime();
        // the issue is the dispensing's own: its right covers it
        const TMyDataModule::RightsLent lent(dm, {Right::Issue});
        if (!dm.WuPinChuKu_DengJi_2(usd, requests, type, head.tvalue(0, "BINGRENSN"), head.tvalue(0, "XM"),
                                    head.tvalue(0, "XB"), TValue(usd.UserSN), TValue(now), true)) {
            for (const _TWuPinChuKuTempRec &q : std::as_const(requests))
                if (!q.FH_IsEnough)
                    jieguo.kuCunFanKui.insert(q.MLSN, q.FH_CuoWuXinXi);
            refuse(ShiBai::ChuKuShiBai, ChuKuShiBaiWenBen);
        }
        const qint64 doc = requests.first().FH_ChuKuDanJuHao;
        TMyDataModule::ExpectRows(
            dm.Execute(QStringLiteral("UPDATE G_KC_C1 SET SHOUFEIDANJUHAO = :H, R_LASTMODIFYTIME = FUN_NOW() "
                                      "WHERE CHUKUDANJUHAO = :DJH"),
                       {{"H", shoufeidanjuhao}, {"DJH", doc}}),
            1);

        // every code against the issue line of its batch and the bill line it was scanned into
        QMap<qint64, qint64> issueLineOfBatch;
        for (auto it = requests.cbegin(); it != requests.cend(); ++it)
            issueLineOfBatch.insert(it->RUKU_MINGXIJILUSN, it.key());
        QList<_ZhuiSuMaChuKuMingXiRec> codeRows;
        for (const KouJian &k : std::as_const(deductions)) {
            if (k.ZHUISUMA.isEmpty())
                continue;
            _ZhuiSuMaChuKuMingXiRec c;
            c.SHIFOUCHUKUDAN = true;
            c.CHUKU_DANJUHAO = doc;
            c.CHUKU_MINGXIJILUSN = issueLineOfBatch.value(k.RUKU_MINGXIJILUSN, -1);
            c.SHOUFEI_DANJUHAO = shoufeidanjuhao;
            c.SHOUFEI_MINGXIJILUSN = k.SHOUFEI_MINGXIJILUSN;
            c.MLSN = k.MLSN;
            c.ZHUISUMA = k.ZHUISUMA;
            c.SHIFOUCHAILING = chaiLing.value(k.SHOUFEI_MINGXIJILUSN, false);
            codeRows.append(c);
        }
        if (!codeRows.isEmpty() && !dm.ZhuiSuMa_ChuKuDengJi(usd, codeRows))
            throw OperationError(QStringLiteral("追溯码出库登记失败"));
        jieguo.CHUKUDANJUHAO = doc;
    });
    if (!ok) {
        jieguo.CHUKUDANJUHAO = -1;
        if (jieguo.shiBai == ShiBai::Wu) {
            jieguo.shiBai = ShiBai::ChuKuShiBai;
            jieguo.cuoWu = dm.FailureMessage();
        }
    }
    return ok;
}
