#pragma once
// One line of an order as the order writer holds it, and the rule of its amount that the
// counter prices an order's lines by as well.

#include "core/Decimal.h"

#include <QString>

// One line of the order (the in-memory table of the writer).
struct TYiZhuHang {
    qint64 MINGXIJILUSN = -1;
    qint64 YIZHUJILUSN = -1;
    qint64 MLSN = -1;
    QString MC;
    QString GG;
    QString DW;
    QString FENLEI;
    int YONGLIANG = 1;
    int PINDU = 1;
    int TIANSHU = 1;
    QString LINCHUANGYONGLIANG;
    QString YONGFA;
    bool SHIFOUZIBEI = false;
    qint64 FENZUDADANHAO = -1;
    qint64 ZUNEIPAIXUHAO = -1;
    int QT_FENLEIXIANSHISHUNXU = 1;
    QString QT_YONGFA1;
    QString QT_YONGFA2;
    bool SHIFOUZHENGDAN = false;
    qint64 ZHENGDANLEIXINGSN = -1;
    QString LB_3MDLB;
    QString CAOYAOPAOZHI;
    bool YPSFJY = false;
    QString YBLB;
    Decimal DANJIA_K1;
    Decimal DANJIA_K2;
    bool SHIFOUTEJIA = false;
};

// YONGLIANG x executed price (to 3 decimals, half away from zero) x PINDU x TIANSHU, exact.
Decimal OrderLineAmount(const TYiZhuHang &l);

// A member's executed price: the list price x the member's ratio (a percentage), to 3 decimals,
// half away from zero.
Decimal MemberUnitPrice(const Decimal &listPrice, const Decimal &ratioPercent);
