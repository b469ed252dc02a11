#pragma once
// "出库明细账查询": the issue ledger, one row per issue line of any issue document (charging,
// dispensing, goods issue, stock-take), with reprinting and the cancellation of a document
// issued by hand. Also "已撤销出库单据查询", the cancelled documents, and the filter bar the
// ledger shares with the issue summary.

#include "widgets/URiQiFanWei.h"
#include "UWuPinChuKuChaXun.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

class QComboBox;
class QDateTimeEdit;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class TPinMuGuoLv;
class TmyUserSecurityData;

// "指定出库品目", "指定大类别", "指定出库类型", "指定基药": choosing an item puts the category back
// to "(全部)", choosing a category clears the item.
struct TWuPinChuKuGuoLvLan {
    TPinMuGuoLv *Edit_3ML = nullptr;
    QComboBox *ComboBox_3MLDLB = nullptr, *ComboBox_ChuKuLeiXing = nullptr, *ComboBox_ShiFouJiYao = nullptr;
    void build(QWidget *parent, QHBoxLayout *bar, const TmyUserSecurityData *usd);
    TWuPinChuKuChaXun::GuoLv guoLv(const QDate &from, const QDate &to) const;

    // The frame the issue ledger and the issue summary share: the condition box (`title`: the
    // date range, these filters and the run button `run`), the filtered list, and the bottom bar
    // with export and exit. Returns the bottom bar; callers put their own widgets at its start.
    QHBoxLayout *buildWindow(QWidget *w, const TmyUserSecurityData *usd, const QString &title,
                             const QString &runText, TRiQiFanWei &riqi, TFilteredGrid &list, QPushButton *&run);
};

class TWuPinChuKuMingXiChaXunFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TWuPinChuKuMingXiChaXunFrm(QWidget *Owner, const TmyUserSecurityData &usd);
    ~TWuPinChuKuMingXiChaXunFrm() override;

    void Button_ChaXunClick();                // "执行查询"
    void MenuItem_DaYinChuKuDanClick();       // "重新打印当前出库单"
    void MenuItem_CheXiaoChuKuDanClick();     // "撤销当前出库单据"

    TFilteredGrid m_list;
    TWuPinChuKuGuoLvLan m_guoLv;
    QDateTimeEdit *DateEdit_Dt1 = nullptr, *DateEdit_Dt2 = nullptr;
    QPushButton *Button_ChaXun = nullptr, *Button_DanJuGuanHu = nullptr;
    QMenu *Menu_DanJu = nullptr;
    QLabel *Label_TiShi = nullptr; // the count, or "narrow the range" when the list is cut

private:
    void fillMenu();
    TRiQiFanWei m_riqi;
    const TmyUserSecurityData &m_pUSD;
};

class TYiCheXiaoChuKuDanJuChaXun : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYiCheXiaoChuKuDanJuChaXun(QWidget *Owner, const TmyUserSecurityData &usd);
    ~TYiCheXiaoChuKuDanJuChaXun() override;

    void Button_ChaXunClick(); // "执行查询"

    TFilteredGrid m_list;
    QDateTimeEdit *DateEdit_Dt1 = nullptr, *DateEdit_Dt2 = nullptr;
    QComboBox *ComboBox_CheXiaoZhe = nullptr;
    QPushButton *Button_ChaXun = nullptr;

private:
    TRiQiFanWei m_riqi;
    const TmyUserSecurityData &m_pUSD;
};
