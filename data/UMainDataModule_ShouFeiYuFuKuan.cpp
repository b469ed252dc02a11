// Prepayment accounts: opening, locking, deposits and their voiding, deductions and their
// undoing. The account's totals are derived data, recomputed as sums over the rows that are not
// void inside every change's transaction; each change therefore takes the account row's lock,
// which also serialises deductions made at two workstations at once.
#include "UMainDataModule.h"
#include "UMainDataModule_ShouFeiCommon.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "core/UmyUserSecurityData.h"

using namespace shoufeiops;

namespace {
} // namespace

namespace shoufeiops {

// The lock comes from writing the row, not reading it, so this belongs inside the caller's
// transaction and before any balance test or journal write. The other operations on the same
// account then wait until that transaction ends.
void TakeUnlockedAccount(TMyDataModule &dm, qint64 bingrensn)
{
    // A missing account and a locked one both match no row, so one row count covers both and they
    // share one message.
    TMyDataModule::ExpectRows(dm.Execute(QStringLiteral("UPDATE G_AE22_A1 SET R_LASTMODIFYTIME = FUN_NOW() "
                                                        "WHERE BINGRENSN = :BINGRENSN AND NOT ISLOCKED"),
                                         {{"BINGRENSN", bingrensn}}),
                              1, QStringLiteral("预付费账户不存在或已锁定"));
}

// Sums afresh instead of adding a difference, so the same call serves after an insert and after a
// void. Refunds are negative rows and lower the sum: 100.00 and -30.00 give 70.00.
void YuFuKuan_ChongSuanJiaoKuan(TMyDataModule &dm, qint64 bingrensn)
{
    // SUM over no rows is NULL; COALESCE stores 0 instead, so an account whose deposits are all
    // void still has a usable total. The row count is not checked here, so a patient without an
    // account raises no error at this step.
    dm.Execute(QStringLiteral("UPDATE G_AE22_A1 A SET A.R_LASTMODIFYTIME = FUN_NOW(), "
                              "A.XJ_K1 = (SELECT COALESCE(SUM(B.JINE_K1), 0) FROM G_AE22_A2 B "
                              "WHERE B.BINGRENSN = :BINGRENSN1 AND NOT B.ZUOFEIBIAOZHI) "
                              "WHERE A.BINGRENSN = :BINGRENSN2"),
               {{"BINGRENSN1", bingrensn}, {"BINGRENSN2", bingrensn}});
}

// The counterpart for deductions. XJ_K2 grows as money is spent, and the balance is XJ_K1 - XJ_K2,
// so a voided deduction gives its amount back simply by dropping out of this sum.
void YuFuKuan_ChongSuanKouKuan(TMyDataModule &dm, qint64 bingrensn)
{
    dm.Execute(QStringLiteral("UPDATE G_AE22_A1 A SET A.R_LASTMODIFYTIME = FUN_NOW(), "
                              "A.XJ_K2 = (SELECT COALESCE(SUM(B.JINE_K2), 0) FROM G_AE22_A3 B "
                              "WHERE B.BINGRENSN = :BINGRENSN1 AND NOT B.ZUOFEIBIAOZHI) "
                              "WHERE A.BINGRENSN = :BINGRENSN2"),
               {{"BINGRENSN1", bingrensn}, {"BINGRENSN2", bingrensn}});
}

} // namespace shoufeiops

// Both totals start at 0 and the account starts unlocked, so a deposit is accepted at once, while
// a deduction without overdraft is refused until there is money.
bool TMyDataModule::YuFuKuanZhangHu_KaiHu(const TmyUserSecurityData &usd, qint64 bingrensn)
{
    const qint64 usersn = usd.UserSN;
    return RunOperation([&] {
        RequireRight(usd, Right::Prepayment);
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_AE22_A1 (BINGRENSN, R_GUID, R_LASTMODIFYTIME, XJ_K1, XJ_K2, "
                                          "CHUANGJIANSHIJIAN, ISLOCKED, USERSN) VALUES (:BINGRENSN, FUN_GENUUID_D(), "
                                          "FUN_NOW(), 0, 0, FUN_NOW(), FALSE, :USERSN)"),
                           {{"BINGRENSN", bingrensn}, {"USERSN", usersn}}),
                   1);
    });
}

// Sets the state it is given instead of toggling it, so repeating a call leaves the same state. An
// unknown patient matches no row and fails.
bool TMyDataModule::YuFuKuanZhangHu_SuoDingHuoJieSuo(const TmyUserSecurityData &usd, qint64 bingrensn, bool bSuoDing)
{
    return RunOperation(RetryPolicy::onConflicts(), [&] {
        RequireRight(usd, Right::Prepayment);
        // The WHERE clause has no ISLOCKED test, and TakeUnlockedAccount is not used here: it
        // refuses locked accounts, so no account could ever be unlocked through it.
        ExpectRows(Execute(QStringLiteral("UPDATE G_AE22_A1 SET R_LASTMODIFYTIME = FUN_NOW(), ISLOCKED = :ISLOCKED "
                                          "WHERE BINGRENSN = :BINGRENSN"),
                           {{"ISLOCKED", bSuoDing}, {"BINGRENSN", bingrensn}}),
                   1);
    });
}

// Locks the account, adds the deposit row, then rebuilds XJ_K1, all in one transaction. The amount
// is rounded first: 12.345 is recorded as 12.35.
bool TMyDataModule::YuFuKuanZhangHu_YuFuFeiJiaoKuan(const TmyUserSecurityData &usd, qint64 bingrensn,
                                                     const Decimal &je, const QString &jiaofeifangshi,
                                                     const QString &bz)
{
    const qint64 usersn = usd.UserSN;
    // a refund is a negative deposit; an amount that is nothing in cents is no deposit at all
    const std::optional<Decimal> amount = nonZeroCents(je);
    // Also reached when the amount is too large for a money column; no transaction has been
    // started yet.
    if (!amount)
        return false;
    return RunOperation(RetryPolicy::onConflicts(), [&] {
        RequireRight(usd, Right::Prepayment);
        // a deposit without an account would be counted in no balance
        TakeUnlockedAccount(*this, bingrensn);
        // ZUOFEIBIAOZHI decides whether the row counts; the -1 and the NULL only fill the voider
        // and void time until a void sets them.
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_AE22_A2 (BINGRENSN, USERSN, JIAOFEISHIJIAN, JINE_K1, "
                                          "JIAOFEIBEIZHU, ZUOFEIBIAOZHI, JIAOFEIFANGSHI, ZUOFEIZHESN, ZUOFEISHIJIAN, "
                                          "R_GUID, R_LASTMODIFYTIME) VALUES (:BINGRENSN, :USERSN, FUN_NOW(), :JINE_K1, "
                                          ":JIAOFEIBEIZHU, FALSE, :JIAOFEIFANGSHI, -1, NULL, FUN_GENUUID_D(), FUN_NOW())"),
                           {{"BINGRENSN", bingrensn},
                            {"USERSN", usersn},
                            {"JINE_K1", dec(*amount)},
                            {"JIAOFEIBEIZHU", bz.trimmed()},
                            {"JIAOFEIFANGSHI", jiaofeifangshi.trimmed()}}),
                   1);
        // Must follow the insert, or the new deposit would be missing from the total.
        YuFuKuan_ChongSuanJiaoKuan(*this, bingrensn);
    });
}

// The deposit row stays and only its flag changes. Matching the patient as well as the record
// number ensures that the account locked and recomputed here is the one the deposit belongs to.
bool TMyDataModule::YuFuKuanZhangHu_ZuoFeiYuFuFeiJiaoKuan(const TmyUserSecurityData &usd, qint64 bingrensn,
                                                          qint64 mingxijiluhao)
{
    const qint64 usersn = usd.UserSN;
    return RunOperation(RetryPolicy::onConflicts(), [&] {
        RequireRight(usd, Right::Prepayment);
        TakeUnlockedAccount(*this, bingrensn);
        // Only the operator who recorded a deposit voids it, and only once: a second void (or
        // one from another workstation meanwhile) changes nothing and fails.
        ExpectRows(Execute(QStringLiteral("UPDATE G_AE22_A2 SET ZUOFEIBIAOZHI = TRUE, ZUOFEIZHESN = :USERSN1, "
                                          "ZUOFEISHIJIAN = FUN_NOW(), R_LASTMODIFYTIME = FUN_NOW() "
                                          "WHERE MINGXIJILUHAO = :MINGXIJILUHAO AND BINGRENSN = :BINGRENSN "
                                          "AND USERSN = :USERSN2 AND NOT ZUOFEIBIAOZHI"),
                           {{"USERSN1", usersn},
                            {"USERSN2", usersn},
                            {"MINGXIJILUHAO", mingxijiluhao},
                            {"BINGRENSN", bingrensn}}),
                   1, QStringLiteral("该笔缴费已作废,或不是本人录入"));
        YuFuKuan_ChongSuanJiaoKuan(*this, bingrensn);
    });
}

// Returns the new record's number, 0 when the balance is too small, or -1 for any other refusal or
// failure. Callers must tell 0 from -1.
qint64 TMyDataModule::YuFuKuanZhangHu_KouYuFuFei(const TmyUserSecurityData &usd, qint64 bingrensn, const Decimal &je,
                                                 const QString &koukuanfangshi, const QString &bz, bool yunxutouzhi)
{
    if (RefuseWithoutRight(usd, Right::Prepayment))
        return -1;
    const qint64 usersn = usd.UserSN;
    // the balance is tested against the amount as it is written
    const std::optional<Decimal> amount = nonZeroCents(je);
    // A negative deduction would lower XJ_K2 and so raise the balance; refunds go through the
    // deposit method instead.
    if (!amount || amount->sign() < 0)
        return -1;
    const fb::Params account{{"BINGRENSN", bingrensn}};
    qint64 id = -1;
    qint64 refusal = -1;
    const bool ok = RunOperation(RetryPolicy::onConflicts(), [&] {
        // The body can run again after a conflict, so an earlier attempt's result is cleared
        // first.
        refusal = -1;
        // Take the account row first and test the balance under that lock: a deduction made
        // meanwhile at another workstation is then either committed and counted, or waits for
        // this one.
        TakeUnlockedAccount(*this, bingrensn);
        // Allowing an overdraft skips only the balance test; the account must still exist and be
        // unlocked.
        if (!yunxutouzhi) {
            const Decimal now = decOf(
                Query(QStringLiteral("SELECT COALESCE(XJ_K1 - XJ_K2, 0) FROM G_AE22_A1 WHERE BINGRENSN = :BINGRENSN"),
                      account)
                    .value(0, 0));
            // An exact match passes and leaves 0. With a requested 12.345, written as 12.35, a
            // balance of 12.34 is refused.
            if (now < *amount) {
                // Set before the throw, because the exception leaves the body and this variable is
                // what carries the reason out to the return value.
                refusal = 0;
                throw OperationError(QStringLiteral("预付费余额不足"));
            }
        }
        // The number is drawn before the insert so that the same value can key the row and be
        // returned to the caller.
        id = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
        // The method text is stored as passed in. It matters later: a void by hand accepts only
        // rows whose KOUFEIFANGSHI equals ShouFeiText::ShouGongKouKuan.
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_AE22_A3 (MINGXIJILUHAO, BINGRENSN, USERSN, KOUFEISHIJIAN, "
                                          "JINE_K2, KOUFEIBEIZHU, ZUOFEIBIAOZHI, KOUFEIFANGSHI, ZUOFEIZHESN, "
                                          "ZUOFEISHIJIAN, GUANLIANDANJUHAO, R_GUID, R_LASTMODIFYTIME) VALUES "
                                          "(:MINGXIJILUHAO, :BINGRENSN, :USERSN, FUN_NOW(), :JINE_K2, :KOUFEIBEIZHU, "
                                          "FALSE, :KOUFEIFANGSHI, -1, NULL, -1, FUN_GENUUID_D(), FUN_NOW())"),
                           {{"MINGXIJILUHAO", id},
                            {"BINGRENSN", bingrensn},
                            {"USERSN", usersn},
                            {"JINE_K2", dec(*amount)},
                            {"KOUFEIBEIZHU", bz.trimmed()},
                            {"KOUFEIFANGSHI", koukuanfangshi}}),
                   1);
        YuFuKuan_ChongSuanKouKuan(*this, bingrensn);
    });
    // The id may already be set when a later step fails, so it is returned only if the whole
    // operation succeeded.
    return ok ? id : refusal;
}

// Undoes a deduction either by deleting its row or by marking it void. Both ways take the row out
// of the sum, so both end in the same recomputation.
bool TMyDataModule::YuFuKuanZhangHu_CheXiaoYuFuFeiKouKuan(const TmyUserSecurityData &usd, qint64 mingxijiluhao,
                                                          bool bshanchujilu)
{
    return RunOperation(RetryPolicy::onConflicts(), [&] {
        const fb::Params key{{"MINGXIJILUHAO", mingxijiluhao}};
        const fb::DataSet ds = Query(
            QStringLiteral("SELECT COALESCE(BINGRENSN, -1) FROM G_AE22_A3 WHERE MINGXIJILUHAO = :MINGXIJILUHAO"), key);
        // The patient is read before the row is changed, since after a delete nothing would tell
        // which account to recompute. An unknown record gives -1.
        const qint64 bingrensn = ds.isEmpty() ? -1 : intOf(ds.value(0, 0));
        if (bshanchujilu) {
            Execute(QStringLiteral("DELETE FROM G_AE22_A3 WHERE MINGXIJILUHAO = :MINGXIJILUHAO"), key);
        } else {
            // A void by hand: of a manual deduction only (the others end with their bill), by the
            // operator who made it, on an unlocked account, once.
            RequireRight(usd, Right::Prepayment);
            TakeUnlockedAccount(*this, bingrensn);
            ExpectRows(Execute(QStringLiteral("UPDATE G_AE22_A3 SET ZUOFEIBIAOZHI = TRUE, ZUOFEISHIJIAN = FUN_NOW(), "
                                              "ZUOFEIZHESN = :USERSN1, R_LASTMODIFYTIME = FUN_NOW() "
                                              "WHERE MINGXIJILUHAO = :MINGXIJILUHAO AND NOT ZUOFEIBIAOZHI "
                                              "AND USERSN = :USERSN2 AND KOUFEIFANGSHI = :KOUFEIFANGSHI"),
                               {{"USERSN1", usd.UserSN},
                                {"USERSN2", usd.UserSN},
                                {"MINGXIJILUHAO", mingxijiluhao},
                                {"KOUFEIFANGSHI", ShouFeiText::ShouGongKouKuan}}),
                       1, QStringLiteral("该笔扣费已作废,或不是本人录入的手工扣款"));
        }
        // Runs after either branch: with deductions of 30.00 and 20.00, undoing the 20.00 leaves
        // XJ_K2 at 30.00.
        YuFuKuan_ChongSuanKouKuan(*this, bingrensn);
    });
}
