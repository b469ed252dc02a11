// Charge bills: the write, the revocation, the extra issue of a bill charged without stock
// issue, header corrections, and the settling of a bill's arrears. Money is exact (Decimal);
// amounts written into guarded statements are cents.
#include "UMainDataModule.h"
#include "UMainDataModule_ShouFeiCommon.h"
#include "UMainDataModule_ShouFeiCunPan.h"
#include "UMainDataModule_StockCommon.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Stock.h"

#include <algorithm>

using namespace shoufeiops;

// ---- charge totals ----

Decimal ShouFeiHeJi_QieFen(const Decimal &amount)
{
    // The running totals below round through this one function, so a total shown and a total
    // checked at save cannot differ in their rounding.
    return amount.roundedToCents();
}

// The rounding comes after each line is added, not once at the end, and the two can differ. Two
// lines of quantity 1 at 0.333 give 0.33 and then 0.663, so 0.66, while rounding only the final
// 0.666 would give 0.67. Code that recomputes a bill's total has to add line by line in the same
// way, or the share check in ShouFeiDan_JinEJuJue refuses the bill.
Decimal ShouFeiHeJi_JiaYiHang(const Decimal &total, qint64 quantity, const Decimal &price)
{
    return ShouFeiHeJi_QieFen(total + Decimal::fromInt(quantity) * price);
}

// Sums the bill once per price column in a single pass. K2 is the total the cashier's save
// compares with the two shares.
ShouFeiHeJi ShouFeiHeJi_HeJi(const TShouFeiDanJuMingXiList &lines)
{
    // Both sums start as zero with two decimals, which is also the result for a bill without
    // lines.
    ShouFeiHeJi sum{Decimal::fromScaled(0, 2), Decimal::fromScaled(0, 2)};
    for (const _TShouFeiDanJuMingXiTempRec &line : lines) {
        sum.K1 = ShouFeiHeJi_JiaYiHang(sum.K1, line.SL, line.DJ_K1);
        sum.K2 = ShouFeiHeJi_JiaYiHang(sum.K2, line.SL, line.DJ_K2);
    }
    return sum;
}

namespace {

// Member points follow the bills; a failure there never stops the bill's own write.
void refreshMemberPoints(TMyDataModule &dm, qint64 bingrensn)
{
    // A number of zero or below stands for a bill without a patient record, so there are no points
    // to work out.
    if (bingrensn <= 0)
        return;
    // Exceptions derived from std::exception end here. Letting one out would abort the operation
    // of the caller, which has already written or deleted the bill's rows.
    try {
        dm.HuiYuan_ShuaXinJiFen(bingrensn);
    } catch (const std::exception &) {
    }
}

// An empty value becomes a null QVariant, which the header correction binds as NULL in its log
// row. Text that is given loses its surrounding blanks first, so it compares cleanly with the
// fixed payment method names.
QVariant textOrNull(const TValue &v)
{
    return v.isEmpty() ? QVariant() : QVariant(v.asString().trimmed());
}

} // namespace

// ---- the bill write ----

bool TMyDataModule::ShouFeiDan_XieShouFeiDan(const _TShouFeiDanJuTempRec &djrec, const TShouFeiDanJuMingXiList &mxlist,
                                             qint64 guanlian_chukudanjuhao, qint64 guanlian_yizhujiluhao,
                                             qint64 guanlian_kouyufufeimingxijiluhao)
{
    // The header, the lines and the links form one operation: an exception from any of the row
    // checks leaves the block before the rest is written. The cashier's save calls this from
    // inside its own operation and turns a false result into an exception there.
    return RunOperation([&] {
        // XJ_A2K3_INIT receives the same cents as XJ_A2K3. A later repayment raises only XJ_A2K3,
        // so the amount paid at the desk stays readable beside it. XJ_A2K4 starts at 0 and is
        // filled by the write-off of arrears.
        ExpectRows(
            Execute(QStringLiteral(
                        "INSERT INTO G_AE23_A1 (SHOUFEIDANPICIHAO, SHOUFEIDANJUHAO, SHOUFEIYUANSN, SHOUFEISHIJIAN, "
                        "R_GUID, R_LASTMODIFYTIME, BINGRENSN, XM, XB, FUKUAN_A1, FUKUAN_A2, XJ_A1K1, XJ_A1K2, XJ_A1K3, "
                        "XJ_A1K4, XJ_A2K1, XJ_A2K2, XJ_A2K3, XJ_A2K3_INIT, XJ_A2K4, YISHENGSN, KESHISN, BZXX, "
                        "YAOPINCAILIAOCHUKU, SHOUFEIFANGSHI, MENZHENZHENDUAN, ICDBIANMA) VALUES (:SHOUFEIDANPICIHAO, "
                        ":SHOUFEIDANJUHAO, :SHOUFEIYUANSN, FUN_NOW(), FUN_GENUUID_D(), FUN_NOW(), :BINGRENSN, :XM, :XB, "
                        ":FUKUAN_A1, :FUKUAN_A2, :XJ_A1K1, :XJ_A1K2, :XJ_A1K3, 0, :XJ_A2K1, :XJ_A2K2, :XJ_A2K3, "
                        ":XJ_A2K3_INIT, 0, :YISHENGSN, :KESHISN, :BZXX, :YAOPINCAILIAOCHUKU, :SHOUFEIFANGSHI, "
                        ":MENZHENZHENDUAN, :ICDBIANMA)"),
                    {{"SHOUFEIDANPICIHAO", djrec.SHOUFEIDANPICIHAO},
                     {"SHOUFEIDANJUHAO", djrec.SHOUFEIDANJUHAO},
                     {"SHOUFEIYUANSN", djrec.SHOUFEIYUANSN},
                     {"BINGRENSN", djrec.BINGRENSN},
                     {"XM", djrec.XM},
                     {"XB", djrec.XB},
                     {"FUKUAN_A1", djrec.FUKUAN_A1},
                     {"FUKUAN_A2", djrec.FUKUAN_A2},
                     {"XJ_A1K1", cents(djrec.XJ_A1K1)},
                     {"XJ_A1K2", cents(djrec.XJ_A1K2)},
                     {"XJ_A1K3", cents(djrec.XJ_A1K3)},
                     {"XJ_A2K1", cents(djrec.XJ_A2K1)},
                     {"XJ_A2K2", cents(djrec.XJ_A2K2)},
                     {"XJ_A2K3", cents(djrec.XJ_A2K3)},
                     {"XJ_A2K3_INIT", cents(djrec.XJ_A2K3)},
                     {"YISHENGSN", djrec.YISHENGSN},
                     {"KESHISN", djrec.KESHISN},
                     {"BZXX", djrec.BZXX},
                     {"YAOPINCAILIAOCHUKU", djrec.YAOPINCAILIAOCHUKU},
                     {"SHOUFEIFANGSHI", djrec.SHOUFEIFANGSHI},
                     {"MENZHENZHENDUAN", djrec.MENZHENZHENDUAN},
                     {"ICDBIANMA", djrec.ICDBIANMA}}),
            1);

        // Each line is stored under the bill number it carries itself, not under the header's. The
        // caller must therefore have stamped every line with the number before calling, as
        // ShouFeiDan_CunPan does.
        for (const _TShouFeiDanJuMingXiTempRec &mx : mxlist)
            ExpectRows(Execute(QStringLiteral("INSERT INTO G_AE23_A2 (SHOUFEIDANJUHAO, MINGXIJILUSN, MLSN, MC, GG, DW, "
                                              "SL, DJ_K1, DJ_K2, YPSFJY, YBLB, R_GUID, R_LASTMODIFYTIME) VALUES "
                                              "(:SHOUFEIDANJUHAO, :MINGXIJILUSN, :MLSN, :MC, :GG, :DW, :SL, :DJ_K1, "
                                              ":DJ_K2, :YPSFJY, :YBLB, FUN_GENUUID_D(), FUN_NOW())"),
                               {{"SHOUFEIDANJUHAO", mx.SHOUFEIDANJUHAO},
                                {"MINGXIJILUSN", mx.MINGXIJILUSN},
                                {"MLSN", mx.MLSN},
                                {"MC", mx.MC},
                                {"GG", mx.GG},
                                {"DW", mx.DW},
                                {"SL", mx.SL},
                                {"DJ_K1", dec(mx.DJ_K1)},
                                {"DJ_K2", dec(mx.DJ_K2)},
                                {"YPSFJY", mx.YPSFJY},
                                {"YBLB", mx.YBLB}}),
                       1);

        // The links; a number that names no row changes nothing.
        const qint64 djh = djrec.SHOUFEIDANJUHAO;
        // Zero and -1 both mean that there is nothing to link: the cashier's save passes 0 when no
        // goods were issued and -1 when no prepayment was taken. The revocation later finds the
        // issue documents through this column.
        if (guanlian_chukudanjuhao > 0)
            APPExeDelUpdSQLWithouParam(QStringLiteral("UPDATE G_KC_C1 SET SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO, "
                                                      "R_LASTMODIFYTIME = FUN_NOW() WHERE CHUKUDANJUHAO = :CHUKUDANJUHAO"),
                                       {{"SHOUFEIDANJUHAO", djh}, {"CHUKUDANJUHAO", guanlian_chukudanjuhao}});
        // In the cashier's save the order was already claimed with bill number -1. This statement
        // replaces that placeholder with the real number, by which the revocation releases the
        // order again.
        if (guanlian_yizhujiluhao > 0)
            APPExeDelUpdSQLWithouParam(QStringLiteral("UPDATE G_YIZHU_A1 SET SHOUFEIBIAOZHI = TRUE, "
                                                      "R_LASTMODIFYTIME = FUN_NOW(), SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO "
                                                      "WHERE YIZHUJILUSN = :YIZHUJILUSN"),
                                       {{"SHOUFEIDANJUHAO", djh}, {"YIZHUJILUSN", guanlian_yizhujiluhao}});
        // The deduction is taken before the bill has a number, so its record can be pointed at the
        // bill only now. Without this link the revocation would not find the money to give back.
        if (guanlian_kouyufufeimingxijiluhao > 0)
            APPExeDelUpdSQLWithouParam(QStringLiteral("UPDATE G_AE22_A3 SET GUANLIANDANJUHAO = :SHOUFEIDANJUHAO, "
                                                      "R_LASTMODIFYTIME = FUN_NOW() WHERE MINGXIJILUHAO = :MINGXIJILUHAO"),
                                       {{"SHOUFEIDANJUHAO", djh}, {"MINGXIJILUHAO", guanlian_kouyufufeimingxijiluhao}});

        // Comes last, so the points are worked out with the bill's rows already written.
        refreshMemberPoints(*this, djrec.BINGRENSN);
    });
}

// ---- the cashier's save ----

QString ShouFeiDan_JinEJuJue(const _TShouFeiDanJuTempRec &djrec, const TShouFeiDanJuMingXiList &mxlist)
{
    // The first line with an unacceptable quantity decides the answer, and its item name goes into
    // the message.
    for (const _TShouFeiDanJuMingXiTempRec &mx : mxlist) {
        // An empty text means that the quantity is accepted, the same convention this function has
        // towards its own callers.
        const QString why = ChargeRefusal::Quantity(mx.SL, mx.MC.trimmed());
        if (!why.isEmpty())
            return why;
    }
    // Both shares are rounded before they are tested, because they are stored as cents. A leftover
    // of -0.004 becomes zero and is not refused as negative.
    const Decimal outside = djrec.XJ_A1K2.roundedToCents(), payable = djrec.XJ_A2K2.roundedToCents();
    if (outside.isNegative())
        return ChargeRefusal::OutsideNegative;
    if (payable.isNegative())
        return ChargeRefusal::PayableNegative;
    // paid now: short of the personal payable leaves arrears; above it or below zero is refused
    const Decimal paid = djrec.XJ_A2K3.roundedToCents();
    // With a payable of 80.00, paying 50.00 is accepted and leaves arrears of 30.00, paying 80.00
    // settles the bill, and 80.01 is refused.
    if (paid.isNegative() || paid > payable)
        return ChargeRefusal::PaidOutOfRange;
    // what the window priced is what is stored: the shares must add up to the lines
    if (outside + payable != ShouFeiHeJi_HeJi(mxlist).K2)
        return ChargeRefusal::SharesDoNotAddUp;
    // Reached only when the amounts fit together, for example an outside share of 20.00 and a
    // payable of 80.00 on lines that total 100.00. The empty text tells the caller to go on.
    return QString();
}

// Returns the new bill number, or -1 with the reason in `error`. The stock issue, the prepayment
// deduction, the claim of the order and the bill itself all happen in one operation, so a failure
// in any of them undoes the others. `djrec` and `mxlist` receive the numbers given to the bill,
// and `chuku` is changed only to hand back the stock feedback of a failed issue.
qint64 ShouFeiDan_CunPan(TMyDataModule &dm, const TmyUserSecurityData &usd, _TShouFeiDanJuTempRec &djrec,
                         TShouFeiDanJuMingXiList &mxlist, TWuPinChuKuDict &chuku, qint64 yizhujilusn, QString &error)
{
    // Checked before the operation starts, so a user without the right causes no writes and no
    // waiting at busy items.
    if (dm.RefuseWithoutRight(usd, Right::Charging)) {
        error = dm.LastErrorText();
        return -1;
    }
    // what the window refuses is refused here too, with the window's words
    error = ShouFeiDan_JinEJuJue(djrec, mxlist);
    // The amounts do not depend on anything read from the database, so a refusal here needs no
    // transaction.
    if (!error.isEmpty())
        return -1;
    // One item with a stock class is enough to need an issue. Items without one, for which the
    // index is negative, do not count.
    bool needsStock = false;
    for (const _TWuPinChuKuTempRec &q : chuku)
        needsStock = needsStock || stockops::stockClassIndex(q.LB_3MDLB) >= 0;
    // Both conditions are needed: a bill without stock items has nothing to issue even when it is
    // marked for issue, and a bill marked as charged only leaves its goods for
    // ShouFeiDan_BuChongChuKu or for dispensing by scan.
    const bool issue = needsStock && djrec.YAOPINCAILIAOCHUKU == ShouFeiText::TongBuChuKu;
    // The extra issue chooses between the same two texts by the same test, so goods issued later
    // carry the same type as goods issued with the charge.
    const QString chukuleixing =
        yizhujilusn > 0 ? QStringLiteral("医嘱划价出库") : QStringLiteral("前台划价销售");

    // Declared outside the operation because the feedback in it is still needed after a failed
    // attempt has been rolled back.
    TWuPinChuKuDict requests;
    qint64 djh = -1;
    // a wait at a busy item that ran out queues the bill again, as every stock writer does
    const bool ok = dm.RunOperation(
        RetryPolicy::itemQueue(),
        [&] {
            // Every attempt starts from the caller's requests. The stock issue writes its results
            // into the FH_ fields, and those of an attempt that was rolled back must not carry
            // over into the next one.
            requests = chuku;
            qint64 deduction = -1;
            // The deduction is made first, since its record number is needed when the bill is
            // written. If a later step throws, the rollback takes the deduction with it.
            if (djrec.FUKUAN_A2 == ShouFeiText::YuFuFeiDiKou) {
                // paying from the prepayment is part of the charge: its right covers the deduction
                const TMyDataModule::RightsLent lent(dm, {Right::Prepayment});
                // Only the amount paid now is taken from the account, not the whole payable. On a
                // payable of 80.00 with 50.00 paid, 50.00 is deducted and 30.00 remains as
                // arrears. The lent right ends with this block.
                deduction = dm.YuFuKuanZhangHu_KouYuFuFei(usd, djrec.BINGRENSN, djrec.XJ_A2K3,
                                                       ShouFeiText::QianTaiShouFeiDiKou, QString(), false);
                // A deduction number below 1 means that no money was taken. The bill must not go
                // on, or it would show a prepayment the account never made.
                if (deduction < 1)
                    throw OperationError(QStringLiteral(
                        "你选择病人预付费用于抵扣个人缴费部分，但可能预付费余额不足、预付费账户被锁定、零金额扣款、"
                        "或还没有开设预付费账户等情况无法用预付费账户抵扣!"));
            }
            if (yizhujilusn > 0) {
                // Stays 0 when the update meets a lock conflict, so the row check below reports a
                // busy order with the same text as one that is already charged.
                qint64 claimed = 0;
                try {
                    // The test of the charge flag and its setting are one statement, so of two
                    // cashiers charging the same order only one changes a row. The bill number is
                    // not known yet; -1 holds its place until the bill is written.
                    claimed = dm.Execute(QStringLiteral("UPDATE G_YIZHU_A1 SET SHOUFEIBIAOZHI = TRUE, SHOUFEIDANJUHAO = -1, "
                                                        "R_LASTMODIFYTIME = FUN_NOW() WHERE (NOT SHIFOUDAIBAN) AND "
                                                        "(NOT SHOUFEIBIAOZHI) AND YIZHUJILUSN = :YIZHUJILUSN"),
                                         {{"YIZHUJILUSN", yizhujilusn}});
                } catch (const fb::Error &e) {
                    // another cashier charged (or is charging) the order since it was read
                    if (!e.isLockConflict())
                        throw;
                }
                // Runs before any stock is issued and before a bill number is drawn, so an order
                // lost to another desk costs no further work.
                TMyDataModule::ExpectRows(claimed, 1, QStringLiteral("这个医嘱已被医生编辑,此时不能收费"));
            }
            // Stays 0 when nothing is issued, which the bill write takes as no document to link.
            qint64 ckdh = 0;
            if (issue) {
                // On a shortage the issue returns false and leaves the details in the FH_ fields
                // of `requests`, which is why the whole list is handed over instead of single
                // items.
                if (!dm.WuPinChuKu_DengJi_1(usd, requests, chukuleixing, false, true, TValue(djrec.BINGRENSN),
                                         TValue(djrec.XM.trimmed()), TValue(djrec.XB), TValue(usd.UserSN),
                                         TValue(dm.DBExecProc_GetDBServerDateTime()), true)) {
                    // A short item gets the plain stock message. When none is marked short the
                    // issue failed for another reason, and its own error text is passed on.
                    for (const _TWuPinChuKuTempRec &q : requests)
                        if (!q.FH_IsEnough)
                            throw OperationError(QStringLiteral("有项目库存不足,无法出库,存盘失败"));
                    throw OperationError(dm.LastErrorText());
                }
                // The document number is taken from the first request, and the bill is linked to
                // that one document.
                ckdh = requests.isEmpty() ? 0 : requests.first().FH_ChuKuDanJuHao;
            }
            // Two numbers are reserved in one call: the first becomes the batch number and the
            // next one the bill number. If 500 is returned, the batch is 500 and the bill is 501.
            const qint64 first = dm.DBExecProc_ReserveSequenceValues(QStringLiteral("SEQ_G_AE23_DANJUHAO"), 2);
            djrec.SHOUFEIDANPICIHAO = first;
            djrec.SHOUFEIDANJUHAO = djh = first + 1;
            djrec.SHOUFEIYUANSN = usd.UserSN;
            // Has to come before the bill write, which stores each line under the number found in
            // the line.
            for (_TShouFeiDanJuMingXiTempRec &mx : mxlist)
                mx.SHOUFEIDANJUHAO = djh;
            // The false result becomes an exception so that the outer operation fails too and
            // takes back the deduction, the claim of the order and the stock issue.
            if (!dm.ShouFeiDan_XieShouFeiDan(djrec, mxlist, ckdh, yizhujilusn, deduction))
                throw OperationError(QStringLiteral("Write AE23_A1/A2 Error"));
        },
        &error);
    // The signal is sent only after the operation has succeeded, so listeners are not told of a
    // bill that was rolled back.
    if (ok) {
        emit dm.ShouFeiDanChanged();
        return djh;
    }
    // The caller's list is replaced only when an item is marked short, so the window can show
    // which one. After any other failure it keeps the requests it passed in.
    if (!requests.isEmpty() && std::any_of(requests.cbegin(), requests.cend(),
                                           [](const _TWuPinChuKuTempRec &q) { return !q.FH_IsEnough; }))
        chuku = requests;
    // The numbers may have been set in an attempt that was rolled back. They are cleared so that
    // the header does not name a bill that was never stored.
    djrec.SHOUFEIDANJUHAO = djrec.SHOUFEIDANPICIHAO = -1;
    return -1;
}

// ---- revocation ----

bool TMyDataModule::ShouFeiDan_CheXiaoShouFeiDan(const TmyUserSecurityData &usd, qint64 shoufeidanjuhao,
                                                 const QString &beizhuxinxi, bool shifoujiaruchexiao)
{
    // This one parameter set serves every statement that needs nothing but the bill number.
    const fb::Params bill{{"SHOUFEIDANJUHAO", shoufeidanjuhao}};
    // The order of steps matters. The row is held before the conditions are checked, the linked
    // stock and money are returned while the rows that lead to them still exist, and the archive
    // copy is taken before the bill is deleted. An exception anywhere undoes all of it.
    const bool done = RunOperation(RetryPolicy::itemQueue(), [&] {
        // Holding the bill's row keeps a repayment, write-off or second revocation at another
        // workstation out until this one is done; they then find the bill changed or gone.
        const QString gone = QStringLiteral("收费单据不存在或已撤销");
        // Stays 0 when the update fails because the bill has been erased, so the row check gives
        // the same answer as for a bill that was never there.
        qint64 held = 0;
        try {
            // Only the time stamp changes. The statement is there for the row lock it takes, and
            // its row count shows whether the bill exists.
            held = Execute(QStringLiteral("UPDATE G_AE23_A1 SET R_LASTMODIFYTIME = FUN_NOW() "
                                          "WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO"),
                           bill);
        } catch (const fb::Error &) {
            // the desk that held the bill revoked it meanwhile (the engine says the row it waited
            // for is erased): say so, not "try again"
            if (intOf(Query(QStringLiteral("SELECT COUNT(*) FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO"),
                            bill)
                          .value(0, 0))
                != 0)
                throw;
        }
        ExpectRows(held, 1, gone);
        // right, day limit and standing insurance settlement, on the bill as it stands now
        const QString refusal = ShouFeiDan_WeiHuJuJueYuanYin(usd, shoufeidanjuhao, TShouFeiDanWeiHu::CheXiao);
        // The refusal was worked out while the row was held, so no repayment or second revocation
        // can come between the check and the steps below.
        if (!refusal.isEmpty())
            throw OperationError(refusal);
        // Read now because the header is deleted further down, while the points are refreshed
        // after that.
        const qint64 bingrensn = intOf(
            Query(QStringLiteral("SELECT BINGRENSN FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO"), bill)
                .value(0, 0));

        // The goods go back to stock. Every document naming the bill is revoked, so that none
        // is left pointing at a bill that no longer exists.
        const fb::DataSet issues = Query(QStringLiteral("SELECT CHUKUDANJUHAO FROM G_KC_C1 "
                                                        "WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO ORDER BY CHUKUDANJUHAO"),
                                         bill);
        // A bill may have more than one issue document, or none when its goods were not issued.
        // The first one that cannot be revoked aborts the whole revocation.
        for (int r = 0; r < issues.rowCount(); ++r) {
            const qint64 ckdh = intOf(issues.value(r, 0));
            if (ckdh > 0
                && !WuPinChuKu_CheXiao(usd, ckdh, QStringLiteral("撤销收费单据对应撤销出库单")))
                throw OperationError(QStringLiteral("Error Message"));
        }

        // Clearing the flag makes the order chargeable again: the claim in ShouFeiDan_CunPan
        // accepts only orders whose flag is not set.
        Execute(QStringLiteral("UPDATE G_YIZHU_A1 SET R_LASTMODIFYTIME = FUN_NOW(), SHOUFEIBIAOZHI = FALSE, "
                               "SHOUFEIDANJUHAO = -1 WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO"),
                bill);

        // The prepayment that paid the bill and its repayments returns to the account.
        QList<qint64> deductions;
        // GUANLIANDANJUHAO has two meanings. For a deduction made at the desk it is the bill
        // number; for one made for a repayment it is the id of the repayment row. KOUFEIFANGSHI
        // tells them apart, and without that condition a repayment id that happens to equal this
        // bill number would return another patient's money.
        const fb::DataSet paid = Query(QStringLiteral("SELECT MINGXIJILUHAO FROM G_AE22_A3 WHERE KOUFEIFANGSHI = :FS "
                                                      "AND GUANLIANDANJUHAO = :SHOUFEIDANJUHAO"),
                                       {{"FS", ShouFeiText::QianTaiShouFeiDiKou}, {"SHOUFEIDANJUHAO", shoufeidanjuhao}});
        for (int r = 0; r < paid.rowCount(); ++r)
            deductions << intOf(paid.value(r, 0));
        // Repayment deductions are reached through the repayment rows of this bill, so this must
        // be read before those rows are deleted below. Deductions already voided are left out.
        const fb::DataSet repaid = Query(
            QStringLiteral("SELECT B.MINGXIJILUHAO FROM G_AE22_A3 B JOIN G_AE23_GR_HK A "
                           "ON A.MINGXIJILUSN = B.GUANLIANDANJUHAO WHERE NOT B.ZUOFEIBIAOZHI AND B.KOUFEIFANGSHI = :FS "
                           "AND A.SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO"),
            {{"FS", ShouFeiText::QianFeiHuiKuanDiKou}, {"SHOUFEIDANJUHAO", shoufeidanjuhao}});
        for (int r = 0; r < repaid.rowCount(); ++r)
            deductions << intOf(repaid.value(r, 0));
        // The numbers from both queries are collected first and reversed afterwards. One deduction
        // that cannot be reversed stops the revocation, since the bill must not vanish while its
        // money stays deducted.
        for (qint64 id : deductions)
            if (id > 0 && !YuFuKuanZhangHu_CheXiaoYuFuFeiKouKuan(usd, id, true))
                throw OperationError(QStringLiteral("Error Message"));

        // The repayments, and with the next statement the write-offs, go only after the deductions
        // behind them were found and returned.
        Execute(QStringLiteral("DELETE FROM G_AE23_GR_HK WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO"), bill);
        Execute(QStringLiteral("DELETE FROM G_AE23_GR_HX WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO"), bill);

        // The caller decides whether a copy is kept. Without it the bill's rows are deleted and
        // the note in `beizhuxinxi` is stored nowhere by this method.
        if (shifoujiaruchexiao) {
            // Both copies take the same user and note, so the archived header and its lines agree
            // on who revoked the bill and why.
            const fb::Params archive{{"SHOUFEIDANJUHAO", shoufeidanjuhao},
                                     {"USERSN", usd.UserSN},
                                     {"SHANCHUZBEIZHUXINXI", beizhuxinxi}};
            // Copied inside the database from the live row, so it must run before the deletes. The
            // row keeps its R_GUID but gets a new modification time, and the revocation time, user
            // and note are added. The casts are needed because Firebird cannot infer the type of a
            // bare parameter in a select list.
            ExpectRows(
                Execute(QStringLiteral(
                            "INSERT INTO G_AE23_A1T2 (SHOUFEIDANPICIHAO, SHOUFEIDANJUHAO, SHOUFEIYUANSN, SHOUFEISHIJIAN, "
                            "R_GUID, R_LASTMODIFYTIME, BINGRENSN, XM, XB, FUKUAN_A1, FUKUAN_A2, XJ_A1K1, XJ_A1K2, "
                            "XJ_A1K3, XJ_A1K4, XJ_A2K1, XJ_A2K2, XJ_A2K3, XJ_A2K3_INIT, XJ_A2K4, YISHENGSN, KESHISN, "
                            "BZXX, YAOPINCAILIAOCHUKU, SHOUFEIFANGSHI, MENZHENZHENDUAN, ICDBIANMA, ZHENGHOUBIANMA, "
                            "ZHENGHOUMINGCHENG, YBJK_SETL_ID, YBJK_MDTRT_ID, YBJK_PSN_NO, YBJK_PSN_CERT_TYPE, "
                            "YBJK_CERTNO, YBJK_PSN_NAME, CHEXIAOSHIJIAN, CHEXIAOZHESN, CHEXIAOBEIZHUXINXI) "
                            "SELECT SHOUFEIDANPICIHAO, SHOUFEIDANJUHAO, SHOUFEIYUANSN, SHOUFEISHIJIAN, R_GUID, "
                            "FUN_NOW(), BINGRENSN, XM, XB, FUKUAN_A1, FUKUAN_A2, XJ_A1K1, XJ_A1K2, XJ_A1K3, XJ_A1K4, "
                            "XJ_A2K1, XJ_A2K2, XJ_A2K3, XJ_A2K3_INIT, XJ_A2K4, YISHENGSN, KESHISN, BZXX, "
                            "YAOPINCAILIAOCHUKU, SHOUFEIFANGSHI, MENZHENZHENDUAN, ICDBIANMA, ZHENGHOUBIANMA, "
                            "ZHENGHOUMINGCHENG, YBJK_SETL_ID, YBJK_MDTRT_ID, YBJK_PSN_NO, YBJK_PSN_CERT_TYPE, "
                            "YBJK_CERTNO, YBJK_PSN_NAME, FUN_NOW(), CAST(:USERSN AS BIGINT), "
                            "CAST(:SHANCHUZBEIZHUXINXI AS VARCHAR(500)) FROM G_AE23_A1 "
                            "WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO"),
                        archive),
                1);
            // The number of copied rows is not checked as it is for the header, because a bill can
            // have any number of lines.
            Execute(QStringLiteral("INSERT INTO G_AE23_A2T2 (SHOUFEIDANJUHAO, MINGXIJILUSN, MLSN, MC, GG, DW, SL, DJ_K1, "
                                   "DJ_K2, YPSFJY, YBLB, R_GUID, R_LASTMODIFYTIME, CHEXIAOSHIJIAN, CHEXIAOZHESN, "
                                   "CHEXIAOBEIZHUXINXI) SELECT SHOUFEIDANJUHAO, MINGXIJILUSN, MLSN, MC, GG, DW, SL, "
                                   "DJ_K1, DJ_K2, YPSFJY, YBLB, R_GUID, FUN_NOW(), FUN_NOW(), CAST(:USERSN AS BIGINT), "
                                   "CAST(:SHANCHUZBEIZHUXINXI AS VARCHAR(500)) FROM G_AE23_A2 "
                                   "WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO"),
                    archive);
        }
        // The lines go before the header they belong to.
        Execute(QStringLiteral("DELETE FROM G_AE23_A2 WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO"), bill);
        // The header is still held from the first step, so exactly one row has to go; any other
        // count rolls the revocation back.
        ExpectRows(Execute(QStringLiteral("DELETE FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO"), bill), 1);

        // Runs after the deletes, so the points are worked out without the revoked bill. It uses
        // the patient number read earlier.
        refreshMemberPoints(*this, bingrensn);
    });
    // As with a new bill, listeners hear of the change only when the operation has succeeded.
    if (done)
        emit ShouFeiDanChanged();
    return done;
}

// ---- extra issue of a bill charged without stock issue ----

void shoufeiops::ShouFeiDan_ZhanYongDaiChuKu(TMyDataModule &dm, qint64 shoufeidanjuhao, const QString &refusal)
{
    // Zero is the answer for every way of losing the bill: it is not in the charged-only state,
    // another workstation holds it, or it was revoked while this one waited.
    qint64 rows = 0;
    try {
        // The state is tested and switched in one statement, so two workstations cannot both issue
        // the goods of one bill. The caller must run this in the same operation as its stock
        // issue; the rollback of a failed issue then also returns the bill to its charged-only
        // state.
        rows = dm.Execute(QStringLiteral("UPDATE G_AE23_A1 SET YAOPINCAILIAOCHUKU = :TONGBU, "
                                         "R_LASTMODIFYTIME = FUN_NOW() WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO "
                                         "AND YAOPINCAILIAOCHUKU = :JINSHOUFEI"),
                          {{"TONGBU", ShouFeiText::TongBuChuKu},
                           {"JINSHOUFEI", ShouFeiText::JinShouFeiBuChuKu},
                           {"SHOUFEIDANJUHAO", shoufeidanjuhao}});
    } catch (const fb::Error &e) {
        // another workstation switched (or still holds) the bill since this one read it, or
        // revoked it meanwhile (an error the engine tells by its text only: look for the bill)
        if (!e.isLockConflict()
            && !dm.Query(QStringLiteral("SELECT 1 FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO"),
                         {{"SHOUFEIDANJUHAO", shoufeidanjuhao}})
                    .isEmpty())
            throw;
    }
    // Errors on a bill that still exists have been thrown on above, apart from lock conflicts.
    // What arrives here with no row changed is a lost claim, and it is reported in the caller's
    // own words.
    TMyDataModule::ExpectRows(rows, 1, refusal);
}

// Issues the goods of a charged-only bill in one operation: it claims the bill, rebuilds the stock
// requests from the stored lines, issues them and links the document to the bill. When items are
// short, `errormsg` receives one line for each of them, and the operation's own error is only a
// general one.
bool TMyDataModule::ShouFeiDan_BuChongChuKu(const TmyUserSecurityData &usd, qint64 shoufeidanjuhao, QString &errormsg)
{
    errormsg.clear();
    const fb::Params bill{{"SHOUFEIDANJUHAO", shoufeidanjuhao}};
    return RunOperation(RetryPolicy::itemQueue(), [&] {
        RequireRight(usd, Right::Charging);
        // The patient's data is read from the bill itself, so the issue document names the same
        // person as the charge.
        const fb::DataSet head = Query(QStringLiteral("SELECT BINGRENSN, XM, XB FROM G_AE23_A1 "
                                                      "WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO"),
                                       bill);
        // A missing bill is told apart here from one in the wrong state, which the claim below
        // refuses with a different text.
        if (head.isEmpty())
            throw OperationError(QStringLiteral("收费单据不存在或已撤销"));
        const TValue bingrensn = head.tvalue(0, "BINGRENSN");
        const TValue xm = head.tvalue(0, "XM");
        const TValue xb = head.tvalue(0, "XB");

        // the claim before any stock moves, shared with dispensing by scan
        ShouFeiDan_ZhanYongDaiChuKu(*this, shoufeidanjuhao,
                                    QStringLiteral("该收费单据不是仅收费不出库的单据,不能补充出库"));

        const fb::DataSet order = Query(
            QStringLiteral("SELECT FIRST 1 YIZHUJILUSN FROM G_YIZHU_A1 WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO"), bill);
        // Without a doctor's order the number is -1, and the issue counts as a sale at the desk.
        const qint64 yizhujilusn = order.isEmpty() ? -1 : intOf(order.value(0, 0));

        // The left join keeps a line whose item has no row in G_3MMX; an inner join would drop it
        // from the requests without notice.
        const fb::DataSet lines = Query(
            QStringLiteral("SELECT A.MINGXIJILUSN, A.MLSN, A.MC, A.GG, A.DW, A.SL, A.DJ_K2, A.YPSFJY, A.YBLB, B.LB_3MDLB "
                           "FROM G_AE23_A2 A LEFT JOIN G_3MMX B ON A.MLSN = B.MLSN "
                           "WHERE A.SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO ORDER BY A.MINGXIJILUSN"),
            bill);
        // Keyed by the bill line and not by the item, so an item charged on two lines stays two
        // requests, each with its own quantity and price.
        TWuPinChuKuDict requests;
        bool anyStock = false;
        for (int r = 0; r < lines.rowCount(); ++r) {
            _TWuPinChuKuTempRec q;
            q.MLSN = intOf(lines.value(r, "MLSN"));
            q.MC = lines.value(r, "MC").toString().trimmed();
            q.GG = lines.value(r, "GG").toString().trimmed();
            q.DW = lines.value(r, "DW").toString().trimmed();
            q.SL = lines.value(r, "SL").toLongLong();
            q.JJ = Decimal();
            // The selling price is the one stored on the bill, so a price changed since the charge
            // does not alter the issue.
            q.SJ = decOf(lines.value(r, "DJ_K2"));
            q.LB_3MDLB = lines.value(r, "LB_3MDLB").toString().trimmed();
            q.YPSFJY = lines.value(r, "YPSFJY").toBool();
            q.YBLB = lines.value(r, "YBLB").toString().trimmed();
            // No batch is named in the request; -1 leaves the field without a batch id.
            q.RUKU_MINGXIJILUSN = -1;
            // Starts as true so that, after a failed issue, only the items the issue itself marked
            // as short are listed in the message.
            q.FH_IsEnough = true;
            q.FH_ChuKuDanJuHao = -1;
            q.FH_ChuKuPiCiHao = -1;
            // All lines go into the requests, also those without a stock class; this flag only
            // decides whether an issue is made at all.
            anyStock = anyStock || stockops::stockClassIndex(q.LB_3MDLB) >= 0;
            requests.insert(intOf(lines.value(r, "MINGXIJILUSN")), q);
        }
        if (!anyStock)
            return; // treatments only: nothing to issue, the bill counts as issued

        const QString type = yizhujilusn > 0 ? QStringLiteral("医嘱划价出库") : QStringLiteral("前台划价销售");
        // The issue is stamped with the server's time, so it does not depend on the workstation's
        // clock.
        const QDateTime now = DBExecProc_GetDBServerDateTime();
        if (!WuPinChuKu_DengJi_1(usd, requests, type, false, true, bingrensn, xm, xb, TValue(usd.UserSN),
                                 TValue(now), true)) {
            // The details go out through `errormsg`, because the exception below carries only a
            // fixed text. That exception also undoes the claim, so the bill can be issued later
            // when stock has arrived.
            for (const _TWuPinChuKuTempRec &q : requests)
                if (!q.FH_IsEnough)
                    errormsg += QStringLiteral("\r\n[%1]  %2(%3)  %4  <%5>  %6")
                                    .arg(q.LB_3MDLB, q.MC, q.GG)
                                    .arg(q.SL)
                                    .arg(q.DW, q.FH_CuoWuXinXi);
            throw OperationError(QStringLiteral("Error Message"));
        }
        const qint64 ckdh = requests.isEmpty() ? -1 : requests.first().FH_ChuKuDanJuHao;
        // With this link the revocation of the bill finds the document and returns its goods. If
        // the document cannot be linked, the issue is rolled back.
        ExpectRows(Execute(QStringLiteral("UPDATE G_KC_C1 SET SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO, "
                                          "R_LASTMODIFYTIME = FUN_NOW() WHERE CHUKUDANJUHAO = :CHUKUDANJUHAO"),
                           {{"SHOUFEIDANJUHAO", shoufeidanjuhao}, {"CHUKUDANJUHAO", ckdh}}),
                   1);
    });
}

// ---- header correction ----

bool TMyDataModule::ShouFeiDan_JiuZhengDanJuXinXi(const TmyUserSecurityData &usd, qint64 shoufeidanjuhao,
                                                  const TValue &shoufeishijian, const TValue &caozuoyuan,
                                                  const TValue &kaidanyisheng, const TValue &kaidankeshi,
                                                  const TValue &gerenfukuanfangshi,
                                                  const TValue &sanfangfukuanfangshi)
{
    // Each correction is optional. An empty argument becomes an invalid QVariant, which is bound
    // as NULL in the log row and left out of the update.
    const QVariant sfsj = shoufeishijian.isEmpty() ? QVariant() : QVariant(shoufeishijian.asDateTime());
    const QVariant sfy = caozuoyuan.isEmpty() ? QVariant() : QVariant(caozuoyuan.asInt64());
    const QVariant ys = kaidanyisheng.isEmpty() ? QVariant() : QVariant(kaidanyisheng.asInt64());
    const QVariant ks = kaidankeshi.isEmpty() ? QVariant() : QVariant(kaidankeshi.asInt64());
    const QVariant a2 = textOrNull(gerenfukuanfangshi);
    const QVariant a1 = textOrNull(sanfangfukuanfangshi);

    // The SET list holds only the corrected columns, from this fixed list.
    QString sql = QStringLiteral("UPDATE G_AE23_A1 SET R_LASTMODIFYTIME = FUN_NOW() ");
    // The statement starts with the modification time, so the SET list is valid even when no
    // column is corrected, and every further column can simply begin with a comma.
    fb::Params params{{"SHOUFEIDANJUHAO", shoufeidanjuhao}};
    // The entries hold references to the variants above, so those must stay alive while the table
    // is used.
    const struct {
        const char *column;
        const QVariant &value;
        bool given;
    } columns[] = {{"SHOUFEISHIJIAN", sfsj, !shoufeishijian.isEmpty()},
                   {"SHOUFEIYUANSN", sfy, !caozuoyuan.isEmpty()},
                   {"YISHENGSN", ys, !kaidanyisheng.isEmpty()},
                   {"KESHISN", ks, !kaidankeshi.isEmpty()},
                   {"FUKUAN_A2", a2, !gerenfukuanfangshi.isEmpty()},
                   {"FUKUAN_A1", a1, !sanfangfukuanfangshi.isEmpty()}};
    for (const auto &c : columns) {
        // A column that was not given is skipped rather than set to NULL, so this method cannot
        // clear a value by leaving it out.
        if (!c.given)
            continue;
        const QString name = QString::fromLatin1(c.column);
        // Only names from the table above enter the SQL text; the values are bound as parameters.
        // With just the doctor given, the SET list becomes R_LASTMODIFYTIME = FUN_NOW() ,YISHENGSN
        // = :YISHENGSN.
        sql += QStringLiteral(",%1 = :%1 ").arg(name);
        params.insert(name, c.value);
    }
    sql += QStringLiteral(" WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO");

    // a charge of one of the bill's items on its day, on another workstation at the same time,
    // holds the day's sum row the moved bill works out again: run again once that is committed
    return RunOperation(RetryPolicy::onConflicts(), [&] {
        // Right, day limit and, for the doctor or department, that no order takes them from
        // the bill; a new charge time must itself lie within the limit and not in the future.
        const TShouFeiDanWeiHu kind = ys.isValid() || ks.isValid() ? TShouFeiDanWeiHu::JiuZhengYiShengKeShi
                                                                    : TShouFeiDanWeiHu::JiuZheng;
        // The checks run inside the operation, so they are repeated on the current bill each time
        // a conflict makes it run again.
        QString refusal = ShouFeiDan_WeiHuJuJueYuanYin(usd, shoufeidanjuhao, kind);
        // Each further check runs only while there is no refusal yet, so the operator sees the
        // first reason that applies.
        if (refusal.isEmpty() && sfsj.isValid())
            refusal = ShouFeiDan_JiuZhengShouFeiShiJianCuoWu(usd, sfsj.toDateTime());
        // a prepayment method without its deduction would count money the account never paid
        if (refusal.isEmpty() && a2.toString() == ShouFeiText::YuFuFeiDiKou)
            refusal = QStringLiteral("个人支付方式不能纠错为\"预付费抵扣\"");
        if (!refusal.isEmpty())
            throw OperationError(refusal);
        // the log row: the values before, and after where corrected
        ExpectRows(Execute(QStringLiteral(
                    "INSERT INTO G_AE23_A1_A1 (MINGXIJILUSN, CAOZUOYUANSN, XIUGAISHIJIAN, R_GUID, R_LASTMODIFYTIME, "
                    "XIUGAIBEIZHUXINXI, SHOUFEIDANJUHAO, BINGRENSN, XM, XB, FUKUAN_A1_1, FUKUAN_A2_1, SHOUFEIYUANSN_1, "
                    "SHOUFEISHIJIAN_1, YISHENGSN_1, KESHISN_1, FUKUAN_A1_2, FUKUAN_A2_2, SHOUFEIYUANSN_2, "
                    "SHOUFEISHIJIAN_2, YISHENGSN_2, KESHISN_2) SELECT NEXT VALUE FOR SEQ_KB02, "
                    "CAST(:CAOZUOYUANSN AS BIGINT), FUN_NOW(), FUN_GENUUID_D(), FUN_NOW(), NULL, SHOUFEIDANJUHAO, "
                    "BINGRENSN, XM, XB, FUKUAN_A1, FUKUAN_A2, SHOUFEIYUANSN, SHOUFEISHIJIAN, YISHENGSN, KESHISN, "
                    "CAST(:FUKUAN_A1_2 AS VARCHAR(50)), CAST(:FUKUAN_A2_2 AS VARCHAR(50)), "
                    "CAST(:SHOUFEIYUANSN_2 AS BIGINT), CAST(:SHOUFEISHIJIAN_2 AS TIMESTAMP), "
                    "CAST(:YISHENGSN_2 AS BIGINT), CAST(:KESHISN_2 AS BIGINT) FROM G_AE23_A1 "
                    "WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO"),
                {{"CAOZUOYUANSN", usd.UserSN},
                 {"FUKUAN_A1_2", a1},
                 {"FUKUAN_A2_2", a2},
                 {"SHOUFEIYUANSN_2", sfy},
                 {"SHOUFEISHIJIAN_2", sfsj},
                 {"YISHENGSN_2", ys},
                 {"KESHISN_2", ks},
                 {"SHOUFEIDANJUHAO", shoufeidanjuhao}}),
                   1, QStringLiteral("收费单据不存在或已撤销"));
        // Must follow the log row, whose SELECT takes the old values from the bill; after this
        // update they would be gone. Both statements must hit exactly one row, so no correction is
        // stored without its log entry.
        ExpectRows(Execute(sql, params), 1, QStringLiteral("收费单据不存在或已撤销"));
    });
}

// ---- preconditions of cancellation and correction ----

QString TMyDataModule::ShouFeiDan_WeiHuJuJueYuanYin(const TmyUserSecurityData &usd, qint64 shoufeidanjuhao,
                                                    TShouFeiDanWeiHu kind)
{
    // The kind of maintenance selects the right, the wording and the extra checks. Only cancelling
    // looks for an insurance settlement, and only a change of doctor or department looks for an
    // order.
    const bool cancel = kind == TShouFeiDanWeiHu::CheXiao;
    const int right = cancel ? Right::ChargeCancel : Right::ChargeCorrection;
    if (!HoldsRight(usd, right))
        return usd.NoPermitWarning(right);

    // Refusals are returned as text and not thrown, so the operation itself still succeeds. Its
    // result then tells a reasoned refusal from queries that could not be run.
    QString refusal;
    const fb::Params bill{{"SHOUFEIDANJUHAO", shoufeidanjuhao}};
    const bool ok = RunOperation([&] {
            if (kind == TShouFeiDanWeiHu::JiuZhengYiShengKeShi
                && intOf(Query(QStringLiteral("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO"),
                               bill)
                             .value(0, 0))
                       > 0) {
                // A bill made from an order takes its doctor and department from there, so
                // changing them here would make the two disagree.
                refusal = QStringLiteral("这个收费单是医嘱单收费，开单医生和开单科室必须同医嘱单一致,"
                                         "这里不能修改开单医生和开单科室");
                return;
            }
            // The charge time and the current time come from the same query on the server, so a
            // wrong workstation clock cannot stretch or shorten the limit.
            const fb::DataSet head = Query(QStringLiteral("SELECT SHOUFEISHIJIAN, FUN_NOW() FROM G_AE23_A1 "
                                                          "WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO"),
                                           bill);
            if (head.rowCount() != 1) {
                refusal = QStringLiteral("收费单据不存在或已撤销");
                return;
            }
            const int limit = usd.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOSHOUFEIDAN;
            const int days =
                TzqkFunPack_Text::MyContainDays(head.value(0, 0).toDateTime(), head.value(0, 1).toDateTime());
            // The limit itself is still allowed: with a limit of 3, a count of 3 days passes and 4
            // is refused.
            if (days > limit) {
                refusal = (cancel ? QStringLiteral("收费单已经超过 %1 天,不允许撤销处理")
                                  : QStringLiteral("收费单已经超过 %1 天,不允许纠错处理"))
                              .arg(limit);
                return;
            }
            // Counts only settlements marked neither as revoked nor as reversed. One that still
            // stands blocks the cancellation, because it would otherwise refer to a bill that is
            // gone.
            if (cancel
                && intOf(Query(QStringLiteral("SELECT COUNT(*) FROM G_BA02_A2207A WHERE NOT SHIFOUCHEXIAO "
                                              "AND NOT CHONGZHENG_SHIFOUCHONGZHENG "
                                              "AND SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO"),
                               bill)
                             .value(0, 0))
                       > 0)
                refusal = QStringLiteral("该单据有医保结算，不能撤销该收费单。如果需要撤销，"
                                         "必须先撤销对应的医保结算单,才能撤销该收费单");
        });
    // An empty text means that the action is allowed, so a failed operation has to return some
    // text of its own; returning `refusal` then could let an unchecked bill through.
    return ok ? refusal : QStringLiteral("操作失败!");
}

QString TMyDataModule::ShouFeiDan_JiuZhengShouFeiShiJianCuoWu(const TmyUserSecurityData &usd,
                                                              const QDateTime &shoufeishijian)
{
    // An invalid time is refused first, before it is compared or used to count days.
    if (!shoufeishijian.isValid())
        return QStringLiteral("请输入有效的收费时间");
    const QDateTime now = DBExecProc_GetDBServerDateTime();
    // Compared with the server's time. A charge time equal to it is accepted and only a later one
    // is refused.
    if (shoufeishijian > now)
        return QStringLiteral("纠错后的收费时间不能晚于当前时间");
    // The same limit as for the bill's stored charge time. Without this check a bill could be
    // moved to a day on which it could no longer be corrected.
    const int limit = usd.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOSHOUFEIDAN;
    if (TzqkFunPack_Text::MyContainDays(shoufeishijian, now) > limit)
        return QStringLiteral("纠错后的收费时间已经超过 %1 天,不允许纠错处理").arg(limit);
    return QString();
}

// ---- arrears ----

bool TMyDataModule::ShouFeiDan_GeRenQianFeiHuiKuan(const TmyUserSecurityData &usd, qint64 bingrensn,
                                                   qint64 shoufeidanjuhao, const Decimal &yuanqianfeijine,
                                                   const Decimal &huikuanjine, const QString &jiaofeifangshi)
{
    // compared and written as the cents they are stored as
    const std::optional<Decimal> paid = nonZeroCents(huikuanjine);
    // The arrears shown to the operator serve twice: as the upper bound of the repayment here, and
    // as the value the bill must still have when the update runs.
    const std::optional<Decimal> shown = inCents(yuanqianfeijine);
    // Refused before any database work. With arrears of 30.00, a repayment of 30.00 settles the
    // bill, 10.00 is accepted as a part, and 30.01 is refused.
    if (!paid || !shown || paid->sign() < 0 || *paid > *shown)
        return false;
    const bool fromPrepayment = jiaofeifangshi == ShouFeiText::YuFuFeiDiKou;

    // The prepayment deduction runs inside the repayment's transaction: when the repayment
    // fails, its rollback takes the deduction with it and nothing needs undoing afterwards.
    return RunOperation([&] {
        RequireRight(usd, Right::ArrearsRepayment);
        // Drawn before anything is written, since the number becomes both the key of the repayment
        // row and the link stored in the deduction.
        const qint64 id = DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
        qint64 deduction = -1;
        if (fromPrepayment) {
            // paying from the prepayment is part of the repayment: its right covers the deduction
            const RightsLent lent(*this, {Right::Prepayment});
            // Marked with a different method text than a deduction at the desk. The revocation
            // relies on it to read the link as a repayment id and not as a bill number.
            deduction = YuFuKuanZhangHu_KouYuFuFei(usd, bingrensn, *paid, ShouFeiText::QianFeiHuiKuanDiKou,
                                                   QString(), false);
            // Without a deduction the repayment must not be recorded, so the exception ends the
            // operation before the bill is changed.
            if (deduction <= 0)
                throw OperationError(QStringLiteral("Error Message"));
        }
        // the arrears must still be what the operator saw
        ExpectRows(Execute(QStringLiteral("UPDATE G_AE23_A1 SET R_LASTMODIFYTIME = FUN_NOW(), "
                                          "XJ_A2K3 = XJ_A2K3 + :HUIKUANJINE WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO "
                                          "AND XJ_A2K2 - (XJ_A2K3 + XJ_A2K4) = :YUANQIANFEIJINE"),
                           {{"HUIKUANJINE", dec(*paid)},
                            {"SHOUFEIDANJUHAO", shoufeidanjuhao},
                            {"YUANQIANFEIJINE", dec(*shown)}}),
                   1);
        // Reached only when the guarded update changed one row. With a payable of 80.00 and 50.00
        // paid, a repayment of 10.00 raises the paid amount to 60.00. A second operator who still
        // sees arrears of 30.00 then changes no row, because 20.00 is left, and his repayment is
        // rolled back.
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_AE23_GR_HK (MINGXIJILUSN, SHOUFEIDANJUHAO, A2K3, R_GUID, "
                                          "R_LASTMODIFYTIME, CAOZUOYUANSN, HUIKUANSHIJIAN, FUKUAN_A2) VALUES "
                                          "(:MINGXIJILUSN, :SHOUFEIDANJUHAO, :A2K3, FUN_GENUUID_D(), FUN_NOW(), "
                                          ":CAOZUOYUANSN, FUN_NOW(), :FUKUAN_A2)"),
                           {{"MINGXIJILUSN", id},
                            {"SHOUFEIDANJUHAO", shoufeidanjuhao},
                            {"A2K3", dec(*paid)},
                            {"CAOZUOYUANSN", usd.UserSN},
                            {"FUKUAN_A2", jiaofeifangshi}}),
                   1);
        // The link is the id of the repayment row, not the bill number; the revocation joins on it
        // to find the deduction. This step is left out for the other payment methods.
        if (deduction > 0)
            ExpectRows(Execute(QStringLiteral("UPDATE G_AE22_A3 SET GUANLIANDANJUHAO = :GUANLIANDANJUHAO, "
                                              "R_LASTMODIFYTIME = FUN_NOW() WHERE MINGXIJILUHAO = :MINGXIJILUHAO"),
                               {{"GUANLIANDANJUHAO", id}, {"MINGXIJILUHAO", deduction}}),
                       1);
    });
}

bool TMyDataModule::ShouFeiDan_GeRenQianFeiHeXiao(const TmyUserSecurityData &usd, qint64 shoufeidanjuhao,
                                                  const Decimal &hexiaojine)
{
    const std::optional<Decimal> amount = nonZeroCents(hexiaojine);
    // An amount the conversion does not accept, or one below zero, is refused without touching the
    // database.
    if (!amount || amount->sign() < 0)
        return false;
    return RunOperation([&] {
        RequireRight(usd, Right::ArrearsWriteOff);
        // the whole outstanding arrears, exactly as the operator saw them
        ExpectRows(Execute(QStringLiteral("UPDATE G_AE23_A1 SET R_LASTMODIFYTIME = FUN_NOW(), XJ_A2K4 = :HEXIAOJINE "
                                          "WHERE SHOUFEIDANJUHAO = :SHOUFEIDANJUHAO "
                                          "AND XJ_A2K2 - (XJ_A2K3 + XJ_A2K4) > 0 "
                                          "AND XJ_A2K2 - (XJ_A2K3 + XJ_A2K4) = :HEXIAOJINE"),
                           {{"HEXIAOJINE", dec(*amount)}, {"SHOUFEIDANJUHAO", shoufeidanjuhao}}),
                   1);
        // The update above sets XJ_A2K4 instead of adding to it, which works because a write-off
        // always covers all the arrears. With 80.00 payable and 50.00 paid only 30.00 is accepted;
        // the arrears are then zero, so a second write-off finds no row. This row records who
        // wrote the amount off and when, and the revocation deletes it together with the bill.
        ExpectRows(Execute(QStringLiteral("INSERT INTO G_AE23_GR_HX (SHOUFEIDANJUHAO, A2K4, R_GUID, R_LASTMODIFYTIME, "
                                          "CAOZUOYUANSN, HEXIAOSHIJIAN) VALUES (:SHOUFEIDANJUHAO, :A2K4, "
                                          "FUN_GENUUID_D(), FUN_NOW(), :CAOZUOYUANSN, FUN_NOW())"),
                           {{"SHOUFEIDANJUHAO", shoufeidanjuhao},
                            {"A2K4", dec(*amount)},
                            {"CAOZUOYUANSN", usd.UserSN}}),
                   1);
    });
}
