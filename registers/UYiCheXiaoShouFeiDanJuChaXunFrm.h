#pragma once
// "已撤销收费单据查询": the cancelled charge bills of a period (the archive G_AE23_A1T2, by
// cancellation time, newest first) with who cancelled them and why, their lines, and the
// totals of what was given up. It only reads.

#include "widgets/UChaXunChuangKouJiLei.h"

class TMyDataModule;
class QComboBox;

struct TCheXiaoDanJuTiaoJian {
    QDate from, to;
    qint64 bingren = -1;    // payer
    qint64 shoufeiyuan = -1; // cashier
    qint64 chexiaozhe = -1;  // canceller
};

class TYiCheXiaoShouFeiDanJuChaXun {
public:
    static QString JiChuWenBen();
    static void GouZao(TChaXunYuJu &q, const TCheXiaoDanJuTiaoJian &t);
    // With BINGRENSN_XS: the patient id, "--" for a bill without a patient record.
    static fb::DataSet ChaXun(TMyDataModule &dm, const TCheXiaoDanJuTiaoJian &t);
    static fb::DataSet MingXi(TMyDataModule &dm, qint64 shoufeidanjuhao);
    static QString ZongJi(const fb::DataSet &ds);
};

class TYiCheXiaoShouFeiDanJuChaXunFrm : public TChaXunChuangKou {
    Q_OBJECT
public:
    TYiCheXiaoShouFeiDanJuChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd);

    void Button_ChaXunClick(); // "执行查询"

    TChaXunYe Page;
    TXuanZeBianJi *Edit_JiaoFeiRen = nullptr;
    QComboBox *ComboBox_ShouFeiYuan = nullptr;
    QComboBox *ComboBox_CheXiaoZhe = nullptr;
    QPushButton *Button2 = nullptr; // "显示收费单明细"
    TMingXiMianBan *MingXiMianBan = nullptr;
};
