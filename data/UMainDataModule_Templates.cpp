// Print-template rows, grid-export layouts, backlog items and personal notes.
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Templates.h"

namespace {

// Tests for empty only and does not trim: a text of two blanks would be stored as it is. The
// callers here pass trimmed text, so a blank entry ends up as NULL.
QVariant textOrNull(const QString &s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

} // namespace

// ---- print templates ----

qint64 TMyDataModule::DaYinMuBan_ZengJia(const TmyUserSecurityData &usd, const QString &mingcheng,
                                         const QString &fenlei, const QString &dayinji, const QByteArray &neirong,
                                         bool shifoushouxuan, bool shifouneizhi)
{
    // Set inside the operation but read after it, so it lives outside the lambda.
    qint64 id = -1;
    const bool ok = RunOperation([&] {
        // Checked before a number is drawn or a row written, so a user without the right changes
        // nothing.
        RequireRight(usd, Right::PrintTemplates);
        id = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
        // The number is drawn beforehand because the statement below needs it to spare the new
        // row, and the caller gets it back. Empty content is stored as NULL, and a new template
        // always starts unlocked; only DaYinMuBan_XiuGai can set the lock.
        ExpectRows(Execute(QStringLiteral(
                               "INSERT INTO G_AC02 (LIUSHUISN, MUBANFENLEI, MUBANMINGCHENG, MUBANNEIRONG, SHIFOUNEIZHI, "
                               "SHIFOUSHOUXUAN, ZHIDINGDAYINJI, KAIFABAO, ISLOCKED, R_LASTMODIFYTIME) "
                               "VALUES (:ID, :FENLEI, :MINGCHENG, :NEIRONG, :NEIZHI, :SHOUXUAN, :DAYINJI, 1, FALSE, FUN_NOW())"),
                           {{"ID", id},
                            {"FENLEI", fenlei},
                            {"MINGCHENG", mingcheng.trimmed()},
                            {"NEIRONG", neirong.isEmpty() ? QVariant() : QVariant(neirong)},
                            {"NEIZHI", shifouneizhi},
                            {"SHOUXUAN", shifoushouxuan},
                            {"DAYINJI", dayinji.trimmed()}}),
                   1);
        // Keeps at most one preferred template per category. Excluding the new number is
        // essential, as the row just inserted also matches the other conditions and would lose its
        // mark. Example: with 10 preferred and 11 added as preferred, only 10 is cleared. Finding
        // none to clear is normal, so the row count is not checked.
        if (shifoushouxuan)
            Execute(QStringLiteral("UPDATE G_AC02 SET SHIFOUSHOUXUAN = FALSE, R_LASTMODIFYTIME = FUN_NOW() "
                                   "WHERE MUBANFENLEI = :FENLEI AND KAIFABAO = 1 AND SHIFOUSHOUXUAN AND LIUSHUISN <> :ID"),
                    {{"FENLEI", fenlei}, {"ID", id}});
    });
    // A failed insert leaves a drawn number in id, which must not reach the caller as if it were a
    // stored template.
    return ok ? id : -1;
}

// Changes the name, flags, printer and lock of one template, but not its content, which has no
// parameter here. Taking the preferred mark away leaves the category without a preferred template,
// as no other row is promoted.
bool TMyDataModule::DaYinMuBan_XiuGai(const TmyUserSecurityData &usd, qint64 liushuisn, const QString &mingcheng,
                                      const QString &fenlei, const QString &dayinji, bool shifoushouxuan,
                                      bool shifouneizhi, bool islocked)
{
    Q_UNUSED(fenlei); // the category never changes here; the row's own one is cleared below
    return RunOperation([&] {
        RequireRight(usd, Right::PrintTemplates);
        // An unknown number, or a row whose KAIFABAO is not 1, updates nothing and fails the
        // operation before any other template loses its preferred mark.
        ExpectRows(Execute(QStringLiteral(
                               "UPDATE G_AC02 SET MUBANMINGCHENG = :MINGCHENG, SHIFOUNEIZHI = :NEIZHI, "
                               "SHIFOUSHOUXUAN = :SHOUXUAN, ZHIDINGDAYINJI = :DAYINJI, ISLOCKED = :LOCKED, "
                               "R_LASTMODIFYTIME = FUN_NOW() WHERE LIUSHUISN = :ID AND KAIFABAO = 1"),
                           {{"ID", liushuisn},
                            {"MINGCHENG", mingcheng.trimmed()},
                            {"NEIZHI", shifouneizhi},
                            {"SHOUXUAN", shifoushouxuan},
                            {"DAYINJI", dayinji.trimmed()},
                            {"LOCKED", islocked}}),
                   1);
        // Cleared in the row's own category: a caller passing another category text must not
        // leave two preferred templates behind.
        if (shifoushouxuan)
            Execute(QStringLiteral("UPDATE G_AC02 SET SHIFOUSHOUXUAN = FALSE, R_LASTMODIFYTIME = FUN_NOW() "
                                   "WHERE MUBANFENLEI = (SELECT MUBANFENLEI FROM G_AC02 WHERE LIUSHUISN = :ID) "
                                   "AND KAIFABAO = 1 AND SHIFOUSHOUXUAN AND LIUSHUISN <> :ID"),
                    {{"ID", liushuisn}});
    });
}

// Built-in templates are protected by the statement itself, not by a prior read, so there is no
// gap between test and delete.
bool TMyDataModule::DaYinMuBan_ShanChu(const TmyUserSecurityData &usd, qint64 liushuisn, bool shanchuneizhi)
{
    return RunOperation([&] {
        RequireRight(usd, Right::PrintTemplates);
        // Without shanchuneizhi, a built-in template matches no row and the check for one row
        // fails the operation. The caller therefore gets the same false as for a number that does
        // not exist.
        const QString sql = shanchuneizhi
            ? QStringLiteral("DELETE FROM G_AC02 WHERE LIUSHUISN = :ID AND KAIFABAO = 1")
            : QStringLiteral("DELETE FROM G_AC02 WHERE LIUSHUISN = :ID AND KAIFABAO = 1 AND NOT SHIFOUNEIZHI");
        ExpectRows(Execute(sql, {{"ID", liushuisn}}), 1);
    });
}

// ---- grid-export layouts ----

qint64 TMyDataModule::BiaoGeDaoChuGeShi_BaoCun(const TmyUserSecurityData &usd, const QString &geshimingcheng,
                                               const QString &rongqileixingmingcheng, const QString &biaogemingcheng,
                                               const _BiaoGeDaoChuGeShiList &liebiao)
{
    // Trimmed once and used for both the delete and the inserts. If the two differed, saving the
    // same layout again would miss the old rows and leave a second copy.
    const QString name = geshimingcheng.trimmed();
    const QString window = rongqileixingmingcheng.trimmed();
    const QString grid = biaogemingcheng.trimmed();
    // Leaves before the delete, so an empty list can't be used to wipe a stored layout;
    // BiaoGeDaoChuGeShi_ShanChu is there for that.
    if (liebiao.isEmpty() || name.isEmpty() || window.isEmpty() || grid.isEmpty())
        return -1;
    qint64 danjuhao = -1;
    const bool ok = RunOperation([&] {
        // One number for the whole layout, shared by its rows, while each row draws its own
        // MINGXIJILUSN. Saving under an existing name also takes a new number, so one the caller
        // kept from an earlier save no longer finds anything.
        danjuhao = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB01"));
        // Saving replaces: the user's old rows of the same name, window and grid go first. A first
        // save deletes nothing, which is why the count is not checked. If an insert below fails,
        // the operation fails as a whole and the old layout remains.
        Execute(QStringLiteral("DELETE FROM G_GERENDINGZHI_A5 WHERE USERSN = :USERSN AND KAIFABAO = 1 "
                               "AND GESHIMINGCHENG = :NAME AND RONGQILEIXINGMING = :WINDOW AND BIAOGEMINGCHENG = :GRID"),
                {{"USERSN", usd.UserSN}, {"NAME", name}, {"WINDOW", window}, {"GRID", grid}});
        // One row per record, keeping its original and new position and whether it is selected. A
        // list of 12 records gives 12 rows under the same DANJUHAO.
        for (const _BiaoGeDaoChuGeShiRec &rec : liebiao) {
            ExpectRows(Execute(QStringLiteral(
                                   "INSERT INTO G_GERENDINGZHI_A5 (DANJUHAO, MINGXIJILUSN, USERSN, GESHIMINGCHENG, "
                                   "RONGQILEIXINGMING, BIAOGEMINGCHENG, YUANXUHAO, XINXUHAO, SHIFOUXUANZE, KAIFABAO) "
                                   "VALUES (:DJH, NEXT VALUE FOR SEQ_KB02, :USERSN, :NAME, :WINDOW, :GRID, :YUAN, :XIN, :XUANZE, 1)"),
                               {{"DJH", danjuhao},
                                {"USERSN", usd.UserSN},
                                {"NAME", name},
                                {"WINDOW", window},
                                {"GRID", grid},
                                {"YUAN", rec.YUANXUHAO},
                                {"XIN", rec.XINXUHAO},
                                {"XUANZE", rec.SHIFOUXUANZE}}),
                       1);
        }
    });
    // Callers need this number to delete the layout later, so a number drawn in a failed save is
    // not handed out.
    return ok ? danjuhao : -1;
}

bool TMyDataModule::BiaoGeDaoChuGeShi_ShanChu(const TmyUserSecurityData &usd, qint64 danjuhao)
{
    // Only the owner's own layout: layouts are personal.
    return RunOperation([&] {
        // A layout has as many rows as it had records, so the check asks for at least one, not
        // exactly one. Another user's layout number matches none and fails.
        ExpectAtLeastOneRow(Execute(QStringLiteral("DELETE FROM G_GERENDINGZHI_A5 WHERE DANJUHAO = :DJH AND KAIFABAO = 1 "
                                                   "AND USERSN = :USERSN"),
                                    {{"DJH", danjuhao}, {"USERSN", usd.UserSN}}));
    });
}

// ---- backlog ----

bool TMyDataModule::DaiBan_TuiSong(qint64 gldjh, qint64 sendersn, qint64 acceptersn, const QString &lx,
                                   const QString &zhaiyao, const QString &mingxi)
{
    // The item draws its own number inside the statement, since the caller learns only success or
    // failure. The type text is trimmed because closeBacklogItem compares it with fixed names to
    // find the record behind the item.
    return RunOperation([&] {
        ExpectRows(Execute(QStringLiteral(
                               "INSERT INTO G_DAIBAN_A1 (DANJUHAO, DANJUSHIJIAN, LEIXING, GUANLIANDANJUHAO, FASONGZHESN, "
                               "JIESHOUZHESN, ZHAIYAO, MINGXI) VALUES (NEXT VALUE FOR SEQ_KB01, FUN_NOW(), :LX, :GLDJH, "
                               ":SENDER, :ACCEPTER, :ZHAIYAO, :MINGXI)"),
                           {{"LX", lx.trimmed()},
                            {"GLDJH", gldjh},
                            {"SENDER", sendersn},
                            {"ACCEPTER", acceptersn},
                            {"ZHAIYAO", textOrNull(zhaiyao.trimmed())},
                            {"MINGXI", textOrNull(mingxi.trimmed())}}),
                   1);
    });
}

namespace {
// Selects which group of closing columns is filled in G_DAIBAN_A2 and whether a linked document is
// required.
enum class DaiBanEnd { Withdrawn, Handled };
}

// Shared by withdrawing and handling: reads the item, copies it to G_DAIBAN_A2 with who closed it
// and when, removes it from G_DAIBAN_A1, then clears the backlog flag on the record it points to.
// All of it is one operation, so an item can't be closed while its record still counts as pending.
static bool closeBacklogItem(TMyDataModule &dm, qint64 djh, qint64 userSN, DaiBanEnd how)
{
    return dm.RunOperation([&] {
        const fb::Params key{{"DJH", djh}};
        // The type and the linked number are read up front because the row is gone by the time
        // they are used at the end. An empty type also covers an item that no longer exists, for
        // example one closed already.
        const TValue kind = dm.DBExecProc_LookupSingleton(
            QStringLiteral("SELECT LEIXING FROM G_DAIBAN_A1 WHERE DANJUHAO = :DJH"), QStringLiteral("VARCHAR"), key);
        if (kind.isEmpty())
            throw OperationError(QStringLiteral("Error Message"));
        const TValue linked = dm.DBExecProc_LookupSingleton(
            QStringLiteral("SELECT GUANLIANDANJUHAO FROM G_DAIBAN_A1 WHERE DANJUHAO = :DJH"), QStringLiteral("INTEGER"), key);
        // A withdrawn item may lack a linked document, a handled one may not.
        if (how == DaiBanEnd::Handled && linked.isEmpty())
            throw OperationError(QStringLiteral("Error Message"));

        // Supplies the last five values of the SELECT, in the order of the column list: deleted
        // flag, deletion time and person, handling time and person. Withdrawn fills the first
        // three, Handled sets the flag to FALSE and fills the last two. Both variants use :USERSN
        // once, so the same binding fits either. The cast gives the parameter a definite type in
        // the select list.
        const QString copy = how == DaiBanEnd::Withdrawn
            ? QStringLiteral("TRUE, FUN_NOW(), CAST(:USERSN AS BIGINT), NULL, NULL")
            : QStringLiteral("FALSE, NULL, NULL, FUN_NOW(), CAST(:USERSN AS BIGINT)");
        TMyDataModule::ExpectRows(
            dm.Execute(QStringLiteral("INSERT INTO G_DAIBAN_A2 (DANJUHAO, DANJUSHIJIAN, LEIXING, GUANLIANDANJUHAO, "
                                      "FASONGZHESN, JIESHOUZHESN, ZHAIYAO, MINGXI, R_GUID, R_LASTMODIFYTIME, SHIFOUSHANCHU, "
                                      "SHANCHUSHIJIAN, SHANCHUZHESN, BANLISHIJIAN, BANLIZHESN) "
                                      "SELECT DANJUHAO, DANJUSHIJIAN, LEIXING, GUANLIANDANJUHAO, FASONGZHESN, JIESHOUZHESN, "
                                      "ZHAIYAO, MINGXI, R_GUID, FUN_NOW(), ")
                           + copy + QStringLiteral(" FROM G_DAIBAN_A1 WHERE DANJUHAO = :DJH"),
                       {{"DJH", djh}, {"USERSN", userSN}}),
            1);
        // If another workstation removed the item after the reads above, the copy or this delete
        // misses its one row and the operation fails instead of closing the item twice.
        TMyDataModule::ExpectRows(dm.Execute(QStringLiteral("DELETE FROM G_DAIBAN_A1 WHERE DANJUHAO = :DJH"), key), 1);

        const QString k = kind.asString().trimmed();
        // Only a withdrawn item gets here without a link. Returning ends the lambda normally, so
        // the move above still counts as a success.
        if (linked.isEmpty())
            return;
        // The type decides which table the linked number belongs to: both kinds of outpatient log
        // are in G_MR_A1, orders in G_YIZHU_A1. Other types have no flag to clear here. The row
        // count is not checked, so a record deleted meanwhile does not keep its item open.
        if (k == QStringLiteral("西医门诊日志") || k == QStringLiteral("中医门诊日志"))
            dm.Execute(QStringLiteral("UPDATE G_MR_A1 SET SHIFOUDAIBAN = FALSE WHERE MENZHENJILUSN = :ID"),
                       {{"ID", linked.asInt64()}});
        else if (k == QStringLiteral("门诊医嘱"))
            dm.Execute(QStringLiteral("UPDATE G_YIZHU_A1 SET SHIFOUDAIBAN = FALSE WHERE YIZHUJILUSN = :ID"),
                       {{"ID", linked.asInt64()}});
    });
}

// Withdraws the item; usd supplies the person recorded as having deleted it.
bool TMyDataModule::DaiBan_CheXiao(qint64 djh, const TmyUserSecurityData &usd)
{
    return closeBacklogItem(*this, djh, usd.UserSN, DaiBanEnd::Withdrawn);
}

// Marks the item as handled by this user; it fails if the item has no linked document.
bool TMyDataModule::DaiBan_XiangYingChuLi(qint64 djh, const TmyUserSecurityData &usd)
{
    return closeBacklogItem(*this, djh, usd.UserSN, DaiBanEnd::Handled);
}

// ---- personal notes ----

qint64 TMyDataModule::GeRenBiJi_ZengJia(const TmyUserSecurityData &usd, const QString &zhaiyao, const QString &neirong)
{
    // Stays -1 if the operation fails before a number is drawn.
    qint64 id = -1;
    const bool ok = RunOperation([&] {
        id = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_GERENDINGZHI_BIJI (LIUSHUISN, USERSN, ZHAIYAO, TIANJIASHIJIAN, "
                                          "NEIRONG) VALUES (:ID, :USERSN, :ZHAIYAO, FUN_NOW(), :NEIRONG)"),
                           {{"ID", id}, {"USERSN", usd.UserSN}, {"ZHAIYAO", zhaiyao}, {"NEIRONG", neirong}}),
                   1);
    });
    // The number is given out only once the note is stored, as later edits and deletes find the
    // note by it.
    return ok ? id : -1;
}

bool TMyDataModule::GeRenBiJi_XiuGai(const TmyUserSecurityData &usd, qint64 liushuisn, const QString &zhaiyao,
                                     const QString &neirong)
{
    Q_UNUSED(usd);
    return RunOperation([&] {
        Execute(QStringLiteral("UPDATE G_GERENDINGZHI_BIJI SET ZHAIYAO = :ZHAIYAO, NEIRONG = :NEIRONG, "
                               "R_LASTMODIFYTIME = FUN_NOW() WHERE LIUSHUISN = :ID"),
                {{"ID", liushuisn}, {"ZHAIYAO", zhaiyao}, {"NEIRONG", neirong}});
    });
}

bool TMyDataModule::GeRenBiJi_ShanChu(const TmyUserSecurityData &usd, qint64 liushuisn)
{
    Q_UNUSED(usd);
    return RunOperation([&] {
        Execute(QStringLiteral("DELETE FROM G_GERENDINGZHI_BIJI WHERE LIUSHUISN = :ID"), {{"ID", liushuisn}});
    });
}

// ---- back-office console audit ----

bool TMyDataModule::HouTai_ShenJiJiLu(const TmyUserSecurityData &usd, const QString &leixing, const QString &yuju)
{
    return RunOperation([&] {
        // the console's right is the stored grant, whether or not rights are switched on (as
        // its entry checks it), read again before each statement: it may have been withdrawn
        if (Query(QStringLiteral("SELECT COUNT(*) FROM G_AC03_A2 WHERE USERSN = :U AND QUANXIANSN = :Q "
                                 "AND SHIFOUSHOUQUAN"),
                  {{"U", usd.UserSN}, {"Q", Right::DatabaseConsole}})
                .value(0, 0)
                .toLongLong()
            == 0)
            throw OperationError(usd.NoPermitWarning(Right::DatabaseConsole));
        const qint64 id = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
        // The right is checked and the row written in one operation, so a refused user leaves no
        // entry. The user name is stored beside the number, and the statement text is kept exactly
        // as passed. The caller should go ahead only on true.
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_HOUTAI_SHENJI (LIUSHUISN, USERSN, USERNAME, ZHIXINGSHIJIAN, "
                                          "LEIXING, YUJU) VALUES (:ID, :USERSN, :USERNAME, FUN_NOW(), :LEIXING, :YUJU)"),
                           {{"ID", id},
                            {"USERSN", usd.UserSN},
                            {"USERNAME", usd.UserName},
                            {"LEIXING", leixing},
                            {"YUJU", yuju}}),
                   1);
    });
}
