#pragma once
// "已删除门诊登记日志查询": the deleted outpatient logs of a period (the archive G_MR_A1T2, by
// deletion time, newest first) with who deleted them and why. It only reads.

#include "widgets/UChaXunChuangKouJiLei.h"

class TMyDataModule;

struct TShanChuRiZhiTiaoJian {
    QDate from, to;
    qint64 chexiaozhe = -1; // deleter
};

class TYiCheXiaoMenZhenDengJiRiZhiChaXunLei {
public:
    static QString JiChuWenBen();
    static void GouZao(TChaXunYuJu &q, const TShanChuRiZhiTiaoJian &t);
    // With the shown NIANLING (age at the visit), TIWEN_XS (empty below 0 or never measured,
    // else the value as stored without trailing zeros) and FENLEI_XS ("中"/"西").
    static fb::DataSet ChaXun(TMyDataModule &dm, const TShanChuRiZhiTiaoJian &t);
};

class TYiCheXiaoMenZhenDengJiRiZhiChaXun : public TChaXunChuangKou {
    Q_OBJECT
public:
    TYiCheXiaoMenZhenDengJiRiZhiChaXun(QWidget *Owner, TmyUserSecurityData &usd);

    void Button_ChaXunClick();               // "执行查询"
    void CornerButton_ZhiDingYiShengClick(); // deleter "选择": the operator menu

    TChaXunYe Page;
    TXuanZeBianJi *Edit_CheXiaoZhe = nullptr;
};
