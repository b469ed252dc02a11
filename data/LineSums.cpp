#include "LineSums.h"

namespace linesums {

QString dayOf(const QString &timestampParam)
{
    return QStringLiteral("CAST(CAST(%1 AS TIMESTAMP) AS DATE)").arg(timestampParam);
}

QString over(const Tables &t, const QString &columns, const QString &from, const QString &to, const QString &condition)
{
    // The whole months are [m1, m2): m1 the first month's first day on or after `from`, m2 the
    // first day of the month after `to`'s last whole month. The days before m1 and from m2 on
    // come from the days; with no whole month between (m1 >= m2) the two day parts meet at m1
    // and cover the range without overlap.
    const QString next = QStringLiteral("DATEADD(1 DAY TO %1)").arg(to);
    const QString m2 = QStringLiteral("DATEADD(1 - EXTRACT(DAY FROM %1) DAY TO %1)").arg(next);
    const QString part = QStringLiteral(" SELECT %1 FROM %2 B WHERE %3%4");
    const QString days = QString::fromLatin1(t.days), months = QString::fromLatin1(t.months);
    if (from.isEmpty())
        return QLatin1Char('(') +
               part.arg(columns, months, QStringLiteral("B.YUE < %1").arg(m2), condition) +
               QStringLiteral(" UNION ALL") +
               part.arg(columns, days, QStringLiteral("B.RIQI >= %1 AND B.RIQI <= %2").arg(m2, to), condition) +
               QStringLiteral(") B");
    const QString m1 = QStringLiteral("DATEADD(1 MONTH TO DATEADD(-EXTRACT(DAY FROM DATEADD(-1 DAY TO %1)) DAY TO %1))")
                           .arg(from);
    return QLatin1Char('(') +
           part.arg(columns, months, QStringLiteral("B.YUE >= %1 AND B.YUE < %2").arg(m1, m2), condition) +
           QStringLiteral(" UNION ALL") +
           part.arg(columns, days,
                    QStringLiteral("B.RIQI >= %1 AND B.RIQI < MINVALUE(%2, %3)").arg(from, m1, next), condition) +
           QStringLiteral(" UNION ALL") +
           part.arg(columns, days, QStringLiteral("B.RIQI >= MAXVALUE(%1, %2) AND B.RIQI <= %3").arg(m1, m2, to),
                    condition) +
           QStringLiteral(") B");
}

} // namespace linesums
