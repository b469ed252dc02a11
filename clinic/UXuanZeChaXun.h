#pragma once
// The statements the choosers list: SQL text built from fixed pieces, and every value from the
// person (search text, scanned code, the caller's category) as a bound parameter.

#include "data/fb/FbConnection.h"

#include <QString>

struct TXuanZeChaXun {
    QString sql;
    fb::Params params;
};
