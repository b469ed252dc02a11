#pragma once
// The stock windows' reads, without a screen: batches with stock, stock per item, batches
// near or past their expiry, items at or below their low-stock level, and the purchase plan;
// with the texts and figures the windows show.

#include "core/Decimal.h"
#include "data/fb/DataSet.h"

#include <QDateTime>

class TMyDataModule;

namespace TKuCunChaXun {

// "余%d天" for days still to go, "过期%d天" (the days since) for a batch expiring today or before.
QString DaoQiWenBen(int shengYuTianShu);
// The low-stock alert's rule: a positive level and stock at or below it.
bool DiLiang(qint64 kcsl, qint64 ypslbj);
// Σ field over the rows, exact.
Decimal HeJi(const fb::DataSet &ds, const QString &field);
// Σ a × b over the rows (price × quantity), exact.
Decimal HeJi(const fb::DataSet &ds, const QString &a, const QString &b);

// Filters: -1 / empty = all.
struct GuoLv {
    qint64 mlsn = -1;
    QString daLeiBie;
    qint64 gongHuoShang = -1;
};
// Batches with stock, by name then item.
fb::DataSet MingXi(TMyDataModule &dm, const GuoLv &f);
// Stock per item, by name then item.
fb::DataSet ZongLiang(TMyDataModule &dm, const GuoLv &f);
// Batches with stock whose expiry is at most `days` days after `today` (or past), the most
// overdue first; SHENGYUTIANSHU holds the days left (negative: overdue).
fb::DataSet DaoQi(TMyDataModule &dm, const QDate &today, int days, qint64 mlsn);
// Items not withdrawn of the stock categories at or below a positive level.
fb::DataSet DiLiangTiXing(TMyDataModule &dm, qint64 mlsn, const QString &daLeiBie);
// The purchase plan: items not withdrawn of the stock categories with stock at or below their
// level and any receipt or issue in the last n1 months (720 hours each, from the start of that
// day to the end of today), with their receipt prices and quantities and issued quantities of
// the last n2 months. Ordered by major category and name.
fb::DataSet JinHuoJiHua(TMyDataModule &dm, const QDateTime &now, int n1, int n2);

} // namespace TKuCunChaXun
