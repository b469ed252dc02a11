#pragma once
// "挂号接诊统计查询": the registration tickets doctors received in a period: one by one with
// their fee, and counted per receiving doctor with the fee total and a pie chart. Tickets are
// taken by reception time; refunded ones never count. It only reads.

#include "widgets/UChaXunChuangKouJiLei.h"

class TMyDataModule;
class QComboBox;
class QTabWidget;

struct TJieZhenTiaoJian {
    QDate from, to;
    qint64 bingren = -1; // patient
    qint64 yisheng = -1; // receiving doctor
};

class TGuaHaoJieZhenTongJi {
public:
    static QString MingXiWenBen();
    static QString TongJiWenBen();
    // The detail list shows at most this many tickets; its summary covers them all.
    static constexpr int kShangXian = 20000;
    static void GouZaoMingXi(TChaXunYuJu &q, const TJieZhenTiaoJian &t);
    // The received tickets, latest received first (up to the cap), with the queue label BH
    // built by the database.
    static fb::DataSet MingXi(TMyDataModule &dm, const TJieZhenTiaoJian &t);
    // The same statement prepared for a grid that streams it.
    static std::unique_ptr<fb::Statement> MingXiLieBiao(TMyDataModule &dm, const TJieZhenTiaoJian &t);
    // The detail tab's summary counted and summed by the database over every ticket of `t`,
    // with the note when the list is cut.
    static QString MingXiHeJi(TMyDataModule &dm, const TJieZhenTiaoJian &t);
    // Per receiving doctor: JIEZHENRENCI and GUAHAOFEIZONGJINE, by doctor id.
    static fb::DataSet TongJi(TMyDataModule &dm, const QDate &from, const QDate &to);
    static QString MingXiZongJi(const fb::DataSet &ds);
    static QString MingXiZongJiWenBen(qint64 tickets, const Decimal &fees);
    static QString TongJiZongJi(const fb::DataSet &ds);
};

class TGuaHaoJieZhenTongJiChaXunFrm : public TChaXunChuangKou {
    Q_OBJECT
public:
    TGuaHaoJieZhenTongJiChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd);

    void Button_ChaXunClick();        // "执行查询" (details)
    void Button_TongJiClick();        // "执行统计" (per doctor)
    void Button_ShuJuKeShiHuaClick(); // "数据可视化"

    QTabWidget *Tabs = nullptr;
    TChaXunYe MingXiYe;
    TChaXunYe TongJiYe;
    TXuanZeBianJi *Edit_BingRen = nullptr;
    QComboBox *ComboBox_YiShengXinXi = nullptr;
    QPushButton *Button_ShuJuKeShiHua = nullptr;
};
