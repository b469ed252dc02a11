// The three cancelled-document windows over the archives: bills (payer, cashier and canceller
// together, whole days of the cancellation time, arrears, the summary), deleted logs (deleter,
// age and temperature as shown) and cancelled orders (patient, canceller, their lines), each
// opened from its action, queried, and exported.
#include "registers/UYiCheXiaoMenZhenDengJiRiZhiChaXun.h"
#include "registers/UYiCheXiaoShouFeiDanJuChaXunFrm.h"
#include "registers/UYiCheXiaoYiZhuDanChaXun.h"
#include "tests/registers/ChaXunFixture.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

// Runs each cancelled-document query against archive rows that init() inserts for today and the
// days next to it. The bill query is also checked without a window, and Q_DECLARE_METATYPE lets
// its condition struct travel through the QTest data table. The window tests open a window by
// action name, set filters, press the query button and compare ordered columns. Expected orders
// and totals depend on the seeded hours and amounts, so a change in init() has to be carried
// through to the data rows and the window tests.
Q_DECLARE_METATYPE(TCheXiaoDanJuTiaoJian)

namespace {
// Amounts are built from text, so a value such as 1.5 reaches the database as a decimal without
// passing through floating point.
QVariant money(const char *v)
{
    return QVariant::fromValue(Decimal::of(v));
}
} // namespace

// The three documents have separate archive tables, so their seeds do not affect each other; only
// the patients and operators are shared.
class TestCheXiaoChaXun : public QObject, protected testsupport::ChaXunFixture {
    Q_OBJECT

    void bill(qint64 sn, qint64 patient, const QString &name, qint64 cashier, qint64 canceller, const QDateTime &when,
              const char *a1k1, const char *a1k2, const char *a2k1, const char *a2k2, const char *paid,
              const char *written)
    {
        // The charge time is fixed three days back and only the cancellation time varies. A query
        // that used the charge time would find none of these bills for today.
        dbExecute("INSERT INTO G_AE23_A1T2 (SHOUFEIDANJUHAO, BINGRENSN, XM, XB, SHOUFEIYUANSN, SHOUFEISHIJIAN, "
                  "CHEXIAOZHESN, CHEXIAOSHIJIAN, CHEXIAOBEIZHUXINXI, XJ_A1K1, XJ_A1K2, XJ_A2K1, XJ_A2K2, XJ_A2K3, "
                  "XJ_A2K4, YISHENGSN, KESHISN, R_GUID, R_LASTMODIFYTIME) VALUES (:SN, :P, :N, '男', :C, :S, :X, "
                  ":T, '收错了', :A, :B, :D, :E, :F, :G, 2, 20, :SN2, CURRENT_TIMESTAMP)",
                  {{"SN", sn}, {"P", patient}, {"N", name}, {"C", cashier}, {"S", at(-3)}, {"X", canceller},
                   {"T", when}, {"A", money(a1k1)}, {"B", money(a1k2)}, {"D", money(a2k1)}, {"E", money(a2k2)},
                   {"F", money(paid)}, {"G", money(written)}, {"SN2", QString::number(sn)}});
    }
    TCheXiaoDanJuTiaoJian today()
    {
        TCheXiaoDanJuTiaoJian t;
        // Only the dates are set. The other conditions keep their defaults, which the first data
        // row relies on to find every bill of the day.
        t.from = t.to = QDate::currentDate();
        return t;
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openProgram();
        patient(1, QStringLiteral("张三"), QDate::currentDate().addDays(-1).addYears(-30)); // 30 on the visit day
        // Born tomorrow, so after the visit dates used below; this is the case in which no age can
        // be shown.
        patient(2, QStringLiteral("李四"), QDate::currentDate().addDays(1));
        // The discount is (100 - 90) + (50 - 45) = 15. The second part is paid in full, 45 of 45,
        // so there are no arrears.
        bill(401, 1, "张三", 1, 2, at(0, 10), "100", "90", "50", "45", "45", "0");
        // Arrears are what remains after the payment and the amount written off: 20 - 5 - 5 = 10.
        bill(402, -1, "散客", 2, 1, at(0, 11), "0", "0", "20", "20", "5", "5"); // no patient record, arrears 10
        bill(403, 1, "张三", 2, 2, at(0, 9), "0", "0", "10", "10", "10", "0");
        // Cancelled one second past midnight tomorrow, so it must stay out of a range that ends
        // today.
        bill(404, 1, "张三", 1, 2, QDateTime(QDate::currentDate().addDays(1), QTime(0, 0, 1)), "1", "1", "1", "1", "1", "0");
        dbExecute("INSERT INTO G_AE23_A2T2 (MINGXIJILUSN, SHOUFEIDANJUHAO, MLSN, MC, SL, DJ_K2) VALUES "
                  "(2, 401, 11, '阿莫西林', 2, 1.5)");
        dbExecute("INSERT INTO G_AE23_A2T2 (MINGXIJILUSN, SHOUFEIDANJUHAO, MLSN, MC, SL, DJ_K2) VALUES "
                  "(1, 401, 12, '针灸', 1, 42)");
        // Log 501 is cancelled today at 11 and 502 at 12, from the number minus 490; log 503 is
        // cancelled yesterday. The temperatures are a negative one and two ordinary ones.
        for (const auto &l : {std::tuple<int, int, int, const char *>{501, 1, 2, "-1"}, {502, 2, 1, "37"}, {503, 1, 2, "36"}})
            dbExecute("INSERT INTO G_MR_A1T2 (MENZHENJILUSN, BINGRENSN, SHUXIEZHESN, MENZHENSHIJIAN, TIWEN, "
                      "CHEXIAOZHESN, CHEXIAOSHIJIAN, R_GUID, R_LASTMODIFYTIME, SHIFOUZHONGYI) VALUES (:SN, :P, 1, :M, "
                      ":T, :X, :C, :G, CURRENT_TIMESTAMP, :Z)",
                      {{"SN", std::get<0>(l)}, {"P", std::get<1>(l)}, {"M", at(-1)}, {"T", money(std::get<3>(l))},
                       {"X", std::get<2>(l)}, {"C", std::get<0>(l) == 503 ? at(-1) : at(0, std::get<0>(l) - 490)},
                       {"G", QString::number(std::get<0>(l))}, {"Z", std::get<0>(l) == 502}});
        // The number minus 590 gives the cancellation hour, 11 for order 601 and 12 for 602.
        // Patient and canceller are crossed, so no order has the same number for both.
        for (const auto &o : {std::tuple<int, int, int>{601, 1, 2}, {602, 2, 1}})
            dbExecute("INSERT INTO G_YIZHU_A1T2 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN, YIZHUSHIJIAN, CHEXIAOZHESN, "
                      "CHEXIAOSHIJIAN, R_GUID, R_LASTMODIFYTIME) VALUES (:SN, :P, 1, :M, :X, :C, :G, CURRENT_TIMESTAMP)",
                      {{"SN", std::get<0>(o)}, {"P", std::get<1>(o)}, {"M", at(-1)}, {"X", std::get<2>(o)},
                       {"C", at(0, std::get<0>(o) - 590)}, {"G", QString::number(std::get<0>(o))}});
        // Only order 601 gets lines, one marked as self-supplied and one not.
        dbExecute("INSERT INTO G_YIZHU_A2T2 (YIZHUJILUSN, MINGXIJILUSN, MC, FENLEI, ZUNEIPAIXUHAO, SHIFOUZIBEI, "
                  "R_GUID, R_LASTMODIFYTIME) VALUES (601, 1, '自带药', '西药', 1, TRUE, 'l1', CURRENT_TIMESTAMP)");
        dbExecute("INSERT INTO G_YIZHU_A2T2 (YIZHUJILUSN, MINGXIJILUSN, MC, FENLEI, ZUNEIPAIXUHAO, SHIFOUZIBEI, "
                  "R_GUID, R_LASTMODIFYTIME) VALUES (601, 2, '阿莫西林', '西药', 2, FALSE, 'l2', CURRENT_TIMESTAMP)");
    }
    void cleanup() { closeProgram(); }

    void bills_data()
    {
        QTest::addColumn<TCheXiaoDanJuTiaoJian>("t");
        QTest::addColumn<QStringList>("bills");
        QTest::addColumn<QString>("summary");
        TCheXiaoDanJuTiaoJian t = today();
        // The latest cancellation comes first: 402 at 11, 401 at 10, 403 at 9. The total is 90 for
        // the third party plus 45 + 20 + 10 = 75 for the patients, making 165.
        QTest::newRow("whole days of the cancellation time")
            << t << QStringList{"402", "401", "403"}
            << "总计 3 张收费单,已优惠合计   15.00元。优惠后应收总金额  165.00元（其中三方支付   90.00元，个人支付   75.00元）。个人欠费   10.00元";
        // Bill 402 has patient -1 and drops out, taking its 20 due and its 10 arrears along: 165 -
        // 20 = 145.
        t.bingren = 1;
        QTest::newRow("payer: a bill without a patient is not found")
            << t << QStringList{"401", "403"}
            << "总计 2 张收费单,已优惠合计   15.00元。优惠后应收总金额  145.00元（其中三方支付   90.00元，个人支付   55.00元）。个人欠费    0.00元";
        // Starts again from today() so that the payer of the row before does not carry over.
        t = today();
        t.shoufeiyuan = 2;
        // Bill 402 has only the cashier right and 401 only the canceller. The two conditions must
        // both hold, which leaves 403.
        t.chexiaozhe = 2;
        QTest::newRow("cashier and canceller the same operator")
            << t << QStringList{"403"}
            << "总计 1 张收费单,已优惠合计    0.00元。优惠后应收总金额   10.00元（其中三方支付    0.00元，个人支付   10.00元）。个人欠费    0.00元";
        t = today();
        // A reversed range is no error: it gives no rows, and the summary still prints zeros.
        t.to = t.from.addDays(-1);
        QTest::newRow("first day after the last")
            << t << QStringList{}
            << "总计 0 张收费单,已优惠合计    0.00元。优惠后应收总金额    0.00元（其中三方支付    0.00元，个人支付    0.00元）。个人欠费    0.00元";
    }
    void bills()
    {
        QFETCH(TCheXiaoDanJuTiaoJian, t);
        QFETCH(QStringList, bills);
        QFETCH(QString, summary);
        const fb::DataSet ds = TYiCheXiaoShouFeiDanJuChaXun::ChaXun(*dm, t);
        QCOMPARE(column(ds, "SHOUFEIDANJUHAO"), bills);
        // The summary is worked out from the rows just fetched, so it always belongs to the list
        // shown.
        QCOMPARE(TYiCheXiaoShouFeiDanJuChaXun::ZongJi(ds), summary);
    }

    void billsWindow()
    {
        TMessageBoxRecorder boxes;
        // QPointer turns null if the window is deleted, where a plain pointer would be left
        // dangling.
        QPointer<TYiCheXiaoShouFeiDanJuChaXunFrm> w =
            open<TYiCheXiaoShouFeiDanJuChaXunFrm>("Action_YiCheXiaoShouFeiDanJuChaXun", 10615);
        QVERIFY(w);
        // Above 0 excludes both -1, the result for a missing text, and the first entry of the
        // list.
        QVERIFY(w->ComboBox_CheXiaoZhe->findText(QStringLiteral("王医生2  [中医科]")) > 0);
        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        // Bill 402 was stored with patient -1, which is shown as dashes and not as a number.
        QCOMPARE(column(w->Page.ShuJu(), "BINGRENSN_XS"), (QStringList{"--", "1", "1"}));
        QCOMPARE(column(w->Page.ShuJu(), "CHEXIAOZHEMINGCHNEG"), (QStringList{"系统管理员", "王医生", "王医生"}));
        QVERIFY(w->Page.Label_ZongJi->text().startsWith(QStringLiteral("总计 3 张收费单")));
        // the lines of the current bill while the panel is shown
        w->Page.Grid.view->selectRow(1);
        QTest::mouseClick(w->Button2, Qt::LeftButton);
        QCOMPARE(column(w->MingXiMianBan->Grid.model->dataSet(), "MC"), (QStringList{"针灸", "阿莫西林"}));
        // The line amount is quantity times price: 2 x 1.5 = 3.00.
        QCOMPARE(w->MingXiMianBan->Grid.model->dataSet().value(1, "XJJE").value<Decimal>().toString(2), QStringLiteral("3.00"));
        w->Page.Grid.view->selectRow(0);
        // Row 0 is bill 402, which has no lines, so those of 401 must disappear.
        QCOMPARE(w->MingXiMianBan->Grid.model->rowCount(), 0);
        QTest::mouseClick(w->Page.Button_DaoChu, Qt::LeftButton);
        auto *frame = w->findChild<TFrame_ShuJuDaoChu *>(QStringLiteral("Frame_ShuJuDaoChu1"));
        QVERIFY(frame);
        // The export frame must point at the grid of this page, since that is the view to be
        // exported.
        QCOMPARE(frame->Linker(), w->Page.Grid.view);
        // The export window is only hidden here, so that it does not stay open over the rest of
        // the test.
        frame->window()->hide();
        QCOMPARE(boxes.count(), 0);
    }

    void deletedLogsWindow()
    {
        QPointer<TYiCheXiaoMenZhenDengJiRiZhiChaXun> w =
            open<TYiCheXiaoMenZhenDengJiRiZhiChaXun>("Action_YiCheXiaoMenZhenRiZhiChaXun", 10892);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("已删除门诊登记日志查询"));
        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        const fb::DataSet &ds = w->Page.ShuJu();
        // Log 503 was cancelled yesterday and is missing, so the window opens with a range that
        // starts today.
        QCOMPARE(column(ds, "MENZHENJILUSN"), (QStringList{"502", "501"}));
        QCOMPARE(column(ds, "TIWEN_XS"), (QStringList{"37", ""})); // below 0 shows empty
        // Log 502 belongs to patient 2, born tomorrow. Log 501 belongs to patient 1, who turned 30
        // on the day of the visit; the age is that at the visit, not today's.
        QCOMPARE(column(ds, "NIANLING"), (QStringList{"", "30岁"})); // born after the visit: empty
        QCOMPARE(column(ds, "FENLEI_XS"), (QStringList{"中", "西"}));
        // the deleter menu: a pick filters, "不指定人员" clears
        QTest::mouseClick(w->Edit_CheXiaoZhe->Button, Qt::LeftButton);
        // The entries are found by the operator id in their Tag property, not by their text.
        // findChildren() also looks inside nested menus.
        for (QAction *a : w->Edit_CheXiaoZhe->Menu->findChildren<QAction *>())
            if (a->property("Tag").toLongLong() == 2)
                a->trigger();
        // trigger() runs the action but does not close a menu that is already open.
        w->Edit_CheXiaoZhe->Menu->hide();
        QCOMPARE(w->Edit_CheXiaoZhe->text(), QStringLiteral("王医生2  [中医科]"));
        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(column(w->Page.ShuJu(), "MENZHENJILUSN"), QStringList{"501"});
        // Moving the first day back by one brings in 503, while the chosen deleter still keeps 502
        // out.
        w->Page.DateEdit_Dt1->setDate(QDate::currentDate().addDays(-1));
        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(column(w->Page.ShuJu(), "MENZHENJILUSN"), (QStringList{"501", "503"}));
        QTest::mouseClick(w->Page.Button_DaoChu, Qt::LeftButton);
        auto *frame = w->findChild<TFrame_ShuJuDaoChu *>(QStringLiteral("Frame_ShuJuDaoChu1"));
        QVERIFY(frame);
        frame->window()->hide();
    }

    void cancelledOrdersWindow()
    {
        QPointer<TYiCheXiaoYiZhuDanChaXunFrm> w = open<TYiCheXiaoYiZhuDanChaXunFrm>("Action_YiCheXiaoYiZhuDanChaXun", 10934);
        QVERIFY(w);
        // this list shows no operator id
        QVERIFY(w->ComboBox_CheXiaoRen->findText(QStringLiteral("王医生  [中医科]")) > 0);
        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        // Order 602 was cancelled at 12 and 601 at 11, so the later one leads here too.
        QCOMPARE(column(w->Page.ShuJu(), "YIZHUJILUSN"), (QStringList{"602", "601"}));
        w->ComboBox_CheXiaoRen->setCurrentIndex(w->ComboBox_CheXiaoRen->findText(QStringLiteral("王医生  [中医科]")));
        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(column(w->Page.ShuJu(), "YIZHUJILUSN"), QStringList{"601"});
        QTest::mouseClick(w->Button2, Qt::LeftButton);
        QCOMPARE(column(w->MingXiMianBan->Grid.model->dataSet(), "ZIBEI_XS"), (QStringList{"是", ""}));
        // The picked patient has to be set before the click, because the click is what takes it
        // over into the edit.
        pickedPatient = 2;
        QTest::mouseClick(w->Edit_BingRen->Button, Qt::LeftButton);
        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        // Order 602 has patient 2 but canceller 1, and 601 has canceller 2 but patient 1, so
        // neither meets both conditions.
        QCOMPARE(w->Page.ShuJu().rowCount(), 0); // patient 2 and canceller 2 together
        // The panel is still shown, so it must drop the two lines of order 601 once the list is
        // empty.
        QCOMPARE(w->MingXiMianBan->Grid.model->rowCount(), 0);
        // Picking -1 removes the patient condition, and the edit then shows its text for none.
        pickedPatient = -1;
        QTest::mouseClick(w->Edit_BingRen->Button, Qt::LeftButton);
        QCOMPARE(w->Edit_BingRen->text(), QStringLiteral("(无)"));
        QTest::mouseClick(w->Page.Button_DaoChu, Qt::LeftButton);
        auto *frame = w->findChild<TFrame_ShuJuDaoChu *>(QStringLiteral("Frame_ShuJuDaoChu1"));
        QVERIFY(frame);
        frame->window()->hide();
    }
};

QTEST_MAIN(TestCheXiaoChaXun)
#include "tst_chexiao_chaxun.moc"
