#pragma once
// The workbench's log list: every outpatient log of the patient in hand with the text of the
// selected one, and the place where logs are started, changed, cloned, signed, unsigned,
// pushed to the backlog, deleted and printed. It reloads when a writing window saves a log of
// its patient.

#include "UFrame_BingRen.h"

#include <QDateTime>

class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class TCheckColumnModel;

// One row of the list as the actions need it.
struct TMenZhenRiZhiLieBiaoHang {
    qint64 sn = -1;
    qint64 shuXieZheSN = -1;
    QString shuXieZhe;       // trimmed writer name
    QString menZhenShiJian;  // "yyyy-MM-dd HH:mm"
    QString zhenDuan;        // trimmed diagnosis
    QString zhuSu;           // trimmed chief complaint
    bool zhongYi = false;
    bool daiBan = false;
};

class TFrame_MenZhenRiZhi : public TFrame_BingRen {
    Q_OBJECT
public:
    explicit TFrame_MenZhenRiZhi(QWidget *parent = nullptr);
    ~TFrame_MenZhenRiZhi() override;

    void AttachToData(TmyUserSecurityData &usd, const TPatientData &pd) override;

    // The list's actions on the current row (the grid's popup menu and the write popup).
    void ShuaXin(qint64 selectSn = -1);
    void ShenQian();
    void CheXiaoShenQian();
    void TuiSongDaiBan();
    void DaYin();
    void XiuGai();
    void ShanChu();
    void ShuXie(bool zhongYi);
    void KeLong();

    QTableView *Grid() const { return Grid_MZRZ; }
    // Asks the AI assistant `question` about the selected log (the items of the "AI" submenu).
    void AIWenTi(const QString &question);
    QPlainTextEdit *Memo() const { return Memo_MZRZ_NeiRong; }
    int RowCount() const;
    bool SelectLog(qint64 sn);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool currentRow(TMenZhenRiZhiLieBiaoHang &row) const;
    bool hasRight(int right) const;
    bool isSigned(qint64 sn) const;
    QString timeAndDiagnosis(const TMenZhenRiZhiLieBiaoHang &row) const;
    void showCurrent();
    QMenu *buildGridMenu();

    TCheckColumnModel *m_model = nullptr;
    QTableView *Grid_MZRZ = nullptr;
    QPlainTextEdit *Memo_MZRZ_NeiRong = nullptr;
    QPushButton *Button_XieRiZhi = nullptr;
    QPushButton *Button_GuanHu = nullptr;
    QMenu *PopupMenu_Grid = nullptr;
    QMenu *PopupMenu_XieRiZhi = nullptr;
    int m_ShuXinLieBiao_Listener = 0;
};
