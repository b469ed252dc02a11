// The local check of a charge bill before it goes to the insurance platform: every check runs
// and every failure is reported together, in a fixed order.
#include "UYBJK_JiXianBan.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

namespace {

// Runs a single-value query with the bill number bound to :N, so the SQL passed in must use that
// parameter name. Callers compare the count with zero: some checks fail on a row that is found,
// others on one that is missing.
qint64 countOf(const QString &sql, qint64 bill)
{
    return MyDataModule()
        ->DBExecProc_LookupSingleton(sql, QStringLiteral("INTEGER"), {{QStringLiteral("N"), bill}})
        .asInteger();
}

} // namespace

QString TYiBaoJiXianBan::DaiChongZhengTiShi()
{
    return QStringLiteral("[*]这张收费单据有一笔医保结算结果不确定且尚未冲正，请先在\"医保结算单冲正(结算过程故障,"
                          "如死机断网断电)\"窗口冲正后再医保报账!");
}

QString TYiBaoJiXianBan::YiJieSuanTiShi()
{
    return QStringLiteral("[*]这张收费单据已经医保报账，不能重复报账!");
}

// IS NOT TRUE matches a flag that is false and also one that is NULL, so a record whose flag was
// never written still blocks the bill. With "= FALSE" the NULL rows would slip through.
bool TYiBaoJiXianBan::YouWeiChongZhengJieSuan(qint64 shoufeidanjuhao)
{
    return countOf(QStringLiteral("SELECT COUNT(*) AS SL FROM G_BA02_A2207A_2601 WHERE SHOUFEIDANJUHAO = :N "
                                  "AND OINFNO = '2207' AND CHONGZHENG_SHIFOUCHONGZHENG IS NOT TRUE"),
                   shoufeidanjuhao)
        > 0;
}

// errormsg doubles as the result: each failed check appends to it, and the bill passes only if it
// is still empty at the end. It is cleared first because text left by the caller would count as a
// failure.
bool TYiBaoJiXianBan::ShouFeiDanShangChuanQianJiaoYan(int shoufeidanjuhao, QString &errormsg)
{
    errormsg.clear();
    const qint64 n = shoufeidanjuhao;
    auto fail = [&](const QString &text) { errormsg += QStringLiteral("\r\n") + text; };

    // This test is inverted: it counts rows whose settlement id is still blank, so zero means the
    // id is filled in. A bill number with no row also counts zero and gets the same message.
    if (countOf(QStringLiteral("SELECT COUNT(*) AS SL FROM G_AE23_A1 WHERE ((YBJK_SETL_ID IS NULL) OR "
                               "(CHAR_LENGTH(TRIM(YBJK_SETL_ID)) = 0)) AND SHOUFEIDANJUHAO = :N"),
                n)
        == 0)
        fail(YiJieSuanTiShi());
    // countOf binds only :N, so this query with its second parameter calls the lookup directly.
    if (MyDataModule()
            ->DBExecProc_LookupSingleton(QStringLiteral("SELECT COUNT(*) AS SL FROM G_AE23_A1 WHERE FUKUAN_A2 = :FK "
                                                        "AND SHOUFEIDANJUHAO = :N"),
                                         QStringLiteral("INTEGER"),
                                         {{QStringLiteral("FK"), QStringLiteral("预付费抵扣")}, {QStringLiteral("N"), n}})
            .asInteger()
        > 0)
        fail(QStringLiteral("[*]这张收费单据个人是扣预付费,扣预付费单据不能医保刷卡报账!"));
    // Equal amounts pass, and a NULL on either side makes the comparison unknown, so that row is
    // not counted.
    if (countOf(QStringLiteral("SELECT COUNT(*) AS SL FROM G_AE23_A1 WHERE XJ_A2K2 > XJ_A2K3 AND SHOUFEIDANJUHAO = :N"),
                n)
        > 0)
        fail(QStringLiteral("[*]这张收费单据存在个人欠费，医保刷卡单据不能有个人欠费!"));
    // CHAR_LENGTH of NULL is NULL rather than 0, hence the separate IS NULL test. TRIM makes a
    // code of blanks count as missing.
    if (countOf(QStringLiteral("SELECT COUNT(*) AS SL FROM G_AE23_A1 WHERE ((ICDBIANMA IS NULL) OR "
                               "(CHAR_LENGTH(TRIM(ICDBIANMA)) = 0)) AND SHOUFEIDANJUHAO = :N"),
                n)
        > 0)
        fail(QStringLiteral("[*]这张收费单据没有设置医保疾病诊断名称或疾病编码!"));
    // The LEFT JOIN keeps a bill whose doctor has no matching user row; its joined columns are
    // NULL, so it fails here too. An inner join would drop the row and let the bill pass.
    if (countOf(QStringLiteral("SELECT COUNT(*) AS SL FROM G_AE23_A1 A LEFT JOIN G_AE01_A1 B ON A.YISHENGSN = B.USERSN "
                               "WHERE ((CHAR_LENGTH(B.YBJK_YISHIBIANMA) = 0) OR (B.YBJK_YISHIBIANMA IS NULL)) "
                               "AND A.SHOUFEIDANJUHAO = :N"),
                n)
        > 0)
        fail(QStringLiteral("[*]这张收费单据开单医生没有医保医师编码对照赋码!"));
    // Here a row is the good case, so a department that is missing, or whose flag is false or
    // NULL, gives zero and fails.
    if (countOf(QStringLiteral("SELECT COUNT(*) AS SL FROM G_AE23_A1 A LEFT JOIN G_AE02_A1 B ON A.KESHISN = B.DEPTSN "
                               "WHERE B.YBJK_SHIFOUSHANGCHUAN AND A.SHOUFEIDANJUHAO = :N"),
                n)
        == 0)
        fail(QStringLiteral("[*]这张收费单据开单科室没有医保科室编码对照赋码或者赋码未上传!"));

    // Lists bill lines rather than distinct items, so an item charged on two lines is named twice.
    const fb::DataSet uncoded = dataaccess::query(*MyDataModule(),
        QStringLiteral("SELECT A.MLSN, A.MC, A.GG, A.DW FROM G_AE23_A2 A WHERE NOT EXISTS (SELECT 1 FROM G_3MMX_A3 B "
                       "WHERE A.MLSN = B.MLSN AND B.YBJK_FUMA_SHIFOUSHANGCHUAN) AND A.SHOUFEIDANJUHAO = :N "
                       "ORDER BY A.MINGXIJILUSN"),
        {{QStringLiteral("N"), n}});
    if (uncoded.rowCount() > 0) {
        QString t = QStringLiteral("[*]这张收费单据以下收费项目没有医保编码对照赋码或没有上传对照赋码!");
        // The arg overload taking several strings fills all places in one pass, so a "%1" inside
        // an item name is not replaced by a later value.
        for (int r = 0; r < uncoded.rowCount(); ++r)
            t += QStringLiteral("\r\n  目录ID:%1  名称:%2  规格:%3  单位:%4")
                     .arg(uncoded.value(r, 0).toString(), uncoded.value(r, 1).toString().trimmed(),
                          uncoded.value(r, 2).toString().trimmed(), uncoded.value(r, 3).toString().trimmed());
        fail(t);
    }

    // An empty result means no stock issue belongs to this bill, and the expiry check is skipped.
    const TValue issue = dataaccess::lookupSingleton(*MyDataModule(),
        QStringLiteral("SELECT CHUKUDANJUHAO FROM G_KC_C1 WHERE SHOUFEIDANJUHAO = :N"), QStringLiteral("INTEGER"),
        {{QStringLiteral("N"), n}});
    if (!issue.isEmpty()) {
        // The comparison is <=, so stock whose date is today is already reported. Lines without a
        // matching stock row or date drop out, because NULL fails the comparison.
        const fb::DataSet expired = dataaccess::query(*MyDataModule(),
            QStringLiteral("SELECT A.MLSN, A.MC, A.SL, A.DW, A.GG, B.YOUXIAORIQI FROM G_KC_C2 A LEFT JOIN G_KC_R2 B "
                           "ON A.RUKU_MINGXIJILUSN = B.MINGXIJILUSN WHERE B.YOUXIAORIQI <= CAST(FUN_NOW() AS DATE) "
                           "AND A.CHUKUDANJUHAO = :K ORDER BY A.MINGXIJILUSN"),
            {{QStringLiteral("K"), issue.asInteger()}});
        if (expired.rowCount() > 0) {
            QString t = QStringLiteral("[*]这张收费单据以下收费项目库存超过有效期!");
            // The message shows the specification before the quantity, while the query returns
            // them as columns 4 and 2, so the indexes below are deliberately out of sequence.
            for (int r = 0; r < expired.rowCount(); ++r)
                t += QStringLiteral("\r\n  目录ID:%1  名称:%2  规格:%3  数量:%4  单位:%5  有效日期:%6")
                         .arg(expired.value(r, 0).toString(), expired.value(r, 1).toString().trimmed(),
                              expired.value(r, 4).toString().trimmed(), expired.value(r, 2).toString(),
                              expired.value(r, 3).toString().trimmed(),
                              expired.value(r, 5).toDate().toString(QStringLiteral("yyyy-MM-dd")));
            fail(t);
        }
    }

    // A settlement whose outcome at the platform is unknown must be resolved first, or the
    // bill could be settled twice.
    if (YouWeiChongZhengJieSuan(n))
        fail(DaiChongZhengTiShi());

    if (errormsg.isEmpty())
        return true;
    errormsg = QStringLiteral("【HIS】收费单传输医保前本地逻辑校验错误，错误信息是:\r\n") + errormsg;
    return false;
}
