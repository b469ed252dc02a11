// The three choosers of the outpatient log: log templates, past logs and ICD codes. Their
// statements as tables of cases against a fresh database, and each dialog run through its
// launcher, with what reaches the caller's block.
#include "clinic/UClinicDialogs.h"
#include "clinic/UICDBianMaXuanZeDlg.h"
#include "clinic/UMenZhenRiZhiMuBanXuanZeDlg.h"
#include "clinic/UMenZhenRiZhiXuanZeDlg.h"
#include "data/UMainDataModule.h"
#include "tests/support/DialogAnswer.h"
#include "widgets/UXuanZeChaXun.h"
#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/fb/DataSetModel.h"
#include "tests/support/AppFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <algorithm>

namespace {
using Ids = QList<qint64>;

// Checks which rows each chooser lists for a typed text and which values a confirmed choice hands
// back. One set of rows, inserted before the first test, serves both halves: the table-driven
// tests run the built SQL directly, the dialog tests go through the launchers with a script
// waiting for the window. The row numbers given there are the expected values further down, so a
// change to one inserted row can alter several expectations. Result numbers are sorted before
// comparing, which keeps the lists' own display order out of the membership checks.
Ids sortedIds(const fb::DataSet &ds, const QString &field)
{
    Ids out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.value(r, field).toLongLong();
    std::sort(out.begin(), out.end());
    return out;
}

// Wraps a script for a dialog of type D. Waiting for activation comes first because the scripts
// check focus and send keys. A failed wait returns from the inner lambda, so act does not run at
// all. Keep the returned object in a local variable declared before the launcher call, which comes
// back after the dialog has ended.
template <class D>
testsupport::DialogAnswer<D> whenShown(const std::function<void(D &)> &act)
{
    return testsupport::DialogAnswer<D>([act](D *dlg) {
        QVERIFY(QTest::qWaitForWindowActive(dlg));
        act(*dlg);
    });
}

// Makes the first row whose field equals value the current one, as a click would. It uses the row
// number in Rows() as the row number in the grid's model, so both must stay in the same order.
// Without a match it just warns and leaves the current row alone; the checks after the call then
// show the difference.
void pickRow(TXuanZeDlg &dlg, const QString &field, const QVariant &value)
{
    const fb::DataSet &rows = dlg.Rows();
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.value(r, field) == value) {
            dlg.Grid()->setCurrentIndex(dlg.Model()->index(r, rows.fieldIndex(field)));
            return;
        }
    qWarning("row not listed");
}
} // namespace

// The database, the launchers and the user block are shared by all the tests here, so a test that
// adds rows has to take them out again.
class TestRiZhiXuanZe : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    // two doctors: 10 (the user) and 20 (a colleague)
    TmyUserSecurityData doctor;

    void exec(const QString &sql, const fb::Params &p = {}) { dm->Execute(sql, p); }
    // Adds one template. Complaint, history and diagnosis are the same in each row, so a search
    // result depends on the number, owner, flags, name and categories passed in. The number
    // doubles as R_GUID, which keeps that column distinct.
    void muBan(qint64 sn, qint64 owner, bool shared, bool zhongyi, const QString &name, const QString &dalei,
               const QString &zhonglei = QString())
    {
        exec("INSERT INTO G_GERENDINGZHI_A3 (LIUSHUISN, USERSN, GONGXIANG, SHIFOUZHONGYI, MINGCHENG, DALEI, ZHONGLEI,"
             " ZHUSHU, BINGSHI, MENZHENZHENDUAN, R_GUID, R_LASTMODIFYTIME)"
             " VALUES (:SN, :U, :G, :Z, :M, :D, :ZL, '咳嗽三天  ', '既往体健   ', '上呼吸道感染', :SN, FUN_NOW())",
             {{"SN", sn}, {"U", owner}, {"G", shared}, {"Z", zhongyi}, {"M", name}, {"D", dalei}, {"ZL", zhonglei}});
    }
    // Adds one visit log. Diagnosis and history carry blanks on both sides, so that the dialog
    // test can see which side is trimmed on return. The calls below leave the visit time at its
    // default, and the expected age and time in that test rely on it.
    void log(qint64 sn, qint64 patient, qint64 writer, bool zhongyi, bool backlog, const QString &complaint,
             const QString &visit = QStringLiteral("2026-03-01 09:30:00"))
    {
        exec("INSERT INTO G_MR_A1 (MENZHENJILUSN, BINGRENSN, SHUXIEZHESN, MENZHENSHIJIAN, SHIFOUZHONGYI, SHIFOUDAIBAN,"
             " ZHUSHU, MENZHENZHENDUAN, BINGSHI, R_GUID, R_LASTMODIFYTIME)"
             " VALUES (:SN, :P, :W, :T, :Z, :B, :C, '  胃炎  ', '  反复胃痛  ', :SN, FUN_NOW())",
             {{"SN", sn}, {"P", patient}, {"W", writer}, {"T", visit}, {"Z", zhongyi}, {"B", backlog},
              {"C", complaint}});
    }

private slots:
    void initTestCase()
    {
        openApp();
        InstallClinicDialogs();
        for (const auto &u : {std::make_pair(10, "李医生"), std::make_pair(20, "王医生")})
            exec("INSERT INTO G_AE01_A1 (USERSN, USERNAME, DEPTSN, R_GUID, R_LASTMODIFYTIME)"
                 " VALUES (:U, :N, 1, FUN_GENUUID_D(), FUN_NOW())",
                 {{"U", u.first}, {"N", QString::fromUtf8(u.second)}});
        // The template list is built for this user: templates of 10 count as own, those of 20 need
        // the shared flag.
        doctor.UserSN = 10;

        // Each template stands for one rule: 1 is own and Western with upper-case categories, 2
        // own and Chinese, 3 shared by the colleague with a lower-case category, 4 the colleague's
        // private one, 5 shared and Chinese, 6 has a percent sign in its name.
        muBan(1, 10, false, false, "感冒", "RESP", "ABC");
        muBan(2, 10, false, true, "胃脘痛", "脾胃");
        muBan(3, 20, true, false, "支气管炎", "resp");
        muBan(4, 20, false, false, "王的私有", "RESP");
        muBan(5, 20, true, true, "王的中医", "脾胃");
        muBan(6, 10, false, false, "100%有效", "");

        exec("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ, JSM) VALUES (1, '张三', '男', '1980-05-01', 'zs')");
        exec("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ, JSM) VALUES (2, '李四', '女', '1990-03-02', 'LS')");
        exec("INSERT INTO G_JCXXB (AAC001, AAC003, XB, ISLOCKED) VALUES (3, '封存者', '女', TRUE)");
        // 101 to 103 are the logs that can be listed. 104 is backlog and 105 belongs to the sealed
        // patient, so both must stay out whatever the filter. 102 and 103 hold the same three
        // letters in different case.
        log(101, 1, 10, false, false, "咳嗽");
        log(102, 1, 20, true, false, "胃痛 abc");
        log(103, 2, 10, false, false, "ABC 发热");
        log(104, 2, 10, false, true, "待办中的");
        log(105, 3, 10, false, false, "封存病人的");

        // more codes than either cap, names out of code order
        exec("INSERT INTO G_AC04_A1 (MINGXIJILUSN, ICD10BIANMA, MINGCHENG, PINYIN, R_GUID, R_LASTMODIFYTIME)"
             " WITH RECURSIVE N AS (SELECT 0 AS I FROM RDB$DATABASE UNION ALL SELECT I + 1 FROM N WHERE I < 519)"
             " SELECT I + 1, 'Z' || LPAD(I, 3, '0'), '病' || LPAD(519 - I, 3, '0'), 'B', I, CURRENT_TIMESTAMP FROM N");
        // The 520 generated rows run from Z000 named 病519 to Z519 named 病000, so sorting by name
        // reverses the code order. This row brings the total to 521; its name sorts before all of
        // those, and its trailing blanks show whether the dialog trims what it returns.
        exec("INSERT INTO G_AC04_A1 (MINGXIJILUSN, ICD10BIANMA, MINGCHENG, PINYIN, R_GUID, R_LASTMODIFYTIME)"
             " VALUES (1001, 'A01.0  ', '伤寒  ', 'SH', 'g', CURRENT_TIMESTAMP)");
    }
    void cleanupTestCase() { closeApp(); }
    // Runs after each test and each data row. The launcher set is emptied before the clinic
    // launchers go in again, so nothing a test put there reaches the next one.
    void cleanup()
    {
        TMyDataModule::DialogLaunchers() = TDialogLaunchers();
        InstallClinicDialogs();
    }

    // ---- the statements

    void templateList_data()
    {
        QTest::addColumn<bool>("zhongyi");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Ids>("expected");
        QTest::newRow("Western: own and shared, never a colleague's private") << false << "" << Ids{1, 3, 6};
        QTest::newRow("Chinese: never a Western one") << true << "" << Ids{2, 5};
        QTest::newRow("name as typed") << false << "支气管" << Ids{3};
        // The typed text becomes RESP, which equals the stored category of template 1 but not the
        // lower-case one of template 3.
        QTest::newRow("category matched upper-cased") << false << "resp" << Ids{1};
        QTest::newRow("a category stored in lower case is not found") << false << "RESP" << Ids{1};
        QTest::newRow("middle category") << false << "abc" << Ids{1};
        // Taken as a wildcard, the sign would match all three visible Western templates, 1, 3 and
        // 6.
        QTest::newRow("percent is no wildcard") << false << "%" << Ids{6};
        // Template 1 has this name but is Western, so the search text must narrow the chosen kind
        // and not replace it.
        QTest::newRow("kind stays in force") << true << "感冒" << Ids{};
        QTest::newRow("injection stays text") << false << "' OR 1=1 --" << Ids{};
    }
    void templateList()
    {
        QFETCH(bool, zhongyi);
        QFETCH(QString, typed);
        QFETCH(Ids, expected);
        TMenZhenRiZhiMuBanXuanZeChaXun q;
        q.userSn = 10;
        q.zhongYi = zhongyi;
        const TXuanZeChaXun s = q.List(typed);
        // Six templates cannot reach the limit, so it is checked in the statement's text.
        QVERIFY(s.sql.contains("FETCH FIRST 300 ROWS"));
        QCOMPARE(sortedIds(dm->Query(s.sql, s.params), "LIUSHUISN"), expected);
    }

    // In both number columns -1 means no filter.
    void logList_data()
    {
        QTest::addColumn<qint64>("patient");
        QTest::addColumn<qint64>("writer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Ids>("expected");
        QTest::newRow("every patient and writer, no backlog, no sealed patient")
            << qint64(-1) << qint64(-1) << "" << Ids{101, 102, 103};
        QTest::newRow("one patient") << qint64(1) << qint64(-1) << "" << Ids{101, 102};
        QTest::newRow("one writer") << qint64(-1) << qint64(10) << "" << Ids{101, 103};
        QTest::newRow("both") << qint64(1) << qint64(10) << "" << Ids{101};
        // Naming the patient must not lift the seal: log 105 exists but stays hidden.
        QTest::newRow("sealed patient asked for: still nothing") << qint64(3) << qint64(-1) << "" << Ids{};
        QTest::newRow("patient name") << qint64(-1) << qint64(-1) << "李四" << Ids{103};
        QTest::newRow("search code in lower case") << qint64(-1) << qint64(-1) << "zs" << Ids{101, 102};
        // abc is searched as ABC, which finds the complaint of 103 and passes over the lower-case
        // one of 102.
        QTest::newRow("complaint matched upper-cased") << qint64(-1) << qint64(-1) << "abc" << Ids{103};
        // All logs share this diagnosis, so the answer equals the unfiltered list; 104 and 105
        // stay out here as well.
        QTest::newRow("diagnosis") << qint64(-1) << qint64(-1) << "胃炎" << Ids{101, 102, 103};
        // The name belongs to patient 1 while the filter asks for patient 2, so the two conditions
        // together leave nothing.
        QTest::newRow("filters stay in force") << qint64(2) << qint64(-1) << "张三" << Ids{};
    }
    void logList()
    {
        QFETCH(qint64, patient);
        QFETCH(qint64, writer);
        QFETCH(QString, typed);
        QFETCH(Ids, expected);
        TMenZhenRiZhiXuanZeChaXun q;
        q.bingRenSn = patient;
        q.shuXieZheSn = writer;
        const TXuanZeChaXun s = q.List(typed);
        QVERIFY(s.sql.contains("FETCH FIRST 300 ROWS"));
        QCOMPARE(sortedIds(dm->Query(s.sql, s.params), "MENZHENJILUSN"), expected);
    }

    void logListIsCapped()
    {
        exec("INSERT INTO G_MR_A1 (MENZHENJILUSN, BINGRENSN, SHUXIEZHESN, MENZHENSHIJIAN, ZHUSHU, R_GUID,"
             " R_LASTMODIFYTIME)"
             " WITH RECURSIVE N AS (SELECT 0 AS I FROM RDB$DATABASE UNION ALL SELECT I + 1 FROM N WHERE I < 309)"
             " SELECT 5000 + I, 2, 20, CURRENT_TIMESTAMP, '批量', I, CURRENT_TIMESTAMP FROM N");
        const TXuanZeChaXun s = TMenZhenRiZhiXuanZeChaXun().List();
        QCOMPARE(dm->Query(s.sql, s.params).rowCount(), TMenZhenRiZhiXuanZeChaXun::Cap);
        // Restores the fixture. The bulk numbers start far above 101 to 105, so the range cannot
        // touch those.
        exec("DELETE FROM G_MR_A1 WHERE MENZHENJILUSN >= 5000");
    }

    void icdList_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstCode");
        // 521 codes are cut to 500 after sorting by name: 伤寒 and 病000 to 病498 remain, 病499 to 病519
        // (codes Z020 down to Z000) fall away.
        QTest::newRow("erased text: 500 sorted by name") << "" << 500 << "A01.0";
        QTest::newRow("lower-case code prefix") << "a01" << 1 << "A01.0";
        QTest::newRow("name") << "伤寒" << 1 << "A01.0";
        QTest::newRow("pinyin upper-cased") << "sh" << 1 << "A01.0";
        // The command word is taken out of the typed text, which leaves nothing to search for and
        // so gives the same list as an empty box.
        QTest::newRow("command words only: as erased") << "select" << 500 << "A01.0";
    }
    void icdList()
    {
        QFETCH(QString, typed);
        QFETCH(int, rows);
        QFETCH(QString, firstCode);
        const TXuanZeChaXun s = TICDBianMaXuanZeChaXun().List(typed);
        const fb::DataSet ds = dm->Query(s.sql, s.params);
        QCOMPARE(ds.rowCount(), rows);
        QCOMPARE(ds.value(0, "ICD10BIANMA").toString().trimmed(), firstCode);
        // A01.0 would come first in code order too, so the first row alone does not prove the sort
        // by name. Comparing neighbours does, since the generated names are padded to three digits
        // and text order equals number order. One-row results skip the loop.
        for (int r = 1; r < ds.rowCount(); ++r)
            QVERIFY(ds.value(r - 1, "MINGCHENG").toString() <= ds.value(r, "MINGCHENG").toString());
    }

    // ---- the dialogs through their launchers

    void templateChooserPreviewsAndReturnsTheTemplate()
    {
        TzqkParam ps;
        const auto chooser = whenShown<TMenZhenRiZhiMuBanXuanZeDlg>([](TMenZhenRiZhiMuBanXuanZeDlg &dlg) {
            QCOMPARE(dlg.windowTitle(), QStringLiteral("门诊日志模板选择"));
            QCOMPARE(sortedIds(dlg.Rows(), "LIUSHUISN"), (Ids{1, 3, 6}));
            // The chooser opens ready for typing, with no click into the box first.
            QVERIFY(dlg.SearchBox()->Edit()->hasFocus());
            // Template 3 belongs to the colleague, so the owner's name in the grid and the owner's
            // number returned below must differ from the signed-in user.
            pickRow(dlg, "LIUSHUISN", qint64(3));
            QCOMPARE(dlg.Model()->displayText(dlg.Grid()->currentIndex().row(), dlg.Rows().fieldIndex("USERNAME")),
                     QStringLiteral("王医生"));
            QCOMPARE(dlg.Model()->displayText(dlg.Grid()->currentIndex().row(), dlg.Rows().fieldIndex("ZHONGXI")),
                     QStringLiteral("西医"));
            const QString preview = dlg.Preview()->toPlainText();
            QVERIFY2(preview.contains(QStringLiteral("咳嗽三天")), qPrintable(preview));
            QVERIFY2(preview.contains(QStringLiteral("上呼吸道感染")), qPrintable(preview));
            // a search with no match leaves no row and an empty preview
            dlg.SearchBox()->Edit()->setText(QStringLiteral("无此模板"));
            QCOMPARE(dlg.Rows().rowCount(), 0);
            QVERIFY(dlg.Preview()->toPlainText().isEmpty());
            // With no current row, OK must leave the dialog open and not hand back an empty
            // choice.
            dlg.OkButton()->click();
            QVERIFY(dlg.isVisible());
            dlg.SearchBox()->Edit()->setText(QStringLiteral("支气管"));
            QCOMPARE(dlg.Rows().rowCount(), 1);
            // The keyboard route: Down leads from the search box to the list, Return in the list
            // confirms the one row left.
            QTest::keyClick(dlg.SearchBox()->Edit(), Qt::Key_Down);
            QTest::keyClick(dlg.Grid(), Qt::Key_Return);
        });
        QCOMPARE(TMyDataModule::ShowMenZhenRiZhiMuBanXuanZeFrm(&doctor, false, ps), 1);
        // After a confirmed choice the block holds the template's number, its owner and its name.
        QCOMPARE(ps.val1.asInt64(), qint64(3));
        QCOMPARE(ps.val2.asInt64(), qint64(20));
        QCOMPARE(ps.val3.asString(), QStringLiteral("支气管炎"));

        const auto again = whenShown<TMenZhenRiZhiMuBanXuanZeDlg>([](TMenZhenRiZhiMuBanXuanZeDlg &dlg) {
            QCOMPARE(sortedIds(dlg.Rows(), "LIUSHUISN"), (Ids{2, 5}));
            QTest::keyClick(dlg.SearchBox()->Edit(), Qt::Key_Escape);
        });
        // Escape in the search box ends the dialog with 2, the cancel result, and the true flag
        // has switched the list to Chinese templates.
        QCOMPARE(TMyDataModule::ShowMenZhenRiZhiMuBanXuanZeFrm(&doctor, true, ps), 2);
    }

    void logChooserReturnsTheLog()
    {
        TzqkParam ps;
        // The block works in both directions. On entry val1 is the patient and val2 the writer,
        // with -1 for no writer filter; on return val1 is the log number, val2 the patient and
        // val3 the writer. A caller must therefore set both again before each call.
        ps.val1 = TValue(qint64(1));
        ps.val2 = TValue(qint64(-1));
        const auto chooser = whenShown<TMenZhenRiZhiXuanZeDlg>([](TMenZhenRiZhiXuanZeDlg &dlg) {
            QCOMPARE(dlg.windowTitle(), QStringLiteral("门诊日志选择"));
            QCOMPARE(sortedIds(dlg.Rows(), "MENZHENJILUSN"), (Ids{101, 102}));
            pickRow(dlg, "MENZHENJILUSN", qint64(102));
            const int row = dlg.Grid()->currentIndex().row();
            QCOMPARE(dlg.Model()->displayText(row, dlg.Rows().fieldIndex("ZHONGXI")), QStringLiteral("中"));
            QCOMPARE(dlg.Model()->displayText(row, dlg.Rows().fieldIndex("MENZHENSHIJIAN")),
                     QStringLiteral("2026-03-01 09:30"));
            // The age is that on the day of the visit, not today's: born on 1 May 1980, the
            // patient had completed 45 years on 1 March 2026. The expected text thus stays the
            // same whenever the test runs.
            QCOMPARE(dlg.Model()->displayText(row, dlg.Rows().fieldIndex("NIANLING")),
                     TzqkFunPack::zqkConvertBirthdayToAgeByDate(QDate(1980, 5, 1), QDate(2026, 3, 1)));
            QCOMPARE(dlg.Model()->displayText(row, dlg.Rows().fieldIndex("USERNAME")), QStringLiteral("王医生"));
            dlg.OkButton()->click();
        });
        QCOMPARE(TMyDataModule::ShowMenZhenRiZhiXuanZeFrm(&doctor, ps), 1);
        QCOMPARE(ps.val1.asInt64(), qint64(102));
        QCOMPARE(ps.val2.asInt64(), qint64(1));
        QCOMPARE(ps.val3.asInt64(), qint64(20));
        QCOMPARE(ps.val4.asDateTime(), QDateTime(QDate(2026, 3, 1), QTime(9, 30)));
        QCOMPARE(ps.val5.asString(), QStringLiteral("胃痛 abc"));
        // Stored with two blanks on each side, the text comes back with the leading ones kept and
        // the trailing ones cut; the history in val8 follows the same rule.
        QCOMPARE(ps.val6.asString(), QStringLiteral("  胃炎"));
        QCOMPARE(ps.val7.asBoolean(), true);
        QCOMPARE(ps.val8.asString(), QStringLiteral("  反复胃痛"));
    }

    void icdChooserFirstUnsortedThenSearched()
    {
        TzqkParam ps;
        const auto chooser = whenShown<TICDBianMaXuanZeDlg>([](TICDBianMaXuanZeDlg &dlg) {
            QCOMPARE(dlg.windowTitle(), QStringLiteral("ICD编码选择"));
            QCOMPARE(dlg.TitleLabel()->text(), QStringLiteral("选择国际疾病统一编码"));
            QCOMPARE(dlg.Rows().rowCount(), TICDBianMaXuanZeChaXun::FirstCap);
            // Typing a letter and erasing it leaves the box as empty as at the start, yet the list
            // is now the search result, with its own limit and sorted by name, and no longer the
            // opening list.
            QTest::keyClicks(dlg.SearchBox()->Edit(), "a");
            QTest::keyClick(dlg.SearchBox()->Edit(), Qt::Key_Backspace);
            QCOMPARE(dlg.Rows().rowCount(), TICDBianMaXuanZeChaXun::SearchCap);
            QCOMPARE(dlg.Rows().value(0, "MINGCHENG").toString().trimmed(), QStringLiteral("伤寒"));
            QTest::keyClicks(dlg.SearchBox()->Edit(), "a01");
            QCOMPARE(dlg.Rows().rowCount(), 1);
            // Return in the search box confirms the single match without a step into the grid.
            QTest::keyClick(dlg.SearchBox()->Edit(), Qt::Key_Return);
        });
        QCOMPARE(TMyDataModule::ShowICDBianMaXuanZeFrm(&doctor, ps), 1);
        QCOMPARE(ps.val1.asString(), QStringLiteral("A01.0"));
        QCOMPARE(ps.val2.asString(), QStringLiteral("伤寒"));
    }
};

QTEST_MAIN(TestRiZhiXuanZe)
#include "tst_rizhi_xuanze.moc"
