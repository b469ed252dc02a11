// Drug trace codes: the codes of each batch at receipt, and the codes issued with issue lines.
// A code is trimmed once, where it enters, so that every later lookup by (item, code) finds it.
#include "UMainDataModule.h"
#include "UMainDataModule_StockCommon.h"
#include "core/UzqkFunPack_Text.h"
#include "data/fb/FbError.h"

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

// Runs one guarded flag update at its own savepoint; a row another workstation holds counts as
// not changed.
qint64 updateFlagsAtSavepoint(TMyDataModule &dm, const QString &sql, const fb::Params &p)
{
    fb::Connection &c = dm.FDConnection_MainFireBird();
    c.startTransaction();
    try {
        const qint64 rows = dm.Execute(sql, p);
        c.commit();
        return rows;
    } catch (const fb::Error &e) {
        c.rollback();
        if (e.isLockConflict())
            return 0;
        throw;
    }
}

// Refuses a code that a batch other than `rukumingxi` holds in stock, naming that batch.
void refuseCodeInStock(TMyDataModule &dm, const QString &code, qint64 rukumingxi)
{
    const fb::DataSet elsewhere =
        dm.Query(QStringLiteral("SELECT FIRST 1 A.RUKU_MINGXIJILUSN, B.MC, B.CHANPINPIHAO FROM G_KC_R3 A "
                                "LEFT JOIN G_KC_R2 B ON B.MINGXIJILUSN = A.RUKU_MINGXIJILUSN WHERE A.ZHUISUMA = :ZSM "
                                "AND NOT A.SHIFOUSHIYONG AND A.RUKU_MINGXIJILUSN IS DISTINCT FROM :RKSN"),
                 {{"ZSM", code}, {"RKSN", rukumingxi}});
    if (elsewhere.rowCount() > 0)
        throw OperationError(
            QStringLiteral("追溯码 %1 已在库存中: 品目 %2 批号 %3 (入库明细记录号 %4),一物一码不允许重复入库")
                .arg(code, elsewhere.value(0, 1).toString().trimmed(), elsewhere.value(0, 2).toString().trimmed(),
                     elsewhere.value(0, 0).toString()));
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
                refuseCodeInStock(*this, code, rec.RUKU_MINGXIJILUSN);
                try {
                    Execute(QStringLiteral("INSERT INTO G_KC_R3 (MINGXIJILUSN, R_GUID, R_LASTMODIFYTIME, "
                                           "RUKU_MINGXIJILUSN, MLSN, ZHUISUMA, SHIFOUSHIYONG, SHIFOUCHAILING) VALUES "
                                           "(NEXT VALUE FOR SEQ_KB02, FUN_GENUUID_D(), FUN_NOW(), :RKSN, :MLSN, :ZSM, "
                                           "FALSE, FALSE)"),
                            {{"RKSN", rec.RUKU_MINGXIJILUSN}, {"MLSN", rec.MLSN}, {"ZSM", code}});
                } catch (const fb::Error &e) {
                    // another workstation recorded the code after the check above and committed
                    if (e.gdsCode() != isc_no_dup && e.gdsCode() != isc_unique_key_violation)
                        throw;
                    refuseCodeInStock(*this, code, -1);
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
    static const QString splitSql = QStringLiteral(
        "UPDATE G_KC_R3 SET R_LASTMODIFYTIME = FUN_NOW(), SHIFOUCHAILING = TRUE "
        "WHERE SHIFOUSHIYONG AND ZHUISUMA = :ZSM AND MLSN = :MLSN");
    static const QString firstSql = QStringLiteral(
        "UPDATE G_KC_R3 SET R_LASTMODIFYTIME = FUN_NOW(), SHIFOUSHIYONG = TRUE "
        "WHERE NOT SHIFOUSHIYONG AND ZHUISUMA = :ZSM AND MLSN = :MLSN");
    return RunOperation([&] {
        for (const _ZhuiSuMaChuKuMingXiRec &r : zhuisuma_shujubiao) {
            const QString code = r.ZHUISUMA.trimmed();
            Execute(QStringLiteral("INSERT INTO G_KC_C3 (MINGXIJILUSN, R_GUID, R_LASTMODIFYTIME, SHIFOUCHUKUDAN, "
                                   "CHUKU_MINGXIJILUSN, CHUKU_DANJUHAO, SHOUFEI_MINGXIJILUSN, SHOUFEI_DANJUHAO, MLSN, "
                                   "ZHUISUMA, SHIFOUCHAILING) VALUES (NEXT VALUE FOR SEQ_KB02, FUN_GENUUID_D(), "
                                   "FUN_NOW(), :SFCKD, :CKSN, :CKDJH, :SFSN, :SFDJH, :MLSN, :ZSM, :SFCL)"),
                    {{"SFCKD", r.SHIFOUCHUKUDAN},
                     {"CKSN", r.CHUKU_MINGXIJILUSN},
                     {"CKDJH", r.CHUKU_DANJUHAO},
                     {"SFSN", r.SHOUFEI_MINGXIJILUSN},
                     {"SFDJH", r.SHOUFEI_DANJUHAO},
                     {"MLSN", r.MLSN},
                     {"ZSM", code},
                     {"SFCL", r.SHIFOUCHAILING}});
            const fb::Params p{{"ZSM", code}, {"MLSN", r.MLSN}};
            if (Execute(splitSql, p) > 0)
                continue;
            // A first issue that another workstation is making at the same moment: once it is
            // in, this issue is the second one and marks the code split.
            if (updateFlagsAtSavepoint(*this, firstSql, p) == 0)
                Execute(splitSql, p);
        }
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
