#pragma once
// The one way a priced bill is saved and printed, shared by the counter pricing window and the
// order frame's one-click charge.

#include "ChargeDraft.h"
#include "data/UMainDataModule_Records_Stock.h"

class QWidget;
class TmyUserSecurityData;

// What the bill says besides its lines and amounts.
struct TShouFeiCunPanShuRu {
    qint64 BINGRENSN = -1; // -1 for a typed name
    QString XM;
    QString XB;
    QString FUKUAN_A1;
    QString FUKUAN_A2;
    qint64 YISHENGSN = -1;
    qint64 KESHISN = -1;
    QString YAOPINCAILIAOCHUKU;
    QString SHOUFEIFANGSHI;
    QString MENZHENZHENDUAN;
    QString ICDBIANMA;
};

// Saves the draft's lines with the settled amounts through the data module's one save
// transaction. Returns the bill number, or -1 with the reason in `error`; a stock shortage
// leaves the short items in `shortages`.
qint64 ShouFeiCunPan(const TmyUserSecurityData &usd, const ChargeDraft &draft, const ChargeAmounts &amounts,
                     const TShouFeiCunPanShuRu &in, qint64 yizhujilusn, TWuPinChuKuDict &shortages, QString &error);

// Prints a saved bill on the "门诊收费单" print frame; says so when the program has none.
void ShouFeiDanDaYin(QWidget *owner, const TmyUserSecurityData &usd, qint64 shoufeidanjuhao);
