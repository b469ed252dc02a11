// The text preset editor as a user meets it: opened for a subject from the main window and from
// the quick-pick menus' launcher, presets added, edited in the grid (each change written at
// once, only the user's own), deleted after a confirmation, searched, and previewed as the menu.
#include "app/UMainFrm.h"
#include "clinic/UBingLiNeiRongYuSheFrm.h"
#include "clinic/UClinicDialogs.h"
#include "core/UMessageBoxRecorder.h"
#include "core/USouSuoKuang.h"
#include "core/UmyUserSecurityData.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/DialogAnswer.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace {
using M = TBingLiNeiRongYuSheModel;

// Reads through the model's display data, so it returns what the grid shows, in grid order. What
// was really stored is checked separately with scalar().
QStringList texts(const TBingLiNeiRongYuSheFrm &w, int column = M::NeiRong)
{
    QStringList out;
    for (int r = 0; r < w.Model->rowCount(); ++r)
        out << w.Model->index(r, column).data().toString();
    return out;
}
} // namespace

// Tests act on the window's own widgets and then look in two places: the model for what the user
// sees, and G_GERENDINGZHI_A1 for what was written. The user is number 10 except in the last test,
// which goes through the program's shared user data.
class TestYuSheWindow : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData doctor;

    // LIUSHUISN is left to the database, so a test that needs a row's key reads it from the model.
    void preset(qint64 owner, bool shared, const QString &kemu, const QString &dalei, const QString &zhonglei,
                const QString &neirong)
    {
        dbExecute("INSERT INTO G_GERENDINGZHI_A1 (USERSN, GONGXIANG, DINGZHIKEMU, DALEI, ZHONGLEI, NEIRONG, R_GUID,"
                  " R_LASTMODIFYTIME) VALUES (:U, :G, :K, :D, :Z, :N, 'g', FUN_NOW())",
                  {{"U", owner}, {"G", shared}, {"K", kemu}, {"D", dalei}, {"Z", zhonglei}, {"N", neirong}});
    }
    // Returns -999 for no row or a null, a value no count can have, so an empty answer can't pass
    // for a count of zero.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dbQuery(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    // Matches the whole text and gives -1 when it is absent, which would make an invalid model
    // index; callers ask for texts they know are listed.
    int rowOf(const TBingLiNeiRongYuSheFrm &w, const QString &text)
    {
        return int(texts(w).indexOf(text));
    }

private slots:
    // Runs once, before the first init(), whereas the database is opened and seeded anew for each
    // test.
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openApp();
        InstallClinicDialogs();
        doctor = TmyUserSecurityData();
        doctor.UserSN = 10;
        // The seeds are picked for the search and sort cases: one preset has a lower-case major
        // and an upper-case middle category, and "COPD" and "copd lower" differ in case. User 20's
        // row is shared, yet must never show up in user 10's editor.
        preset(10, false, "西医诊断", "呼吸", "上呼吸道", "急性上呼吸道感染");
        preset(10, true, "西医诊断", "abc", "XYZ", "COPD");
        preset(10, false, "西医诊断", "消化", "", "copd lower");
        preset(10, false, "门诊医嘱", "", "", "多饮水");
        preset(20, true, "西医诊断", "呼吸", "", "同事共享的诊断");
    }
    void cleanup() { closeApp(); }

    void opensOnItsSubject()
    {
        TBingLiNeiRongYuSheFrm w(nullptr, &doctor, QStringLiteral("西医诊断"));
        QCOMPARE(w.windowTitle(), QStringLiteral("病历内容预设"));
        QCOMPARE(w.ComboBox_KeMu->currentText(), QStringLiteral("西医诊断"));
        QCOMPARE(w.ComboBox_KeMu->count(), 17);
        QCOMPARE(w.Model->headerData(M::NeiRong, Qt::Horizontal).toString(), QStringLiteral("西医诊断"));
        // own presets only, categories descending; a colleague's shared one is never listed
        QCOMPARE(texts(w), (QStringList{"copd lower", "急性上呼吸道感染", "COPD"}));
        // Row 2 is "COPD", the one preset of this user's seeded as shared.
        QCOMPARE(w.Model->index(2, M::GongXiang).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

        TBingLiNeiRongYuSheFrm none(nullptr, &doctor, QStringLiteral("不是科目"));
        // An unknown subject leaves the box without a selection and the grid empty; it does not
        // fall back to the first subject.
        QCOMPARE(none.ComboBox_KeMu->currentIndex(), -1);
        QCOMPARE(none.Model->rowCount(), 0);
    }

    // Follows one new preset through its life: added, text edited, category edited, shared, then
    // deleted behind the window's back. Its key is noted early because the text it could be found
    // by changes on the way.
    void addTwiceEditAndShare()
    {
        TMessageBoxRecorder boxes;
        TBingLiNeiRongYuSheFrm w(nullptr, &doctor, QStringLiteral("门诊医嘱"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Button_ZengJia->click();
        w.Button_ZengJia->click();
        // Both clicks insert a row although the placeholder text is the same, so duplicates are
        // allowed.
        QCOMPARE(texts(w).count(QStringLiteral("输入内容供以后快捷选择使用")), 2);
        // The rows are in the table straight after the clicks, before anything is typed, and start
        // out as not shared.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A1 WHERE USERSN = 10 AND DINGZHIKEMU = '门诊医嘱'"
                        " AND NEIRONG = '输入内容供以后快捷选择使用' AND NOT GONGXIANG"),
                 2);

        // typed into the grid's cell, written when the cell is left
        const QModelIndex cell = w.Grid->currentIndex();
        // Adding leaves the current cell on the new row's text, ready for typing.
        QCOMPARE(cell.column(), int(M::NeiRong));
        const qint64 sn = w.Model->rows().value(cell.row(), "LIUSHUISN").toLongLong();
        w.Grid->edit(cell);
        auto *editor = w.Grid->findChild<QLineEdit *>();
        QVERIFY(editor);
        QCOMPARE(editor->maxLength(), 200);
        editor->setText(QStringLiteral("低盐低脂饮食"));
        // Commits the open editor directly, without moving the focus to another widget.
        w.PostEdit();
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A1 WHERE LIUSHUISN = :N AND NEIRONG = '低盐低脂饮食'",
                        {{"N", sn}}),
                 1);
        // "增加" posts a cell still being edited
        const QModelIndex cat = w.Model->index(cell.row(), M::DaLei);
        // A closed cell editor is deleted later, through the event loop. Without this flush
        // findChild() could return the old line edit, and the category would be typed into the
        // wrong one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the first cell's editor is gone
        w.Grid->setCurrentIndex(cat);
        w.Grid->edit(cat);
        editor = w.Grid->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("饮食"));
        // The click has two effects, both checked below: the half-typed category is written to its
        // row, and another preset is added.
        w.Button_ZengJia->click();
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A1 WHERE LIUSHUISN = :N AND DALEI = '饮食'", {{"N", sn}}),
                 1);
        // One seeded preset plus three added ones makes 4.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A1 WHERE DINGZHIKEMU = '门诊医嘱'"), 4);
        // the check box shares it
        const int row = rowOf(w, QStringLiteral("低盐低脂饮食"));
        // The row is looked up again by its text because the add in between may have moved it.
        QVERIFY(w.Model->setData(w.Model->index(row, M::GongXiang), int(Qt::Checked), Qt::CheckStateRole));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A1 WHERE LIUSHUISN = :N AND GONGXIANG", {{"N", sn}}), 1);
        // No message up to here, so the failure text read further down can come only from the
        // refused change.
        QCOMPARE(boxes.count(), 0);

        // deleted at another workstation meanwhile: the change is refused and the text stays
        dbExecute("DELETE FROM G_GERENDINGZHI_A1 WHERE LIUSHUISN = :N", {{"N", sn}});
        // setData() returns true even though the row is gone from the table, so the message box is
        // the sign that nothing was written.
        QVERIFY(w.Model->setData(w.Model->index(row, M::NeiRong), QStringLiteral("改过的"), Qt::EditRole));
        QCOMPARE(boxes.lastText(), QStringLiteral("操作失败!"));
        QCOMPARE(w.Model->index(row, M::NeiRong).data().toString(), QStringLiteral("改过的"));
    }

    void deleteAsksFirst()
    {
        TMessageBoxRecorder boxes;
        TBingLiNeiRongYuSheFrm w(nullptr, &doctor, QStringLiteral("西医诊断"));
        const int row = rowOf(w, QStringLiteral("急性上呼吸道感染"));
        w.Grid->setCurrentIndex(w.Model->index(row, M::NeiRong));
        // The answer has to be queued before the click, since the question is asked and answered
        // while click() runs.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        w.Button_ShanChu->click();
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("确认删除这个设置内容吗?\r\n\r\n所属科目: 西医诊断\r\n设置内容: 急性上呼吸道感染"));
        QCOMPARE(w.Model->rowCount(), 3);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        // The row isn't selected again: answering no has to leave the current cell where it was,
        // so this click asks about the same preset.
        w.Button_ShanChu->click();
        QCOMPARE(texts(w), (QStringList{"copd lower", "COPD"}));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A1 WHERE NEIRONG = '急性上呼吸道感染'"), 0);
    }

    // The typed text is compared as it is with the major category and in upper case with the other
    // columns. So "ab" finds abc, while "copd" becomes COPD and misses "copd lower". "xy" finds
    // XYZ in the same way, and Chinese text is unaffected by case.
    void searchAndSubject_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("major category as typed") << "ab" << QStringList{"COPD"};
        QTest::newRow("other columns upper-cased: stored upper case found") << "copd" << QStringList{"COPD"};
        QTest::newRow("middle category upper-cased") << "xy" << QStringList{"COPD"};
        QTest::newRow("Chinese text") << "感染" << QStringList{"急性上呼吸道感染"};
        // QLineEdit signals textChanged only when its text really changes, so if the box starts
        // empty this case checks the list as loaded on opening.
        QTest::newRow("erased") << "" << QStringList{"copd lower", "急性上呼吸道感染", "COPD"};
    }
    void searchAndSubject()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        TBingLiNeiRongYuSheFrm w(nullptr, &doctor, QStringLiteral("西医诊断"));
        w.SearchBox->Edit()->setText(typed);
        QCOMPARE(texts(w), expected);
        // another subject: its header and its whole list, whatever the search box holds
        w.ComboBox_KeMu->setCurrentText(QStringLiteral("门诊医嘱"));
        QCOMPARE(w.Model->headerData(M::NeiRong, Qt::Horizontal).toString(), QStringLiteral("门诊医嘱"));
        // With "copd" or "感染" still typed, the single preset of the new subject matches neither,
        // so its presence shows the old search is not applied.
        QCOMPARE(texts(w), QStringList{"多饮水"});
    }

    void previewShowsTheMenu()
    {
        TBingLiNeiRongYuSheFrm w(nullptr, &doctor, QStringLiteral("西医诊断"));
        w.Button_JianShi->click();
        QStringList submenus;
        // Entries without a submenu are skipped, leaving only the major categories.
        for (QAction *a : w.PopupMenu_YuLan->actions())
            if (a->menu())
                submenus << a->text();
        // The submenus come in the same descending order as the grid's categories.
        QCOMPARE(submenus, (QStringList{"消化", "呼吸", "abc"}));
        w.PopupMenu_YuLan->close();
    }

    void opensFromTheMainWindowAndTheLauncher()
    {
        bool seen = false;
        // The handler must be in place before the action is triggered, as it is what closes the
        // editor. A failed QCOMPARE inside it leaves only the lambda, so the flag stays false and
        // the exit button isn't clicked.
        testsupport::DialogAnswer<TBingLiNeiRongYuSheFrm> editor([&seen](TBingLiNeiRongYuSheFrm *dlg) {
            QCOMPARE(dlg->KeMu(), QStringLiteral("人员地址"));
            seen = true;
            dlg->Button_TuiChu->click();
        });
        // Replaces the shared user data with a blank object, so the sign-in checked below can't be
        // a leftover. The main window is given this same object.
        UserSecurityData() = TmyUserSecurityData();
        {
            TMainFrm main(UserSecurityData());
            QVERIFY(main.IsSignedIn());
            // Checked apart from the trigger because triggering a disabled action does nothing,
            // which would otherwise show up only as an editor that never opened.
            QVERIFY(main.Action("Action_GeRenDingZhi")->isEnabled());
            main.Action("Action_GeRenDingZhi")->trigger();
        }
        // Without this the test would pass even if no editor had appeared, since the comparison
        // sits inside the handler.
        QVERIFY(seen);

    }
};

QTEST_MAIN(TestYuSheWindow)
#include "tst_yushe_window.moc"
