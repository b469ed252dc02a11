#pragma once
// Records exchanged with the clinical operations of the data module: registration tickets,
// outpatient logs and their templates, and order lines.

#include "core/Decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>

// One ticket to book. The booking takes the ticket number as its own argument and the
// operator from the signed-in user, so DANJUHAO and CAOZUOYUANSN are not read.
struct _TGuaHaoDanDengJiRec {
    qint64 DANJUHAO = -1;
    qint64 CAOZUOYUANSN = -1;
    bool SHOUFEIBIAOZHI = false;
    QDateTime YUYUESHIJIAN;       // the booked day, no time of day
    qint64 YUYUEYISHENGSN = -1;   // <= 0: no doctor
    qint64 YUYUEKESHISN = -1;     // <= 0: no department
    QString YUYUEBEIZHU;
    qint64 BINGRENSN = -1;
    qint64 SHOUFEIXIANGMU_3MLSN = -1;
    QString JIUZHENYOUXIANJIBIE;  // priority, at most 10 characters
    QString JIUZHENSHIJIANDUAN;
    Decimal YINGSHOUJINE;
};

// One outpatient log. ZHUSU is stored in the column ZHUSHU. Vital signs hold -1 when not
// measured. Texts are stored as passed (the writers trim them).
struct _MenZhenRiZhiRec {
    qint64 MENZHENJILUSN = -1;
    qint64 SHUXIEZHESN = -1;
    QDateTime MENZHENSHIJIAN;
    qint64 BINGRENSN = -1;
    QString MENZHENLEIXING;
    QString CHUZHENFUZHEN;
    QDateTime FABINGSHIJIAN;
    QString ZHILIAOXIAOGUO;
    QString ZHUSU;
    QString BINGSHI;
    QString TIGEJIANCHA;
    QString FUZHUJIANCHA;
    QString MENZHENZHENDUAN;
    QString MENZHENCHULI;
    double TIWEN = -1;
    double XUEYA1 = -1;
    double XUEYA2 = -1;
    double XUETANG = -1;
    double TIZHONG = -1;
    QDateTime SHUXIESHIJIAN;
    bool SHIFOUDAIBAN = false;
    QString MENZHENYIZHU;
    QString BIANZHENGFENXI;
    bool SHIFOUZHONGYI = false;
    QString ICDBIANMA;
};

// One log template; ZHUSU is stored in the column ZHUSHU.
struct _MenZhenRiZhiMuBanRec {
    qint64 LIUSHUISN = -1;
    qint64 USERSN = -1;
    bool GONGXIANG = false;
    bool SHIFOUZHONGYI = false;
    QString ZHUSU;
    QString BINGSHI;
    QString TIGEJIANCHA;
    QString FUZHUJIANCHA;
    QString BIANZHENGFENXI;
    QString MENZHENZHENDUAN;
    QString MENZHENCHULI;
    QString MENZHENYIZHU;
    QString MINGCHENG;
    QString DALEI;
    QString ZHONGLEI;
    QString XIAOLEI;
};

// One order line. The quantity of a line is YONGLIANG x PINDU x TIANSHU; prices are exact.
struct _YiZhuMingXiRec {
    qint64 MINGXIJILUSN = -1;
    qint64 MLSN = -1;
    QString MC;
    QString GG;
    QString DW;
    QString FENLEI;               // 单药, 组药, 草药, 诊疗, 检查 or 检验
    int YONGLIANG = 0;
    int PINDU = 0;
    int TIANSHU = 0;
    QString LINCHUANGYONGLIANG;
    QString YONGFA;
    qint64 FENZUDADANHAO = -1;
    qint64 ZUNEIPAIXUHAO = -1;
    bool SHIFOUZIBEI = false;     // brought by the patient: never charged
    QString CAOYAOPAOZHI;
    bool SHIFOUZHENGDAN = false;
    qint64 ZHENGDANLEIXINGSN = -1;
    bool YPSFJY = false;
    QString YBLB;
    Decimal DANJIA_K1;            // catalogue sale price
    Decimal DANJIA_K2;            // price charged
    bool SHIFOUTEJIA = false;     // DANJIA_K2 is the item's special price: never discounted
};
using TYiZhuMingXiList = QList<_YiZhuMingXiRec>;
