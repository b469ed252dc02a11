// The goods issue by hand with its trace codes, and the cancellation of such a document.
#include "UMainDataModule_WuPinChuKuDengJi.h"
#include "UMainDataModule_StockCommon.h"
#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule_Records_Stock.h"

using namespace stockops;

namespace {
// Books a goods issue together with its trace codes in one transaction, and cancels a hand-booked
// issue document in another. Inside both, a thrown RollbackOnly ends the operation with nothing
// stored and its text as the reason. The refusal check depends just on the user, the document's
// time and type and the clock passed in, so it can be asked outside a transaction as well as
// inside the cancellation.
const QString kNoDocument = QStringLiteral("出库单不存在或已撤销");
} // namespace

const QStringList &WuPinChuKu_ShouDongLeiXing()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The texts are compared with the stored CHUKUDANLEIXING, so they must match it
    // character for character.
    static const QStringList types{QStringLiteral("供货商退货"), QStringLiteral("实物报损"),
                                   QStringLiteral("调拨出库")};
    return types;
}

bool WuPinChuKu_DengJiDaiZhuiSuMa(TMyDataModule &dm, const TmyUserSecurityData &usd, TWuPinChuKuDict &dict,
                                  const QString &leixing, const QString &kehumingcheng,
                                  const QHash<qint64, QStringList> &zhuisuma)
{
    if (dict.isEmpty())
        return false;
    // The issue re-keys its dictionary from batch id to issue line id, so it works on a copy and
    // the caller's entries survive a failure in the codes.
    TWuPinChuKuDict work = dict;
    bool issued = false;
    const bool ok = dm.RunOperation(RetryPolicy::itemQueue(), [&] {
        dm.RequireRight(usd, Right::Issue);
        const TValue now(dm.DBExecProc_GetDBServerDateTime());
        issued = dm.WuPinChuKu_DengJi_2(usd, work, leixing, TValue(qint64(-1)), TValue(kehumingcheng.trimmed()),
                                        TValue(QString()), TValue(usd.UserSN), now, true);
        if (!issued)
            throw RollbackOnly(QStringLiteral("库存不足"));
        // every code goes with the issue line taken from its batch
        QList<_ZhuiSuMaChuKuMingXiRec> codes;
        for (auto it = work.cbegin(); it != work.cend(); ++it) {
            const QStringList batchCodes = zhuisuma.value(it->RUKU_MINGXIJILUSN);
            for (const QString &code : batchCodes) {
                if (code.trimmed().isEmpty())
                    continue;
                _ZhuiSuMaChuKuMingXiRec r;
                r.SHIFOUCHUKUDAN = true;
                r.CHUKU_DANJUHAO = it->FH_ChuKuDanJuHao;
                r.CHUKU_MINGXIJILUSN = it.key();
                r.MLSN = it->MLSN;
                r.SHIFOUCHAILING = false;
                r.ZHUISUMA = code;
                codes << r;
            }
        }
        // An issue without any codes skips the registration and succeeds on its own.
        if (!codes.isEmpty() && !dm.ZhuiSuMa_ChuKuDengJi(usd, codes))
            throw RollbackOnly(QStringLiteral("追溯码登记失败"));
    });
    // A failed issue hands back the lines by batch with their outcome; a failed code record
    // leaves the caller's requests as they were.
    if (ok || !issued)
        dict = work;
    return ok;
}

QString WuPinChuKu_CheXiaoJuJue(const TmyUserSecurityData &usd, const QDateTime &huajiashijian,
                                const QString &leixing, const QDateTime &now)
{
    if (!usd.HasRight(Right::IssueCancel))
        return usd.NoPermitWarning(Right::IssueCancel);
    // With a limit of 3 a count of 3 days still passes and 4 is refused. A limit of 0 refuses even
    // a document issued today, which counts 1.
    const int limit = usd.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOCHUKUDAN;
    if (TzqkFunPack_Text::MyContainDays(huajiashijian, now) > limit)
        return QStringLiteral("这张出库单已经超过 %1 天,不允许撤销处理").arg(limit);
    if (!WuPinChuKu_ShouDongLeiXing().contains(leixing.trimmed()))
        return QStringLiteral("只允许供货商退货，实物报损，调拨出库 等出库可以撤销出库单。如果是前台收费出库，请撤销收费单，"
                              "即可同步撤销对应出库单!");
    return QString();
}

bool WuPinChuKu_ShouDongCheXiao(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 chukudanjuhao,
                                QString &error)
{
    error.clear();
    const bool ok = dm.RunOperation(RetryPolicy::itemQueue(),
        [&] {
            dm.RequireRight(usd, Right::IssueCancel);
            const fb::DataSet head = dm.Query(
                QStringLiteral("SELECT HUAJIASHIJIAN, CHUKUDANLEIXING, FUN_NOW() FROM G_KC_C1 WHERE CHUKUDANJUHAO = :DJH"),
                {{"DJH", chukudanjuhao}});
            if (head.rowCount() != 1)
                throw RollbackOnly(kNoDocument);
            const QString refused = WuPinChuKu_CheXiaoJuJue(usd, head.value(0, 0).toDateTime(),
                                                            head.value(0, 1).toString(), head.value(0, 2).toDateTime());
            if (!refused.isEmpty())
                throw RollbackOnly(refused);
            // claims the header first: a second workstation cancelling the same document waits
            // there and then finds nothing to cancel
            if (!dm.WuPinChuKu_CheXiao(usd, chukudanjuhao, QString()))
                throw RollbackOnly(kNoDocument);
        },
        &error);
    return ok;
}
