#pragma once
// Lookup of a read-only reference table that ships with the database (the code tables, the
// learning garden): opening shows the first rows in the table's own order; a search keeps the
// rows where any of a few columns contains the cleaned typed text, ordered by one column and
// capped. The text reaches SQL only as a bound LIKE pattern; column names come from the
// program's own definitions.

#include "data/fb/DataSet.h"
#include "data/fb/FbConnection.h"

#include <QString>
#include <QStringList>

class TMyDataModule;

struct TZhiShiBiaoChaXun {
    QString jiChu;        // base SELECT without WHERE or ORDER BY
    QStringList souSuoLie; // columns searched with "contains"
    QString paiXuLie;     // order of a search

    static constexpr int KaiShiHangShu = 200; // rows on opening
    static constexpr int SouSuoHangShu = 300; // rows of a search

    // The statement of the opening list.
    QString kaiShiSql() const;
    // The statement of a search for `typed` (cleaned here); an empty cleaned text lists the first
    // rows in order. Fills `params` with the pattern.
    QString souSuoSql(const QString &typed, fb::Params &params) const;

    fb::DataSet kaiShi(TMyDataModule &dm) const;
    fb::DataSet souSuo(TMyDataModule &dm, const QString &typed) const;
};
