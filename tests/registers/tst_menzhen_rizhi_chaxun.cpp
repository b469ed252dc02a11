// The outpatient-log register query: its filters against a few logs, the summary, the age at the
// visit and the temperature, and the window from its action: query, local filter, export, and
// the register print of only the rows the local filter lets through.
#include "printing/UFRDataModule.h"
#include "registers/UMenZhenDengJiRiZhiChaXun.h"
#include "tests/registers/ChaXunFixture.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"
#include "tests/support/PrintCapture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

class TestMenZhenRiZhiChaXun : public QObject, protected testsupport::ChaXunFixture {
    Q_OBJECT

    void log(qint64 sn, qint64 patient, qint64 writer, const QVariant &signer, bool chinese, const QVariant &tiwen,
             const QString &type, int day = 0, bool parked = false)
    {
        dbExecute("INSERT INTO G_MR_A1 (MENZHENJILUSN, BINGRENSN, SHUXIEZHESN, SHENQIANZHESN, SHIFOUZHONGYI, TIWEN, "
                  "MENZHENLEIXING, MENZHENSHIJIAN, SHIFOUDAIBAN, ZHUSHU, CHUZHENFUZHEN) VALUES (:SN, :P, :W, :S, :Z, :T, "
                  ":L, :M, :D, '头痛三天', '初诊')",
                  {{"SN", sn}, {"P", patient}, {"W", writer}, {"S", signer}, {"Z", chinese}, {"T", tiwen},
                   {"L", type}, {"M", at(day)}, {"D", parked}});
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openProgram();
        patient(1, QStringLiteral("张三"), QDate::currentDate());           // born on the visit day
        patient(2, QStringLiteral("李四"), QDate::currentDate().addDays(1)); // a birth date after the visit
        log(101, 1, 1, QVariant(), true, QVariant::fromValue(Decimal::of("37")), QStringLiteral("普通门诊"));
        log(102, 2, 2, qint64(0), false, QVariant(), QStringLiteral("发热门诊"));
        log(103, 1, 1, qint64(-1), false, QVariant::fromValue(Decimal::of("-1")), QStringLiteral("普通门诊"));
        log(104, 2, 2, qint64(1), false, QVariant::fromValue(Decimal::of("36.5")), QStringLiteral("普通门诊"));
        log(105, 1, 1, qint64(1), true, QVariant(), QStringLiteral("普通门诊"), 0, true); // parked backlog
        log(106, 1, 1, qint64(1), true, QVariant(), QStringLiteral("普通门诊"), -1);      // yesterday
    }
    void cleanup() { closeProgram(); }

    void filters_data()
    {
        QTest::addColumn<int>("fromDay");
        QTest::addColumn<int>("toDay");
        QTest::addColumn<qint64>("doctor");
        QTest::addColumn<qint64>("patient");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("signedFilter");
        QTest::addColumn<QStringList>("logs");
        QTest::addColumn<QString>("summary");
        const QString all = "(全部)";
        QTest::newRow("all") << 0 << 0 << qint64(-1) << qint64(-1) << QString() << 0
                             << QStringList{"104", "103", "102", "101"} << "共计 4 人次(其中中医1人次,西医3人次)";
        QTest::newRow("signed yes") << 0 << 0 << qint64(-1) << qint64(-1) << QString() << 1 << QStringList{"104"}
                                    << "共计 1 人次(其中中医0人次,西医1人次)";
        QTest::newRow("signed no: null, 0, negative") << 0 << 0 << qint64(-1) << qint64(-1) << QString() << 2
                                                      << QStringList{"103", "102", "101"}
                                                      << "共计 3 人次(其中中医1人次,西医2人次)";
        QTest::newRow("doctor") << 0 << 0 << qint64(2) << qint64(-1) << QString() << 0 << QStringList{"104", "102"}
                                << "共计 2 人次(其中中医0人次,西医2人次)";
        QTest::newRow("patient and unsigned") << 0 << 0 << qint64(-1) << qint64(1) << QString() << 2
                                              << QStringList{"103", "101"} << "共计 2 人次(其中中医1人次,西医1人次)";
        QTest::newRow("visit type") << 0 << 0 << qint64(-1) << qint64(-1) << "发热门诊" << 0 << QStringList{"102"}
                                    << "共计 1 人次(其中中医0人次,西医1人次)";
        QTest::newRow("visit type with a quote") << 0 << 0 << qint64(-1) << qint64(-1) << "发热' OR ''='" << 0
                                                 << QStringList{} << "共计 0 人次(其中中医0人次,西医0人次)";
        QTest::newRow("yesterday included") << -1 << 0 << qint64(1) << qint64(-1) << QString() << 0
                                            << QStringList{"103", "101", "106"} << "共计 3 人次(其中中医2人次,西医1人次)";
        QTest::newRow("first day after the last") << 0 << -1 << qint64(-1) << qint64(-1) << QString() << 0
                                                  << QStringList{} << "共计 0 人次(其中中医0人次,西医0人次)";
        Q_UNUSED(all);
    }
    void filters()
    {
        QFETCH(int, fromDay);
        QFETCH(int, toDay);
        QFETCH(qint64, doctor);
        QFETCH(qint64, patient);
        QFETCH(QString, type);
        QFETCH(int, signedFilter);
        QFETCH(QStringList, logs);
        QFETCH(QString, summary);
        TMenZhenRiZhiTiaoJian t;
        t.from = QDate::currentDate().addDays(fromDay);
        t.to = QDate::currentDate().addDays(toDay);
        t.yisheng = doctor;
        t.bingren = patient;
        t.leixing = type;
        t.shenqian = signedFilter;
        const fb::DataSet ds = TMenZhenDengJiRiZhiChaXun::ChaXun(*dm, t);
        QCOMPARE(column(ds, "MENZHENJILUSN"), logs);
        QCOMPARE(TMenZhenDengJiRiZhiChaXun::ZongJi(ds), summary);
        // the ids and the text are bound, never written into the SQL
        TChaXunYuJu q(TMenZhenDengJiRiZhiChaXun::JiChuWenBen());
        TMenZhenDengJiRiZhiChaXun::GouZao(q, t);
        if (!type.isEmpty())
            QVERIFY(q.CanShu().values().contains(type));
        QVERIFY(!q.WenBen().contains(type.isEmpty() ? QStringLiteral("<none>") : type));
        if (doctor > 0)
            QVERIFY(q.CanShu().values().contains(doctor));
    }

    // ShangXian logs more, written newest number first, all at one time two days ago; one in
    // four Chinese medicine.
    void manyLogs()
    {
        const int n = TMenZhenDengJiRiZhiChaXun::ShangXian;
        dbConnection().executeImmediate(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE T TIMESTAMP; BEGIN "
                           "T = DATEADD(-2 DAY TO CURRENT_TIMESTAMP); WHILE (I < %1) DO BEGIN "
                           "INSERT INTO G_MR_A1 (MENZHENJILUSN, BINGRENSN, SHUXIEZHESN, SHIFOUZHONGYI, MENZHENSHIJIAN, "
                           "MENZHENLEIXING, BINGSHI) VALUES (1000000 + %1 - :I, 1, 1, MOD(:I, 4) = 0, :T, '普通门诊', "
                           "'咳嗽三天'); I = I + 1; END END")
                .arg(n));
    }
    // The summary of the logs of manyLogs and init, the list cut.
    static QString manyLogsSummary()
    {
        const int n = TMenZhenDengJiRiZhiChaXun::ShangXian;
        // the cut logs plus 101..104 and 106 (101 and 106 Chinese medicine)
        return QStringLiteral("共计 %1 人次(其中中医%2人次,西医%3人次)（列表只列出最近的 %4 人次,请缩小查询范围）")
            .arg(n + 5)
            .arg(n / 4 + 2)
            .arg(n + 5 - n / 4 - 2)
            .arg(n);
    }

    // Over a long range the list stops at ShangXian logs (the latest, by visit time then
    // number) and the summary counts every log of the range on the server, saying the list is
    // cut; a shorter list is counted whole without the note.
    void longListIsCutAndCountedWhole()
    {
        TMenZhenRiZhiTiaoJian t;
        t.from = t.to = QDate::currentDate();
        const fb::DataSet today = TMenZhenDengJiRiZhiChaXun::ChaXun(*dm, t);
        QCOMPARE(TMenZhenDengJiRiZhiChaXun::ZongJi(*dm, t), TMenZhenDengJiRiZhiChaXun::ZongJi(today));

        const int n = TMenZhenDengJiRiZhiChaXun::ShangXian;
        manyLogs();
        t.from = QDate::currentDate().addDays(-2);
        const fb::DataSet ds = TMenZhenDengJiRiZhiChaXun::ChaXun(*dm, t);
        QCOMPARE(ds.rowCount(), n);
        // today's four, yesterday's one, then those of two days ago from the highest number
        QCOMPARE(column(ds, "MENZHENJILUSN").mid(0, 6), (QStringList{"104", "103", "102", "101", "106", QString::number(1000000 + n)}));
        for (const int r : {6, n / 2, n - 1})
            QCOMPARE(ds.value(r, QStringLiteral("MENZHENJILUSN")).toLongLong(), 1000000 + n - (r - 5));
        QCOMPARE(TMenZhenDengJiRiZhiChaXun::ZongJi(*dm, t), manyLogsSummary());
    }

    // The window over the long range: its first screen at once with its shown texts, the rest
    // while it stays usable, scrolled to the end the same logs with the same texts as the plain
    // query, the counts from the server; a print takes the whole list.
    void windowStreamsTheLongList()
    {
        manyLogs();
        TMenZhenRiZhiTiaoJian t;
        t.from = QDate::currentDate().addDays(-2);
        t.to = QDate::currentDate();
        const fb::DataSet plain = TMenZhenDengJiRiZhiChaXun::ChaXun(*dm, t);
        TMessageBoxRecorder boxes;
        QPointer<TMenZhenDengJiRiZhiChaXunFrm> w =
            open<TMenZhenDengJiRiZhiChaXunFrm>("Action_MenZhenDengJiRiZhiMingXiChaXun", 10891);
        QVERIFY(w);
        TChaXunYe &p = w->Page;
        p.DateEdit_Dt1->setDate(t.from);
        QTest::mouseClick(p.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(p.ShuJu().rowCount(), fb::DataSetModel::DefaultBatch);
        QVERIFY(p.Grid.model->isFetching());
        QCOMPARE(p.Grid.model->displayText(0, p.ShuJu().fieldIndex("FENLEI_XS")), QStringLiteral("西"));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                p.Grid.view->scrollToBottom();
                return !p.Grid.model->isFetching() && p.IsSummarized();
            }(),
            120000);
        QCOMPARE(p.ShuJu().rowCount(), plain.rowCount());
        for (const char *field : {"MENZHENJILUSN", "NIANLING", "TIWEN_XS", "FENLEI_XS", "AAC003"})
            QCOMPARE(column(p.ShuJu(), field), column(plain, field));
        QCOMPARE(p.Label_ZongJi->text(), manyLogsSummary());

        // pressed again, then asked for the whole list at once (as the register print does)
        QTest::mouseClick(p.Button_ChaXun, Qt::LeftButton);
        QVERIFY(p.Grid.model->isFetching());
        QVERIFY(p.FetchWhole());
        QVERIFY(!p.Grid.model->isFetching());
        QCOMPARE(column(p.ShuJu(), "FENLEI_XS"), column(plain, "FENLEI_XS"));
        QCOMPARE(boxes.count(), 0);
    }

    void shownAgeAndTemperature()
    {
        TMenZhenRiZhiTiaoJian t;
        t.from = t.to = QDate::currentDate();
        const fb::DataSet ds = TMenZhenDengJiRiZhiChaXun::ChaXun(*dm, t);
        QCOMPARE(column(ds, "NIANLING"), (QStringList{"", "0岁", "", "0岁"}));
        // never measured (NULL) and below 0 show empty, 37 shows 37.0
        QCOMPARE(column(ds, "TIWEN_XS"), (QStringList{"36.5", "", "", "37.0"}));
        QCOMPARE(column(ds, "FENLEI_XS"), (QStringList{"西", "西", "西", "中"}));
    }

    void windowQueriesFiltersExportsAndPrintsTheRegister()
    {
        TMessageBoxRecorder boxes;
        QPointer<TMenZhenDengJiRiZhiChaXunFrm> w =
            open<TMenZhenDengJiRiZhiChaXunFrm>("Action_MenZhenDengJiRiZhiMingXiChaXun", 10891);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("门诊登记日志查询"));
        QCOMPARE(w->Page.ShuJu().rowCount(), 0); // nothing is queried on opening
        QCOMPARE(w->Page.Label_ZongJi->text(), QStringLiteral("总计:"));
        QCOMPARE(w->Edit_YiShengXinXi->text(), QStringLiteral("(全部)"));

        // the patient picker: a pick filters, a cancelled pick leaves "(全部)" and no filter
        pickedPatient = 2;
        QTest::mouseClick(w->Edit_BingRenXingMing->Button, Qt::LeftButton);
        QCOMPARE(w->Edit_BingRenXingMing->Tag, 2);
        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(column(w->Page.ShuJu(), "MENZHENJILUSN"), (QStringList{"104", "102"}));
        pickedPatient = -1;
        QTest::mouseClick(w->Edit_BingRenXingMing->Button, Qt::LeftButton);
        QCOMPARE(w->Edit_BingRenXingMing->text(), QStringLiteral("(全部)"));
        QCOMPARE(w->Edit_BingRenXingMing->Tag, -1);

        // the doctor menu lists unlocked operators; a pick copies text and id
        QTest::mouseClick(w->Edit_YiShengXinXi->Button, Qt::LeftButton);
        QVERIFY(w->Edit_YiShengXinXi->Menu);
        QAction *pick = nullptr;
        for (QAction *a : w->Edit_YiShengXinXi->Menu->findChildren<QAction *>())
            if (a->property("Tag").toLongLong() == 2)
                pick = a;
        QVERIFY(pick);
        pick->trigger();
        QCOMPARE(w->Edit_YiShengXinXi->Tag, 2);
        QCOMPARE(w->Edit_YiShengXinXi->text(), QStringLiteral("王医生 (2)  [中医科]"));
        w->Edit_YiShengXinXi->Menu->hide();
        w->Edit_YiShengXinXi->QingKong();

        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->Page.ShuJu().rowCount(), 4);
        QTRY_COMPARE(w->Page.Label_ZongJi->text(), QStringLiteral("共计 4 人次(其中中医1人次,西医3人次)"));
        w->Page.Edit_JieGuoZhongJianSuo->setText(QStringLiteral("李"));
        QCOMPARE(w->Page.Grid.proxy->rowCount(), 2);
        QCOMPARE(w->Page.Label_ZongJi->text(), QStringLiteral("共计 4 人次(其中中医1人次,西医3人次)"));

        QTest::mouseClick(w->Page.Button_DaoChu, Qt::LeftButton);
        auto *frame = w->findChild<TFrame_ShuJuDaoChu *>(QStringLiteral("Frame_ShuJuDaoChu1"));
        QVERIFY(frame);
        QCOMPARE(frame->Linker(), w->Page.Grid.view);
        frame->window()->hide();

        // the register prints only the rows the local filter lets through
        TFRDataModule reports;
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        testsupport::PrintCapture capture;
        w->MenuItem4Click();
        QCOMPARE(capture.printed.size(), 1);
        const QString text = pdfText(capture.printed.first(), qEnvironmentVariable("REGISTER_PNG"));
        QVERIFY2(text.contains(QStringLiteral("门诊日志登记表")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("李四")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("张三")), qPrintable(text));
        QCOMPARE(boxes.count(), 0);
    }

    void registerPrintWithoutRowsDoesNothing()
    {
        QPointer<TMenZhenDengJiRiZhiChaXunFrm> w =
            open<TMenZhenDengJiRiZhiChaXunFrm>("Action_MenZhenDengJiRiZhiMingXiChaXun", 10891);
        TFRDataModule reports;
        testsupport::PrintCapture capture;
        w->MenuItem1Click();
        w->MenuItem4Click();
        QCOMPARE(capture.printed.size(), 0);
    }
};

QTEST_MAIN(TestMenZhenRiZhiChaXun)
#include "tst_menzhen_rizhi_chaxun.moc"
