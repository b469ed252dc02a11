/*
 * Carries out billing commands on one order: charge it with or without issuing stock, cancel its
 * bill, issue the stock later, or print the bill. Run picks the command and turns exceptions into
 * a message box. Apart from printing, a command first tests a user right, then reads the order or
 * its bill, asks the user, and only then makes the one call that saves the change. After a
 * successful save, a message with the patient and order numbers goes out. No state is kept between
 * calls.
 */
#include "UYiZhuShouFei.h"

#include "ChargeDraft.h"
#include "UHuaJiaShouFeiChaXun.h"
#include "UShouFeiCunPan.h"
#include "core/UGloMessage.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Stock.h"

namespace YiZhuShouFei {

namespace {

// Shows the refusal itself, so a caller only has to return on false.
bool allowed(const TmyUserSecurityData &usd, int right)
{
    if (usd.HasRight(right))
        return true;
    TzqkFunPack::MessageBox_Error(usd.NoPermitWarning(right));
    return false;
}

void refresh(const TPatientData &pd, qint64 yizhujilusn)
{
    TUserWM_MenZhenJiuZhen_ShuaXinYiZhu_Message::FaSongXiaoXi(nullptr, pd.aac001.asInt64(), yizhujilusn);
}

// "\r\n[class]  name(spec)    quantity  unit    shortage" per short item.
QString shortageText(const TWuPinChuKuDict &shortages)
{
    // Stays empty when every item is sufficient; the caller tests for that before adding it to the
    // error text.
    QString t;
    for (const _TWuPinChuKuTempRec &q : shortages)
        if (!q.FH_IsEnough)
            t += QStringLiteral("\r\n[%1]  %2(%3)    %4  %5    %6")
                     .arg(q.LB_3MDLB, q.MC, q.GG)
                     .arg(q.SL)
                     .arg(q.DW, q.FH_CuoWuXinXi);
    return t;
}
} // namespace

void Run(QWidget *owner, const TmyUserSecurityData &usd, const TPatientData &pd, qint64 yizhujilusn, int mingling)
{
    // A zero or negative order number ends the command silently, before any query.
    if (yizhujilusn <= 0)
        return;
    // The commands don't catch exceptions from their queries or saves; they rely on this handler,
    // so a direct caller needs its own.
    try {
        switch (mingling) {
        case ShouFeiChuKu:
        case ShouFeiBuChuKu:
            // One routine serves both charge commands: command 0 passes true and issues stock,
            // command 1 passes false.
            YiJianShouFei(owner, usd, pd, yizhujilusn, mingling == ShouFeiChuKu);
            break;
        case CheXiao:
            CheXiaoShouFei(usd, pd, yizhujilusn);
            break;
        case BuChuKu:
            BuChongChuKu(usd, pd, yizhujilusn);
            break;
        case DaYinShouFeiDan:
            DaYin(owner, usd, yizhujilusn);
            break;
        }
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

void YiJianShouFei(QWidget *, const TmyUserSecurityData &usd, const TPatientData &pd, qint64 yizhujilusn, bool chuku)
{
    if (!allowed(usd, Right::Charging))
        return;
    TMyDataModule &dm = *MyDataModule();
    THuaJiaShouFeiChaXun q(dm);
    // Tested before the first dialog, so the user isn't asked for a payment that would be refused.
    if (!q.KeShouFei(yizhujilusn)) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("这个医嘱已收费,或正推送待办,现在不能收费"));
        return;
    }
    TzqkParam ps;
    // The dialog gets the methods as lines of one string and gives back the index of the chosen
    // line in val1, with 0 preselected.
    if (TzqkFunPack::DoInputBox(eIT_SingleList, TValue(ChargeDraft::PersonalMethods().join(QLatin1Char('\n'))),
                                TValue(0), QStringLiteral("选择这个医嘱收费的个人付款方式"), ps) != TzqkFunPack::mrOk)
        return;
    // The index is looked up in the same list that filled the dialog. value() gives an empty
    // string for an index out of range, which ends the charge below.
    const QString method = ChargeDraft::PersonalMethods().value(int(ps.val1.asInt64()));
    if (method.isEmpty())
        return;
    const QString mode = chuku ? ShouFeiText::TongBuChuKu : ShouFeiText::JinShouFeiBuChuKu;
    const TYiZhuTou head = q.YiZhuTou(yizhujilusn);

    // the order is read and grouped once: the same lines are priced, issued and written
    ChargeDraft draft;
    for (ChargeLine l : ChargeDraft::GroupOrderLines(q.YiZhuMingXi(yizhujilusn))) {
        // Each line needs its own number before it joins the draft. The user can still cancel at a
        // later dialog, in which case the numbers drawn here go unused.
        l.MINGXIJILUSN = dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
        draft.AppendLine(l);
    }
    if (draft.size() == 0) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("这个医嘱没有需要收费的项目,可能全部是自备项目"));
        return;
    }
    const ShouFeiHeJi t = draft.Totals();
    // Full payment is the starting value. The YuFuFeiDiKou method keeps it without asking; other
    // methods replace it with the amount typed.
    Decimal paid = t.K2;
    if (method != ShouFeiText::YuFuFeiDiKou) {
        TzqkParam in;
        if (TzqkFunPack::DoInputBox(eIT_Float, TValue(t.K2), TValue(),
                                    QStringLiteral("输入个人实缴费(0 - %1)之间,不足额则产生欠费")
                                        .arg(t.K2.toString(2).rightJustified(8, QLatin1Char(' '))),
                                    in) != TzqkFunPack::mrOk)
            return;
        paid = in.val1.asDecimal();
        // Both ends are allowed. With 80.00 due, 0 and 80.00 pass while -0.01 and 80.01 are
        // refused; 50.00 passes and leaves 30.00 owed.
        if (paid.isNegative() || paid > t.K2) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("输入个人实缴费错误,只能大于等于0，且不超过总金额 %1元")
                                              .arg(t.K2.toString(2).rightJustified(8, QLatin1Char(' '))));
            return;
        }
    }
    ChargeAmounts a;
    a.K1 = t.K1;
    a.K2 = t.K2;
    a.outside = Decimal::fromScaled(0, 2);
    a.payable = t.K2;
    a.paid = paid.rounded(2);
    // Must follow the assignments above and precede the confirmation, because the question and the
    // save both work from this same record.
    ChargeDraft::ShareListTotal(a);
    if (TzqkFunPack::MessageBox_Confirm(ChargeDraft::ConfirmText(draft.size(), a, mode)) != TzqkFunPack::mrYes)
        return;

    TShouFeiCunPanShuRu in;
    in.BINGRENSN = pd.aac001.asInt64();
    in.XM = pd.aac003.asString().trimmed();
    in.XB = pd.xb.asString().trimmed();
    // The bill still names an outside payer, the first in the list, although the outside amount
    // was set to zero.
    in.FUKUAN_A1 = ChargeDraft::OutsidePayers().first();
    in.FUKUAN_A2 = method;
    in.YISHENGSN = head.YIZHUZHESN;
    in.KESHISN = head.DEPTSN;
    in.YAOPINCAILIAOCHUKU = mode;
    in.SHOUFEIFANGSHI = QStringLiteral("医嘱收费");
    in.MENZHENZHENDUAN = head.LINCHUANGZHENDUAN;
    in.ICDBIANMA = head.ICDBIANMA;
    TWuPinChuKuDict shortages;
    QString error;
    // A result below 1 means nothing was charged; the reason comes back in error and the short
    // items in shortages.
    if (ShouFeiCunPan(usd, draft, a, in, yizhujilusn, shortages, error) < 1) {
        // the short items go below the refusal's own line, one line each
        const QString shortItems = shortageText(shortages);
        if (!shortItems.isEmpty())
            error += QStringLiteral("\r\n") + shortItems;
        TzqkFunPack::MessageBox_Error(QStringLiteral("存盘失败,返回的错误信息:\r\n%1").arg(error));
        return;
    }
    refresh(pd, yizhujilusn);
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}

void CheXiaoShouFei(const TmyUserSecurityData &usd, const TPatientData &pd, qint64 yizhujilusn)
{
    if (!allowed(usd, Right::ChargeCancel))
        return;
    TMyDataModule &dm = *MyDataModule();
    THuaJiaShouFeiChaXun q(dm);
    const TYiZhuShouFeiDan bill = q.ShouFeiDan(yizhujilusn);
    if (!bill.found)
        return;
    const int limit = usd.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOSHOUFEIDAN;
    // The age is counted to the database server's time, not the workstation clock. With a limit of
    // 3, a count of 3 may still be cancelled and 4 is refused.
    if (TzqkFunPack::MyContainDays(bill.SHOUFEISHIJIAN, dm.DBExecProc_GetDBServerDateTime()) > limit) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("收费单已经超过 %1 天,不允许撤销处理").arg(limit));
        return;
    }
    // A bill with an insurance settlement is refused here; that settlement has to be cancelled
    // first.
    if (q.YiBaoJieSuanShu(bill.SHOUFEIDANJUHAO) > 0) {
        TzqkFunPack::MessageBox_Error(QStringLiteral(
            "该单据有医保结算，不能撤销该收费单。如果需要撤销，必须先撤销对应的医保结算单,才能撤销该收费单"));
        return;
    }
    TzqkParam ps;
    // The remark may be left blank, but closing this dialog without OK abandons the whole
    // cancellation.
    if (TzqkFunPack::DoInputBox(eIT_Text, TValue(QString()), TValue(), QStringLiteral("请输入单据撤销备注信息（可选）"),
                                ps) != TzqkFunPack::mrOk)
        return;
    const QString remark = ps.val1.asString().trimmed();
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认撤销该收费单据吗?\r\n\r\n收费日期: %1\r\n总金额: %2\r\n客户名:%3\r\n\r\n"
                           "撤销后，该单据对应的药品材料出库单(若有)一并撤销，对应医嘱(若有)恢复为未收费状态，"
                           "如果使用预付费支付(若有)则恢复预付费账户，收费单对应的欠费回款和欠费核销记录(若有)也将撤销")
                .arg(bill.SHOUFEISHIJIAN.toString(QStringLiteral("yyyy-MM-dd")),
                     bill.ZJE.toString(2).rightJustified(8, QLatin1Char(' ')), bill.XM)) != TzqkFunPack::mrYes)
        return;
    // The bill number from the lookup is what gets cancelled, not the order number. The order list
    // is told only after success.
    if (!dm.ShouFeiDan_CheXiaoShouFeiDan(usd, bill.SHOUFEIDANJUHAO, remark, true)) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!"));
        return;
    }
    refresh(pd, yizhujilusn);
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}

void BuChongChuKu(const TmyUserSecurityData &usd, const TPatientData &pd, qint64 yizhujilusn)
{
    if (!allowed(usd, Right::Charging))
        return;
    TMyDataModule &dm = *MyDataModule();
    const TYiZhuShouFeiDan bill = THuaJiaShouFeiChaXun(dm).ShouFeiDan(yizhujilusn);
    if (!bill.found)
        return;
    if (TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认对该单据进行补充出库吗?")) != TzqkFunPack::mrYes)
        return;
    QString error;
    if (!dm.ShouFeiDan_BuChongChuKu(usd, bill.SHOUFEIDANJUHAO, error)) {
        // The specific reason is preferred; the data module's general failure text stands in when
        // none was given.
        TzqkFunPack::MessageBox_Error(error.isEmpty() ? dm.FailureMessage() : error);
        return;
    }
    refresh(pd, yizhujilusn);
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}

void DaYin(QWidget *owner, const TmyUserSecurityData &usd, qint64 yizhujilusn)
{
    const TYiZhuShouFeiDan bill = THuaJiaShouFeiChaXun(*MyDataModule()).ShouFeiDan(yizhujilusn);
    // An order without a bill prints nothing and shows no message.
    if (bill.found)
        ShouFeiDanDaYin(owner, usd, bill.SHOUFEIDANJUHAO);
}

} // namespace YiZhuShouFei
