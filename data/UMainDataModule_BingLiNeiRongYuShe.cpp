// The users' record-content presets (G_GERENDINGZHI_A1): short texts the quick-pick menus
// offer. Only the owner adds, changes or deletes his presets; shared ones are read by others.
#include "UMainDataModule.h"

#include <QUuid>

// Returns the LIUSHUISN of the new preset, or -1 on failure. The row starts unshared and with a
// placeholder text, which the owner replaces later through BingLiNeiRongYuShe_XiuGai.
qint64 TMyDataModule::BingLiNeiRongYuShe_ZengJia(const TmyUserSecurityData &usd, const QString &dingzhikemu)
{
    qint64 sn = -1;
    const bool ok = RunOperation([&] {
        fb::Statement &insert = Command(QStringLiteral(
            "INSERT INTO G_GERENDINGZHI_A1 (USERSN, GONGXIANG, DINGZHIKEMU, NEIRONG, R_GUID, R_LASTMODIFYTIME)"
            " VALUES (:U, FALSE, :KM, :NR, :G, FUN_NOW()) RETURNING LIUSHUISN"));
        insert.setParams({{QStringLiteral("U"), usd.UserSN},
                          {QStringLiteral("KM"), dingzhikemu},
                          {QStringLiteral("NR"), QStringLiteral("输入内容供以后快捷选择使用")},
                          {QStringLiteral("G"), QUuid::createUuid().toString().toUpper()}});
        // The server generates the key and hands it back through RETURNING, so it can be read only
        // after execute.
        ExpectRows(insert.execute(), 1);
        sn = insert.returned().value(0, 0).toLongLong();
    });
    // sn may already be set when a later step of the operation fails, so ok decides and not sn.
    return ok ? sn : -1;
}

// Ownership is part of the WHERE: a preset of another user matches no row, and the required count
// of 1 turns that into a failure instead of a silent no-op.
bool TMyDataModule::BingLiNeiRongYuShe_XiuGai(const TmyUserSecurityData &usd, qint64 liushuisn, bool gongxiang,
                                              const QString &dalei, const QString &zhonglei, const QString &xiaolei,
                                              const QString &neirong)
{
    return RunOperation([&] {
        ExpectRows(Execute(QStringLiteral("UPDATE G_GERENDINGZHI_A1 SET GONGXIANG = :GX, DALEI = :DL, ZHONGLEI = :ZL,"
                                          " XIAOLEI = :XL, NEIRONG = :NR, R_LASTMODIFYTIME = FUN_NOW()"
                                          " WHERE LIUSHUISN = :ID AND USERSN = :U"),
                           {{QStringLiteral("GX"), gongxiang},
                            {QStringLiteral("DL"), dalei.trimmed()},
                            {QStringLiteral("ZL"), zhonglei.trimmed()},
                            {QStringLiteral("XL"), xiaolei.trimmed()},
                            {QStringLiteral("NR"), neirong.trimmed()},
                            {QStringLiteral("ID"), liushuisn},
                            {QStringLiteral("U"), usd.UserSN}}),
                   1);
    });
}

// Checks the owner the same way as the update. Deleting a preset that is already gone also matches
// 0 rows and therefore counts as a failure.
bool TMyDataModule::BingLiNeiRongYuShe_ShanChu(const TmyUserSecurityData &usd, qint64 liushuisn)
{
    return RunOperation([&] {
        ExpectRows(Execute(QStringLiteral("DELETE FROM G_GERENDINGZHI_A1 WHERE LIUSHUISN = :ID AND USERSN = :U"),
                           {{QStringLiteral("ID"), liushuisn}, {QStringLiteral("U"), usd.UserSN}}),
                   1);
    });
}
