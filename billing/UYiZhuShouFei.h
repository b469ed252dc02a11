#pragma once
// Charging an order from the order list in one click: the whole order on a bill of its own, no
// outside payer, the patient owes the whole amount; and the cancel, extra issue and print of the
// bill an order was charged on. The order list frame reaches these through the data module's
// launcher, so the clinical side does not depend on charging.

#include "core/UGlobalDefine.h"

class QWidget;
class TmyUserSecurityData;

namespace YiZhuShouFei {

enum MingLing { ShouFeiChuKu = 0, ShouFeiBuChuKu = 1, CheXiao = 2, BuChuKu = 3, DaYinShouFeiDan = 4 };

// Runs one command on the order; refusals and results are message boxes.
void Run(QWidget *owner, const TmyUserSecurityData &usd, const TPatientData &pd, qint64 yizhujilusn, int mingling);

void YiJianShouFei(QWidget *owner, const TmyUserSecurityData &usd, const TPatientData &pd, qint64 yizhujilusn,
                   bool chuku);
void CheXiaoShouFei(const TmyUserSecurityData &usd, const TPatientData &pd, qint64 yizhujilusn);
void BuChongChuKu(const TmyUserSecurityData &usd, const TPatientData &pd, qint64 yizhujilusn);
void DaYin(QWidget *owner, const TmyUserSecurityData &usd, qint64 yizhujilusn);

} // namespace YiZhuShouFei
