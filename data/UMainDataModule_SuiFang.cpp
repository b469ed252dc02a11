// Follow-up appointments: booked ones in G_SF_A1, carried-out ones in G_SF_A2. A follow-up
// is in exactly one of them and keeps its number (and row identity) when it moves.
#include "UMainDataModule.h"
#include "UMainDataModule_ClinicalCommon.h"

using namespace clinicalops;

namespace {
// These columns travel with a follow-up in both directions. The same list serves as INSERT target
// and SELECT source, so the two sides of a move can't get out of step. A column added to the
// booking insert but not here would be lost on the first move. R_LASTMODIFYTIME stays out because
// each move stamps it afresh.
const QString kBookingColumns = QStringLiteral(
    "SUIFANGJILUHAO, BINGRENSN, R_GUID, ZHIZUOSHIJIAN, YUYUERIQI, SUIFANGFANGSHI_K1, SIUFANGYUANYIN,"
    " YUYUEBEIZHU, USERSN_K1");
}

// Returns the new follow-up number, or -1 if the operation fails. R_GUID is set here once and
// afterwards only copied between the two tables.
qint64 TMyDataModule::MenZhenSuiFang_YuYueDengJi(const TmyUserSecurityData &usd, qint64 bingrensn, qint64 usersn_k1,
                                                 const QDate &yuyueriqi, const QString &suifangfangshi_k1,
                                                 const QString &suifangyuanyin, const QString &yuyuebeizhu)
{
    qint64 sn = -1;
    const bool ok = RunOperation([&] {
        RequireRight(usd, Right::FollowUpPlanning);
        sn = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_SF_A1 (SUIFANGJILUHAO, BINGRENSN, R_GUID, R_LASTMODIFYTIME,"
                                          " ZHIZUOSHIJIAN, YUYUERIQI, SUIFANGFANGSHI_K1, SIUFANGYUANYIN, YUYUEBEIZHU,"
                                          " USERSN_K1)"
                                          " VALUES (:SN, :BR, FUN_GENUUID_D(), FUN_NOW(), FUN_NOW(), :RQ, :FS, :YY, :BZ,"
                                          " :K1)"),
                           {{QStringLiteral("SN"), sn},
                            {QStringLiteral("BR"), bingrensn},
                            {QStringLiteral("RQ"), dateOrNull(yuyueriqi)},
                            {QStringLiteral("FS"), suifangfangshi_k1.trimmed()},
                            {QStringLiteral("YY"), suifangyuanyin.trimmed()},
                            {QStringLiteral("BZ"), yuyuebeizhu.trimmed()},
                            {QStringLiteral("K1"), usersn_k1}}),
                   1);
    });
    // sn is already filled when a later step fails, so the result of the operation decides, not
    // the value of sn.
    return ok ? sn : -1;
}

// Only a follow-up that is still booked can be deleted. One that was carried out has no row in
// G_SF_A1, so the row check fails; it has to go back through MenZhenSuiFang_YuYueCheXiaoZhiXing
// first.
bool TMyDataModule::MenZhenSuiFang_YuYueShanChu(const TmyUserSecurityData &usd, qint64 jiluhao)
{
    return RunOperation([&] {
        RequireRight(usd, Right::FollowUpPlanning);
        ExpectRows(Execute(QStringLiteral("DELETE FROM G_SF_A1 WHERE SUIFANGJILUHAO = :SN"),
                           {{QStringLiteral("SN"), jiluhao}}),
                   1);
    });
}

// Moves the booking to G_SF_A2 and adds the outcome in the same INSERT. It asks for the execution
// right, not the planning right that booking and deleting need.
bool TMyDataModule::MenZhenSuiFang_YuYueZhiXing(const TmyUserSecurityData &usd, qint64 jiluhao, qint64 suifangzhesn,
                                                qint64 usersn_k2, const QDate &suifangriqi,
                                                const QString &suifangjieguo, const QString &suifangfangshi_k2)
{
    const fb::Params key{{QStringLiteral("SN"), jiluhao}};
    return RunOperation([&] {
        RequireRight(usd, Right::FollowUpExecution);
        // a follow-up another workstation carried out meanwhile is no longer booked: no row
        // is copied and the operation fails
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_SF_A2 (") + kBookingColumns +
                               QStringLiteral(", R_LASTMODIFYTIME, SUIFANGRIQI, SUIFANGCHULIJIEGUO, SUIFANGZHESN,"
                                              " SUIFANGFANGSHI_K2, USERSN_K2) SELECT ") +
                               kBookingColumns +
                               QStringLiteral(", FUN_NOW(), :RQ, :JG, :ZHE, :FS, :K2 FROM G_SF_A1"
                                              " WHERE SUIFANGJILUHAO = :SN"),
                           {{QStringLiteral("SN"), jiluhao},
                            {QStringLiteral("RQ"), dateOrNull(suifangriqi)},
                            {QStringLiteral("JG"), suifangjieguo.trimmed()},
                            {QStringLiteral("ZHE"), suifangzhesn},
                            {QStringLiteral("FS"), suifangfangshi_k2.trimmed()},
                            {QStringLiteral("K2"), usersn_k2}}),
                   1);
        // The delete must follow the copy, which reads its values from this row. Both belong to
        // one operation, so a failure here also takes back the copied row.
        ExpectRows(Execute(QStringLiteral("DELETE FROM G_SF_A1 WHERE SUIFANGJILUHAO = :SN"), key), 1);
    });
}

// The reverse move: only the booking columns return to G_SF_A1. The date, result, person, method
// and USERSN_K2 recorded when it was carried out are dropped with the G_SF_A2 row, so carrying it
// out again means entering them again.
bool TMyDataModule::MenZhenSuiFang_YuYueCheXiaoZhiXing(const TmyUserSecurityData &usd, qint64 jiluhao)
{
    const fb::Params key{{QStringLiteral("SN"), jiluhao}};
    return RunOperation([&] {
        RequireRight(usd, Right::FollowUpExecution);
        // A number that is not in G_SF_A2, such as one already moved back, copies no row and stops
        // the operation before the delete.
        ExpectRows(APPExeDelUpdSQLWithouParam(QStringLiteral("INSERT INTO G_SF_A1 (") + kBookingColumns +
                                                  QStringLiteral(", R_LASTMODIFYTIME) SELECT ") + kBookingColumns +
                                                  QStringLiteral(", FUN_NOW() FROM G_SF_A2 WHERE SUIFANGJILUHAO = :SN"),
                                              key),
                   1);
        ExpectRows(APPExeDelUpdSQLWithouParam(QStringLiteral("DELETE FROM G_SF_A2 WHERE SUIFANGJILUHAO = :SN"), key), 1);
    });
}
