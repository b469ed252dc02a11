#pragma once
// "收费单据查询与纠错维护": the saved charge bills, their lines and three sums of the lines over a
// range of charge days, one tab each; the lines of the current bill in a panel; the totals of the
// bill list; bar charts of the sums; export of every grid. Its menu "收费单管护" cancels the
// current bill, issues the stock of a bill charged without issue, corrects six header fields
// (each logged), and prints the bill again. The data module checks every guard again inside its
// operations. Also "收费单据纠错结果查询", the log of those corrections.

#include "UShouFeiDanJuChaXun.h"
#include "widgets/UChaXunChuangKouJiLei.h"

class QComboBox;
class QMenu;
class QTabWidget;

class TShouFeiDanJuChaXunFrm : public TChaXunChuangKou {
    Q_OBJECT
public:
    TShouFeiDanJuChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd);

    using Lei = TShouFeiDanJuChaXun::Lei;
    enum class JiuCuoXiang { ShouFeiShiJian, ShouFeiYuan, YiSheng, KeShi, GeRenFuKuan, SanFangFuKuan };

    void Button_ChaXunClick(); // "执行查询" of the bill tab: the list and its totals
    void Button1Click();       // "执行查询" of the line tab
    void HuiZong(Lei lei);     // "执行汇总" of a sum tab
    void ShuJuKeShiHua(Lei lei); // "数据可视化"

    // The commands of "收费单管护" on the current bill; each does nothing without one.
    void CheXiao();
    void BuChongChuKu();
    void JiuCuo(JiuCuoXiang xiang);
    void ChongXinDaYin();
    void ChongXinTaoDa();

    QTabWidget *PageControl = nullptr;
    TChaXunYe Page[5]; // by Lei
    TXuanZeBianJi *Edit_JiaoFeiRen = nullptr, *Edit_MX_JiaoFeiRen = nullptr;
    TXuanZeBianJi *Edit_MX_XiangMu = nullptr, *Edit_MXHZ_XiangMu = nullptr;
    QComboBox *ComboBox_ShouFeiYuan[5] = {};
    QComboBox *ComboBox_YiSheng[5] = {};
    QComboBox *ComboBox_YiBao[5] = {};
    QComboBox *ComboBox_JiYao[5] = {}; // not on the bill tab
    QComboBox *ComboBox_YAOPINCAILIAOCHUKU = nullptr;
    QComboBox *ComboBox_FuKuan_A2 = nullptr;
    QComboBox *ComboBox_FuKuan_A1 = nullptr;
    QComboBox *ComboBox_MingXi_FuKuan_A1 = nullptr;
    QPushButton *Button_ShouFeiDanGuanHu = nullptr;
    QPushButton *Button3 = nullptr; // "显示收费单明细"
    QPushButton *Button_ShuJuKeShiHua[5] = {};
    QMenu *PopupMenu_DanJuGuanHu = nullptr;
    TMingXiMianBan *Rectangle_ShouFeiDanMingXi = nullptr;

private:
    TChaXunYe &page(Lei lei) { return Page[int(lei)]; }
    void buildPage(Lei lei, const QString &tab, const QString &box, const QString &result, const QString &button,
                   const QString &filterColumn, const QDate &today, const fb::DataSet &ops);
    TShouFeiDanJuTiaoJian tiaoJian(Lei lei) const;
    void fillMenu();
    // The current bill's number, or -1.
    qint64 dangQianDanJu() const;
    // Runs the bill query again and goes back to the bill, when it is still listed.
    void shuaXin(qint64 shoufeidanjuhao);
};

class TShouFeiDanJiuCuoJIeGuoChaXunFrm : public TChaXunChuangKou {
    Q_OBJECT
public:
    TShouFeiDanJiuCuoJIeGuoChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd);

    void Button_ChaXunClick(); // "执行查询"

    TChaXunYe Page;
    QComboBox *ComboBox_JiuCuoRen = nullptr; // "指定纠错人"
};
