#pragma once
// "我的门诊日志模板管护": the doctor's own outpatient-log templates, one tab for the Western
// form and one for the Chinese-medicine form. Templates are created empty or from a log, edited
// field by field, shared, previewed as the writer's menu, searched and deleted. Shared templates
// of colleagues are offered by the writers and the chooser but never listed here. At most one
// window is open; TMenZhenRiZhiMuBanGuanHu::Open creates it or shows the open one.

#include "widgets/UXuanZeChaXun.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "data/UMainDataModule_Records_Clinical.h"

class QCheckBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TCheckColumnModel;
class TMyDataModule;
class TSouSuoKuang;
class TmyUserSecurityData;

// The window's rules without its screen.
class TMenZhenRiZhiMuBanGuanHuGuiZe {
public:
    TMenZhenRiZhiMuBanGuanHuGuiZe(TMyDataModule &dm, const TmyUserSecurityData &usd) : m_dm(dm), m_usd(usd) {}

    // The user's own templates of one kind in menu order; with a cleaned text only those whose
    // name or a category contains it; with `zhiYou` > 0 only that template.
    static TXuanZeChaXun LieBiao(qint64 usersn, bool zhongYi, const QString &typed = QString(), qint64 zhiYou = -1);

    // A new empty private template of the kind: its number, or -1 with the reason.
    qint64 ChuangJian(bool zhongYi, const QString &mingcheng, const QString &dalei, QString &errormsg);
    // Why log `rizhisn` cannot become a template of the kind (another kind, gone), or empty.
    QString RiZhiBuKeShouCang(bool zhongYi, qint64 rizhisn);
    // A new private template with the texts of log `rizhisn`: its number, or -1 with the reason.
    qint64 ShouCangRiZhi(bool zhongYi, qint64 rizhisn, const QString &mingcheng, const QString &dalei,
                         QString &errormsg);
    // Rewrites one of the user's templates from the editor; a name of blanks is refused.
    bool XiuGai(const _MenZhenRiZhiMuBanRec &rec, QString &errormsg);
    bool ShanChu(qint64 liushuisn);

private:
    TMyDataModule &m_dm;
    const TmyUserSecurityData &m_usd;
};

class TMenZhenRiZhiMuBanGuanHu : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TMenZhenRiZhiMuBanGuanHu(QWidget *Owner, bool shifouzhongyi, const TmyUserSecurityData *usd);

    // Creates the window (parented to the main window, on the tab of the kind) or shows the
    // open one without switching its tab.
    static TMenZhenRiZhiMuBanGuanHu *Open(const TmyUserSecurityData *usd, bool shifouzhongyi);
    static TMenZhenRiZhiMuBanGuanHu *Current();

    // One tab: its list, search, buttons and the editor of the selected template.
    struct YeMian {
        bool zhongYi = false;
        TCheckColumnModel *model = nullptr;
        QTableView *grid = nullptr;
        TSouSuoKuang *search = nullptr;
        QPushButton *Button_ChuangJian = nullptr, *Button_GuanHu = nullptr, *Button_JianShi = nullptr;
        QPushButton *Button_CunPan = nullptr;
        QLineEdit *Edit_MingCheng = nullptr, *Edit_DaLei = nullptr, *Edit_ZhongLei = nullptr,
                  *Edit_XiaoLei = nullptr, *Edit_ZhuSu = nullptr, *Edit_ZhenDuan = nullptr;
        QCheckBox *CheckBox_GongXiang = nullptr;
        QPlainTextEdit *Memo_BingShi = nullptr, *Memo_TiGeJianCha = nullptr, *Memo_FuZhuJianCha = nullptr,
                       *Memo_BianZhengFenXi = nullptr, *Memo_ChuLi = nullptr, *Memo_YiZhu = nullptr;
        QMenu *PopupMenu_GuanHu = nullptr;
        QMenu *PopupMenu_YuLan = nullptr;
    };
    YeMian &Page(bool zhongYi) { return zhongYi ? m_zy : m_xy; }
    QTabWidget *Tabs() const { return m_tabs; }

    // The buttons and menu items of a tab.
    void ChuangJianClick(YeMian &p);
    void CunPanClick(YeMian &p);
    void ShouCangRiZhiClick(YeMian &p);
    void ShanChuClick(YeMian &p);
    void JianShiXiaoGuoClick(YeMian &p);
    void Search(YeMian &p, const QString &text);

private:
    QWidget *buildPage(YeMian &p);
    QWidget *buildEditor(YeMian &p);
    void open(YeMian &p, const TXuanZeChaXun &q);
    void fillEditor(YeMian &p, int row);
    int currentRow(const YeMian &p) const;

    const TmyUserSecurityData *m_pUSD;
    YeMian m_xy, m_zy;
    QTabWidget *m_tabs = nullptr;
};
