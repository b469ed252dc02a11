// Registration-reception statistics: tickets by reception time (not booking or issue time),
// refunded ones never counted, the queue label the database builds, the per-doctor totals and
// the pie chart at and beyond its row limit, and the window from its action.
#include "data/UMainDataModule.h"
#include "registers/UGuaHaoJieZhenTongJiChaXunFrm.h"
#include "tests/registers/ChaXunFixture.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"
#include "data/UMainDataModule_Records_Charts.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

// Checks TGuaHaoJieZhenTongJi and its window against a few seeded tickets. Before each test, init
// opens the program, inserts patients and tickets and puts a recorder in place of the chart
// launcher; cleanup closes the program again. The data tests call the static queries directly and
// compare rows and summary texts, while the last test clicks through the window and reads the
// recorded chart sizes and message boxes. The filter struct is declared a metatype so that it can
// travel from details_data to details as a test column.
Q_DECLARE_METATYPE(TJieZhenTiaoJian)

class TestJieZhenTongJi : public QObject, protected testsupport::ChaXunFixture {
    Q_OBJECT
    QList<QPair<int, int>> charts;

    // Inserts one ticket. Its issue time is at(-2) whatever the other dates are, so a query going
    // by issue time would find nothing in the ranges tested here. The fee comes as text, so 0.1
    // reaches Decimal without passing through a double.
    void ticket(qint64 sn, qint64 patient, const QDate &booked, qint64 doctor, const QDateTime &received,
                const char *fee, bool refunded = false, qint64 queue = 3)
    {
        dm->Execute("INSERT INTO G_GUAHAO_A2 (DANJUHAO, BINGRENSN, YUYUESHIJIAN, CAOZUOSHIJIAN, JIUZHENSHIJIANDUAN, "
                    "JIUZHENYOUXIANJIBIE, JIUZHENSHUNXUHAO, YINGSHOUJINE, JIEZHENYISHENGSN, JIEZHENSHIJIAN, "
                    "SHIFOUTUIHAO) VALUES (:SN, :P, :B, :I, '上午', 'B', :Q, :F, :D, :R, :T)",
                    {{"SN", sn}, {"P", patient}, {"B", QDateTime(booked, QTime(0, 0))}, {"I", at(-2)}, {"Q", queue},
                     {"F", QVariant::fromValue(Decimal::of(fee))}, {"D", doctor}, {"R", received}, {"T", refunded}});
    }
    // Both offsets count in days from today and both days are included; the doctor and patient
    // fields keep defaults that restrict nothing.
    TJieZhenTiaoJian today(int fromDay = 0, int toDay = 0)
    {
        TJieZhenTiaoJian t;
        t.from = QDate::currentDate().addDays(fromDay);
        t.to = QDate::currentDate().addDays(toDay);
        return t;
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openProgram();
        patient(1, QStringLiteral("张三"), QDate(1980, 1, 1));
        patient(2, QStringLiteral("李四"), QDate(1990, 1, 1));
        ticket(301, 1, QDate(2026, 3, 5), 1, at(0, 9), "5");  // booked long before, received today
        ticket(302, 2, QDate::currentDate(), 2, at(0, 10), "10.5");
        ticket(303, 1, QDate::currentDate(), 1, at(0, 10), "5", true); // refunded after reception
        ticket(304, 1, QDate::currentDate().addDays(-1), 1, at(-1, 9), "5");
        ticket(305, 2, QDate::currentDate().addDays(-1), 1, at(0, 11), "0.1");
        charts.clear();
        // Only the sizes of the two pie chart lists are kept. A failed check inside the lambda
        // leaves just the lambda, before anything is added to charts, so the later comparison of
        // charts would fail as well.
        TMyDataModule::SetShuJuKeShiHuaLauncher([this](const TmyUserSecurityData *, const QString &kind, const QString &,
                                                       const QString &, const TShuJuKeShiHuaList &first,
                                                       const TShuJuKeShiHuaList *second) {
            QCOMPARE(kind, QStringLiteral("饼图"));
            QVERIFY(second);
            charts << qMakePair(int(first.size()), int(second->size()));
        });
    }
    void cleanup() { closeProgram(); }

    void details_data()
    {
        QTest::addColumn<TJieZhenTiaoJian>("t");
        QTest::addColumn<QStringList>("tickets");
        QTest::addColumn<QString>("summary");
        TJieZhenTiaoJian t = today();
        // Rows come latest reception first: 305, 302, 301, with fees 0.1 + 10.5 + 5 = 15.60. The
        // amount is padded on the left to nine characters, so the number of blanks changes with
        // its length.
        QTest::newRow("received today, refunded left out") << t << QStringList{"305", "302", "301"}
                                                           << "共接诊 3 张挂号单,合计挂号费    15.60元";
        t.yisheng = 1;
        QTest::newRow("doctor") << t << QStringList{"305", "301"} << "共接诊 2 张挂号单,合计挂号费     5.10元";
        // Building t anew drops the doctor set above; rows already added hold their own copy.
        // Patient 1 has 301 today and 304 yesterday, 5 + 5 = 10.00, since 303 was refunded.
        t = today(-1, 0);
        t.bingren = 1;
        QTest::newRow("patient, two days, latest received first")
            << t << QStringList{"301", "304"} << "共接诊 2 张挂号单,合计挂号费    10.00元";
        QTest::newRow("first day after the last") << today(0, -1) << QStringList{}
                                                  << "共接诊 0 张挂号单,合计挂号费     0.00元";
    }
    void details()
    {
        QFETCH(TJieZhenTiaoJian, t);
        QFETCH(QStringList, tickets);
        QFETCH(QString, summary);
        const fb::DataSet ds = TGuaHaoJieZhenTongJi::MingXi(*dm, t);
        QCOMPARE(column(ds, "DANJUHAO"), tickets);
        // This text is added up from the fetched rows and the next one comes from a separate
        // query, so a condition changed in just one of them shows up here.
        QCOMPARE(TGuaHaoJieZhenTongJi::MingXiZongJi(ds), summary);
        QCOMPARE(TGuaHaoJieZhenTongJi::MingXiHeJi(*dm, t), summary); // counted by the database alike
    }

    void queueLabelBuiltByTheDatabase()
    {
        // Ticket 301 was received first and so stands last, at row 2. Its fixed booking day keeps
        // the expected label the same whatever day the test runs.
        const fb::DataSet ds = TGuaHaoJieZhenTongJi::MingXi(*dm, today());
        // no leading zeros, the period right behind the day
        QCOMPARE(ds.value(2, "BH").toString(), QStringLiteral("2026-3-5上午-B-3"));
        QCOMPARE(ds.value(2, "MC").toString(), QString()); // no fee item: empty, not an error
    }

    void perDoctor()
    {
        const fb::DataSet ds = TGuaHaoJieZhenTongJi::TongJi(*dm, QDate::currentDate(), QDate::currentDate());
        QCOMPARE(column(ds, "JIEZHENYISHENGSN"), (QStringList{"1", "2"}));
        // Doctor 1 has 301 and 305, so two receptions and 5 + 0.1 = 5.10. Ticket 303 is also his
        // and from today, and would make it three if refunds counted.
        QCOMPARE(column(ds, "JIEZHENRENCI"), (QStringList{"2", "1"}));
        QCOMPARE(ds.value(0, "GUAHAOFEIZONGJINE").value<Decimal>().toString(2), QStringLiteral("5.10"));
        QCOMPARE(column(ds, "USERNAME"), (QStringList{"系统管理员", "王医生"}));
        QCOMPARE(TGuaHaoJieZhenTongJi::TongJiZongJi(ds), QStringLiteral("共2 位医生累计接诊 3 张挂号单,合计挂号费    15.60元"));
        const fb::DataSet none = TGuaHaoJieZhenTongJi::TongJi(*dm, QDate::currentDate(), QDate::currentDate().addDays(-1));
        QCOMPARE(TGuaHaoJieZhenTongJi::TongJiZongJi(none), QStringLiteral("共0 位医生累计接诊 0 张挂号单,合计挂号费     0.00元"));
    }

    void windowFromItsActionWithChart()
    {
        TMessageBoxRecorder boxes;
        QPointer<TGuaHaoJieZhenTongJiChaXunFrm> w =
            open<TGuaHaoJieZhenTongJiChaXunFrm>("Action_GuaHaoJieZhenTongJiChaXun", 10831);
        QVERIFY(w);
        QCOMPARE(w->Tabs->currentIndex(), 1); // opens on the doctor statistics
        QTest::mouseClick(w->Button_ShuJuKeShiHua, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("需要先生成查询数据,才能将数据可视化呈现!"));
        QTest::mouseClick(w->TongJiYe.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->TongJiYe.Label_ZongJi->text(), QStringLiteral("共2 位医生累计接诊 3 张挂号单,合计挂号费    15.60元"));
        // The local search narrows the proxy only: two doctors were found and one has this
        // character in the name.
        w->TongJiYe.Edit_JieGuoZhongJianSuo->setText(QStringLiteral("王"));
        QCOMPARE(w->TongJiYe.Grid.proxy->rowCount(), 1);
        QTest::mouseClick(w->TongJiYe.Button_DaoChu, Qt::LeftButton);
        auto *frame = w->findChild<TFrame_ShuJuDaoChu *>(QStringLiteral("Frame_ShuJuDaoChu1"));
        QVERIFY(frame);
        QCOMPARE(frame->Linker(), w->TongJiYe.Grid.view);
        frame->window()->hide();

        // 200 doctors are drawn, 201 refused
        dm->Execute("INSERT INTO G_GUAHAO_A2 (DANJUHAO, BINGRENSN, YUYUESHIJIAN, YINGSHOUJINE, JIEZHENYISHENGSN, "
                    "JIEZHENSHIJIAN) WITH RECURSIVE N (I) AS (SELECT 1000 FROM RDB$DATABASE UNION ALL SELECT I + 1 "
                    "FROM N WHERE I < 1197) SELECT I, 1, CURRENT_DATE, 1, I, :T FROM N",
                    {{"T", at(0, 8)}});
        // The insert above runs from 1000 to 1197, which is 198 tickets, each with a doctor of its
        // own. With doctors 1 and 2 that makes exactly 200 rows. No user record is added here for
        // the new doctors, yet each must keep its row.
        QTest::mouseClick(w->TongJiYe.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->TongJiYe.ShuJu().rowCount(), 200);
        QTest::mouseClick(w->Button_ShuJuKeShiHua, Qt::LeftButton);
        QCOMPARE(charts, (QList<QPair<int, int>>{{200, 200}}));
        // One more doctor makes 201 rows. The query has to run again before the chart, which is
        // built from the page's result.
        ticket(306, 1, QDate::currentDate(), 5000, at(0, 8), "1");
        QTest::mouseClick(w->TongJiYe.Button_ChaXun, Qt::LeftButton);
        QTest::mouseClick(w->Button_ShuJuKeShiHua, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("数据条目太多,已超过 200 项.太大量的数据不能进行可视化呈现!"));
        QCOMPARE(charts.size(), 1);

        // the details with a doctor from the combo
        w->Tabs->setCurrentIndex(0);
        // findText returns -1 if the label differs in any character, and the combo would then have
        // no selection.
        w->ComboBox_YiShengXinXi->setCurrentIndex(w->ComboBox_YiShengXinXi->findText(QStringLiteral("王医生 (2)  [中医科]")));
        QTest::mouseClick(w->MingXiYe.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(column(w->MingXiYe.ShuJu(), "DANJUHAO"), QStringList{"302"});
        // The rows are there when the click returns, but the summary may come later, so it is
        // polled.
        QTRY_COMPARE(w->MingXiYe.Label_ZongJi->text(), QStringLiteral("共接诊 1 张挂号单,合计挂号费    10.50元"));
    }
};

// The .moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file gets
// its meta-object code that way; without it the program does not link.
QTEST_MAIN(TestJieZhenTongJi)
#include "tst_jiezhen_tongji.moc"
