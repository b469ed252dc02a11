/*
 * Reads the interface call log in two steps: a filtered list of calls without their message texts,
 * then the two texts of one call by its record number.
 */
#include "UYiBaoJieKouDiaoYongRiZhiChaXun.h"

#include "core/UzqkFunPack_Text.h"
#include "data/UDataAccess.h"

fb::DataSet TYiBaoJieKouDiaoYongRiZhiChaXun::ChaXun(const QDate &dt1, const QDate &dt2, const QString &infno,
                                                    const QString &msgid)
{
    QString sql = QStringLiteral("SELECT MINGXIJILUSN, DIAOYONGSHIJIAN, INFNO, MSGID FROM G_BA01_JIEKOUDIAOYONGRIZHI "
                                 "WHERE DIAOYONGSHIJIAN >= :SQLDT1 AND DIAOYONGSHIJIAN <= :SQLDT2");
    // Both ends are widened to whole days, so equal dates select that one day.
    fb::Params p{{"SQLDT1", TzqkFunPack_Text::SkipDateTimeToBeginOfDay(QDateTime(dt1, QTime(0, 0)))},
                 {"SQLDT2", TzqkFunPack_Text::SkipDateTimeToEndOfDay(QDateTime(dt2, QTime(0, 0)))}};
    // A blank filter adds neither condition nor parameter, which keeps the SQL text and the
    // parameter map in step. Values are bound, never joined into the text.
    if (!infno.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND INFNO = :INFO");
        p.insert(QStringLiteral("INFO"), infno.trimmed());
    }
    if (!msgid.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND MSGID = :MSGID");
        p.insert(QStringLiteral("MSGID"), msgid.trimmed());
    }
    // The record number orders calls logged at the same time.
    sql += QStringLiteral(" ORDER BY DIAOYONGSHIJIAN DESC, MINGXIJILUSN DESC");
    return dataaccess::query(m_dm, sql, p);
}

QPair<QString, QString> TYiBaoJieKouDiaoYongRiZhiChaXun::RuCanChuCan(qint64 mingxijilusn)
{
    const fb::DataSet ds = dataaccess::query(m_dm,
        QStringLiteral("SELECT RUCAN, CHUCAN FROM G_BA01_JIEKOUDIAOYONGRIZHI WHERE MINGXIJILUSN = :ID"),
        {{"ID", mingxijilusn}});
    // A row may have been deleted since it was listed; the caller then gets two empty strings, not
    // an error.
    if (ds.rowCount() == 0)
        return {};
    return {ds.value(0, 0).toString(), ds.value(0, 1).toString()};
}
