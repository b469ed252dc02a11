#pragma once
// "医学证明文书管理": a doctor writes a medical certificate for a patient in four steps (choose the
// patient, fill in, save once, print through the print service "医学证明文书"); the second tab
// finds certificates of a period, reprints them, opens the print design and cancels one (only
// its writer may, and a cancelled certificate is deleted).

#include "widgets/UChaXunChuangKouJiLei.h"

class TMyDataModule;
class QComboBox;
class QMenu;
class QPlainTextEdit;
class QTabWidget;

class TYiXueZhengMingWenShuGuanLiFrm : public TChaXunChuangKou {
    Q_OBJECT
public:
    TYiXueZhengMingWenShuGuanLiFrm(QWidget *Owner, TmyUserSecurityData &usd);

    static fb::DataSet ChaXun(TMyDataModule &dm, const QDate &from, const QDate &to, qint64 bingrensn);

    void Button_XuanBingRenClick();
    void Button_CunPanClick();
    void Button_DaYinClick();
    void Button_ChaXunClick();
    void MenuItem_ChongDaClick();   // "重打证明文书"
    void MenuItem_SheJiClick();     // "设计我的打印样式"
    void MenuItem_CheXiaoClick();   // "撤销当前文书"
    qint64 BingRenSN() const { return m_bingrensn; }
    qint64 WenShuJiLuHao() const { return m_wenshu; }

    QTabWidget *Tabs = nullptr;
    QPushButton *Button_XuanBingRen = nullptr;
    QLineEdit *Edit_XingMing = nullptr, *Edit_XingBie = nullptr, *Edit_ChuShengRiQi = nullptr,
              *Edit_ShenFenZheng = nullptr, *Edit_DianHua = nullptr, *Edit_DiZhi = nullptr, *Edit_DanWei = nullptr;
    QComboBox *ComboEdit_WenShuBiaoTi = nullptr;
    QPlainTextEdit *Memo_BingQing = nullptr;
    QPlainTextEdit *Memo_ZhenDuanJiChuLi = nullptr;
    QLineEdit *Edit_BeiZhuXinXi = nullptr;
    QPushButton *Button_CunPan = nullptr;
    QPushButton *Button_DaYin = nullptr;
    TChaXunYe Page;
    TXuanZeBianJi *Edit_ZhiDingRenYuan = nullptr;
    QPushButton *Button_WenShuGuanHu = nullptr;
    QMenu *PopupMenu_WenShuGuanHu = nullptr;

private:
    void print(qint64 wenshu);
    qint64 m_bingrensn = -1;
    qint64 m_wenshu = -1; // the saved certificate; -1 until "3.存盘" succeeded
};
