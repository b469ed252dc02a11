#pragma once
// Records exchanged with the charging operations of the data module, and the one rule by
// which charge totals are summed.

#include "core/Decimal.h"

#include <QList>
#include <QString>

// Header of a charge bill. Amount groups: A1 the outside payer's share, A2 the patient's;
// kinds K1 list-price total, K2 payable, K3 paid (K4, written off, starts at 0).
struct _TShouFeiDanJuTempRec {
    qint64 SHOUFEIDANJUHAO = -1;   // bill number
    qint64 SHOUFEIDANPICIHAO = -1; // bill batch number
    qint64 SHOUFEIYUANSN = -1;     // cashier
    qint64 BINGRENSN = -1;         // patient
    QString XM;
    QString XB;
    QString FUKUAN_A1; // outside payer's payment method; "无第三方支付" when there is none
    QString FUKUAN_A2; // personal payment method
    Decimal XJ_A1K1;
    Decimal XJ_A1K2;
    Decimal XJ_A1K3;
    Decimal XJ_A2K1;
    Decimal XJ_A2K2;
    Decimal XJ_A2K3; // paid now; less than XJ_A2K2 leaves arrears
    qint64 YISHENGSN = -1;
    qint64 KESHISN = -1;
    QString YAOPINCAILIAOCHUKU; // "同步出库" or "仅收费不出库"
    QString SHOUFEIFANGSHI;     // "医嘱收费" or "机动收费"
    QString BZXX;
    QString MENZHENZHENDUAN;
    QString ICDBIANMA;
};

// One line of a charge bill.
struct _TShouFeiDanJuMingXiTempRec {
    qint64 SHOUFEIDANJUHAO = -1;
    qint64 MINGXIJILUSN = -1;
    qint64 MLSN = -1;
    QString MC;
    QString GG;
    QString DW;
    qint64 SL = 0;
    Decimal DJ_K1; // list unit price
    Decimal DJ_K2; // charged unit price
    bool YPSFJY = false;
    QString YBLB;
};

using TShouFeiDanJuMingXiList = QList<_TShouFeiDanJuMingXiTempRec>;

// The stock modes of a bill and the prepayment deduction methods.
namespace ShouFeiText {
inline const QString TongBuChuKu = QStringLiteral("同步出库");
inline const QString JinShouFeiBuChuKu = QStringLiteral("仅收费不出库");
inline const QString YuFuFeiDiKou = QStringLiteral("预付费抵扣");
inline const QString QianTaiShouFeiDiKou = QStringLiteral("前台收费抵扣");
inline const QString QianFeiHuiKuanDiKou = QStringLiteral("欠费回款抵扣");
inline const QString ShouGongKouKuan = QStringLiteral("手工扣款");
} // namespace ShouFeiText

// The refusals of a bill's quantities and amounts, in the counter window and in the save alike.
namespace ChargeRefusal {
inline const QString OutsideNegative = QStringLiteral("第三方应支付额不能小于0,可以为0");
inline const QString PayableNegative = QStringLiteral("个人应支付额不能小于0,可以为0");
inline const QString PaidOutOfRange = QStringLiteral("个人实际支付额应大于0,小于个人应付额,没有足额支付则产生欠费!");
inline const QString SharesDoNotAddUp = QStringLiteral("第三方应付金额 加上 个人应付金额 必须等于总金额");
// Empty when the quantity may be charged.
inline QString Quantity(qint64 quantity, const QString &name)
{
    return quantity <= 0 ? QStringLiteral("输入< %1 >数量错误,必须大于 0 ").arg(name) : QString();
}
} // namespace ChargeRefusal

// A charge total is cut to cents after every line, not once at the end:
//   total := cut(total + quantity x price), cut = to cents, half away from zero.
// Three lines of 1 x 1.333 give 3.99, not 4.00. Exact, so 1 x 1.005 gives 1.01 where binary
// floating point gives 1.00; and a refund line of -5.00 stays -5.00.
Decimal ShouFeiHeJi_JiaYiHang(const Decimal &total, qint64 quantity, const Decimal &price);
// The same cut applied to one amount (Decimal::roundedToCents).
Decimal ShouFeiHeJi_QieFen(const Decimal &amount);
// The list-price (K1) and payable (K2) totals of bill lines, summed in line order.
struct ShouFeiHeJi {
    Decimal K1;
    Decimal K2;
};
ShouFeiHeJi ShouFeiHeJi_HeJi(const TShouFeiDanJuMingXiList &lines);
