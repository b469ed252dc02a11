// The two busiest stock writes of the front desk, each through TMyDataModule and as the bare
// SQL of the same statements, in the same run on the same machine:
//  - a charge bill of 50 lines, each line drawn from 3 batches, saved through the cashier's own
//    save (ShouFeiCunPan over a ChargeDraft, as the counter window saves it) with its stock issue
//    in one transaction, on a database that already holds 20,000 other batches and 200,000
//    issue lines;
//  - a stock receipt of 200 lines with 20 trace codes per line (the receipt, then the codes).
// The bare side runs the same statement texts, prepared once, with the values worked out here
// and no savepoints; it takes its keys the cheapest honest way, inside its one transaction: the
// document numbers in one SELECT, the line ids by NEXT VALUE FOR inside the INSERTs (or one
// GEN_ID block where the ids are needed again). Both sides commit once per bill or receipt. The figures that matter are on the module's lines: cpu_ratio_vs_bare
// (steady on a busy machine) and ratio_vs_bare (wall time, which includes the disk flushes of
// every commit and jumps with the load).
// What the sum tables cost the bill: the same module bill on a copy where every trigger that
// keeps a sum table (each user trigger named *_RI_MX_* or *_YUE_MX_*, the day and the month sums
// alike) is made inactive and on one where they are active, bill by bill in turn; the active
// line reports sums_share and cpu_sums_share, (active - inactive) / inactive. Each side checks
// that it wrote sum rows, or none.
//   bench_charge_bill [--bills=N] [--receipts=N] [--batches=N] [--issuelines=N] [--server=1]
//                     [google benchmark flags]
// Each benchmark works on a fresh copy of the clinic database: the test template when
// CLINIC_TEST_TEMPLATE_DB names one, else a database made here from the scripts (a few seconds).
// With --server=1 both sides work through the Firebird server named by CLINIC_TEST_FB_HOST,
// _PORT, _USER, _PASSWORD, with the copies in CLINIC_TEST_FB_DIR (as the two-workstation tests),
// so every statement is a round trip as at a clinic; there the wall-time ratio is the figure
// (the server's work is not this process's CPU). When the server's pid file lies beside that
// folder (as scripts/fbserver.sh leaves it), every case also reports the server's CPU per unit,
// server_cpu_ms, and cpu_sums_share is worked out on this process's CPU plus the server's.
#include "BenchSupport.h"
#include "billing/ChargeDraft.h"
#include "billing/UShouFeiCunPan.h"
#include "core/Decimal.h"
#include "core/TValue.h"
#include "data/UMainDataModule.h"
#include "data/fb/FbConnection.h"
#include "db/ClinicDatabase.h"
#include "data/fb/DecimalParam.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Stock.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

int g_bills = 200;
int g_receipts = 5;
int g_batches = 20000;     // batches of other items already in stock
int g_issueLines = 200000; // issue lines of earlier documents
QString g_dir;
QString g_template;
bool g_server = false;
bool g_failed = false; // a benchmark that could not do its work fails the run (and the smoke test)

// The operator the module's writes are booked to (UserSN 1), made once outside the timed work.
const TmyUserSecurityData &deskOperator()
{
    static const TmyUserSecurityData usd = [] {
        TmyUserSecurityData u;
        u.UserSN = 1;
        u.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false; // the desk holds every right it uses
        return u;
    }();
    return usd;
}

constexpr int kBillLines = 50;
constexpr int kBatchesPerLine = 3;
constexpr qint64 kPerBatch = 2; // each batch holds 2 before every bill, a line takes 6
constexpr qint64 kLineQty = kBatchesPerLine * kPerBatch;
constexpr qint64 kPatient = 11;
constexpr int kReceiptLines = 200;
constexpr int kCodesPerLine = 20;
constexpr qint64 kReceiptItemBase = 1000;

// ---- database ----

fb::ConnectParams paramsFor(const QString &path)
{
    fb::ConnectParams p;
    p.database = path;
    if (g_server) {
        p.mode = fb::ConnectParams::Mode::Remote;
        p.host = qEnvironmentVariable("CLINIC_TEST_FB_HOST");
        p.port = qEnvironmentVariable("CLINIC_TEST_FB_PORT");
        p.user = qEnvironmentVariable("CLINIC_TEST_FB_USER");
        p.password = qEnvironmentVariable("CLINIC_TEST_FB_PASSWORD");
    }
    return p;
}

QString freshDatabase(const char *name)
{
    const QString path = QDir(g_dir).filePath(QString::fromLatin1(name) + QStringLiteral(".fdb"));
    QFile::remove(path);
    if (!QFile::copy(g_template, path))
        throw std::runtime_error("cannot copy the template database");
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// ---- fixture: catalogue items and batches, in plain SQL ----

const QString kInsertItem = QStringLiteral(
    "INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_JJ, DJ_SJ, KCSL) VALUES (:MLSN, :LB, :MC, :GG, :DW, 1.5, "
    "2.5, :KCSL)");

QString itemName(qint64 mlsn) { return QStringLiteral("阿莫西林胶囊%1").arg(mlsn); }

void addChargeFixture(fb::Connection &c)
{
    c.startTransaction();
    auto item = c.prepare(kInsertItem);
    auto batch = c.prepare(QStringLiteral(
        "INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, GG, DW, RUKUSHULIANG, SHENGYUSHULIANG, JJ, SJ, "
        "YOUXIAORIQI) VALUES (:ID, 1, :MLSN, :MC, '0.25g*24', '盒', :Q, :Q, 1.5, 2.5, :YX)"));
    for (qint64 m = 1; m <= kBillLines; ++m) {
        item->setParams({{"MLSN", m}, {"LB", QStringLiteral("西药")}, {"MC", itemName(m)},
                         {"GG", QStringLiteral("0.25g*24")}, {"DW", QStringLiteral("盒")},
                         {"KCSL", kBatchesPerLine * kPerBatch}});
        item->execute();
        for (int b = 0; b < kBatchesPerLine; ++b) {
            batch->setParams({{"ID", m * 10 + b}, {"MLSN", m}, {"MC", itemName(m)}, {"Q", kPerBatch},
                              {"YX", QDate(2030, 1 + b, 1)}});
            batch->execute();
        }
    }
    item.reset();
    batch.reset();
    c.commit();
}

// The clinic's history the bill is saved into: batches of other items and issue lines of
// earlier documents (numbered far above what the runs draw), so indexes are of a busy size.
constexpr qint64 kBackgroundItem = 100000;
constexpr qint64 kBackgroundId = 900000000;

void addBackground(fb::Connection &c)
{
    c.startTransaction();
    auto item = c.prepare(kInsertItem);
    auto batch = c.prepare(QStringLiteral(
        "INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, GG, DW, RUKUSHULIANG, SHENGYUSHULIANG, JJ, SJ, "
        "YOUXIAORIQI) VALUES (:ID, 1, :MLSN, :MC, '0.25g*24', '盒', 50, 50, 1.5, 2.5, :YX)"));
    auto line = c.prepare(QStringLiteral(
        "INSERT INTO G_KC_C2 (CHUKUDANJUHAO, MINGXIJILUSN, MLSN, MC, GG, DW, SL, SJ, JJ, RUKU_MINGXIJILUSN, YPSFJY, "
        "YBLB, R_GUID, R_LASTMODIFYTIME) VALUES (:DJH, :ID, :MLSN, :MC, '0.25g*24', '盒', 1, 2.5, 1.5, :RK, FALSE, "
        "'甲', FUN_GENUUID_D(), FUN_NOW())"));
    const int items = std::max(1, g_batches / 4);
    for (int i = 0; i < items; ++i) {
        const qint64 m = kBackgroundItem + i;
        item->setParams({{"MLSN", m}, {"LB", QStringLiteral("西药")}, {"MC", itemName(m)},
                         {"GG", QStringLiteral("0.25g*24")}, {"DW", QStringLiteral("盒")}, {"KCSL", 200}});
        item->execute();
    }
    for (int b = 0; b < g_batches; ++b) {
        const qint64 m = kBackgroundItem + b % items;
        batch->setParams({{"ID", kBackgroundId + b}, {"MLSN", m}, {"MC", itemName(m)}, {"YX", QDate(2028, 1 + b % 12, 1)}});
        batch->execute();
    }
    for (int l = 0; l < g_issueLines; ++l) {
        const qint64 b = l % std::max(1, g_batches);
        const qint64 m = kBackgroundItem + b % items;
        line->setParams({{"DJH", kBackgroundId + l / 100}, {"ID", kBackgroundId + l}, {"MLSN", m},
                         {"MC", itemName(m)}, {"RK", kBackgroundId + b}});
        line->execute();
    }
    item.reset();
    batch.reset();
    line.reset();
    c.commit();
}

// Puts the batches back to full before the next bill (not timed).
void refillBatches(fb::Connection &c)
{
    c.startTransaction();
    c.execute(QStringLiteral("UPDATE G_KC_R2 SET SHENGYUSHULIANG = :Q WHERE MLSN BETWEEN 1 AND :N"),
              {{"Q", kPerBatch}, {"N", kBillLines}});
    c.execute(QStringLiteral("UPDATE G_3MMX SET KCSL = :Q WHERE MLSN BETWEEN 1 AND :N"),
              {{"Q", kPerBatch * kBatchesPerLine}, {"N", kBillLines}});
    c.commit();
}

void addReceiptFixture(fb::Connection &c)
{
    c.startTransaction();
    auto item = c.prepare(kInsertItem);
    for (qint64 i = 0; i < kReceiptLines; ++i) {
        const qint64 m = kReceiptItemBase + i;
        item->setParams({{"MLSN", m}, {"LB", QStringLiteral("西药")}, {"MC", itemName(m)},
                         {"GG", QStringLiteral("0.25g*24")}, {"DW", QStringLiteral("盒")}, {"KCSL", 0}});
        item->execute();
    }
    item.reset();
    c.commit();
}

// ---- what both sides write ----

_TShouFeiDanJuMingXiTempRec billLine(qint64 djh, qint64 id, qint64 mlsn)
{
    _TShouFeiDanJuMingXiTempRec l;
    l.SHOUFEIDANJUHAO = djh;
    l.MINGXIJILUSN = id;
    l.MLSN = mlsn;
    l.MC = itemName(mlsn);
    l.GG = QStringLiteral("0.25g*24");
    l.DW = QStringLiteral("盒");
    l.SL = kLineQty;
    l.DJ_K1 = Decimal::of("2.5");
    l.DJ_K2 = Decimal::of("2.333");
    l.YBLB = QStringLiteral("甲");
    return l;
}

_TShouFeiDanJuTempRec billHeader(qint64 djh, qint64 pici, const TShouFeiDanJuMingXiList &lines)
{
    const ShouFeiHeJi sum = ShouFeiHeJi_HeJi(lines);
    _TShouFeiDanJuTempRec h;
    h.SHOUFEIDANJUHAO = djh;
    h.SHOUFEIDANPICIHAO = pici;
    h.SHOUFEIYUANSN = 1;
    h.BINGRENSN = kPatient;
    h.XM = QStringLiteral("张三");
    h.XB = QStringLiteral("男");
    h.FUKUAN_A1 = QStringLiteral("无第三方支付");
    h.FUKUAN_A2 = QStringLiteral("现金");
    h.XJ_A1K1 = Decimal::fromScaled(0, 2);
    h.XJ_A1K2 = Decimal::fromScaled(0, 2);
    h.XJ_A1K3 = Decimal::fromScaled(0, 2);
    h.XJ_A2K1 = sum.K1;
    h.XJ_A2K2 = sum.K2;
    h.XJ_A2K3 = sum.K2;
    h.YISHENGSN = 2;
    h.KESHISN = 3;
    h.YAOPINCAILIAOCHUKU = QStringLiteral("同步出库");
    h.SHOUFEIFANGSHI = QStringLiteral("机动收费");
    return h;
}

// A 20-digit drug trace code, unique per batch and position.
QString traceCode(qint64 batchId, int k)
{
    return QStringLiteral("8%1%2").arg(batchId, 14, 10, QLatin1Char('0')).arg(k, 5, 10, QLatin1Char('0'));
}

// ---- the module's side ----

// What the cashier's window holds when "存盘" is pressed: the lines with the ids they took as
// they were added, and the settled amounts (not timed).
struct WindowBill {
    ChargeDraft draft;
    ChargeAmounts amounts;
    TShouFeiCunPanShuRu in;
};

void prepareWindowBill(TMyDataModule &dm, WindowBill &w)
{
    w.draft.Clear();
    const qint64 first = dm.DBExecProc_ReserveSequenceValues(QStringLiteral("SEQ_KB02"), kBillLines);
    for (qint64 m = 1; m <= kBillLines; ++m) {
        ChargeLine l;
        l.MINGXIJILUSN = first + m - 1;
        l.MLSN = m;
        l.MC = itemName(m);
        l.GG = QStringLiteral("0.25g*24");
        l.DW = QStringLiteral("盒");
        l.SL = kLineQty;
        l.DJ_K1 = Decimal::of("2.5");
        l.DJ_K2 = Decimal::of("2.333");
        l.LB_3MDLB = QStringLiteral("西药");
        l.YBLB = QStringLiteral("甲");
        w.draft.AppendLine(l);
    }
    const ShouFeiHeJi t = w.draft.Totals();
    w.amounts.K1 = t.K1;
    w.amounts.K2 = t.K2;
    w.amounts.outside = Decimal::fromScaled(0, 2);
    w.amounts.payable = w.amounts.paid = t.K2;
    ChargeDraft::ShareListTotal(w.amounts);
    w.in.BINGRENSN = kPatient;
    w.in.XM = QStringLiteral("张三");
    w.in.XB = QStringLiteral("男");
    w.in.FUKUAN_A1 = QStringLiteral("无第三方支付");
    w.in.FUKUAN_A2 = QStringLiteral("现金");
    w.in.YISHENGSN = 2;
    w.in.KESHISN = 3;
    w.in.YAOPINCAILIAOCHUKU = QStringLiteral("同步出库");
    w.in.SHOUFEIFANGSHI = QStringLiteral("机动收费");
}

// The cashier's save: prepayment and order checks, the issue, the keys and the bill in one
// transaction (one commit).
void moduleBill(const WindowBill &w)
{
    TWuPinChuKuDict shortages;
    QString error;
    if (ShouFeiCunPan(deskOperator(), w.draft, w.amounts, w.in, -1, shortages, error) < 1)
        throw std::runtime_error(error.toStdString());
}

void moduleReceipt(TMyDataModule &dm, int round)
{
    QList<_PinMuRuKuMingXiRec> lines;
    for (int i = 0; i < kReceiptLines; ++i) {
        _PinMuRuKuMingXiRec r;
        r.MLSN = kReceiptItemBase + i;
        r.MC = itemName(r.MLSN);
        r.GG = QStringLiteral("0.25g*24");
        r.DW = QStringLiteral("盒");
        r.RUKUSHULIANG = r.SHENGYUSHULIANG = 100;
        r.JJ_before = r.JJ_now = Decimal::of("1.5");
        r.SJ_before = r.SJ_now = Decimal::of("2.5");
        r.CHANPINPIHAO = QStringLiteral("B%1").arg(round);
        r.SHENGCHANRIQI = QDate(2024, 1, 1);
        r.YOUXIAORIQI = QDate(2027, 1, 1);
        lines << r;
    }
    QString error;
    const bool ok = dm.RunOperation(
        [&] {
            const qint64 djh = dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB01"));
            const qint64 firstLine = dm.DBExecProc_ReserveSequenceValues(QStringLiteral("SEQ_KB02"), kReceiptLines);
            QList<_ZhuiSuMaRuKuMingXiRec> codes;
            for (int i = 0; i < kReceiptLines; ++i) {
                _PinMuRuKuMingXiRec &r = lines[i];
                r.MINGXIJILUSN = firstLine + i;
                QStringList encoded;
                for (int k = 0; k < kCodesPerLine; ++k)
                    encoded << QString::fromLatin1(traceCode(r.MINGXIJILUSN, k).toUtf8().toBase64());
                codes << _ZhuiSuMaRuKuMingXiRec{r.MINGXIJILUSN, r.MLSN, encoded.join(QLatin1Char('|'))};
            }
            if (!dm.WuPinRuKu_DengJi(deskOperator(), djh, 7, QStringLiteral("采购入库"),
                                     QDateTime(QDate(2025, 3, 1), QTime(9, 0)), lines))
                throw OperationError(QStringLiteral("入库失败"));
            if (!dm.ZhuiSuMa_RuKuFuGaiDengJi(deskOperator(), false, codes))
                throw OperationError(QStringLiteral("追溯码登记失败"));
        },
        &error);
    if (!ok)
        throw std::runtime_error(error.toStdString());
}

// ---- the bare side: the same statement texts, prepared once ----

void bindAll(fb::Statement &s, std::initializer_list<QVariant> values)
{
    int i = 0;
    for (const QVariant &v : values)
        s.setParam(i++, v);
}

using fb::dec;

QString batchInList()
{
    QStringList names;
    for (int i = 0; i < 64; ++i) // the module pads its IN list to 64 names for 50 items
        names << QStringLiteral(":K%1").arg(i);
    return names.join(QLatin1Char(','));
}

struct BareStatements {
    std::unique_ptr<fb::Statement> billKeys, receiptKeys, batches, decrement, issueLine, stockCount, issueHead, billHead, billLine,
        linkIssue, memberStart, serverTime;
    std::unique_ptr<fb::Statement> receiptHead, receiptLine, moveStock, storedCodes, insertCode;

    explicit BareStatements(fb::Connection &c)
    {
        billKeys = c.prepare(QStringLiteral("SELECT NEXT VALUE FOR SEQ_G_AE23_DANJUHAO, GEN_ID(SEQ_KB01, 3) "
                                            "FROM RDB$DATABASE"));
        receiptKeys = c.prepare(QStringLiteral("SELECT NEXT VALUE FOR SEQ_KB01, GEN_ID(SEQ_KB02, %1) FROM RDB$DATABASE")
                                    .arg(kReceiptLines));
        batches = c.prepare(QStringLiteral("SELECT MINGXIJILUSN, MLSN, SHENGYUSHULIANG, JJ FROM G_KC_R2 "
                                           "WHERE SHENGYUSHULIANG > 0 AND MLSN IN (%1) ORDER BY MLSN ASC, "
                                           "YOUXIAORIQI ASC NULLS LAST, SHENGYUSHULIANG ASC, MINGXIJILUSN ASC")
                                .arg(batchInList()));
        decrement = c.prepare(QStringLiteral(
            "UPDATE G_KC_R2 SET SHENGYUSHULIANG = SHENGYUSHULIANG - :TAKE, R_LASTMODIFYTIME = FUN_NOW() "
            "WHERE MINGXIJILUSN = :ID AND SHENGYUSHULIANG = :READ"));
        issueLine = c.prepare(QStringLiteral(
            "INSERT INTO G_KC_C2 (CHUKUDANJUHAO, MINGXIJILUSN, MLSN, MC, GG, DW, SL, SJ, JJ, "
            "RUKU_MINGXIJILUSN, YPSFJY, YBLB, R_GUID, R_LASTMODIFYTIME) VALUES (:DJH, NEXT VALUE FOR SEQ_KB02, "
            ":MLSN, :MC, :GG, :DW, :SL, :SJ, :JJ, :RKSN, :YPSFJY, :YBLB, FUN_GENUUID_D(), FUN_NOW())"));
        stockCount = c.prepare(QStringLiteral("UPDATE G_3MMX SET KCSL = COALESCE(KCSL, 0) - :SL, "
                                              "R_LASTMODIFYTIME = FUN_NOW() WHERE MLSN = :MLSN"));
        issueHead = c.prepare(QStringLiteral(
            "INSERT INTO G_KC_C1 (CHUKUDANJUHAO, R_GUID, R_LASTMODIFYTIME, CAOZUOYUANSN, "
            "HUAJIASHIJIAN, CHUKUDANLEIXING, SHIFOUPEISONG, PEISONGSHIJIAN, PEISONGYUANSN, "
            "SHOUFEIDANJUHAO, BINGRENSN, XM, XB, CHUKUPICIHAO) VALUES (:DJH, FUN_GENUUID_D(), "
            "FUN_NOW(), :CZY, FUN_NOW(), :LX, :SFPS, :PSSJ, :PSY, -1, :BRSN, :XM, :XB, :PICI)"));
        billHead = c.prepare(QStringLiteral(
            "INSERT INTO G_AE23_A1 (SHOUFEIDANPICIHAO, SHOUFEIDANJUHAO, SHOUFEIYUANSN, SHOUFEISHIJIAN, "
            "R_GUID, R_LASTMODIFYTIME, BINGRENSN, XM, XB, FUKUAN_A1, FUKUAN_A2, XJ_A1K1, XJ_A1K2, XJ_A1K3, "
            "XJ_A1K4, XJ_A2K1, XJ_A2K2, XJ_A2K3, XJ_A2K3_INIT, XJ_A2K4, YISHENGSN, KESHISN, BZXX, "
            "YAOPINCAILIAOCHUKU, SHOUFEIFANGSHI, MENZHENZHENDUAN, ICDBIANMA) VALUES (:SHOUFEIDANPICIHAO, "
            ":SHOUFEIDANJUHAO, :SHOUFEIYUANSN, FUN_NOW(), FUN_GENUUID_D(), FUN_NOW(), :BINGRENSN, :XM, :XB, "
            ":FUKUAN_A1, :FUKUAN_A2, :XJ_A1K1, :XJ_A1K2, :XJ_A1K3, 0, :XJ_A2K1, :XJ_A2K2, :XJ_A2K3, "
            ":XJ_A2K3_INIT, 0, :YISHENGSN, :KESHISN, :BZXX, :YAOPINCAILIAOCHUKU, :SHOUFEIFANGSHI, "
            ":MENZHENZHENDUAN, :ICDBIANMA)"));
        billLine = c.prepare(QStringLiteral(
            "INSERT INTO G_AE23_A2 (SHOUFEIDANJUHAO, MINGXIJILUSN, MLSN, MC, GG, DW, "
            "SL, DJ_K1, DJ_K2, YPSFJY, YBLB, R_GUID, R_LASTMODIFYTIME) VALUES "
            "(:SHOUFEIDANJUHAO, NEXT VALUE FOR SEQ_KB02, :MLSN, :MC, :GG, :DW, :SL, :DJ_K1, "
            ":DJ_K2, :YPSFJY, :YBLB, FUN_GENUUID_D(), FUN_NOW())"));
        linkIssue = c.prepare(QStringLiteral("UPDATE G_KC_C1 SET SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO, "
                                             "R_LASTMODIFYTIME = FUN_NOW() WHERE CHUKUDANJUHAO = :CHUKUDANJUHAO"));
        serverTime = c.prepare(QStringLiteral("EXECUTE PROCEDURE PROCE03"));
        memberStart = c.prepare(QStringLiteral("SELECT DANGQIANJIFENKAISHISHIJIAN FROM G_JCXXB_A3 WHERE AAC001 = "
                                               ":AAC001 AND HUIYUANZHUANGTAI = TRUE"));

        receiptHead = c.prepare(QStringLiteral("INSERT INTO G_KC_R1 (RUKUDANJUHAO, R_GUID, R_LASTMODIFYTIME, "
                                               "CAOZUOYUANSN, RUKUSHIJIAN, GONGHUOSHANGSN, RUKUDANLEIXING, "
                                               "DENGJISHIJIAN) VALUES (:DJH, FUN_GENUUID_D(), FUN_NOW(), :CZY, "
                                               ":RKSJ, :GHS, :LX, FUN_NOW())"));
        receiptLine = c.prepare(QStringLiteral(
            "INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, GG, DW, RUKUSHULIANG, "
            "SHENGYUSHULIANG, JJ, SJ, CHANPINPIHAO, SHENGCHANRIQI, YOUXIAORIQI, R_GUID, "
            "R_LASTMODIFYTIME) VALUES (:SN, :DJH, :MLSN, :MC, :GG, :DW, :RKSL, :SYSL, :JJ, "
            ":SJ, :PH, :SCRQ, :YXRQ, FUN_GENUUID_D(), FUN_NOW())"));
        moveStock = c.prepare(QStringLiteral("UPDATE G_3MMX SET R_LASTMODIFYTIME = FUN_NOW(), KCSL = COALESCE(KCSL, "
                                             "0) + :D WHERE MLSN = :MLSN"));
        storedCodes = c.prepare(QStringLiteral(
            "SELECT MINGXIJILUSN, ZHUISUMA, SHIFOUSHIYONG FROM G_KC_R3 WHERE RUKU_MINGXIJILUSN = :RKSN"));
        insertCode = c.prepare(QStringLiteral("INSERT INTO G_KC_R3 (MINGXIJILUSN, R_GUID, R_LASTMODIFYTIME, "
                                              "RUKU_MINGXIJILUSN, MLSN, ZHUISUMA, SHIFOUSHIYONG, SHIFOUCHAILING) "
                                              "VALUES (NEXT VALUE FOR SEQ_KB02, FUN_GENUUID_D(), FUN_NOW(), :RKSN, "
                                              ":MLSN, :ZSM, FALSE, FALSE)"));
    }
};

void bareBill(fb::Connection &c, BareStatements &s)
{
    c.startTransaction();
    try {
        const fb::DataSet keys = s.billKeys->executeQuery();
        const qint64 djh = keys.value(0, 0).toLongLong();
        const qint64 lastKb01 = keys.value(0, 1).toLongLong(); // bill batch, issue batch, issue number
        const qint64 pici = lastKb01 - 2, issuePici = lastKb01 - 1, issueNo = lastKb01;
        TShouFeiDanJuMingXiList lines;
        for (qint64 m = 1; m <= kBillLines; ++m)
            lines << billLine(djh, -1, m);
        const _TShouFeiDanJuTempRec h = billHeader(djh, pici, lines);
        s.serverTime->execute(); // the dispatch time the issue records
        for (int i = 0; i < 64; ++i)
            s.batches->setParam(i, i < kBillLines ? qint64(i + 1) : qint64(-1));
        const fb::DataSet rows = s.batches->executeQuery();
        int r = 0;
        for (const _TShouFeiDanJuMingXiTempRec &line : lines) {
            qint64 need = line.SL;
            for (; r < rows.rowCount() && need > 0; ++r) {
                const qint64 id = rows.value(r, 0).toLongLong();
                const qint64 left = rows.value(r, 2).toLongLong();
                const qint64 take = std::min(left, need);
                bindAll(*s.decrement, {take, id, left});
                if (s.decrement->execute() != 1)
                    throw std::runtime_error("batch changed");
                need -= take;
                bindAll(*s.issueLine, {issueNo, line.MLSN, line.MC, line.GG, line.DW, take,
                                       dec(Decimal::of("2.333")), rows.value(r, 3), id, false, line.YBLB});
                s.issueLine->execute();
            }
            bindAll(*s.stockCount, {line.SL, line.MLSN});
            s.stockCount->execute();
        }
        bindAll(*s.issueHead, {issueNo, qint64(1), QStringLiteral("前台划价销售"), true, QDateTime::currentDateTime(), qint64(1),
                               kPatient, h.XM, h.XB, issuePici});
        s.issueHead->execute();

        bindAll(*s.billHead, {h.SHOUFEIDANPICIHAO, h.SHOUFEIDANJUHAO, h.SHOUFEIYUANSN, h.BINGRENSN, h.XM, h.XB,
                              h.FUKUAN_A1, h.FUKUAN_A2, dec(h.XJ_A1K1), dec(h.XJ_A1K2), dec(h.XJ_A1K3),
                              dec(h.XJ_A2K1), dec(h.XJ_A2K2), dec(h.XJ_A2K3), dec(h.XJ_A2K3), h.YISHENGSN, h.KESHISN,
                              h.BZXX, h.YAOPINCAILIAOCHUKU, h.SHOUFEIFANGSHI, h.MENZHENZHENDUAN, h.ICDBIANMA});
        s.billHead->execute();
        for (const _TShouFeiDanJuMingXiTempRec &l : lines) {
            bindAll(*s.billLine, {l.SHOUFEIDANJUHAO, l.MLSN, l.MC, l.GG, l.DW, l.SL, dec(l.DJ_K1), dec(l.DJ_K2),
                                  l.YPSFJY, l.YBLB});
            s.billLine->execute();
        }
        bindAll(*s.linkIssue, {djh, issueNo});
        s.linkIssue->execute();
        bindAll(*s.memberStart, {kPatient});
        s.memberStart->executeQuery();
        c.commit();
    } catch (...) {
        c.rollback();
        throw;
    }
}

void bareReceipt(fb::Connection &c, BareStatements &s, int round)
{
    const QString itemGg = QStringLiteral("0.25g*24"), itemDw = QStringLiteral("盒");
    const QString batchNo = QStringLiteral("B%1").arg(round);
    c.startTransaction();
    try {
        const fb::DataSet keys = s.receiptKeys->executeQuery();
        const qint64 djh = keys.value(0, 0).toLongLong();
        std::vector<qint64> ids(kReceiptLines);
        for (int i = 0; i < kReceiptLines; ++i)
            ids[i] = keys.value(0, 1).toLongLong() - kReceiptLines + 1 + i;
        bindAll(*s.receiptHead, {djh, qint64(1), QDateTime(QDate(2025, 3, 1), QTime(9, 0)), qint64(7),
                                 QStringLiteral("采购入库")});
        s.receiptHead->execute();
        for (int i = 0; i < kReceiptLines; ++i) {
            const qint64 m = kReceiptItemBase + i;
            bindAll(*s.receiptLine, {ids[i], djh, m, itemName(m), itemGg, itemDw, qint64(100), qint64(100),
                                     dec(Decimal::of("1.5")), dec(Decimal::of("2.5")), batchNo, QDate(2024, 1, 1),
                                     QDate(2027, 1, 1)});
            s.receiptLine->execute();
            bindAll(*s.moveStock, {qint64(100), m});
            s.moveStock->execute();
        }
        for (int i = 0; i < kReceiptLines; ++i) {
            const qint64 m = kReceiptItemBase + i;
            bindAll(*s.storedCodes, {ids[i]});
            s.storedCodes->executeQuery();
            for (int k = 0; k < kCodesPerLine; ++k) {
                bindAll(*s.insertCode, {ids[i], m, traceCode(ids[i], k)});
                s.insertCode->execute();
            }
        }
        c.commit();
    } catch (...) {
        c.rollback();
        throw;
    }
}

// ---- timing ----

using Clock = std::chrono::steady_clock;

// CPU time of this thread: the embedded engine runs each request in the calling thread, so
// this is the work of both our code and the engine, without the waits for the disk that make
// wall time jump on a busy machine.
qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The loopback server's process (0 embedded, or when its pid file is not there).
qint64 g_serverPid = 0;

// User and system CPU of the server's process so far, -1 when it cannot be read. The kernel
// counts it in clock ticks (10 ms): a few bills sum to a fair figure, one bill does not.
qint64 serverCpuNs()
{
    if (g_serverPid <= 0)
        return -1;
    QFile f(QStringLiteral("/proc/%1/stat").arg(g_serverPid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    // the fields after the command's name, which is in parentheses and may hold spaces; the
    // state comes first, utime and stime are the 12th and 13th
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const qint64 ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    return ticks * (1000000000 / sysconf(_SC_CLK_TCK));
}

struct UnitTime {
    double wallNs = 0;
    double cpuNs = 0;
    double serverCpuNs = -1; // the server's, when it is known
};

// Per-unit times of the bare runs, for the module runs that follow them.
std::map<std::string, UnitTime> g_bare;

// Runs `unit` once per iteration (after one untimed warm-up, so first prepares and a cold
// cache count on neither side), with `between` untimed before each. Returns the time per unit.
UnitTime timeUnits(benchmark::State &state, const std::function<void()> &unit, const std::function<void()> &between)
{
    between();
    unit();
    Clock::duration wall{};
    qint64 cpu = 0;
    qint64 serverCpu = 0;
    bool serverKnown = g_serverPid > 0;
    for (auto _ : state) {
        state.PauseTiming();
        between();
        state.ResumeTiming();
        const qint64 s0 = serverCpuNs();
        const auto t0 = Clock::now();
        const qint64 c0 = threadCpuNs();
        unit();
        cpu += threadCpuNs() - c0;
        wall += Clock::now() - t0;
        const qint64 s1 = serverCpuNs();
        serverKnown = serverKnown && s0 >= 0 && s1 >= 0;
        serverCpu += s1 - s0;
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    return {double(std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count()) / n, double(cpu) / n,
            serverKnown ? double(serverCpu) / n : -1};
}

qint64 countOf(fb::Connection &c, const char *sql)
{
    return c.query(QString::fromLatin1(sql)).value(0, 0).toLongLong();
}

// Both sides must leave the same rows behind, or the ratio compares different work.
void fail(benchmark::State &state, const std::string &why)
{
    g_failed = true;
    state.SkipWithError(why.c_str());
}

void checkRows(benchmark::State &state, fb::Connection &c, const char *sql, qint64 expected)
{
    const qint64 got = countOf(c, sql);
    if (got != expected)
        fail(state, QStringLiteral("%1: %2 rows, expected %3").arg(QString::fromLatin1(sql)).arg(got).arg(expected)
                        .toStdString());
}

void report(benchmark::State &state, const std::string &key, bool bare, const UnitTime &t, const char *unitName)
{
    state.counters[std::string("ms/") + unitName] = t.wallNs / 1e6;
    state.counters[std::string("cpu_ms/") + unitName] = t.cpuNs / 1e6;
    if (t.serverCpuNs >= 0)
        state.counters[std::string("server_cpu_ms/") + unitName] = t.serverCpuNs / 1e6;
    if (bare) {
        g_bare[key] = t;
    } else if (g_bare.count(key) && g_bare[key].wallNs > 0 && g_bare[key].cpuNs > 0) {
        state.counters["ratio_vs_bare"] = t.wallNs / g_bare[key].wallNs;
        state.counters["cpu_ratio_vs_bare"] = t.cpuNs / g_bare[key].cpuNs;
    }
}

// ---- the sum tables ----

// Every user trigger that keeps a sum table, by name, with whether it is active: the day sums'
// and, as they are added, the month sums'.
std::vector<std::pair<QString, bool>> sumTriggers(fb::Connection &c)
{
    const fb::DataSet rows = c.query(QStringLiteral(
        "SELECT TRIM(RDB$TRIGGER_NAME), COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM RDB$TRIGGERS "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
    std::vector<std::pair<QString, bool>> triggers;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString name = rows.value(r, 0).toString();
        if (name.contains(QLatin1String("_RI_MX_")) || name.contains(QLatin1String("_YUE_MX_")))
            triggers.emplace_back(name, rows.value(r, 1).toInt() == 0);
    }
    return triggers;
}

// The tables those triggers keep, by the same names.
QStringList sumTables(fb::Connection &c)
{
    const fb::DataSet rows = c.query(QStringLiteral(
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
    QStringList tables;
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString name = rows.value(r, 0).toString();
        if (name.endsWith(QLatin1String("_RI_MX")) || name.endsWith(QLatin1String("_YUE_MX")))
            tables << name;
    }
    return tables;
}

QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QByteArray rowCountSql(const QString &table) { return "SELECT COUNT(*) FROM " + quotedName(table).toLatin1(); }

// Makes every sum trigger of the database inactive (not timed); throws when one stays active.
void deactivateSumTriggers(const QString &path)
{
    {
        fb::Connection c;
        c.open(paramsFor(path));
        for (const auto &t : sumTriggers(c))
            c.executeImmediate(QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(quotedName(t.first)));
    }
    fb::Connection c;
    c.open(paramsFor(path));
    for (const auto &t : sumTriggers(c))
        if (t.second)
            throw std::runtime_error(("trigger still active: " + t.first).toStdString());
}

// ---- the benchmarks ----

// The bill's database: the template with the items, batches and history the bills draw on.
QString billDatabase(const char *name)
{
    const QString path = freshDatabase(name);
    fb::Connection c;
    c.open(paramsFor(path));
    addChargeFixture(c);
    addBackground(c);
    return path;
}

// The same database once more under another name (closed, not timed).
QString copyOf(const QString &from, const char *name)
{
    const QString path = QDir(g_dir).filePath(QString::fromLatin1(name) + QStringLiteral(".fdb"));
    QFile::remove(path);
    if (!QFile::copy(from, path))
        throw std::runtime_error("cannot copy the bill database");
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// What the bills must have left behind, on either side.
void checkBills(benchmark::State &state, fb::Connection &c, qint64 bills)
{
    checkRows(state, c, "SELECT COUNT(*) FROM G_AE23_A2", bills * kBillLines);
    checkRows(state, c, "SELECT COUNT(*) FROM G_KC_C2 WHERE CHUKUDANJUHAO < 900000000",
              bills * kBillLines * kBatchesPerLine);
    checkRows(state, c, "SELECT COUNT(*) FROM G_KC_C1 WHERE SHOUFEIDANJUHAO > 0", bills);
}

void chargeBill(benchmark::State &state, bool bare)
{
    try {
        const QString path = billDatabase(bare ? "bill_bare" : "bill_module");
        UnitTime ns;
        if (bare) {
            fb::Connection c;
            c.open(paramsFor(path));
            BareStatements s(c);
            ns = timeUnits(state, [&] { bareBill(c, s); }, [&] { refillBatches(c); });
        } else {
            TMyDataModule dm;
            dm.Connect(paramsFor(path));
            SetMyDataModule(&dm);
            WindowBill w;
            ns = timeUnits(state, [&] { moduleBill(w); }, [&] {
                refillBatches(dm.FDConnection_MainFireBird());
                prepareWindowBill(dm, w);
            });
            SetMyDataModule(nullptr);
        }
        fb::Connection c;
        c.open(paramsFor(path));
        checkBills(state, c, state.iterations() + 1);
        report(state, "bill", bare, ns, "bill");
    } catch (const std::exception &e) {
        fail(state, e.what());
    }
}

// One workstation's cashier on one copy.
struct Desk {
    TMyDataModule dm;
    WindowBill w;
    Clock::duration wall{};
    qint64 cpu = 0, serverCpu = 0;
    bool serverKnown = g_serverPid > 0;

    explicit Desk(const QString &path) { dm.Connect(paramsFor(path)); }
    void prepare()
    {
        SetMyDataModule(&dm);
        refillBatches(dm.FDConnection_MainFireBird());
        prepareWindowBill(dm, w);
    }
    void bill(bool timed)
    {
        SetMyDataModule(&dm);
        const qint64 s0 = serverCpuNs();
        const auto t0 = Clock::now();
        const qint64 c0 = threadCpuNs();
        moduleBill(w);
        const qint64 c1 = threadCpuNs();
        const auto t1 = Clock::now();
        const qint64 s1 = serverCpuNs();
        if (timed) {
            cpu += c1 - c0;
            wall += t1 - t0;
            serverKnown = serverKnown && s0 >= 0 && s1 >= 0;
            serverCpu += s1 - s0;
        }
    }
    UnitTime perBill(benchmark::IterationCount n) const
    {
        const double d = double(std::max<benchmark::IterationCount>(n, 1));
        return {double(std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count()) / d, double(cpu) / d,
                serverKnown ? double(serverCpu) / d : -1};
    }
};

// The cashier's bill with the sum triggers active or inactive. A machine shared with other work
// runs a quarter slower or faster from one half-minute to the next, more than the triggers cost,
// so the two sides are never timed one after the other: each case bills on both copies in turn,
// bill by bill (which goes first alternates), times its own side as the benchmark's figure and
// the other beside it, and the share comes from these pairs.
void chargeBillSums(benchmark::State &state, bool active)
{
    try {
        const QString base = billDatabase(active ? "bill_sums_active" : "bill_sums_inactive");
        const QString off = copyOf(base, active ? "bill_sums_active_off" : "bill_sums_inactive_off");
        deactivateSumTriggers(off);
        {
            // the sums this pair measures must really be kept on the other side
            fb::Connection c;
            c.open(paramsFor(base));
            const auto triggers = sumTriggers(c);
            if (triggers.empty())
                throw std::runtime_error("no sum triggers found");
            for (const auto &t : triggers)
                if (!t.second)
                    throw std::runtime_error(("sum trigger inactive: " + t.first).toStdString());
        }
        UnitTime own, other;
        {
            Desk on(base), inactive(off);
            Desk &mine = active ? on : inactive, &theirs = active ? inactive : on;
            // one untimed bill on each first, as timeUnits does
            for (Desk *d : {&mine, &theirs}) {
                d->prepare();
                d->bill(false);
            }
            bool theirsFirst = false;
            for (auto _ : state) {
                state.PauseTiming();
                mine.prepare();
                theirs.prepare();
                if (theirsFirst)
                    theirs.bill(true);
                state.ResumeTiming();
                mine.bill(true);
                state.PauseTiming();
                if (!theirsFirst)
                    theirs.bill(true);
                theirsFirst = !theirsFirst;
                state.ResumeTiming();
            }
            SetMyDataModule(nullptr);
            own = mine.perBill(state.iterations());
            other = theirs.perBill(state.iterations());
        }
        const qint64 bills = state.iterations() + 1;
        for (const QString &path : {base, off}) {
            fb::Connection c;
            c.open(paramsFor(path));
            checkBills(state, c, bills);
            if (path == off) {
                for (const QString &table : sumTables(c))
                    checkRows(state, c, rowCountSql(table).constData(), 0);
            } else {
                // every line counted once on its day, and the month sums (when there are any) kept too
                checkRows(state, c, "SELECT COALESCE(SUM(KDCS), 0) FROM G_AE23_RI_MX", bills * kBillLines);
                checkRows(state, c, "SELECT COALESCE(SUM(HANGSHU), 0) FROM G_KC_C2_RI_MX",
                          bills * kBillLines * kBatchesPerLine);
                for (const QString &table : sumTables(c))
                    if (countOf(c, rowCountSql(table).constData()) == 0)
                        fail(state, ("no sum rows in " + table).toStdString());
            }
        }
        report(state, "bill", false, own, "bill");
        if (active) {
            const UnitTime &on = own, &offTime = other;
            if (offTime.wallNs > 0)
                state.counters["sums_share"] = (on.wallNs - offTime.wallNs) / offTime.wallNs;
            // through the server most of the work is the server's
            const auto cpu = [](const UnitTime &t) { return t.cpuNs + std::max(0.0, t.serverCpuNs); };
            if (cpu(offTime) > 0)
                state.counters["cpu_sums_share"] = (cpu(on) - cpu(offTime)) / cpu(offTime);
        }
    } catch (const std::exception &e) {
        fail(state, e.what());
    }
}

void receipt(benchmark::State &state, bool bare)
{
    try {
        const QString path = freshDatabase(bare ? "receipt_bare" : "receipt_module");
        UnitTime ns;
        int round = 0;
        {
            fb::Connection c;
            c.open(paramsFor(path));
            addReceiptFixture(c);
        }
        if (bare) {
            fb::Connection c;
            c.open(paramsFor(path));
            BareStatements s(c);
            ns = timeUnits(state, [&] { bareReceipt(c, s, ++round); }, [] {});
        } else {
            TMyDataModule dm;
            dm.Connect(paramsFor(path));
            ns = timeUnits(state, [&] { moduleReceipt(dm, ++round); }, [] {});
        }
        fb::Connection c;
        c.open(paramsFor(path));
        const qint64 receipts = state.iterations() + 1;
        checkRows(state, c, "SELECT COUNT(*) FROM G_KC_R2", receipts * kReceiptLines);
        checkRows(state, c, "SELECT COUNT(*) FROM G_KC_R3", receipts * kReceiptLines * kCodesPerLine);
        report(state, "receipt", bare, ns, "receipt");
    } catch (const std::exception &e) {
        fail(state, e.what());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int server = 0;
    std::vector<char *> rest = benchsupport::Options(argc, argv)
        .number("bills", g_bills, 1)
        .number("batches", g_batches, 0)
        .number("issuelines", g_issueLines, 0)
        .number("receipts", g_receipts, 1)
        .number("server", server, 0)
        .rest();
    QTemporaryDir dir;
    fb::setEmbeddedLockFolder(dir.filePath(QStringLiteral("lock")));
    g_dir = dir.path();
    std::unique_ptr<QTemporaryDir> serverDir;
    if (server > 0) {
        g_server = true;
        serverDir = benchsupport::serverFolder("bench_charge_bill");
        if (!serverDir)
            return 1;
        g_dir = serverDir->path();
        QFile pid(QDir(qEnvironmentVariable("CLINIC_TEST_FB_DIR")).filePath(QStringLiteral("../pid")));
        if (pid.open(QIODevice::ReadOnly))
            g_serverPid = pid.readAll().trimmed().toLongLong();
    }
    g_template = qEnvironmentVariable("CLINIC_TEST_TEMPLATE_DB");
    if (g_template.isEmpty() || !QFile::exists(g_template)) {
        g_template = QDir(g_dir).filePath(QStringLiteral("template.fdb"));
        try {
            clinicdb::createClinicDatabase(paramsFor(g_template));
        } catch (const std::exception &e) {
            fprintf(stderr, "cannot create the clinic database: %s\n", e.what());
            return 1;
        }
    }
    // bare first: the module's line divides by the bare figure measured just before it
    benchmark::RegisterBenchmark("charge_bill_50x3/bare_sql", chargeBill, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(g_bills);
    benchmark::RegisterBenchmark("charge_bill_50x3/data_module", chargeBill, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(g_bills);
    benchmark::RegisterBenchmark("charge_bill_50x3/data_module_sums_inactive", chargeBillSums, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(g_bills);
    benchmark::RegisterBenchmark("charge_bill_50x3/data_module_sums_active", chargeBillSums, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(g_bills);
    benchmark::RegisterBenchmark("receipt_200x20/bare_sql", receipt, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(g_receipts);
    benchmark::RegisterBenchmark("receipt_200x20/data_module", receipt, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(g_receipts);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
