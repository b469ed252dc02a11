/*
 * Declares a tabbed Qt window that lets the user edit three kinds of stored presets, each page
 * having its own grid, search box and checkable-column model. Two of the pages are master and
 * detail: the row current in the upper list decides what the second grid and the edit fields show.
 * Reloads can take the key of a row to select again, so a selection can be carried over a refresh
 * by key and not by position.
 */
#pragma once
// "验方和常用医嘱配置管护": a doctor's own presets for order writing on three pages -- his
// Chinese-medicine proven recipes, his common order items and his favourite whole orders.
// Every write goes through the data module; the rules without a screen live in
// TYanFangHeQiTaYiZhuGuiZe.

#include "core/UGlo_ChuangKouJiLei.h"
#include "data/fb/DataSet.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TCheckColumnModel;
class TSouSuoKuang;
class TmyUserSecurityData;
struct TXuanZeChaXun;

// The public methods are ordinary members, not declared slots, so connect them by member pointer
// or lambda; the string-based SLOT() form would not find them.
class TYanFangHeQiTaYiZhuFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYanFangHeQiTaYiZhuFrm(QWidget *Owner, const TmyUserSecurityData &usd);

    // Proven recipes page.
    void ChuangJianYanFang();
    void ShanChuYanFang();
    void JiaYaoPin();
    void ShanYaoPin();
    void FuZhiBingRenChuFang();
    void YanFangCunPan();
    // Common order items page.
    void XuanXiangMu();
    void JiaRuChangYongYiZhu();
    void ShanChuChangYongYiZhu();
    // Favourite whole orders page.
    void ShouCangZhengDan();
    void ShanChuZhengDan();
    void ZhengDanCunPan();

    // The result tells the caller whether the row was selected, so check it before acting on the
    // current row.
    bool SelectYanFang(qint64 sn);
    bool SelectZhengDan(qint64 sn);
    bool SelectChangYongYiZhu(qint64 mingxisn);

    // These pointers stay null until the pages are built, so a handler that fires during
    // construction must not assume that every widget exists yet.
    QTabWidget *Pages = nullptr;
    QTableView *Grid_YanFang = nullptr;
    QTableView *Grid_YanFangYaoPin = nullptr;
    QTableView *Grid_ChangYongYao = nullptr;
    QTableView *Grid_ZhengDan = nullptr;
    QTableView *Grid_ZhengDanMingXi = nullptr;
    TSouSuoKuang *Search_YanFang = nullptr;
    TSouSuoKuang *Search_ChangYongYao = nullptr;
    TSouSuoKuang *Search_ZhengDan = nullptr;
    // recipe details
    QLineEdit *Edit_YanFang_MingCheng = nullptr;
    QLineEdit *Edit_YanFang_DaLei = nullptr;
    QLineEdit *Edit_YanFang_ZhongLei = nullptr;
    QLineEdit *Edit_YanFang_XiaoLei = nullptr;
    QLineEdit *Edit_YanFang_YongFa = nullptr;
    QLineEdit *Edit_YanFang_JSM = nullptr;
    QCheckBox *Check_YanFang_GongXiang = nullptr;
    QPlainTextEdit *Memo_YanFang_BZXX = nullptr;
    QPlainTextEdit *Memo_YanFang_ShiYongZhenDuan = nullptr;
    QPlainTextEdit *Memo_YanFang_ZhuYiShiXiang = nullptr;
    // common item entry
    QPushButton *Button_XuanXiangMu = nullptr;
    QLineEdit *Edit_MC = nullptr;
    QLabel *Label_GG = nullptr;
    QLabel *Label_DW = nullptr;
    QLineEdit *Edit_YL = nullptr;
    QLineEdit *Edit_YF = nullptr;
    QLineEdit *Edit_FL = nullptr;
    // favourite details
    QLineEdit *Edit_ZhengDan_MingCheng = nullptr;
    QLineEdit *Edit_ZhengDan_DaLei = nullptr;
    QCheckBox *Check_ZhengDan_GongXiang = nullptr;
    QPlainTextEdit *Memo_ZhengDan_BZXX = nullptr;

protected:
    // Qt calls this just for objects on which the filter was installed; returning true stops the
    // event from reaching the watched widget.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildYanFangPage();
    QWidget *buildChangYongYaoPage();
    QWidget *buildZhengDanPage();
    // The default of -1 means no particular row is requested.
    void openYanFang(qint64 selectSn = -1);
    void openChangYongYao(qint64 selectMingXi = -1);
    void openZhengDan(qint64 selectSn = -1);
    void showYanFang();
    void showZhengDan();
    void openYanFangYaoPin();
    bool load(TCheckColumnModel *model, const TXuanZeChaXun &q);
    qint64 currentKey(QTableView *grid, const char *field) const;
    int currentRow(QTableView *grid) const;
    // The answers come back through name and category, so use them only when the result is true.
    bool askNameAndCategory(const QString &caption, const QStringList &prompts, const QString &emptyText,
                            QString &name, QString &category);
    void refuseAt(QWidget *field, const QString &msg);

    // Held by reference, not copied: the object passed to the constructor must outlive this
    // window.
    const TmyUserSecurityData &m_pUSD;
    TCheckColumnModel *m_yanFang = nullptr;
    TCheckColumnModel *m_yanFangYaoPin = nullptr;
    TCheckColumnModel *m_changYongYao = nullptr;
    TCheckColumnModel *m_zhengDan = nullptr;
    TCheckColumnModel *m_zhengDanMingXi = nullptr;
    QMenu *PopupMenu_YanFang = nullptr;
    QMenu *PopupMenu_ZhengDan = nullptr;
    // Starts at -1, meaning nothing is chosen; it must change together with the category below,
    // since both describe the same item.
    qint64 m_xiangMuMLSN = -1;   // the chosen catalogue item of a common order
    QString m_xiangMuDaLei;      // its big category
};
