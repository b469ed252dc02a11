#pragma once
// The order writer: the header of the order, the catalogue search that adds lines, the line
// rows grouped by kind, prices, templates and the save. The order itself lives in
// TYiZhuShuXieModel; this frame maps controls to it and shows its answers.

#include "clinic/UYiZhuShuXieModel.h"
#include "core/UGlobalDefine.h"

#include <QWidget>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QTableView;
class QTimeEdit;
class QVBoxLayout;
class TmyUserSecurityData;
class T3MLResultModel;
namespace fb {
class DataSetModel;
}

class TFrame_YiZhuShuXie : public QWidget {
    Q_OBJECT
public:
    // The refusal of a negative dose typed in a quantity box.
    static inline const QString kYongLiangBuNengWeiFu = QStringLiteral("用量不能为负数,请输入大于0的数量!");
    static const QString FeiHuiYuan;                  // "(非会员)"

    explicit TFrame_YiZhuShuXie(QWidget *Owner = nullptr);
    ~TFrame_YiZhuShuXie() override;

    void AttachToData(const TmyUserSecurityData &usd, const TPatientData &pd, qint64 yizujilusn, bool liulanmoshi,
                      const QString &huiyuanleixinghao);
    // Saves the order; returns the order number on every path. `saved` tells whether it was
    // stored (false for a read-only frame or a failed save, which has shown "操作失败!").
    qint64 SaveMemTableToDB(bool bPushToBacklog, bool *saved = nullptr);

    TYiZhuShuXieModel &Model() { return m_model; }
    qint64 YiZhuJiLuSN() const { return m_model.YiZhuJiLuSN(); }
    bool IsBrowseMode() const { return m_model.IsReadOnly(); }
    void SetBrowseMode(bool ro);

    // ---- the catalogue search
    void SetKind(const QString &kind);
    // Types `text` into the search box as a person would (loads the snapshot, filters, opens
    // the popup).
    void SearchCatalogue(const QString &text);
    int FilteredCount() const { return int(m_filtered.size()); }
    bool IsCataloguePopupShown() const;
    // Adds the current result row as a line (Enter in the search box).
    void AppendCatalogItemToMemTable();
    // The catalogue row shown at a result row (an index into the snapshot); -1 past the end.
    int ResultItem(int row) const { return row >= 0 && row < m_filtered.size() ? m_filtered.at(row) : -1; }
    const T3MLSnapshot &Snapshot() const { return m_3ml; }
    // The sub-category boxes under the result grid, one per row of the sub-category table.
    QList<QCheckBox *> XiaoLeiBieBoxes() const { return m_xiaoLeiBie; }
    void CornerButton_QuXiaoXiaoLeiShaiXuanClick();
    // Shows or hides the common-items callout ("套用我的常用医嘱条目").
    void MenuItem_ChangYongYiZhuClick();

    // ---- buttons and menu entries
    void Button_JianChaKuCunClick();
    void Button_HeJiaClick();
    void TrackBar_PiLiangKouBiLiTracking(int value);
    void MenuItem_TiaoJia_ShuRuZongJinEClick();
    void MenuItem_HuiFuYuanJiaClick();
    void MenuItem_TiaoJia_ZhiXingHuiYuanJiaClick();
    void OnTiaoJiaMingXiJiLuClick(qint64 id);
    void OnShanChuXiangMu(qint64 id);
    void OnShanChuFenZu(qint64 group);
    void OnChaiSanXiangMuClick(qint64 id);
    void DropLine(qint64 dragged, qint64 target);
    // Templates: a past order (at current or stored prices), a favourite, a recipe or item.
    void TaoYongYiZhu(qint64 yizhujilusn, bool dangqianjiage);
    void TaoYongZhengDan(qint64 zhengdansn);
    void ApplyYanFangOrChangYongYiZhu(qint64 liushuisn);
    void ShowYanFangInfo(qint64 liushuisn);

    // ---- what the window and tests read
    QLabel *Label_JieGuo = nullptr;
    QLineEdit *Edit_3MLJianSuo = nullptr;
    QLineEdit *Edit_LinChuangZhenDuan = nullptr;
    QComboBox *ComboBox_YongYaoLeiXing = nullptr;
    QComboBox *ComboBox_ZuYao_ZhenLiao = nullptr;
    QCheckBox *CheckBox_ZhiXianShiYouKuCunYaoCai = nullptr;
    QDateEdit *DateEdit_YiZhuShiJian_RiQi = nullptr;
    QTimeEdit *TimeEdit_YiZHuShiJian_ShiJian = nullptr;
    QPlainTextEdit *Memo_YongYaoYiZhu = nullptr;
    QWidget *Layout_Title = nullptr;
    QWidget *FlowLayout_YiZhuMingXi = nullptr;
    QSlider *TrackBar_PiLiangKouBiLi = nullptr;
    QLabel *Label_PiLiangZheKouBiLi = nullptr;
    QPushButton *Button_HeJia = nullptr;
    QPushButton *Button_JianChaKuCun = nullptr;
    QPushButton *Button_DiaoYanFang = nullptr;
    QPushButton *Button_YongYaoYiZhu = nullptr;
    QTableView *StringGrid_3MLJianSuo = nullptr;
    QCheckBox *CheckBox_XiaoLeiBieShaiXuan = nullptr;
    QWidget *Rectangle_3ML_Bottom = nullptr;
    QFrame *CalloutRectangle_ChangYongYiZhu = nullptr;
    QTableView *StringGrid_ChangYongYiZhu = nullptr;

    void BuildRectanglesFromMemTable();
    // Refreshes the totals text from the order; returns it.
    QString ScanRectangleDataToMemTable();
    void FocusMingXiRectangle(qint64 id);
    qint64 FocusedLine() const { return m_focused; }
    QScrollArea *VertScrollBox1 = nullptr;
    QFrame *CalloutRectangle_YanFangXinXi = nullptr;
    QLineEdit *Edit_YanFangXinXi_MIngCheng = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // Puts the recipe callout where it covers no dose box of the visible lines; closes it when
    // no such place is left.
    void placeYanFangInfo();
    void buildUi();
    QWidget *buildTitle();
    void buildMenus();
    void load3ML();
    void refilter();
    void sortResults(int column, Qt::SortOrder order);
    void buildXiaoLeiBie();
    void layoutXiaoLeiBie();
    void showXiaoLeiBie(bool show);
    void showPopup(bool show);
    QString checkedKind() const;
    bool newGroupChosen() const;
    bool checkRight(int right, int refusalRight = 0) const;
    void afterStructureChange(qint64 focus);
    void addGroupHeader(QVBoxLayout *col, const TYiZhuHang &first);
    void addLineRow(QVBoxLayout *col, const TYiZhuHang &l);
    void loadHeader(qint64 yizhujilusn);
    void openTemplateMenu();
    void openDiagnosisMenu(QAbstractButton *at);

    const TmyUserSecurityData *m_pUSD = nullptr;
    TPatientData m_CurrentPatientData;
    QString m_HuiYuanLeiXingHao;
    Decimal m_huiYuanBiLi = Decimal::fromInt(1);
    TYiZhuShuXieModel m_model;
    T3MLSnapshot m_3ml;
    QVector<int> m_filtered;
    bool m_b3MLAlreadyLoaded = false;
    qint64 m_focused = -1;

    QButtonGroup *m_kinds = nullptr;
    QFrame *Popup_3ML = nullptr;
    T3MLResultModel *m_resultModel = nullptr;
    int m_sortColumn = -1; // -1: the snapshot's own order (name, then 规格)
    bool m_sortAscending = true;
    QList<QCheckBox *> m_xiaoLeiBie;
    QWidget *GridLayout_3MMX_ZIDING_LB = nullptr;
    fb::DataSetModel *m_changYong = nullptr;
    QMenu *PopupMenu_JiaGeTiaoZheng = nullptr;
    QAction *MenuItem_TiaoJia_ZhiXingHuiYuanJia = nullptr;
    QFrame *CalloutRectangle_YongYaoYiZhu = nullptr;
    QPlainTextEdit *Memo_YanFangXinXi_ShuoMing = nullptr;
};
