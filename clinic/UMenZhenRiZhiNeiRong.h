#pragma once
// The one read-only text of an outpatient log: the log list, the past-log popups and the
// template chooser's preview all show a log (or a template) through HuoQuMenZhenRiZhiNeiRong,
// so the same log reads the same everywhere.

#include "data/fb/DataSet.h"

#include <QDateTime>
#include <QString>

// One log (or template) as the text needs it. Vital signs hold -1 when not measured; a NULL
// date is an invalid QDateTime.
struct TMenZhenRiZhiHang {
    qint64 MENZHENJILUSN = -1;
    QString MENZHENLEIXING;
    QString CHUZHENFUZHEN;
    QString SHUXIEZHE; // the writer's name
    QDateTime FABINGSHIJIAN;
    QDateTime MENZHENSHIJIAN;
    QString ZHILIAOXIAOGUO;
    double TIWEN = -1;
    double XUEYA1 = -1;
    double XUEYA2 = -1;
    double XUETANG = -1;
    double TIZHONG = -1;
    bool SHIFOUZHONGYI = false;
    QString ZHUSHU;
    QString BINGSHI;
    QString TIGEJIANCHA;
    QString FUZHUJIANCHA;
    QString MENZHENZHENDUAN;
    QString BIANZHENGFENXI;
    QString MENZHENCHULI;
    QString MENZHENYIZHU;

    // Reads the columns of that name the rows carry; a column they lack stays empty.
    static TMenZhenRiZhiHang FromRow(const fb::DataSet &rows, int row);
};

enum class TMenZhenRiZhiBianTi {
    LieBiao,    // the patient's log list: onset date shown, sugar "#0.00"
    JiWangRiZhi, // past-log popups: no onset date, sugar "#0.0"
    MuBanYuLan  // template preview: no header and no vital signs
};

// The text, lines joined by CR LF.
QString HuoQuMenZhenRiZhiNeiRong(const TMenZhenRiZhiHang &r, TMenZhenRiZhiBianTi bianti);
// The same for a row of a list; empty when there is no such row.
QString HuoQuMenZhenRiZhiNeiRong(const fb::DataSet &rows, int row, TMenZhenRiZhiBianTi bianti);

// Cuts trailing blanks and keeps leading indentation (how multi-line log texts are stored).
QString QuWeiKongGe(const QString &s);
