#pragma once
// The items of insurance-settled charge bills for a period, in two views: the lines of the
// clinic's own bills that carry a settlement (what was uploaded), and the fee details the
// platform settled (stored from 5204 at settlement time). Reversed and cancelled settlements
// are left out of both. Every condition reaches the statement as a bound parameter.

#include "data/fb/DataSet.h"

#include <QDate>
#include <QString>

class TMyDataModule;

class TYiBaoShouFeiXiangMuMingXiChaXun {
public:
    struct TiaoJian {
        QDate dt1, dt2;   // whole days, settlement time
        QString certno;   // exact (trimmed, any case of the check letter); empty for all
        qint64 mlsn = -1; // catalogue item; below 1 for all
        QString insutype; // empty for all
        QString med_type; // empty for all
    };

    explicit TYiBaoShouFeiXiangMuMingXiChaXun(TMyDataModule &dm) : m_dm(dm) {}

    // Ordered by category, item and way of charging.
    fb::DataSet BenDiMingXi(const TiaoJian &t);
    // Ordered by settlement. A detail whose institution code is not one of our catalogue ids
    // shows empty catalogue columns, and drops out when an item is chosen.
    fb::DataSet YiBaoDuanMingXi(const TiaoJian &t);

    // The coded columns of each view, shown as their dictionary labels.
    static const QStringList &DaiMaLie_BenDi();
    static const QStringList &DaiMaLie_YiBaoDuan();

private:
    fb::DataSet chaXun(QString sql, const TiaoJian &t, const char *itemColumn, const char *order);
    TMyDataModule &m_dm;
};
