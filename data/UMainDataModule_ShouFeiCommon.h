#pragma once
// Small helpers shared by the charging operations of the data module (not part of its
// interface).

#include "core/Decimal.h"
#include "core/TValue.h"
#include "data/UMainDataModule.h"
#include "data/fb/DecimalParam.h"

#include <QVariant>
#include <functional>
#include <optional>
#include <stdexcept>

namespace shoufeiops {

using fb::dec;
inline QVariant cents(const Decimal &d) { return QVariant::fromValue(d.roundedToCents()); }
// Money is written in cents, half away from zero; nothing when no money column can hold it.
inline std::optional<Decimal> inCents(const Decimal &d)
{
    try {
        return d.roundedToCents();
    } catch (const std::overflow_error &) {
        return std::nullopt;
    }
}
// An amount to be written must be something in cents: 0.004 is refused, never written as 0.00.
inline std::optional<Decimal> nonZeroCents(const Decimal &d)
{
    const std::optional<Decimal> c = inCents(d);
    return c && !c->isZero() ? c : std::nullopt;
}
inline Decimal decOf(const QVariant &v) { return TValue::fromVariant(v).asDecimal(); }
// A NULL or missing number reads as `fallback`.
inline qint64 intOf(const QVariant &v, qint64 fallback = -1) { return v.isValid() ? v.toLongLong() : fallback; }

// Claims a bill charged without stock issue ("仅收费不出库") for its one issue: switches it to
// "同步出库" in the caller's transaction. The claim holds the bill's row, so a second issue of
// the bill (an extra issue or a dispensing, at this or another workstation) finds it switched
// already, or waits for the holder and then fails: its stock leaves the store once. Throws
// OperationError(refusal) when the bill is not (or no longer) waiting for its issue.
void ShouFeiDan_ZhanYongDaiChuKu(TMyDataModule &dm, qint64 shoufeidanjuhao, const QString &refusal);

// Takes the row lock of the patient's prepayment account; fails the operation when there is no
// account or it is locked.
void TakeUnlockedAccount(TMyDataModule &dm, qint64 bingrensn);
// Recomputes the deposit (XJ_K1) or deduction (XJ_K2) total of a patient's account from the
// rows that are not void.
void YuFuKuan_ChongSuanJiaoKuan(TMyDataModule &dm, qint64 bingrensn);
void YuFuKuan_ChongSuanKouKuan(TMyDataModule &dm, qint64 bingrensn);

} // namespace shoufeiops
