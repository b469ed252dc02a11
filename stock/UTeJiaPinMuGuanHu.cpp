/*
 * Checks what was typed for a special-price registration and reads the three lists the window
 * shows. The checks use no database: the caller passes the server time in with the texts and gets
 * back either parsed values or the one field to correct with its message. The queries only read,
 * and the search text, the days and the item id go to the SQL as bound parameters.
 */
#include "UTeJiaPinMuGuanHu.h"
#include "data/UF3MLBianJi.h"

#include "core/UzqkFunPack_Text.h"
#include "data/UDataAccess.h"


namespace TTeJiaPinMuGuanHu {

// The length is tested before parsing, so "2026-01-01" gives an invalid date, and so does
// "20260230", which has eight digits but is no calendar day.
QDate RiQi(const QString &text)
{
    const QString t = text.trimmed();
    return t.size() == 8 ? QDate::fromString(t, QStringLiteral("yyyyMMdd")) : QDate();
}

// The first failing field returns at once, so a refusal names one field and its price and dates
// are left empty; use them only when ok() is true.
JieGuo JiaoYan(const ShuRu &in)
{
    JieGuo r;
    r.tejia = TF3MLBianJi::ShuRuJiaGe(in.tejia);
    // a special price of 0 is no special price: the item would be given away
    if (r.tejia.sign() <= 0)
        return {QStringLiteral("TEJIA"), QStringLiteral("价格输入错误"), {}, {}, {}};
    const QDate start = RiQi(in.kaishi);
    if (!start.isValid())
        return {QStringLiteral("KAISHI"), QStringLiteral("日期输入错误"), {}, {}, {}};
    const QDate end = RiQi(in.jiezhi);
    if (!end.isValid())
        return {QStringLiteral("JIEZHI"), QStringLiteral("日期输入错误"), {}, {}, {}};
    r.kaishi = QDateTime(start, QTime(0, 0));
    // The end day counts in full: 20260105 for both start and end gives 00:00 to 23:59:59.999 of
    // that day and passes the order check below.
    r.jiezhi = QDateTime(end, QTime(23, 59, 59, 999));
    if (r.kaishi > r.jiezhi)
        return {QStringLiteral("JIEZHI"), QStringLiteral("输入错误,开始日期必须早于截止日期"), {}, {}, {}};
    // An end day of today still passes, since its last millisecond lies after the current time.
    if (r.jiezhi < in.now)
        return {QStringLiteral("JIEZHI"), QStringLiteral("输入错误,截止日期必须晚于当前时间,否则没有执行意义"), {}, {}, {}};
    return r;
}

bool ZaiZhiXing(const QDateTime &kaishi, const QDateTime &jiezhi, const QDateTime &t)
{
    return kaishi <= t && t <= jiezhi;
}

fb::DataSet DangQian(TMyDataModule &dm, const QString &typed)
{
    // There is no condition on the dates, so prices still to begin are listed too, and ended ones
    // stay until they are moved out of this table.
    QString sql = QStringLiteral(
        "SELECT A.MINGXIJILUSN, A.MLSN, B.LB_3MDLB, B.MC, B.GG, A.YUANJIA, A.TEJIA, B.DW, A.KAISHISHIJIAN, "
        "A.JIEZHISHIJIAN, U.USERNAME AS DENGJIREN, A.DENGJISHIJIAN, B.SCDWDZ, B.JX, A.BEIZHUXINXI "
        "FROM G_3MMX_A4B1 A LEFT JOIN G_3MMX B ON B.MLSN = A.MLSN LEFT JOIN G_AE01_A1 U ON U.USERSN = A.DENGJIRENSN");
    fb::Params p;
    const QString text = TzqkFunPack_Text::CleanSearchText(typed).toUpper();
    if (!text.isEmpty()) {
        // Both conditions share the one parameter T; its text is upper-cased above to match the
        // UPPER() columns.
        sql += QStringLiteral(" WHERE (%1 OR %2)")
                   .arg(TzqkFunPack_Text::LikeCondition(QStringLiteral("UPPER(B.MC)"), QStringLiteral("T")),
                        TzqkFunPack_Text::LikeCondition(QStringLiteral("UPPER(B.JSM)"), QStringLiteral("T")));
        p.insert(QStringLiteral("T"), TzqkFunPack_Text::LikeContainsPattern(text));
    }
    sql += QStringLiteral(" ORDER BY A.JIEZHISHIJIAN, B.LB_3MDLB, B.MC, A.MLSN");
    return dataaccess::query(dm, sql, p);
}

fb::DataSet PinMu(TMyDataModule &dm)
{
    return dataaccess::query(dm, QStringLiteral("SELECT A.MLSN, A.LB_3MDLB, A.MC, A.JX, A.GG, A.DW, A.KCSL, A.DJ_JJ, A.DJ_SJ, "
                                   "A.YBLB, A.SCDWDZ, A.YPSFJY, A.YPSFCFY, A.JSM, C.LBMC FROM G_3MMX A "
                                   "LEFT JOIN G_3MLB C ON C.LBSN = A.LBSN WHERE NOT A.ISLOCKED "
                                   "ORDER BY A.LB_3MDLB, A.MC, A.GG"));
}

fb::DataSet LiShi(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 mlsn)
{
    QString sql = QStringLiteral(
        "SELECT A.DENGJISHIJIAN, B.LB_3MDLB, A.MLSN, B.MC, B.GG, B.DW, A.YUANJIA, A.TEJIA, A.KAISHISHIJIAN, "
        "A.JIEZHISHIJIAN, U.USERNAME AS DENGJIREN, A.BIANGENGSHIJIAN, V.USERNAME AS BIANGENGREN, B.SCDWDZ, B.JX, "
        "A.BEIZHUXINXI FROM G_3MMX_A4B2 A LEFT JOIN G_3MMX B ON B.MLSN = A.MLSN "
        "LEFT JOIN G_AE01_A1 U ON U.USERSN = A.DENGJIRENSN LEFT JOIN G_AE01_A1 V ON V.USERSN = A.BIANGENGRENSN "
        "WHERE A.DENGJISHIJIAN BETWEEN :DT1 AND :DT2");
    fb::Params p{{"DT1", TzqkFunPack_Text::SkipDateTimeToBeginOfDay(QDateTime(from, QTime(0, 0)))},
                 {"DT2", TzqkFunPack_Text::SkipDateTimeToEndOfDay(QDateTime(to, QTime(0, 0)))}};
    // Only a positive id narrows the history, so 0 works like -1 and means every item.
    if (mlsn > 0) {
        sql += QStringLiteral(" AND A.MLSN = :MLSN");
        p.insert(QStringLiteral("MLSN"), mlsn);
    }
    sql += QStringLiteral(" ORDER BY A.DENGJISHIJIAN DESC, B.MC, A.MLSN");
    return dataaccess::query(dm, sql, p);
}

} // namespace TTeJiaPinMuGuanHu
