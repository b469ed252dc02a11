#pragma once
// The read-only windows over receipts and issues: "入库汇总统计", "药材入库出库及存量综合查询",
// "单个药材入库出库明细查询" and "药品追溯码和药械耗材UDI码痕迹查询". Their queries live in
// TYaoCaiZhangBu.

#include "widgets/URiQiFanWei.h"
#include "UYaoCaiZhangBu.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TPinMuGuoLv;
class TmyUserSecurityData;

class TWuPinRuKuHuiZongFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TWuPinRuKuHuiZongFrm(QWidget *Owner, const TmyUserSecurityData &usd);
    ~TWuPinRuKuHuiZongFrm() override;
    void Button_TongJiClick(); // "执行统计"
    void XuanGongHuoShang();   // "快选"

    TRiQiFanWei m_riqi;
    TFilteredGrid m_list;
    QComboBox *ComboBox_DaLeiBie = nullptr, *ComboBox_LeiXing = nullptr;
    TPinMuGuoLv *PinMu = nullptr;
    QLineEdit *Edit_GongHuoShang = nullptr;
    QLabel *Label_HeJi = nullptr;
    QPushButton *Button_TongJi = nullptr;

private:
    const TmyUserSecurityData &m_pUSD;
    qint64 m_gongHuoShang = -1;
};

class TYaoCaiRuKuChuKuZongHeChaXunFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYaoCaiRuKuChuKuZongHeChaXunFrm(QWidget *Owner, const TmyUserSecurityData &usd);
    ~TYaoCaiRuKuChuKuZongHeChaXunFrm() override;
    void Button_ChaXunClick(); // "执行查询"
    // Double-click: the single-item ledger of the row's item over the same period.
    QWidget *MingXi(int sourceRow);

    TRiQiFanWei m_riqi;
    TFilteredGrid m_list;
    QPushButton *Button_ChaXun = nullptr;

private:
    const TmyUserSecurityData &m_pUSD;
    QDate m_from, m_to; // the period of the rows shown
};

class TYaoCaiRuKuChuKuMingXiChaXunFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    // With mlsn > 0 the ledger of that item over [dt1, dt2] is built at once.
    TYaoCaiRuKuChuKuMingXiChaXunFrm(QWidget *Owner, qint64 mlsn, const QString &mc, const QDate &dt1,
                                    const QDate &dt2, const TmyUserSecurityData &usd);
    ~TYaoCaiRuKuChuKuMingXiChaXunFrm() override;
    void Button_ChaXunClick(); // "执行查询"

    TRiQiFanWei m_riqi;
    TFilteredGrid m_list;
    TPinMuGuoLv *PinMu = nullptr;
    QLabel *Label_JieYu = nullptr;
    QPushButton *Button_ChaXun = nullptr;

private:
    const TmyUserSecurityData &m_pUSD;
};

class TPinMuZhuiSuMaHenJiChaXunFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TPinMuZhuiSuMaHenJiChaXunFrm(QWidget *Owner, const TmyUserSecurityData &usd);
    ~TPinMuZhuiSuMaHenJiChaXunFrm() override;
    void ChaXunRuKu();  // "执行查询" of "入库采集追溯信息查询"
    void ChaXunChuKu(); // "执行查询" of "出库采集追溯信息查询"

    QTabWidget *Tabs = nullptr;
    TRiQiFanWei m_riqi[2];
    TFilteredGrid m_list[2];
    TPinMuGuoLv *PinMu[2] = {};
    QLineEdit *Edit_ZhuiSuMa[2] = {};
    QLineEdit *Edit_KeHu = nullptr;

private:
    const TmyUserSecurityData &m_pUSD;
};
