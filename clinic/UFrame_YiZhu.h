#pragma once
// The workbench's order list: every outpatient order of the patient in hand with the lines of
// the selected one, and the place where orders are started, cloned, viewed, changed, pushed to
// the backlog, deleted, printed and kept as a proven recipe or a favourite. It reloads when a
// writing window saves an order of its patient.

#include "UFrame_BingRen.h"
#include "core/UGlobalDefine.h"
#include "UFrame_YiZhuDaYinJiShouFei.h"
#include "UYiZhuLieBiaoGuiZe.h"

#include <functional>

enum class TYiZhuDanLeiXing;

class QFrame;
class QMenu;
class QPushButton;
class QTableView;
class TCheckColumnModel;

class TFrame_YiZhu : public TFrame_BingRen {
    Q_OBJECT
public:
    // The charging commands of the print-and-charge panel; charging installs them at start-up.
    using TShouFeiMingLing = TFrame_YiZhuDaYinJiShouFei::TShouFeiMingLing;
    static TShouFeiMingLing &ShouFeiLauncher() { return TFrame_YiZhuDaYinJiShouFei::ShouFeiLauncher(); }

    explicit TFrame_YiZhu(QWidget *parent = nullptr);
    ~TFrame_YiZhu() override;

    void AttachToData(TmyUserSecurityData &usd, const TPatientData &pd) override;

    // The commands of the two menus, on the current order.
    void ShuaXin(qint64 selectSn = -1);
    void XinKai();
    void KeLong(bool yuanJia);
    void ChaKan();
    void TuiSongDaiBan();
    void XiuGai();
    void ShanChu();
    void DaYinJiShouFei(bool show);
    void ShouCangYanFang();
    void ShouCangZhengDan();
    void DaYinChuFang();
    // Opens the sheet dialog of `kind` on the current order, under its print right.
    void DaYinYiZhuDan(TYiZhuDanLeiXing kind, int right);
    // Asks the AI assistant `question` about the given sections of the current order's
    // prescription (the items of the "AI" submenu); an order without such lines asks nothing.
    void AIWenTi(TChuFangDaYinNeiRong sections, const QString &question);

    QTableView *Grid() const { return StringGrid_YZ; }
    QTableView *LinesGrid() const { return StringGrid_YZMX; }
    TFrame_YiZhuDaYinJiShouFei *DaYinJiShouFeiFrame() const { return Frame_YiZhuDaYinJiShouFei1; }
    QMenu *GuanHuMenu() const { return PopupMenu_GuanHu; }
    QMenu *KaiYiZhuMenu() const { return PopupMenu_KaiYiZhu; }
    int RowCount() const;
    int LineCount() const;
    bool SelectOrder(qint64 sn);
    qint64 CurrentOrder() const;

signals:
    // The print-and-charge panel came into view (the host makes room for it).
    void DaYinJiShouFeiShown();

private:
    bool currentRow(TYiZhuLieBiaoHang &row) const;
    bool allowed(TYiZhuMingLing mingling, const TYiZhuLieBiaoHang *row) const;
    bool readFreshState(TYiZhuLieBiaoHang &row) const;
    void showLines();
    QMenu *buildGuanHuMenu();
    void configureGrid(QTableView *grid, const QList<QPair<QString, QString>> &shown);
    bool askNameAndCategory(const QString &caption, const QStringList &prompts, const QString &emptyText,
                            QString &name, QString &category) const;

    TCheckColumnModel *m_model = nullptr;
    TCheckColumnModel *m_lines = nullptr;
    QTableView *StringGrid_YZ = nullptr;
    QTableView *StringGrid_YZMX = nullptr;
    QPushButton *Button_KaiYiZhu = nullptr;
    QPushButton *Button_YiZhuGuanLi = nullptr;
    TFrame_YiZhuDaYinJiShouFei *Frame_YiZhuDaYinJiShouFei1 = nullptr;
    QMenu *PopupMenu_GuanHu = nullptr;
    QMenu *PopupMenu_KaiYiZhu = nullptr;
    int m_ShuXinLieBiao_Listener = 0;
};
