#pragma once
// The sign-in dialog: pick a portrait, type the password, sign in. Modal result 1 means an
// operator is signed in and the operator object holds identity, rights and rules.

#include "core/UGlo_ChuangKouJiLei.h"

#include <QPointer>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QTimer;
class TmyUserSecurityData;

// The program's data version; a database of another version refuses every sign-in.
inline constexpr int kProgramDataV1 = 0;
inline constexpr int kProgramDataV2 = 983;

class TLoginFrm : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    TLoginFrm(QWidget *AOwner, TmyUserSecurityData &usd);
    ~TLoginFrm() override;

    // The first sign-in of a run: the window is built and drawn on the screen before the
    // database is opened; DuQuShuJu fills it once the connection is there. Until then nothing
    // can be signed in.
    static TLoginFrm *XianXianShi(TmyUserSecurityData &usd);
    // Reads the operators, the system information and the state of rights control, and
    // offers the server settings when they are there to open.
    void DuQuShuJu();
    bool YiDuQuShuJu() const { return m_loaded; }

    // Loads the operators that may sign in.
    void JiaZaiYuanGongLieBiao();
    // Chooses (or, when it is the chosen one, un-chooses) an operator as a click would.
    void ChooseOperator(qint64 usersn);
    void Button_LoginClick();
    // After repeated failures the sign-in button stays disabled and counts down the wait of
    // the chosen operator; a timer calls this every second while a wait runs.
    void RefreshSignInWait();

    // Opens the server settings; set by the area that builds that dialog.
    static std::function<void(QWidget *)> &ServerSettingsDialog();
    // Opens the back-office database console for the operator signed in at its entry; set by
    // the area that builds it.
    static std::function<void(QWidget *, const TmyUserSecurityData &)> &DatabaseConsole();

    // The password check of every sign-in: the operator may sign in (not locked, operator role)
    // and `typed` matches his stored password. Counts failures and successes with the sign-in
    // throttle; while the operator must wait, `wait` is set and nothing is checked.
    enum class THeYan { TongGuo, DengDai, ShiBai };
    static THeYan HeYanMiMa(qint64 usersn, const QString &typed, QString &stored, int &wait);
    // The console entry: asks an operator's name and password ("DBA"), checks them as a sign-in
    // does and opens the console only for an operator holding its right. Refusals say why.
    void openConsole();

    QListWidget *m_ListBox_User = nullptr;
    QLineEdit *m_Edit_Name = nullptr;
    QLineEdit *m_Edit_UserSN = nullptr;
    QLineEdit *m_Edit_Password = nullptr;
    QPushButton *Button_Login = nullptr;
    QPushButton *Button_Cancel = nullptr;
    QLabel *Label_AppVersion = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label_WangLuoBanSheZhi = nullptr;
    // The same server settings from the workstation panel, for an installation without a server yet.
    QPushButton *Button_FuWuQiSheZhi = nullptr;
    QLabel *Label_SystemInfomation = nullptr;
    QLabel *Label_RightsEnabled = nullptr;
    QFrame *CalloutRectangle_XuanRanFangShi = nullptr;
    QRadioButton *m_Renderer[3] = {nullptr, nullptr, nullptr};
    QCheckBox *m_CheckBox_DX9 = nullptr;
    QCheckBox *m_CheckBox_SoftwareDX = nullptr;

protected:
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void paintEvent(QPaintEvent *event) override;

private:
    enum class TKaiShi { LiJiDuQu, XianXianShi };
    TLoginFrm(QWidget *AOwner, TmyUserSecurityData &usd, TKaiShi how);
    void refreshServerLinks();
    void buildUi();
    void loadRenderingPanel();
    void storeRenderingPanel();
    void fillSystemInformation();
    void setChosen(bool chosen);
    void openServerSettings();

    TmyUserSecurityData &m_usd;
    bool m_chosen = false;
    bool m_loaded = false;
    bool m_painted = false;
    QTimer *m_waitTimer = nullptr;
};
