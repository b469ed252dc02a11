#pragma once
// The order writer's reads that fill its menus and lists: presets of the header, recipes and
// common order items, today's log diagnosis, the patient's past orders and logs. Fixed texts,
// every value a parameter.

#include "data/fb/DataSet.h"

class TMyDataModule;

struct TYiZhuShuXieChaXun {
    TMyDataModule &dm;
    qint64 usersn;

    // LIUSHUISN, DALEI, ZHONGLEI, XIAOLEI, NEIRONG of the user's own and shared presets.
    fb::DataSet YuShe(const QString &kemu) const;
    // The recipes (zhongyao) or common order items the user may see.
    fb::DataSet YanFang(bool zhongyao) const;
    // MINGCHENG, YONGFA, BZXX, ZHUYISHIXIANG, SHIYONGZHENDUAN of one recipe.
    fb::DataSet YanFangXinXi(qint64 liushuisn) const;
    // MENZHENZHENDUAN, ICDBIANMA of the patient's latest log of the server's today.
    fb::DataSet JinRiZhenDuan(qint64 bingrensn) const;
    // The patient's past orders not waiting in the backlog, newest first.
    fb::DataSet JiWangYiZhu(qint64 bingrensn) const;
    fb::DataSet JiWangYiZhuMingXi(qint64 yizhujilusn) const;
    // Every column of the patient's past logs with LEI ("中"/"西") and the writer's name as
    // SHUXIEZHE, newest first.
    fb::DataSet JiWangRiZhi(qint64 bingrensn) const;
    // The common order items the user may see: LIUSHUISN, YIZHUFENLEI, DALEI and NEIRONG, the
    // item as the doctor reads it: name[dose unit]-- (usage).
    fb::DataSet ChangYongYiZhu() const;
    // LBSN, LBMC of the catalogue's sub-categories by name.
    fb::DataSet XiaoLeiBie() const;
};
