#include "UMainFrm.h"

#include "core/SingleInstanceGuard.h"
#include "core/UGloMessage.h"
#include "core/UIniCfgDataModule.h"
#include "data/UMainDataModule.h"

#include <QApplication>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

static TMainFrm *g_mainFrm = nullptr;

TMainFrm *MainFrm()
{
    return g_mainFrm;
}

TMainFrm::TMainFrm(QWidget *AOwner) : GLO_ChuangKou_ZhuChuangKou(AOwner)
{
    g_mainFrm = this;
    setWindowTitle(QString::fromUtf8(kApplicationTitle));
    m_statusDb = new QLabel(this);
    m_statusDate = new QLabel(this);
    statusBar()->addWidget(m_statusDb, 1);
    statusBar()->addPermanentWidget(m_statusDate);

    m_loginmsglistener = TMessageManager::DefaultManager().SubscribeToMessage<TUserWM_DengLu_Message>(
        [this](QObject *, const TUserWM_DengLu_Message &) { OnLoginMessage(); });
    // sign-in runs inside the creation, before the window is first shown
    TUserWM_DengLu_Message::FaSongXiaoXi(this, 1);
}

TMainFrm::~TMainFrm()
{
    TMessageManager::DefaultManager().Unsubscribe(m_loginmsglistener);
    if (g_mainFrm == this)
        g_mainFrm = nullptr;
}

bool TMainFrm::ConnectDatabase()
{
    TMyDataModule *dm = MyDataModule();
    TIniCfgDataModule *ini = IniCfgDataModule;
    try {
        dm->Connect(TMyDataModule::connectionParams(*ini, TIniCfgDataModule::ProgramFolder()));
        return true;
    } catch (const std::exception &e) {
        QMessageBox::critical(this, QString::fromUtf8(kApplicationTitle),
                              QStringLiteral("连接数据库失败:\n%1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

void TMainFrm::OnLoginMessage()
{
    if (!ConnectDatabase()) {
        // nothing can be done without the database: end the program once the loop runs
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return;
    }
    RefreshStatusBar();
}

void TMainFrm::RefreshStatusBar()
{
    TMyDataModule *dm = MyDataModule();
    const bool network = dm->mode() == TMyDataModule::ConnectMode::Network;
    m_statusDb->setText(network ? QStringLiteral("网络数据库: %1").arg(dm->FDConnection_MainFireBird().params().target())
                                : QStringLiteral("本机数据库"));
    try {
        m_statusDate->setText(dm->DBExecProc_GetDBServerDateTime().toString(QStringLiteral("yyyy-MM-dd")));
    } catch (const std::exception &) {
        m_statusDate->clear();
    }
}
