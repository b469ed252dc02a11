#pragma once
// "本机构-三大目录医保对照赋码管护": matching the clinic's catalogue items to national codes,
// uploading and revoking the matchings, finding matchings whose national code the platform has
// stopped, and the platform's own record of the matchings. The rules live in TYiBaoMuLuFuMa.

#include "insurance/gateway/UYBJK_HuNan.h"
#include "UYiBaoMuLuFuMa.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "core/URightsCatalogue.h"

#include <QSortFilterProxyModel>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class TmyUserSecurityData;
namespace fb {
class DataSetModel;
}

// Rows whose text contains the typed text in any of the given columns, case-insensitive; the
// text is compared in code, never turned into a filter expression.
class TYiBaoFuMaGuoLvModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setColumns(const QList<int> &columns);
    void setText(const QString &text);

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override;

private:
    QList<int> m_columns;
    QString m_text;
};

class TYiBaoMuLuFuMaFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYiBaoMuLuFuMaFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TYiBaoMuLuFuMaFrm() override;

    // ---- tab 1
    void Edit_QueryChangeTracking();
    void Edit_3MLJianSuoChanged();
    // Takes the current row of the item list as the chosen item (Enter in the search box).
    void XuanDingPinMu();
    void Button1Click(); // "选择医保目录"
    void Button_AppendClick();
    void Button_DanGeShangChuanClick();
    void Button_MuLuDuiMaPiLiangShangChuanClick();
    void Button_DanGeCheXiaoClick();
    // ---- tab 2
    void Button_PiLiangChaXunTingYongClick();
    // ---- tab 3
    void CornerButton_ZhiDing3MLClick();
    void Button1317Click();
    void Edit_1317ShaiXuanChangeTracking();

    QTabWidget *TabControl1 = nullptr;
    QLineEdit *Edit_3MLJianSuo = nullptr;
    QTableView *Grid_3ML = nullptr; // the item list under the search box
    QLineEdit *Edit_MC = nullptr, *Edit_GG = nullptr, *Edit_DW = nullptr, *Edit_SCDWDZ = nullptr;
    QLineEdit *Edit_GuoJiaFuMa = nullptr;
    QPushButton *Button1 = nullptr;
    QComboBox *ComboBox_ListType = nullptr;
    QLineEdit *Edit_BeiZhu = nullptr;
    QPushButton *Button_Append = nullptr;
    QPushButton *Button_DanGeShangChuan = nullptr;
    QPushButton *Button_MuLuDuiMaPiLiangShangChuan = nullptr;
    QPushButton *Button_DanGeCheXiao = nullptr;
    QLineEdit *Edit_Query = nullptr;
    QTableView *Grid_FuMa = nullptr;
    fb::DataSetModel *m_fuMaModel = nullptr;

    QPushButton *Button_PiLiangChaXunTingYong = nullptr;
    QTableView *Grid_TingYong = nullptr;
    fb::DataSetModel *m_tingYongModel = nullptr;

    QComboBox *ComboBox_1317ListType = nullptr;
    QLineEdit *Edit_1317PinMu = nullptr;
    QPushButton *CornerButton_ZhiDing3ML = nullptr;
    QLineEdit *Edit_1317FuMa = nullptr;
    QComboBox *ComboBox_1317ValiFlag = nullptr;
    QPushButton *Button1317 = nullptr;
    QLineEdit *Edit_1317ShaiXuan = nullptr;
    QTableView *Grid_1317 = nullptr;
    QStandardItemModel *m_1317Model = nullptr;
    TYiBaoFuMaGuoLvModel *m_1317Proxy = nullptr;

    qint64 XuanDingMlsn() const { return m_xuanDingMlsn; }
    // The item number of the matching list's current row; -1 without one.
    qint64 DangQianFuMaMlsn() const;

protected:
    // Enter, Esc, Up and Down in the item search box drive the item list under it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    QWidget *buildTab1();
    QWidget *buildTab2();
    QWidget *buildTab3();
    void fillComboBoxes();
    void openList(qint64 locate = -1);
    void loadItems();
    void reset1317PinMu();
    TmyUserSecurityData &m_pUSD;
    THuNanYB m_YiBaoJieKou;
    // its gateway calls sign in by themselves for the window's operator under its right
    const THuNanYB::OperatorScope m_flow{m_YiBaoJieKou, m_pUSD, Right::InsuranceCodeMatching};
    TYiBaoMuLuFuMa m_fuMa;
    bool m_b3MLAlreadyLoadeded = false;
    fb::DataSetModel *m_3mlModel = nullptr;
    TYiBaoFuMaGuoLvModel *m_3mlProxy = nullptr;
    qint64 m_xuanDingMlsn = -1;
    QString m_xuanDingDaLei;
    qint64 m_1317Mlsn = -1;
};
