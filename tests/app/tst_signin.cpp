// Sign-in and the main window, as a person would use them, on a fresh database.
#include "tests/support/AdminSignIn.h"
#include "app/UDBServerConnectConfigFrm.h"
#include "app/ULoginFrm.h"
#include <QPushButton>
#include "app/UMain3DFrame.h"
#include "app/UMainFrm.h"
#include "app/UModuleWindows.h"
#include "core/UIniCfgDataModule.h"
#include "core/UMessageBoxRecorder.h"
#include "core/USignInThrottle.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "db/SchemaUpgrade.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "tests/support/StoredPassword.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/AppFixture.h"

#include <QAction>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QDir>
#include <QPointer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <openssl/evp.h>

namespace {
// A module window that a test can count.
class TTestModuleWindow : public GLO_ChuangKou_DuoKaiChuangKou {
public:
    using GLO_ChuangKou_DuoKaiChuangKou::GLO_ChuangKou_DuoKaiChuangKou;
    static int created;
};
int TTestModuleWindow::created = 0;
} // namespace

class TestSignIn : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    int terminations = 0;

    // What a start-up case changes of the program's start: the database folder and the
    // server settings hook.
    struct RestoreStartSettings {
        ~RestoreStartSettings()
        {
            TMainFrm::EmbeddedDatabaseFolder().clear();
            TLoginFrm::ServerSettingsDialog() = nullptr;
        }
    };

    qint64 addOperator(const QString &name, const QString &stored, bool locked, bool loginRole)
    {
        const qint64 sn = dm->DBExecProc_GetSequenceValue("SEQ_G_AE01_A1_USERSN");
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, USERSEX, USERPASSWORD, DEPTSN, ISLOCKED, ISOPERATORROLE) "
                    "VALUES (:SN, :N, '男', :P, 1, :L, :R)",
                    {{"SN", sn}, {"N", name}, {"P", stored}, {"L", locked}, {"R", loginRole}});
        return sn;
    }
    static QString legacy(const QString &plain, int mask)
    {
        QByteArray b = plain.toUtf8();
        for (char &c : b)
            c = static_cast<char>(c ^ mask);
        return QString::fromLatin1(b.toBase64());
    }

private slots:
    void init()
    {
        openApp();
        terminations = 0;
        TMainFrm::TerminateApplication() = [this] { ++terminations; };
        UserSecurityData() = TmyUserSecurityData();
        SignInThrottle() = TSignInThrottle();
    }
    void cleanup()
    {
        TMainFrm::LoginRunner() = [](TLoginFrm &dlg) { return dlg.ShowModal(); };
        closeApp();
    }

    void signIn_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("loginRole");
        QTest::addColumn<bool>("accepted");
        const QString hash = testsupport::StoredPassword("abc123");
        QTest::newRow("right password") << hash << " abc123 " << false << true << true;
        QTest::newRow("wrong password") << hash << "abc124" << false << true << false;
        QTest::newRow("empty password stored empty") << QString() << "" << false << true << true;
        QTest::newRow("something typed, empty stored") << QString() << "x" << false << true << false;
        QTest::newRow("legacy form") << legacy("pw9", 0x33) << "pw9" << false << true << true;
        QTest::newRow("locked operator") << hash << "abc123" << true << true << false;
        QTest::newRow("no login role") << hash << "abc123" << false << false << false;
    }
    void signIn()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, locked);
        QFETCH(bool, loginRole);
        QFETCH(bool, accepted);
        ini->WriteParamEntryInteger(TmyUserSecurityData::LegacyMaskSetting, 0x33);
        const qint64 sn = addOperator(QStringLiteral("测试员"), stored, locked, loginRole);
        TMessageBoxRecorder boxes;
        TmyUserSecurityData usd;
        TLoginFrm dlg(nullptr, usd);
        dlg.ChooseOperator(sn);
        // locked operators and those without the login role are not even listed
        QCOMPARE(dlg.m_Edit_UserSN->text() == QString::number(sn), !locked && loginRole);
        dlg.m_Edit_UserSN->setText(QString::number(sn)); // as if it had been listed
        QTest::keyClicks(dlg.m_Edit_Password, typed);
        QTest::mouseClick(dlg.Button_Login, Qt::LeftButton);
        QCOMPARE(dlg.result() == GLO_ChuangKou_DuiHuaKuang::mrOk, accepted);
        if (accepted) {
            QCOMPARE(usd.UserSN, sn);
            QCOMPARE(usd.UserName, QStringLiteral("测试员"));
            // a legacy password is replaced by its hash at this sign-in
            const QString now = dm->DBExecProc_LookupSingleton("SELECT USERPASSWORD FROM G_AE01_A1 WHERE USERSN = :S",
                                                               "VARCHAR", {{"S", sn}})
                                    .asString();
            QVERIFY(!TmyUserSecurityData::MiMa_ShiJiuGeShi(now));
            QVERIFY(TmyUserSecurityData::MiMa_HeYan(typed.trimmed(), now));
        } else {
            QCOMPARE(boxes.lastBalloon(), QStringLiteral("登录失败,可能输入密码错误或账号登录权限被关闭!"));
            QCOMPARE(usd.UserSN, -1);
        }
    }

    // A hash of fewer rounds than today's is replaced at the next sign-in.
    void earlierHashIsRenewedAtSignIn()
    {
        QByteArray salt(16, 's'), out(32, '\0');
        PKCS5_PBKDF2_HMAC("abc123", 6, reinterpret_cast<const unsigned char *>(salt.constData()), salt.size(), 60000,
                          EVP_sha256(), out.size(), reinterpret_cast<unsigned char *>(out.data()));
        const QString old = QStringLiteral("$pbkdf2-sha256$60000$%1$%2")
                                .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(out.toBase64()));
        const qint64 sn = addOperator(QStringLiteral("老员工"), old, false, true);
        TMessageBoxRecorder boxes;
        TmyUserSecurityData usd;
        TLoginFrm dlg(nullptr, usd);
        dlg.ChooseOperator(sn);
        QTest::keyClicks(dlg.m_Edit_Password, "abc123");
        QTest::mouseClick(dlg.Button_Login, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(GLO_ChuangKou_DuiHuaKuang::mrOk));
        const QString now = dm->DBExecProc_LookupSingleton("SELECT USERPASSWORD FROM G_AE01_A1 WHERE USERSN = :S",
                                                           "VARCHAR", {{"S", sn}})
                                .asString();
        QCOMPARE(now.section(QLatin1Char('$'), 2, 2), QStringLiteral("600000"));
        QVERIFY(TmyUserSecurityData::MiMa_HeYan("abc123", now));
        QCOMPARE(usd.PassWord, now);
    }

    // Failed sign-ins of one operator in a row make the next attempt wait, without freezing
    // the window: the button counts down and a check before the wait is over is refused.
    void repeatedFailuresWait()
    {
        qint64 now = 50000;
        SignInThrottle().SetClock([&now] { return now; });
        ini->WriteParamEntryInteger(TmyUserSecurityData::LegacyMaskSetting, 0x33);
        const qint64 sn = addOperator(QStringLiteral("甲"), legacy("pw9", 0x33), false, true);
        const qint64 other = addOperator(QStringLiteral("乙"), legacy("pw8", 0x33), false, true);
        TMessageBoxRecorder boxes;
        TmyUserSecurityData usd;
        TLoginFrm dlg(nullptr, usd);
        auto attempt = [&](const QString &typed) {
            dlg.m_Edit_Password->clear();
            QTest::keyClicks(dlg.m_Edit_Password, typed);
            QTest::keyClick(dlg.m_Edit_Password, Qt::Key_Return);
        };
        dlg.ChooseOperator(sn);
        for (int i = 0; i < 2; ++i) {
            attempt("wrong");
            QCOMPARE(boxes.lastBalloon(), QStringLiteral("登录失败,可能输入密码错误或账号登录权限被关闭!"));
            QVERIFY(dlg.Button_Login->isEnabled()); // slips cost nothing
        }
        attempt("wrong");
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("登录失败,可能输入密码错误或账号登录权限被关闭!"));
        QVERIFY(!dlg.Button_Login->isEnabled());
        QCOMPARE(dlg.Button_Login->text(), QStringLiteral("登录(2秒)"));

        // the right password before the wait is over is not even checked
        attempt("pw9");
        QVERIFY(dlg.result() != GLO_ChuangKou_DuiHuaKuang::mrOk);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("登录失败次数过多,请2秒后再试"));
        now += 1000;
        dlg.RefreshSignInWait();
        QCOMPARE(dlg.Button_Login->text(), QStringLiteral("登录(1秒)"));

        // another operator is not slowed
        dlg.ChooseOperator(sn); // un-choose
        dlg.ChooseOperator(other);
        QVERIFY(dlg.Button_Login->isEnabled());
        dlg.ChooseOperator(other);
        dlg.ChooseOperator(sn);
        QVERIFY(!dlg.Button_Login->isEnabled());

        // the fourth failure waits longer
        now += 1000;
        dlg.RefreshSignInWait();
        QVERIFY(dlg.Button_Login->isEnabled());
        QCOMPARE(dlg.Button_Login->text(), QStringLiteral("登录"));
        attempt("wrong");
        QCOMPARE(dlg.Button_Login->text(), QStringLiteral("登录(4秒)"));
        now += 4000;
        dlg.RefreshSignInWait();
        attempt("pw9");
        QCOMPARE(dlg.result(), int(GLO_ChuangKou_DuiHuaKuang::mrOk));
        QCOMPARE(SignInThrottle().RecordFailure(sn), 0); // the success started the count again
        SignInThrottle().SetClock({});
    }

    void versionMismatchRefusesEverySignIn()
    {
        dm->Execute("UPDATE G_AC01 SET V2 = 982");
        TMessageBoxRecorder boxes;
        TmyUserSecurityData usd;
        TLoginFrm dlg(nullptr, usd);
        dlg.ChooseOperator(1);
        QTest::mouseClick(dlg.Button_Login, Qt::LeftButton);
        QVERIFY(dlg.result() != GLO_ChuangKou_DuiHuaKuang::mrOk);
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("程序版本和数据库版本不一致,无法登录软件\r\n数据库版本: 0.982\r\n程序版本:0.983"));
    }

    void noOperatorChosen()
    {
        TMessageBoxRecorder boxes;
        TmyUserSecurityData usd;
        TLoginFrm dlg(nullptr, usd);
        QTest::mouseClick(dlg.Button_Login, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("请在上面先选择一个登录操作员账号,再输入密码，点击登录"));
        // choosing and choosing again un-chooses
        dlg.ChooseOperator(1);
        QCOMPARE(dlg.m_Edit_UserSN->text(), QStringLiteral("1"));
        dlg.ChooseOperator(1);
        QCOMPARE(dlg.m_Edit_UserSN->text(), QStringLiteral("-1"));
        QVERIFY(dlg.Label_RightsEnabled->isVisibleTo(&dlg)); // rights control is off in a new database
        QCOMPARE(dlg.m_Edit_Password->maxLength(), 8);
    }

    // A single-machine installation reaches the server settings from the login window: the
    // network link stays hidden, the workstation panel (opened by "版本号:") offers the dialog,
    // and the program ends after it so the new settings count from the next start.
    void embeddedInstallationReachesTheServerSettings()
    {
        QVERIFY(dm->mode() == TMyDataModule::ConnectMode::Embedded);
        const auto saved = TLoginFrm::ServerSettingsDialog();
        TDBServerConnectConfigFrm::RegisterAsServerSettingsDialog();
        TmyUserSecurityData usd;
        TLoginFrm dlg(nullptr, usd);
        QVERIFY(!dlg.Label_WangLuoBanSheZhi->isVisibleTo(&dlg));
        QVERIFY(!dlg.CalloutRectangle_XuanRanFangShi->isVisibleTo(&dlg));
        QTest::mouseClick(dlg.Label3, Qt::LeftButton);
        QVERIFY(dlg.CalloutRectangle_XuanRanFangShi->isVisibleTo(&dlg));
        QVERIFY(dlg.Button_FuWuQiSheZhi->isVisibleTo(&dlg));
        QVERIFY(dlg.Button_FuWuQiSheZhi->isEnabled());
        // with the panel open the window still fits a 1366x768 screen
        dlg.show();
        QApplication::processEvents();
        QVERIFY2(dlg.height() <= 768 - 70 && dlg.width() <= 1366, qPrintable(QStringLiteral("%1 x %2").arg(dlg.width()).arg(dlg.height())));
        QVERIFY(dlg.Button_FuWuQiSheZhi->mapTo(&dlg, QPoint(0, dlg.Button_FuWuQiSheZhi->height())).y() <= dlg.height());

        QString caption;
        QTimer closer; // the dialog is modal: it is closed from the event loop it runs
        connect(&closer, &QTimer::timeout, this, [&caption] {
            if (auto *server = qobject_cast<TDBServerConnectConfigFrm *>(QApplication::activeModalWidget())) {
                caption = server->windowTitle();
                server->close();
            }
        });
        closer.start(20);
        QTest::mouseClick(dlg.Button_FuWuQiSheZhi, Qt::LeftButton);
        closer.stop();
        TLoginFrm::ServerSettingsDialog() = saved;
        QCOMPARE(caption, QStringLiteral("配置到服务器主机的连接"));
        // the login window closes as cancelled: the program ends, the settings count at the next start
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QVERIFY(!dlg.isVisible());
        QVERIFY(!dm->IsConnected());
    }

    void mainWindowSignsInAndOpensUnderRights()
    {
        testsupport::signInAsAdministrator();
        RegisterModuleWindow("Action_GuaHaoDengJi", [](QWidget *main, TmyUserSecurityData &) {
            ++TTestModuleWindow::created;
            auto *w = new TTestModuleWindow(main);
            return w;
        });
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        QVERIFY(main.IsSignedIn());
        QCOMPARE(terminations, 0);
        QCOMPARE(main.Label_StatusBar_UserName->text(), QStringLiteral("登录员工:系统管理员"));
        // the insurance department upload names the signed-in operator
        QCOMPARE(THuNanYB::DengLuYongHuMing(), QStringLiteral("系统管理员"));
        QVERIFY(main.Label_StatusBar_DBEngineDate->text().startsWith(QStringLiteral("数据库时间:")));
        QVERIFY(main.Label_StatusBar_DBEngineDate->text().contains(QStringLiteral("年")));
        QVERIFY(!main.Text3D_JiGouMingCheng->text().isEmpty());
        // 3D navigation is on unless the workstation switched it off
        QVERIFY(main.Frame_Main3D1->isVisibleTo(&main));
        QVERIFY(main.Frame_Main3D1->isEnabled());
        // its reception-desk menu carries the main window's actions
        QMenu *desk = main.Frame_Main3D1->PopupMenu(QStringLiteral("PopupMenu_3D_DaoYiTai"));
        QVERIFY(desk && desk->actions().contains(main.Action("Action_GuaHaoDengJi")));

        // an action whose window is not built yet stays visible, disabled and says why
        QAction *later = main.Action("Action_ShouFeiDanJuChaXun");
        QVERIFY(later && !later->isEnabled());
        QCOMPARE(later->toolTip(), QStringLiteral("该功能尚未提供"));

        // a single-instance window opens once
        TTestModuleWindow::created = 0;
        main.Action("Action_GuaHaoDengJi")->trigger();
        main.Action("Action_GuaHaoDengJi")->trigger();
        QCOMPARE(TTestModuleWindow::created, 1);

        // log-out is refused while a module window is open
        main.Action("Action_ZhuXiaoDengLu")->trigger();
        QCOMPARE(boxes.lastText(), QStringLiteral("请先关闭所有已打开的子窗口模块，再注销登录!"));
        main.OpenWindow("Action_GuaHaoDengJi")->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // with rights control on and the right missing, the refusal names the right
        UserSecurityData().XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        UserSecurityData().ClearRightList();
        UserSecurityData().AppendRightItem(10810, {10810, QStringLiteral("挂号登记"), false});
        main.Action("Action_GuaHaoDengJi")->trigger();
        QCOMPARE(boxes.lastText(), QStringLiteral("你没有执行 < 挂号登记 > 的授权,请联系管理员获取该操作权限"));
        QCOMPARE(TTestModuleWindow::created, 1);

        // closing asks first; No keeps the window
        boxes.queueConfirm(TzqkFunPack::mrNo);
        QVERIFY(!main.close());
        QCOMPARE(boxes.lastText(), QStringLiteral("确认退出软件吗?"));
    }

    void logOutReturnsToTheLoginWindow()
    {
        int logins = 0;
        TMainFrm::LoginRunner() = [&logins](TLoginFrm &dlg) {
            ++logins;
            dlg.ChooseOperator(1);
            dlg.Button_LoginClick();
            return dlg.result();
        };
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        QCOMPARE(logins, 1);
        main.Action("Action_ZhuXiaoDengLu")->trigger();
        QCOMPARE(logins, 2);
        QVERIFY(main.IsSignedIn());
        QVERIFY(dm->IsConnected()); // the connection stays open across the log-out
        // cancelling the login after a log-out ends the program
        TMainFrm::LoginRunner() = [](TLoginFrm &) { return int(GLO_ChuangKou_DuiHuaKuang::mrCancel); };
        main.Action("Action_ZhuXiaoDengLu")->trigger();
        QCOMPARE(terminations, 1);
    }

    void recentPatientsLeaveOutLockedOnes()
    {
        testsupport::signInAsAdministrator();
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ, LXDZ_TXDZ, ZUIJINJIUZHENSHIJIAN, ISLOCKED) "
                    "VALUES (9001, '张三', '男', TIMESTAMP '1980-05-01 00:00:00', '岳麓区', TIMESTAMP '2026-12-01 09:00:00', FALSE)");
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ, ZUIJINJIUZHENSHIJIAN, ISLOCKED) "
                    "VALUES (9002, '李四', '女', TIMESTAMP '1990-05-01 00:00:00', TIMESTAMP '2026-12-02 09:00:00', TRUE)");
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        main.FillRecentPatientsMenu();
        const auto items = main.RecentPatientsMenu()->actions();
        QCOMPARE(items.size(), 1);
        QVERIFY(items[0]->text().startsWith(QStringLiteral("[2026-12-01]-张三(男,")));
        QVERIFY(items[0]->text().endsWith(QStringLiteral(")-岳麓区")));
        QCOMPARE(items[0]->data().toLongLong(), 9001LL);
        // no patient window to open yet: the entry is disabled and its tip says so
        QVERIFY(!items[0]->isEnabled());
        QVERIFY(main.RecentPatientsMenu()->toolTipsVisible());
        QCOMPARE(items[0]->toolTip(), QStringLiteral("该功能尚未提供"));
    }

    // The 3D popups hold the main window's actions; an entry that cannot run yet tells why.
    void disabled3DEntriesSayWhy()
    {
        testsupport::signInAsAdministrator();
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        int disabled = 0;
        for (const QString &name : TFrame_Main3D::PopupMenuNames()) {
            QMenu *menu = main.findChild<TFrame_Main3D *>()->PopupMenu(name);
            QVERIFY2(menu->toolTipsVisible(), qPrintable(name));
            for (QAction *a : menu->actions()) {
                if (a->isSeparator() || a->isEnabled())
                    continue;
                ++disabled;
                QCOMPARE(a->toolTip(), QStringLiteral("该功能尚未提供"));
            }
        }
        QVERIFY(disabled > 0); // the charging and stock windows are not there yet
    }

    void ownMenuShowsActionsSeparatorsAndSkipsUnknownNames()
    {
        testsupport::signInAsAdministrator();
        const char *rows[][3] = {{"Action_HuaJiaShouFei", "0", "0"}, {"-", "1", "0"}, {"Action_NoLongerThere", "0", "0"},
                                 {"/nonexistent/文件.txt", "0", "1"}};
        int order = 0;
        for (auto &r : rows)
            dm->Execute("INSERT INTO G_GERENDINGZHI_A6 (MINGXIJILUSN, USERSN, EXE_ACTIONNAME, SHUNXUHAO, SHIFOUFENGEFUHAO, "
                        "SHIFOUKUAIJIEFANGSHI, KAIFABAO) VALUES (:SN, 1, :N, :O, :F, :K, 1)",
                        {{"SN", 700 + order}, {"N", QString::fromUtf8(r[0])}, {"O", ++order}, {"F", QString::fromLatin1(r[1]) == "1"},
                         {"K", QString::fromLatin1(r[2]) == "1"}});
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        main.FillMyMenu();
        const auto items = main.MyMenu()->actions();
        // own-menu action, separator, the priced action, separator, (unknown skipped), shortcut
        QCOMPARE(items.size(), 5);
        QCOMPARE(items[2], main.Action("Action_HuaJiaShouFei"));
        QVERIFY(items[3]->isSeparator());
        QVERIFY(items[4]->text().startsWith(QStringLiteral("<快捷>文件.txt")));
        items[4]->trigger();
        QVERIFY(boxes.lastText().contains(QStringLiteral("找不到这个文档")));
    }

    void cancelledLoginEndsTheProgram()
    {
        TMainFrm::LoginRunner() = [](TLoginFrm &) { return int(GLO_ChuangKou_DuiHuaKuang::mrCancel); };
        TMainFrm main(UserSecurityData());
        QVERIFY(!main.IsSignedIn());
        QCOMPARE(terminations, 1);
        QVERIFY(!dm->IsConnected());
    }

    void changeOwnPassword_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("changed");
        QTest::newRow("changed") << "" << "new1" << "new1" << "密码修改成功,下次登录软件请使用新密码!" << true;
        QTest::newRow("blanks around the repeat do not count")
            << "" << "new1" << " new1 " << "密码修改成功,下次登录软件请使用新密码!" << true;
        QTest::newRow("wrong current password") << "guess" << "new1" << "new1" << "当前密码不正确,密码未修改!" << false;
        QTest::newRow("too long") << "" << "123456789" << "123456789" << "密码不能超过8位,空格无效!" << false;
        QTest::newRow("repeat differs") << "" << "new1" << "new2" << "两次输入的新密码不一致,密码未修改!" << false;
        QTest::newRow("repeat left empty") << "" << "new1" << "" << "两次输入的新密码不一致,密码未修改!" << false;
    }
    void changeOwnPassword()
    {
        QFETCH(QString, current);
        QFETCH(QString, fresh);
        QFETCH(QString, again);
        QFETCH(QString, message);
        QFETCH(bool, changed);
        testsupport::signInAsAdministrator();
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        boxes.queueInputQuery(TzqkFunPack::mrOk, {current, fresh, again});
        main.Action("Action_XiuGaiWoDeDengLuMiMa")->trigger();
        QCOMPARE(boxes.lastText(), message);
        // the new password is asked twice, both masked
        const QStringList prompts = boxes.queries.constLast().prompts;
        QCOMPARE(prompts.size(), 3);
        for (const QString &p : prompts)
            QVERIFY(p.startsWith(QLatin1Char('\x01')));
        const QString stored =
            dm->DBExecProc_LookupSingleton("SELECT USERPASSWORD FROM G_AE01_A1 WHERE USERSN = 1", "VARCHAR").asString();
        QCOMPARE(TmyUserSecurityData::MiMa_HeYan(fresh, stored), changed);
        QCOMPARE(UserSecurityData().PassWord == stored, true);
    }

    // A damaged database at start: the login window's operator list cannot be read. The
    // program says what happened and what to do, and ends through its own way out.
    void damagedDatabaseAtStartIsTold()
    {
        dm->Disconnect();
        db->damageTable(QStringLiteral("G_AE01_A1"));
        dm->Connect(db->params());
        bool loginShown = false;
        TMainFrm::LoginRunner() = [&](TLoginFrm &dlg) {
            loginShown = true;
            return dlg.result();
        };
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        QVERIFY(!main.IsSignedIn());
        QVERIFY(!loginShown);
        QCOMPARE(terminations, 1);
        QVERIFY2(boxes.lastText().contains(QStringLiteral("数据库文件已损坏")), qPrintable(boxes.lastText()));
    }

    // No embedded database file at start: the program offers to create one (with the clinic's
    // name), or to open the server settings, or ends when the person chooses neither.
    void aMissingDatabaseIsOfferedNotFatal_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("created");
        QTest::addColumn<bool>("settingsOpened");
        QTest::newRow("create it") << int(TzqkFunPack::mrYes) << true << false;
        QTest::newRow("server settings") << int(TzqkFunPack::mrNo) << false << true;
        QTest::newRow("neither") << int(TzqkFunPack::mrCancel) << false << false;
    }
    void aMissingDatabaseIsOfferedNotFatal()
    {
        QFETCH(int, answer);
        QFETCH(bool, created);
        QFETCH(bool, settingsOpened);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        TMainFrm::EmbeddedDatabaseFolder() = folder.path();
        const RestoreStartSettings restore;
        int settings = 0;
        TLoginFrm::ServerSettingsDialog() = [&settings](QWidget *) { ++settings; };
        bool loginShown = false;
        TMainFrm::LoginRunner() = [&](TLoginFrm &) {
            loginShown = true;
            return int(GLO_ChuangKou_DuiHuaKuang::mrCancel);
        };
        dm->Disconnect();
        TMessageBoxRecorder boxes;
        boxes.queueConfirm(answer);
        boxes.queueInputQuery(TzqkFunPack::mrOk, {QStringLiteral("长青社区卫生服务站")});
        {
            TMainFrm main(UserSecurityData());
            QVERIFY(!main.IsSignedIn());
        }
        const QString file = QDir(folder.path()).filePath(QStringLiteral("RIVU_DATA.FDB"));
        QVERIFY2(boxes.boxes.value(0).text.contains(QDir::toNativeSeparators(file)), qPrintable(boxes.boxes.value(0).text));
        QCOMPARE(QFileInfo::exists(file), created);
        QCOMPARE(loginShown, created);
        QCOMPARE(settings, settingsOpened ? 1 : 0);
        QCOMPARE(terminations, 1); // the login was cancelled, or nothing was chosen
        if (created) {
            QVERIFY(boxes.lastText().contains(QStringLiteral("诊所数据库已新建")));
            fb::ConnectParams p = db->params();
            p.database = file;
            fb::Connection c;
            c.open(p);
            QCOMPARE(c.query("SELECT TRIM(JIGOUMINGCHENG) FROM G_AC01").value(0, 0).toString(),
                     QStringLiteral("长青社区卫生服务站"));
        }
    }

    // A database of an earlier build at start: the operator is asked (the database and both
    // revisions named); yes backs it up beside itself, upgrades it and signs in, no ends the
    // program with the database untouched. A database newer than the program is refused.
    void anOlderDatabaseIsUpgradedAtStartWithTheOperatorsYes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("answer");
        QTest::newRow("older, yes") << QStringLiteral("older") << int(TzqkFunPack::mrYes);
        QTest::newRow("older, no") << QStringLiteral("older") << int(TzqkFunPack::mrNo);
        QTest::newRow("newer") << QStringLiteral("newer") << int(TzqkFunPack::mrYes);
    }
    void anOlderDatabaseIsUpgradedAtStartWithTheOperatorsYes()
    {
        QFETCH(QString, kind);
        QFETCH(int, answer);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = QDir(folder.path()).filePath(QStringLiteral("RIVU_DATA.FDB"));
        dm->Disconnect();
        QVERIFY(QFile::copy(db->params().database, file));
        fb::ConnectParams p = db->params();
        p.database = file;
        {
            fb::Connection c;
            c.open(p);
            if (kind == QLatin1String("older")) {
                c.executeImmediate(QStringLiteral("DELETE FROM DB_SCHEMA_REVISION"));
                c.executeImmediate(QStringLiteral("DROP INDEX IX_G_KC_C1_HJSJ_DJH"));
                // an earlier build had nothing of the later steps either
                testsupport::undoNumberedSteps(c);
            } else {
                c.execute(QStringLiteral("INSERT INTO DB_SCHEMA_REVISION (REVISION) VALUES (:R)"),
                          {{"R", clinicdb::programRevision() + 1}});
            }
        }
        TMainFrm::EmbeddedDatabaseFolder() = folder.path();
        const RestoreStartSettings restore;
        bool loginShown = false;
        TMainFrm::LoginRunner() = [&](TLoginFrm &) {
            loginShown = true;
            return int(GLO_ChuangKou_DuiHuaKuang::mrCancel);
        };
        TMessageBoxRecorder boxes;
        boxes.queueConfirm(answer);
        {
            TMainFrm main(UserSecurityData());
            QVERIFY(!main.IsSignedIn());
        }
        const QString first = boxes.boxes.value(0).text;
        const bool upgraded = kind == QLatin1String("older") && answer == TzqkFunPack::mrYes;
        if (kind == QLatin1String("older")) {
            QVERIFY2(first.contains(QDir::toNativeSeparators(file)) && first.contains(QStringLiteral("早期版本"))
                         && first.contains(QStringLiteral("修订号%1").arg(clinicdb::programRevision())),
                     qPrintable(first));
        } else {
            QVERIFY2(first.contains(QStringLiteral("数据库版本比本程序新,请先升级本程序")), qPrintable(first));
        }
        QCOMPARE(loginShown, upgraded);
        QCOMPARE(terminations, 1); // the login was cancelled, or the program ended before it
        const QStringList backups = QDir(folder.path()).entryList({QStringLiteral("*.qhfdk")});
        QCOMPARE(backups.size(), upgraded ? 1 : 0);
        fb::Connection c;
        c.open(p);
        const int revision = clinicdb::readRevision(c).revision;
        if (upgraded) {
            QVERIFY2(boxes.boxes.value(1).text.contains(QStringLiteral("升级到修订号")), qPrintable(boxes.boxes.value(1).text));
            QCOMPARE(revision, clinicdb::programRevision());
        } else {
            QCOMPARE(revision, kind == QLatin1String("older") ? 0 : clinicdb::programRevision() + 1);
            QVERIFY(!clinicdb::planUpgrade(c).actions.filter(QStringLiteral("IX_G_KC_C1_HJSJ_DJH")).isEmpty()
                    || kind == QLatin1String("newer"));
        }
    }

    // The first sign-in of a run: the window is on the screen before the database is opened
    // and nothing can be signed in from it until the main window has read the operators.
    void theFirstSignInRunsInTheWindowShownBeforeTheDatabaseOpens()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = db->params().database;
        dm->Disconnect();
        QVERIFY(QFile::copy(file, QDir(folder.path()).filePath(QStringLiteral("RIVU_DATA.FDB"))));
        TMainFrm::EmbeddedDatabaseFolder() = folder.path();
        const RestoreStartSettings restore;
        TMessageBoxRecorder boxes;
        TmyUserSecurityData &usd = UserSecurityData();
        QPointer<TLoginFrm> shown = TLoginFrm::XianXianShi(usd);
        QVERIFY(shown->isVisible());
        QVERIFY(!dm->IsConnected());
        QCOMPARE(shown->m_ListBox_User->count(), 0);
        QVERIFY(!shown->Button_Login->isEnabled());
        QTest::keyClick(shown->m_Edit_Password, Qt::Key_Return); // nothing to sign in yet
        QVERIFY(shown->isVisible());
        // the server settings belong to the part of the program loaded after the window shows
        TLoginFrm::ServerSettingsDialog() = [](QWidget *) {};
        QVERIFY(!shown->Button_FuWuQiSheZhi->isEnabled());
        int runs = 0;
        TMainFrm::LoginRunner() = [&](TLoginFrm &dlg) {
            ++runs;
            [&] {
                QCOMPARE(&dlg, shown.data());
                QVERIFY(dm->IsConnected());
                QVERIFY(dlg.m_ListBox_User->count() >= 1);
                QVERIFY(dlg.Button_Login->isEnabled());
                QVERIFY(dlg.Button_FuWuQiSheZhi->isEnabled());
                QVERIFY(dlg.Label_SystemInfomation->text().contains(QStringLiteral("RIVU_DATA.FDB")));
            }();
            dlg.ChooseOperator(1);
            dlg.Button_LoginClick();
            return dlg.result();
        };
        TMainFrm main(usd, nullptr, shown);
        QCOMPARE(runs, 1);
        QVERIFY(main.IsSignedIn());
        QCOMPARE(usd.UserSN, 1);
        QVERIFY(shown.isNull()); // the window closed with the first sign-in
        QCOMPARE(terminations, 0);
    }

    // After a restore the program ends without asking whether to end.
    void endProgramDoesNotAsk()
    {
        testsupport::signInAsAdministrator();
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        QVERIFY(main.IsSignedIn());
        main.show();
        main.EndProgram();
        QCOMPARE(terminations, 1);
        QVERIFY(main.close());
        QCOMPARE(boxes.count(), 0);
    }

    // The heartbeat never ends the program: while the database cannot be reached it says so
    // in the status bar and keeps every window, and says when the connection is back.
    void heartbeatKeepsTheProgramWhileTheDatabaseIsAway()
    {
        testsupport::signInAsAdministrator();
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        QVERIFY(!main.HeartbeatTimer()->isActive()); // embedded: never runs
        auto *status = main.findChild<QLabel *>(QStringLiteral("Label_StatusBar_Connection"));
        QVERIFY(status);
        dm->Disconnect();
        for (int i = 0; i < 5; ++i)
            main.Timer_TCP_XinTiaoBaoTimer();
        QCOMPARE(main.HeartbeatFailures(), 5);
        QCOMPARE(terminations, 0);
        QCOMPARE(boxes.count(), 0);
        QVERIFY2(status->text().contains(QStringLiteral("无法连接数据库服务器")), qPrintable(status->text()));
        QVERIFY(main.IsSignedIn());
        dm->Connect(db->params());
        main.Timer_TCP_XinTiaoBaoTimer();
        QCOMPARE(main.HeartbeatFailures(), 0);
        QVERIFY2(status->text().contains(QStringLiteral("已重新连接数据库服务器")), qPrintable(status->text()));
        QCOMPARE(terminations, 0);
    }
};

QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
