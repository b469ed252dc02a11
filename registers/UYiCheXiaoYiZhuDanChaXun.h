#pragma once
// "已撤销门诊医嘱查询": the cancelled orders of a period (the archive G_YIZHU_A1T2, by
// cancellation time, newest first) with who cancelled them and why, and their lines. It only
// reads.

#include "widgets/UChaXunChuangKouJiLei.h"

class TMyDataModule;
class QComboBox;

struct TCheXiaoYiZhuTiaoJian {
    QDate from, to;
    qint64 bingren = -1;    // patient
    qint64 chexiaozhe = -1; // canceller
};

class TYiCheXiaoYiZhuDanChaXunLei {
public:
    static QString JiChuWenBen();
    static void GouZao(TChaXunYuJu &q, const TCheXiaoYiZhuTiaoJian &t);
    static fb::DataSet ChaXun(TMyDataModule &dm, const TCheXiaoYiZhuTiaoJian &t);
    // The lines of one cancelled order, with ZIBEI_XS "是" for a self-supplied line.
    static fb::DataSet MingXi(TMyDataModule &dm, qint64 yizhujilusn);
};

class TYiCheXiaoYiZhuDanChaXunFrm : public TChaXunChuangKou {
    Q_OBJECT
public:
    TYiCheXiaoYiZhuDanChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd);

    void Button_TongJiClick(); // "执行查询"

    TChaXunYe Page;
    TXuanZeBianJi *Edit_BingRen = nullptr;
    QComboBox *ComboBox_CheXiaoRen = nullptr;
    QPushButton *Button2 = nullptr; // "显示医嘱单明细"
    TMingXiMianBan *MingXiMianBan = nullptr;
};
