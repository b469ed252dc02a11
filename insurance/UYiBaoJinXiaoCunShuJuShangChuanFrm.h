#pragma once
// "本机构-进销存数据上传医保": reports the clinic's initial stock, receipts, issues and latest
// stock count to the insurance platform and takes reports back. The rules live in
// TYiBaoJinXiaoCun; the issue tabs' handlers are in UYiBaoJinXiaoCunShuJuShangChuanFrm_ChuKu.cpp.

#include "insurance/gateway/UYBJK_HuNan.h"
#include "UYiBaoJinXiaoCun.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "core/URightsCatalogue.h"

#include <QSortFilterProxyModel>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TmyUserSecurityData;
namespace fb {
class DataSetModel;
}

// Rows whose text in one column contains the typed text (case-insensitive), or whose text in
// an optional second column equals it; compared in code, never as a filter expression.
class TYiBaoJinXiaoCunGuoLv : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setColumns(int containsColumn, int equalsColumn = -1);
    void setText(const QString &text);

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override;

private:
    int m_contains = -1;
    int m_equals = -1;
    QString m_text;
};

class TYiBaoJinXiaoCunShuJuShangChuanFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    using LieBiao = TYiBaoJinXiaoCun::LieBiao;

    TYiBaoJinXiaoCunShuJuShangChuanFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TYiBaoJinXiaoCunShuJuShangChuanFrm() override;

    // One list of the window: its grid, model, local filter and (withdrawal tabs) date pair.
    struct Lie {
        LieBiao id;
        QTableView *grid = nullptr;
        fb::DataSetModel *model = nullptr;
        TYiBaoJinXiaoCunGuoLv *proxy = nullptr;
        QLineEdit *filter = nullptr;
        QDateEdit *d1 = nullptr, *d2 = nullptr;
        bool open = false;
    };
    Lie &lie(LieBiao id);
    // Rows shown (after the local filter), and the list's row behind the visible row `r`.
    int visibleRows(LieBiao id);
    int sourceRow(LieBiao id, int visibleRow);
    int currentVisibleRow(LieBiao id);
    // The list's row behind the current row; -1 when the list is closed or shows nothing.
    int selectedRow(LieBiao id);
    void setCurrentVisibleRow(LieBiao id, int r);
    const fb::DataSet &dataSet(LieBiao id);
    // Re-reads a list with its own parameters (kept from the last load).
    void reload(LieBiao id);

    // ---- loaders
    void Button_ChuShi_YiShangChuan_TiShuJuClick();
    void Button_RUKU_3503_TiQuClick();
    void Button_RUKU_QiTa_3502_TiQuClick();
    void Button_ChuKu_3503_TiQuClick();
    void Button_ChuKu_3504_TiQuClick();
    void Button_ChuKu_QiTa_3502_TiQuClick();
    void Button_PanCun_3501_T2_TiQuClick();
    void Button_RUKUMINGX_ChaXunClick();
    void Button_CHUKUMINGX_ChaXunClick();
    // ---- receipts
    void Button_RuKuMingXi_DanTiaoShangChuanClick();
    void Button_RuKuMingXi_PiLiangShangChuanClick();
    int ShangChuanRuKuMingXi(int maxcount, bool bFromCurrentRow, QString &errormsg);
    void Button_RUKU_3503_CheHuiClick();
    void Button_RUKU_QiTa_3502_CheHuiClick();
    // ---- issues (UYiBaoJinXiaoCunShuJuShangChuanFrm_ChuKu.cpp)
    void Button_ChuKuMingXi_DanGeShangChuanClick();
    void Button_ChuKuMingXi_PiLiangShangChuanClick();
    int ShangChuanChuKuMingXi(int maxcount, bool bFromCurrentRow, QString &errormsg);
    void Button_ChuKu_3505_CheHuiClick();
    void Button_ChuKu_3504_CheHuiClick();
    void Button_ChuKu_QiTa_3502_CheHuiClick();
    // ---- initial stock and counts
    void Button_ChuShi_1_ShangChuanClick();
    void Button_ChuShi_2_CheHuiClick();
    void Button_PanCun_3501_T1_TiQuXInXiClick();
    void Button_PanCun_3501_T1_ShangChuanClick();
    void Button_PanCun_3501_T2_CheHuiClick();

    TYiBaoJinXiaoCun &luoJi() { return m_luoJi; }

    QTabWidget *PageControl1 = nullptr;
    QLineEdit *Edit_KuCun_QiShiRiQi = nullptr;
    QComboBox *ComboBox_prod_purc_type = nullptr;

protected:
    // Runs an upload loop over list `id` with a progress dialog; the window takes no other
    // click meanwhile, so one call goes at a time.
    int runLoop(LieBiao id, int maxcount, bool bFromCurrentRow, const TYiBaoJinXiaoCun::HangChuLi &handle,
                QString &errormsg);
    // The withdrawal frame's question: true on Yes.
    static bool confirm(const QString &question);
    // Shows a refusal or failure (nothing when empty).
    static void tiShi(const QString &msg);
    // Two texts, one per line (either may be empty).
    static QString lianJie(const QString &a, const QString &b);

private:
    void buildUi();
    QWidget *listPage(LieBiao id, const QString &note, const QList<QWidget *> &buttons, bool datePair);
    QPushButton *button(const QString &caption, const char *name, void (TYiBaoJinXiaoCunShuJuShangChuanFrm::*slot)());
    QWidget *innerTabs(const QList<QPair<QString, QWidget *>> &pages);
    void open(LieBiao id, const QDate &d1, const QDate &d2 = QDate(), qint64 danju = 0);
    void loadReported(LieBiao id);
    void loadWaiting(LieBiao id);
    TmyUserSecurityData &m_pUSD;
    THuNanYB m_YiBaoJieKou;
    // its gateway calls sign in by themselves for the window's operator under its right
    const THuNanYB::OperatorScope m_flow{m_YiBaoJieKou, m_pUSD, Right::InsuranceInventoryUpload};
    TYiBaoJinXiaoCun m_luoJi;
    QList<Lie> m_lists;
    QHash<int, QList<QVariant>> m_lastParams;
    qint64 m_panDianDanJu = 0;
};
