// Drug trace codes: the codes of each batch at receipt, and the codes issued with issue lines.
// A code is trimmed once, where it enters, so that every later lookup by (item, code) finds it.
#include "UMainDataModule.h"
#include "UMainDataModule_StockCommon.h"
#include "core/UzqkFunPack_Text.h"
#include "data/fb/FbError.h"
#include "data/UMainDataModule_Records_Stock.h"

#include <QSet>

using namespace stockops;

namespace {

// The trace-code list as captured: codes trimmed, empty ones and repeats dropped (first
// occurrence kept). A damaged list throws, so it changes nothing.
QStringList decodeCodeList(const QString &encoded)
{
    QStringList pieces;
    if (TzqkFunPack_Text::_Base64StrToStrArr(encoded, pieces) < 0)
        throw OperationError(QStringLiteral("追溯码列表格式错误"));
    QStringList codes;
    QSet<QString> seen;
    for (const QString &piece : pieces) {
        const QString code = piece.trimmed();
        if (code.isEmpty() || seen.contains(code))
            continue;
        seen.insert(code);
        codes << code;
    }
    return codes;
}

// Refuses a code that a batch holds in stock, naming that batch.
void refuseCodeInStock(TMyDataModule &dm, const QString &code)
{
    const fb::DataSet elsewhere =
        dm.Query(QStringLiteral("SELECT FIRST 1 A.RUKU_MINGXIJILUSN, B.MC, B.CHANPINPIHAO FROM G_KC_R3 A "
                                "LEFT JOIN G_KC_R2 B ON B.MINGXIJILUSN = A.RUKU_MINGXIJILUSN WHERE A.ZHUISUMA = :ZSM "
                                "AND NOT A.SHIFOUSHIYONG"),
                 {{"ZSM", code}});
    if (elsewhere.rowCount() > 0)
        throw OperationError(
            QStringLiteral("追溯码 %1 已在库存中: 品目 %2 批号 %3 (入库明细记录号 %4),一物一码不允许重复入库")
                .arg(code, elsewhere.value(0, 1).toString().trimmed(), elsewhere.value(0, 2).toString().trimmed(),
                     elsewhere.value(0, 0).toString()));
}

// The issued codes are written and marked a block at a time: a few statements per document
// instead of several per code, each round trip to a server counting.
constexpr int kCodeBlock = 32;  // rows of one INSERT, 8 parameters each
constexpr int kPairBlock = 64;  // (item, code) pairs of one read or flag update

// One block of issued-code rows in one INSERT: the rows as selected constants, padded to a few
// fixed lengths with rows of no code, which are left out.
void insertIssuedCodes(TMyDataModule &dm, const QList<_ZhuiSuMaChuKuMingXiRec> &rows)
{
    const int len = paddedLength(int(rows.size()));
    QStringList selects;
    fb::Params p;
    for (int i = 0; i < len; ++i) {
        selects << QStringLiteral("SELECT %1 AS N, CAST(:SFCKD%1 AS BOOLEAN) AS SFCKD, CAST(:CKSN%1 AS BIGINT) AS CKSN, "
                                  "CAST(:CKDJH%1 AS BIGINT) AS CKDJH, CAST(:SFSN%1 AS BIGINT) AS SFSN, "
                                  "CAST(:SFDJH%1 AS BIGINT) AS SFDJH, CAST(:MLSN%1 AS BIGINT) AS MLSN, "
                                  "CAST(:ZSM%1 AS VARCHAR(200)) AS ZSM, CAST(:SFCL%1 AS BOOLEAN) AS SFCL FROM RDB$DATABASE")
                       .arg(i);
        const QString n = QString::number(i);
        const bool real = i < rows.size();
        const _ZhuiSuMaChuKuMingXiRec r = real ? rows.at(i) : _ZhuiSuMaChuKuMingXiRec();
        p.insert(QStringLiteral("SFCKD") + n, r.SHIFOUCHUKUDAN);
        p.insert(QStringLiteral("CKSN") + n, r.CHUKU_MINGXIJILUSN);
        p.insert(QStringLiteral("CKDJH") + n, r.CHUKU_DANJUHAO);
        p.insert(QStringLiteral("SFSN") + n, r.SHOUFEI_MINGXIJILUSN);
        p.insert(QStringLiteral("SFDJH") + n, r.SHOUFEI_DANJUHAO);
        p.insert(QStringLiteral("MLSN") + n, r.MLSN);
        p.insert(QStringLiteral("ZSM") + n, real ? QVariant(r.ZHUISUMA.trimmed()) : QVariant());
        p.insert(QStringLiteral("SFCL") + n, r.SHIFOUCHAILING);
    }
    dm.Execute(QStringLiteral("INSERT INTO G_KC_C3 (MINGXIJILUSN, R_GUID, R_LASTMODIFYTIME, SHIFOUCHUKUDAN, "
                              "CHUKU_MINGXIJILUSN, CHUKU_DANJUHAO, SHOUFEI_MINGXIJILUSN, SHOUFEI_DANJUHAO, MLSN, ZHUISUMA, "
                              "SHIFOUCHAILING) SELECT NEXT VALUE FOR SEQ_KB02, FUN_GENUUID_D(), FUN_NOW(), X.SFCKD, X.CKSN, "
                              "X.CKDJH, X.SFSN, X.SFDJH, X.MLSN, X.ZSM, X.SFCL FROM (%1) X WHERE X.ZSM IS NOT NULL "
                              "ORDER BY X.N")
                   .arg(selects.join(QStringLiteral(" UNION ALL "))),
               p);
}

struct CodePair {
    qint64 mlsn;
    QString code;
    bool operator==(const CodePair &o) const { return mlsn == o.mlsn && code == o.code; }
};
inline size_t qHash(const CodePair &c, size_t seed = 0) { return ::qHash(c.code, seed) ^ ::qHash(c.mlsn, seed); }

// "The row's code is one of the pairs' and its item the pair's": the code list finds the rows by
// the code index, the pairs keep each code to its own item. Padded with pairs that match nothing.
QString pairCondition(const QList<CodePair> &pairs, fb::Params &p)
{
    const int len = paddedLength(int(pairs.size()));
    QStringList codes, both;
    for (int i = 0; i < len; ++i) {
        const bool real = i < pairs.size();
        p.insert(QStringLiteral("Z%1").arg(i), real ? pairs.at(i).code : QString());
        p.insert(QStringLiteral("M%1").arg(i), real ? pairs.at(i).mlsn : qint64(-1));
        codes << QStringLiteral(":Z%1").arg(i);
        both << QStringLiteral("(ZHUISUMA = :Z%1 AND MLSN = :M%1)").arg(i);
    }
    return QStringLiteral("ZHUISUMA IN (%1) AND (%2)").arg(codes.join(QLatin1Char(',')), both.join(QStringLiteral(" OR ")));
}

// Runs `sql` (with %1 for the pair condition) over `pairs` a block at a time; the rows changed.
qint64 executeOverPairs(TMyDataModule &dm, const QString &sql, const QList<CodePair> &pairs)
{
    qint64 rows = 0;
    for (int from = 0; from < pairs.size(); from += kPairBlock) {
        fb::Params p;
        const QString where = pairCondition(pairs.mid(from, kPairBlock), p);
        rows += dm.Execute(sql.arg(where), p);
    }
    return rows;
}

const QString kSplitSql = QStringLiteral(
    "UPDATE G_KC_R3 SET R_LASTMODIFYTIME = FUN_NOW(), SHIFOUCHAILING = TRUE WHERE SHIFOUSHIYONG AND ZHUISUMA = :ZSM "
    "AND MLSN = :MLSN");
const QString kFirstSql = QStringLiteral(
    "UPDATE G_KC_R3 SET R_LASTMODIFYTIME = FUN_NOW(), SHIFOUSHIYONG = TRUE WHERE NOT SHIFOUSHIYONG AND ZHUISUMA = :ZSM "
    "AND MLSN = :MLSN");

// Marks the received packs of the issued codes: a pack issued for the first time as used, one
// issued before (or twice in this list) as split. The received rows are read once; the packs
// issued first are marked in one statement at one savepoint, and should another workstation
// hold or have just taken one of them, those codes go one at a time as a single code does.
void markIssuedCodes(TMyDataModule &dm, const QList<_ZhuiSuMaChuKuMingXiRec> &rows)
{
    QList<CodePair> pairs;
    QSet<CodePair> seen, twice;
    for (const _ZhuiSuMaChuKuMingXiRec &r : rows) {
        const CodePair c{r.MLSN, r.ZHUISUMA.trimmed()};
        if (seen.contains(c))
            twice.insert(c);
        else
            pairs << c;
        seen.insert(c);
    }
    QSet<CodePair> used, unused;
    for (int from = 0; from < pairs.size(); from += kPairBlock) {
        fb::Params p;
        const QString where = pairCondition(pairs.mid(from, kPairBlock), p);
        const fb::DataSet ds =
            dm.Query(QStringLiteral("SELECT MLSN, ZHUISUMA, SHIFOUSHIYONG FROM G_KC_R3 WHERE %1").arg(where), p);
        for (int r = 0; r < ds.rowCount(); ++r)
            (ds.value(r, 2).toBool() ? used : unused).insert({ds.value(r, 0).toLongLong(), ds.value(r, 1).toString()});
    }
    QList<CodePair> first, split;
    for (const CodePair &c : std::as_const(pairs)) {
        // a pack issued before is split by this issue; one never received is marked split should
        // another workstation's first issue of it be in by now
        const bool issuedBefore = used.contains(c) || !unused.contains(c);
        (issuedBefore ? split : first) << c;
        if (!issuedBefore && twice.contains(c))
            split << c;
    }
    if (!first.isEmpty()) {
        const QString firstSet = QStringLiteral(
            "UPDATE G_KC_R3 SET R_LASTMODIFYTIME = FUN_NOW(), SHIFOUSHIYONG = TRUE WHERE NOT SHIFOUSHIYONG AND %1");
        fb::Connection &c = dm.FDConnection_MainFireBird();
        c.startTransaction();
        bool allMarked = false;
        try {
            allMarked = executeOverPairs(dm, firstSet, first) == first.size(); // one pack in stock per code
        } catch (const fb::Error &e) {
            if (!e.isLockConflict()) {
                c.rollback();
                throw;
            }
        }
        if (allMarked) {
            c.commit();
        } else {
            c.rollback();
            // a pack that another workstation is issuing at this moment holds its row: that
            // fails this issue as a conflict (never read as no row), and the issue, run again
            // from the start, finds the pack issued and marks it split
            for (const CodePair &f : std::as_const(first)) {
                const fb::Params p{{"ZSM", f.code}, {"MLSN", f.mlsn}};
                if (dm.Execute(kFirstSql, p) == 0)
                    dm.Execute(kSplitSql, p);
            }
        }
    }
    if (!split.isEmpty())
        executeOverPairs(dm, QStringLiteral("UPDATE G_KC_R3 SET R_LASTMODIFYTIME = FUN_NOW(), SHIFOUCHAILING = TRUE "
                                            "WHERE SHIFOUSHIYONG AND %1"),
                         split);
}

} // namespace

bool TMyDataModule::ZhuiSuMa_RuKuFuGaiDengJi(const TmyUserSecurityData &usd, bool shanchuyishiyong,
                                             const QList<_ZhuiSuMaRuKuMingXiRec> &zhuisuma_shujubiao)
{
    if (zhuisuma_shujubiao.isEmpty())
        return false;
    return RunOperation([&] {
        RequireRight(usd, Right::ReceiptCorrection);
        for (const _ZhuiSuMaRuKuMingXiRec &rec : zhuisuma_shujubiao) {
            const QStringList codes = decodeCodeList(rec.ZHUISUMA_BASE64);
            const QSet<QString> wanted(codes.cbegin(), codes.cend());
            const fb::DataSet stored = Query(
                QStringLiteral("SELECT MINGXIJILUSN, ZHUISUMA, SHIFOUSHIYONG FROM G_KC_R3 WHERE RUKU_MINGXIJILUSN = :RKSN"),
                {{"RKSN", rec.RUKU_MINGXIJILUSN}});
            QSet<QString> kept;
            for (int r = 0; r < stored.rowCount(); ++r) {
                const QString code = stored.value(r, 1).toString();
                if (wanted.contains(code)) {
                    kept.insert(code);
                    continue;
                }
                const bool used = stored.value(r, 2).toBool();
                if (used && !shanchuyishiyong) {
                    kept.insert(code);
                    continue;
                }
                // a code issued meanwhile at another workstation stays unless used ones may go
                Execute(shanchuyishiyong
                            ? QStringLiteral("DELETE FROM G_KC_R3 WHERE MINGXIJILUSN = :SN")
                            : QStringLiteral("DELETE FROM G_KC_R3 WHERE MINGXIJILUSN = :SN AND NOT SHIFOUSHIYONG"),
                        {{"SN", stored.value(r, 0)}});
            }
            for (const QString &code : codes) {
                if (kept.contains(code))
                    continue;
                // a pack in stock at another batch is refused by the unique key of the codes in
                // stock, whoever wrote it and whenever it committed; the catch names that batch
                try {
                    Execute(QStringLiteral("INSERT INTO G_KC_R3 (MINGXIJILUSN, R_GUID, R_LASTMODIFYTIME, "
                                           "RUKU_MINGXIJILUSN, MLSN, ZHUISUMA, SHIFOUSHIYONG, SHIFOUCHAILING) VALUES "
                                           "(NEXT VALUE FOR SEQ_KB02, FUN_GENUUID_D(), FUN_NOW(), :RKSN, :MLSN, :ZSM, "
                                           "FALSE, FALSE)"),
                            {{"RKSN", rec.RUKU_MINGXIJILUSN}, {"MLSN", rec.MLSN}, {"ZSM", code}});
                } catch (const fb::Error &e) {
                    if (e.gdsCode() != isc_no_dup && e.gdsCode() != isc_unique_key_violation)
                        throw;
                    refuseCodeInStock(*this, code);
                    throw OperationError(QStringLiteral("追溯码 %1 已在库存中,一物一码不允许重复入库").arg(code));
                }
            }
        }
    });
}

bool TMyDataModule::ZhuiSuMa_CheXiaoRuKuDengJi(const TmyUserSecurityData &usd,
                                               const QList<qint64> &rukumingxi_shujubiao)
{
    Q_UNUSED(usd)
    if (rukumingxi_shujubiao.isEmpty())
        return false;
    return RunOperation([&] {
        for (qint64 id : rukumingxi_shujubiao)
            Execute(QStringLiteral("DELETE FROM G_KC_R3 WHERE RUKU_MINGXIJILUSN = :RKSN"), {{"RKSN", id}});
    });
}

bool TMyDataModule::ZhuiSuMa_ChuKuDengJi(const TmyUserSecurityData &usd,
                                         const QList<_ZhuiSuMaChuKuMingXiRec> &zhuisuma_shujubiao)
{
    Q_UNUSED(usd)
    if (zhuisuma_shujubiao.isEmpty())
        return false;
    for (const _ZhuiSuMaChuKuMingXiRec &r : zhuisuma_shujubiao)
        if (r.ZHUISUMA.trimmed().isEmpty())
            return false;
    return RunOperation(RetryPolicy::onConflicts(), [&] {
        for (int from = 0; from < zhuisuma_shujubiao.size(); from += kCodeBlock)
            insertIssuedCodes(*this, zhuisuma_shujubiao.mid(from, kCodeBlock));
        markIssuedCodes(*this, zhuisuma_shujubiao);
    });
}

bool TMyDataModule::ZhuiSuMa_CheXiaoChuKuDengJi(const TmyUserSecurityData &usd, qint64 chukudanjuhao)
{
    Q_UNUSED(usd)
    return RunOperation([&] {
        const fb::Params key{{"CHUKU_DANJUHAO", chukudanjuhao}};
        const fb::DataSet issued = Query(
            QStringLiteral("SELECT MINGXIJILUSN, MLSN, ZHUISUMA FROM G_KC_C3 WHERE CHUKU_DANJUHAO = :CHUKU_DANJUHAO"),
            key);
        Execute(QStringLiteral("DELETE FROM G_KC_C3 WHERE CHUKU_DANJUHAO = :CHUKU_DANJUHAO"), key);
        // The pack returns to stock once: to its latest batch, and not while a batch received
        // since holds the same code in stock.
        for (int r = 0; r < issued.rowCount(); ++r)
            Execute(QStringLiteral("UPDATE G_KC_R3 R SET R.SHIFOUSHIYONG = FALSE, R.SHIFOUCHAILING = FALSE, "
                                   "R.R_LASTMODIFYTIME = FUN_NOW() WHERE R.MINGXIJILUSN = (SELECT MAX(X.MINGXIJILUSN) "
                                   "FROM G_KC_R3 X WHERE X.MLSN = :MLSN AND X.ZHUISUMA = :ZSM) AND R.SHIFOUSHIYONG "
                                   "AND NOT EXISTS (SELECT 1 FROM G_KC_C3 C WHERE C.MLSN = :MLSN AND C.ZHUISUMA = :ZSM) "
                                   "AND NOT EXISTS (SELECT 1 FROM G_KC_R3 O WHERE O.ZHUISUMA = :ZSM AND "
                                   "O.SHIFOUSHIYONG IS FALSE)"),
                    {{"MLSN", issued.value(r, 1)}, {"ZSM", issued.value(r, 2).toString().trimmed()}});
    });
}
