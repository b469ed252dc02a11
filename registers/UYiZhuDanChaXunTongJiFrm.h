#pragma once
// "门诊处方医嘱查询统计": the doctors' orders of a period on three tabs: the orders with their
// amounts before and after discount (and the lines of the current order), every order line
// with quantity and amounts, and per catalogue item the count, quantity, average price and
// amount with a bar chart. Amounts are the order prices; the charge bill may differ, which the
// summaries say. It only reads.

#include "widgets/UChaXunChuangKouJiLei.h"

class TMyDataModule;
class QComboBox;
class QTabWidget;

// The filters of one run of any tab; the item and essential-drug filters only on tabs 2 and 3.
struct TYiZhuTiaoJian {
    QDate from, to;
    qint64 bingren = -1;  // patient
    qint64 yisheng = -1;  // ordering doctor
    qint64 xiangmu = -1;  // catalogue item MLSN
    int shoufei = 0;      // 0 all, 1 charged, 2 not charged
    int jiyao = 0;        // 0 all, 1 essential drug, 2 not
};

class TYiZhuDanChaXunTongJi {
public:
    static QString DanJuWenBen();      // tab 1: orders with the sums of their own lines
    static QString DanJuHeJiWenBen();  // tab 1: the count and sums of every order (N, K1, K2)
    static QString MingXiWenBen();     // tab 2: order lines (the latest MingXiShangXian)
    static QString MingXiHeJiWenBen(); // tab 2: the count and sums of every line (N, ZIJI, SL, K1, K2)
    static QString HuiZongWenBen();    // tab 3: per catalogue item
    // The order list shows at most this many orders, the latest first (each with its long
    // order text; a month of a busy clinic fits).
    static constexpr int DanJuShangXian = 5000;
    static constexpr int MingXiShangXian = 20000;
    // The orders: the patient, doctor and charged filters apply to the listed orders and to the
    // sums alike. DanJuTiaoJian sets those of the sums' statement (DanJuHeJiWenBen),
    // DanJuLieBiaoTiaoJian those of the list alone (every order of them, latest first),
    // GouZaoDanJu the list's with the cap.
    static void DanJuTiaoJian(TChaXunYuJu &q, const TYiZhuTiaoJian &t);
    static void DanJuLieBiaoTiaoJian(TChaXunYuJu &q, const TYiZhuTiaoJian &t);
    static void GouZaoDanJu(TChaXunYuJu &q, const TYiZhuTiaoJian &t);
    static void GouZaoMingXi(TChaXunYuJu &q, const TYiZhuTiaoJian &t);
    static void GouZaoHuiZong(TChaXunYuJu &q, const TYiZhuTiaoJian &t);
    static fb::DataSet DanJu(TMyDataModule &dm, const TYiZhuTiaoJian &t);
    // The order list's statement prepared for a list that streams.
    static std::unique_ptr<fb::Statement> DanJuLieBiao(TMyDataModule &dm, const TYiZhuTiaoJian &t);
    static fb::DataSet MingXi(TMyDataModule &dm, const TYiZhuTiaoJian &t);
    static std::unique_ptr<fb::Statement> MingXiLieBiao(TMyDataModule &dm, const TYiZhuTiaoJian &t);
    static fb::DataSet HuiZong(TMyDataModule &dm, const TYiZhuTiaoJian &t);
    // The lines of one order.
    static fb::DataSet DanJuMingXi(TMyDataModule &dm, qint64 yizhujilusn);
    static QString DanJuZongJi(const fb::DataSet &ds);
    static QString DanJuZongJiWenBen(qint64 n, const Decimal &k1, const Decimal &k2);
    // The same over every order of the conditions, summed by the server, with the note that
    // the list is cut when there are more than DanJuShangXian.
    static QString DanJuZongJi(TMyDataModule &dm, const TYiZhuTiaoJian &t);
    // Self-supplied lines are listed but left out of the count and the sums.
    static QString MingXiZongJi(const fb::DataSet &ds);
    static QString MingXiZongJiWenBen(qint64 n, qint64 sl, const Decimal &k1, const Decimal &k2);
    // The summary of every line the conditions select, from the server, with a note when the
    // list is cut at MingXiShangXian.
    static QString MingXiZongJi(TMyDataModule &dm, const TYiZhuTiaoJian &t);
};

class TYiZhuDanChaXunTongJiFrm : public TChaXunChuangKou {
    Q_OBJECT
public:
    TYiZhuDanChaXunTongJiFrm(QWidget *Owner, TmyUserSecurityData &usd);

    void Button_TongJiClick();        // tab 1 "执行统计"
    void Button1Click();              // tab 2 "执行查询"
    void Button4Click();              // tab 3 "执行汇总"
    void Button_ShuJuKeShiHuaClick(); // tab 3 "数据可视化"

    // One tab's page and its filters.
    struct TYe {
        TChaXunYe page;
        TXuanZeBianJi *bingren = nullptr;
        TXuanZeBianJi *xiangmu = nullptr;
        QComboBox *yisheng = nullptr;
        QComboBox *shoufei = nullptr;
        QComboBox *jiyao = nullptr;
    };
    QTabWidget *Tabs = nullptr;
    TYe DanJuYe, MingXiYe, HuiZongYe;
    QPushButton *Button3 = nullptr; // "显示医嘱单明细"
    QPushButton *Button_ShuJuKeShiHua = nullptr;
    TMingXiMianBan *MingXiMianBan = nullptr;

private:
    void buildTab(TYe &ye, const QString &title, const QString &run, const QString &grid, const QString &filterColumn,
                  bool items, const fb::DataSet &doctors);
    TYiZhuTiaoJian tiaoJian(const TYe &ye) const;
};
