#pragma once
// The two read-only views of the inventory reporting from the clinic's side, without a screen:
// what still waits to be sent or taken back (the waiting list), and every report and withdrawal
// the upload logs hold within a date range (the history). Both statements are assembled from
// fixed text; dates, categories and the item reach them only as bound values.

#include "data/fb/DataSet.h"
#include "data/fb/FbConnection.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class TMyDataModule;

namespace TYiBaoJinXiaoCunChaXun {

// ---- the waiting list
// Columns CHUANSHULEIXING ("待上传" / "待撤回"), YEWULEIXING, YEWUDANJUHAO, YEWUSHIJIAN, MLSN, MC,
// GG, SL, DW, JX, SCDWDZ; five parts: items whose initial stock is unreported, unreported receipt
// lines, unreported issue lines, reported lines of cancelled issues and reported receipt lines
// whose quantity was corrected (both while a report of them is still active), by name.
QString DaiChuanShuSql();
// `qiShi` is the reporting start of the configuration; lines before the start of its day are
// not listed (a start never set lists everything, as the zero date did).
fb::Params DaiChuanShuCanShu(const QDateTime &qiShi);
fb::DataSet DaiChuanShu(TMyDataModule &dm, const QDateTime &qiShi);

// ---- the history
// Columns YIBAOLEIXING, YIBAOLEIXING_2, CHUANSHUSHIJIAN, CAOZUOYUANSN, MLSN, MED_LIST_CODG,
// FIXMEDINS_HILIST_NAME, SL, FIXMEDINS_BCHNO, MSGID, MC, DW, GG, JX, SCDWDZ, CAOZUOYUANMINGCHENG;
// the ten parts of the five logs (reports: rows not withdrawn, by upload time; withdrawals: by
// withdrawal time), by time and then name. `mlsn` > 0 limits every part to that item.
QString LiShiHenJiSql(bool oneItem);
fb::Params LiShiHenJiCanShu(const QDate &dt1, const QDate &dt2, qint64 mlsn);
fb::DataSet LiShiHenJi(TMyDataModule &dm, const QDate &dt1, const QDate &dt2, qint64 mlsn);

// What the grid shows for YIBAOLEIXING_2: the stock-change type's label, or the value itself
// (a code without a label, "初始库存", or nothing).
QString ZiLeiXingWenBen(const QString &v);

} // namespace TYiBaoJinXiaoCunChaXun
