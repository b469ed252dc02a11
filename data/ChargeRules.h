#pragma once
// Charging rules the windows check before they call an operation (the operation checks again).

#include "core/Decimal.h"

// A repayment of arrears, judged as the cents it is written as, must be above 0 and at most the
// arrears: 0.004 repays nothing.
bool HuiKuanJinEHeFa(const Decimal &jine, const Decimal &qianfei);
