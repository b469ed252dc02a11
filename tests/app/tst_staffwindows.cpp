// Staff and rights, departments and the operator's own menu, used as a person would, on a
// fresh database (the administrator is operator 1 of department 1 and holds every right).
#include "app/UDeptManageFrm.h"
#include "app/UModuleWindows.h"
#include "app/UUserManageFrm.h"
#include "app/UWoDeCaiDanGuanHuFrm.h"
#include "core/UIniCfgDataModule.h"
#include "core/UMessageBoxRecorder.h"
#include "core/URightsCatalogue.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "tests/support/AppFixture.h"
#include "tests/support/SignedIn.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The name stored for operator 1, expected inside the refusal texts. The first refusal in
// saveRefusals_data spells the same name out by hand, so a change here has to be made there too.
const QString kAdmin = QStringLiteral("系统管理员");
}

// Qt Test runs init() and cleanup() around every test function and around each data row, so the
// rows of a table do not see each other's changes. The one state carried through the object is
// usd, the signed-in operator handed to each window; toggleRight replaces it, which is why init()
// builds it afresh.
class TestStaffWindows : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData usd;

    // Adds a second operator directly in the tables and returns the new USERSN. Callers do this
    // before they construct a window, so the window finds the operator already stored.
    qint64 addOperator(const QString &name, bool grant10020)
    {
        // The number is drawn first because the insert, the grant and the caller all need the same
        // one.
        const qint64 sn = dm->DBExecProc_GetSequenceValue("SEQ_G_AE01_A1_USERSN");
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, USERSEX, USERPASSWORD, DEPTSN, ISLOCKED, ISOPERATORROLE) "
                    "VALUES (:SN, :N, '男', '', 1, FALSE, TRUE)",
                    {{"SN", sn}, {"N", name}});
        // Has to come before the grant below: an UPDATE changes existing rows only, so the rights
        // row of the new operator must be there by then.
        dm->Execute("EXECUTE PROCEDURE PROCE04");
        if (grant10020)
            dm->Execute("UPDATE G_AC03_A2 SET SHIFOUSHOUQUAN = TRUE WHERE USERSN = :SN AND QUANXIANSN = 10020",
                        {{"SN", sn}});
        return sn;
    }
    // Reads one stored value as text, past the windows, so that a test checks what was really
    // saved. Table and column names cannot be bound as SQL parameters and are therefore pasted in;
    // pass literals only, as the callers here do. The id is bound.
    TValue column(const QString &col, const QString &table, const QString &key, qint64 id)
    {
        return dm->DBExecProc_LookupSingleton(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID").arg(col, table, key),
                                              "VARCHAR", {{"ID", id}});
    }
    // Same lookup as column(), for BOOLEAN columns.
    bool flag(const QString &col, const QString &table, const QString &key, qint64 id)
    {
        return dm->DBExecProc_LookupSingleton(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID").arg(col, table, key),
                                              "BOOLEAN", {{"ID", id}})
            .asBoolean();
    }
    // Reads the grant from the table and not from the open list, so toggleRight can compare the
    // two with each other.
    bool granted(qint64 usersn, int right)
    {
        return dm->DBExecProc_LookupSingleton("SELECT SHIFOUSHOUQUAN FROM G_AC03_A2 WHERE USERSN = :U AND QUANXIANSN = :Q",
                                              "BOOLEAN", {{"U", usersn}, {"Q", right}})
            .asBoolean();
    }
    // The source row of a right in the open rights list.
    static int rightsRow(TUserManageFrm &frm, int right)
    {
        // The result counts rows of the data set, not of the grid. It must go through the proxy's
        // mapFromSource before it is used with the view. A right that is not listed gives -1.
        const fb::DataSet &ds = frm.m_rights.model->dataSet();
        for (int r = 0; r < ds.rowCount(); ++r)
            if (ds.value(r, "QUANXIANSN").toInt() == right)
                return r;
        return -1;
    }
    // QVERIFY and QCOMPARE return from the function they stand in, so this helper has to be void,
    // and a failure here is recorded but ends only the helper, not the calling test.
    void openRightsOf(TUserManageFrm &frm, qint64 usersn)
    {
        // Selects the operator first; the button takes no argument and opens the rights of the
        // selected one, which the last check confirms.
        QVERIFY(frm.LocateUser(usersn));
        frm.Button_FenPeiQuanXianClick();
        QCOMPARE(frm.m_rightsUserSN, usersn);
    }

private slots:
    void init()
    {
        openApp();
        // A blank record, because an earlier toggleRight row may have left the second operator in
        // it.
        usd = TmyUserSecurityData();
        QVERIFY(dm->CaoZuoYuan_TiQuXinXi(1, usd));
        // the rules of a new database: rights control off, so the administrator may do everything
        dm->DuXieGuiZeCanShuPeiZhi(testsupport::signedIn(1), true, usd.XiTongGuiZeCanShuRec);
    }
    void cleanup()
    {
        // Qt Test calls this after a failed test as well, so the application is closed before the
        // next init().
        closeApp();
    }

    // One operator goes through three saves: created, then edited and locked, then given a new
    // password. Each stage builds on what the one before stored, and sn, read from the list after
    // the first save, ties them together.
    void createEditAndLockAnOperator()
    {
        // Records the message boxes and answers them from a queue, so an answer must be queued
        // before the click that asks the question. Declared before the form and thus destroyed
        // after it.
        TMessageBoxRecorder boxes;
        TUserManageFrm frm(nullptr, usd);
        QCOMPARE(frm.m_users.model->rowCount(), 1);
        // the flags are check columns
        const QModelIndex lockedCell = frm.m_users.model->index(0, frm.m_users.model->dataSet().fieldIndex("ISLOCKED"));
        QCOMPARE(frm.m_users.model->data(lockedCell, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        frm.Button1Click();
        QVERIFY(!frm.Drawer->isHidden());
        QVERIFY(frm.CheckBox_OperateRole->isChecked() && frm.CheckBox_HouQinRole->isChecked());
        QVERIFY(!frm.CheckBox_IsLocked->isChecked());
        // The blanks around the name are deliberate: the confirmation and the stored name must
        // come out trimmed, while the box itself keeps the text as typed when the save is
        // declined.
        frm.Edit_Name->setText(QStringLiteral(" 张医生 "));
        QTest::keyClicks(frm.Edit_Password, QStringLiteral("pw12"));
        frm.ComboEdit_ZhiWu->setEditText(QStringLiteral("医师"));
        // Of the five letters typed, "ZHA" must reach the table; the check after the save reads it
        // back.
        QTest::keyClicks(frm.Edit_GuaHaoDanQianZhui, QStringLiteral("ZHANG")); // cut to 3 characters
        QTemporaryDir pics;
        QImage red(12, 12, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QString png = pics.filePath("portrait.png");
        QVERIFY(red.save(png));
        QVERIFY(frm.LoadPictureFile(frm.ImageControl_UserPicture, png));

        // No to the confirmation saves nothing and keeps what was typed
        frm.CornerButton_SaveClick();
        QCOMPARE(boxes.lastText(), QStringLiteral("确认增加员工存盘吗\r\n员工姓名: 张医生"));
        QCOMPARE(frm.m_users.model->rowCount(), 1);
        QCOMPARE(frm.Edit_Name->text(), QStringLiteral(" 张医生 "));

        boxes.queueConfirm(TzqkFunPack::mrYes);
        frm.CornerButton_SaveClick();
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(frm.m_users.model->rowCount(), 2);
        QVERIFY(frm.Drawer->isHidden());
        // Edit_NameTag tells what the drawer is working on: the USERSN of the operator being
        // edited, or -1 once the save is finished.
        QCOMPARE(frm.Edit_NameTag, -1);
        // After a save the new operator is the current row, which is how the test learns the
        // number the window assigned.
        const int row = frm.m_users.currentRow();
        QVERIFY(row >= 0);
        const qint64 sn = frm.m_users.model->dataSet().value(row, "USERSN").toLongLong();
        QCOMPARE(column("USERNAME", "G_AE01_A1", "USERSN", sn).asString(), QStringLiteral("张医生"));
        QCOMPARE(column("GUAHAODANQIANZHUI", "G_AE01_A1", "USERSN", sn).asString(), QStringLiteral("ZHA"));
        // Kept for the edit below, where saving with an empty password box must leave exactly this
        // string in place. It must differ from the typed text and still pass MiMa_HeYan against
        // it.
        const QString stored = column("USERPASSWORD", "G_AE01_A1", "USERSN", sn).asString();
        QVERIFY(stored != QLatin1String("pw12"));
        QVERIFY(TmyUserSecurityData::MiMa_HeYan("pw12", stored));
        QByteArray portrait;
        QVERIFY(dm->BLOB_DuShuJu("SELECT USERPICTURE FROM G_AE01_A1 WHERE USERSN = :U", portrait, {{"U", sn}}));
        // Checks only that the stored bytes decode to an image; neither the format nor the pixels
        // are compared with the PNG that was loaded.
        QVERIFY(!QImage::fromData(portrait).isNull());

        // edit: the stored password is never shown, and an empty box keeps it
        frm.Button_XiuGaiXinXiClick();
        QCOMPARE(frm.Edit_NameTag, sn);
        QCOMPARE(frm.Edit_Name->text(), QStringLiteral("张医生"));
        QVERIFY(frm.Edit_Password->text().isEmpty());
        QCOMPARE(frm.ComboEdit_ZhiWu->currentText(), QStringLiteral("医师"));
        QVERIFY(!frm.ImageControl_UserPicture->property("picture").value<QImage>().isNull());
        frm.ComboEdit_ZhiCheng->setEditText(QStringLiteral("主治医师"));
        frm.CheckBox_IsLocked->setChecked(true); // two operators, the administrator still manages
        boxes.queueConfirm(TzqkFunPack::mrYes);
        frm.CornerButton_SaveClick();
        // The boxes of the first save are still in the recorder, so only the last two are
        // compared: the question, then the success message.
        QCOMPARE(boxes.texts().mid(boxes.count() - 2),
                 (QStringList{QStringLiteral("确认修改员工信息存盘吗\r\n员工姓名: 张医生"), QStringLiteral("操作成功!")}));
        QCOMPARE(column("ZHICHENG", "G_AE01_A1", "USERSN", sn).asString(), QStringLiteral("主治医师"));
        QCOMPARE(flag("ISLOCKED", "G_AE01_A1", "USERSN", sn), true);
        QCOMPARE(column("USERPASSWORD", "G_AE01_A1", "USERSN", sn).asString(), stored);

        // a typed password replaces the old one
        QVERIFY(frm.LocateUser(sn));
        frm.Button_XiuGaiXinXiClick();
        QTest::keyClicks(frm.Edit_Password, QStringLiteral("new9"));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        frm.CornerButton_SaveClick();
        QVERIFY(TmyUserSecurityData::MiMa_HeYan("new9", column("USERPASSWORD", "G_AE01_A1", "USERSN", sn).asString()));
    }

    // Each row edits operator 1. With no second operator the save fails because nobody could sign
    // in; with a second one who lacks right 10020 it fails because the last manager would be lost.
    // An empty refusal means the save must succeed.
    void saveRefusals_data()
    {
        QTest::addColumn<bool>("secondOperator");
        QTest::addColumn<bool>("secondHolds10020");
        QTest::addColumn<bool>("lock");
        QTest::addColumn<bool>("forbidLogin");
        QTest::addColumn<QString>("refusal");
        const QString alone = QStringLiteral(
            "你关闭了 <系统管理员> 这个账号,或者禁止这个账号登录操作软件,会导致无法登录使用软件,存盘失败.");
        // Built by TGuanLiYuanBaoHu, so this expectation follows a change of wording there, while
        // the text above is fixed and has to be edited by hand.
        const QString lastManager = TGuanLiYuanBaoHu::SuoSiTiShi_ZhangHao(kAdmin);
        QTest::newRow("only operator locked") << false << false << true << false << alone;
        QTest::newRow("only operator without login") << false << false << false << true << alone;
        QTest::newRow("last manager locked") << true << false << true << false << lastManager;
        QTest::newRow("last manager without login") << true << false << false << true << lastManager;
        QTest::newRow("another manager: lock allowed") << true << true << true << false << QString();
        QTest::newRow("another manager: login off allowed") << true << true << false << true << QString();
    }
    void saveRefusals()
    {
        QFETCH(bool, secondOperator);
        QFETCH(bool, secondHolds10020);
        QFETCH(bool, lock);
        QFETCH(bool, forbidLogin);
        QFETCH(QString, refusal);
        if (secondOperator)
            addOperator(QStringLiteral("李护士"), secondHolds10020);
        TMessageBoxRecorder boxes;
        TUserManageFrm frm(nullptr, usd);
        QVERIFY(frm.LocateUser(1));
        frm.Button_XiuGaiXinXiClick();
        frm.CheckBox_IsLocked->setChecked(lock);
        // Inverted on purpose: the column says "forbid login", the box says "may operate", and the
        // box is stored in ISOPERATORROLE.
        frm.CheckBox_OperateRole->setChecked(!forbidLogin);
        // Yes is queued for every row, so a save that fails cannot be put down to a declined
        // confirmation.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        frm.CornerButton_SaveClick();
        if (refusal.isEmpty()) {
            QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        } else {
            QCOMPARE(boxes.lastText(), refusal);
            QCOMPARE(boxes.lastKind(), TMessageBoxKind::Error);
            QVERIFY(!frm.Drawer->isHidden()); // nothing lost
        }
        // Operator 1 starts unlocked and with the operator role. A refused save must leave both
        // so: "only operator locked" gives changed = false and expects ISLOCKED false. "another
        // manager: lock allowed" gives changed = true and lock = true, and expects ISLOCKED true
        // with the role still set.
        const bool changed = !refusal.isEmpty() ? false : true;
        QCOMPARE(flag("ISLOCKED", "G_AE01_A1", "USERSN", 1), changed && lock);
        QCOMPARE(flag("ISOPERATORROLE", "G_AE01_A1", "USERSN", 1),
                 !(changed && forbidLogin));
    }

    // A name of three blanks counts as empty. The complaint is a balloon, which the recorder keeps
    // apart from message boxes, so the box count stays 0: the save stops before it asks for
    // confirmation. The table still holds the administrator alone.
    void emptyNameIsRefusedAtTheField()
    {
        TMessageBoxRecorder boxes;
        TUserManageFrm frm(nullptr, usd);
        frm.Button1Click();
        QTest::keyClicks(frm.Edit_Name, QStringLiteral("   "));
        frm.CornerButton_SaveClick();
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("必须输入员工的姓名,科室,才能存盘新录入的员工资料！"));
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(dm->DBExecProc_LookupSingleton("SELECT COUNT(*) FROM G_AE01_A1", "INTEGER").asInteger(), 1);
    }

    void assignRightsListsTheWholeCatalogue()
    {
        // an operator created after the last catalogue refresh has no rights rows yet
        const qint64 sn = dm->DBExecProc_GetSequenceValue("SEQ_G_AE01_A1_USERSN");
        // Inserted without running PROCE04, unlike addOperator(), to get an operator whose rights
        // rows are missing when the list is opened.
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, ISOPERATORROLE) VALUES (:SN, '新人', TRUE)", {{"SN", sn}});
        TMessageBoxRecorder boxes;
        TUserManageFrm frm(nullptr, usd);
        openRightsOf(frm, sn);
        const fb::DataSet &ds = frm.m_rights.model->dataSet();
        // One row for each catalogue entry, although none was prepared for this operator. The
        // strict comparison below proves the sort order and also that no right is listed twice.
        QCOMPARE(ds.rowCount(), int(QuanXianMuLu().size()));
        for (int r = 1; r < ds.rowCount(); ++r)
            QVERIFY(ds.value(r - 1, "QUANXIANSN").toInt() < ds.value(r, "QUANXIANSN").toInt());
        QCOMPARE(frm.m_rights.model->headerData(ds.fieldIndex("SHIFOUSHOUQUAN"), Qt::Horizontal).toString(),
                 QStringLiteral("授权状态"));
    }

    // The column "changes" says whether the stored grant must flip. An empty refusal means that
    // the message text is not checked, not that there is none: "own 10020 cannot change" expects
    // no flip and leaves the text open.
    void toggleRight_data()
    {
        QTest::addColumn<bool>("signedInIsAdmin"); // else the second operator is signed in
        QTest::addColumn<bool>("listOfAdmin");      // whose rights list is open
        QTest::addColumn<bool>("secondHolds10020");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("changes");
        QTest::addColumn<QString>("refusal");
        const int yes = TzqkFunPack::mrYes, no = TzqkFunPack::mrNo;
        QTest::newRow("grant a right") << true << false << false << 10810 << yes << true << QString();
        QTest::newRow("answer No") << true << false << false << 10810 << no << false << QString();
        QTest::newRow("own 10020 cannot change") << true << true << false << 10020 << yes << false << QString();
        QTest::newRow("own other right changes") << true << true << false << 10810 << yes << true << QString();
        QTest::newRow("another's 10020 changes") << true << false << true << 10020 << yes << true << QString();
        // The second operator opens the administrator's list. In this row the administrator is the
        // only holder of 10020 and must keep it; in the next row the second operator holds it too,
        // so the same double click takes it away.
        QTest::newRow("last holder keeps 10020")
            << false << true << false << 10020 << yes << false << TGuanLiYuanBaoHu::SuoSiTiShi_QuanXian(kAdmin);
        QTest::newRow("one of two holders loses 10020") << false << true << true << 10020 << yes << true << QString();
    }
    // Signs in one operator, opens the rights list of the same or the other one, double clicks a
    // right and compares the stored grant before and after.
    void toggleRight()
    {
        QFETCH(bool, signedInIsAdmin);
        QFETCH(bool, listOfAdmin);
        QFETCH(bool, secondHolds10020);
        QFETCH(int, right);
        QFETCH(int, answer);
        QFETCH(bool, changes);
        QFETCH(QString, refusal);
        const qint64 second = addOperator(QStringLiteral("李护士"), secondHolds10020);
        if (!signedInIsAdmin) {
            // Starting from a blank record also drops what init() had put into usd, so the rules
            // call is repeated here, still signed in as operator 1. This must be done before the
            // form is constructed with usd.
            usd = TmyUserSecurityData();
            QVERIFY(dm->CaoZuoYuan_TiQuXinXi(second, usd));
            dm->DuXieGuiZeCanShuPeiZhi(testsupport::signedIn(1), true, usd.XiTongGuiZeCanShuRec);
        }
        const qint64 target = listOfAdmin ? 1 : second;
        // Taken before the click, so one expectation covers granting and withdrawing. In
        // "another's 10020 changes" addOperator() has granted the right, and the click must turn
        // true into false.
        const bool before = granted(target, right);
        TMessageBoxRecorder boxes;
        TUserManageFrm frm(nullptr, usd);
        openRightsOf(frm, target);
        boxes.queueConfirm(answer);
        const int row = rightsRow(frm, right);
        QVERIFY(row >= 0);
        // a double click on the grid row, as a person would
        const QModelIndex cell = frm.m_rights.proxy->mapFromSource(frm.m_rights.model->index(row, 0));
        frm.m_rights.view->scrollTo(cell);
        // Emitting the signal stands in for two mouse clicks. The slots run before emit returns,
        // so the table can be read straight away.
        emit frm.m_rights.view->doubleClicked(cell);
        QCOMPARE(granted(target, right), changes ? !before : before);
        if (!refusal.isEmpty())
            QCOMPARE(boxes.lastText(), refusal);
        // the list shows what is stored
        const int after = rightsRow(frm, right);
        QCOMPARE(frm.m_rights.model->dataSet().value(after, "SHIFOUSHOUQUAN").toBool(), granted(target, right));
    }

    // The message is the last box shown, which differs by case: adding ends with the success box,
    // while a successful edit shows nothing after its confirmation. The drawer differs as well:
    // answering No leaves it open for a new department but closes it for an edit.
    void departments_data()
    {
        QTest::addColumn<bool>("editSecond"); // else a new department
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("drawerOpen");
        const QString dup = QStringLiteral("输入的科室名称 <%1> 与其他科室名称重复,不允许科室名称同名,不能保存!");
        const int yes = TzqkFunPack::mrYes, no = TzqkFunPack::mrNo;
        QTest::newRow("new, duplicate") << false << QStringLiteral("综合门诊") << yes << dup.arg("综合门诊") << true;
        // The name is trimmed before it is compared, and the refusal quotes it without the blanks.
        QTest::newRow("new, duplicate within blanks")
            << false << QStringLiteral("  综合门诊 ") << yes << dup.arg("综合门诊") << true;
        QTest::newRow("new, unique") << false << QStringLiteral("药房") << yes << QStringLiteral("操作成功!") << false;
        QTest::newRow("new, answer No") << false << QStringLiteral("药房") << no
                                        << QStringLiteral("确认增加科室存盘吗\r\n科室名称: 药房") << true;
        QTest::newRow("rename to another's name") << true << QStringLiteral("综合门诊") << yes << dup.arg("综合门诊") << true;
        QTest::newRow("keep own name") << true << QStringLiteral("检验科") << yes
                                       << QStringLiteral("确认修改科室信息存盘吗\r\n科室名称: 检验科") << false;
        QTest::newRow("rename, answer No") << true << QStringLiteral("化验室") << no
                                           << QStringLiteral("确认修改科室信息存盘吗\r\n科室名称: 化验室") << false;
    }
    void departments()
    {
        QFETCH(bool, editSecond);
        QFETCH(QString, name);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(bool, drawerOpen);
        // The department to be edited, added in every row. It is there before the count below is
        // taken, so that count already includes it.
        const qint64 second = dm->KeShiBuMen_ZengJia(usd, QStringLiteral("检验科"), QStringLiteral("化验"), false, "");
        QVERIFY(second > 0);
        const int before = dm->DBExecProc_LookupSingleton("SELECT COUNT(*) FROM G_AE02_A1", "INTEGER").asInteger();
        TMessageBoxRecorder boxes;
        TDeptManageFrm frm(nullptr, usd);
        if (editSecond) {
            QVERIFY(frm.LocateDept(second));
            frm.Button4Click();
            QCOMPARE(frm.Edit_Name->text(), QStringLiteral("检验科"));
            QCOMPARE(frm.PopupBox_Kind->currentText(), QStringLiteral("化验"));
            frm.Edit_Name->setText(name);
            // Ticked in every edit row so that a save leaves a trace even when the name stays the
            // same: in "keep own name" ISLOCKED is the only sign that something was stored.
            frm.CheckBox_IsLocked->setChecked(true);
        } else {
            frm.Button1Click();
            frm.Edit_Name->setText(name);
        }
        boxes.queueConfirm(answer);
        frm.CornerButton_SaveClick();
        QCOMPARE(boxes.lastText(), message);
        QCOMPARE(frm.DrawerOpen(), drawerOpen);
        const int after = dm->DBExecProc_LookupSingleton("SELECT COUNT(*) FROM G_AE02_A1", "INTEGER").asInteger();
        const bool added = !editSecond && message == QStringLiteral("操作成功!");
        QCOMPARE(after, before + (added ? 1 : 0));
        // An edit counts as stored when the answer was Yes and the message is no duplicate
        // warning. "rename to another's name" is answered Yes but its message contains 重复, so the
        // old name and the open state are expected.
        const bool edited = editSecond && answer == TzqkFunPack::mrYes && !message.contains(QStringLiteral("重复"));
        QCOMPARE(column("DEPTNAME", "G_AE02_A1", "DEPTSN", second).asString(), edited ? name : QStringLiteral("检验科"));
        QCOMPARE(flag("ISLOCKED", "G_AE02_A1", "DEPTSN", second), edited);
        if (edited) // closed departments sort after the open ones
            QCOMPARE(frm.m_depts.model->dataSet().value(frm.m_depts.model->rowCount() - 1, "DEPTSN").toLongLong(),
                     second);
    }

    // Follows one menu from opening to saving, then empties it in a second editor. The steps
    // depend on each other: each row number used below results from the clicks before it.
    void ownMenu()
    {
        // the operator's stored rows: an action, one whose action is now hidden, one whose action
        // is gone; another operator's row and its stale action row
        auto row = [this](qint64 user, const QString &name, qint64 order, bool sep, bool shortcut) {
            // Each row draws its own key from the sequence. The order numbers passed in matter
            // later, as the save must keep them.
            dm->Execute("INSERT INTO G_GERENDINGZHI_A6 (MINGXIJILUSN, USERSN, EXE_ACTIONNAME, SHUNXUHAO, "
                        "SHIFOUFENGEFUHAO, SHIFOUKUAIJIEFANGSHI, KAIFABAO) VALUES (NEXT VALUE FOR SEQ_KB02, :U, :N, "
                        ":O, :S, :K, 1)",
                        {{"U", user}, {"N", name}, {"O", order}, {"S", sep}, {"K", shortcut}});
        };
        row(1, "Action_XueXiYuanDi", 5, false, false);
        row(1, "Action_GuaHaoDanGuanHu", 6, false, false);
        row(1, "Action_GoneAway", 7, false, false);
        row(2, "Action_XueXiYuanDi", 1, false, false);
        row(2, "Action_GoneToo", 2, false, false);

        // Parent of all the actions below. The editors are given plain pointers to them, so owner
        // has to outlive both windows.
        QObject owner;
        auto action = [&owner](const char *name, const QString &caption, bool visible = true, bool enabled = true) {
            auto *a = new QAction(caption, &owner);
            // The object name is the key that links an action to EXE_ACTIONNAME in the stored
            // rows; the caption is only what the lists show.
            a->setObjectName(QString::fromLatin1(name));
            a->setVisible(visible);
            a->setEnabled(enabled);
            return a;
        };
        const QList<QAction *> actions = {
            action("Action_GuaHaoDengJi", QStringLiteral("挂号登记")),
            action("Action_XueXiYuanDi", QStringLiteral("学习园地")),
            action("Action_XiuGaiWoDeDengLuMiMa", QStringLiteral("修改我的登录密码")),
            action("Action_GuaHaoDanGuanHu", QStringLiteral("挂号单管护"), false),
            action("Action_MenZhenJiuZhen", QStringLiteral("门诊就诊"), true, false),
        };
        TMessageBoxRecorder boxes;
        // Created with new because the window deletes itself after closing. The QPointer becomes
        // null at that moment, which makes the deletion testable.
        auto *frm = new TWoDeCaiDanGuanHuFrm(nullptr, usd, actions);
        QPointer<TWoDeCaiDanGuanHuFrm> guard(frm);
        // stale action rows are gone for every operator when the editor opens
        QCOMPARE(dm->DBExecProc_LookupSingleton("SELECT COUNT(*) FROM G_GERENDINGZHI_A6 WHERE EXE_ACTIONNAME "
                                                "STARTING WITH 'Action_Gone'",
                                                "INTEGER")
                     .asInteger(),
                 0);
        auto texts = [](QListWidget *w) {
            QStringList t;
            for (int i = 0; i < w->count(); ++i)
                t << w->item(i)->text();
            return t;
        };
        // hidden and disabled actions are in neither list; the left list is sorted by its text
        QCOMPARE(texts(frm->ListBox_Left),
                 (QStringList{QStringLiteral("<我的事项> 修改我的登录密码"), QStringLiteral("<门诊管理> 挂号登记")}));
        QCOMPARE(texts(frm->ListBox_Right), QStringList{QStringLiteral("<我的事项> 学习园地")});

        frm->ListBox_Left->setCurrentRow(1);
        // Left row 1 is 挂号登记: it is the first action handed in, but its group <门诊管理> sorts after
        // <我的事项>. The click moves it to the end of the right list, and the next button appends a
        // separator.
        QTest::mouseClick(frm->Button_Z, Qt::LeftButton);
        QTest::mouseClick(frm->CornerButton3, Qt::LeftButton);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("值班表.xlsx"));
        // Only the path is used; no such file is created in the temporary directory.
        frm->AddShortcutFile(file);
        const QString shortcutText = QStringLiteral("<快捷>值班表.xlsx  [ %1 ]").arg(file);
        QCOMPARE(texts(frm->ListBox_Right), (QStringList{QStringLiteral("<我的事项> 学习园地"),
                                                         QStringLiteral("<门诊管理> 挂号登记"), QStringLiteral("-"),
                                                         shortcutText}));
        QCOMPARE(frm->ListBox_Right->currentRow(), 3);
        // "v" on the last entry and "^" on the first change nothing
        QTest::mouseClick(frm->CornerButton_XiangHou, Qt::LeftButton);
        QCOMPARE(frm->ListBox_Right->currentRow(), 3);
        QTest::mouseClick(frm->CornerButton_XiangQian, Qt::LeftButton); // shortcut above the separator
        QCOMPARE(frm->ListBox_Right->currentRow(), 2);
        QCOMPARE(frm->ListBox_Right->item(2)->text(), shortcutText);
        frm->ListBox_Right->setCurrentRow(0);
        QTest::mouseClick(frm->CornerButton_XiangQian, Qt::LeftButton);
        QCOMPARE(frm->ListBox_Right->item(0)->text(), QStringLiteral("<我的事项> 学习园地"));
        // "<--" returns an action to the left list
        QTest::mouseClick(frm->CornerButton2, Qt::LeftButton);
        QCOMPARE(texts(frm->ListBox_Left).size(), 2);
        QCOMPARE(frm->ListBox_Left->currentItem()->text(), QStringLiteral("<我的事项> 学习园地"));
        // ... and deletes a shortcut (it is not offered on the left)
        frm->ListBox_Right->setCurrentRow(1);
        // Row 1 is the shortcut after the move above. With it gone, 挂号登记 and the separator remain,
        // and adding the file again puts it last, which is the sequence checked after the save.
        QTest::mouseClick(frm->CornerButton2, Qt::LeftButton);
        QCOMPARE(texts(frm->ListBox_Left).size(), 2);
        frm->AddShortcutFile(file);
        // A copy taken before the save, because the window may be gone when the stored order
        // numbers are compared.
        const QVector<TCaiDanXiang> shown = frm->m_lists.Right();

        // Saves without asking, so no answer is queued and the box count must stay 0.
        QTest::mouseClick(frm->Button1, Qt::LeftButton);
        QCOMPARE(boxes.count(), 0);
        // Both outcomes are accepted here: the window is already destroyed, or it is closing and
        // waits for its deferred deletion.
        QVERIFY(!guard || guard->isClosing());
        const fb::DataSet ds = dm->Query("SELECT EXE_ACTIONNAME, SHUNXUHAO, SHIFOUFENGEFUHAO, SHIFOUKUAIJIEFANGSHI, USERSN "
                                         "FROM G_GERENDINGZHI_A6 WHERE USERSN = 1 ORDER BY SHUNXUHAO");
        QCOMPARE(ds.rowCount(), 3);
        const QStringList keys{QStringLiteral("Action_GuaHaoDengJi"), QStringLiteral("-"), file};
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(ds.value(r, "EXE_ACTIONNAME").toString(), keys[r]);
            QCOMPARE(ds.value(r, "SHIFOUFENGEFUHAO").toBool(), r == 1);
            QCOMPARE(ds.value(r, "SHIFOUKUAIJIEFANGSHI").toBool(), r == 2);
            // order numbers are kept, not renumbered
            QCOMPARE(ds.value(r, "SHUNXUHAO").toLongLong(), shown[r].order);
        }
        // the other operator's menu is untouched
        QCOMPARE(dm->DBExecProc_LookupSingleton("SELECT COUNT(*) FROM G_GERENDINGZHI_A6 WHERE USERSN = 2", "INTEGER")
                     .asInteger(),
                 1);
        // A deleteLater() is normally carried out by the event loop, which is not running inside a
        // test function, so the deletion is delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);

        // saving an empty menu removes all of the operator's rows
        auto *again = new TWoDeCaiDanGuanHuFrm(nullptr, usd, actions);
        // Takes the first entry until none is left; actions return to the left list, separators
        // and shortcuts vanish. The loop ends because each click removes one entry.
        while (again->ListBox_Right->count() > 0) {
            again->ListBox_Right->setCurrentRow(0);
            again->CornerButton2Click();
        }
        again->Button1Click();
        QCOMPARE(dm->DBExecProc_LookupSingleton("SELECT COUNT(*) FROM G_GERENDINGZHI_A6 WHERE USERSN = 1", "INTEGER")
                     .asInteger(),
                 0);
        // Destroys the second editor while the actions it was given still exist; owner deletes
        // them when the function ends.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void actionsOpenTheWindows()
    {
        // Has to run before the lookups, which find a window's factory by the name of its action.
        RegisterAllModuleWindows();
        TMessageBoxRecorder boxes;
        for (const char *name : {"Action_YuanGongJiShouQuanGuanHu", "Action_KeShiXinXiGuanHu"}) {
            const TWindowFactory f = ModuleWindowFactory(QString::fromLatin1(name));
            QVERIFY2(static_cast<bool>(f), name);
            // The window is created without a parent, so the unique_ptr is its sole owner and
            // deletes it at the end of the pass.
            std::unique_ptr<QWidget> w(f(nullptr, usd));
            QCOMPARE(windowKindOf(w.get()), WindowKind::Dialog);
        }
        const TWindowFactory mine = ModuleWindowFactory(QStringLiteral("Action_WoDeGongNengCaiDanGuanHu"));
        QVERIFY(static_cast<bool>(mine));
        std::unique_ptr<QWidget> w(mine(nullptr, usd));
        QCOMPARE(windowKindOf(w.get()), WindowKind::ModuleWindow);
        QCOMPARE(w->windowTitle(), QStringLiteral("我的功能菜单自定义管护"));
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestStaffWindows)
#include "tst_staffwindows.moc"
