#pragma once
// The print-and-charge panel of one order. The workbench's order list and the order window both
// show it: the one-click charges and their undo, the charge bill, the prescription (with a
// choice of what it holds), the order sheets, the decoction card and the designers of the
// prescription and decoction-card templates. The host binds it to an order and shows it.

#include "core/UGlobalDefine.h"

#include <QFrame>
#include <QList>
#include <QStringList>
#include <functional>

enum class TYiZhuDanLeiXing;

class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class TMyDataModule;
class TmyUserSecurityData;

// What the panel decides without a screen: which prescription contents are offered, when the
// prescription prints at once, and whether a bag count is acceptable.
struct TYiZhuDaYinGuiZe {
    struct NeiRongXiang {
        QString text;
        TChuFangDaYinNeiRong neiRong;
    };
    static constexpr int kMoRenDaiShu = 3; // bags asked for first

    // The items of "----选择处方的打印内容----", in menu order.
    static const QList<NeiRongXiang> &ChuFangNeiRong();
    // Drugs, herbs and treatments: what a prescription of one kind of line prints.
    static TChuFangDaYinNeiRong QuanBu();
    // The order's kinds of lines ("单药", "组药", "草药", "诊疗") print at once when there is at
    // most one, or just single drugs and groups; otherwise the doctor chooses.
    static bool ZhiJieDaYin(const QStringList &kinds);
    // The refusal for a bag count; empty when the count is usable.
    static QString DaiShuCuoWu(qint64 bags);
};

// The panel's reads of its order; every value a parameter.
struct TYiZhuDaYinChaXun {
    TMyDataModule &dm;

    struct Tou {
        bool found = false;
        QString shiJian; // "yyyy-MM-dd HH:mm"
        QString yiZhuZhe;
        QString zhenDuan;
    };
    Tou YiZhuTou(qint64 yizhujilusn) const;
    // Whether the order waits in the backlog now.
    bool DaiBan(qint64 yizhujilusn) const;
    // The kinds among "单药", "组药", "草药", "诊疗" the order's lines have.
    QStringList FenLei(qint64 yizhujilusn) const;
    // The packets of the order's herbal prescription (its lines share them); 0 without herbs.
    int CaoYaoJiShu(qint64 yizhujilusn) const;
};

class TFrame_YiZhuDaYinJiShouFei : public QFrame {
    Q_OBJECT
public:
    // The charging commands on one order (0 one-click charge with stock issue, 1 without, 2
    // cancel its charge, 3 issue the stock of its bill, 4 print its bill). Charging installs it
    // at start-up, so this side does not link charging; without it the buttons stay disabled.
    using TShouFeiMingLing = std::function<void(QWidget *owner, const TmyUserSecurityData *usd,
                                                const TPatientData &pd, qint64 yizhujilusn, int mingling)>;
    static TShouFeiMingLing &ShouFeiLauncher();

    explicit TFrame_YiZhuDaYinJiShouFei(QWidget *parent = nullptr);

    // Binds the panel to an order (no user or sn < 1 detaches it) and shows its header.
    void AttachToData(const TmyUserSecurityData *usd, const TPatientData &pd, qint64 sn);
    qint64 YiZhuJiLuSN() const { return m_YiZhuJiLuSN; }

    // The commands of the buttons.
    void ShouFei(int mingling);
    // "打印处方单" (preview as the workstation's setting says) and "预览处方" (always a
    // preview): at once, or through the content menu when the order mixes kinds.
    void DaYinChuFang(bool yuLan);
    void DaYinChuFangNeiRong(TChuFangDaYinNeiRong neiRong, bool yuLan);
    void DaYinJianYaoKa();
    void DaYinYiZhuDan(TYiZhuDanLeiXing kind, int right);
    // Opens the designer of a category's template ("处方单", "中药煎药卡").
    void SheJiMuBan(const QString &leibie);

    QLabel *Label_YiZhuShiJian = nullptr;
    QLabel *Label_YiZhuZhe = nullptr;
    QLabel *Label_LinChuangZhenDuan = nullptr;
    QPushButton *Button_DaYinChuFang = nullptr;
    QPushButton *Button_YuLanChuFang = nullptr;
    QPushButton *Button_JianYaoKa = nullptr;
    QPushButton *Button_GuanBi = nullptr;
    QMenu *PopupMenu_ChuFangDaYinXiangMuXuanZe = nullptr;

signals:
    // "关闭": the panel hid itself.
    void GuanBi();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    bool bound() const { return m_pUSD && m_YiZhuJiLuSN > 0; }
    // Refuses printing while the order waits in the backlog; true when refused.
    bool daiBanJuJue() const;
    QPushButton *addButton(const char *name, const QString &text);
    void paiLie(int columns);
    int columnWidth() const;

    const TmyUserSecurityData *m_pUSD = nullptr;
    TPatientData m_CurrentPatientData;
    qint64 m_YiZhuJiLuSN = -1;
    bool m_menuYuLan = false; // the content menu was opened by "预览处方"
    QGridLayout *m_grid = nullptr;
    QGridLayout *m_headGrid = nullptr;
    QList<QLabel *> m_head; // caption, value, caption, value ...
    QList<QPushButton *> m_buttons; // in reading order
    int m_columns = 0;
};
