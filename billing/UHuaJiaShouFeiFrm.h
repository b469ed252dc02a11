#pragma once
// "划价收费": the cashier's window. A bill is priced at the counter from the catalogue or taken
// whole from a doctor's order, its prices changed within the cashier's rights, its total split
// between an outside payer and the patient, and saved with the stock issue of what was sold in
// the same transaction; then it is printed. The pricing rules live in ChargeDraft.

#include "ChargeDraft.h"
#include "data/CatalogueSnapshot.h"
#include "core/UGlo_ChuangKouJiLei.h"

#include <QAbstractTableModel>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTableView;
class T3MLResultModel;
class TmyUserSecurityData;

// The lines grid over the draft.
class TChargeLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TChargeLinesModel(const ChargeDraft &d, QObject *parent) : QAbstractTableModel(parent), m_d(d) {}
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : m_d.size(); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : 11; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    QVariant data(const QModelIndex &i, int role) const override;

private:
    const ChargeDraft &m_d;
};

class THuaJiaShouFeiFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    static constexpr int kLocalZhiXianShiYouKuCun = 40;

    // The insurance settlement, installed at start-up (the insurance area sits beside this
    // one): the check of a saved bill before upload, and the settlement window run modally on
    // it (true when the bill was settled and recorded).
    struct TYiBaoJieSuan {
        std::function<bool(qint64 shoufeidanjuhao, QString &errormsg)> jiaoYan;
        std::function<bool(QWidget *owner, const TmyUserSecurityData &usd, qint64 shoufeidanjuhao)> jieSuan;
    };
    static TYiBaoJieSuan &YiBaoJieSuanLauncher();

    THuaJiaShouFeiFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~THuaJiaShouFeiFrm() override;

    const ChargeDraft &Draft() const { return m_draft; }
    qint64 CurrentBillNumber() const { return m_draft.BillNumber(); }
    bool IsOrderMode() const;

    // ---- the commands, as the buttons and menus run them ----
    void JiDongShouFeiClick();   // "机动收费"
    void YiZhuShouFeiClick();    // "医嘱收费"
    void TianJiaShouFeiXiangMu(); // adds the current catalogue row
    void SaoMiaoTiaoMa();         // the barcode scan list over the whole line table
    void TiChuXiangMu();         // "剔除项目"
    void TiaoZhengShuLiang();    // "机动收费-调整当前项目收费数量"
    void DanGeZheKou(int percent);
    void PiLiangZheKou(int percent);
    void DanGeHuiFuYuanJia();
    void QuanBuHuiFuYuanJia();
    void ShuRuZhiXingJia();
    void ZhiXingHuiYuanJia();
    void ShuRuZhengDanJinE();
    void XuanZeRenYuan();        // "从病人资料库选择人员"
    void XuanZeZhenDuan();       // "从疾病ICD编码库选择疾病诊断"
    void Button_SaveClick();     // "存盘"
    void DaYinShouFeiDan();      // "使用格式模板打印"
    void SheJiDaYinMuBan();      // "设计我的打印格式模板"
    void YiBaoShuaKa();          // "医保刷卡"
    // Undoes the save of a bill the insurance did not settle.
    void QuXiaoCunPan(qint64 bill);
    void JiSuanHeJiJinE();
    void XianShiHuiYuanXinXi(qint64 aac001);
    // Filters the catalogue by the search text and opens the drop-down.
    void SouSuo(const QString &text);

    // ---- controls (tests fill and click them) ----
    QPushButton *Button_JiDong = nullptr;
    QPushButton *Button_YiZhu = nullptr;
    QFrame *Layout_BingRenXinXi = nullptr;
    QLineEdit *Edit_XM = nullptr;
    QComboBox *ComboBox_XB = nullptr;
    QComboBox *ComboBox_YiShengXinXi = nullptr;
    QLineEdit *Edit_MenZhenZhenDuan = nullptr;
    QLabel *Label_HuiYuan = nullptr;
    QStackedWidget *Tabs = nullptr;
    QLineEdit *Edit_3MLJianSuo = nullptr;
    QCheckBox *CheckBox_ZhiXianShiYouKuCun = nullptr;
    QPushButton *Button_SaoMiao = nullptr;
    QLabel *Label_YiZhu = nullptr;
    QFrame *Popup_3ML = nullptr;
    QTableView *StringGrid_3MLJianSuo = nullptr;
    QTableView *StringGrid_MingXiNeiRong = nullptr;
    QMenu *PopupMenu_ShouFeiLieBiao = nullptr;
    QSlider *TrackBar_DanGeZheKouBiLi = nullptr;
    QSlider *TrackBar_PiLiangKouBiLi = nullptr;
    QLabel *Label_DanGe = nullptr;
    QLabel *Label_PiLiang = nullptr;
    QPushButton *Button_ZhengDanJinE = nullptr;
    QPushButton *Button_HuiYuanJia = nullptr;
    QLineEdit *Edit_JinE_ZongJinE = nullptr;
    QComboBox *ComboBox_JinE_SanFangLeiXing = nullptr;
    QLineEdit *Edit_JinE_SanFangYingFu = nullptr;
    QLineEdit *Edit_JinE_GeRenYingFu = nullptr;
    QComboBox *ComboBox_JinE_GeRenFuKuanFangShi = nullptr;
    QLineEdit *Edit_JinE_GeRenShiFu = nullptr;
    QComboBox *ComboBox_YaoPinWeiCaiChuKu = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *Button_DaYin = nullptr;
    QMenu *PopupMenu_DaYin = nullptr;
    QPushButton *Button_YiBaoShuaKa = nullptr;
    QPushButton *Button_TuiChu = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void buildUi();
    QWidget *buildPersonPanel();
    QWidget *buildPricePanel();
    QWidget *buildAmountPanel();
    void buildCataloguePopup();
    void load3ML();
    void refilter();
    void showPopup(bool show);
    void setMode(bool order);
    void linesChanged();
    int currentRow() const;
    bool refuseWhenSaved();
    bool hasRight(int right, int refusalRight) const;
    void SanFangLeiXingChanged();
    void GeRenYingFuEdited();
    void personalSplitFromTotal();
    void clearPerson();
    qint64 nextLineId();

    TmyUserSecurityData &m_pUSD;
    ChargeDraft m_draft;
    TChargeLinesModel *m_linesModel = nullptr;
    T3MLSnapshot m_3ml;
    QVector<int> m_filtered;
    bool m_enterPressedHere = false; // an Enter released in the search box was pressed there
    QStringList m_categories; // every main class of the snapshot: the counter offers them all
    T3MLResultModel *m_resultModel = nullptr;
    bool m_b3MLAlreadyLoaded = false;
    bool m_orderMode = false;
    qint64 m_patient = -1;        // Tag of Edit_XM
    QString m_icd;                // TagString of the diagnosis edit
    QString m_memberType;         // TagString of the member label
    Decimal m_memberRatio;        // TagFloat of the member label
    QString m_memberCaption;      // kept caption of "执行会员价"
};
