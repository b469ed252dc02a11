/*
 * Turns a priced draft into a saved bill, and prints a bill by its number. Saving gathers the
 * header from the form input and the settled amounts, takes lines and stock requests from the
 * draft, and passes them to the data module in one call.
 */
#include "UShouFeiCunPan.h"

#include "core/UzqkFunPack.h"
#include "data/UMainDataModule_ShouFeiCunPan.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "printing/UFrame_PRN.h"

#include <memory>

qint64 ShouFeiCunPan(const TmyUserSecurityData &usd, const ChargeDraft &draft, const ChargeAmounts &amounts,
                     const TShouFeiCunPanShuRu &in, qint64 yizhujilusn, TWuPinChuKuDict &shortages, QString &error)
{
    _TShouFeiDanJuTempRec h;
    h.BINGRENSN = in.BINGRENSN;
    h.XM = in.XM.trimmed();
    h.XB = in.XB;
    h.FUKUAN_A1 = in.FUKUAN_A1;
    h.FUKUAN_A2 = in.FUKUAN_A2;
    h.XJ_A1K1 = amounts.A1K1;
    h.XJ_A1K2 = amounts.outside;
    h.XJ_A1K3 = Decimal::fromInt(0);
    h.XJ_A2K1 = amounts.A2K1;
    h.XJ_A2K2 = amounts.payable;
    h.XJ_A2K3 = amounts.paid;
    h.YISHENGSN = in.YISHENGSN;
    h.KESHISN = in.KESHISN;
    h.YAOPINCAILIAOCHUKU = in.YAOPINCAILIAOCHUKU;
    h.SHOUFEIFANGSHI = in.SHOUFEIFANGSHI;
    h.MENZHENZHENDUAN = in.MENZHENZHENDUAN.trimmed();
    h.ICDBIANMA = in.ICDBIANMA.trimmed();
    TShouFeiDanJuMingXiList lines = draft.BillLines();
    // shortages enters the save as the stock requests and is cut down afterwards. On failure it
    // keeps the entries whose FH_IsEnough is false, so three requests with one short leave one; on
    // success it ends empty.
    shortages = draft.IssueRequests();
    const qint64 djh = ShouFeiDan_CunPan(*MyDataModule(), usd, h, lines, shortages, yizhujilusn, error);
    if (djh < 1) {
        TWuPinChuKuDict shortOnly;
        for (auto it = shortages.cbegin(); it != shortages.cend(); ++it)
            if (!it->FH_IsEnough)
                shortOnly.insert(it.key(), *it);
        shortages = shortOnly;
    } else {
        shortages.clear();
    }
    return djh;
}

void ShouFeiDanDaYin(QWidget *owner, const TmyUserSecurityData &usd, qint64 shoufeidanjuhao)
{
    // The unique_ptr deletes the frame on return, so DaYinShuJu has to be done with it by then.
    std::unique_ptr<TFrame_PRN> prn(TFrame_PRN::GouZaoDaYinDuiXiang(owner, QStringLiteral("门诊收费单")));
    if (!prn) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("本程序没有门诊收费单的打印格式,无法打印!"));
        return;
    }
    prn->hide();
    prn->DaYinShuJu(&usd, shoufeidanjuhao, {});
}
