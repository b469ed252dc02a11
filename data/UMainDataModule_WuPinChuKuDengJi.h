#pragma once
// The goods issue by hand (supplier return, write-off, transfer) and its cancellation, as
// data-module operations. Kept in a header of their own (and not in UMainDataModule.h) because
// only the stock windows call them.

#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule_Records_Stock.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

class TMyDataModule;

// The issue types booked by hand; only their documents are cancelled on their own (the others go
// with their charge bill or stock-take).
const QStringList &WuPinChuKu_ShouDongLeiXing();

// Issue from the batches the caller names (WuPinChuKu_DengJi_2: `dict` keyed by batch id, all
// lines on one document, no patient) together with the trace codes scanned for each batch
// (`zhuisuma`, keyed by batch id), in one transaction: the codes are stored with the issue or
// nothing is. On success `dict` holds one entry per issue line, keyed by its id; on failure it
// stays keyed by batch id, with the short lines marked (FH_IsEnough false, FH_CuoWuXinXi "库存少
// ...") and the others "OK". `kehumingcheng` is the customer's name (empty for none).
bool WuPinChuKu_DengJiDaiZhuiSuMa(TMyDataModule &dm, const TmyUserSecurityData &usd, TWuPinChuKuDict &dict,
                                  const QString &leixing, const QString &kehumingcheng,
                                  const QHash<qint64, QStringList> &zhuisuma);

// Why an issue document may not be cancelled by hand: without right 10331, issued more than the
// clinic's limit of days before `now` (issued today counts 1 day), or not of a manual type.
// Empty when it may.
QString WuPinChuKu_CheXiaoJuJue(const TmyUserSecurityData &usd, const QDateTime &huajiashijian,
                                const QString &leixing, const QDateTime &now);

// Cancels an issue document booked by hand: the refusal above is checked again on the document
// as stored, by the server's clock, then WuPinChuKu_CheXiao returns its stock (once, also when
// two workstations cancel it at the same moment). False with `error` set when refused or failed;
// nothing changes then.
bool WuPinChuKu_ShouDongCheXiao(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 chukudanjuhao,
                                QString &error);
