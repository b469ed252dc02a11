#pragma once
// "入库明细账查询与纠错维护": receipt batches by receipt date, and the one place where a stored
// batch is corrected, its codes re-captured or an untouched batch cancelled (through
// TWuPinRuKuJiuCuo). Also "进货入库明细数据纠错结果查询", the log of those corrections.

#include "widgets/URiQiFanWei.h"
#include "UWuPinRuKuJiuCuo.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

#include <functional>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TPinMuGuoLv;
class TmyUserSecurityData;

class TWuPinRuKuMingXiChaXunFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TWuPinRuKuMingXiChaXunFrm(QWidget *Owner, const TmyUserSecurityData &usd);
    ~TWuPinRuKuMingXiChaXunFrm() override;

    void Button_ChaXunClick(); // "执行查询"
    // One command of the grid's menu on the current row.
    void JiuCuo(TWuPinRuKuJiuCuo::Lei lei);
    void ChongDaYin(); // "重新打印进货入库单"
    void XuanGongHuoShang();

    // Opens the capture dialog for the re-capture; tests replace it.
    std::function<bool(TZhuiSuMaCaiJiList &lst, const QString &initKey)> CaiJi;

    TFilteredGrid m_list;
    QDateTimeEdit *DateEdit1 = nullptr, *DateEdit2 = nullptr;
    TPinMuGuoLv *PinMu = nullptr;
    QComboBox *ComboBox_DaLeiBie = nullptr, *ComboBox_LeiXing = nullptr;
    QLineEdit *Edit_GongHuoShang = nullptr;
    QPushButton *Button_ChaXun = nullptr, *Button_GuanHu = nullptr;
    QMenu *Menu_GuanHu = nullptr;
    QLabel *Label_ZongJi = nullptr; // the count and amount of the whole range, by the database

private:
    void fillMenu();
    TRiQiFanWei m_riqi;
    const TmyUserSecurityData &m_pUSD;
    qint64 m_gongHuoShang = -1;
};

class TWuPinRuKuMingXiJiuCuoChaXunFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TWuPinRuKuMingXiJiuCuoChaXunFrm(QWidget *Owner, const TmyUserSecurityData &usd);
    ~TWuPinRuKuMingXiJiuCuoChaXunFrm() override;

    void Button_ChaXunClick();

    TFilteredGrid m_list;
    QDateTimeEdit *DateEdit1 = nullptr, *DateEdit2 = nullptr;
    TPinMuGuoLv *PinMu = nullptr;
    QComboBox *ComboBox_CaoZuoYuan = nullptr;
    QPushButton *Button_ChaXun = nullptr;

private:
    TRiQiFanWei m_riqi;
    const TmyUserSecurityData &m_pUSD;
};
