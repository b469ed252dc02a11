#pragma once
// Small helpers shared by the clinical and register operations of the data module (not part
// of its interface).

#include "core/Decimal.h"
#include "data/fb/DecimalParam.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace clinicalops {

// A null date or time binds as NULL.
inline QVariant dateTimeOrNull(const QDateTime &d) { return d.isValid() ? QVariant(d) : QVariant(); }
inline QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); }
using fb::dec;

// Long texts keep their leading blanks (indentation) and lose the trailing ones.
inline QString trimEnd(const QString &s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

} // namespace clinicalops
