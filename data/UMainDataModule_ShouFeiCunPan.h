#pragma once
// The cashier's save of a priced bill, as one data-module operation. Kept in a header of its own
// (and not in UMainDataModule.h) because only charging calls it.

#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Stock.h"

class TMyDataModule;

// In one transaction: the prepayment deduction (when the personal method is "预付费抵扣"), the
// guarded claim of the order (yizhujilusn > 0), the stock issue of the requests (mode "同步出库"
// and a stock line among them; the requests are keyed by bill line id), the two bill numbers
// (batch, then bill), and the bill write with its links. The header's payable shares must add
// up to the lines' total. Returns the bill number, or -1 with `error` set to the refusal to
// show; on a shortage `chuku` holds the short items (FH_IsEnough false). Nothing of a failed
// save remains.
// Why the save refuses these quantities and amounts, in the counter window's words; empty when
// it takes them: a line of quantity 0 or less, a negative share, a payment below zero or above
// the personal share, shares that do not add up to the lines' total.
QString ShouFeiDan_JinEJuJue(const _TShouFeiDanJuTempRec &djrec, const TShouFeiDanJuMingXiList &mxlist);

qint64 ShouFeiDan_CunPan(TMyDataModule &dm, const TmyUserSecurityData &usd, _TShouFeiDanJuTempRec &djrec,
                         TShouFeiDanJuMingXiList &mxlist, TWuPinChuKuDict &chuku, qint64 yizhujilusn, QString &error);
