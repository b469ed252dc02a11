#pragma once
// The rules and lists of the special-price window, without a screen: reading what was typed
// for a registration, when a special price is in force, and the active list, the catalogue
// copy and the history it shows.

#include "core/Decimal.h"
#include "data/fb/DataSet.h"
#include "data/fb/FbConnection.h"

#include <QDate>
#include <QDateTime>

class TMyDataModule;

namespace TTeJiaPinMuGuanHu {

// A "yyyyMMdd" text as a day; an invalid date when it is no real day.
QDate RiQi(const QString &text);

struct ShuRu {
    QString tejia, kaishi, jiezhi;
    QDateTime now; // the database server's time
};
struct JieGuo {
    QString ziDuan; // "TEJIA", "KAISHI" or "JIEZHI"; empty when accepted
    QString wenBen;
    Decimal tejia;
    QDateTime kaishi, jiezhi; // 00:00:00.000 of the start day, 23:59:59.999 of the end day
    bool ok() const { return ziDuan.isEmpty(); }
};
JieGuo JiaoYan(const ShuRu &in);

// In force at t: start <= t <= end.
bool ZaiZhiXing(const QDateTime &kaishi, const QDateTime &jiezhi, const QDateTime &t);

// The special prices in force, narrowed by name or search code.
fb::DataSet DangQian(TMyDataModule &dm, const QString &typed);
// Items not withdrawn, for the registration's item search.
fb::DataSet PinMu(TMyDataModule &dm);
// Ended special prices registered between the two days (whole days), of one item or all (-1).
fb::DataSet LiShi(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 mlsn);

} // namespace TTeJiaPinMuGuanHu
