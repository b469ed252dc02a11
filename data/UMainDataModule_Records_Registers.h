#pragma once
#include "core/Decimal.h"

#include <optional>
// Records exchanged with the register writes of the data module (public-health registers).

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// One sterilisation entry.
struct _XiaoDuMieJunRec {
    qint64 MINGXIJILUHAO = -1;
    QDateTime CAOZUOSHIJIAN;
    qint64 CAOZUOYUANSN = -1;
    QString XIAODUFANGSHI;
    QString XIAODUDUIXIANG;
    QString XIAODUYINZI;
    QString YINZINONGDU;
    QString BEIZHUXINXI;
    QString CHIXUSHIJIAN;
};

// One damaged medical supply.
struct _YiLiaoYongPinHuiSunDengJiRec {
    qint64 MINGXIJILUHAO = -1;
    QDate HUISUNRIQI;
    QDate YOUXIAORIQI;
    qint64 CAOZUOYUANSN = -1;
    qint64 JIANDUYUANSN = -1;
    qint64 MLSN = -1;
    QString MC;
    QString GG;
    QString DW;
    int HUISUNSHULIANG = 0;
    QString SCDWDZ;
    QString CHANPINPIHAO;
    qint64 GONGHUOSHANGSN = -1;
    QString XIAODUFANGSHI;
    QString HUISUNFANGSHI;
    QString ZHONGMOCHULI;
    QString BEIZHUXINXI;
};

// One medical certificate; its number comes from the database, WENSHUJILUHAO is not read.
struct _YiXueWenShuRec {
    qint64 WENSHUJILUHAO = -1;
    qint64 BINGRENSN = -1;
    qint64 SHUXIEZHESN = -1;
    QString WENSHUBIAOTI;
    QString BINGQING;
    QString ZHENDUANJICHULI;
    QString BEIZHUXINXI;
};

// One temperature and humidity check of a room. The morning pair is always stored; every other
// reading may be missing (NULL). A temperature may be below zero.
struct _ChangDiWenDuShiDuJianCe {
    qint64 MINGXIJILUHAO = -1;
    QDateTime JIANCESHIJIAN;
    qint64 CAOZUOYUANSN = -1;
    QString CHANGDI;
    QString WENSHIDUBIAOBIANHAO;
    Decimal SHANGWU_WENDU_1;
    Decimal SHANGWU_SHIDU_1;
    QString SHANGWU_CHULICUOSHI;
    std::optional<Decimal> SHANGWU_WENDU_2;
    std::optional<Decimal> SHANGWU_SHIDU_2;
    std::optional<Decimal> XIAWU_WENDU_1;
    std::optional<Decimal> XIAWU_SHIDU_1;
    QString XIAWU_CHULICUOSHI;
    std::optional<Decimal> XIAWU_WENDU_2;
    std::optional<Decimal> XIAWU_SHIDU_2;
    QString BZXX;
};
