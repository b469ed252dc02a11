#pragma once
// Exact decimals as statement parameters: bound as NUMERIC, never through double.

#include "core/Decimal.h"

#include <QVariant>

namespace fb {

inline QVariant dec(const Decimal &d) { return QVariant::fromValue(d); }

} // namespace fb
