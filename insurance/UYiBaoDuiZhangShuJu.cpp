// Stored reconciliations, payments and clearing applications, each write in one transaction.
#include "UYiBaoDuiZhangShuJu.h"

#include "insurance/gateway/UYBJK_HuNan_DuiZhang.h"
#include "core/URightsCatalogue.h"
#include "data/UMainDataModule.h"

namespace {

// Money is bound as a Decimal rounded to two places. Sums are formed before this call and rounded
// once: 10.004 + 20.004 is stored as 30.01, while rounding the parts first would give 30.00.
QVariant dec(const Decimal &x)
{
    return QVariant::fromValue(x.rounded(2));
}

// The period's keys as the statements name them.
fb::Params qiJian(const TYiBaoDuiZhangQiJian &q)
{
    // The five names must match the placeholders of both the look-up and the header insert in
    // YiBaoDuiZhang_CunChu, which adds its own values to this set. The codes are bound as given,
    // without trimming, so a period is found again when its three codes and both dates match.
    return {{"INSUTYPE", q.insutype},
            {"CLR_TYPE", q.clr_type},
            {"SETL_OPTINS", q.setl_optins},
            {"D1", q.d1},
            {"D2", q.d2}};
}

} // namespace

QString YiBaoDuiZhang_YiHuiKuanTiShi()
{
    // One text for both refusals in YiBaoDuiZhang_CunChu: the paid flag seen on reading, and the
    // flag set between reading and deleting. The user gets the same answer whichever of them
    // catches it.
    return QStringLiteral("【HIS】该期间的清算类型已经清算回款,不能记录重复对账数据！");
}

bool YiBaoDuiZhang_CunChu(TMyDataModule &dm, const TmyUserSecurityData &usd, const TYiBaoDuiZhangQiJian &q,
                          const TYiBaoQiJianHeJi &heji, qint64 &zongzhangdanjuhao, QString &error)
{
    const qint64 usersn = usd.UserSN;
    // The body runs again as a whole on a retry, so it carries nothing over from a failed attempt:
    // it reads the old rows anew, takes a fresh number and rebuilds the parameters. Additions must
    // stay repeatable in the same way.
    const auto body = [&] {
        dm.RequireRight(usd, Right::InsuranceReconciliation);
        const fb::DataSet old =
            dm.Query(QStringLiteral("SELECT ZONGZHANGDANJUHAO, SHIFOUYIQINGSUAN FROM G_BK02_3201 WHERE INSUTYPE = "
                                    ":INSUTYPE AND CLR_TYPE = :CLR_TYPE AND SETL_OPTINS = :SETL_OPTINS AND "
                                    "STMT_BEGNDATE = :D1 AND STMT_ENDDATE = :D2"),
                     qiJian(q));
        for (int r = 0; r < old.rowCount(); ++r) {
            // The throw comes before the new header is written, and what this loop has deleted so
            // far is rolled back with the transaction.
            if (old.value(r, QStringLiteral("SHIFOUYIQINGSUAN")).toBool())
                throw OperationError(YiBaoDuiZhang_YiHuiKuanTiShi());
            const qint64 n = old.value(r, QStringLiteral("ZONGZHANGDANJUHAO")).toLongLong();
            // The settlement rows are found by the header's number, so they go first. If the
            // guarded header delete then removes 0 rows instead of 1, ExpectRows fails and this
            // deletion is undone too.
            dm.Execute(QStringLiteral("DELETE FROM G_BK02_3202 WHERE ZONGZHANGDANJUHAO = :Z"), {{"Z", n}});
            // guarded: a payment registered meanwhile keeps its row and fails this replacement
            TMyDataModule::ExpectRows(
                dm.Execute(QStringLiteral("DELETE FROM G_BK02_3201 WHERE ZONGZHANGDANJUHAO = :Z AND "
                                          "SHIFOUYIQINGSUAN = FALSE"),
                           {{"Z", n}}),
                1, YiBaoDuiZhang_YiHuiKuanTiShi());
        }
        // The number is assigned inside the transaction, so zongzhangdanjuhao may already hold a
        // value when the call fails. It names a stored reconciliation only after a true result.
        zongzhangdanjuhao = dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB01"));
        fb::Params p = qiJian(q);
        p.insert("Z", zongzhangdanjuhao);
        p.insert("U", usersn);
        // The totals are those the caller passes in heji; they are rounded here but not recomputed
        // from the settlement rows inserted below.
        p.insert("MED", dec(heji.medfee_sumamt));
        p.insert("FUND", dec(heji.fund_pay_sumamt));
        p.insert("ACCT", dec(heji.acct_pay));
        p.insert("CNT", heji.fixmedins_setl_cnt);
        p.insert("CASH", dec(heji.psn_cash_pay));
        dm.Execute(QStringLiteral(
                       "INSERT INTO G_BK02_3201 (ZONGZHANGDANJUHAO, CAOZUOYUANSN, DUIZHANGCAOZUOSHIJIAN, R_GUID, "
                       "R_LASTMODIFYTIME, DUIZHANGBEIZHUXINXI, SHIFOUYIQINGSUAN, INSUTYPE, CLR_TYPE, SETL_OPTINS, "
                       "STMT_BEGNDATE, STMT_ENDDATE, MEDFEE_SUMAMT, FUND_PAY_SUMAMT, ACCT_PAY, FIXMEDINS_SETL_CNT, "
                       "REFD_SETL_FLAG, CASH_PAYAMT) VALUES (:Z, :U, FUN_NOW(), FUN_GENUUID_D(), FUN_NOW(), NULL, "
                       "FALSE, :INSUTYPE, :CLR_TYPE, :SETL_OPTINS, :D1, :D2, :MED, :FUND, :ACCT, :CNT, NULL, :CASH)"),
                   p);
        // Copies the ids of the matching settlements under the new number, with T1 and T2 both
        // inclusive. SETL_ID is stored trimmed, so YiBaoJieSuan_YiRuQingSuan can find it by plain
        // equality. A period without matching settlements still stores its header.
        dm.Execute(QStringLiteral(
                       "INSERT INTO G_BK02_3202 (MINTXIJILUSN, ZONGZHANGDANJUHAO, SETL_ID, STMT_RSLT, "
                       "REFD_SETL_FLAG, MEMO) SELECT NEXT VALUE FOR SEQ_KB02, :Z, TRIM(SETL_ID), NULL, NULL, NULL "
                       "FROM G_BA02_A2207A WHERE SETL_TIME >= :T1 AND SETL_TIME <= :T2 AND INSUTYPE = :INSUTYPE AND "
                       "CLR_TYPE = :CLR_TYPE AND CLR_OPTINS = :SETL_OPTINS AND SHIFOUCHEXIAO = FALSE AND "
                       "CHONGZHENG_SHIFOUCHONGZHENG = FALSE ORDER BY SETL_TIME"),
                   {{"Z", zongzhangdanjuhao},
                    {"T1", yibaoduizhang::QiJianKaiShi(q.d1)},
                    {"T2", yibaoduizhang::QiJianJieShu(q.d2)},
                    {"INSUTYPE", q.insutype},
                    {"CLR_TYPE", q.clr_type},
                    {"SETL_OPTINS", q.setl_optins}});
    };
    // Another workstation storing the same period at the same moment makes this one's insert
    // fail on the period's unique key once the other commits; the next attempt sees its row
    // and replaces it like any open reconciliation.
    for (int attempt = 0;; ++attempt) {
        // Keeps the text of a failed attempt from surviving a later one that succeeds.
        error.clear();
        if (dm.RunOperation(body, &error))
            return true;
        // A failure that is not the database's, such as a refusal, would only repeat itself and
        // returns at once. Attempts are numbered 0, 1 and 2, so a database failure is reported
        // after the third.
        if (!dm.LastFailureFromDatabase() || attempt >= 2)
            return false;
    }
}

bool YiBaoDuiZhang_HuiKuanDengJi(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 zongzhangdanjuhao,
                                 const QDate &riqi, const Decimal &jine, const Decimal &koukuan,
                                 const QString &beizhu, QString &error)
{
    return dm.RunOperation(
        [&] {
            dm.RequireRight(usd, Right::InsuranceRepayment);
            // Test and write are one UPDATE, so of two workstations registering the same payment
            // the second changes 0 rows and fails. The flag set here makes YiBaoDuiZhang_CunChu
            // refuse the period and YiBaoJieSuan_YiRuQingSuan lock its settlements. The amounts
            // are not checked here; the caller does that.
            TMyDataModule::ExpectRows(
                dm.Execute(QStringLiteral("UPDATE G_BK02_3201 SET SHIFOUYIQINGSUAN = TRUE, QINGSUANHUIKUANSHIJIAN = "
                                          ":T, QINGSUANHUIKUANJINE = :J, QINGSUANKOUKUANJINE = :K, "
                                          "QINGSUANKOUKUANBEIZHU = :B, R_LASTMODIFYTIME = FUN_NOW() WHERE "
                                          "ZONGZHANGDANJUHAO = :Z AND SHIFOUYIQINGSUAN = FALSE"),
                           {{"T", QDateTime(riqi, QTime(0, 0))},
                            {"J", dec(jine)},
                            {"K", dec(koukuan)},
                            {"B", beizhu.trimmed()},
                            {"Z", zongzhangdanjuhao}}),
                1, QStringLiteral("操作失败!"));
        },
        &error);
}

QString YiBaoQingSuan_ChongFuTiShi()
{
    return QStringLiteral("【HIS】该月度的该清算类别、险种和经办机构已有未撤销的清算申请，不能重复申请！"
                          "如需重新申请，请先在\"医保基金清算申请查询及维护\"中撤销原申请。");
}

bool YiBaoQingSuan_YouHuoDongShenQing(TMyDataModule &dm, const QString &clr_ym, const QString &clr_type,
                                      const QString &insutype, const QString &clr_options)
{
    // The inputs are trimmed, and so is CLR_OPTIONS in the table, so padding cannot hide an
    // existing application. YiBaoQingSuan_JiLu inserts without asking this, so a caller has to ask
    // first.
    const fb::DataSet ds = dm.Query(
        QStringLiteral("SELECT FIRST 1 MINGXIJILUSN FROM G_BA02_QINGSUANSHENQING WHERE CLR_YM = :YM AND CLR_TYPE = "
                       ":CT AND INSUTYPE = :IT AND TRIM(CLR_OPTIONS) = :OP AND SHIFOUCHEXIAO = FALSE"),
        {{"YM", clr_ym.trimmed()}, {"CT", clr_type.trimmed()}, {"IT", insutype.trimmed()}, {"OP", clr_options.trimmed()}});
    return !ds.isEmpty();
}

bool YiBaoQingSuan_JiLu(TMyDataModule &dm, const TmyUserSecurityData &usd, const TYiBaoQingSuanShenQing &a,
                        QString &error)
{
    return dm.RunOperation(
        [&] {
            dm.RequireRight(usd, Right::InsuranceReconciliation);
            // A new application starts active: SHIFOUCHEXIAO is FALSE, with -1 and NULL for who
            // revoked it and when. ENDTIME is stored as midnight at the start of the last day,
            // which readers must allow for. OPTINS_PAY_SUMAMT is added up here before rounding.
            dm.Execute(
                QStringLiteral(
                    "INSERT INTO G_BA02_QINGSUANSHENQING (MINGXIJILUSN, R_GUID, R_LASTMODIFYTIME, SHENQINGZHESN, "
                    "SHENQINGSHIJIAN, SHIFOUCHEXIAO, CHEXIAOZHESN, CHEXIAOSHIJIAN, BEGNTIME, ENDTIME, CLR_TYPE, "
                    "CLR_OPTIONS, INSUTYPE, CLR_YM, CLR_CNT, MEDFEE_SUMAMT, OPTINS_PAY_SUMAMT, CLR_APPY_EVT_ID, "
                    "FUND_PAY_SUMAMT, ACCT_PAY, CASH_PAYAMT) VALUES (NEXT VALUE FOR SEQ_KB02, FUN_GENUUID_D(), "
                    "FUN_NOW(), :U, FUN_NOW(), FALSE, -1, NULL, :T1, :T2, :CT, :OP, :IT, :YM, :CNT, :MED, :OPT, :EVT, "
                    ":FUND, :ACCT, :CASH)"),
                {{"U", usd.UserSN},
                 {"T1", QDateTime(a.d1, QTime(0, 0))},
                 {"T2", QDateTime(a.d2, QTime(0, 0))},
                 {"CT", a.clr_type},
                 {"OP", a.clr_options},
                 {"IT", a.insutype},
                 {"YM", a.clr_ym},
                 {"CNT", a.clr_cnt},
                 {"MED", dec(a.medfee_sumamt)},
                 {"OPT", dec(a.fund_pay_sumamt + a.acct_pay)},
                 {"EVT", a.clr_appy_evt_id},
                 {"FUND", dec(a.fund_pay_sumamt)},
                 {"ACCT", dec(a.acct_pay)},
                 {"CASH", dec(a.cash_payamt)}});
        },
        &error);
}

bool YiBaoQingSuan_CheXiao(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 mingxijilusn, bool &changed,
                           QString &error)
{
    // Preset so that a failed call also reports no change. A true result with `changed` false
    // means the statement ran but found no active application of that number.
    changed = false;
    const qint64 usersn = usd.UserSN;
    return dm.RunOperation(
        [&] {
            dm.RequireRight(usd, Right::InsuranceClearingMaintenance);
            // Finding no row is no error here, unlike a payment registration, so the row count
            // becomes `changed` and ExpectRows is not used. Once the flag is set, the look-ups
            // above and below stop counting the application and its settlements are free of this
            // lock.
            changed = dm.Execute(QStringLiteral("UPDATE G_BA02_QINGSUANSHENQING SET SHIFOUCHEXIAO = TRUE, "
                                                "CHEXIAOZHESN = :U, CHEXIAOSHIJIAN = FUN_NOW(), R_LASTMODIFYTIME = "
                                                "FUN_NOW() WHERE MINGXIJILUSN = :M AND SHIFOUCHEXIAO = FALSE"),
                                 {{"U", usersn}, {"M", mingxijilusn}})
                      > 0;
        },
        &error);
}

bool YiBaoJieSuan_YiRuQingSuan(TMyDataModule &dm, const QString &setl_id, QString &why)
{
    why.clear();
    // Shared by the three queries below, which run from the application to the paid period to the
    // stored rows and stop at the first hit.
    const fb::Params p{{"S", setl_id.trimmed()}};
    // the application covers the settlements of its days, types and agency
    const fb::DataSet app = dm.Query(
        QStringLiteral("SELECT FIRST 1 Q.CLR_YM, Q.CLR_APPY_EVT_ID FROM G_BA02_A2207A S JOIN G_BA02_QINGSUANSHENQING Q "
                       "ON Q.SHIFOUCHEXIAO = FALSE AND Q.INSUTYPE = S.INSUTYPE AND Q.CLR_TYPE = S.CLR_TYPE AND "
                       "TRIM(Q.CLR_OPTIONS) = TRIM(S.CLR_OPTINS) AND S.SETL_TIME >= Q.BEGNTIME AND "
                       "S.SETL_TIME < DATEADD(1 DAY TO CAST(Q.ENDTIME AS DATE)) WHERE S.SETL_ID = :S"),
        p);
    // ENDTIME is the midnight that begins the last day, so the query compares with the day after:
    // for an application ending on the 31st, a settlement at 23:59 that day is still covered.
    if (!app.isEmpty()) {
        why = QStringLiteral("【HIS】该结算单已包含在%1月度未撤销的医保清算申请中(清算申请事件ID:%2),不能在本窗口冲正。"
                             "如需退费，请通过\"医保撤单退费\"处理。")
                  .arg(app.value(0, QStringLiteral("CLR_YM")).toString().trimmed(),
                       app.value(0, QStringLiteral("CLR_APPY_EVT_ID")).toString().trimmed());
        return true;
    }
    // by its period, and by the settlement rows a paid reconciliation stored
    fb::DataSet paid = dm.Query(
        QStringLiteral("SELECT FIRST 1 Z.ZONGZHANGDANJUHAO FROM G_BA02_A2207A S JOIN G_BK02_3201 Z ON "
                       "Z.SHIFOUYIQINGSUAN = TRUE AND Z.INSUTYPE = S.INSUTYPE AND Z.CLR_TYPE = S.CLR_TYPE AND "
                       "Z.SETL_OPTINS = TRIM(S.CLR_OPTINS) AND S.SETL_TIME >= Z.STMT_BEGNDATE AND S.SETL_TIME < "
                       "DATEADD(1 DAY TO Z.STMT_ENDDATE) WHERE S.SETL_ID = :S"),
        p);
    // Asked only when the period finds nothing: a settlement stored with a paid reconciliation
    // stays locked even if its present type, agency or time no longer matches that period.
    if (paid.isEmpty())
        paid = dm.Query(QStringLiteral("SELECT FIRST 1 Z.ZONGZHANGDANJUHAO FROM G_BK02_3202 D JOIN G_BK02_3201 Z ON "
                                       "Z.ZONGZHANGDANJUHAO = D.ZONGZHANGDANJUHAO AND Z.SHIFOUYIQINGSUAN = TRUE "
                                       "WHERE D.SETL_ID = :S"),
                        p);
    if (!paid.isEmpty()) {
        why = QStringLiteral("【HIS】该结算单所在的对总账(单据号%1)已经医保回款登记,不能在本窗口冲正。"
                             "如需退费，请通过\"医保撤单退费\"处理。")
                  .arg(paid.value(0, QStringLiteral("ZONGZHANGDANJUHAO")).toLongLong());
        return true;
    }
    // Also the answer for a setl_id that none of the queries finds; `why` is then empty.
    return false;
}
