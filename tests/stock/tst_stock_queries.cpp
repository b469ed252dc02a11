// Stock query, expiry and low-stock alerts and the purchase plan: the expiry text, the
// low-stock rule and the plan's figures on a small fixture, the totals of the stock query and
// its category refusal, from the windows of the main window's actions.
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "stock/UKuCunChaXun.h"
#include "stock/UKuCunChaXunFrm.h"
#include "stock/UKuCunDiLiangTiXingFrm.h"
#include "stock/UKuCunYouXiaoQiDaoQiTiXingFrm.h"
#include "widgets/UPinMuGuoLv.h"
#include "stock/UPinMuJinHuoJiHuaFrm.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

class TestStockQueries : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    QDate today;

    void item(qint64 mlsn, const QString &lb, int kcsl, int level, bool locked = false)
    {
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, KCSL, YPSLBJ, ISLOCKED, DJ_SJ, DJ_JJ, YPSFCFY) "
                  "VALUES (:M, :LB, :MC, 'X', '盒', :K, :L, :LOCK, 3, 2, TRUE)",
                  {{"M", mlsn}, {"LB", lb}, {"MC", QStringLiteral("品目%1").arg(mlsn)}, {"K", kcsl}, {"L", level},
                   {"LOCK", locked}});
    }
    // A receipt of one batch on `when`, `left` of `qty` remaining.
    void batch(qint64 id, qint64 mlsn, int qty, int left, const char *jj, const char *sj, const QDateTime &when,
               const QVariant &expiry = QVariant())
    {
        dbExecute("INSERT INTO G_KC_R1 (RUKUDANJUHAO, CAOZUOYUANSN, RUKUSHIJIAN, GONGHUOSHANGSN, RUKUDANLEIXING) "
                  "VALUES (:D, 1, :T, 1, '普通进货入库')",
                  {{"D", id}, {"T", when}});
        dbExecute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, RUKUSHULIANG, SHENGYUSHULIANG, JJ, "
                  "SJ, YOUXIAORIQI) VALUES (:D, :D, :M, '品', '盒', :Q, :L, :JJ, :SJ, :YX)",
                  {{"D", id}, {"M", mlsn}, {"Q", qty}, {"L", left}, {"JJ", QVariant::fromValue(Decimal::of(jj))},
                   {"SJ", QVariant::fromValue(Decimal::of(sj))}, {"YX", expiry}});
    }
    void issue(qint64 id, qint64 mlsn, int sl, const QDateTime &when)
    {
        dbExecute("INSERT INTO G_KC_C1 (CHUKUDANJUHAO, CAOZUOYUANSN, HUAJIASHIJIAN, CHUKUDANLEIXING) "
                  "VALUES (:D, 1, :T, '前台划价销售')",
                  {{"D", id}, {"T", when}});
        dbExecute("INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, SL, SJ) VALUES (:D, :D, :M, :S, 3)",
                  {{"D", id}, {"M", mlsn}, {"S", sl}});
    }
    QList<qint64> ids(const fb::DataSet &ds)
    {
        QList<qint64> out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.value(r, QStringLiteral("MLSN")).toLongLong();
        return out;
    }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
    }
    void init()
    {
        openApp();
        today = dbNow().date();
    }
    void cleanup()
    {
        dbLaunchers().sanDaMuLu = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    void expiryText_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("text");
        QTest::newRow("in five days") << 5 << "余5天";
        QTest::newRow("tomorrow") << 1 << "余1天";
        QTest::newRow("today") << 0 << "过期0天";
        QTest::newRow("three days ago") << -3 << "过期3天";
    }
    void expiryText()
    {
        QFETCH(int, days);
        QFETCH(QString, text);
        QCOMPARE(TKuCunChaXun::DaoQiWenBen(days), text);
    }

    void lowStockRule_data()
    {
        QTest::addColumn<int>("kcsl");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("low");
        QTest::newRow("below") << 3 << 10 << true;
        QTest::newRow("equal") << 10 << 10 << true;
        QTest::newRow("above") << 11 << 10 << false;
        QTest::newRow("level 0: off") << 0 << 0 << false;
        QTest::newRow("negative level: off") << -5 << -1 << false;
    }
    void lowStockRule()
    {
        QFETCH(int, kcsl);
        QFETCH(int, level);
        QFETCH(bool, low);
        QCOMPARE(TKuCunChaXun::DiLiang(kcsl, level), low);
    }

    // Batches expiring today, three days ago, in five days and in forty, one without a date,
    // one used up; the withdrawn item's batch is still listed.
    void expiryAlert()
    {
        const QDateTime t(today.addDays(-60), QTime(9, 0));
        item(1, QStringLiteral("西药"), 10, 0);
        item(2, QStringLiteral("西药"), 10, 0, true);
        batch(11, 1, 5, 5, "1", "2", t, today);
        batch(12, 2, 5, 5, "1", "2", t, today.addDays(-3));
        batch(13, 1, 5, 5, "1", "2", t, today.addDays(5));
        batch(14, 1, 5, 5, "1", "2", t, today.addDays(40));
        batch(15, 1, 5, 5, "1", "2", t);
        batch(16, 1, 5, 0, "1", "2", t, today.addDays(-9));
        const fb::DataSet ds = TKuCunChaXun::DaoQi(*dm, today, 30, -1);
        QStringList got;
        for (int r = 0; r < ds.rowCount(); ++r)
            got << ds.value(r, QStringLiteral("DAOQITIANSHU")).toString();
        QCOMPARE(got, (QStringList{"过期3天", "过期0天", "余5天"}));
        QCOMPARE(ids(TKuCunChaXun::DaoQi(*dm, today, 30, 2)), QList<qint64>{2});

        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        main.Action("Action_KuCunYouXiaoQiDaoQiTiXing")->trigger();
        QPointer<TKuCunYouXiaoQiDaoQiTiXingFrm> w =
            qobject_cast<TKuCunYouXiaoQiDaoQiTiXingFrm *>(main.OpenWindow("Action_KuCunYouXiaoQiDaoQiTiXing"));
        QVERIFY(w);
        QCOMPARE(w->m_list.model->rowCount(), 0);
        w->SpinBox_TianShu->setValue(60);
        QTest::mouseClick(w->Button_TiXing, Qt::LeftButton);
        QCOMPARE(w->m_list.model->rowCount(), 4);
        w->close();
    }

    void lowStockAlert()
    {
        item(1, QStringLiteral("西药"), 10, 10);       // at its level
        item(2, QStringLiteral("卫材"), 3, 10);        // below
        item(3, QStringLiteral("西药"), 11, 10);       // above
        item(4, QStringLiteral("西药"), 0, 0);         // alert off
        item(5, QStringLiteral("诊疗"), 0, 10);        // no stock category
        item(6, QStringLiteral("草药"), 1, 10, true);  // withdrawn
        const fb::DataSet ds = TKuCunChaXun::DiLiangTiXing(*dm, -1, QString());
        QCOMPARE(ids(ds), (QList<qint64>{2, 1})); // by category, then name
        QCOMPARE(ds.value(0, QStringLiteral("SHIFOUOTC")).toBool(), false); // a prescription drug is no OTC
        QCOMPARE(ids(TKuCunChaXun::DiLiangTiXing(*dm, -1, QStringLiteral("西药"))), QList<qint64>{1});
    }

    // The plan: items at or below their level that moved in the last month, with the figures of
    // the reference period.
    void purchasePlanFigures()
    {
        const QDateTime now = dbNow();
        item(1, QStringLiteral("西药"), 10, 10); // at its level, received and issued
        item(2, QStringLiteral("成药"), 0, 0);   // level never set, stock 0: no alert, so not planned either
        item(6, QStringLiteral("成药"), 0, 5);   // below its level, received only
        item(3, QStringLiteral("西药"), 11, 10); // above its level
        item(4, QStringLiteral("西药"), 0, 10);  // no movement in the activity window
        item(5, QStringLiteral("西药"), 0, 10, true);
        batch(21, 1, 10, 4, "1.000", "3", now.addDays(-10));
        batch(22, 1, 20, 6, "1.500", "3", now.addDays(-20));
        batch(23, 1, 30, 0, "9.000", "3", now.addDays(-200)); // outside the reference window
        issue(31, 1, 7, now.addDays(-5));
        issue(32, 1, 3, now.addDays(-6));
        batch(24, 2, 5, 0, "2.000", "3", now.addDays(-3));
        batch(25, 3, 5, 5, "2.000", "3", now.addDays(-3));
        batch(26, 4, 5, 0, "2.000", "3", now.addDays(-100));
        batch(27, 5, 5, 0, "2.000", "3", now.addDays(-3));
        batch(28, 6, 5, 0, "2.000", "3", now.addDays(-3));
        const fb::DataSet plan = TKuCunChaXun::JinHuoJiHua(*dm, now, 1, 3);
        QCOMPARE(ids(plan), (QList<qint64>{6, 1})); // 成药 before 西药
        // the alert applies the same rule, without the plan's activity window (item 4)
        QCOMPARE(ids(TKuCunChaXun::DiLiangTiXing(*dm, -1, QString())), (QList<qint64>{6, 1, 4}));
        auto dec = [&](int row, const char *f) { return plan.tvalue(row, QLatin1String(f)).asDecimal(); };
        QCOMPARE(dec(1, "JJ_MAX"), Decimal::of("1.5"));
        QCOMPARE(dec(1, "JJ_MIN"), Decimal::of("1"));
        QCOMPARE(dec(1, "JJ_AVG"), Decimal::of("1.25"));
        QCOMPARE(plan.value(1, QStringLiteral("HeJiJinHuoLiang")).toLongLong(), 30LL);
        QCOMPARE(plan.value(1, QStringLiteral("HeJiChuKuLiang")).toLongLong(), 10LL);
        QCOMPARE(plan.value(1, QStringLiteral("SHENGYUSHULIANG")).toLongLong(), 10LL);
        QCOMPARE(plan.value(0, QStringLiteral("HeJiChuKuLiang")).toLongLong(), 0LL);

        TMainFrm main(UserSecurityData());
        main.Action("Action_PinMuJinHuoJiHua")->trigger();
        QPointer<TPinMuJinHuoJiHuaFrm> w = qobject_cast<TPinMuJinHuoJiHuaFrm *>(main.OpenWindow("Action_PinMuJinHuoJiHua"));
        QVERIFY(w);
        w->SpinBox_N1->setValue(1);
        w->SpinBox_N2->setValue(3);
        QTest::mouseClick(w->Button_ShengCheng, Qt::LeftButton);
        QCOMPARE(w->m_list.model->rowCount(), 2);
        w->close();
    }

    // Totals of both tabs over batches with stock; purchase values only with the right; an
    // item of a service category is refused as a filter.
    void stockQueryTotalsAndCategoryRefusal()
    {
        const QDateTime t(today.addDays(-2), QTime(9, 0));
        item(1, QStringLiteral("西药"), 0, 0);
        item(2, QStringLiteral("西药"), 0, 0, true); // withdrawn, still holds stock
        batch(41, 1, 10, 3, "1.234", "2.5", t);
        batch(42, 1, 10, 2, "1.000", "2.25", t);
        batch(43, 2, 10, 1, "0.5", "0.99", t);
        batch(44, 2, 10, 0, "0.5", "0.99", t);
        const fb::DataSet mx = TKuCunChaXun::MingXi(*dm, {});
        QCOMPARE(mx.rowCount(), 3);
        QCOMPARE(TKuCunChaXun::HeJi(mx, "SJ", "SHENGYUSHULIANG"), Decimal::of("12.99"));
        QCOMPARE(TKuCunChaXun::HeJi(mx, "JJ", "SHENGYUSHULIANG"), Decimal::of("6.202"));
        const fb::DataSet zl = TKuCunChaXun::ZongLiang(*dm, {});
        QCOMPARE(ids(zl).size(), 2);
        QCOMPARE(TKuCunChaXun::HeJi(zl, "SHENGYUSHOUJIAJINE"), Decimal::of("12.99"));

        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        main.Action("Action_DangQianKuCunChaXun")->trigger();
        QPointer<TKuCunChaXunFrm> w = qobject_cast<TKuCunChaXunFrm *>(main.OpenWindow("Action_DangQianKuCunChaXun"));
        QVERIFY(w);
        QCOMPARE(w->Tabs->currentIndex(), 0);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->m_zongliang.model->rowCount(), 2);
        QCOMPARE(w->Label_HeJi[0]->text(), QStringLiteral("库存共 2 个品目，合计售价余额    12.99元 进价余额     6.20元"));

        // the picker answers with a service item: refused, the filter stays "(全部)"
        dbLaunchers().sanDaMuLu = [](QWidget *, const TmyUserSecurityData *, TzqkParam &ps) {
            ps.val1 = TValue(qint64(99));
            ps.val2 = TValue(QStringLiteral("针灸"));
            ps.val5 = TValue(QStringLiteral("诊疗"));
            return 1;
        };
        QTest::mouseClick(w->PinMu->Button, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("只能选择  西药,草药,成药,卫材 四个类别项目进行查询!"));
        QCOMPARE(w->PinMu->MLSN(), -1);
        QCOMPARE(w->PinMu->Edit->text(), QStringLiteral("(全部)"));
        w->close();
    }
};

QTEST_MAIN(TestStockQueries)
#include "tst_stock_queries.moc"
