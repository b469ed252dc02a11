#pragma once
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

// One temperature and humidity check of a room. A negative reading was not taken (the two
// first morning readings are always stored).
struct _ChangDiWenDuShiDuJianCe {
    qint64 MINGXIJILUHAO = -1;
    QDateTime JIANCESHIJIAN;
    qint64 CAOZUOYUANSN = -1;
    QString CHANGDI;
    QString WENSHIDUBIAOBIANHAO;
    double SHANGWU_WENDU_1 = 0;
    double SHANGWU_SHIDU_1 = 0;
    QString SHANGWU_CHULICUOSHI;
    double SHANGWU_WENDU_2 = -1;
    double SHANGWU_SHIDU_2 = -1;
    double XIAWU_WENDU_1 = -1;
    double XIAWU_SHIDU_1 = -1;
    QString XIAWU_CHULICUOSHI;
    double XIAWU_WENDU_2 = -1;
    double XIAWU_SHIDU_2 = -1;
    QString BZXX;
};
