// The backup and restore dialog as the clinic's administrator uses it on the running program:
// it opens only with no other window open, backs the database up, lists the backup, restores
// it with its password and ends the program; refusals keep the connection and the data.
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "data/UMainDataModule.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tools/UBackupFileHeadBlock.h"
#include "tools/UShuJuBeiFenYuHuiFuFrm.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
// The texts are compared as whole strings or joined with more text in exact comparisons, so a
// changed space, line break or full-width mark in the dialog's wording fails the tests.
const QString kSuccessPrefix = QStringLiteral("本次备份成功!\r\n\r\n该备份文件名及所在位置: ");
const QString kRestored = QStringLiteral("软件数据还原成功,软件将退出,请重新启动软件");
const QString kRefusal = QStringLiteral("请先关闭所有已打开的子窗口模块(网络版其他分机也需关闭软件)，再进入备份!");
constexpr int kV1 = 0;
// The two parts are shown joined by a dot: 0 and 983 appear in the dialog's messages as 0.983.
constexpr int kV2 = 983;
} // namespace

// Each test runs between init and cleanup with a newly opened app and its own temporary backup
// folder. Answers to message boxes are queued in a TMessageBoxRecorder before the click that needs
// them, because the click runs the whole operation before it returns. Rows added to the department
// table before or after a backup then show which state of the database survived.
class TestBackupDialog : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> folder;
    TmyUserSecurityData usd;
    // Counts the dialog's requests to end the program. The callback only increments it, so the
    // test goes on after a restore and can look at the result.
    int quits = 0;

    // The dialog reads its settings and fills its list while it is constructed, so the stored
    // folder and the files a test needs must be in place before this call.
    std::unique_ptr<TShuJuBeiFenYuHuiFuFrm> dialog(int v2 = kV2)
    {
        return std::make_unique<TShuJuBeiFenYuHuiFuFrm>(nullptr, usd, kV1, v2, [this] { ++quits; });
    }
    // Adds a marker row. Its key comes from the sequence plus 500000, so repeated calls get
    // different keys.
    void addDepartment(const QString &name)
    {
        dm->Execute("INSERT INTO G_AE02_A1 (DEPTSN, DEPTNAME, R_GUID, R_LASTMODIFYTIME) "
                    "VALUES (GEN_ID(SEQ_KB01, 1) + 500000, :N, FUN_GENUUID_D(), CURRENT_TIMESTAMP)",
                    {{"N", name}});
    }
    qint64 departments(const QString &name)
    {
        return dm->DBExecProc_LookupSingleton("SELECT COUNT(*) FROM G_AE02_A1 WHERE DEPTNAME = :N", "INTEGER",
                                              {{"N", name}})
            .asInt64();
    }
    // Backs up under `name` with `pwd` through the dialog; returns the file.
    QString backUp(TShuJuBeiFenYuHuiFuFrm &frm, TMessageBoxRecorder &boxes, const QString &name,
                   const QString &pwd = QString())
    {
        // Queued before the click, in the order of the prompts: name first, then password. The
        // returned path is built from the name and not asked of the dialog, so a caller that
        // depends on the file has to check that it exists.
        boxes.queueInputQuery(TzqkFunPack::mrOk, {name, pwd});
        frm.Button_KaiShiBeiFen->click();
        return QDir(folder->path()).filePath(name + QStringLiteral(".qhfdk"));
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openApp();
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        // Must come after openApp and before the first dialog(), which takes its starting folder
        // from this entry.
        ini->WriteParamEntryString(TShuJuBeiFenYuHuiFuFrm::KeyBeiFenWenJianJia, folder->path());
        usd = TmyUserSecurityData();
        usd.UserName = QStringLiteral("管理员");
        usd.UserSN = 1;
        quits = 0;
    }
    void cleanup()
    {
        // The writer is shared by the whole process and outlives the test. A test may have
        // installed one that refers to its own local variable, so it is replaced here, which also
        // happens after a failed check.
        TShuJuBeiFenYuHuiFuFrm::ChunkWriter() = [](QFileDevice &f, const char *d, qint64 n) { return f.write(d, n); };
        closeApp();
        folder.reset();
    }

    void opensFromTheMainWindowOnlyWithNoOtherWindowOpen()
    {
        TMessageBoxRecorder boxes;
        // Starts from blank user data, so that the main window's own sign-in has to fill it.
        UserSecurityData() = TmyUserSecurityData();
        int opened = 0;
        QTimer closer; // the dialog is modal: it is handled from the event loop it runs
        connect(&closer, &QTimer::timeout, this, [&] {
            if (auto *frm = qobject_cast<TShuJuBeiFenYuHuiFuFrm *>(QApplication::activeModalWidget())) {
                ++opened;
                frm->Button_TuiChu->click();
            } else if (auto *other = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                other->reject(); // a dialog that should not be there: fail, do not hang
            }
        });
        // Started before the action is triggered: trigger() does not return while the modal dialog
        // is open, so only the timer can close it.
        closer.start(20);
        TMainFrm main(UserSecurityData());
        QVERIFY(main.IsSignedIn());
        // Opens a module window, which is what makes the next action end in the refusal and not in
        // the dialog.
        main.Action("Action_HuiYuanXinXiGuanLi")->trigger();
        main.Action("Action_ShuJuBeiFenYuHuiFu")->trigger();
        QCOMPARE(opened, 0);
        QCOMPARE(boxes.lastText(), kRefusal);
        // Closes the module windows and leaves the main window alone, since its actions are still
        // needed.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != &main && windowKindOf(w) == WindowKind::ModuleWindow)
                w->close();
        // Lets events posted by the closing be handled before the action looks for open windows
        // again.
        QCoreApplication::processEvents();
        main.Action("Action_ShuJuBeiFenYuHuiFu")->trigger();
        QCOMPARE(opened, 1);
        closer.stop();
    }

    void backUpListRestoreWithThePasswordAndQuit()
    {
        TMessageBoxRecorder boxes;
        auto frm = dialog();
        QCOMPARE(frm->Edit_BeiFenWenJianJia->text(), QDir::toNativeSeparators(folder->path()));
        QCOMPARE(frm->Grid_BeiFenLieBiao->rowCount(), 0);
        addDepartment(QStringLiteral("备份前的科室"));

        // The password is given with a space on each side. The restore below succeeds with the
        // bare text, so the outer spaces do not count.
        const QString file = backUp(*frm, boxes, QStringLiteral("三月底备份"), QStringLiteral(" 诊所密码123 "));
        QCOMPARE(boxes.lastText(), kSuccessPrefix + QDir::toNativeSeparators(file));
        QCOMPARE(boxes.queries.first().prompts.value(1), QStringLiteral("\x01保护密码(如设置密码,还原这个备份必须提供正确密码)"));
        // The recorder keeps the values the dialog proposed, not the queued answers, so this
        // checks the suggested file name.
        QVERIFY(boxes.queries.first().values.value(0).startsWith(QStringLiteral("daro备份包_")));
        QVERIFY(QFile::exists(file));
        // The backup is a head block of 8192 bytes followed by as many bytes as the database file
        // has: a database of 10485760 bytes gives a file of 10493952. The check comes before the
        // next insert, which could make the database grow.
        QCOMPARE(QFileInfo(file).size(), QFileInfo(db->path()).size() + 8192);
        // the program works on after a backup
        QVERIFY(dm->IsConnected());
        addDepartment(QStringLiteral("备份后的科室"));
        // Nobody refreshed the list here; the backup itself added the row.
        QCOMPARE(frm->Grid_BeiFenLieBiao->rowCount(), 1);
        QCOMPARE(frm->Grid_BeiFenLieBiao->item(0, 3)->text(), QStringLiteral("管理员"));
        QCOMPARE(frm->Grid_BeiFenLieBiao->item(0, 4)->checkState(), Qt::Checked);
        QCOMPARE(frm->Grid_BeiFenLieBiao->item(0, 5)->text(), QDir::toNativeSeparators(file));

        // a wrong password, then a No at the confirmation: nothing happens to anyone
        boxes.clear();
        // This wrong password is the beginning of the right one, so a comparison of the first
        // characters alone would let it pass.
        boxes.queueInputQuery(TzqkFunPack::mrOk, {QStringLiteral("诊所密码")});
        frm->Button_HuanYuan->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("输入密码错误,无法还原这个备份数据"));
        boxes.queueInputQuery(TzqkFunPack::mrOk, {QStringLiteral("诊所密码123")});
        // The password is asked before the confirmation. Answering No at this last step must leave
        // the connection, the data and the quit counter as they were.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        frm->Button_HuanYuan->click();
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("还原前其他电脑都强制断开同数据库连接")));
        QVERIFY(boxes.lastText().endsWith(QStringLiteral("备份时间点: ") + frm->Grid_BeiFenLieBiao->item(0, 0)->text()));
        QVERIFY(dm->IsConnected());
        QCOMPARE(departments(QStringLiteral("备份后的科室")), qint64(1));
        QCOMPARE(quits, 0);

        boxes.queueInputQuery(TzqkFunPack::mrOk, {QStringLiteral("诊所密码123")});
        boxes.queueConfirm(TzqkFunPack::mrYes);
        frm->Button_HuanYuan->click();
        QCOMPARE(boxes.lastText(), kRestored);
        QCOMPARE(quits, 1);
        // A successful restore leaves the connection closed, which is why the test has to connect
        // again before it can read the result.
        QVERIFY(!dm->IsConnected());
        // started again, the program finds the database as it was backed up
        dm->Connect(db->params());
        // The earlier row is back and the later one is gone: the restore replaces the database and
        // does not merge into it.
        QCOMPARE(departments(QStringLiteral("备份前的科室")), qint64(1));
        QCOMPARE(departments(QStringLiteral("备份后的科室")), qint64(0));
    }

    void aFailedRestoreReconnectsAndKeepsTheData()
    {
        TMessageBoxRecorder boxes;
        auto frm = dialog();
        backUp(*frm, boxes, QStringLiteral("b1"));
        addDepartment(QStringLiteral("不能丢的科室"));
        qint64 written = 0;
        // Installed after the backup, so that only the restore meets it. It fails like a full disk
        // once the total would pass 1 MiB. With chunks of 65536 bytes, 16 would be written,
        // reaching 1048576 exactly, and the 17th would get -1.
        TShuJuBeiFenYuHuiFuFrm::ChunkWriter() = [&written](QFileDevice &f, const char *d, qint64 n) -> qint64 {
            if (written + n > 1024 * 1024)
                return -1;
            written += n;
            return f.write(d, n);
        };
        // No password is queued because this backup was made without one.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        frm->Button_HuanYuan->click();
        QVERIFY2(boxes.lastText().startsWith(QStringLiteral("软件数据还原失败\r\n\r\n写入文件出错")), qPrintable(boxes.lastText()));
        QCOMPARE(quits, 0);
        QVERIFY(dm->IsConnected());
        // The row was added after the backup, so finding it proves that the half-written copy did
        // not take the place of the live database.
        QCOMPARE(departments(QStringLiteral("不能丢的科室")), qint64(1));
    }

    void aBackupOfAnotherVersionIsNotRestored()
    {
        TMessageBoxRecorder boxes;
        // The temporary dialog lives until the end of this statement, long enough for the backup.
        // The dialog made next has the current version and finds the file when it builds its list.
        backUp(*dialog(982), boxes, QStringLiteral("old"));
        auto frm = dialog();
        QCOMPARE(frm->Grid_BeiFenLieBiao->item(0, 1)->text(), QStringLiteral("0.982"));
        frm->Button_HuanYuan->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("数据备份文件版本同当前版本不一致,无法用这个文件还原\r\n"
                                                  "备份数据版本: 0.982\r\n程序版本:0.983"));
        QVERIFY(dm->IsConnected());
    }

    void theNameDialogDecidesBeforeAnyoneIsDropped_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("name");
        // An empty text here means that no message box may appear at all.
        QTest::addColumn<QString>("told");
        QTest::newRow("cancelled") << TzqkFunPack::mrCancel << QStringLiteral("x") << QString();
        // A name of blanks counts as empty and ends the backup as quietly as a cancel.
        QTest::newRow("empty name") << TzqkFunPack::mrOk << QStringLiteral("   ") << QString();
        QTest::newRow("a path") << TzqkFunPack::mrOk << QStringLiteral("../../etc/x") << QStringLiteral("备份文件名无效");
    }
    void theNameDialogDecidesBeforeAnyoneIsDropped()
    {
        QFETCH(int, answer);
        QFETCH(QString, name);
        QFETCH(QString, told);
        TMessageBoxRecorder boxes;
        auto frm = dialog();
        // a second workstation stays connected
        auto other = db->connect();
        boxes.queueInputQuery(answer, {name, QString()});
        frm->Button_KaiShiBeiFen->click();
        if (told.isEmpty())
            QCOMPARE(boxes.count(), 0);
        else
            QVERIFY2(boxes.lastText().startsWith(told), qPrintable(boxes.lastText()));
        QVERIFY(dm->IsConnected());
        // The second connection can still run a query, so the backup gave up before it
        // disconnected other users.
        QVERIFY(other->query("SELECT COUNT(*) FROM G_AE01_A1").value(0, 0).toLongLong() >= 1);
        QVERIFY(QDir(folder->path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    }

    // A backup killed half-way leaves its unfinished copy, a restore its scratch copy beside
    // the database: opening the dialog removes them and nothing else.
    void openingRemovesWhatAKilledBackupLeft()
    {
        TMessageBoxRecorder boxes;
        const QDir backups(folder->path());
        const QDir databases = QFileInfo(db->path()).dir();
        const QStringList stale{backups.filePath(QStringLiteral("b1.qhfdk.part")),
                                backups.filePath(QStringLiteral("zqkverify_12345678.tmp")),
                                databases.filePath(QStringLiteral("zqkbacktemp0.tmp"))};
        // These resemble the stale files, one by its base name and the other by its extension, so
        // a cleanup that matched too broadly would remove them.
        const QStringList kept{backups.filePath(QStringLiteral("b1.txt")), databases.filePath(QStringLiteral("other.tmp"))};
        for (const QString &f : stale + kept) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        }
        auto frm = dialog();
        for (const QString &f : stale)
            QVERIFY2(!QFile::exists(f), qPrintable(f));
        for (const QString &f : kept)
            QVERIFY2(QFile::exists(f), qPrintable(f));
        QVERIFY(dm->IsConnected());
        QCOMPARE(boxes.count(), 0);
        // This file lies beside the database, outside the temporary folder, so it is not removed
        // together with that folder.
        QFile::remove(databases.filePath(QStringLiteral("other.tmp")));
    }

    // An older backup without a digest is asked about before anyone is dropped, restored after
    // a yes, and the person is told it was not verified.
    void anOldBackupIsAskedAboutAndRestored()
    {
        TMessageBoxRecorder boxes;
        auto frm = dialog();
        const QString file = backUp(*frm, boxes, QStringLiteral("old-format"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        TBackupFileHeadBlock h;
        h.MsgGlobalBuffer = f.read(8192);
        QVERIFY(h.GetObjectFromBuffer());
        // Turns a current backup into an old one by clearing the digest flag in its head block;
        // the data behind it stays untouched.
        h.m_bYouJiaoYan = false;
        QVERIFY(h.PutObjectToBuffer());
        // The read left the position at 8192. Without going back to 0, the new head block would
        // overwrite the start of the data.
        QVERIFY(f.seek(0));
        QCOMPARE(f.write(h.MsgGlobalBuffer), qint64(8192));
        f.close();
        // The list was filled before the head block was changed, so it is read again.
        frm->ShuaXinBeiFenLieBiao();
        boxes.clear();
        boxes.queueConfirms({TzqkFunPack::mrYes, TzqkFunPack::mrYes});
        frm->Button_HuanYuan->click();
        // Two questions and the final message. The missing digest is asked about first, the forced
        // disconnection second.
        QCOMPARE(boxes.count(), 3);
        QVERIFY2(boxes.texts().at(0).startsWith(QStringLiteral("这个备份文件由旧版本程序生成,没有记录校验码")),
                 qPrintable(boxes.texts().at(0)));
        QVERIFY(boxes.texts().at(1).startsWith(QStringLiteral("还原前其他电脑都强制断开同数据库连接")));
        QCOMPARE(boxes.lastText(), kRestored + QStringLiteral("\r\n\r\n注意: 这个备份文件由旧版本程序生成,没有记录校验码,无法确认备份内容完整无损"));
        QCOMPARE(quits, 1);
        dm->Connect(db->params());
    }

    // Another clinic's backup: the question names both clinics and comes before anyone is
    // dropped; Enter (否) leaves everything as it was.
    void anotherClinicsBackupIsAskedAboutFirst()
    {
        TMessageBoxRecorder boxes;
        auto frm = dialog();
        backUp(*frm, boxes, QStringLiteral("other-clinic"));
        // Changes the live database after the backup, so the file now belongs to a different one.
        // The backup was taken while no clinic name was set, hence the placeholder in the
        // question.
        dm->Execute("UPDATE G_AC01 SET R_GUID = 'ANOTHER-DATABASE', JIGOUMINGCHENG = '东山社区诊所'");
        addDepartment(QStringLiteral("东山的科室"));
        auto other = db->connect();
        boxes.clear();
        // No answer is queued. The count of one shows that the question about disconnecting the
        // others did not follow.
        frm->Button_HuanYuan->click();
        QCOMPARE(boxes.count(), 1);
        QVERIFY2(boxes.lastText().contains(QStringLiteral("备份文件所属诊所: (未设置诊所名称)\r\n当前数据库所属诊所: 东山社区诊所")),
                 qPrintable(boxes.lastText()));
        QCOMPARE(boxes.lastKind(), TMessageBoxKind::Confirm);
        QVERIFY(dm->IsConnected());
        QVERIFY(other->query("SELECT COUNT(*) FROM G_AE01_A1").value(0, 0).toLongLong() >= 1);
        QCOMPARE(departments(QStringLiteral("东山的科室")), qint64(1));
        QCOMPARE(quits, 0);
    }

    void theFolderIsCheckedWithAProbeFile()
    {
        TMessageBoxRecorder boxes;
        ini->WriteParamEntryString(TShuJuBeiFenYuHuiFuFrm::KeyBeiFenWenJianJia, folder->filePath("missing"));
        auto frm = dialog();
        // an unusable folder falls back to the program's folder, which is stored
        QCOMPARE(frm->Edit_BeiFenWenJianJia->text(), QDir::toNativeSeparators(TIniCfgDataModule::ProgramFolder()));
        QCOMPARE(ini->ReadParamEntryString(TShuJuBeiFenYuHuiFuFrm::KeyBeiFenWenJianJia).asString(),
                 TIniCfgDataModule::ProgramFolder());
        // Stands in for the folder picker, which would otherwise wait for a person.
        TShuJuBeiFenYuHuiFuFrm::FolderChooser() = [this](QWidget *, const QString &) { return folder->filePath("missing"); };
        frm->Button_XuanWenJianJia->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("备份路径错误"));
        TShuJuBeiFenYuHuiFuFrm::FolderChooser() = [this](QWidget *, const QString &) { return folder->path(); };
        frm->Button_XuanWenJianJia->click();
        QCOMPARE(frm->Edit_BeiFenWenJianJia->text(), QDir::toNativeSeparators(folder->path()));
        // The setting keeps the path as Qt writes it, while the edit field shows it with the
        // platform's separators.
        QCOMPARE(ini->ReadParamEntryString(TShuJuBeiFenYuHuiFuFrm::KeyBeiFenWenJianJia).asString(), folder->path());
        // The probe file must be gone again after the check.
        QVERIFY(!QFile::exists(folder->filePath("nullfile.tag")));
        // a folder removed after it was chosen
        frm->Edit_BeiFenWenJianJia->setText(folder->filePath("gone"));
        frm->Button_KaiShiBeiFen->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("备份路径错误"));
        // The folder is checked again when a backup starts, before the name is asked for.
        QVERIFY(boxes.queries.isEmpty());
    }
};

QTEST_MAIN(TestBackupDialog)
#include "tst_backup_dialog.moc"
