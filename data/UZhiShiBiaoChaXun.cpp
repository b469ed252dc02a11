/*
 * Pairs each run method with a text builder: the builder composes the SQL on top of the base
 * SELECT, and the runner passes it to dataaccess::query. No call changes the struct, so one
 * definition serves repeated lookups.
 */
#include "UZhiShiBiaoChaXun.h"

#include "core/UzqkFunPack_Text.h"
#include "data/UDataAccess.h"

QString TZhiShiBiaoChaXun::kaiShiSql() const
{
    // arg() works on the literal alone, so a percent sign in the base SELECT stays as it is.
    return jiChu + QStringLiteral(" FETCH FIRST %1 ROWS ONLY").arg(KaiShiHangShu);
}

QString TZhiShiBiaoChaXun::souSuoSql(const QString &typed, fb::Params &params) const
{
    QString sql = jiChu;
    const QString text = TzqkFunPack_Text::CleanSearchText(typed);
    if (!text.isEmpty() && !souSuoLie.isEmpty()) {
        QStringList any;
        // Each condition gets the same parameter name, so the one value inserted below serves them
        // all.
        for (const QString &col : souSuoLie)
            any << TzqkFunPack_Text::LikeCondition(col, QStringLiteral("SOUSUO"));
        sql += QStringLiteral(" WHERE (") + any.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        params.insert(QStringLiteral("SOUSUO"), TzqkFunPack_Text::LikeContainsPattern(text));
    }
    return sql + QStringLiteral(" ORDER BY %1 FETCH FIRST %2 ROWS ONLY").arg(paiXuLie).arg(SouSuoHangShu);
}

fb::DataSet TZhiShiBiaoChaXun::kaiShi(TMyDataModule &dm) const
{
    return dataaccess::query(dm, kaiShiSql());
}

fb::DataSet TZhiShiBiaoChaXun::souSuo(TMyDataModule &dm, const QString &typed) const
{
    fb::Params p;
    // Has to come before the query: it fills p.
    const QString sql = souSuoSql(typed, p);
    return dataaccess::query(dm, sql, p);
}
