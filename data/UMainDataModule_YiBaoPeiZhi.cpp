/*
 * Saves and reads the insurance setup. Each save runs in one RunOperation that asks for
 * Right::InsuranceSettings before it touches a table, and reports success as a bool; reading the
 * interface row asks for no right. The callers pass column-to-value maps, and the fixed lists in
 * YiBaoPeiZhi decide which of those columns reach the SQL text, while the values travel as
 * parameters. Staff and department saves share updateRow, which needs an existing row; the
 * interface save creates its row when the table is empty. The upload mark and the medical types
 * use statements of their own.
 */
#include "UMainDataModule_YiBaoPeiZhi.h"

#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"

namespace {

// "C1 = :C1, C2 = :C2" over the columns of `values` that are in `allowed`, and the parameters.
QString assignments(const QVariantMap &values, const QStringList &allowed, fb::Params &p)
{
    // Walks `allowed`, not `values`, so a key outside the list never becomes SQL text and is
    // dropped silently. With YBJK_CATY_VALUE and an unlisted key in `values`, the result is
    // "YBJK_CATY_VALUE = :YBJK_CATY_VALUE" and one added parameter.
    QStringList parts;
    for (const QString &c : allowed)
        if (values.contains(c)) {
            // Both %1 marks are filled by the one arg, so the parameter carries the column's own
            // name and must be inserted under it.
            parts << QStringLiteral("%1 = :%1").arg(c);
            p.insert(c, values.value(c));
        }
    return parts.join(QStringLiteral(", "));
}

// `table` and `key` are pasted into the statement, so they must be literals of this code, as in
// the two callers; only `sn` and the values are bound.
bool updateRow(TMyDataModule &dm, const TmyUserSecurityData &usd, const char *table, const char *key, qint64 sn,
               const QVariantMap &values, const QStringList &allowed)
{
    return dm.RunOperation([&] {
        dm.RequireRight(usd, Right::InsuranceSettings);
        fb::Params p{{QStringLiteral("SN"), sn}};
        const QString set = assignments(values, allowed, p);
        // An empty SET would leave a statement that only moves the modification time, so nothing
        // is written and the save still counts as successful.
        if (set.isEmpty())
            return;
        // Exactly one row must change; a row deleted since it was loaded gives zero and the save
        // fails with the refresh message.
        TMyDataModule::ExpectRows(dm.Execute(QStringLiteral("UPDATE %1 SET %2, R_LASTMODIFYTIME = FUN_NOW() WHERE %3 = :SN")
                                                 .arg(QLatin1String(table), set, QLatin1String(key)),
                                             p),
                                  1, QStringLiteral("要保存的记录已不存在，请刷新后重试!"));
    });
}

} // namespace

namespace YiBaoPeiZhi {
const QStringList &JiGouLie()
{
    // These names go unquoted into both the SELECT of YiBaoPeiZhi_DuQuJiGou and the UPDATE of
    // YiBaoPeiZhi_BaoCunJiGou, so each must be a real column of G_AC01_A2. A name added here is
    // read and written at once.
    static const QStringList c = {
        "YBJK_JIEKOUDIZHI",  "YBJK_JIESHOUFANGXITONGDAIMA", "YBJK_JIEKOUBANBENHAO",        "YBJK_JIUYIDIYIBAOQUHUA",
        "YBJK_APP_ID",       "YBJK_BIND_MACADDR",           "YBJK_BIND_IPADDR",            "YBJK_JIGOUBIANMA",
        "YBJK_DINGDIANJIGOUMINGCHENG", "YBJK_YIBAOJINGBANRENBIANHAO", "YBJK_YIBAOJINGBANRENXINGMING",
        "YBJK_SM2_VALID",    "YBJK_SM2_PRIVATEKEY_HEX",     "YBJK_SM2_PUBLICKEY_HEX",      "YBJK_SM2_USERID",
        "YBJK_SM4_VALID",    "YBJK_SM4_PASSWORD",           "YBJK_KUCUN_QISHIRIQI",        "YBJK_DAYIN_MOHUZHENGJIANHAO",
        "YBJK_CHONGZHENG_DUKAJIANQUAN"};
    return c;
}
const QStringList &RenYuanLie()
{
    static const QStringList c = {"YBJK_YISHIBIANMA",  "YBJK_HUSHIBIANMA",  "YBJK_YAOSHIBIANMA",
                                  "YBJK_YIJIBIANMA",   "YISHIZHENGJIANHAO", "HUSHIZHENGJIANHAO",
                                  "YAOSHIZHENGJIANHAO", "YIJIZHENGJIANHAO", "YBJK_YISHIZHICHENGBIANMA",
                                  "YBJK_YAOSHIZHICHENGBIANMA"};
    return c;
}
const QStringList &KeShiLie()
{
    static const QStringList c = {"YBJK_YIBAOBIANMA", "YBJK_CATY_VALUE", "YBJK_CATY_LABEL"};
    return c;
}
} // namespace YiBaoPeiZhi

QVariantMap YiBaoPeiZhi_DuQuJiGou(TMyDataModule &dm)
{
    const fb::DataSet ds = dm.Query(QStringLiteral("SELECT LIUSHUISN, ") + YiBaoPeiZhi::JiGouLie().join(QStringLiteral(", "))
                                    + QStringLiteral(" FROM G_AC01_A2 ORDER BY LIUSHUISN FETCH FIRST 1 ROWS ONLY"));
    QVariantMap m;
    // LIUSHUISN is selected but left out of the map; callers get just the listed columns, or an
    // empty map when the table has no row.
    if (ds.rowCount() == 1)
        for (const QString &c : YiBaoPeiZhi::JiGouLie())
            m.insert(c, ds.value(0, c));
    return m;
}

bool YiBaoPeiZhi_BaoCunJiGou(TMyDataModule &dm, const TmyUserSecurityData &usd, const QVariantMap &values)
{
    return dm.RunOperation([&] {
        dm.RequireRight(usd, Right::InsuranceSettings);
        const fb::DataSet first =
            dm.Query(QStringLiteral("SELECT LIUSHUISN FROM G_AC01_A2 ORDER BY LIUSHUISN FETCH FIRST 1 ROWS ONLY"));
        // Must equal the literal 1 in the INSERT below, because the UPDATE finds the new row by
        // this number.
        qint64 sn = 1;
        if (first.rowCount() == 1)
            sn = first.value(0, 0).toLongLong();
        else
            dm.Execute(QStringLiteral("INSERT INTO G_AC01_A2 (LIUSHUISN, R_GUID, R_LASTMODIFYTIME) "
                                      "VALUES (1, FUN_GENUUID_D(), FUN_NOW())"));
        fb::Params p{{QStringLiteral("SN"), sn}};
        const QString set = assignments(values, YiBaoPeiZhi::JiGouLie(), p);
        // On an empty table the new row stays even when no listed column was passed.
        if (!set.isEmpty())
            dm.Execute(QStringLiteral("UPDATE G_AC01_A2 SET %1, R_LASTMODIFYTIME = FUN_NOW() WHERE LIUSHUISN = :SN").arg(set),
                       p);
    });
}

bool YiBaoPeiZhi_BaoCunRenYuan(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 usersn,
                               const QVariantMap &values)
{
    return updateRow(dm, usd, "G_AE01_A1", "USERSN", usersn, values, YiBaoPeiZhi::RenYuanLie());
}

bool YiBaoPeiZhi_BaoCunKeShi(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 deptsn,
                             const QVariantMap &values)
{
    return updateRow(dm, usd, "G_AE02_A1", "DEPTSN", deptsn, values, YiBaoPeiZhi::KeShiLie());
}

bool YiBaoPeiZhi_KeShiShangChuanBiaoJi(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 deptsn,
                                       bool uploaded)
{
    return dm.RunOperation([&] {
        dm.RequireRight(usd, Right::InsuranceSettings);
        // The row count isn't checked: a locked or already marked department is left as it is and
        // the call still succeeds. Taking the mark away has no such conditions.
        if (uploaded)
            dm.Execute(QStringLiteral("UPDATE G_AE02_A1 SET YBJK_SHIFOUSHANGCHUAN = TRUE WHERE (NOT ISLOCKED) "
                                      "AND (NOT YBJK_SHIFOUSHANGCHUAN) AND DEPTSN = :SN"),
                       {{QStringLiteral("SN"), deptsn}});
        else
            dm.Execute(QStringLiteral("UPDATE G_AE02_A1 SET YBJK_SHIFOUSHANGCHUAN = FALSE WHERE DEPTSN = :SN"),
                       {{QStringLiteral("SN"), deptsn}});
    });
}

bool YiBaoPeiZhi_KaiTongYiLiaoLeiBie(TMyDataModule &dm, const TmyUserSecurityData &usd, const QString &value,
                                     const QString &label)
{
    return dm.RunOperation([&] {
        dm.RequireRight(usd, Right::InsuranceSettings);
        // Looks for the value, not the label, before inserting; the label only fills the message.
        if (dm.Query(QStringLiteral("SELECT 1 FROM G_BA02_USED_MED_TYPE WHERE F_VALUE = :V"), {{QStringLiteral("V"), value}})
                .rowCount()
            > 0)
            throw OperationError(QStringLiteral("这个医疗类别 [%1] 已经开通,不能重复开通!").arg(label));
        dm.Execute(QStringLiteral("INSERT INTO G_BA02_USED_MED_TYPE (F_VALUE, F_LABEL) VALUES (:V, :L)"),
                   {{QStringLiteral("V"), value}, {QStringLiteral("L"), label}});
    });
}

bool YiBaoPeiZhi_TingZhiYiLiaoLeiBie(TMyDataModule &dm, const TmyUserSecurityData &usd, const QString &value)
{
    return dm.RunOperation([&] {
        dm.RequireRight(usd, Right::InsuranceSettings);
        // Stopping a type that isn't open deletes nothing and still succeeds.
        dm.Execute(QStringLiteral("DELETE FROM G_BA02_USED_MED_TYPE WHERE F_VALUE = :V"), {{QStringLiteral("V"), value}});
    });
}
