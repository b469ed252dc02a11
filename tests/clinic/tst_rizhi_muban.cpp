// Log template management as the doctor meets it: the window opened from the main window and
// from a writer, creating a template (only it is listed then), editing and sharing it, taking a
// log as a template (a log of the other kind is refused), deleting, the search and the preview
// menu; and the template then applied to a new log in the writer.
#include "app/UMainFrm.h"
#include "clinic/UFrame_MenZhenRiZhi_ShuXie.h"
#include "clinic/UMenZhenRiZhiMuBanGuanHu.h"
#include "core/UMessageBoxRecorder.h"
#include "core/USouSuoKuang.h"
#include "core/UmyUserSecurityData.h"
#include "widgets/UCheckColumnModel.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {
using P = TMenZhenRiZhiMuBanGuanHu::YeMian;

// Names come back in row order, so a comparison with a list of names checks the sort order as well
// as the content. Trimming keeps trailing blanks from the database out of the comparison.
QStringList names(const P &p)
{
    QStringList out;
    for (int r = 0; r < p.model->rowCount(); ++r)
        out << p.model->dataSet().value(r, QStringLiteral("MINGCHENG")).toString().trimmed();
    return out;
}

// Makes the first row with this trimmed name current, which is what a doctor's click does: the
// editor, saving and deleting all work on the current row. A name that is not listed leaves the
// old row current and only prints a warning, so a test that goes wrong here fails at a later
// check.
void select(P &p, const QString &name)
{
    const fb::DataSet &ds = p.model->dataSet();
    for (int r = 0; r < ds.rowCount(); ++r)
        if (ds.value(r, QStringLiteral("MINGCHENG")).toString().trimmed() == name) {
            // Row r of the data set is taken to be row r of the model, and the same holds for
            // columns. A model that sorted or hid rows by itself would make this pick the wrong
            // template.
            p.grid->setCurrentIndex(p.model->index(r, ds.fieldIndex(QStringLiteral("MINGCHENG"))));
            return;
        }
    qWarning("template not listed");
}
} // namespace

// Each test starts from the same small database, filled by init: four templates and two logs. The
// window works for doctor 10, while user 20 stands for the colleague whose data must stay apart.
// Both users are members because the window is given a pointer to doctor, which has to stay valid
// until closeWindow has run. Questions and input dialogs are answered from TMessageBoxRecorder, so
// an answer is queued before the click that needs it.
class TestRiZhiMuBan : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData doctor, colleague;

    // Writes a template straight into the table, past the rules under test. The complaint is built
    // from the serial number, so template 1 holds 主诉1 and template 3 holds 主诉3; that tells a test
    // which template an editor or a log was filled from.
    void muBan(qint64 sn, qint64 owner, bool shared, bool zhongyi, const QString &name, const QString &dalei)
    {
        dbExecute("INSERT INTO G_GERENDINGZHI_A3 (LIUSHUISN, USERSN, GONGXIANG, SHIFOUZHONGYI, MINGCHENG, DALEI,"
                  " ZHUSHU, R_GUID, R_LASTMODIFYTIME) VALUES (:SN, :U, :G, :Z, :M, :D, '主诉' || :SN, :SN, FUN_NOW())",
                  {{"SN", sn}, {"U", owner}, {"G", shared}, {"Z", zhongyi}, {"M", name}, {"D", dalei}});
    }
    // Returns the first column of the first row. No row and NULL both give -999, which cannot be
    // mistaken for a count of 0 or for a serial number.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dbQuery(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    TMenZhenRiZhiMuBanGuanHu *openWindow(bool zhongyi = false)
    {
        TMenZhenRiZhiMuBanGuanHu *w = TMenZhenRiZhiMuBanGuanHu::Open(&doctor, zhongyi);
        return w;
    }
    // Deletes the window at once instead of closing it, so a following Open cannot find the old
    // one. Deleting a null pointer does nothing.
    static void closeWindow()
    {
        delete TMenZhenRiZhiMuBanGuanHu::Current();
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    // Runs before every test and also before each row of list_data, so no test sees what another
    // one wrote.
    void init()
    {
        openApp();
        dbExecute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, DEPTSN, R_GUID, R_LASTMODIFYTIME)"
                  " VALUES (10, '李医生', 1, FUN_GENUUID_D(), FUN_NOW())");
        doctor = TmyUserSecurityData();
        doctor.UserSN = 10;
        colleague = TmyUserSecurityData();
        colleague.UserSN = 20;
        // These cover the cases the rules tell apart: own Western private, own Western shared, own
        // Chinese, and a colleague's shared Western one. The Western tab therefore starts with two
        // names, the Chinese one with one, and the table with 4 rows, a number that later checks
        // rely on.
        muBan(1, 10, false, false, "感冒", "呼吸");
        muBan(2, 10, true, false, "胃炎", "消化");
        muBan(3, 10, false, true, "胃脘痛", "脾胃");
        muBan(4, 20, true, false, "同事共享的", "呼吸");
        dbExecute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (1, '张三', '男')");
        // Log 101 is Western, with blanks around its texts to show trimming; log 102 is Chinese.
        // Both were written by user 20, so a template made from 101 shows whether its owner is the
        // doctor who collects it or the writer of the log.
        dbExecute("INSERT INTO G_MR_A1 (MENZHENJILUSN, BINGRENSN, SHUXIEZHESN, SHIFOUZHONGYI, ZHUSHU, BINGSHI,"
                  " MENZHENZHENDUAN, MENZHENYIZHU, R_GUID, R_LASTMODIFYTIME)"
                  " VALUES (101, 1, 20, FALSE, ' 头痛两天 ', '无  ', '偏头痛', '休息', 'a', FUN_NOW())");
        dbExecute("INSERT INTO G_MR_A1 (MENZHENJILUSN, BINGRENSN, SHUXIEZHESN, SHIFOUZHONGYI, ZHUSHU, R_GUID,"
                  " R_LASTMODIFYTIME) VALUES (102, 1, 20, TRUE, '纳差', 'b', FUN_NOW())");
    }
    // Runs after a failed check too, since QCOMPARE and QVERIFY leave only the test function. The
    // window goes first, while the database and the doctor it uses still exist.
    void cleanup()
    {
        closeWindow();
        // The launcher set by a test captures that test's local variables by reference. It is
        // dropped here because those variables are gone by now.
        dbLaunchers() = TDialogLaunchers();
        closeApp();
    }

    // ---- the rules

    void list_data()
    {
        QTest::addColumn<bool>("zhongyi");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("own Western only, never a colleague's shared one")
            << false << "" << QStringList{"感冒", "胃炎"};
        QTest::newRow("own Chinese") << true << "" << QStringList{"胃脘痛"};
        QTest::newRow("name") << false << "胃" << QStringList{"胃炎"};
        // The colleague's shared template is in the category 呼吸 too, so this row also shows that a
        // match on the category does not get round the owner condition.
        QTest::newRow("category") << false << "呼吸" << QStringList{"感冒"};
        // 感冒 is the doctor's own template, but a Western one; the search text narrows within the
        // kind and never reaches across it.
        QTest::newRow("kind stays") << true << "感冒" << QStringList{};
        // A command word is taken out of the typed text. Nothing is left to search for, so the
        // result is the same as for an empty box.
        QTest::newRow("command words only: all") << false << "delete" << QStringList{"感冒", "胃炎"};
    }
    void list()
    {
        QFETCH(bool, zhongyi);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        // The rule only builds the statement and its parameters. Running it here tests the query
        // without a window, including its order, as the names are compared as a list.
        const TXuanZeChaXun q = TMenZhenRiZhiMuBanGuanHuGuiZe::LieBiao(10, zhongyi, typed);
        const fb::DataSet ds = dbQuery(q.sql, q.params);
        QStringList got;
        for (int r = 0; r < ds.rowCount(); ++r)
            got << ds.value(r, "MINGCHENG").toString().trimmed();
        QCOMPARE(got, expected);
    }

    // Template 1 belongs to doctor 10 while the rules act for user 20. The record carries a proper
    // new name, so the refusal cannot come from the check for a blank one.
    void onlyTheOwnerChangesOrDeletes()
    {
        TMenZhenRiZhiMuBanGuanHuGuiZe g(*dm, colleague);
        _MenZhenRiZhiMuBanRec r;
        r.LIUSHUISN = 1;
        r.MINGCHENG = QStringLiteral("改名");
        QString err;
        QVERIFY(!g.XiuGai(r, err));
        QCOMPARE(err, QStringLiteral("操作失败!"));
        QVERIFY(!g.ShanChu(1));
        // One count covers both attempts: it would be 0 if the row had been deleted or renamed.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A3 WHERE LIUSHUISN = 1 AND MINGCHENG = '感冒'"), 1);
    }

    // ---- the window

    void opensOnceFromTheMainWindowAndTheWriter()
    {
        // The main window is built on the program-wide user, so that user is reset first;
        // otherwise rights left by an earlier test could decide whether the action is enabled.
        UserSecurityData() = TmyUserSecurityData();
        TMainFrm main(UserSecurityData());
        QVERIFY(main.IsSignedIn());
        QVERIFY(main.Action("Action_WoDeMenZhenRiZhiMuBanGuanHu")->isEnabled());
        main.Action("Action_WoDeMenZhenRiZhiMuBanGuanHu")->trigger();
        // The cast gives null for a missing window and for one of another class, so the next check
        // covers both.
        auto *w = qobject_cast<TMenZhenRiZhiMuBanGuanHu *>(main.OpenWindow("Action_WoDeMenZhenRiZhiMuBanGuanHu"));
        QVERIFY(w);
        QCOMPARE(w->parentWidget(), &main);
        QCOMPARE(w->windowTitle(), QStringLiteral("我的门诊日志模板管护"));
        QCOMPARE(w->Tabs()->currentIndex(), 0);
        QCOMPARE(w->Tabs()->tabText(1), QStringLiteral("中医门诊日志模板"));
        // the writer's "管理我的门诊日志模板" shows the same window without switching its tab
        QCOMPARE(TMenZhenRiZhiMuBanGuanHu::Open(&doctor, true), w);
        // The action has to find the same window as well. The pointer comparison proves the reuse,
        // and tab 0 shows that the request for the Chinese tab just before left no trace.
        main.Action("Action_WoDeMenZhenRiZhiMuBanGuanHu")->trigger();
        QCOMPARE(TMenZhenRiZhiMuBanGuanHu::Current(), w);
        QCOMPARE(w->Tabs()->currentIndex(), 0);
        closeWindow();
        // closed, the next request makes a new one on the caller's tab
        w = TMenZhenRiZhiMuBanGuanHu::Open(&doctor, true);
        QCOMPARE(w->Tabs()->currentIndex(), 1);
        QCOMPARE(names(w->Page(true)), QStringList{"胃脘痛"});
    }

    // One continuous story in which the steps depend on each other: after creating, the new
    // template is the only row and the current one, so the edits and the save that follow go to it
    // without a select. Moving a step changes which template is written.
    void createEditShareAndSearch()
    {
        TMessageBoxRecorder boxes;
        TMenZhenRiZhiMuBanGuanHu *w = openWindow();
        P &p = w->Page(false);
        QCOMPARE(names(p), (QStringList{"感冒", "胃炎"}));
        // Opening makes the first row current and fills the editor from it. 感冒 has serial number
        // 1, hence 主诉1.
        QCOMPARE(p.Edit_MingCheng->text(), QStringLiteral("感冒"));
        QCOMPARE(p.Edit_ZhuSu->text(), QStringLiteral("主诉1"));

        // a name of blanks is refused, nothing written
        boxes.queueInputQuery(TzqkFunPack::mrOk, {QStringLiteral("   "), QStringLiteral("呼吸")});
        p.Button_ChuangJian->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("必须给模板命名,才能收藏保存"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A3"), 4);
        QCOMPARE(boxes.queries.last().caption, QStringLiteral("输入模板名称和自定分类"));

        // Both answers carry blanks; the queries below look for the bare texts and so prove that
        // they are trimmed before they are stored.
        boxes.queueInputQuery(TzqkFunPack::mrOk, {QStringLiteral(" 支气管炎 "), QStringLiteral(" 呼吸 ")});
        p.Button_ChuangJian->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(names(p), QStringList{"支气管炎"});
        // The program assigns the serial number, so it is read back by name. Had nothing been
        // written, -999 would come back and the next count would be 0.
        const qint64 sn = scalar("SELECT LIUSHUISN FROM G_GERENDINGZHI_A3 WHERE MINGCHENG = '支气管炎'");
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A3 WHERE LIUSHUISN = :N AND USERSN = 10 AND NOT GONGXIANG"
                        " AND NOT SHIFOUZHONGYI AND DALEI = '呼吸'",
                        {{"N", sn}}),
                 1);

        // filled in the editor and shared
        p.Edit_ZhuSu->setText(QStringLiteral("  咳嗽咳痰  "));
        p.Memo_BingShi->setPlainText(QStringLiteral("吸烟二十年\n"));
        p.Edit_ZhenDuan->setText(QStringLiteral("慢性支气管炎"));
        p.CheckBox_GongXiang->setChecked(true);
        p.Button_CunPan->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        const fb::DataSet t = dbQuery("SELECT GONGXIANG, ZHUSHU, BINGSHI, MENZHENZHENDUAN, BIANZHENGFENXI"
                                      " FROM G_GERENDINGZHI_A3 WHERE LIUSHUISN = :N",
                                      {{"N", sn}});
        QCOMPARE(t.value(0, "GONGXIANG").toBool(), true);
        QCOMPARE(t.value(0, "ZHUSHU").toString(), QStringLiteral("咳嗽咳痰"));
        QCOMPARE(t.value(0, "BINGSHI").toString(), QStringLiteral("吸烟二十年"));
        // The Western form saves nothing for this Chinese field. An empty and a null QString
        // compare equal, so either passes.
        QCOMPARE(t.value(0, "BIANZHENGFENXI").toString(), QString());

        // a name of blanks in the editor is refused and the input stays
        p.Edit_MingCheng->setText(QStringLiteral("  "));
        p.Edit_ZhuSu->setText(QStringLiteral("未存的改动"));
        p.Button_CunPan->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("必须给模板命名,才能收藏保存"));
        QCOMPARE(p.Edit_ZhuSu->text(), QStringLiteral("未存的改动"));
        // The stored name is still the old one, so the refused save did not reach the table.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A3 WHERE MINGCHENG = '支气管炎'"), 1);

        // a search brings the others back, narrowed
        p.search->Edit()->setText(QStringLiteral("呼吸"));
        // Setting the text is enough to reload the list; no button is pressed. The colleague's
        // template in the same category stays out here as well.
        QCOMPARE(names(p), (QStringList{"感冒", "支气管炎"}));
        p.search->Edit()->clear();
        // An empty search lists all own Western templates, 感冒, 胃炎 and 支气管炎, so the narrowing to
        // the newly created one does not come back.
        QCOMPARE(names(p).size(), 3);

        // now shared, a colleague's writer offers it
        TMenZhenRiZhiShuXieGuiZe theirs(*dm, colleague);
        const fb::DataSet offered = theirs.MuBan(false);
        bool found = false;
        // The offer also holds other shared templates, so the serial number is looked for anywhere
        // in it rather than at a fixed row.
        for (int r = 0; r < offered.rowCount(); ++r)
            found = found || offered.value(r, "LIUSHUISN").toLongLong() == sn;
        QVERIFY(found);
    }

    void aLogBecomesATemplateOfItsOwnKindOnly()
    {
        TMessageBoxRecorder boxes;
        qint64 picked = 102;
        TzqkParam asked;
        // Stands in for the log picker. ps carries the request in and the choice out, so the
        // request is copied before val1 is overwritten. picked is captured by reference: changing
        // it later changes the answer of the next call. Returning 1 reports a choice.
        dbLaunchers().menZhenRiZhi = [&](QWidget *, const TmyUserSecurityData *, TzqkParam &ps) {
            asked.val1 = ps.val1;
            asked.val2 = ps.val2;
            ps.val1 = TValue(picked);
            return 1;
        };
        TMenZhenRiZhiMuBanGuanHu *w = openWindow();
        P &p = w->Page(false);
        // a Chinese log on the Western tab
        p.PopupMenu_GuanHu->actions().at(0)->trigger();
        QCOMPARE(asked.val1.asInt64(), qint64(-1));
        QCOMPARE(asked.val2.asInt64(), qint64(-1));
        QCOMPARE(boxes.lastText(), QStringLiteral("这里是西医门诊日志模板,你不能选择中医门诊日志作为模板收藏"));
        // The kind is checked before the name and category are asked for, so no input dialog was
        // shown at all.
        QVERIFY(boxes.queries.isEmpty());
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A3"), 4);

        // and a Western one on the Chinese tab
        picked = 101;
        w->Page(true).PopupMenu_GuanHu->actions().at(0)->trigger();
        QCOMPARE(boxes.lastText(), QStringLiteral("这里是中医门诊日志模板,你不能选择西医门诊日志作为模板收藏"));

        // picked is still 101, which fits the Western tab. The empty category is accepted; only
        // the name is required.
        boxes.queueInputQuery(TzqkFunPack::mrOk, {QStringLiteral("偏头痛模板"), QString()});
        p.PopupMenu_GuanHu->actions().at(0)->trigger();
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(names(p), QStringList{"偏头痛模板"});
        const fb::DataSet t = dbQuery("SELECT USERSN, GONGXIANG, ZHUSHU, BINGSHI, MENZHENZHENDUAN, MENZHENYIZHU"
                                      " FROM G_GERENDINGZHI_A3 WHERE MINGCHENG = '偏头痛模板'");
        QCOMPARE(t.rowCount(), 1);
        // Log 101 was written by user 20, yet the template belongs to the doctor who collected it,
        // and it starts unshared.
        QCOMPARE(t.value(0, "USERSN").toLongLong(), qint64(10));
        QCOMPARE(t.value(0, "GONGXIANG").toBool(), false);
        QCOMPARE(t.value(0, "ZHUSHU").toString(), QStringLiteral("头痛两天"));
        QCOMPARE(t.value(0, "BINGSHI").toString(), QStringLiteral("无"));
        QCOMPARE(t.value(0, "MENZHENZHENDUAN").toString(), QStringLiteral("偏头痛"));
        QCOMPARE(t.value(0, "MENZHENYIZHU").toString(), QStringLiteral("休息"));
    }

    void deleteAsksFirstAndPreviewShowsTheMenu()
    {
        TMessageBoxRecorder boxes;
        TMenZhenRiZhiMuBanGuanHu *w = openWindow();
        P &p = w->Page(false);
        // Opening leaves 感冒 current, so without this step the wrong template would be deleted.
        select(p, QStringLiteral("胃炎"));
        // The same entry is used twice with different answers: "no" must leave the row in place,
        // "yes" removes it. The question names the template, which also confirms that the
        // selection was followed.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        p.PopupMenu_GuanHu->actions().at(1)->trigger();
        QCOMPARE(boxes.lastText(), QStringLiteral("确定删除该模板吗?\r\n\r\n模板名称: 胃炎"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A3 WHERE LIUSHUISN = 2"), 1);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        p.PopupMenu_GuanHu->actions().at(1)->trigger();
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A3 WHERE LIUSHUISN = 2"), 0);
        QCOMPARE(names(p), QStringList{"感冒"});

        // the preview: after a create only the new one is listed; "检视效果" brings all back
        boxes.queueInputQuery(TzqkFunPack::mrOk, {QStringLiteral("鼻炎"), QStringLiteral("耳鼻喉")});
        p.Button_ChuangJian->click();
        QCOMPARE(names(p), QStringList{"鼻炎"});
        p.Button_JianShi->click();
        QCOMPARE(names(p), (QStringList{"感冒", "鼻炎"}));
        QStringList submenus;
        for (QAction *a : p.PopupMenu_YuLan->actions())
            if (a->menu())
                submenus << a->text();
        // There is one submenu for each category in the list. 消化 is missing because 胃炎, its only
        // template, was deleted above.
        QCOMPARE(submenus, (QStringList{"呼吸", "耳鼻喉"}));
        // The click returned with the popup still open; it is closed so that it does not stay over
        // later windows.
        p.PopupMenu_YuLan->close();
    }

    // Follows a template from the window through the database into a log. The frame receives only
    // the serial number 3, so the new texts can reach it only if the save really stored them.
    void aTemplateWrittenHereFillsANewLog()
    {
        TMessageBoxRecorder boxes;
        TMenZhenRiZhiMuBanGuanHu *w = openWindow(true);
        P &p = w->Page(true);
        select(p, QStringLiteral("胃脘痛"));
        // Two fields are changed and the complaint is left alone. The log must later show 主诉3, so
        // saving also has to keep the untouched fields.
        p.Memo_BianZhengFenXi->setPlainText(QStringLiteral("脾胃虚寒"));
        p.Memo_ChuLi->setPlainText(QStringLiteral("温中健脾"));
        p.Button_CunPan->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));

        TFrame_MenZhenRiZhi_ShuXie frame(true);
        TPatientData pd;
        pd.aac001 = TValue(qint64(1));
        // -1 stands for a new log. The frame gets its doctor and patient before the template is
        // applied.
        frame.AttachToData(doctor, pd, -1);
        frame.ApplyMenZhenRiZhiMuBan(3);
        const TMenZhenRiZhiBiaoDan f = frame.BiaoDan();
        QCOMPARE(f.zhuSu, QStringLiteral("主诉3"));
        QCOMPARE(f.bianZhengFenXi, QStringLiteral("脾胃虚寒"));
        QCOMPARE(f.menZhenChuLi, QStringLiteral("温中健脾"));
    }
};

QTEST_MAIN(TestRiZhiMuBan)
#include "tst_rizhi_muban.moc"
