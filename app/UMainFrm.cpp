/*
 * Runs the program's main window: it signs the operator in, shows who and where they are, and
 * opens the module windows. The constructor builds one QAction per table entry into m_actions, and
 * the menus, tool bar and thumbnail settings then look their actions up there by name. It next
 * sends the sign-in message, whose listener connects the database, runs the login window and ends
 * in either afterSignIn or terminate; logging out sends the same message again. A triggered action
 * goes through runAction, which checks the operator's rights and hands over to a handler here or
 * to openWindow. In network mode a timer keeps asking the server for its time and reports in the
 * status bar when it goes away or comes back.
 */
#include "UMainFrm.h"

#include "ULoginFrm.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "UMain3DFrame.h"
#include "USuoLueTuStrip.h"
#include "UModuleWindows.h"
#include "core/SingleInstanceGuard.h"
#include "core/UGloMessage.h"
#include "core/UGlozqkCalendar.h"
#include "core/UIniCfgDataModule.h"
#include "core/UStyleDataModule.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "db/ClinicDatabase.h"
#include "SchemaUpgradeAtStart.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QScreen>
#include <QStackedLayout>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// Set as the constructor's first step, so code that runs during the sign-in can already reach the
// window through MainFrm(); it is null before that and after the window is destroyed.
TMainFrm *g_mainFrm = nullptr;
constexpr int KeyServer = 200;
constexpr int KeyDatabase = 203;
// Holds the opposite of what the menu shows: 1 means the thumbnails are hidden, 0 that they are
// shown.
constexpr int KeyThumbnailsHidden = 35;
constexpr int KeyThumbnailPlace = 36;
constexpr int HeartbeatMs = 60000;
// while the server is away the heartbeat looks for it this often
constexpr int HeartbeatRetryMs = 10000;
const char *const kNotAvailable = "该功能尚未提供";

// Actions that do their own work instead of opening a window.
// The skin actions by skin number.
const char *const kSkinActions[] = {"Action_PiFu_LvSe_DaZiTi", "Action_PiFu_XiTong",      "Action_PiFu_AnHui",
                                    "Action_PiFu_HeiSe_DaZiTi", "Action_PiFu_HeiSe_XiaoZiTi", "Action_PiFu_BaiSe"};

// The index in kSkinActions is also the number stored in the settings and given to QieHuanPiFu, so
// reordering the array would change what a stored number selects. "Action_PiFu_AnHui" gives 2; a
// name that is no skin action gives -1.
int skinNumberOf(const QString &name)
{
    for (int i = 0; i < 6; ++i)
        if (name == QLatin1String(kSkinActions[i]))
            return i;
    return -1;
}

// Tells buildActions which actions stay enabled without a window factory. The backup action is not
// among them although runAction treats it specially, because onBackup ends in openWindow and needs
// a factory.
bool isOwnHandler(const QString &name)
{
    static const QStringList own = {QStringLiteral("Action_ZhuXiaoDengLu"), QStringLiteral("Action_TuiChuRuanJian"),
                                    QStringLiteral("Action_XiuGaiWoDeDengLuMiMa"), QStringLiteral("Action_JinQiBingRen")};
    return own.contains(name) || skinNumberOf(name) >= 0;
}

// A picture file whose content is JPG or PNG, whatever its name says.
bool loadPicture(const QString &path, QPixmap &out)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    const QByteArray format = QImageReader::imageFormat(path).toUpper();
    if (format != "JPEG" && format != "JPG" && format != "PNG")
        return false;
    QPixmap p;
    if (!p.load(path))
        return false;
    // Written only after a complete load, so a caller can try a second path with the same pixmap
    // when the first one fails.
    out = p;
    return true;
}
} // namespace

TMainFrm *MainFrm()
{
    return g_mainFrm;
}

std::function<int(TLoginFrm &)> &TMainFrm::LoginRunner()
{
    // The caller gets a reference to the static function, so assigning to it replaces the way
    // login windows are run, both at the start and after a logout.
    static std::function<int(TLoginFrm &)> runner = [](TLoginFrm &dlg) { return dlg.ShowModal(); };
    return runner;
}

QString &TMainFrm::EmbeddedDatabaseFolder()
{
    static QString folder;
    return folder;
}

static QString embeddedFolder()
{
    // An empty folder stands for the program's own folder. The missing-file check, the schema
    // check and the connection all take the folder from here, so they look at the same database
    // file.
    const QString folder = TMainFrm::EmbeddedDatabaseFolder();
    return folder.isEmpty() ? TIniCfgDataModule::ProgramFolder() : folder;
}

std::function<void()> &TMainFrm::TerminateApplication()
{
    // The quit is posted to the event loop instead of being called directly. A sign-in can fail
    // inside the window's constructor, and QCoreApplication::quit does nothing while no event loop
    // is running.
    static std::function<void()> f = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    return f;
}

// The order matters: the labels, the strip and the timer exist before the sign-in message is sent,
// because afterSignIn fills the labels and terminate stops the timer. buildActions comes before
// the other builders, which take their actions from m_actions.
TMainFrm::TMainFrm(TmyUserSecurityData &usd, QWidget *AOwner, TLoginFrm *shownLogin)
    : GLO_ChuangKou_ZhuChuangKou(AOwner), m_pUSD(usd), m_shownLogin(shownLogin)
{
    g_mainFrm = this;
    setWindowTitle(QStringLiteral("daro系统"));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());

    auto *central = new QWidget(this);
    m_bodyLayout = new QBoxLayout(QBoxLayout::TopToBottom, central);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(central);
    auto *layout = new QVBoxLayout(m_content);
    // Stretch 1 gives the spare room to the content, while the thumbnail strip, added without a
    // stretch, keeps to the size it asks for.
    m_bodyLayout->addWidget(m_content, 1);
    m_strip = new TSuoLueTuStrip(central);
    m_bodyLayout->addWidget(m_strip);
    Text3D_JiGouMingCheng = new QLabel(central);
    Text3D_JiGouMingCheng->setObjectName(QStringLiteral("Text3D_JiGouMingCheng"));
    Text3D_JiGouMingCheng->setAlignment(Qt::AlignCenter);
    QFont tf = Text3D_JiGouMingCheng->font();
    tf.setPointSize(tf.pointSize() * 2);
    tf.setBold(true);
    Text3D_JiGouMingCheng->setFont(tf);
    layout->addWidget(Text3D_JiGouMingCheng);
    // the background fills the client area; the 3D navigation lies over it when switched on
    auto *stack = new QStackedLayout;
    stack->setStackingMode(QStackedLayout::StackAll);
    Image_BeiJing = new QLabel(central);
    Image_BeiJing->setObjectName(QStringLiteral("Image_BeiJing"));
    Image_BeiJing->setScaledContents(true);
    // Without the Ignored policy the label would ask for the size of its pixmap, and a large
    // background picture would force the window to grow.
    Image_BeiJing->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    Frame_Main3D1 = new TFrame_Main3D(central);
    // Stays hidden until afterSignIn has read the operator's setting for the 3D navigation.
    Frame_Main3D1->hide();
    stack->addWidget(Image_BeiJing);
    stack->addWidget(Frame_Main3D1);
    stack->setCurrentWidget(Frame_Main3D1); // the current one is raised: the 3D scene takes the clicks
    layout->addLayout(stack, 1);
    setCentralWidget(central);

    Label_OrganName = new QLabel(this);
    Label_StatusBar_UserName = new QLabel(this);
    Label_StatusBar_UserSN = new QLabel(this);
    Label_StatusBar_UserDept = new QLabel(this);
    Label_StatusBar_DBEngineDate = new QLabel(this);
    // the date's last character off the window's edge reads as cut
    Label_StatusBar_DBEngineDate->setContentsMargins(0, 0, 8, 0);
    statusBar()->addWidget(Label_OrganName);
    statusBar()->addWidget(Label_StatusBar_UserName);
    statusBar()->addWidget(Label_StatusBar_UserSN);
    statusBar()->addWidget(Label_StatusBar_UserDept, 1);
    statusBar()->addPermanentWidget(Label_StatusBar_DBEngineDate);
    Label_StatusBar_Connection = new QLabel(this);
    Label_StatusBar_Connection->setObjectName(QStringLiteral("Label_StatusBar_Connection"));
    Label_StatusBar_Connection->hide();
    statusBar()->addWidget(Label_StatusBar_Connection, 2);
    if (MyDataModule())
        connect(MyDataModule(), &TMyDataModule::Reconnected, this, [this] {
            // The connection can come back through a call made by some other window, not only
            // through the heartbeat. Clearing the count here keeps heartbeatAnswered from
            // announcing the same return a second time.
            m_heartbeatFailures = 0;
            // setInterval restarts a running timer with the new interval but does not start a
            // stopped one, so embedded mode stays without a heartbeat.
            Timer_TCP_XinTiaoBao->setInterval(HeartbeatMs);
            showReconnected();
        });

    Timer_TCP_XinTiaoBao = new QTimer(this);
    Timer_TCP_XinTiaoBao->setInterval(HeartbeatMs);
    connect(Timer_TCP_XinTiaoBao, &QTimer::timeout, this, &TMainFrm::Timer_TCP_XinTiaoBaoTimer);

    buildActions();
    buildThumbnailActions();
    buildMenus();
    buildToolBar();
    Frame_Main3D1->AttachActions([this](const QString &name) { return Action(name); });

    // Subscribed before the message below is sent, or the first sign-in would have no listener.
    // onLogout later sends the same message to this same subscription.
    m_loginmsglistener = TMessageManager::DefaultManager().SubscribeToMessage<TUserWM_DengLu_Message>(
        [this](QObject *, const TUserWM_DengLu_Message &) { LoginMessageListenerProc(); });
    // the sign-in runs now, before the window is first shown
    TUserWM_DengLu_Message::FaSongXiaoXi(this, 1);
    // Subscribed only after the first sign-in has ended, so window messages sent during it do not
    // reach the strip.
    m_suoluetu_msglistener = TMessageManager::DefaultManager().SubscribeToMessage<TUserWM_ZhuChuangKou_SuoLueTu>(
        [this](QObject *, const TUserWM_ZhuChuangKou_SuoLueTu &m) { SuoLueTuMessageListenerProc(m.m_BianHao, m.m_frm); });

    // m_signedIn is settled by now, since the sign-in message is handled before its sender
    // returns. After a failed or cancelled sign-in it is false and the timer stays off.
    if (m_signedIn && MyDataModule()->mode() == TMyDataModule::ConnectMode::Network)
        Timer_TCP_XinTiaoBao->start();
}

TMainFrm::~TMainFrm()
{
    Frame_Main3D1->SaveDataToConFig();
    // Both listeners capture this; left subscribed, the next message would call into a destroyed
    // window.
    TMessageManager::DefaultManager().Unsubscribe(m_loginmsglistener);
    TMessageManager::DefaultManager().Unsubscribe(m_suoluetu_msglistener);
    // An exception that leaves a destructor ends the program at once, so a failed disconnect is
    // swallowed.
    try {
        if (MyDataModule())
            MyDataModule()->Disconnect();
    } catch (...) {
        // a server that went away cannot be told goodbye
    }
    // The pointer is cleared only while it still names this window; if another main window has
    // replaced it, that one stays registered.
    if (g_mainFrm == this)
        g_mainFrm = nullptr;
}

// Ends the run without asking. m_closing makes closeEvent skip its question, and m_signedIn set to
// false keeps the constructor and onLogout from starting the heartbeat again once the sign-in
// message returns.
void TMainFrm::terminate()
{
    m_closing = true;
    m_signedIn = false;
    Timer_TCP_XinTiaoBao->stop();
    if (TerminateApplication())
        TerminateApplication()();
}

// Carries one sign-in from start to end: find or create the database file, bring the schema up to
// date, connect, run the login window. Each step that fails ends in terminate and a return, so
// afterSignIn runs only on an open connection with a login that returned mrOk. After a logout the
// connection is normally still open, and the steps before the login window are then skipped.
void TMainFrm::LoginMessageListenerProc()
{
    TMyDataModule *dm = MyDataModule();
    int result = GLO_ChuangKou_DuiHuaKuang::mrCancel;
    // the first sign-in of the run is the window already shown; it closes when this one ends
    const std::unique_ptr<TLoginFrm> shown(std::move(m_shownLogin));
    // the connection and the login window's own reads: a database that cannot be reached or
    // read is told with its reason, never left to end the program
    if (!dm->IsConnected() && !offerMissingDatabase()) {
        terminate();
        return;
    }
    // a database of an older schema is upgraded first, a newer one refused: the program never
    // works on a schema it was not made for
    if (!dm->IsConnected()
        && !EnsureCurrentSchema(this, TMyDataModule::connectionParams(*IniCfgDataModule, embeddedFolder()))) {
        terminate();
        return;
    }
    try {
        // The parameters are read from the settings again here, so a server chosen a moment ago in
        // offerMissingDatabase is the one connected to.
        if (!dm->IsConnected())
            dm->Connect(TMyDataModule::connectionParams(*IniCfgDataModule, embeddedFolder()));
        // The window shown at the start was built before there was a connection, so its data is
        // read now. Later sign-ins get a fresh dialog as a child of the main window.
        if (shown) {
            shown->DuQuShuJu();
            result = LoginRunner()(*shown);
        } else {
            TLoginFrm dlg(this, m_pUSD);
            result = LoginRunner()(dlg);
        }
    } catch (const std::exception &e) {
        // The error may have come from the login window after Connect had succeeded, so the
        // connection is closed in this branch too.
        dm->Disconnect();
        TzqkFunPack::MessageBox_Error(
            QStringLiteral("连接到主机数据库错误，返回错误信息是:\r\n%1").arg(TMyDataModule::UserErrorText(e)));
        // In network mode the cause may be a wrong server setting, so the settings dialog is
        // offered before leaving. The program still ends afterwards, and changed settings count
        // from the next start.
        if (TMyDataModule::installationMode(*IniCfgDataModule) == TMyDataModule::ConnectMode::Network
            && TLoginFrm::ServerSettingsDialog())
            TLoginFrm::ServerSettingsDialog()(this);
        terminate();
        return;
    }
    // This holds after a logout as well: cancelling the new login closes the program, it does not
    // return to the previous operator.
    if (result != GLO_ChuangKou_DuiHuaKuang::mrOk) {
        dm->Disconnect();
        terminate();
        return;
    }
    m_signedIn = true;
    afterSignIn();
}

// Fills in what depends on the operator or the institution. It runs after each successful sign-in,
// so whatever it shows must be set again or cleared, or the previous operator's details would
// remain.
void TMainFrm::afterSignIn()
{
    TMyDataModule *dm = MyDataModule();
    // the department upload and the e-voucher request name the signed-in operator
    THuNanYB::SheZhiDengLuYongHu(m_pUSD.UserName, m_pUSD.XiTongGuiZeCanShuRec.GLO_JIGOUDIANHUA,
                                 QString::number(m_pUSD.UserSN));
    const QString title = QString::fromUtf8(kApplicationTitle);
    Text3D_JiGouMingCheng->setText(
        dm->DBExecProc_LookupSingleton(QStringLiteral("SELECT JIGOUMINGCHENG FROM G_AC01 ORDER BY LIUSHUISN "
                                                      "FETCH FIRST 1 ROWS ONLY"),
                                       QStringLiteral("VARCHAR"))
            .asString());
    QString caption = title;
    // Only the file name of the database is shown, not its folder: D:/data/clinic.fdb appears as
    // clinic.fdb. In embedded mode this part of the title is left out.
    if (dm->mode() == TMyDataModule::ConnectMode::Network) {
        caption += QStringLiteral("  [连接的服务器主机: %1] [连接的核心数据文件: %2]")
                       .arg(IniCfgDataModule->ReadParamEntryString(KeyServer).asString().trimmed(),
                            QFileInfo(IniCfgDataModule->ReadParamEntryString(KeyDatabase).asString().trimmed()).fileName());
    }
    // the insurance identity of the institution, from the interface configuration row
    const fb::DataSet yb = dm->Query(QStringLiteral(
        "SELECT YBJK_DINGDIANJIGOUMINGCHENG, YBJK_JIGOUBIANMA FROM G_AC01_A2 FETCH FIRST 1 ROWS ONLY"));
    // With no configuration row the two captions still appear, each followed by nothing.
    caption += QStringLiteral("  定点机构名称:") + (yb.isEmpty() ? QString() : yb.value(0, 0).toString().trimmed())
        + QStringLiteral("  定点机构编号:") + (yb.isEmpty() ? QString() : yb.value(0, 1).toString().trimmed());
    setWindowTitle(caption);
    Label_OrganName->setText(title);

    Label_StatusBar_UserName->setText(QStringLiteral("登录员工:") + m_pUSD.UserName);
    Label_StatusBar_UserSN->setText(QStringLiteral("登录员工ID:") + QString::number(m_pUSD.UserSN));
    QString dept = m_pUSD.UserDeptName;
    // The room is added in brackets only when there is one, so the department never carries an
    // empty pair.
    if (!m_pUSD.ZhenDuanShi.isEmpty())
        dept += QStringLiteral(" [") + m_pUSD.ZhenDuanShi + QStringLiteral("]");
    Label_StatusBar_UserDept->setText(dept);
    // The date is only a display: if it cannot be read the label is emptied and the sign-in goes
    // on.
    try {
        const QDateTime now = dm->DBExecProc_GetDBServerDateTime();
        Label_StatusBar_DBEngineDate->setText(QStringLiteral("数据库时间:") + now.toString(QStringLiteral("yyyy-MM-dd"))
                                              + QLatin1Char(' ') + TGlozqkCalendar::StatusBarLunarText(now));
    } catch (const std::exception &) {
        Label_StatusBar_DBEngineDate->clear();
    }
    loadBackground();
    const bool nav3d = m_pUSD.XiTongGuiZeCanShuRec.LOCAL_ZHUJIEMIAN3DDAOHANG;
    Frame_Main3D1->setVisible(nav3d);
    Frame_Main3D1->setEnabled(nav3d);
    if (nav3d) {
        // A failure to fill the 3D navigation is reported but does not undo the sign-in; the menus
        // and the tool bar do not depend on it.
        try {
            Frame_Main3D1->AttachToData(m_pUSD);
        } catch (const std::exception &e) {
            TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        }
    }
    // the quick date menus count from the server's day, like every date of the business
    TzqkFunPack::SetTodayProvider([] {
        // The server is asked at each call, so the date moves on when the program runs past
        // midnight. If the server does not answer, the workstation's own date is used and the
        // caller still gets a day.
        try {
            return MyDataModule()->DBExecProc_GetDBServerDateTime().date();
        } catch (const std::exception &) {
            return QDate::currentDate();
        }
    });
}

// Returns true when the sign-in may go on and false when the program should end. In network mode
// it has nothing to check, because the database file is not on this machine. In embedded mode an
// existing file passes at once, and only a missing one brings up the question.
bool TMainFrm::offerMissingDatabase()
{
    if (TMyDataModule::installationMode(*IniCfgDataModule) != TMyDataModule::ConnectMode::Embedded)
        return true;
    const fb::ConnectParams params = TMyDataModule::connectionParams(*IniCfgDataModule, embeddedFolder());
    if (QFileInfo::exists(params.database))
        return true;
    // a first start, or a workstation whose database lives on the clinic's server
    const int answer = TzqkFunPack::MessageBox_ConfirmOrClose(
        QStringLiteral("没有找到本机数据库文件:\r\n%1\r\n\r\n"
                       "是: 在本机新建一个空的诊所数据库;\r\n"
                       "否: 连接诊所的数据库服务器(打开服务器连接设置);\r\n"
                       "取消: 退出程序。")
            .arg(QDir::toNativeSeparators(params.database)));
    if (answer == TzqkFunPack::mrNo) {
        if (TLoginFrm::ServerSettingsDialog())
            TLoginFrm::ServerSettingsDialog()(this);
        // The settings decide, not the way the dialog was closed: if the installation still reads
        // as embedded, there is still no database to open and the program ends.
        return TMyDataModule::installationMode(*IniCfgDataModule) == TMyDataModule::ConnectMode::Network;
    }
    if (answer != TzqkFunPack::mrYes)
        return false;
    QString name;
    // The name is taken over only on OK. An empty one is accepted, as the prompt says, while
    // leaving the prompt in another way creates no database.
    if (TzqkFunPack::InputQuery_Multi(QStringLiteral("新建诊所数据库"),
                                      {QStringLiteral("诊所名称(打印在各种单据上,建库后不能修改;可以留空以后由实施人员填写)")},
                                      {QString()}, [&](int mr, const QStringList &values) {
                                          if (mr == TzqkFunPack::mrOk)
                                              name = values.value(0).trimmed();
                                      })
        != TzqkFunPack::mrOk)
        return false;
    // Checked before anything is created, so a refused name leaves no file behind. 100 characters
    // pass, 101 do not.
    if (name.size() > 100) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("诊所名称不能超过100个字"));
        return false;
    }
    // A range from 0 to 0 shows a busy bar without a percentage, because the creation reports the
    // names of its steps but not how many there are.
    QProgressDialog progress(QStringLiteral("正在新建诊所数据库..."), QString(), 0, 0, this);
    progress.setWindowTitle(QStringLiteral("新建诊所数据库"));
    progress.setWindowModality(Qt::ApplicationModal);
    // QProgressDialog normally waits a few seconds before it appears; 0 removes that wait.
    progress.setMinimumDuration(0);
    progress.show();
    try {
        fb::setEmbeddedLockFolder(fb::defaultEmbeddedLockFolder());
        clinicdb::createClinicDatabase(
            params,
            [&progress](const QString &step) {
                progress.setLabelText(QStringLiteral("正在新建诊所数据库...\n%1").arg(step));
                // The creation runs on the window's own thread, so the new text is painted only if
                // events are processed here. User input is held back, or a click could start
                // something else in the middle of the creation.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            },
            name);
    } catch (const std::exception &e) {
        progress.close();
        TzqkFunPack::MessageBox_Error(
            QStringLiteral("新建诊所数据库失败:\r\n%1").arg(TMyDataModule::UserErrorText(e)));
        return false;
    }
    progress.close();
    TzqkFunPack::MessageBox_Information(
        QStringLiteral("诊所数据库已新建。请用\"系统管理员\"(密码为空)登录，登录后请立即设置密码。"));
    // The caller goes on with the schema check and the connection, just as for a file that was
    // there before.
    return true;
}

// Tries the picture from the settings first and bkimage.jpg in the program folder second. If
// neither loads, the label is left alone, so after a new sign-in the earlier picture stays.
void TMainFrm::loadBackground()
{
    QPixmap picture;
    if (loadPicture(m_pUSD.XiTongGuiZeCanShuRec.LOCAL_BEIJINGTUPIANLUJING.trimmed(), picture)
        || loadPicture(QDir(TIniCfgDataModule::ProgramFolder()).filePath(QStringLiteral("bkimage.jpg")), picture))
        Image_BeiJing->setPixmap(picture);
}

// One heartbeat: any answer from the server counts as alive, and the time it returns is not used.
// A skipped beat while the connection is busy counts neither as a success nor as a failure.
void TMainFrm::Timer_TCP_XinTiaoBaoTimer()
{
    TMyDataModule *dm = MyDataModule();
    // a call already waits on the server and shows its own notice
    if (!dm || dm->FDConnection_MainFireBird().isBusy())
        return;
    // nothing may leave a timer's slot: an error there would end the program and with it
    // everything typed in the open windows
    try {
        // a lost connection is opened again by the call itself once the server answers
        dm->DBExecProc_GetDBServerDateTime();
        heartbeatAnswered();
        return;
    } catch (const std::exception &e) {
        dm->FDConnection_MainFireBird().noteError(e);
    } catch (...) {
    }
    // Counts failures in a row, since an answer sets it back to 0. If each check fails quickly, a
    // server away for half a minute after the first failure brings the notice to about 4.
    ++m_heartbeatFailures;
    // the server stays away: say so, keep every window open, and look again sooner
    Label_StatusBar_Connection->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    Label_StatusBar_Connection->setText(
        QStringLiteral("无法连接数据库服务器(连续%1次检测失败)，正在等待恢复；已打开的窗口和未保存的内容保留，"
                       "恢复后即可继续存盘")
            .arg(m_heartbeatFailures));
    // the whole notice must read on a 1366-pixel screen: the operator's number and department
    // give way to it until the server is back
    Label_StatusBar_UserSN->hide();
    Label_StatusBar_UserDept->hide();
    Label_StatusBar_Connection->show();
    // Looking every 10 seconds instead of every 60 shortens the wait for the notice to clear;
    // heartbeatAnswered and the Reconnected handler put the longer interval back.
    Timer_TCP_XinTiaoBao->setInterval(HeartbeatRetryMs);
}

void TMainFrm::heartbeatAnswered()
{
    // Read before the count is cleared. If the Reconnected signal came during the call, its
    // handler has already set the count to 0 and shown the notice, so nothing is repeated here.
    const bool wasAway = m_heartbeatFailures > 0;
    m_heartbeatFailures = 0;
    Timer_TCP_XinTiaoBao->setInterval(HeartbeatMs);
    if (wasAway)
        showReconnected();
}

// Gives the user number and department their place back, which the failure notice had taken. The
// green text is not hidden again afterwards, so it carries the time to show which reconnection it
// means.
void TMainFrm::showReconnected()
{
    Label_StatusBar_UserSN->show();
    Label_StatusBar_UserDept->show();
    Label_StatusBar_Connection->setStyleSheet(QStringLiteral("color: #006000;"));
    Label_StatusBar_Connection->setText(QStringLiteral("已重新连接数据库服务器 (%1)")
                                            .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
    Label_StatusBar_Connection->show();
}

void TMainFrm::buildActions()
{
    for (const TActionDef &def : MainActionTable()) {
        auto *a = new QAction(def.caption, this);
        a->setObjectName(QString::fromLatin1(def.name));
        const QString name = a->objectName();
        // An entry with neither a handler here nor a window factory is still listed, but greyed
        // out with a tool tip that says why.
        const bool available = isOwnHandler(name) || static_cast<bool>(ModuleWindowFactory(name));
        a->setEnabled(available);
        if (!available)
            a->setToolTip(QString::fromUtf8(kNotAvailable));
        // The slot keeps a reference to the table entry, not a copy, so the table must live as
        // long as the action.
        connect(a, &QAction::triggered, this, [this, &def] { runAction(def); });
        m_actions.insert(name, a);
    }
    // the six skins are one radio group; the stored skin is checked
    auto *skins = new QActionGroup(this);
    const int current = TStyleDataModule::SkinSetting(IniCfgDataModule);
    for (int i = 0; i < 6; ++i) {
        // The result is used without a check, so each name in kSkinActions must also stand in
        // MainActionTable.
        QAction *a = m_actions.value(QString::fromLatin1(kSkinActions[i]));
        a->setCheckable(true);
        // setChecked does not emit triggered, so runAction is not called and the stored skin is
        // not written again. That is also why the skin has to be applied by hand after the loop.
        a->setChecked(i == current);
        skins->addAction(a);
    }
    if (StyleDataModule())
        StyleDataModule()->QieHuanPiFu(current);
}

void TMainFrm::addMenuEntries(QMenu *menu, const QVector<MenuEntry> &entries)
{
    // Qt menus do not show the tool tips of their entries by default, and the reason on a disabled
    // entry would go unseen.
    menu->setToolTipsVisible(true);
    for (const MenuEntry &e : entries) {
        switch (e.kind) {
        case MenuEntry::Separator:
            menu->addSeparator();
            break;
        case MenuEntry::Action:
            // A name that is not in m_actions leaves no entry behind; the menu simply goes on with
            // the next one.
            if (QAction *a = m_actions.value(QString::fromLatin1(e.text)))
                menu->addAction(a);
            break;
        case MenuEntry::SubMenu:
            // Submenus go through this same method, so they can be nested to whatever depth the
            // table has.
            addMenuEntries(menu->addMenu(QString::fromUtf8(e.text)), e.children);
            break;
        }
    }
}

void TMainFrm::buildMenus()
{
    for (const MenuEntry &top : MainMenuBar()) {
        QMenu *menu = menuBar()->addMenu(QString::fromUtf8(top.text));
        // The menu is recognised by its caption, so the text here and in MainMenuBar must change
        // together. Otherwise the menu would be built once from its table entries and not list the
        // open windows.
        if (QString::fromUtf8(top.text) == QStringLiteral("已开窗口")) {
            // built afresh each time it opens
            m_PopupMenu_YiKaiChuangKou = menu;
            connect(menu, &QMenu::aboutToShow, this, &TMainFrm::FillOpenWindowsMenu);
            continue;
        }
        addMenuEntries(menu, top.children);
    }
}

// Gives the thumbnail and open-window actions their work. buildActions disables entries without a
// handler or factory, so they are enabled here and lose the tool tip that calls them unavailable.
void TMainFrm::buildThumbnailActions()
{
    auto *shown = new QActionGroup(this);
    auto *places = new QActionGroup(this);
    const char *const shownNames[] = {"Action_SuoLueTu_XianShi", "Action_SuoLueTu_YinCang"};
    // The order is the stored position: 0 below, 1 left, 2 right. SheZhiSuoLueTuWeiZhi keeps the
    // same list and the same meaning.
    const char *const placeNames[] = {"Action_SuoLueTu_WeiZhi_XiaFang", "Action_SuoLueTu_WeiZhi_ZuoCe",
                                      "Action_SuoLueTu_WeiZhi_YouCe"};
    for (int i = 0; i < 2; ++i) {
        QAction *a = m_actions.value(QString::fromLatin1(shownNames[i]));
        a->setCheckable(true);
        a->setEnabled(true);
        a->setToolTip(QString());
        shown->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { setThumbnailsShown(i == 0); });
    }
    for (int i = 0; i < 3; ++i) {
        QAction *a = m_actions.value(QString::fromLatin1(placeNames[i]));
        a->setCheckable(true);
        a->setEnabled(true);
        a->setToolTip(QString());
        places->addAction(a);
        // The loop index is captured by value, so each action keeps its own position. Only a
        // choice by the user writes the setting; applying the stored position below does not.
        connect(a, &QAction::triggered, this, [this, i] {
            IniCfgDataModule->WriteParamEntryInteger(KeyThumbnailPlace, i);
            SheZhiSuoLueTuWeiZhi(i);
        });
    }
    // at creation the setting only decides which action carries the mark
    const bool hidden = IniCfgDataModule->ReadParamEntryInteger(KeyThumbnailsHidden).asInteger() != 0;
    m_actions.value(QString::fromLatin1(shownNames[hidden ? 1 : 0]))->setChecked(true);
    SheZhiSuoLueTuWeiZhi(IniCfgDataModule->ReadParamEntryInteger(KeyThumbnailPlace).asInteger());
    for (const char *name : {"Action_YiKaiChuangKou_QieHuan", "Action_YiKaiChuangKou_ZuiXiaoHuaSuoYou",
                             "Action_YiKaiChuangKou_HuiFuSuoYou"}) {
        QAction *a = m_actions.value(QString::fromLatin1(name));
        a->setEnabled(true);
        a->setToolTip(QString());
    }
    connect(m_actions.value(QStringLiteral("Action_YiKaiChuangKou_ZuiXiaoHuaSuoYou")), &QAction::triggered, this, [this] {
        // Dialogs and other windows that windowKindOf knows are minimised too, while restoring
        // brings back only module windows. The main window itself is left out of both.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible() && windowKindOf(w) != WindowKind::NotOurs)
                w->showMinimized();
    });
    connect(m_actions.value(QStringLiteral("Action_YiKaiChuangKou_HuiFuSuoYou")), &QAction::triggered, this, [this] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != this && windowKindOf(w) == WindowKind::ModuleWindow)
                w->showNormal();
    });
    connect(m_actions.value(QStringLiteral("Action_YiKaiChuangKou_QieHuan")), &QAction::triggered, this, [this] {
        auto *a = qobject_cast<QAction *>(sender());
        if (a && a->data().value<QWidget *>())
            bringWindowToFront(a->data().value<QWidget *>());
    });
}

// Stores the choice and applies it at once. The written flag is inverted: showing writes 0, hiding
// writes 1.
void TMainFrm::setThumbnailsShown(bool shown)
{
    IniCfgDataModule->WriteParamEntryInteger(KeyThumbnailsHidden, shown ? 0 : 1);
    m_strip->setVisible(shown);
}

void TMainFrm::SheZhiSuoLueTuWeiZhi(int position)
{
    // The strip decides whether the number is valid, and on a refusal the layout stays as it is.
    // The position is used as an array index below, so SetPosition must accept nothing outside 0
    // to 2.
    if (!m_strip->SetPosition(position))
        return;
    const char *const placeNames[] = {"Action_SuoLueTu_WeiZhi_XiaFang", "Action_SuoLueTu_WeiZhi_ZuoCe",
                                      "Action_SuoLueTu_WeiZhi_YouCe"};
    m_actions.value(QString::fromLatin1(placeNames[position]))->setChecked(true);
    // A box layout places its widgets in the order they were added, so both are taken out and
    // added again. removeWidget neither hides nor deletes them. For position 1 the strip goes in
    // before the content and lands on the left; for 0 and 2 it follows it.
    m_bodyLayout->removeWidget(m_strip);
    m_bodyLayout->removeWidget(m_content);
    m_bodyLayout->setDirection(position == 0 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (position == 1)
        m_bodyLayout->addWidget(m_strip);
    m_bodyLayout->addWidget(m_content, 1);
    if (position != 1)
        m_bodyLayout->addWidget(m_strip);
}

void TMainFrm::SuoLueTuMessageListenerProc(int bianhao, QWidget *frm)
{
    // The checked action is the state that counts here, so a change by the user takes effect with
    // the next message. The strip gets the message even when thumbnails are off, together with
    // that fact.
    const bool active = m_actions.value(QStringLiteral("Action_SuoLueTu_XianShi"))->isChecked();
    m_strip->HandleMessage(bianhao, frm, active);
    if (active)
        m_strip->setVisible(true);
}

void TMainFrm::FillOpenWindowsMenu()
{
    QMenu *menu = m_PopupMenu_YiKaiChuangKou;
    // clear deletes the window entries made for the last opening, since the menu owns them. The
    // two shared actions belong to the main window and survive, so they can be added again.
    menu->clear();
    menu->addAction(m_actions.value(QStringLiteral("Action_YiKaiChuangKou_HuiFuSuoYou")));
    menu->addSeparator();
    menu->addAction(m_actions.value(QStringLiteral("Action_YiKaiChuangKou_ZuiXiaoHuaSuoYou")));
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // Qt still counts a minimised window as visible, so it stays in the list and can be
        // brought back from here.
        if (windowKindOf(w) != WindowKind::ModuleWindow || !w->isVisible())
            continue;
        menu->addSeparator();
        QAction *item = menu->addAction(w->windowTitle());
        item->setData(QVariant::fromValue(w));
        // The window may be closed before its entry is chosen; the QPointer then turns null and
        // the click does nothing.
        QPointer<QWidget> target(w);
        connect(item, &QAction::triggered, this, [target] {
            if (target)
                bringWindowToFront(target);
        });
    }
}

void TMainFrm::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("主工具栏"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar_Main"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_PopupMenu_JinQiBingRen = new QMenu(this);
    m_PopupMenu_JinQiBingRen->setToolTipsVisible(true); // a disabled patient says why
    m_PopupMenu_WoDeCaiDan = new QMenu(this);
    auto addAction = [&](const char *name, const QString &text = QString()) {
        QAction *a = m_actions.value(QString::fromLatin1(name));
        QToolButton *b = new QToolButton(m_toolBar);
        b->setDefaultAction(a);
        // setDefaultAction takes over the action's own caption, so a shorter button text has to be
        // set after it.
        if (!text.isEmpty())
            b->setText(text);
        m_toolBar->addWidget(b);
        return b;
    };
    addAction("Action_ChuLiDaiBan");
    addAction("Action_GuaHaoDengJi");
    addAction("Action_MenZhenJiuZhen");
    QToolButton *recent = addAction("Action_JinQiBingRen");
    recent->setObjectName(QStringLiteral("SpeedButton_JinQiBingRen"));
    addAction("Action_KuCunYouXiaoQiDaoQiTiXing", QStringLiteral("库存到期提醒"));
    addAction("Action_WuPinRuKuDengJi");
    addAction("Action_DangQianKuCunChaXun");
    addAction("Action_HuaJiaShouFei");
    auto *mine = new QToolButton(m_toolBar);
    mine->setObjectName(QStringLiteral("SpeedButton_WoDeGongNengCaiDan"));
    mine->setText(QStringLiteral("我的功能菜单"));
    mine->setToolTip(QStringLiteral("显示自定义的我的菜单功能"));
    // The menu is read from the database at each click, so entries the operator has changed appear
    // without a new sign-in.
    connect(mine, &QToolButton::clicked, this, [this, mine] {
        FillMyMenu();
        m_PopupMenu_WoDeCaiDan->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(mine));
    });
    m_toolBar->addWidget(mine);
    addAction("Action_TuiChuRuanJian");
    // runAction also receives this trigger but opens nothing for it; the list is shown from here.
    // It pops up at the tool bar button even when the action was chosen elsewhere.
    connect(m_actions.value(QStringLiteral("Action_JinQiBingRen")), &QAction::triggered, this, [this, recent] {
        FillRecentPatientsMenu();
        m_PopupMenu_JinQiBingRen->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(recent));
    });
}

void TMainFrm::runAction(const TActionDef &def)
{
    // A right of 0 means that the action is open to all operators. Otherwise either the main or
    // the alternative right is enough, and a refusal names the main one.
    if (def.right && !m_pUSD.HasRight(def.right) && !(def.rightAlt && m_pUSD.HasRight(def.rightAlt))) {
        TzqkFunPack::MessageBox_Error(m_pUSD.NoPermitWarning(def.right));
        return;
    }
    const QString name = QString::fromLatin1(def.name);
    if (name == QLatin1String("Action_ZhuXiaoDengLu"))
        onLogout();
    else if (name == QLatin1String("Action_TuiChuRuanJian"))
        close();
    else if (name == QLatin1String("Action_XiuGaiWoDeDengLuMiMa"))
        onChangeOwnPassword();
    else if (name == QLatin1String("Action_ShuJuBeiFenYuHuiFu"))
        onBackup(def);
    else if (skinNumberOf(name) >= 0) {
        // The skin changes at once and is then stored under the key that buildActions reads at the
        // next start. The two modules are checked separately, so one can work without the other.
        if (StyleDataModule())
            StyleDataModule()->QieHuanPiFu(skinNumberOf(name));
        if (IniCfgDataModule)
            IniCfgDataModule->WriteParamEntryInteger(TStyleDataModule::SkinSettingKey, skinNumberOf(name));
    } else if (name != QLatin1String("Action_JinQiBingRen"))
        openWindow(def);
}

// Counts the program's visible windows apart from this one. Minimised windows are included, so one
// out of sight still holds back a backup or a logout.
int TMainFrm::openModuleWindowCount() const
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && windowKindOf(w) != WindowKind::NotOurs)
            ++n;
    return n;
}

void TMainFrm::onBackup(const TActionDef &def)
{
    // Only windows of this running program can be counted. Other workstations are merely mentioned
    // in the message, and closing them is left to the user.
    if (openModuleWindowCount() > 0) {
        TzqkFunPack::MessageBox_Error(
            QStringLiteral("请先关闭所有已打开的子窗口模块(网络版其他分机也需关闭软件)，再进入备份!"));
        return;
    }
    openWindow(def);
}

// Opens the window of an action according to its pattern: Single brings an existing window
// forward, Modal waits until the dialog is closed, and otherwise a new window is made each time. A
// factory may return null, and then nothing is opened or remembered.
void TMainFrm::openWindow(const TActionDef &def)
{
    const QString name = QString::fromLatin1(def.name);
    const TWindowFactory factory = ModuleWindowFactory(name);
    if (!factory)
        return;
    if (def.pattern == TOpenPattern::Single) {
        if (QWidget *open = m_singletons.value(name)) {
            bringWindowToFront(open);
            return;
        }
    }
    QWidget *w = factory(this, m_pUSD);
    if (!w)
        return;
    if (def.pattern == TOpenPattern::Modal) {
        if (auto *dlg = qobject_cast<QDialog *>(w)) {
            dlg->exec();
            // The dialog is deleted here once exec returns, so a factory for a modal window must
            // not set WA_DeleteOnClose, which would make exec delete it first.
            delete dlg;
        }
        return;
    }
    if (def.pattern == TOpenPattern::Single)
        m_singletons.insert(name, w);
    w->show();
    bringWindowToFront(w);
}

// Signs the operator out by running the sign-in again on the same connection. The message returns
// only after the login has ended, so m_signedIn then tells whether there is a new operator or the
// program is closing.
void TMainFrm::onLogout()
{
    if (openModuleWindowCount() > 0) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("请先关闭所有已打开的子窗口模块，再注销登录!"));
        return;
    }
    // The login window runs its own event loop, in which the timer would go on firing, so it is
    // stopped first.
    Timer_TCP_XinTiaoBao->stop();
    m_signedIn = false;
    TUserWM_DengLu_Message::FaSongXiaoXi(this, 1);
    if (m_signedIn && MyDataModule()->mode() == TMyDataModule::ConnectMode::Network)
        Timer_TCP_XinTiaoBao->start();
}

void TMainFrm::onChangeOwnPassword()
{
    QStringList values;
    // the current password first, so an unattended workstation cannot have its owner's
    // password changed by someone else
    const int mr = TzqkFunPack::InputQuery_Multi(
        QStringLiteral("输入"),
        {QStringLiteral("\x01当前密码"), QStringLiteral("\x01重置< %1 >的密码(8位以内)").arg(m_pUSD.UserName),
         QStringLiteral("\x01再次输入新密码")},
        {QString(), QString(), QString()}, [&](int, const QStringList &v) { values = v; });
    if (mr != TzqkFunPack::mrOk)
        return;
    // Checked against the value held in m_pUSD since the sign-in, so a wrong entry is refused
    // without asking the server.
    if (!TmyUserSecurityData::MiMa_HeYan(values.value(0).trimmed(), m_pUSD.PassWord)) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("当前密码不正确,密码未修改!"));
        return;
    }
    const QString text = values.value(1).trimmed();
    // the new password is masked: a slip of the finger would lock the operator out
    if (values.value(2).trimmed() != text) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("两次输入的新密码不一致,密码未修改!"));
        return;
    }
    // Measured after trimming, so spaces at either end do not count: eight characters with a space
    // before them pass, nine do not.
    if (text.size() > 8) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("密码不能超过8位,空格无效!"));
        return;
    }
    const QString stored = TmyUserSecurityData::MiMa_BianMa(text);
    // One empty value is passed for each field that gets nothing new. The password is the third
    // value after the operator number, so its place in the long argument list must not shift.
    const TValue E;
    if (MyDataModule()->CaoZuoYuan_XiuGai(m_pUSD, m_pUSD.UserSN, E, E, TValue(stored), E, E, E, E, E, E, E, E, E, E,
                                          E, E, E, E, E, E, E, E, E)) {
        // The copy in memory must follow the database, or a second change in the same session
        // would still ask for the old password.
        m_pUSD.PassWord = stored;
        TzqkFunPack::MessageBox_Information(QStringLiteral("密码修改成功,下次登录软件请使用新密码!"));
    } else {
        TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
    }
}

// Rebuilds the list of the 25 unlocked patients with the latest visits, newest first, each time it
// is opened. Each entry reads [visit day]-name(sex,age)-address.
void TMainFrm::FillRecentPatientsMenu()
{
    m_PopupMenu_JinQiBingRen->clear();
    const fb::DataSet ds = MyDataModule()->Query(QStringLiteral(
        "select AAC001,XB,AAC003,CSRQ,LXDZ_TXDZ,ZUIJINJIUZHENSHIJIAN from G_JCXXB WHERE (NOT ISLOCKED) "
        "ORDER BY ZUIJINJIUZHENSHIJIAN DESC FETCH FIRST 25 ROWS ONLY"));
    for (int r = 0; r < ds.rowCount(); ++r) {
        const QDateTime birth = ds.value(r, "CSRQ").toDateTime();
        const QString text = QStringLiteral("[%1]-%2(%3,%4)-%5")
                                 .arg(ds.value(r, "ZUIJINJIUZHENSHIJIAN").toDateTime().toString(QStringLiteral("yyyy-MM-dd")),
                                      ds.value(r, "AAC003").toString().trimmed(), ds.value(r, "XB").toString().trimmed(),
                                      TzqkFunPack::zqkConvertBirthdayToAge(birth.date()),
                                      ds.value(r, "LXDZ_TXDZ").toString().trimmed());
        QAction *a = m_PopupMenu_JinQiBingRen->addAction(text);
        a->setData(ds.value(r, "AAC001"));
        // Copied out of the row because the data set is gone by the time an entry is clicked.
        const qint64 patient = ds.value(r, "AAC001").toLongLong();
        const TPatientWindowFactory workbench = PatientWorkbenchFactory();
        // Without a workbench the patients are still listed, but greyed out and with the reason in
        // the tool tip.
        a->setEnabled(static_cast<bool>(workbench));
        if (!workbench)
            a->setToolTip(QString::fromUtf8(kNotAvailable));
        connect(a, &QAction::triggered, this, [this, patient, workbench] {
            if (QWidget *w = workbench(this, m_pUSD, patient)) {
                w->show();
                bringWindowToFront(w);
            }
        });
    }
}

// Builds the operator's own menu, with the entry for managing it always on top. A row becomes a
// shortcut to a document, a separator or a program action, tested in that order, so a row with
// both flags set counts as a shortcut.
void TMainFrm::FillMyMenu()
{
    m_PopupMenu_WoDeCaiDan->clear();
    m_PopupMenu_WoDeCaiDan->addAction(m_actions.value(QStringLiteral("Action_WoDeGongNengCaiDanGuanHu")));
    m_PopupMenu_WoDeCaiDan->addSeparator()->setEnabled(false);
    const fb::DataSet ds = MyDataModule()->Query(
        QStringLiteral("SELECT R_GUID, R_LASTMODIFYTIME, MINGXIJILUSN, USERSN, EXE_ACTIONNAME, SHUNXUHAO, "
                       " SHIFOUFENGEFUHAO ,SHIFOUKUAIJIEFANGSHI FROM G_GERENDINGZHI_A6 WHERE KAIFABAO=1 AND USERSN = :USERSN "
                       "ORDER BY SHUNXUHAO ASC "),
        {{"USERSN", m_pUSD.UserSN}});
    for (int r = 0; r < ds.rowCount(); ++r) {
        const QString target = ds.value(r, "EXE_ACTIONNAME").toString().trimmed();
        if (ds.value(r, "SHIFOUKUAIJIEFANGSHI").toBool()) {
            QAction *a = m_PopupMenu_WoDeCaiDan->addAction(QStringLiteral("<快捷>") + QFileInfo(target).fileName()
                                                           + QStringLiteral("  [ ") + target + QStringLiteral(" ]"));
            connect(a, &QAction::triggered, this, [target] {
                // Checked at the click, not while the menu is filled, because the document may be
                // moved in between; a missing one is still listed and explained when chosen.
                if (!QFileInfo::exists(target)) {
                    TzqkFunPack::MessageBox_Error(
                        QStringLiteral("你设置的快捷方式出现错误: %1 \r\n找不到这个文档,可能没有访问权限或者文档被移动到了其他位置!")
                            .arg(target));
                    return;
                }
                if (!TzqkFunPack::Desktop_ShellExecute(QStringLiteral("open"), target, QString(), QFileInfo(target).absolutePath()))
                    TzqkFunPack::MessageBox_Error(QStringLiteral("打开你设置的快捷方式发生错误: %1").arg(target));
            });
        } else if (ds.value(r, "SHIFOUFENGEFUHAO").toBool()) {
            m_PopupMenu_WoDeCaiDan->addSeparator()->setEnabled(false);
        } else if (QAction *a = m_actions.value(target)) {
            // The shared action itself is added, so its enabled state and the rights check in
            // runAction hold here as well. A stored name that matches no action is left out.
            m_PopupMenu_WoDeCaiDan->addAction(a);
        }
    }
}

void TMainFrm::closeEvent(QCloseEvent *event)
{
    // The question is skipped when terminate has already decided that the program ends, for
    // example after a cancelled login.
    if (!m_closing) {
        // Starts as false, so closing the question without a clear yes keeps the window open.
        bool yes = false;
        TzqkFunPack::MessageBox_Confirm(QStringLiteral("确认退出软件吗?"),
                                        [&](int mr) { yes = mr == TzqkFunPack::mrYes; });
        if (!yes) {
            event->ignore();
            return;
        }
        // Remembered so that a further close event during the shutdown does not ask again.
        m_closing = true;
    }
    Timer_TCP_XinTiaoBao->stop();
    event->accept();
}
