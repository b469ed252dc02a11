// Outpatient logs (G_MR_A1, deleted ones archived in G_MR_A1T2) and the doctors' log
// templates (G_GERENDINGZHI_A3). A log is signed while SHENQIANZHESN > 0; a signed log is
// never changed, deleted or pushed.
#include "UMainDataModule.h"
#include "UMainDataModule_ClinicalCommon.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule_Records_Clinical.h"

using namespace clinicalops;

namespace {

// Changing or deleting a log another doctor wrote.

const QString kUnsigned = QStringLiteral("(SHENQIANZHESN IS NULL OR SHENQIANZHESN <= 0)");

// Every column of a log, in the order of the table (the archive adds its three at the end).
const QString kLogColumns = QStringLiteral(
    "MENZHENJILUSN, SHUXIEZHESN, MENZHENSHIJIAN, BINGRENSN, MENZHENLEIXING, CHUZHENFUZHEN, FABINGSHIJIAN,"
    " ZHILIAOXIAOGUO, ZHUSHU, BINGSHI, TIGEJIANCHA, FUZHUJIANCHA, MENZHENZHENDUAN, MENZHENCHULI, TIWEN, XUEYA1,"
    " XUEYA2, XUETANG, TIZHONG, SHUXIESHIJIAN, SHENQIANZHESN, SHENQIANSHIJIAN, SHIFOUDAIBAN, R_GUID,"
    " R_LASTMODIFYTIME, MENZHENYIZHU, BIANZHENGFENXI, SHIFOUZHONGYI, ICDBIANMA, SHUXIEZHEKESHISN, ZHENGHOUBIANMA,"
    " ZHENGHOUMINGCHENG, ZHIFAMINGCHENG, ZHIFABIANMA, XIUGAIZHESN");

// Binds a log record to the parameter names shared by the INSERT and the UPDATE of
// MenZhenRiZhi_ZengJiaHuoFuGai, so a new log column has to be entered here and in both statements,
// and in kLogColumns if the archive is to keep it. The three times pass through dateTimeOrNull,
// and the record's ZHUSU feeds the column ZHUSHU as :ZS. KS is taken from the acting user, not
// from the record. No signature column is bound here, so an ordinary save can neither set nor
// clear a signature.
fb::Params logParams(const TmyUserSecurityData &usd, const _MenZhenRiZhiRec &r)
{
    return {{QStringLiteral("N"), r.MENZHENJILUSN},
            {QStringLiteral("SXZ"), r.SHUXIEZHESN},
            {QStringLiteral("MZSJ"), dateTimeOrNull(r.MENZHENSHIJIAN)},
            {QStringLiteral("BR"), r.BINGRENSN},
            {QStringLiteral("MZLX"), r.MENZHENLEIXING},
            {QStringLiteral("CFZ"), r.CHUZHENFUZHEN},
            {QStringLiteral("FBSJ"), dateTimeOrNull(r.FABINGSHIJIAN)},
            {QStringLiteral("ZLXG"), r.ZHILIAOXIAOGUO},
            {QStringLiteral("ZS"), r.ZHUSU},
            {QStringLiteral("BS"), r.BINGSHI},
            {QStringLiteral("TGJC"), r.TIGEJIANCHA},
            {QStringLiteral("FZJC"), r.FUZHUJIANCHA},
            {QStringLiteral("ZD"), r.MENZHENZHENDUAN},
            {QStringLiteral("CL"), r.MENZHENCHULI},
            {QStringLiteral("TW"), r.TIWEN},
            {QStringLiteral("XY1"), r.XUEYA1},
            {QStringLiteral("XY2"), r.XUEYA2},
            {QStringLiteral("XT"), r.XUETANG},
            {QStringLiteral("TZ"), r.TIZHONG},
            {QStringLiteral("SXSJ"), dateTimeOrNull(r.SHUXIESHIJIAN)},
            {QStringLiteral("DB"), r.SHIFOUDAIBAN},
            {QStringLiteral("YZ"), r.MENZHENYIZHU},
            {QStringLiteral("BZFX"), r.BIANZHENGFENXI},
            {QStringLiteral("ZY"), r.SHIFOUZHONGYI},
            {QStringLiteral("ICD"), r.ICDBIANMA},
            {QStringLiteral("KS"), usd.UserDeptSN}};
}

// Holds the parameters that adding and changing a template have in common. The owner and
// SHIFOUZHONGYI are left out because they are handled differently: the insert stores both, while
// the change uses the owner as a condition and leaves SHIFOUZHONGYI as it was. Each caller adds
// what its own statement needs.
fb::Params templateParams(const _MenZhenRiZhiMuBanRec &r)
{
    return {{QStringLiteral("ID"), r.LIUSHUISN},
            {QStringLiteral("GX"), r.GONGXIANG},
            {QStringLiteral("ZS"), r.ZHUSU},
            {QStringLiteral("BS"), r.BINGSHI},
            {QStringLiteral("TGJC"), r.TIGEJIANCHA},
            {QStringLiteral("FZJC"), r.FUZHUJIANCHA},
            {QStringLiteral("BZFX"), r.BIANZHENGFENXI},
            {QStringLiteral("ZD"), r.MENZHENZHENDUAN},
            {QStringLiteral("CL"), r.MENZHENCHULI},
            {QStringLiteral("YZ"), r.MENZHENYIZHU},
            {QStringLiteral("MC"), r.MINGCHENG},
            {QStringLiteral("DL"), r.DALEI},
            {QStringLiteral("ZL"), r.ZHONGLEI},
            {QStringLiteral("XL"), r.XIAOLEI}};
}

} // namespace

// Saves a log under the number the caller supplies: it overwrites the row when that number exists
// and inserts it otherwise. The right, the archive check, the write and the patient's visit time
// run in one operation, so a failure at one step undoes the others and the result is false.
bool TMyDataModule::MenZhenRiZhi_ZengJiaHuoFuGai(const TmyUserSecurityData &usd, const _MenZhenRiZhiRec &menzhenrizhishuju)
{
    const _MenZhenRiZhiRec &r = menzhenrizhishuju;
    const fb::Params key{{QStringLiteral("N"), r.MENZHENJILUSN}};
    const fb::Params p = logParams(usd, r);
    fb::Params withModifier = p;
    // The UPDATE names neither :SXZ nor :KS, so the writer and the writer's department stay as
    // first stored even when the record carries other values. The user who saves is passed as :XGZ
    // instead, which the INSERT in turn does not use.
    withModifier.remove(QStringLiteral("SXZ"));
    withModifier.remove(QStringLiteral("KS"));
    withModifier.insert(QStringLiteral("XGZ"), usd.UserSN);
    return RunOperation([&] {
        RequireRight(usd, Right::LogWriting);
        // a deleted log's number is never written again
        if (Query(QStringLiteral("SELECT COUNT(*) FROM G_MR_A1T2 WHERE MENZHENJILUSN = :N"), key).value(0, 0).toLongLong()
            > 0)
            throw OperationError(QStringLiteral("该门诊日志已删除,不能再存盘"));
        // Reading existence inside the operation picks the statement, so callers need not say
        // whether the log is new. The archive was checked first because a deleted log is missing
        // from G_MR_A1 and would otherwise look new and be inserted again.
        const bool exists =
            Query(QStringLiteral("SELECT COUNT(*) FROM G_MR_A1 WHERE MENZHENJILUSN = :N"), key).value(0, 0).toLongLong()
            > 0;
        if (exists) {
            // The writer stays the one who wrote the log; a colleague who changes it needs the
            // right over other doctors' logs and is recorded as its modifier.
            const qint64 writer =
                Query(QStringLiteral("SELECT COALESCE(SHUXIEZHESN, -1) FROM G_MR_A1 WHERE MENZHENJILUSN = :N"), key)
                    .value(0, 0)
                    .toLongLong();
            // A log stored without a writer reads as -1 through the COALESCE. For user 7 the
            // comparison is then -1 against 7, and the log is treated as a colleague's, which asks
            // for the stronger right.
            if (writer != usd.UserSN)
                RequireRight(usd, Right::OtherLogDelete);
            // Only an unsigned log is overwritten: a log signed (or deleted) at another
            // workstation since it was read changes no row and the save fails.
            ExpectRows(Execute(QStringLiteral(
                                   "UPDATE G_MR_A1 SET XIUGAIZHESN = :XGZ, MENZHENSHIJIAN = :MZSJ, BINGRENSN = :BR,"
                                   " MENZHENLEIXING = :MZLX, CHUZHENFUZHEN = :CFZ, FABINGSHIJIAN = :FBSJ,"
                                   " ZHILIAOXIAOGUO = :ZLXG, ZHUSHU = :ZS, BINGSHI = :BS, TIGEJIANCHA = :TGJC,"
                                   " FUZHUJIANCHA = :FZJC, MENZHENZHENDUAN = :ZD, MENZHENCHULI = :CL, TIWEN = :TW,"
                                   " XUEYA1 = :XY1, XUEYA2 = :XY2, XUETANG = :XT, TIZHONG = :TZ, SHUXIESHIJIAN = :SXSJ,"
                                   " SHIFOUDAIBAN = :DB, MENZHENYIZHU = :YZ, BIANZHENGFENXI = :BZFX,"
                                   " SHIFOUZHONGYI = :ZY, ICDBIANMA = :ICD,"
                                   " R_LASTMODIFYTIME = FUN_NOW() WHERE MENZHENJILUSN = :N AND ") +
                                   kUnsigned,
                               withModifier),
                       1);
        } else {
            // A new log starts unsigned, with both signature columns written as NULL whatever the
            // caller holds. The writer comes from the record's SHUXIEZHESN, while the department
            // is that of the user who saves.
            ExpectRows(Execute(QStringLiteral(
                                   "INSERT INTO G_MR_A1 (MENZHENJILUSN, SHUXIEZHESN, MENZHENSHIJIAN, BINGRENSN,"
                                   " MENZHENLEIXING, CHUZHENFUZHEN, FABINGSHIJIAN, ZHILIAOXIAOGUO, ZHUSHU, BINGSHI,"
                                   " TIGEJIANCHA, FUZHUJIANCHA, MENZHENZHENDUAN, MENZHENCHULI, TIWEN, XUEYA1, XUEYA2,"
                                   " XUETANG, TIZHONG, SHUXIESHIJIAN, SHENQIANZHESN, SHENQIANSHIJIAN, SHIFOUDAIBAN,"
                                   " R_GUID, R_LASTMODIFYTIME, MENZHENYIZHU, BIANZHENGFENXI, SHIFOUZHONGYI, ICDBIANMA,"
                                   " SHUXIEZHEKESHISN)"
                                   " VALUES (:N, :SXZ, :MZSJ, :BR, :MZLX, :CFZ, :FBSJ, :ZLXG, :ZS, :BS, :TGJC, :FZJC,"
                                   " :ZD, :CL, :TW, :XY1, :XY2, :XT, :TZ, :SXSJ, NULL, NULL, :DB, FUN_GENUUID_D(),"
                                   " FUN_NOW(), :YZ, :BZFX, :ZY, :ICD, :KS)"),
                               p),
                       1);
        }
        // Both branches end here, so a changed log also moves the patient's last visit time to
        // now. The row count is not checked: a patient number without a master row does not make
        // the save fail.
        Execute(QStringLiteral("UPDATE G_JCXXB SET ZUIJINJIUZHENSHIJIAN = FUN_NOW() WHERE AAC001 = :BR"),
                {{QStringLiteral("BR"), r.BINGRENSN}});
    });
}

// Signs or unsigns a log, each direction with a right of its own. Signing requires that the log is
// still unsigned, so when two users sign the same log the second finds no row and fails, and the
// first signature with its time is kept.
bool TMyDataModule::MenZhenRiZhi_ShenQian(const TmyUserSecurityData &usd, qint64 MENZHENJILUSN, bool shifoushenqian)
{
    return RunOperation([&] {
        RequireRight(usd, shifoushenqian ? Right::LogSigning : Right::LogUnsigning);
        if (shifoushenqian)
            ExpectRows(Execute(QStringLiteral("UPDATE G_MR_A1 SET SHENQIANZHESN = :U, SHENQIANSHIJIAN = FUN_NOW()"
                                              " WHERE MENZHENJILUSN = :N AND ") +
                                   kUnsigned,
                               {{QStringLiteral("U"), usd.UserSN}, {QStringLiteral("N"), MENZHENJILUSN}}),
                       1);
        else {
            // a signature stays removable only for the days the business rules allow
            const fb::DataSet signedAt =
                Query(QStringLiteral("SELECT SHENQIANSHIJIAN, FUN_NOW() FROM G_MR_A1 WHERE MENZHENJILUSN = :N"),
                      {{QStringLiteral("N"), MENZHENJILUSN}});
            // The age is checked only when the log exists and has a signature time. A missing log
            // passes this point and is reported by the row count of the UPDATE below.
            if (signedAt.rowCount() == 1 && signedAt.value(0, 0).isValid()) {
                // Both times come from the same query, so the age is measured against the
                // database's clock and a wrong clock at the workstation cannot shorten or lengthen
                // the period.
                const int days = TzqkFunPack_Text::MyContainDays(signedAt.value(0, 0).toDateTime(),
                                                                 signedAt.value(0, 1).toDateTime());
                const int limit = usd.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOMENZHENRIZHISHENQIAN;
                // The limit itself still counts as allowed. With a limit of 3, a result of 3 days
                // passes because 3 < 3 is false, and 4 days is refused with the limit shown in the
                // message.
                if (limit < days)
                    throw OperationError(
                        QStringLiteral("门诊日志审签已经超过 %1 天,不允许撤销审签").arg(limit));
            }
            // Clearing both columns makes the log match kUnsigned again, which opens it to
            // changes, deletion and the SHIFOUDAIBAN update. The condition is the number alone, so
            // a log that was not signed also counts as one changed row.
            ExpectRows(Execute(QStringLiteral("UPDATE G_MR_A1 SET SHENQIANZHESN = NULL, SHENQIANSHIJIAN = NULL"
                                              " WHERE MENZHENJILUSN = :N"),
                               {{QStringLiteral("N"), MENZHENJILUSN}}),
                       1);
        }
    });
}

// Copies a log into a new one for the same patient and returns the new number, or -1 on failure.
// The source may be signed, since the copy carries no signature and now belongs to the acting user
// and that user's department. The text fields, the diagnosis and FABINGSHIJIAN are taken over,
// while the visit and writing times become the current time. The INSERT list and the SELECT list
// match by position, so a column has to be added at the same place in both.
qint64 TMyDataModule::MenZhenRiZhi_KeLong(const TmyUserSecurityData &usd, qint64 MENZHENJILUSN)
{
    qint64 newSn = -1;
    const bool ok = RunOperation([&] {
        RequireRight(usd, Right::LogWriting);
        // The number is drawn before the insert because the copy needs it as its key. If the
        // source log does not exist, the SELECT yields no row, ExpectRows fails and the number
        // drawn is not handed out.
        newSn = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_G_MZRZ_SN"));
        // a return visit of today: vital signs not measured, unsigned, no ICD code
        ExpectRows(Execute(QStringLiteral(
                               "INSERT INTO G_MR_A1 (MENZHENJILUSN, SHUXIEZHESN, MENZHENSHIJIAN, BINGRENSN,"
                               " MENZHENLEIXING, CHUZHENFUZHEN, FABINGSHIJIAN, ZHILIAOXIAOGUO, ZHUSHU, BINGSHI,"
                               " TIGEJIANCHA, FUZHUJIANCHA, MENZHENZHENDUAN, MENZHENCHULI, TIWEN, XUEYA1, XUEYA2,"
                               " XUETANG, TIZHONG, SHUXIESHIJIAN, SHENQIANZHESN, SHENQIANSHIJIAN, SHIFOUDAIBAN, R_GUID,"
                               " R_LASTMODIFYTIME, MENZHENYIZHU, BIANZHENGFENXI, SHIFOUZHONGYI, SHUXIEZHEKESHISN)"
                               " SELECT :NEW, :U, FUN_NOW(), BINGRENSN, MENZHENLEIXING, :FZ, FABINGSHIJIAN,"
                               " ZHILIAOXIAOGUO, ZHUSHU, BINGSHI, TIGEJIANCHA, FUZHUJIANCHA, MENZHENZHENDUAN,"
                               " MENZHENCHULI, -1.0, -1.0, -1.0, -1.0, -1.0, FUN_NOW(), NULL, NULL, FALSE,"
                               " FUN_GENUUID_D(), FUN_NOW(), MENZHENYIZHU, BIANZHENGFENXI, SHIFOUZHONGYI, :KS"
                               " FROM G_MR_A1 WHERE MENZHENJILUSN = :OLD"),
                           {{QStringLiteral("NEW"), newSn},
                            {QStringLiteral("U"), usd.UserSN},
                            {QStringLiteral("FZ"), QStringLiteral("复诊")},
                            {QStringLiteral("KS"), usd.UserDeptSN},
                            {QStringLiteral("OLD"), MENZHENJILUSN}}),
                   1);
    });
    // newSn may already hold a drawn number when the insert fails, so the outcome of the operation
    // decides what is returned, not the variable.
    return ok ? newSn : -1;
}

// Moves a log to the archive and withdraws the G_DAIBAN_A1 entries that refer to it, all in one
// operation. The copy has to come before the DELETE because it reads the row from G_MR_A1. The
// archive row also records when the log was deleted, by whom, and the remark given.
bool TMyDataModule::MenZhenRiZhi_ShanChu(const TmyUserSecurityData &usd, qint64 MENZHENJILUSN,
                                         const QString &shanchubeizhuxinxi)
{
    const fb::Params key{{QStringLiteral("N"), MENZHENJILUSN}};
    return RunOperation([&] {
        // one's own log needs the right to delete one's own, a colleague's the right over others'
        const fb::DataSet writer =
            Query(QStringLiteral("SELECT SHUXIEZHESN FROM G_MR_A1 WHERE MENZHENJILUSN = :N"), key);
        // A log without a recorded writer counts as someone else's and needs the right over
        // others' logs. A log that is not there skips the right check, and the DELETE below then
        // reports it by changing no row.
        if (!writer.isEmpty())
            RequireRight(usd, !writer.isNull(0, 0) && writer.value(0, 0).toLongLong() == usd.UserSN
                                  ? Right::OwnLogDelete
                                  : Right::OtherLogDelete);
        // The same list serves as target columns and as source expressions, which keeps the two in
        // step. Only the modification time is replaced in the source list, so the archive row
        // carries the time of the deletion there and the other columns keep the values of the log.
        QString copy = kLogColumns;
        copy.replace(QStringLiteral("R_LASTMODIFYTIME"), QStringLiteral("FUN_NOW()"));
        Execute(QStringLiteral("INSERT INTO G_MR_A1T2 (") + kLogColumns +
                    QStringLiteral(", CHEXIAOSHIJIAN, CHEXIAOZHESN, CHEXIAOBEIZHUXINXI) SELECT ") + copy +
                    QStringLiteral(", FUN_NOW(), :U, :BZ FROM G_MR_A1 WHERE MENZHENJILUSN = :N"),
                {{QStringLiteral("N"), MENZHENJILUSN},
                 {QStringLiteral("U"), usd.UserSN},
                 {QStringLiteral("BZ"), shanchubeizhuxinxi}});
        // a signed or missing log deletes nothing, and the archive copy goes with the rollback
        ExpectRows(APPExeDelUpdSQLWithouParam(
                       QStringLiteral("DELETE FROM G_MR_A1 WHERE MENZHENJILUSN = :N AND ") + kUnsigned, key),
                   1);
        // The entries are found by log number together with the two LEIXING texts for western and
        // Chinese medicine logs. The number alone would not do, because entries of another LEIXING
        // could hold the same GUANLIANDANJUHAO.
        const fb::DataSet items = Query(QStringLiteral("SELECT DANJUHAO FROM G_DAIBAN_A1"
                                                       " WHERE LEIXING IN (:XY, :ZY) AND GUANLIANDANJUHAO = :N"),
                                        {{QStringLiteral("XY"), QStringLiteral("西医门诊日志")},
                                         {QStringLiteral("ZY"), QStringLiteral("中医门诊日志")},
                                         {QStringLiteral("N"), MENZHENJILUSN}});
        // One entry that cannot be withdrawn throws, which brings the deleted log back and removes
        // its archive copy. A log without entries simply skips the loop.
        for (int i = 0; i < items.rowCount(); ++i)
            if (!DaiBan_CheXiao(items.value(i, 0).toLongLong(), usd))
                throw OperationError(QStringLiteral("Error Message"));
    });
}

// Sets SHIFOUDAIBAN on a log, which works once per log until a save writes the flag back to false.
bool TMyDataModule::MenZhenRiZhi_SheZhiDaiBanZhuangTai(const TmyUserSecurityData &usd, qint64 MENZHENJILUSN)
{
    return RunOperation([&] {
        // The conditions stand in the UPDATE itself, so testing and setting cannot be separated by
        // another workstation. A log that is already flagged, signed, written by someone else or
        // missing gives zero rows, and the caller gets false without learning which of these it
        // was.
        ExpectRows(Execute(QStringLiteral("UPDATE G_MR_A1 SET SHIFOUDAIBAN = TRUE, R_LASTMODIFYTIME = FUN_NOW()"
                                          " WHERE MENZHENJILUSN = :N AND NOT SHIFOUDAIBAN AND SHUXIEZHESN = :U AND ") +
                               kUnsigned,
                           {{QStringLiteral("N"), MENZHENJILUSN}, {QStringLiteral("U"), usd.UserSN}}),
                   1);
    });
}

// Stores a template under the number and the owner given in the record; the acting user's data is
// not consulted here.
bool TMyDataModule::MenZhenRiZhiMuBan_ZengJia(const TmyUserSecurityData &, const _MenZhenRiZhiMuBanRec &menzhenrizhimuban)
{
    fb::Params p = templateParams(menzhenrizhimuban);
    p.insert(QStringLiteral("OWNER"), menzhenrizhimuban.USERSN);
    p.insert(QStringLiteral("ZY"), menzhenrizhimuban.SHIFOUZHONGYI);
    return RunOperation([&] {
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_GERENDINGZHI_A3 (LIUSHUISN, USERSN, GONGXIANG, SHIFOUZHONGYI,"
                                          " ZHUSHU, BINGSHI, TIGEJIANCHA, FUZHUJIANCHA, BIANZHENGFENXI, MENZHENZHENDUAN,"
                                          " MENZHENCHULI, MENZHENYIZHU, MINGCHENG, DALEI, ZHONGLEI, XIAOLEI, R_GUID,"
                                          " R_LASTMODIFYTIME)"
                                          " VALUES (:ID, :OWNER, :GX, :ZY, :ZS, :BS, :TGJC, :FZJC, :BZFX, :ZD, :CL, :YZ,"
                                          " :MC, :DL, :ZL, :XL, FUN_GENUUID_D(), FUN_NOW())"),
                           p),
                   1);
    });
}

// Changes a template of the acting user. The owner is part of the condition, so another user's
// template matches no row and the call fails, whatever its GONGXIANG holds. The owner and
// SHIFOUZHONGYI are not in the SET list and keep their stored values.
bool TMyDataModule::MenZhenRiZhiMuBan_XiuGai(const TmyUserSecurityData &usd, const _MenZhenRiZhiMuBanRec &menzhenrizhimuban)
{
    fb::Params p = templateParams(menzhenrizhimuban);
    p.insert(QStringLiteral("U"), usd.UserSN);
    return RunOperation([&] {
        ExpectAtLeastOneRow(Execute(QStringLiteral("UPDATE G_GERENDINGZHI_A3 SET GONGXIANG = :GX, ZHUSHU = :ZS,"
                                                   " BINGSHI = :BS, TIGEJIANCHA = :TGJC, FUZHUJIANCHA = :FZJC,"
                                                   " BIANZHENGFENXI = :BZFX, MENZHENZHENDUAN = :ZD, MENZHENCHULI = :CL,"
                                                   " MENZHENYIZHU = :YZ, MINGCHENG = :MC, DALEI = :DL, ZHONGLEI = :ZL,"
                                                   " XIAOLEI = :XL, R_LASTMODIFYTIME = FUN_NOW()"
                                                   " WHERE LIUSHUISN = :ID AND USERSN = :U"),
                                    p));
    });
}

// Follows the same ownership rule as the change: a template that is missing and one that belongs
// to someone else both delete nothing and give false.
bool TMyDataModule::MenZhenRiZhiMuBan_ShanChu(const TmyUserSecurityData &usd, qint64 liushuisn)
{
    return RunOperation([&] {
        ExpectAtLeastOneRow(Execute(QStringLiteral("DELETE FROM G_GERENDINGZHI_A3 WHERE LIUSHUISN = :ID AND USERSN = :U"),
                                    {{QStringLiteral("ID"), liushuisn}, {QStringLiteral("U"), usd.UserSN}}));
    });
}
