// The income (G_AE30) and expense (G_AE31) journals. Entries are never changed or deleted; a
// wrong entry is voided and keeps its voider and void time.
#include "UMainDataModule.h"
#include "UMainDataModule_ShouFeiCommon.h"
#include "core/UmyUserSecurityData.h"

using namespace shoufeiops;

namespace {

enum class Journal { ShouRu, ZhiChu };

// The table names come only from this fixed pair.
QString journalTable(Journal j)
{
    return j == Journal::ShouRu ? QStringLiteral("G_AE30") : QStringLiteral("G_AE31");
}

qint64 dengZhang(TMyDataModule &dm, Journal j, const TmyUserSecurityData &usd, const Decimal &jine,
                 const QDateTime &caiwushijian, const QString &mingcheng, const QString &bzxx)
{
    qint64 id = -1;
    const bool ok = dm.RunOperation([&] {
        // the entry window's rule: an amount above zero in cents, anything else is no entry
        const std::optional<Decimal> amount = nonZeroCents(jine);
        if (!amount || amount->isNegative())
            throw OperationError(j == Journal::ShouRu ? QStringLiteral("收入金额录入错误")
                                                      : QStringLiteral("支出金额录入错误"));

        id = dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
        TMyDataModule::ExpectRows(
            dm.Execute(QStringLiteral("INSERT INTO %1 (R_GUID, R_LASTMODIFYTIME, MINGXIJILUSN, CAOZUOYUANSN, "
                                      "DENGZHANGSHIJIAN, CAIWUSHIJIAN, JINE, MINGCHENG, BZXX, YOUXIAOBIAOZHI, "
                                      "ZUOFEIZHESN, ZUOFEISHIJIAN) VALUES (FUN_GENUUID_D(), FUN_NOW(), :MINGXIJILUSN, "
                                      ":CAOZUOYUANSN, FUN_NOW(), :CAIWUSHIJIAN, :JINE, :MINGCHENG, :BZXX, TRUE, NULL, "
                                      "NULL)")
                           .arg(journalTable(j)),
                       {{"MINGXIJILUSN", id},
                        {"CAOZUOYUANSN", usd.UserSN},
                        {"CAIWUSHIJIAN", caiwushijian.isValid() ? QVariant(caiwushijian) : QVariant()},
                        {"JINE", dec(*amount)},
                        {"MINGCHENG", mingcheng.trimmed()},
                        {"BZXX", bzxx.trimmed()}}),
            1);
    });
    return ok ? id : -1;
}

// A void needs the journal's right and is the booker's own: no right lets an operator void a
// colleague's entries. Once only: a voided entry matches no more.
bool zuoFei(TMyDataModule &dm, Journal j, const TmyUserSecurityData &usd, qint64 mingxijiluhao)
{
    return dm.RunOperation([&] {
        dm.RequireRight(usd, Right::Journal);
        TMyDataModule::ExpectRows(
            dm.Execute(QStringLiteral("UPDATE %1 SET R_LASTMODIFYTIME = FUN_NOW(), YOUXIAOBIAOZHI = FALSE, "
                                      "ZUOFEIZHESN = :USERSN1, ZUOFEISHIJIAN = FUN_NOW() "
                                      "WHERE YOUXIAOBIAOZHI AND MINGXIJILUSN = :MINGXIJILUSN "
                                      "AND CAOZUOYUANSN = :USERSN2")
                           .arg(journalTable(j)),
                       {{"USERSN1", usd.UserSN}, {"USERSN2", usd.UserSN}, {"MINGXIJILUSN", mingxijiluhao}}),
            1, QStringLiteral("该笔流水已作废,或不是本人录入"));
    });
}

} // namespace

qint64 TMyDataModule::CaiWuShouZhi_ShouRuDengZhang(const TmyUserSecurityData &usd, const Decimal &jine,
                                                   const QDateTime &caiwushijian, const QString &mingcheng,
                                                   const QString &bzxx)
{
    if (RefuseWithoutRight(usd, Right::Journal))
        return -1;
    return dengZhang(*this, Journal::ShouRu, usd, jine, caiwushijian, mingcheng, bzxx);
}

qint64 TMyDataModule::CaiWuShouZhi_ZhiChuDengZhang(const TmyUserSecurityData &usd, const Decimal &jine,
                                                   const QDateTime &caiwushijian, const QString &mingcheng,
                                                   const QString &bzxx)
{
    if (RefuseWithoutRight(usd, Right::Journal))
        return -1;
    return dengZhang(*this, Journal::ZhiChu, usd, jine, caiwushijian, mingcheng, bzxx);
}

bool TMyDataModule::CaiWuShouZhi_ShouRuZuoFei(const TmyUserSecurityData &usd, qint64 mingxijiluhao)
{
    return zuoFei(*this, Journal::ShouRu, usd, mingxijiluhao);
}

bool TMyDataModule::CaiWuShouZhi_ZhiChuZuoFei(const TmyUserSecurityData &usd, qint64 mingxijiluhao)
{
    return zuoFei(*this, Journal::ZhiChu, usd, mingxijiluhao);
}
