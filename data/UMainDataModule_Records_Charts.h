#pragma once
// One point of a chart the statistics windows hand to the chart window.

#include <QList>
#include <QString>

struct _ShuJuKeShiHua {
    double ShuJuZhi = 0; // the value (a display value, never summed into money)
    QString MiaoSu;      // its label: axis label of line and bar charts, slice label of pies
};

using TShuJuKeShiHuaList = QList<_ShuJuKeShiHua>;
