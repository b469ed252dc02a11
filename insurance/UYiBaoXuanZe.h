#pragma once
// The queries of the insurance pickers over the downloaded catalogues and the dictionary:
// text and bound parameters for what the person typed. Typed text is cleaned of SQL command
// words and reaches SQL only as a bound, escaped LIKE pattern (or an equality parameter).

#include "data/fb/FbConnection.h"

#include <QString>

namespace YiBaoXuanZe {

// The valid rows of the six national catalogues (drugs, herbal pieces, service items,
// consumables, granules, new service items) under one set of columns, at most 5000, by generic
// name then dosage form. `name` matches generic, trade, registered name or approval number, or
// the national code exactly; `maker` the manufacturer.
QString SanDaMuLuSql(const QString &name, const QString &maker, fb::Params &params);
// The diagnoses of the disease catalogue and the Chinese-medicine disease catalogue, at most
// 1600; `text` matches code or name.
QString JiBingSql(const QString &text, fb::Params &params);
// The entries of one dictionary type (any case), at most 200, by order; `text` matches label
// or value.
QString ZiDianSql(const QString &type, const QString &text, fb::Params &params);
// The outpatient chronic and special diseases (catalogue 1309), at most 200; `text` matches
// code or name.
QString ManTeBingSql(const QString &text, fb::Params &params);

} // namespace YiBaoXuanZe
