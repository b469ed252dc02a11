// Suppliers and special prices: the registration's input rules and the "in force" predicate at
// both ends of the interval, the window's registration, replacement, stop and opening sweep,
// and the supplier list written through the data module with unique names.
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "data/UMainDataModule.h"
#include "stock/UGongHuoShangGuanLiFrm.h"
#include "stock/UPinMuJianSuo.h"
#include "stock/UTeJiaPinMuGuanHu.h"
#include "stock/UTeJiaPinMuGuanHuFrm.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/SignedIn.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTableView>
#include <QtTest>

// Checks special prices from the rule up to the window, and then the supplier list. The input
// check and the in-force predicate are called directly with fixed times. The window test works on
// the tables: G_3MMX_A4B1 holds the registered prices, and an entry that has ended, been replaced
// or been stopped is found in the history table G_3MMX_A4B2. Its steps build on each other, so
// their order matters. Each test gets a freshly opened application with two items, and dialogs are
// answered through queued replies or a callback.
class TestSpecialPrices : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData usd;

    // Returns -999 when there is no row or the value is NULL, so a missing record cannot be taken
    // for a stored 0.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->Query(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    // Counts from the database server's date, not the workstation's, and gives the eight-digit
    // form that the date fields take.
    QString day(int offset)
    {
        return dm->DBExecProc_GetDBServerDateTime().date().addDays(offset).toString(QStringLiteral("yyyyMMdd"));
    }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
    }
    void init()
    {
        openApp();
        // With all rights given, a refusal by an operation called with usd comes from its input.
        usd = testsupport::withEveryRight();
        usd.UserSN = 1;
        // The code AMXLJN is what the search for "amx" matches, and 18.5 is the normal price the
        // window shows. The second item's code ZJ does not match, so the search has one hit.
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, GG, DJ_SJ) VALUES "
                    "(1, '西药', '阿莫西林胶囊', 'AMXLJN', '盒', '0.25g*24粒', 18.5)");
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, DJ_SJ) VALUES (2, '诊疗', '针灸', 'ZJ', '次', 30)");
    }
    void cleanup()
    {
        // Windows closed in a test may still be waiting for their deferred deletion. They are
        // destroyed here, before the application they use is closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    // An empty field name means the input is accepted. Each refused row has one mistake in
    // otherwise valid input, so the field and text returned can be tied to that mistake.
    void registrationInput_data()
    {
        QTest::addColumn<QString>("tejia");
        QTest::addColumn<QString>("kaishi");
        QTest::addColumn<QString>("jiezhi");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        const QString err = QStringLiteral("日期输入错误");
        QTest::newRow("accepted, start in the past") << "12.5" << "20260101" << "20991231" << "" << "";
        QTest::newRow("point first") << ".5" << "20260101" << "20991231" << "" << "";
        QTest::newRow("zero") << "0" << "20260101" << "20991231" << "TEJIA" << "价格输入错误";
        QTest::newRow("empty") << "" << "20260101" << "20991231" << "TEJIA" << "价格输入错误";
        QTest::newRow("letters") << "12元" << "20260101" << "20991231" << "TEJIA" << "价格输入错误";
        QTest::newRow("negative") << "-3" << "20260101" << "20991231" << "TEJIA" << "价格输入错误";
        QTest::newRow("30th of February") << "9" << "20260230" << "20991231" << "KAISHI" << err;
        // Seven digits instead of eight.
        QTest::newRow("short date") << "9" << "20260101" << "2099123" << "JIEZHI" << err;
        // Both dates lie in the future, so the order alone is wrong: 2 January 2099 comes after 1
        // January 2099.
        QTest::newRow("start after end") << "9" << "20990102" << "20990101" << "JIEZHI"
                                         << "输入错误,开始日期必须早于截止日期";
        // Here the order is right, but the end lies before the fixed current time of 1 June 2026.
        QTest::newRow("ended already") << "9" << "20250101" << "20250102" << "JIEZHI"
                                       << "输入错误,截止日期必须晚于当前时间,否则没有执行意义";
    }
    void registrationInput()
    {
        QFETCH(QString, tejia);
        QFETCH(QString, kaishi);
        QFETCH(QString, jiezhi);
        QFETCH(QString, field);
        QFETCH(QString, text);
        // A fixed current time keeps the rows valid whatever day the tests run on.
        const QDateTime now(QDate(2026, 6, 1), QTime(10, 0));
        const TTeJiaPinMuGuanHu::JieGuo r = TTeJiaPinMuGuanHu::JiaoYan({tejia, kaishi, jiezhi, now});
        QCOMPARE(r.ziDuan, field);
        QCOMPARE(r.wenBen, text);
        if (r.ok()) {
            // The accepted interval covers whole days: the start is set to midnight and the end to
            // the last millisecond of its day. A price with the same start and end date thus holds
            // for that full day.
            QCOMPARE(r.kaishi.time(), QTime(0, 0));
            QCOMPARE(r.jiezhi.time(), QTime(23, 59, 59, 999));
        }
    }

    // Both ends belong to the interval. For 1 to 30 June, 1 June 00:00 and 30 June 23:59:59.999
    // are in force, while a millisecond before the one or after the other is not.
    void inForceAtBothEnds_data()
    {
        QTest::addColumn<QDateTime>("t");
        QTest::addColumn<bool>("inForce");
        const QDate s(2026, 6, 1), e(2026, 6, 30);
        QTest::newRow("just before the start") << QDateTime(s.addDays(-1), QTime(23, 59, 59, 999)) << false;
        QTest::newRow("at the start") << QDateTime(s, QTime(0, 0)) << true;
        QTest::newRow("last millisecond of the end day") << QDateTime(e, QTime(23, 59, 59, 999)) << true;
        QTest::newRow("the day after") << QDateTime(e.addDays(1), QTime(0, 0)) << false;
    }
    void inForceAtBothEnds()
    {
        QFETCH(QDateTime, t);
        QFETCH(bool, inForce);
        const TTeJiaPinMuGuanHu::JieGuo r =
            TTeJiaPinMuGuanHu::JiaoYan({"9", "20260601", "20260630", QDateTime(QDate(2026, 1, 1), QTime(0, 0))});
        QVERIFY(r.ok());
        QCOMPARE(TTeJiaPinMuGuanHu::ZaiZhiXing(r.kaishi, r.jiezhi, t), inForce);
    }

    // A special price of 0 never exists: the operation refuses it like the window does.
    void zeroSpecialPriceRefusedByTheOperation()
    {
        const QDateTime s(QDate(2030, 1, 1), QTime(0, 0));
        // The interval lies in order and the price of 18.5 is the item's own, which leaves the
        // special price of 0 as the reason for the refusal. No row may remain behind.
        QVERIFY(!dm->SanDaMulu_TeJiaZengJia(usd, 900, 1, s, s.addDays(1), Decimal::of("18.5"), Decimal::fromInt(0), ""));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_3MMX_A4B1"), 0);
    }

    // Register, replace (confirmed), stop; opening sweeps only what has ended.
    void windowRegistersReplacesStopsAndSweeps()
    {
        TMessageBoxRecorder boxes;
        // one ended yesterday, one begins tomorrow
        const QDate today = dm->DBExecProc_GetDBServerDateTime().date();
        // Registered through the data module because the window's input check refuses an interval
        // that has already ended. This is the entry that opening the window has to sweep.
        QVERIFY(dm->SanDaMulu_TeJiaZengJia(usd, 801, 2, QDateTime(today.addDays(-5), QTime(0, 0)),
                                            QDateTime(today.addDays(-1), QTime(23, 59, 59, 999)), Decimal::of("30"),
                                            Decimal::of("20"), ""));
        QVERIFY(dm->SanDaMulu_TeJiaZengJia(usd, 802, 1, QDateTime(today.addDays(1), QTime(0, 0)),
                                            QDateTime(today.addDays(9), QTime(23, 59, 59, 999)), Decimal::of("18.5"),
                                            Decimal::of("15"), ""));
        TMainFrm main(UserSecurityData());
        main.Action("Action_TeJiaPinMuGuanHu")->trigger();
        // The QPointer becomes null if the window is deleted, so the checks never use a dangling
        // pointer.
        QPointer<TTeJiaPinMuGuanHuFrm> w = qobject_cast<TTeJiaPinMuGuanHuFrm *>(main.OpenWindow("Action_TeJiaPinMuGuanHu"));
        QVERIFY(w);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_3MMX_A4B2"), 1); // the ended one only
        QCOMPARE(w->m_dangqian.model->rowCount(), 1);           // the future one stays

        // nothing searched yet
        QTest::mouseClick(w->Button_DengJi, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("请先检索一个特价品目,再录入开始和截止时间等信息后登记"));

        w->JianSuo->Edit->setText(QStringLiteral("amx"));
        // Runs the filter directly with the typed text. With a single hit the item's name and
        // price are filled in without a further choice.
        w->JianSuo->ShaiXuan(w->JianSuo->Edit->text());
        QCOMPARE(w->JianSuo->HangShu(), 1);
        QCOMPARE(w->Edit_MC->text(), QStringLiteral("阿莫西林胶囊"));
        QCOMPARE(w->Edit_XianJia->text(), QStringLiteral("18.500"));
        w->Edit_TeJia->setText(QStringLiteral("0"));
        // Start and end are both today, which is allowed because the end counts to the last
        // millisecond of the day.
        w->Edit_KaiShi->setText(day(0));
        w->Edit_JieZhi->setText(day(0));
        QTest::mouseClick(w->Button_DengJi, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("价格输入错误"));
        QCOMPARE(w->Edit_KaiShi->text(), day(0)); // the entries stay

        // the item has one registered already (not yet in force: no question asked); ends today
        w->Edit_TeJia->setText(QStringLiteral("12.8"));
        // Only the price was typed again; the two dates are still there from the refused attempt.
        QTest::mouseClick(w->Button_DengJi, Qt::LeftButton);
        // Still one entry for the item: the one due to begin tomorrow has moved to the history,
        // and the new one is in force at once with 12.8.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_3MMX_A4B1 WHERE MLSN = 1"), 1);
        QCOMPARE(dm->SanDaMulu_TeJiaHuoQuJinE(1), Decimal::of("12.8"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_3MMX_A4B2 WHERE MLSN = 1"), 1);
        // A successful registration clears the form, unlike a refused one, so the next attempt
        // below has to fill in all three fields.
        QCOMPARE(w->Edit_TeJia->text(), QStringLiteral("0.0"));
        QVERIFY(w->Edit_KaiShi->text().isEmpty());

        // a second one while this is in force: asked, and No keeps the first
        w->Edit_TeJia->setText(QStringLiteral("11"));
        w->Edit_KaiShi->setText(day(0));
        w->Edit_JieZhi->setText(day(3));
        // The answer is queued before the click, since the question comes up while the click is
        // being handled.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        QTest::mouseClick(w->Button_DengJi, Qt::LeftButton);
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("你添加的品目有一条有效的特价信息")));
        QCOMPARE(dm->SanDaMulu_TeJiaHuoQuJinE(1), Decimal::of("12.8"));

        // stop it
        w->m_dangqian.view->selectRow(0);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_TingZhi, Qt::LeftButton);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_3MMX_A4B1"), 0);
        // -1 means that no special price is in force. It cannot be mistaken for a price, as 0 and
        // negative values are refused.
        QCOMPARE(dm->SanDaMulu_TeJiaHuoQuJinE(1), Decimal::fromInt(-1));

        // today's history: the swept, the replaced and the stopped one
        w->Tabs->setCurrentIndex(1);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        // The price of 11 answered with No was never registered and must not appear among the
        // three.
        QCOMPARE(w->m_lishi.model->rowCount(), 3);
        w->close();
    }

    // The supplier list is a modal dialog of the main window's action.
    void suppliersFromTheAction()
    {
        TMainFrm main(UserSecurityData());
        QString seen;
        // The answer has to be set up before the action is triggered, because trigger() does not
        // return while the modal dialog is open. The callback notes the title and ends the dialog;
        // if none appeared, seen stays empty and the comparison fails.
        testsupport::DialogAnswer<TGongHuoShangGuanLiFrm> window([&seen](TGongHuoShangGuanLiFrm *d) {
            seen = d->windowTitle();
            d->done(1);
        });
        main.Action("Action_GongHuoShangGuanLi")->trigger();
        QCOMPARE(seen, QStringLiteral("供货商信息管护"));
    }

    void suppliers()
    {
        TMessageBoxRecorder boxes;
        dm->Execute("INSERT INTO G_GONGHUOSHANG (MINGCHENG, JSM, SHIFOUXITONGGUANLI) VALUES ('盘盈补账', 'PYBZ', TRUE)");
        TGongHuoShangGuanLiFrm w(nullptr, UserSecurityData());
        // Counts from whatever the list holds at the start instead of assuming a fixed number of
        // suppliers.
        const int before = w.m_list.model->rowCount();
        // The spaces around the name are removed before it is stored, which the lookup by the
        // exact name below depends on.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("  国药控股湖南有限公司 ")));
        QTest::mouseClick(w.Button_ZengJia, Qt::LeftButton);
        QCOMPARE(w.m_list.model->rowCount(), before + 1);
        const qint64 id = scalar("SELECT GONGHUOSHANGSN FROM G_GONGHUOSHANG WHERE MINGCHENG = '国药控股湖南有限公司'");
        // A name not found gives -999 and fails here, before the number is used in the later
        // steps.
        QVERIFY(id > 0);
        // Only the name was entered, so the search code has to be produced by the program.
        QCOMPARE(w.m_list.text(w.m_list.currentRow(), "JSM").isEmpty(), false);
        // the same name again: refused and the existing row is current
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("国药控股湖南有限公司")));
        QTest::mouseClick(w.Button_ZengJia, Qt::LeftButton);
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("输入的供货商名字同已有的供货商信息重复,供货商名称必须唯一,不能重复!"));
        QCOMPARE(w.m_list.model->rowCount(), before + 1);
        QCOMPARE(w.m_list.text(w.m_list.currentRow(), "MINGCHENG"), QStringLiteral("国药控股湖南有限公司"));
        // Spaces alone count as no name once they are trimmed.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("   ")));
        QTest::mouseClick(w.Button_ZengJia, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("必须录入供货商名称"));

        // a system-managed supplier cannot be changed here
        w.m_list.locate(QStringLiteral("MINGCHENG"), QStringLiteral("盘盈补账"));
        w.Edits.value("DIZHI")->setText(QStringLiteral("别处"));
        QTest::mouseClick(w.Button_CunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("<盘盈补账> 是系统内置管理项目,不允许修改!"));
        // The message alone is not enough; the table must not contain the new address either.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GONGHUOSHANG WHERE DIZHI = '别处'"), 0);

        // edit and save; then a change made elsewhere meanwhile makes the save fail clearly
        w.m_list.locate(QStringLiteral("GONGHUOSHANGSN"), id);
        w.Edits.value("LIANXIREN")->setText(QStringLiteral("刘经理"));
        w.CheckBox_ISLOCKED->setChecked(true);
        QTest::mouseClick(w.Button_CunPan, Qt::LeftButton);
        QCOMPARE(dm->Query("SELECT LIANXIREN FROM G_GONGHUOSHANG WHERE GONGHUOSHANGSN = :I", {{"I", id}})
                     .value(0, 0)
                     .toString(),
                 QStringLiteral("刘经理"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GONGHUOSHANG WHERE ISLOCKED AND GONGHUOSHANGSN = :I", {{"I", id}}), 1);
        // Stands for another workstation: the row changes in the database while the window still
        // holds the values it read before, including the old modification time.
        dm->Execute("UPDATE G_GONGHUOSHANG SET DIANHUA = '1', R_LASTMODIFYTIME = TIMESTAMP '2030-01-01 00:00:00' "
                    "WHERE GONGHUOSHANGSN = :I",
                    {{"I", id}});
        w.Edits.value("LIANXIREN")->setText(QStringLiteral("王经理"));
        QTest::mouseClick(w.Button_CunPan, Qt::LeftButton);
        QVERIFY(boxes.lastText().contains(QStringLiteral("这个供货商已被其他工作站修改")));
        // The failed save leaves the typed text in the field, so the user's entry is not lost.
        QCOMPARE(w.Edits.value("LIANXIREN")->text(), QStringLiteral("王经理"));
    }
};

QTEST_MAIN(TestSpecialPrices)
#include "tst_special_prices.moc"
