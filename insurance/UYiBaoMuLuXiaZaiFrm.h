#pragma once
// "医保端-目录下载管护": the clinic's local copies of the fifteen national catalogues and of the
// insurance dictionary, one tab each: what was downloaded (the first 5000 rows), when, how many
// rows the table holds, a search among the shown rows, and the buttons that download, restart,
// import a copied consumables file, and keep the dictionary.

#include "insurance/gateway/UYBJK_HuNan.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "core/URightsCatalogue.h"

#include <QSortFilterProxyModel>
#include <QVector>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TmyUserSecurityData;
struct TYiBaoMuLu;
class TYiBaoMuLuXiaZai;
namespace fb {
class DataSetModel;
}

// The local search of a tab: rows holding the text in any of the searched columns (case
// matters); columns in `upper` are compared with the text in upper case.
class TYiBaoMuLuJianSuoModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setColumns(const QStringList &columns, const QStringList &upper = {});
    void setText(const QString &text);

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override;

private:
    QStringList m_columns, m_upper;
    QString m_text;
};

class TYiBaoMuLuXiaZaiFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYiBaoMuLuXiaZaiFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TYiBaoMuLuXiaZaiFrm() override;

    // One tab: a catalogue's, or the dictionary's (mulu null).
    struct Tab {
        const TYiBaoMuLu *mulu = nullptr;
        QString infno;
        QWidget *page = nullptr;
        QLineEdit *Edit_ZuiJinXiaZaiShiJian = nullptr;
        QLineEdit *Edit_Count = nullptr;
        QLineEdit *Edit_JianSuo = nullptr;
        QPushButton *Button_XiaZai = nullptr;        // catalogue tabs
        QPushButton *Button_ChongXinXiaZai = nullptr; // catalogue tabs
        QTableView *StringGrid = nullptr;
        fb::DataSetModel *model = nullptr;
        TYiBaoMuLuJianSuoModel *proxy = nullptr;
        bool opened = false;
    };
    Tab &tab(const QString &infno);

    void TabControl1Change();
    // The continue and restart of a catalogue tab ("接续下载目录", "重新开始下载").
    void Button_XiaZaiClick(const QString &infno);
    void Button_ChongXinXiaZaiClick(const QString &infno);
    // "导入医保拷贝文件": asks for the file, then imports it.
    void Button1Click();
    void DaoRuKaoBeiWenJian(const QString &path);
    void XiaZaiZiDian(bool bAll);
    void Button_1901_DanGeLurRuClick();
    // "导出字典到Txt": asks for the name, then exports the shown rows.
    void Button_1901_DaoChuTextClick();
    bool DaoChuZiDian(const QString &chosen);

    QTabWidget *TabControl1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button_XiaZai_1901_QuanBu = nullptr;
    QPushButton *Button_XiaZai_1901_BuFen = nullptr;
    QPushButton *Button_1901_DanGeLurRu = nullptr;
    QPushButton *Button_1901_DaoChuText = nullptr;

private:
    void buildUi();
    void buildTab(Tab &t);
    void openList(Tab &t);
    void showCount(Tab &t);
    void showTime(Tab &t);
    // Runs a download or import with a progress box that can cancel it; refreshes the tab.
    void runWithProgress(Tab &t, const QString &title, const std::function<void(TYiBaoMuLuXiaZai &)> &body);
    TmyUserSecurityData &m_pUSD;
    THuNanYB m_YiBaoJieKou;
    // its gateway calls sign in by themselves for the window's operator under its right
    const THuNanYB::OperatorScope m_flow{m_YiBaoJieKou, m_pUSD, Right::InsuranceCatalogueDownload};
    QVector<Tab> m_tabs;
};
