#pragma once
// The main window: signs the operator in through the login message, shows who is signed in
// and where the data lives, watches a network database, and opens every module window from
// its action list under the action's right.

#include "core/UGlo_ChuangKouJiLei.h"
#include "UMainFrm_ActionTable.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QBoxLayout;
class TLoginFrm;
class TSuoLueTuStrip;
class TFrame_Main3D;
class TmyUserSecurityData;

class TMainFrm : public GLO_ChuangKou_ZhuChuangKou {
    Q_OBJECT
public:
    // `shownLogin`, when given, is the sign-in window already on the screen: the first sign-in
    // runs in it (the main window takes it over).
    TMainFrm(TmyUserSecurityData &usd, QWidget *AOwner = nullptr, TLoginFrm *shownLogin = nullptr);
    ~TMainFrm() override;

    // How the login dialog is run (modal by default); tests answer it in place of a person.
    static std::function<int(TLoginFrm &)> &LoginRunner();
    // Starts the end of the program (the application is told to quit).
    static std::function<void()> &TerminateApplication();
    // Where the embedded database file lives (empty: beside the program).
    static QString &EmbeddedDatabaseFolder();
    // Ends the program without asking (after a restore, whose own message says it ends).
    void EndProgram() { terminate(); }

    QAction *Action(const QString &name) const { return m_actions.value(name); }
    bool IsSignedIn() const { return m_signedIn; }
    // The open module window of a single-instance action, if any.
    QWidget *OpenWindow(const QString &actionName) const { return m_singletons.value(actionName); }

    // The heartbeat's tick (every 60 s in network mode).
    void Timer_TCP_XinTiaoBaoTimer();
    int HeartbeatFailures() const { return m_heartbeatFailures; }
    QTimer *HeartbeatTimer() const { return Timer_TCP_XinTiaoBao; }

    QMenu *RecentPatientsMenu() const { return m_PopupMenu_JinQiBingRen; }
    QMenu *MyMenu() const { return m_PopupMenu_WoDeCaiDan; }
    void FillRecentPatientsMenu();
    void FillMyMenu();

    // Thumbnails and the open-windows menu.
    void SuoLueTuMessageListenerProc(int bianhao, QWidget *frm);
    void SheZhiSuoLueTuWeiZhi(int position);
    TSuoLueTuStrip *SuoLueTuStrip() const { return m_strip; }
    QMenu *OpenWindowsMenu() const { return m_PopupMenu_YiKaiChuangKou; }
    void FillOpenWindowsMenu();

    QLabel *Label_OrganName = nullptr;
    QLabel *Label_StatusBar_UserName = nullptr;
    QLabel *Label_StatusBar_UserSN = nullptr;
    QLabel *Label_StatusBar_UserDept = nullptr;
    QLabel *Label_StatusBar_DBEngineDate = nullptr;
    // what the heartbeat found: the server away, or the connection taken up again
    QLabel *Label_StatusBar_Connection = nullptr;
    QLabel *Image_BeiJing = nullptr;
    QLabel *Text3D_JiGouMingCheng = nullptr;
    TFrame_Main3D *Frame_Main3D1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void heartbeatAnswered();
    // No embedded database file and no server: offers to create the database or to open the
    // server settings; false when the person chose neither.
    bool offerMissingDatabase();
    void showReconnected();
    void LoginMessageListenerProc();
    void buildActions();
    void buildMenus();
    void buildToolBar();
    void addMenuEntries(QMenu *menu, const QVector<MenuEntry> &entries);
    void runAction(const TActionDef &def);
    void openWindow(const TActionDef &def);
    void afterSignIn();
    void loadBackground();
    void terminate();
    void onLogout();
    void onChangeOwnPassword();
    void onBackup(const TActionDef &def);
    int openModuleWindowCount() const;

    TmyUserSecurityData &m_pUSD;
    void buildThumbnailActions();
    void setThumbnailsShown(bool shown);

    int m_loginmsglistener = 0;
    int m_suoluetu_msglistener = 0;
    TSuoLueTuStrip *m_strip = nullptr;
    QBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_content = nullptr;
    QMenu *m_PopupMenu_YiKaiChuangKou = nullptr;
    bool m_signedIn = false;
    std::unique_ptr<TLoginFrm> m_shownLogin;
    bool m_closing = false;
    int m_heartbeatFailures = 0;
    QTimer *Timer_TCP_XinTiaoBao = nullptr;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QPointer<QWidget>> m_singletons;
    QMenu *m_PopupMenu_JinQiBingRen = nullptr;
    QMenu *m_PopupMenu_WoDeCaiDan = nullptr;
    QToolBar *m_toolBar = nullptr;
};

TMainFrm *MainFrm();
