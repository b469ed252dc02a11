// The shared query-window base: the builder restarts from its base text and binds every value,
// macros take their own conditions, the page keeps its last result when a query fails, the
// local filter narrows without a new query, and the line panel follows the current row.
#include "widgets/UChaXunChuangKouJiLei.h"
#include "tests/registers/ChaXunFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Tests the shared parts bottom up: the statement builder, the small helpers, the result page and
// the line panel attached to it. The builder tests need no rows, since they only compare text and
// bound values. The page receives its query as a callable and runs it inside ZhiXing(), which
// reports failure by returning false. The panel is given the page and a loader, and calls that
// loader with a row number of the page.
class TestChaXunJiLei : public QObject, protected testsupport::ChaXunFixture {
    Q_OBJECT
private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init() { openProgram(); }
    void cleanup() { closeProgram(); }

    void builderBindsAndRestarts_data()
    {
        QTest::addColumn<qint64>("patient");
        QTest::addColumn<qint64>("doctor");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("conditions");
        QTest::addColumn<QVariantList>("bound");
        // An id of -1 and an empty text add neither a condition nor a value.
        QTest::newRow("none") << qint64(-1) << qint64(-1) << QString() << QString() << QVariantList{};
        QTest::newRow("zero id is no filter") << qint64(0) << qint64(-1) << QString() << QString() << QVariantList{};
        QTest::newRow("patient") << qint64(7) << qint64(-1) << QString() << "\n AND A.BINGRENSN = :P1"
                                 << QVariantList{qint64(7)};
        // Value names are numbered in the order of adding: the patient becomes :P1 and the doctor
        // :P2. With the patient left out, the doctor would be :P1.
        QTest::newRow("patient and doctor")
            << qint64(7) << qint64(2) << QString() << "\n AND A.BINGRENSN = :P1\n AND A.YS = :P2"
            << QVariantList{qint64(7), qint64(2)};
        // typed or listed text is a value, never SQL
        QTest::newRow("text with a quote") << qint64(-1) << qint64(-1) << "普通' OR 1=1 --"
                                           << "\n AND A.LX = :P1" << QVariantList{QStringLiteral("普通' OR 1=1 --")};
    }
    void builderBindsAndRestarts()
    {
        QFETCH(qint64, patient);
        QFETCH(qint64, doctor);
        QFETCH(QString, type);
        QFETCH(QString, conditions);
        QFETCH(QVariantList, bound);
        // The base text already contains the two date parameters. SheRiQi() supplies their values,
        // and they are no part of TiaoJian().
        TChaXunYuJu q(QStringLiteral("SELECT * FROM T A WHERE A.D >= :SQLDt1 AND A.D <= :SQLDt2"));
        for (int run = 0; run < 2; ++run) { // a second run has exactly the same conditions
            // Resetting starts the numbering at P1 again. Without it the second run would add its
            // conditions to those of the first.
            q.ChongZhi();
            q.TianJiaId(QStringLiteral("A.BINGRENSN"), patient);
            q.TianJiaId(QStringLiteral("A.YS"), doctor);
            q.TianJiaWenBen(QStringLiteral("A.LX"), type);
            q.SheRiQi(QDate(2026, 3, 1), QDate(2026, 3, 2));
            QCOMPARE(q.TiaoJian(), conditions);
            QCOMPARE(q.WenBen(), q.JiChuWenBen() + conditions);
            // The two extra values are SQLDt1 and SQLDt2.
            QCOMPARE(q.CanShu().size(), bound.size() + 2);
            // List index i belongs to parameter P(i+1), so bound[0] = 7 is looked up as P1. Both
            // sides are compared as text.
            for (int i = 0; i < bound.size(); ++i)
                QCOMPARE(q.CanShu().value(QStringLiteral("P%1").arg(i + 1)).toString(), bound[i].toString());
            QCOMPARE(q.CanShu().value("SQLDt1").toDateTime(), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
            // The last day runs to its final millisecond because the base text compares with <=.
            // With midnight as the limit, nearly all of 2 March would drop out.
            QCOMPARE(q.CanShu().value("SQLDt2").toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59, 999)));
        }
    }

    void macrosTakeTheirOwnConditions()
    {
        // The 1=1 keeps each WHERE valid when its macro ends up empty.
        TChaXunYuJu q(QStringLiteral("SELECT 1 FROM (SELECT 1 FROM T A WHERE 1=1 !TIAOJIAN1 GROUP BY 1) N "
                                     "WHERE 1=1 !TIAOJIAN2"));
        q.TianJiaId(QStringLiteral("A.BINGRENSN"), 5, QStringLiteral("TIAOJIAN1"));
        // Numbering runs on across the macros, so the second condition gets :P2 although it is the
        // first one in TIAOJIAN2.
        q.TianJiaId(QStringLiteral("M.BINGRENSN"), 5, QStringLiteral("TIAOJIAN2"));
        // Added last but placed in the first macro, behind the patient condition. It is fixed SQL
        // text and binds no value, so text from a user must not come in this way.
        q.TianJia(QStringLiteral(" AND A.SHOUFEIBIAOZHI = False "), QStringLiteral("TIAOJIAN1"));
        QCOMPARE(q.WenBen(), QStringLiteral("SELECT 1 FROM (SELECT 1 FROM T A WHERE 1=1 \n AND A.BINGRENSN = :P1\n"
                                            " AND A.SHOUFEIBIAOZHI = False   GROUP BY 1) N WHERE 1=1 \n AND "
                                            "M.BINGRENSN = :P2 "));
        q.ChongZhi();
        // An unused macro is replaced by nothing; its marker must not stay in the text sent to the
        // database.
        QCOMPARE(q.WenBen(), QStringLiteral("SELECT 1 FROM (SELECT 1 FROM T A WHERE 1=1   GROUP BY 1) N WHERE 1=1  "));
        QVERIFY(q.CanShu().isEmpty());
    }

    void moneyAndOperators()
    {
        // The half is rounded up, 3.005 to 3.01, and the text is padded on the left to eight
        // characters. The next amount has nine characters and is not cut.
        QCOMPARE(moneyText(Decimal::of("3.005")), QStringLiteral("    3.01"));
        QCOMPARE(moneyText(Decimal::of("-12345.5")), QStringLiteral("-12345.50"));
        // The three formats differ only in the id: in brackets, directly behind the name, or left
        // out.
        const fb::DataSet ops = ChaXunGongJu::CaoZuoYuanLieBiao(*dm, ChaXunGongJu::CaoZuoYuanGeShi::MingKuoHaoId);
        QVERIFY(!column(ops, "USERNAME").contains(QStringLiteral("离职者"))); // locked operators are not offered
        QVERIFY(column(ops, "MC_A0").contains(QStringLiteral("王医生 (2)  [中医科]")));
        QVERIFY(column(ChaXunGongJu::CaoZuoYuanLieBiao(*dm, ChaXunGongJu::CaoZuoYuanGeShi::MingId), "MC_A0")
                    .contains(QStringLiteral("王医生2  [中医科]")));
        QVERIFY(column(ChaXunGongJu::CaoZuoYuanLieBiao(*dm, ChaXunGongJu::CaoZuoYuanGeShi::MingBuDaiId), "MC_A0")
                    .contains(QStringLiteral("王医生  [中医科]")));
        QComboBox combo;
        ChaXunGongJu::TianCaoZuoYuan(&combo, ops);
        QCOMPARE(combo.itemText(0), QStringLiteral("(全部)"));
        // The "(全部)" entry gives -1, the value for which TianJiaId() adds no condition.
        QCOMPARE(ChaXunGongJu::XuanZhongId(&combo), -1);
        combo.setCurrentIndex(combo.findText(QStringLiteral("王医生 (2)  [中医科]")));
        // The result is the operator's id, not the position in the list.
        QCOMPARE(ChaXunGongJu::XuanZhongId(&combo), 2);
    }

    void pageKeepsResultOnErrorAndFiltersLocally()
    {
        TMessageBoxRecorder boxes;
        QWidget host;
        auto *v = new QVBoxLayout(&host);
        TChaXunYe page;
        page.build(&host, v, &UserSecurityData(), "起", "止", "执行查询", "G", "USERNAME");
        // The query is wrapped in a callable so that it runs, and can fail, inside ZhiXing().
        auto good = [this] { return dbQuery("SELECT USERSN, USERNAME FROM G_AE01_A1 ORDER BY USERSN"); };
        QVERIFY(page.ZhiXing(good, {{"USERNAME", "姓名"}}));
        QCOMPARE(page.ShuJu().rowCount(), 3);
        // The spaces are trimmed before filtering; with them, no operator name would match.
        page.Edit_JieGuoZhongJianSuo->setText(QStringLiteral(" 王 "));
        QCOMPARE(page.Grid.proxy->rowCount(), 1);
        // KeJianHang() returns the rows left by the filter, while ShuJu() is the whole result.
        QCOMPARE(column(page.KeJianHang(), "USERNAME"), QStringList{QStringLiteral("王医生")});
        // a failing query: the reason in Chinese, the rows shown before stay, the box is cleared
        QVERIFY(!page.ZhiXing([this] { return dbQuery("SELECT NOSUCHCOLUMN FROM G_AE01_A1"); }, {}));
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("查询失败!")));
        QCOMPARE(page.ShuJu().rowCount(), 3);
        // The proxy is back to three rows because clearing the box also lifts the filter for 王.
        QCOMPARE(page.Grid.proxy->rowCount(), 3);
        QVERIFY(page.Edit_JieGuoZhongJianSuo->text().isEmpty());
    }

    void linePanelFollowsTheCurrentRowWhileShown()
    {
        TMessageBoxRecorder boxes;
        QWidget host;
        auto *v = new QVBoxLayout(&host);
        TChaXunYe page;
        page.build(&host, v, &UserSecurityData(), "起", "止", "执行查询", "G", "USERNAME");
        int loads = 0;
        // The loader sends the USERSN of the given row back as X, so the panel's grid shows which
        // row was read. It holds loads and page by reference, so both must be alive whenever the
        // panel calls it.
        auto *panel = new TMingXiMianBan(&host, page, {{"USERNAME", "姓名"}}, {{"X", "行"}}, [&](int row) {
            ++loads;
            return dbQuery("SELECT CAST(:X AS BIGINT) AS X FROM RDB$DATABASE", {{"X", page.ShuJu().value(row, "USERSN")}});
        });
        v->addWidget(panel);
        host.show();
        QVERIFY(page.ZhiXing([this] { return dbQuery("SELECT USERSN, USERNAME FROM G_AE01_A1 ORDER BY USERSN"); },
                             {{"USERNAME", "姓名"}}));
        page.Grid.view->selectRow(1);
        QCOMPARE(loads, 0); // hidden: nothing is read
        // QieHuan() shows the panel and at once reads the row selected while it was hidden: row 1,
        // USERSN 2.
        panel->QieHuan();
        QCOMPARE(loads, 1);
        QCOMPARE(panel->Grid.model->dataSet().value(0, "X").toLongLong(), 2);
        page.Grid.view->selectRow(2);
        QCOMPARE(panel->Grid.model->dataSet().value(0, "X").toLongLong(), 3);
        // The panel also shows fields of the current row itself, in edits named MingXi_ plus the
        // field name.
        QCOMPARE(panel->findChild<QLineEdit *>("MingXi_USERNAME")->text(), QStringLiteral("离职者"));
        QTest::mouseClick(panel->Button_GuanBi, Qt::LeftButton);
        QVERIFY(panel->isHidden());
        // The count is taken here and not assumed, so the check does not depend on how often the
        // loader ran while the panel was shown.
        const int before = loads;
        page.Grid.view->selectRow(0);
        QCOMPARE(loads, before);
        // an empty result shows an empty line grid
        panel->QieHuan();
        // The panel is visible again when the result becomes empty, so the lines of the earlier
        // row have to be removed and not just left standing.
        QVERIFY(page.ZhiXing([this] { return dbQuery("SELECT USERSN, USERNAME FROM G_AE01_A1 WHERE 1=0"); },
                             {{"USERNAME", "姓名"}}));
        QCOMPARE(panel->Grid.model->rowCount(), 0);
    }
};

QTEST_MAIN(TestChaXunJiLei)
#include "tst_chaxun_jilei.moc"
