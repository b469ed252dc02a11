// The recipe, past-order and favourite choosers: what each lists (own and shared, never the
// backlog or sealed archives, the newest 200), the withdrawn-items count, search, and what a
// choice writes into the caller's block.
#include "clinic/UShouCangZhengDanYiZhuXuanZeDlg.h"
#include "clinic/UYanFangXuanZeDlg.h"
#include "clinic/UYiZhuXuanZeDlg.h"
#include "core/UGlobalDefine.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "core/USouSuoKuang.h"
#include "data/fb/DataSetModel.h"
#include "tests/support/AppFixture.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QtTest>

namespace {
// Keeps the rows in the order the chooser lists them, so comparing the result with a literal list
// checks the sort order as well as the contents. A test that cares only about membership sorts it
// first.
QList<qint64> ids(const fb::DataSet &ds, const QString &field)
{
    QList<qint64> out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.value(r, field).toLongLong();
    return out;
}

// Moves the grid's current cell to the row holding the key, as a click would. It relies on row r
// of Rows() being row r of the model, and on field indexes being model columns. QFAIL returns from
// this helper only, so the calling test runs on with its old current row after the failure is
// recorded.
void pickRow(TXuanZeDlg &dlg, const QString &field, qint64 value)
{
    const fb::DataSet &rows = dlg.Rows();
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.value(r, field).toLongLong() == value) {
            dlg.Grid()->setCurrentIndex(dlg.Model()->index(r, rows.fieldIndex(field)));
            return;
        }
    QFAIL("row not listed");
}
} // namespace

// Each test seeds its own rows on top of what init() lays down, builds a chooser directly and
// reads its Rows(), labels and the TzqkParam block. The signed-in user is number 10, so rows owned
// by 11 show how a colleague's data is treated.
class TestYiZhuXuanZe : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData doctor;

    void exec(const QString &sql, const fb::Params &p = {}) { dbExecute(sql, p); }
    // The usage text is stored with a blank on either side so that the choice can be seen to hand
    // it back trimmed. Owner and shared flag are the two values that decide whether the recipe is
    // listed.
    void recipe(qint64 sn, qint64 owner, bool shared, const QString &name, const QString &jsm)
    {
        exec("INSERT INTO G_GERENDINGZHI_A2_B1 (LIUSHUISN, USERSN, GONGXIANG, SHIFOUZHONGYAO, MINGCHENG, DALEI, YONGFA,"
             " JSM, BZXX, ZHUYISHIXIANG, R_GUID, R_LASTMODIFYTIME)"
             " VALUES (:N, :U, :G, TRUE, :MC, '补益', ' 水煎服 ', :JSM, '老方', '孕妇慎用', FUN_GENUUID_D(), FUN_NOW())",
             {{"N", sn}, {"U", owner}, {"G", shared}, {"MC", name}, {"JSM", jsm}});
    }
    // The line number is bound twice, as the record number and as the position within the group.
    // The mlsn argument ties the line to a G_3MMX row, whose ISLOCKED flag makes it count as
    // withdrawn.
    void herb(qint64 recipeSn, qint64 line, qint64 mlsn)
    {
        exec("INSERT INTO G_GERENDINGZHI_A2_B2 (LIUSHUISN, MINGXIJILUSN, MLSN, MC, DW, YONGLIANG, ZUNEIPAIXUHAO,"
             " R_GUID, R_LASTMODIFYTIME) VALUES (:R, :L, :M, '药', 'g', 6, :L, FUN_GENUUID_D(), FUN_NOW())",
             {{"R", recipeSn}, {"L", line}, {"M", mlsn}});
    }
    // The time is an offset from 08:00 on 2026-03-01, so a larger minute means a newer order. A
    // charged order differs from an uncharged one in SHOUFEIBIAOZHI alone; the receipt number
    // stays -1 for both.
    void order(qint64 sn, qint64 patient, int minute, bool backlog = false, bool charged = false)
    {
        exec("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN, YIZHUSHIJIAN, LINCHUANGZHENDUAN,"
             " SHIFOUDAIBAN, SHOUFEIBIAOZHI, SHOUFEIDANJUHAO, R_GUID, R_LASTMODIFYTIME)"
             " VALUES (:N, :P, 10, DATEADD(:M MINUTE TO TIMESTAMP '2026-03-01 08:00:00'), '感冒', :DB, :SF, -1,"
             " FUN_GENUUID_D(), FUN_NOW())",
             {{"N", sn}, {"P", patient}, {"M", minute}, {"DB", backlog}, {"SF", charged}});
    }

private slots:
    // Item 2 and patient 2 are the locked ones: the first feeds the withdrawn count, the second
    // makes that patient's orders a sealed archive. Patients 1 and 3 are inserted without
    // ISLOCKED, so whatever the column then holds has to count as not locked.
    void init()
    {
        openApp();
        exec("INSERT INTO G_AE01_A1 (USERSN, USERNAME, DEPTSN, R_GUID, R_LASTMODIFYTIME)"
             " VALUES (10, '李医生', 1, FUN_GENUUID_D(), FUN_NOW())");
        exec("INSERT INTO G_AE01_A1 (USERSN, USERNAME, DEPTSN, R_GUID, R_LASTMODIFYTIME)"
             " VALUES (11, '王医生', 1, FUN_GENUUID_D(), FUN_NOW())");
        exec("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, DW, DJ_SJ, ISLOCKED) VALUES (1, '草药', '当归', 'g', 0.6, FALSE)");
        exec("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, DW, DJ_SJ, ISLOCKED) VALUES (2, '草药', '甘草', 'g', 0.3, TRUE)");
        exec("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ, JSM, LXDH) VALUES (1, '张三', '男', '1980-05-01', 'ZS', '138')");
        exec("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ, JSM, ISLOCKED) VALUES (2, '李四', '女', '1990-05-01', 'LS', TRUE)");
        exec("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ, JSM) VALUES (3, '王五', '男', '2000-03-02', 'WW')");
        // Starting from a default object keeps rights or state set by one test out of the next.
        // Number 10 has to match the user row above and the owner passed to recipe().
        doctor = TmyUserSecurityData();
        doctor.UserSN = 10;
    }
    void cleanup() { closeApp(); }

    // Recipe 1 is the doctor's own, 2 is shared by the colleague and 3 is the colleague's private
    // one, so 1 and 2 are expected.
    void recipeChooserListsOwnAndSharedAndCountsWithdrawn()
    {
        recipe(1, 10, false, "四物汤", "swt");
        recipe(2, 11, true, "八珍汤", "bzt");
        recipe(3, 11, false, "私方", "sf");
        herb(1, 100, 1);
        herb(1, 101, 2);
        TzqkParam ps;
        TYanFangXuanZeDlg dlg(nullptr, &doctor, ps);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("经验方选择"));
        // the search box sits above the list and its lines, where the eye starts
        dlg.layout()->activate();
        // The dialogue is never shown, which is why its layout is activated by hand before
        // positions are read. The grid's top is mapped into dialogue coordinates because its own
        // geometry is relative to its parent widget.
        QVERIFY(dlg.SearchBox()->geometry().bottom() < dlg.Grid()->mapTo(&dlg, QPoint(0, 0)).y());
        QList<qint64> listed = ids(dlg.Rows(), "LIUSHUISN");
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, (QList<qint64>{1, 2}));
        pickRow(dlg, "LIUSHUISN", 2);
        QCOMPARE(dlg.Rows().value(dlg.Grid()->currentIndex().row(), "USERNAME").toString(), QStringLiteral("王医生"));
        // Recipe 2 has no lines, and a count of zero leaves the label blank instead of reporting 0
        // items.
        QVERIFY(dlg.XiaJiaLabel()->text().isEmpty());
        pickRow(dlg, "LIUSHUISN", 1);
        QCOMPARE(dlg.Lines().rowCount(), 2);
        // Of the two lines, item 1 is open and item 2 is locked, which gives 1.
        QCOMPARE(dlg.XiaJiaLabel()->text(), QStringLiteral("本单有 1 个项目已经下架"));
        QCOMPARE(dlg.Memo_ZhuYiShiXiang->toPlainText(), QStringLiteral("孕妇慎用"));

        // the search code matches whatever the case typed
        dlg.SearchBox()->Edit()->setText(QStringLiteral("BZ"));
        // Typing filters at once, with no button pressed: "BZ" keeps bzt and drops swt. No row is
        // picked afterwards, so the confirmation below takes the row the chooser itself made
        // current.
        QCOMPARE(ids(dlg.Rows(), "LIUSHUISN"), QList<qint64>{2});
        dlg.QueDing();
        QCOMPARE(dlg.result(), 1);
        QCOMPARE(ps.val1.asInt64(), 2);
        QCOMPARE(ps.val2.asString(), QStringLiteral("八珍汤"));
        QCOMPARE(ps.val3.asString(), QStringLiteral("水煎服"));
        // The fourth value is the recipe's owner, 11, and not the user who chose it.
        QCOMPARE(ps.val4.asInt64(), 11);
    }

    // A patient of -1 means every patient. Of orders 51 to 55, 52 is backlog and 53 belongs to
    // locked patient 2, so neither appears in any case. Limiting to patient 1 also drops 55, and
    // asking for uncharged orders also drops 54.
    void pastOrderChooserLeavesOutBacklogAndSealed_data()
    {
        QTest::addColumn<qint64>("patient");
        QTest::addColumn<bool>("uncharged");
        QTest::addColumn<QList<qint64>>("listed"); // newest first
        QTest::newRow("all patients") << qint64(-1) << false << QList<qint64>{55, 54, 51};
        QTest::newRow("one patient") << qint64(1) << false << QList<qint64>{54, 51};
        QTest::newRow("uncharged only") << qint64(-1) << true << QList<qint64>{55, 51};
    }
    // The dialogue is constructed directly, so a doctor without the query right can still list all
    // patients here; that right is tested through RunYiZhuXuanZeDlg.
    void pastOrderChooserLeavesOutBacklogAndSealed()
    {
        QFETCH(qint64, patient);
        QFETCH(bool, uncharged);
        QFETCH(QList<qint64>, listed);
        order(51, 1, 1);
        order(52, 1, 2, true);      // in the backlog
        order(53, 2, 3);            // sealed archive
        order(54, 1, 4, false, true); // charged
        order(55, 3, 5);
        TzqkParam ps;
        TYiZhuXuanZeDlg dlg(nullptr, &doctor, patient, ps, uncharged);
        QCOMPARE(ids(dlg.Rows(), "YIZHUJILUSN"), listed);
    }

    // Order 1000 + i is dated i days after 2026-01-01, one a day. With 205 orders and a limit of
    // 200, the five oldest, 1001 to 1005, fall away, leaving 1205 in row 0 and 1006 in row 199.
    void pastOrderChooserKeepsTheNewest200AndShowsTheAgeThen()
    {
        for (int i = 1; i <= 205; ++i)
            exec("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN, YIZHUSHIJIAN, SHIFOUDAIBAN, SHOUFEIBIAOZHI,"
                 " SHOUFEIDANJUHAO, R_GUID, R_LASTMODIFYTIME) VALUES (1000 + :I, 3, 10,"
                 " DATEADD(:I DAY TO TIMESTAMP '2026-01-01 08:00:00'), FALSE, FALSE, -1, FUN_GENUUID_D(), FUN_NOW())",
                 {{"I", i}});
        TzqkParam ps;
        TYiZhuXuanZeDlg dlg(nullptr, &doctor, 3, ps, false);
        QCOMPARE(dlg.Rows().rowCount(), 200);
        QCOMPARE(dlg.Rows().value(0, "YIZHUJILUSN").toLongLong(), 1205);
        QCOMPARE(dlg.Rows().value(199, "YIZHUJILUSN").toLongLong(), 1006);
        // born 2000-03-02: 25 on the oldest listed day, 26 on the newest
        QVERIFY(dlg.Rows().value(199, "NIANLING").toString().startsWith(QStringLiteral("25")));
        // Order 1206 - 1 falls on 2026-07-25, after the birthday, while 1006 falls on 2026-01-07,
        // before it. The age therefore has to come from each order's own date; one worked out for
        // today would be the same in both rows.
        QVERIFY(dlg.Rows().value(0, "NIANLING").toString().startsWith(QStringLiteral("26")));
        pickRow(dlg, "YIZHUJILUSN", 1100);
        dlg.QueDing();
        QCOMPARE(ps.val1.asInt64(), 1100);
        QCOMPARE(ps.val2.asInt64(), 10);
        QCOMPARE(ps.val3.asInt64(), 3);
        // Order 1100 is 100 days after 1 January, which is 11 April; the time of day comes through
        // unchanged.
        QCOMPARE(ps.val4.asDateTime(), QDateTime(QDate(2026, 4, 11), QTime(8, 0)));
    }

    // The freshly built doctor holds no rights, so asking for all patients ends with the warning
    // and a result of 2. The value 7 is put in beforehand to show that a refusal leaves the
    // caller's block alone.
    void everyPatientsOrdersNeedTheQueryRight()
    {
        TMessageBoxRecorder boxes;
        TzqkParam ps;
        ps.val1 = TValue(qint64(7));
        QCOMPARE(RunYiZhuXuanZeDlg(nullptr, &doctor, -1, ps, false), 2);
        QCOMPARE(boxes.lastText(), doctor.NoPermitWarning(10932));
        QCOMPARE(ps.val1.asInt64(), 7);
    }

    void favouriteChooserAndAnEmptyList()
    {
        TzqkParam ps;
        // A value no favourite has, so that an unwanted write by the empty chooser would show.
        ps.val1 = TValue(qint64(-5));
        {
            TShouCangZhengDanYiZhuXuanZeDlg empty(nullptr, &doctor, ps);
            QCOMPARE(empty.Rows().rowCount(), 0);
            // With no row to take, confirming neither writes the block nor ends with 1, the result
            // that marks a choice.
            empty.QueDing();
            QCOMPARE(ps.val1.asInt64(), -5);
            QVERIFY(empty.result() != 1);
        }
        // Favourite 70 is shared by the colleague and its category is padded with blanks to show
        // trimming; 71 is private to the colleague and must stay out.
        exec("INSERT INTO G_GERENDINGZHI_A4_B1 (YIZHUJILUSN, USERSN, GONGXIANG, MINGCHENG, DALEI, JSM, BZXX, R_GUID,"
             " R_LASTMODIFYTIME) VALUES (70, 11, TRUE, '感冒方', ' 呼吸 ', 'GMF', '常用', FUN_GENUUID_D(), FUN_NOW())");
        exec("INSERT INTO G_GERENDINGZHI_A4_B1 (YIZHUJILUSN, USERSN, GONGXIANG, MINGCHENG, DALEI, JSM, R_GUID,"
             " R_LASTMODIFYTIME) VALUES (71, 11, FALSE, '别人的', '呼吸', 'BRD', FUN_GENUUID_D(), FUN_NOW())");
        exec("INSERT INTO G_GERENDINGZHI_A4_B2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, FENLEI, R_GUID, R_LASTMODIFYTIME)"
             " VALUES (70, 700, 2, '甘草', '草药', FUN_GENUUID_D(), FUN_NOW())");
        TShouCangZhengDanYiZhuXuanZeDlg dlg(nullptr, &doctor, ps);
        QCOMPARE(ids(dlg.Rows(), "YIZHUJILUSN"), QList<qint64>{70});
        // Nothing has been picked yet, so the chooser must select its first row on opening and
        // fill the label and memo from it.
        QCOMPARE(dlg.XiaJiaLabel()->text(), QStringLiteral("本单有 1 个项目已经下架"));
        QCOMPARE(dlg.Memo_BZXX->toPlainText(), QStringLiteral("常用"));
        dlg.SearchBox()->Edit()->setText(QStringLiteral("gm"));
        // The reverse of the recipe case: here the stored code is upper case, GMF, and the typed
        // text lower case.
        QCOMPARE(dlg.Rows().rowCount(), 1);
        dlg.SearchBox()->Edit()->setText(QStringLiteral("无此方"));
        QCOMPARE(dlg.Rows().rowCount(), 0);
        // When the search leaves no row, the count of the previously current favourite must go
        // too, or it would describe an order no longer listed.
        QVERIFY(dlg.XiaJiaLabel()->text().isEmpty());
        dlg.SearchBox()->Edit()->clear();
        // Clearing the search brings the row back and makes it current again, otherwise this
        // confirmation would have nothing to write.
        dlg.QueDing();
        QCOMPARE(ps.val1.asInt64(), 70);
        QCOMPARE(ps.val2.asString(), QStringLiteral("感冒方"));
        QCOMPARE(ps.val3.asString(), QStringLiteral("呼吸"));
        QCOMPARE(ps.val4.asInt64(), 11);
    }
};

// The test class lives in a .cpp file, so its moc output has to be included after the class
// definition.
QTEST_MAIN(TestYiZhuXuanZe)
#include "tst_yizhu_xuanze.moc"
