#pragma once
// The sums of the charge lines and of the issue lines kept by the database per day (G_AE23_RI_MX,
// G_KC_C2_RI_MX) and again per month (G_AE23_YUE_MX, G_KC_C2_YUE_MX), read over a range of days:
// its whole months from the month table, only the days at its two ends from the day table, so a
// year reads about twelve rows per item instead of one per day it was charged or issued.

#include <QString>

namespace linesums {

struct Tables {
    const char *days;   // keyed by RIQI, the day
    const char *months; // the same columns, keyed by YUE, the month's first day
};
inline constexpr Tables kCharges{"G_AE23_RI_MX", "G_AE23_YUE_MX"};
inline constexpr Tables kIssues{"G_KC_C2_RI_MX", "G_KC_C2_YUE_MX"};

// A derived table B of `columns` (a list of the tables' own columns, e.g. "B.MLSN, B.SL") of the
// rows that together sum the days [from, to], both SQL expressions of type DATE that may hold
// parameters (an empty `from`: every day up to `to`). `condition` (" AND B.MLSN = :M", or a
// macro) is applied to every part, so a named parameter in it appears more than once.
QString over(const Tables &t, const QString &columns, const QString &from, const QString &to,
             const QString &condition = QString());

// The day of a timestamp parameter, as the queries bind their ranges (":SQLDt1").
QString dayOf(const QString &timestampParam);

} // namespace linesums
