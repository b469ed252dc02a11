#pragma once
// The order-sheet print dialogs: the order's lines of the sheet's kind as a tree of ticked
// groups, which the operator may untick and move earlier or later before printing the sheet
// through its print frame. The three sheets (infusion, treatment, examination and test
// request) differ only in what TYiZhuDanDaYinModel composes; the request also keeps a history
// summary with the order.

#include "UYiZhuDanDaYinModel.h"

#include "core/UGlo_ChuangKouJiLei.h"
#include "core/UGlobalDefine.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class TCheckColumnModel;
class TmyUserSecurityData;

class TYiZhuDanDaYinFrm : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    TYiZhuDanDaYinFrm(TYiZhuDanLeiXing leiXing, QWidget *Owner, const TmyUserSecurityData &usd, const TPatientData &pd,
                      qint64 chushijiluhao, bool bXianShiYiZhuLieBiao);

    void Button_DaYinClick();
    void Button_DaYinSheJiClick();
    // Moves the selected group one place earlier (tag 1) or later (tag -1).
    void XiangQianYiDongDaYinShunXu(int tag);
    void TiMenZhenRiZhi(); // "(提门诊日志)"

    const TYiZhuDanDaYinModel &Model() const { return m_model; }
    qint64 CurrentOrder() const;
    bool SelectOrder(qint64 sn);

    QTreeWidget *TreeView_FenZu = nullptr;
    QTableView *Grid_YZ = nullptr;
    QPlainTextEdit *Memo_BingShiZhaiYao = nullptr; // exam request only
    QMenu *PopupMenu_TiaoZhengZuShunXu = nullptr;

private:
    void orderChanged();
    void rebuildTree(int selectIndex = -1);
    void syncTicks();

    TYiZhuDanDaYinModel m_model;
    const TmyUserSecurityData &m_pUSD;
    TPatientData m_CurrentPatientData;
    TCheckColumnModel *m_orders = nullptr;
    QLineEdit *Edit_KaiJuShiJian = nullptr;
    QLineEdit *Edit_YiZhuZhe = nullptr;
    QLineEdit *Edit_ZhenDuan = nullptr;
};

// "输液单打印"
class TShuYeDanDaYinFrm : public TYiZhuDanDaYinFrm {
    Q_OBJECT
public:
    TShuYeDanDaYinFrm(QWidget *Owner, const TmyUserSecurityData &usd, const TPatientData &pd, qint64 chushijiluhao,
                      bool bXianShiYiZhuLieBiao)
        : TYiZhuDanDaYinFrm(TYiZhuDanLeiXing::ShuYe, Owner, usd, pd, chushijiluhao, bXianShiYiZhuLieBiao)
    {
    }
};

// "治疗单打印"
class TZhiLiaoDanDaYinFrm : public TYiZhuDanDaYinFrm {
    Q_OBJECT
public:
    TZhiLiaoDanDaYinFrm(QWidget *Owner, const TmyUserSecurityData &usd, const TPatientData &pd, qint64 chushijiluhao,
                        bool bXianShiYiZhuLieBiao)
        : TYiZhuDanDaYinFrm(TYiZhuDanLeiXing::ZhiLiao, Owner, usd, pd, chushijiluhao, bXianShiYiZhuLieBiao)
    {
    }
};

// "检查检验申请单打印"
class TJianChaJianYanShenQingDanDaYinFrm : public TYiZhuDanDaYinFrm {
    Q_OBJECT
public:
    TJianChaJianYanShenQingDanDaYinFrm(QWidget *Owner, const TmyUserSecurityData &usd, const TPatientData &pd,
                                       qint64 chushijiluhao, bool bXianShiYiZhuLieBiao)
        : TYiZhuDanDaYinFrm(TYiZhuDanLeiXing::JianChaJianYan, Owner, usd, pd, chushijiluhao, bXianShiYiZhuLieBiao)
    {
    }
};
