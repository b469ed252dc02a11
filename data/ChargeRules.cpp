/*
 * Accepts a repayment by its rounded cents; one that overflows in rounding is refused.
 */
#include "data/ChargeRules.h"

#include <stdexcept>

bool HuiKuanJinEHeFa(const Decimal &jine, const Decimal &qianfei)
{
    try {
        const Decimal c = jine.rounded(2);
        return c > Decimal() && !(c > qianfei);
    } catch (const std::overflow_error &) {
        return false;
    }
}
