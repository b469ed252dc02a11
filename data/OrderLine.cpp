/*
 * Prices an order line and a member's unit in decimals.
 */
#include "data/OrderLine.h"

Decimal OrderLineAmount(const TYiZhuHang &l)
{
    return Decimal::fromInt(l.YONGLIANG) * l.DANJIA_K2.rounded(3) * Decimal::fromInt(l.PINDU) *
           Decimal::fromInt(l.TIANSHU);
}

Decimal MemberUnitPrice(const Decimal &listPrice, const Decimal &ratioPercent)
{
    // 12.35 at 85: 1049.75 / 100 = 10.4975, giving 10.498.
    return (listPrice * ratioPercent).divided(Decimal::fromInt(100), 3);
}
