// The doctor's workbench as a doctor meets it: opened from the main window, the day's queue in
// its drawer, accepting, giving back and calling a patient, the old-patient list, a new
// patient and the card's save.
#include "app/UMainFrm.h"
#include "app/UModuleWindows.h"
#include "clinic/UMenZhenJiuZhenFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "core/USouSuoKuang.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "links/UIndyNetServiceDataModule.h"
#include "links/UMediaDataModule.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "data/UMainDataModule_Records_Clinical.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

// Each test gets a fresh database, a fresh main window and a new sign-in. main may exist only
// between openApp() and closeApp(), since its windows work on the database. The tests open the
// workbench through main and then use its widgets and handlers directly.
class TestJiuZhenWindow : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;

    // Reads the first column of the first row as a number. No row and NULL both give -999, which
    // no expected value uses, so a missing record cannot pass for a count of 0.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->Query(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    // Books a ticket of priority B for the server's current time under the signed-in user, so it
    // may run only after main has signed in. A serial of -1 leaves the doctor or the department
    // open.
    void book(qint64 djh, qint64 patient, qint64 dept, qint64 doc)
    {
        _TGuaHaoDanDengJiRec r;
        r.YUYUESHIJIAN = dm->DBExecProc_GetDBServerDateTime();
        r.YUYUEKESHISN = dept;
        r.YUYUEYISHENGSN = doc;
        r.BINGRENSN = patient;
        r.JIUZHENYOUXIANJIBIE = QStringLiteral("B");
        r.JIUZHENSHIJIANDUAN = QStringLiteral("上午");
        QVERIFY(dm->GuaHaoDan_DengJi(djh, UserSecurityData(), r));
    }
    // Goes through the main window's action, as a menu click would, and returns null when no
    // workbench was made. Callers keep the result in a QPointer, which turns null if the window is
    // destroyed.
    TMenZhenJiuZhenFrm *openWindow()
    {
        main->Action("Action_MenZhenJiuZhen")->trigger();
        const auto all = main->findChildren<TMenZhenJiuZhenFrm *>();
        return all.isEmpty() ? nullptr : all.last();
    }
    // Selects the queue row of a ticket; false when the queue does not show it.
    static bool selectTicket(TMenZhenJiuZhenFrm *w, qint64 djh)
    {
        return w->m_guahao.locate(QStringLiteral("DANJUHAO"), djh);
    }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
    }
    void init()
    {
        openApp();
        // The security data is one object shared by the whole process. Clearing it here keeps the
        // previous test's user and rights out of the sign-in that follows.
        UserSecurityData() = TmyUserSecurityData();
        // The last-visit dates put patient 2 ahead of patient 1 in the old-patient list and the
        // recent-patients menu. The card number HY001 is what the search test looks for, and
        // patient 3 is sealed, so the list must leave that one out.
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ, CARD_HYK, ZUIJINJIUZHENSHIJIAN)"
                    " VALUES (1, '张三', '男', '1980-05-01', 'HY001', '2026-01-02')");
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, ZUIJINJIUZHENSHIJIAN) VALUES (2, '李四', '女', '2026-01-03')");
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, ISLOCKED) VALUES (3, '封存人', '女', TRUE)");
        dm->Query("SELECT GEN_ID(SEQ_G_JCXXBAAC001, 100) FROM RDB$DATABASE"); // new patients after these
        dm->Execute("UPDATE G_AE01_A1 SET GUAHAODANQIANZHUI = 'Z' WHERE USERSN = 1");
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, DEPTSN, GUAHAODANQIANZHUI, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (9, '王医生', 1, 'W', FUN_GENUUID_D(), FUN_NOW())");
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
        QCOMPARE(UserSecurityData().UserSN, 1);
        book(301, 1, -1, 1); // for me
        book(302, 2, 1, 9);  // for another doctor of my department
    }
    void cleanup()
    {
        // The order matters. The broadcast target is cleared first, even when the calling test
        // stopped early. Then the windows go, and sendPostedEvents carries out deleteLater() calls
        // still waiting, which would otherwise need an event loop. The database closes last, so
        // that no window outlives it.
        TIndyNetServiceDataModule::SetBroadcastTargetForTests(QHostAddress(), 0);
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    void acceptOpensThePatientAndGiveBackReturnsTheTicket()
    {
        // The recorder takes the place of the message boxes: it keeps their texts and gives the
        // queued answers, so an answer has to be queued before the call that asks for it.
        TMessageBoxRecorder boxes;
        QPointer<TMenZhenJiuZhenFrm> w = openWindow();
        QVERIFY(w);
        QVERIFY(!w->IsQueueLoaded()); // nothing read before the drawer opens
        QTest::mouseClick(w->Button_JieGuaHaoDan, Qt::LeftButton);
        QVERIFY(w->IsQueueLoaded());
        QCOMPARE(w->QueueDay(), dm->DBExecProc_GetDBServerDateTime().date());
        // a ticket booked for a doctor by name sorts first; one for my department without a
        // department prefix has no label
        QCOMPARE(w->m_guahao.model->rowCount(), 2);
        QCOMPARE(w->m_guahao.text(0, "DANJUHAO"), QStringLiteral("302"));
        QCOMPARE(w->m_guahao.text(0, "BH"), QString());
        QCOMPARE(w->m_guahao.text(1, "BH"), QStringLiteral("ZB1"));

        // another doctor's ticket: neither accepted nor called
        QVERIFY(selectTicket(w, 302));
        w->QueRenJieZhenClick();
        QCOMPARE(boxes.lastText(), TMenZhenJiuZhenGuiZe::BuShiNi);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GUAHAO_A2"), 0);

        QVERIFY(selectTicket(w, 301));
        w->UpdateGuaHaoMenu();
        QCOMPARE(w->MenuItem_GuaHao_QueRenJieZhen->text(), QStringLiteral("确认接诊挂号单 - 张三  ZB1"));
        QVERIFY(w->MenuItem_GuaHao_QueRenJieZhen->isEnabled());
        QVERIFY(!w->MenuItem_GuaHao_TuiHaoGeiBingRen->isEnabled());
        // Answering No leaves the ticket unaccepted. The same call with Yes stores the acceptance
        // and brings the rest with it: patient 1 opens on the card tab, the drawer closes and the
        // queue drops the row.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        w->QueRenJieZhenClick();
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GUAHAO_A2"), 0);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        w->QueRenJieZhenClick();
        QVERIFY(boxes.lastText().contains(QStringLiteral("确认接诊这个挂号单吗?")));
        QCOMPARE(scalar("SELECT JIEZHENYISHENGSN FROM G_GUAHAO_A2 WHERE DANJUHAO = 301"), 1);
        QCOMPARE(w->CurrentPatient().aac001.asInt64(), 1);
        QCOMPARE(w->Edit_XingMing->text(), QStringLiteral("张三"));
        QCOMPARE(w->TabControl_BingRenDangAn->currentIndex(), 0);
        QVERIFY(!w->IsGuaHaoDrawerShown());
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("张三(男)")));
        QCOMPARE(w->m_guahao.model->rowCount(), 1); // accepted tickets hidden while the switch is off

        // shown again with the switch; the accepted row offers give-back, not acceptance
        w->Switch_XianShiYiJie->setChecked(true);
        QCOMPARE(w->m_guahao.model->rowCount(), 2);
        QVERIFY(selectTicket(w, 301));
        w->UpdateGuaHaoMenu();
        QVERIFY(!w->MenuItem_GuaHao_QueRenJieZhen->isEnabled());
        QVERIFY(w->MenuItem_GuaHao_TuiHaoGeiBingRen->isEnabled());
        // The handler is called although its menu item is disabled, which shows that it checks the
        // row itself and does not lean on the menu's state.
        w->QueRenJieZhenClick();
        QCOMPARE(boxes.lastText(), TMenZhenJiuZhenGuiZe::YiJieZhen);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        w->TuiHaoGeiBingRenClick();
        // Giving back leaves the ticket in G_GUAHAO_A1 with the returning doctor in HUITUIZHESN.
        // It is open again and keeps the label ZB1.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GUAHAO_A1 WHERE DANJUHAO = 301"), 1);
        QCOMPARE(scalar("SELECT HUITUIZHESN FROM G_GUAHAO_A1 WHERE DANJUHAO = 301"), 1);
        QVERIFY(selectTicket(w, 301));
        QCOMPARE(w->m_guahao.text(w->m_guahao.currentRow(), "BH"), QStringLiteral("ZB1")); // its old label
        // the patient stays open
        QCOMPARE(w->CurrentPatient().aac001.asInt64(), 1);
        w->TuiHaoGeiBingRenClick();
        QCOMPARE(boxes.lastText(), TMenZhenJiuZhenGuiZe::WeiJieZhen);
    }

    void acceptedElsewhereMeanwhile()
    {
        TMessageBoxRecorder boxes;
        QPointer<TMenZhenJiuZhenFrm> w = openWindow();
        w->ShowGuaHaoDrawer(true);
        QVERIFY(selectTicket(w, 301));
        // Accepting behind the window's back leaves a row on screen that still shows an open
        // ticket. The click must go by the stored state: it ends with YiJieZhen and opens no
        // patient, even with a Yes queued.
        QVERIFY(dm->GuaHaoDan_QueRenJieZhen(301, UserSecurityData())); // another workstation, same doctor
        boxes.queueConfirm(TzqkFunPack::mrYes);
        w->QueRenJieZhenClick();
        QCOMPARE(boxes.lastText(), TMenZhenJiuZhenGuiZe::YiJieZhen);
        QVERIFY(w->CurrentPatient().aac001.isEmpty());
    }

    void callingByVoiceAndOnTheTvDisplay()
    {
        TMessageBoxRecorder boxes;
        QTemporaryDir out;
        TIndyNetServiceDataModule net; // the program makes both at start
        TMediaDataModule voice(nullptr, QString(), out.path());
        QUdpSocket tv;
        // Port 0 lets the system pick a free port, so the socket must be bound before localPort()
        // is read. The next line then directs the display text to this socket; cleanup() undoes
        // that.
        QVERIFY(tv.bind(QHostAddress::LocalHost, 0));
        TIndyNetServiceDataModule::SetBroadcastTargetForTests(QHostAddress::LocalHost, tv.localPort());
        QPointer<TMenZhenJiuZhenFrm> w = openWindow();
        w->ShowGuaHaoDrawer(true);
        QVERIFY(selectTicket(w, 302));
        for (int tag : {0, 1, 2})
            w->HuJiaoClick(tag); // another doctor's ticket is not called
        // One refusal for each tag: 0 is the recorded voice, 1 the system voice, 2 the TV display.
        // The check has to come before the output, so neither the voice file nor a datagram may
        // exist.
        QCOMPARE(boxes.texts(), QStringList(3, TMenZhenJiuZhenGuiZe::BuShiNi));
        QVERIFY(!QFile::exists(voice.YuYinFileName()));
        QVERIFY(!tv.hasPendingDatagrams());

        QVERIFY(selectTicket(w, 301));
        w->HuJiaoClick(2);
        // A datagram can arrive some time after the call, so the test waits with the event loop
        // running instead of checking once.
        QTRY_VERIFY(tv.hasPendingDatagrams());
        QByteArray datagram(int(tv.pendingDatagramSize()), '\0');
        tv.readDatagram(datagram.data(), datagram.size());
        // The expected text is built by JiaoHaoTongZhiText from the user's room and the label, so
        // the window must send exactly what that function gives for ZB1.
        QCOMPARE(QString::fromUtf8(datagram),
                 TzqkFunPack_Text::JiaoHaoTongZhiText(UserSecurityData().ZhenDuanShi, QStringLiteral("ZB1"), true, true,
                                                      false, false, false, false));
        // the recorded voice joins 请, Z, B, 1, 就诊; the system voice speaks the phrase
        QVERIFY(voice.YuYinShiFouKeYong());
        w->HuJiaoClick(0);
        QFile joined(voice.YuYinFileName());
        QVERIFY(joined.open(QIODevice::ReadOnly));
        QVERIFY(joined.size() > 0);
        // A system voice depends on the machine, so this part runs only where one is in use.
        if (voice.TTS_InUse()) {
            w->HuJiaoClick(1);
            QVERIFY(QFileInfo(voice.TtsFileName()).size() > 44); // more than a WAV header
        }
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GUAHAO_A2"), 0); // calling changes nothing
        QCOMPARE(boxes.count(), 3);
    }

    void oldPatientListAndScan()
    {
        QPointer<TMenZhenJiuZhenFrm> w = openWindow();
        // the patients seen last, sealed ones left out
        QCOMPARE(w->TabControl_BingRenDangAn->currentIndex(), 1);
        QCOMPARE(w->m_laobingren.model->rowCount(), 2);
        QCOMPARE(w->m_laobingren.text(0, "AAC003"), QStringLiteral("李四"));
        TSouSuoKuang *box = w->Edit_JianSuoBingRen;
        box->Edit()->setFocus();
        // Outside scan mode typing searches without Enter, and the start of a card number is
        // enough: HY0 finds HY001.
        QTest::keyClicks(box->Edit(), "HY0");
        QCOMPARE(w->m_laobingren.model->rowCount(), 1);
        QCOMPARE(w->m_laobingren.text(0, "AAC003"), QStringLiteral("张三"));
        // a scan searches the whole code on Enter only
        box->SetScanMode(true);
        box->Edit()->clear();
        // The single row is left from the search before, as typing in scan mode starts none. On
        // Enter HY00 finds nobody although HY001 begins with it, because a scanned code must match
        // as a whole.
        QTest::keyClicks(box->Edit(), "HY00");
        QCOMPARE(w->m_laobingren.model->rowCount(), 1);
        QTest::keyClick(box->Edit(), Qt::Key_Return);
        QCOMPARE(w->m_laobingren.model->rowCount(), 0);
        QTest::keyClicks(box->Edit(), "HY001"); // the next scan replaces the selected text
        QTest::keyClick(box->Edit(), Qt::Key_Return);
        QCOMPARE(w->m_laobingren.model->rowCount(), 1);
        w->OpenLaoBingRenRow(0);
        QCOMPARE(w->CurrentPatient().aac001.asInt64(), 1);
        QCOMPARE(w->Edit_ChuShengRiQi->text(), QStringLiteral("19800501"));
        QVERIFY(!w->IsPatientModified());
    }

    void newPatient_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("sex"); // empty: refused
        QTest::newRow("untouched sex offer") << QStringList{"王五", "男 女"} << "男";
        QTest::newRow("女士") << QStringList{"王五", "女士"} << "女";
        QTest::newRow("neither") << QStringList{"王五", "不详"} << "";
        // A name made of spaces counts as no name, so the valid sex does not help.
        QTest::newRow("no name") << QStringList{"  ", "男"} << "";
    }
    void newPatient()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, sex);
        TMessageBoxRecorder boxes;
        QPointer<TMenZhenJiuZhenFrm> w = openWindow();
        boxes.queueInputQuery(TzqkFunPack::mrOk, answers);
        QTest::mouseClick(w->Button_XinRenJiuZhen, Qt::LeftButton);
        // A refused answer must leave no trace: the table still holds the three patients from
        // init() and no patient is open.
        if (sex.isEmpty()) {
            QCOMPARE(boxes.lastText(), TMenZhenJiuZhenGuiZe::XinRenCuoWu);
            QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB"), 3);
            QVERIFY(w->CurrentPatient().aac001.isEmpty());
            return;
        }
        const fb::DataSet p = dm->Query("SELECT AAC001, XB, JSM, CSRQ FROM G_JCXXB WHERE AAC003 = '王五'");
        QVERIFY2(p.rowCount() == 1, qPrintable(boxes.texts().join(QLatin1Char('|'))));
        QCOMPARE(p.value(0, "XB").toString().trimmed(), sex);
        // The code is made of the initials of the name's sounds: Wang Wu gives WW.
        QCOMPARE(p.value(0, "JSM").toString().trimmed(), QStringLiteral("WW"));
        // no birth date until the doctor types one: the card shows neither a date nor an age
        QVERIFY(p.isNull(0, p.fieldIndex("CSRQ")));
        QCOMPARE(w->CurrentPatient().aac001.asInt64(), p.value(0, "AAC001").toLongLong());
        QCOMPARE(w->TabControl_BingRenDangAn->currentIndex(), 0);
        QCOMPARE(w->Edit_ChuShengRiQi->text(), QString());
        QCOMPARE(w->Label_NianLing->text(), QString());
        QVERIFY(!w->windowTitle().contains(QStringLiteral("错误")));
    }

    void savingTheCard()
    {
        TMessageBoxRecorder boxes;
        QPointer<TMenZhenJiuZhenFrm> w = openWindow();
        // nothing open: refused
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), TMenZhenJiuZhenGuiZe::MeiYouBingRen);

        w->OpenLaoBingRenRow(1); // 张三, born 1980-05-01
        QCOMPARE(w->CurrentPatient().aac001.asInt64(), 1);
        w->Edit_ChuShengRiQi->clear();
        // 250 is out of range. The save goes through all the same, stores -1 for the weight, and
        // the card then shows an empty box.
        w->Edit_TiZhong->setText(QStringLiteral("250"));
        w->Edit_ShenGao->setText(QStringLiteral("170.5"));
        w->Edit_LianXiDianHua->setText(QStringLiteral("13800000000"));
        w->ComboBox_GuoMinYaoWu->setEditText(QStringLiteral("有青霉素过敏史"));
        QTest::keyClicks(w->Edit_GongZuoDanWei, "ABC");
        QVERIFY(w->IsPatientModified());
        // A blank name stops the whole save with a balloon instead of a message box. The other
        // edits stay in their boxes, so the next save, with a name, stores them.
        w->Edit_XingMing->clear();
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("必须输入病人姓名才能存盘!"));
        w->Edit_XingMing->setText(QStringLiteral("张三丰"));
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);

        // Casting to whole numbers avoids comparing decimals: a height of 170.5 is read as 1705.
        const fb::DataSet p = dm->Query("SELECT AAC003, CSRQ, CAST(TIZHONG AS INTEGER) AS TIZHONG, CAST(SHENGAO * 10 AS INTEGER) AS SHENGAO, LXDH, ALLERGYDRUG, WORKPLACE"
                                        " FROM G_JCXXB WHERE AAC001 = 1");
        QCOMPARE(p.value(0, "AAC003").toString().trimmed(), QStringLiteral("张三丰"));
        // an empty birth date never replaces the stored one
        QCOMPARE(p.value(0, "CSRQ").toDateTime().date(), QDate(1980, 5, 1));
        QCOMPARE(p.value(0, "TIZHONG").toLongLong(), -1); // out of range: no value
        QCOMPARE(p.value(0, "SHENGAO").toLongLong(), 1705);
        QCOMPARE(p.value(0, "LXDH").toString().trimmed(), QStringLiteral("13800000000"));
        QCOMPARE(p.value(0, "ALLERGYDRUG").toString().trimmed(), QStringLiteral("有青霉素过敏史"));
        QCOMPARE(p.value(0, "WORKPLACE").toString().trimmed(), QStringLiteral("ABC"));
        // shown again as stored: the date back in its box, the weight empty, not modified
        QCOMPARE(w->Edit_ChuShengRiQi->text(), QStringLiteral("19800501"));
        QCOMPARE(w->Edit_TiZhong->text(), QString());
        QVERIFY(!w->IsPatientModified());
    }

    void openedFromTheRecentPatientsMenu()
    {
        // The menu is never opened here, so it is filled by hand. Its item opens the workbench
        // without openWindow(), which is why exactly one window must exist afterwards, showing
        // patient 2 on the card tab.
        main->FillRecentPatientsMenu();
        const QList<QAction *> items = main->RecentPatientsMenu()->actions();
        QVERIFY(!items.isEmpty());
        QAction *first = items.first(); // the patient seen last: 李四
        QVERIFY(first->isEnabled());
        first->trigger();
        const auto all = main->findChildren<TMenZhenJiuZhenFrm *>();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first()->CurrentPatient().aac001.asInt64(), 2);
        QCOMPARE(all.first()->TabControl_BingRenDangAn->currentIndex(), 0);
    }
};

QTEST_MAIN(TestJiuZhenWindow)
#include "tst_jiuzhen_window.moc"
