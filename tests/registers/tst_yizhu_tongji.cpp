// Order statistics: the three tabs' filters against a few orders (self-supplied lines, parked
// orders, the charged filter inside and outside), their summary texts with and without rows,
// the order list against the plain statement over more orders than it lists, the item totals
// and their chart at and beyond its row limit, and the window from its action.
#include "data/UMainDataModule.h"
#include "registers/UYiZhuDanChaXunTongJiFrm.h"
#include "tests/registers/ChaXunFixture.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"
#include "data/UMainDataModule_Records_Charts.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

// Checks the order, line and item queries of TYiZhuDanChaXunTongJi and the window built on them.
// init seeds five small orders whose amounts can be added up by hand, and the data-driven tests
// compare rows and summary texts with those. For long results manyOrders adds generated orders,
// and plainOrders or a plain join supplies the expected rows and totals, so the capped lists and
// the server summaries are measured against a separate statement. The window tests click the real
// buttons, and runToTheEnd drives a page through its batches until rows and summary are complete.
Q_DECLARE_METATYPE(TYiZhuTiaoJian)

namespace {
// Expected ending of the order and line summaries, present even when nothing was found.
const QString kNote = QStringLiteral("（收费处可以恢复原价或另行优惠收费,实际收费价以收费单为准）");
}

// QObject has to stay the first base class, as moc requires. chartSizes gets one entry for each
// chart launched and is emptied in init, so a refused chart shows as an unchanged list.
class TestYiZhuTongJi : public QObject, protected testsupport::ChaXunFixture {
    Q_OBJECT
    QList<int> chartSizes;

    // Inserts an order without lines. A parked order must stay out of the results even when its
    // date fits, as 204 shows.
    void order(qint64 sn, qint64 patient, qint64 doctor, bool charged, const QDateTime &when, bool parked = false)
    {
        dm->Execute("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN, SHOUFEIBIAOZHI, YIZHUSHIJIAN, "
                    "SHIFOUDAIBAN, LINCHUANGZHENDUAN) VALUES (:SN, :P, :D, :C, :T, :K, '感冒')",
                    {{"SN", sn}, {"P", patient}, {"D", doctor}, {"C", charged}, {"T", when}, {"K", parked}});
    }
    // Inserts one line. The quantity is dose × times × days, so 2, 3 and 2 give 12, and k1 and k2
    // are the unit prices before and after the discount: 12 × 1.5 = 18.00 and 12 × 1.2 = 14.40. A
    // line with own set may be listed but has to stay out of counts and sums.
    void line(qint64 order, qint64 sn, qint64 mlsn, const QString &name, int dose, int times, int days,
              const char *k1, const char *k2, bool own = false, bool essential = false)
    {
        dm->Execute("INSERT INTO G_YIZHU_A2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, DW, FENLEI, YONGLIANG, PINDU, "
                    "TIANSHU, DANJIA_K1, DANJIA_K2, SHIFOUZIBEI, YPSFJY) VALUES (:O, :SN, :M, :N, '盒', '西药', :A, "
                    ":B, :C, :K1, :K2, :Z, :J)",
                    {{"O", order}, {"SN", sn}, {"M", mlsn}, {"N", name}, {"A", dose}, {"B", times}, {"C", days},
                     {"K1", QVariant::fromValue(Decimal::of(k1))}, {"K2", QVariant::fromValue(Decimal::of(k2))},
                     {"Z", own}, {"J", essential}});
    }
    // A key, the two sums (empty when null), the order text, the patient and the doctor.
    static QString orderRow(const fb::DataSet &ds, int r)
    {
        QStringList out{ds.value(r, "YIZHUJILUSN").toString()};
        // A null sum becomes an empty part and so stays different from 0. normalized() drops
        // trailing zeros, so 15.60 and 15.6 from two statements compare equal.
        for (const char *f : {"JINE_K1", "JINE_K2"})
            out << (ds.isNull(r, ds.fieldIndex(f)) ? QString() : ds.value(r, f).value<Decimal>().normalized().toString());
        for (const char *f : {"YONGYAOYIZHU", "AAC003", "USERNAME"})
            out << ds.value(r, f).toString();
        return out.join(QLatin1Char('|'));
    }
    // More orders than the list holds, two at each time, some parked, some without lines or
    // with only self-supplied ones.
    void manyOrders(int lines = 5)
    {
        // The 200 extra must outweigh the parked orders, one in fifty: were the limit 5000, 5200
        // orders less 104 parked would leave 5096, still too many for the list.
        const int n = TYiZhuDanChaXunTongJi::DanJuShangXian + 200;
        dm->FDConnection_MainFireBird().executeImmediate(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE J INTEGER; BEGIN WHILE (I < %1) DO BEGIN "
            "INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN, SHOUFEIBIAOZHI, YIZHUSHIJIAN, SHIFOUDAIBAN, "
            "YONGYAOYIZHU) VALUES (10000 + :I, IIF(MOD(:I, 3) = 0, 2, 1), IIF(MOD(:I, 5) = 0, 2, 1), MOD(:I, 4) = 0, "
            "DATEADD(:I / 2 SECOND TO CAST(CURRENT_DATE AS TIMESTAMP) + 0.3), MOD(:I, 50) = 7, '医嘱' || :I); "
            "J = 0; WHILE (J < MOD(:I, %2)) DO BEGIN "
            "INSERT INTO G_YIZHU_A2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, YONGLIANG, PINDU, TIANSHU, DANJIA_K1, "
            "DANJIA_K2, SHIFOUZIBEI) VALUES (10000 + :I, 100000 + :I * 8 + :J, 11, '阿莫西林', 1 + :J, 2, 3, "
            "1.25 + :J, 1.1 + :I / 1000.0, MOD(:I + :J, 6) = 0); J = J + 1; END I = I + 1; END END")
                        .arg(n)
                        .arg(lines));
    }
    // The orders of `t` (and the plain condition `where`) with their own sums, the latest first.
    fb::DataSet plainOrders(const TYiZhuTiaoJian &t, const QString &where)
    {
        // Only the dates of t are read in this method. Its patient, doctor and charged filters
        // must be repeated by the caller in where, which starts with AND.
        const QString line = QStringLiteral("B.YONGLIANG * B.PINDU * B.TIANSHU * B.DANJIA_K%1");
        // A subquery for each order keeps orders that have no counting lines: SUM over no rows is
        // null, whereas an inner join to the lines would drop the order.
        const QString sum = QStringLiteral("(SELECT SUM(%1) FROM G_YIZHU_A2 B WHERE B.YIZHUJILUSN = M.YIZHUJILUSN "
                                           "AND NOT B.SHIFOUZIBEI) AS JINE_K%2");
        // The end is the start of the day after t.to, excluded, so the whole last day is covered.
        // Orders sharing a time are sorted by number, highest first; without that the row-by-row
        // comparisons could differ from run to run.
        return dm->Query(
            QStringLiteral("SELECT M.YIZHUJILUSN, %1, %2, M.YONGYAOYIZHU, C.AAC003, D.USERNAME FROM G_YIZHU_A1 M "
                           "LEFT JOIN G_JCXXB C ON C.AAC001 = M.BINGRENSN LEFT JOIN G_AE01_A1 D ON D.USERSN = M.YIZHUZHESN "
                           "WHERE NOT M.SHIFOUDAIBAN AND M.YIZHUSHIJIAN >= :F AND M.YIZHUSHIJIAN < :T %3 "
                           "ORDER BY M.YIZHUSHIJIAN DESC, M.YIZHUJILUSN DESC")
                .arg(sum.arg(line.arg(1)).arg(1), sum.arg(line.arg(2)).arg(2), where),
            {{"F", QDateTime(t.from, QTime(0, 0))}, {"T", QDateTime(t.to.addDays(1), QTime(0, 0))}});
    }
    // Runs a page's query: the first screen at once while the rest is still coming, then
    // scrolled to the end until every row and the summary are there.
    static void runToTheEnd(TChaXunYe &p)
    {
        // Needs a result larger than DefaultBatch, since the first checks expect one full batch
        // and a fetch still running. A failed check leaves only this helper, so callers have to
        // ask currentTestFailed() before going on.
        QTest::mouseClick(p.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(p.ShuJu().rowCount(), fb::DataSetModel::DefaultBatch);
        QVERIFY(p.Grid.model->isFetching());
        // The lambda runs at each poll and scrolls to the bottom as it is then. The last row and
        // the summary need not arrive together, so both are waited for, up to two minutes.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                p.Grid.view->scrollToBottom();
                return !p.Grid.model->isFetching() && p.IsSummarized();
            }(),
            120000);
    }
    // Takes day offsets, both ends included; the other fields keep defaults that filter nothing.
    TYiZhuTiaoJian today(int fromDay = 0, int toDay = 0)
    {
        TYiZhuTiaoJian t;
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
        // Items 11 and 13 get a row in G_3MMX. None is added for item 12 of the self-supplied
        // lines, which must still appear in the line list.
        dm->Execute("INSERT INTO G_3MMX (MLSN, MC, LB_3MDLB) VALUES (11, '阿莫西林', '西药')");
        dm->Execute("INSERT INTO G_3MMX (MLSN, MC, LB_3MDLB) VALUES (13, '针灸', '诊疗')");
        // Order 201 comes to 18.00 + 1.50 = 19.50 before and 14.40 + 1.20 = 15.60 after the
        // discount, its self-supplied 10 left out. With 203 that makes the 25.50 and 20.10
        // expected for today.
        order(201, 1, 1, true, at(0, 9));
        line(201, 1, 11, "阿莫西林", 2, 3, 2, "1.5", "1.2", false, true); // 12 x: 18.00 / 14.40
        line(201, 2, 12, "自带药", 1, 1, 1, "10", "10", true);             // self-supplied
        line(201, 3, 11, "阿莫西林", 1, 1, 1, "1.5", "1.2");              // the same item again
        order(202, 2, 2, false, at(0, 10));
        line(202, 4, 12, "自带药", 1, 1, 1, "10", "10", true); // only self-supplied: no amounts
        order(203, 2, 2, false, at(0, 11));
        line(203, 5, 13, "针灸", 1, 1, 3, "2", "1.5"); // 6.00 / 4.50
        order(204, 1, 1, false, at(0, 12), true);      // parked backlog
        line(204, 6, 11, "阿莫西林", 1, 1, 1, "1.5", "1.2");
        order(205, 1, 1, true, at(-1, 9)); // yesterday
        line(205, 7, 11, "阿莫西林", 1, 1, 1, "1.5", "1.2");
        chartSizes.clear();
        // This chart must come with a single list, so second has to be null. When a check fails,
        // the lambda returns before the size is recorded.
        TMyDataModule::SetShuJuKeShiHuaLauncher([this](const TmyUserSecurityData *, const QString &kind, const QString &,
                                                       const QString &, const TShuJuKeShiHuaList &first,
                                                       const TShuJuKeShiHuaList *second) {
            QCOMPARE(kind, QStringLiteral("柱状图"));
            QVERIFY(!second);
            chartSizes << first.size();
        });
    }
    void cleanup() { closeProgram(); }

    void orders_data()
    {
        QTest::addColumn<TYiZhuTiaoJian>("t");
        QTest::addColumn<QStringList>("orders");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("summary");
        TYiZhuTiaoJian t = today();
        QTest::newRow("all; parked and yesterday left out")
            << t << QStringList{"203", "202", "201"} << QStringList{"4.5", "", "15.6"}
            << "总计 3 张医嘱单,优惠前合计   25.50元, 优惠后合计   20.10元, 优惠金额    5.40元" + kNote;
        // shoufei 1 keeps charged orders, 2 those not charged, and the default both. Order 202 has
        // no sums but still counts as one of the two.
        t.shoufei = 2;
        QTest::newRow("not charged") << t << QStringList{"203", "202"} << QStringList{"4.5", ""}
                                     << "总计 2 张医嘱单,优惠前合计    6.00元, 优惠后合计    4.50元, 优惠金额    1.50元" + kNote;
        t = today();
        t.yisheng = 1;
        QTest::newRow("doctor") << t << QStringList{"201"} << QStringList{"15.6"}
                                << "总计 1 张医嘱单,优惠前合计   19.50元, 优惠后合计   15.60元, 优惠金额    3.90元" + kNote;
        // A new filter drops the doctor set before. Orders 201 and 205 give 19.50 + 1.50 = 21.00
        // and 15.60 + 1.20 = 16.80; 204 of the same patient is parked and not charged.
        t = today(-1, 0);
        t.bingren = 1;
        t.shoufei = 1;
        QTest::newRow("patient, charged, two days") << t << QStringList{"201", "205"} << QStringList{"15.6", "1.2"}
                                                    << "总计 2 张医嘱单,优惠前合计   21.00元, 优惠后合计   16.80元, 优惠金额    4.20元" + kNote;
        // The range ends before it starts, so there is nothing to add up, and the amounts must
        // still print as 0.00.
        QTest::newRow("first day after the last")
            << today(0, -1) << QStringList{} << QStringList{}
            << "总计 0 张医嘱单,优惠前合计    0.00元, 优惠后合计    0.00元, 优惠金额    0.00元" + kNote;
    }
    void orders()
    {
        QFETCH(TYiZhuTiaoJian, t);
        QFETCH(QStringList, orders);
        QFETCH(QStringList, after);
        QFETCH(QString, summary);
        const fb::DataSet ds = TYiZhuDanChaXunTongJi::DanJu(*dm, t);
        QCOMPARE(column(ds, "YIZHUJILUSN"), orders);
        QStringList k2;
        // The sum is null for 202, whose only line is self-supplied. The expected list has an
        // empty text there, so a 0 would fail.
        for (int r = 0; r < ds.rowCount(); ++r)
            k2 << (ds.isNull(r, ds.fieldIndex("JINE_K2")) ? QString()
                                                           : ds.value(r, "JINE_K2").value<Decimal>().normalized().toString());
        QCOMPARE(k2, after);
        QCOMPARE(TYiZhuDanChaXunTongJi::DanJuZongJi(ds), summary);
    }

    // More orders than the list holds, on a database whose index statistics were never
    // refreshed (as every test database): two orders at each time, some parked, some without
    // lines or with only self-supplied ones. The list is the latest orders of the plain
    // statement with their own sums, in its order; the summary covers every order.
    void moreOrdersThanTheList_data()
    {
        QTest::addColumn<TYiZhuTiaoJian>("t");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("cut");
        QTest::newRow("every order") << today() << QString() << true;
        TYiZhuTiaoJian t = today(-1, 0);
        t.bingren = 1;
        t.shoufei = 2;
        QTest::newRow("one patient, not charged")
            << t << QStringLiteral(" AND M.BINGRENSN = 1 AND NOT M.SHOUFEIBIAOZHI") << false;
        t = today();
        t.yisheng = 2;
        t.shoufei = 1;
        QTest::newRow("one doctor, charged") << t << QStringLiteral(" AND M.YIZHUZHESN = 2 AND M.SHOUFEIBIAOZHI") << false;
    }
    void moreOrdersThanTheList()
    {
        QFETCH(TYiZhuTiaoJian, t);
        QFETCH(QString, where);
        QFETCH(bool, cut);
        manyOrders();
        const fb::DataSet plain = plainOrders(t, where);
        const fb::DataSet ds = TYiZhuDanChaXunTongJi::DanJu(*dm, t);
        QCOMPARE(ds.rowCount(), qMin(plain.rowCount(), int(TYiZhuDanChaXunTongJi::DanJuShangXian)));
        // Guards the test data itself: if the limit or the generator changes and a case falls on
        // the other side of the limit, this fails instead of leaving the cut untested.
        QCOMPARE(plain.rowCount() > TYiZhuDanChaXunTongJi::DanJuShangXian, cut);
        for (int r = 0; r < ds.rowCount(); ++r)
            QCOMPARE(orderRow(ds, r), orderRow(plain, r));
        // Count and sums come from all plain rows, not from the shortened list. The server's text
        // must match them and carry the cut note only when orders were left out.
        const QString summary = TYiZhuDanChaXunTongJi::DanJuZongJiWenBen(
            plain.rowCount(), ChaXunGongJu::HeJi(plain, "JINE_K1"), ChaXunGongJu::HeJi(plain, "JINE_K2"));
        QCOMPARE(TYiZhuDanChaXunTongJi::DanJuZongJi(*dm, t),
                 cut ? summary + QStringLiteral("（列表只列出最近的 %1 张,请缩小查询范围）").arg(ds.rowCount()) : summary);
    }

    // The window over more orders than it lists: the first screen at once, the rest while it
    // stays usable, scrolled to the end the latest orders of the plain statement with their own
    // sums in its order, and the count and sums of every order from the server.
    void windowStreamsTheOrderList()
    {
        manyOrders();
        const fb::DataSet plain = plainOrders(today(), QString());
        const int cap = TYiZhuDanChaXunTongJi::DanJuShangXian;
        // The label checked at the end carries the cut note, which is due only when there are more
        // orders than the limit.
        QVERIFY(plain.rowCount() > cap);
        TMessageBoxRecorder boxes;
        QPointer<TYiZhuDanChaXunTongJiFrm> w = open<TYiZhuDanChaXunTongJiFrm>("Action_YiZhuChaXunTongJi", 10932);
        QVERIFY(w);
        TChaXunYe &p = w->DanJuYe.page;
        runToTheEnd(p);
        // The helper also returns here after a failed check, and the comparisons below would then
        // read rows that may not have been loaded.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(p.ShuJu().rowCount(), cap);
        for (int r = 0; r < cap; ++r)
            QCOMPARE(orderRow(p.ShuJu(), r), orderRow(plain, r));
        QCOMPARE(p.Label_ZongJi->text(),
                 TYiZhuDanChaXunTongJi::DanJuZongJiWenBen(plain.rowCount(), ChaXunGongJu::HeJi(plain, "JINE_K1"),
                                                          ChaXunGongJu::HeJi(plain, "JINE_K2")) +
                     QStringLiteral("（列表只列出最近的 %1 张,请缩小查询范围）").arg(cap));
        QCOMPARE(boxes.count(), 0);
    }

    // The line list over more lines than it holds: the first screen at once, scrolled to the end
    // the lines of the latest orders in order and line order, and the count and sums of every
    // line (self-supplied ones listed, not summed) from the server with the cut note.
    void windowStreamsTheLineList()
    {
        // With 10, orders carry up to nine lines, enough to pass the line limit. The line numbers
        // 100000 + I * 8 + J stay distinct: I = 9 uses the offsets 72 to 80, and I = 10, which
        // would begin at 80, has no lines. A larger argument would make the numbers overlap.
        manyOrders(10);
        const QDate d = QDate::currentDate();
        // The join leaves out orders without lines, which have nothing to show in a line list.
        // SHIFOUZIBEI is read along so that the expected totals can skip self-supplied lines while
        // the row comparison keeps them.
        const fb::DataSet plain = dm->Query(
            QStringLiteral("SELECT M.YIZHUJILUSN, N.MINGXIJILUSN, N.SHIFOUZIBEI, N.YONGLIANG * N.PINDU * N.TIANSHU AS SL, "
                           "N.YONGLIANG * N.PINDU * N.TIANSHU * N.DANJIA_K1 AS JINE_K1, "
                           "N.YONGLIANG * N.PINDU * N.TIANSHU * N.DANJIA_K2 AS JINE_K2 "
                           "FROM G_YIZHU_A1 M JOIN G_YIZHU_A2 N ON N.YIZHUJILUSN = M.YIZHUJILUSN "
                           "WHERE NOT M.SHIFOUDAIBAN AND M.YIZHUSHIJIAN >= :F AND M.YIZHUSHIJIAN < :T "
                           "ORDER BY M.YIZHUSHIJIAN DESC, M.YIZHUJILUSN DESC, N.MINGXIJILUSN"),
            {{"F", QDateTime(d, QTime(0, 0))}, {"T", QDateTime(d.addDays(1), QTime(0, 0))}});
        const int cap = TYiZhuDanChaXunTongJi::MingXiShangXian;
        QVERIFY(plain.rowCount() > cap);
        const auto row = [](const fb::DataSet &ds, int r) {
            return QStringList{ds.value(r, "YIZHUJILUSN").toString(), ds.value(r, "MINGXIJILUSN").toString(),
                               ds.value(r, "JINE_K2").value<Decimal>().normalized().toString()}
                .join(QLatin1Char('|'));
        };
        TMessageBoxRecorder boxes;
        QPointer<TYiZhuDanChaXunTongJiFrm> w = open<TYiZhuDanChaXunTongJiFrm>("Action_YiZhuChaXunTongJi", 10932);
        QVERIFY(w);
        w->Tabs->setCurrentIndex(1);
        TChaXunYe &p = w->MingXiYe.page;
        runToTheEnd(p);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(p.ShuJu().rowCount(), cap);
        for (int r = 0; r < cap; ++r)
            QCOMPARE(row(p.ShuJu(), r), row(plain, r));
        // True for a line that is not self-supplied, so it picks the lines that enter the count
        // and the sums.
        const auto own = [&plain](int r) { return !plain.value(r, "SHIFOUZIBEI").toBool(); };
        int count = 0;
        for (int r = 0; r < plain.rowCount(); ++r)
            count += own(r) ? 1 : 0;
        // The totals cover the counting lines of the whole range, whereas the number in the cut
        // note is the list limit, which self-supplied rows use up as well.
        QCOMPARE(p.Label_ZongJi->text(),
                 TYiZhuDanChaXunTongJi::MingXiZongJiWenBen(count, ChaXunGongJu::HeJiZhengShu(plain, "SL", own),
                                                           ChaXunGongJu::HeJi(plain, "JINE_K1", own),
                                                           ChaXunGongJu::HeJi(plain, "JINE_K2", own)) +
                     QStringLiteral("（列表只列出最近的 %1 条,请缩小查询范围）").arg(cap));
        QCOMPARE(boxes.count(), 0);
    }

    void filtersApplyInsideAndOutside()
    {
        TYiZhuTiaoJian t = today();
        t.bingren = 2;
        t.yisheng = 2;
        t.shoufei = 2;
        // the sums: inside (the lines' orders) and outside (the count) alike
        TChaXunYuJu q(TYiZhuDanChaXunTongJi::DanJuHeJiWenBen());
        // Each filter goes into both places before the next one, with the parameter number running
        // on: the patient takes P1 inside and P2 outside, the doctor P3 and P4. The charged filter
        // is written as a literal and takes no number. Inside the orders have the alias A and
        // outside M, so the two texts cannot be exchanged.
        TYiZhuDanChaXunTongJi::DanJuTiaoJian(q, t);
        QCOMPARE(q.TiaoJian("TIAOJIAN1"), QStringLiteral("\n AND A.BINGRENSN = :P1\n AND A.YIZHUZHESN = :P3\n"
                                                         " AND A.SHOUFEIBIAOZHI = False "));
        QCOMPARE(q.TiaoJian("TIAOJIAN2"), QStringLiteral("\n AND M.BINGRENSN = :P2\n AND M.YIZHUZHESN = :P4\n"
                                                         " AND M.SHOUFEIBIAOZHI = False "));
        QCOMPARE(q.CanShu().value("P1").toLongLong(), 2);
        QCOMPARE(q.CanShu().value("P4").toLongLong(), 2);
        QVERIFY(q.CanShu().contains("SQLDt3"));
        QVERIFY(q.CanShu().contains("SQLDt4"));
        // the list: the same conditions on its orders, bound
        TChaXunYuJu list(TYiZhuDanChaXunTongJi::DanJuWenBen());
        TYiZhuDanChaXunTongJi::GouZaoDanJu(list, t);
        // The list takes each condition once, so the patient is P1 and the doctor P2, unlike in
        // the sums.
        QCOMPARE(list.TiaoJian("TIAOJIAN2"), QStringLiteral("\n AND M.BINGRENSN = :P1\n AND M.YIZHUZHESN = :P2\n"
                                                            " AND M.SHOUFEIBIAOZHI = False "));
        QCOMPARE(list.CanShu().value("P1").toLongLong(), 2);
        QCOMPARE(list.CanShu().value("P2").toLongLong(), 2);
        // the same run again starts from the base text
        TYiZhuDanChaXunTongJi::DanJuTiaoJian(q, today());
        // Conditions left from the earlier run would go on narrowing a query that has no such
        // filter now.
        QVERIFY(q.TiaoJian("TIAOJIAN1").isEmpty());
        TYiZhuDanChaXunTongJi::GouZaoDanJu(list, today());
        QVERIFY(list.TiaoJian("TIAOJIAN2").isEmpty());
    }

    void lines_data()
    {
        QTest::addColumn<TYiZhuTiaoJian>("t");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("summary");
        TYiZhuTiaoJian t = today();
        QTest::newRow("all; self-supplied listed, not counted")
            << t << QStringList{"5", "4", "1", "2", "3"}
            << "(不含自备)总计 3 项,合计使用数量16,优惠前合计   25.50元, 优惠后合计   20.10元, 优惠金额    5.40元" + kNote;
        t.jiyao = 1;
        QTest::newRow("essential drug") << t << QStringList{"1"}
                                        << "(不含自备)总计 1 项,合计使用数量12,优惠前合计   18.00元, 优惠后合计   14.40元, 优惠金额    3.60元" + kNote;
        t = today();
        t.xiangmu = 11;
        t.jiyao = 2;
        QTest::newRow("item, not essential") << t << QStringList{"3"}
                                             << "(不含自备)总计 1 项,合计使用数量1,优惠前合计    1.50元, 优惠后合计    1.20元, 优惠金额    0.30元" + kNote;
        t = today();
        t.shoufei = 2;
        t.bingren = 2;
        QTest::newRow("only self-supplied rows") << t << QStringList{"5", "4"}
                                                 << "(不含自备)总计 1 项,合计使用数量3,优惠前合计    6.00元, 优惠后合计    4.50元, 优惠金额    1.50元" + kNote;
        QTest::newRow("none") << today(0, -1) << QStringList{}
                              << "(不含自备)总计 0 项,合计使用数量0,优惠前合计    0.00元, 优惠后合计    0.00元, 优惠金额    0.00元" + kNote;
    }
    void lines()
    {
        QFETCH(TYiZhuTiaoJian, t);
        QFETCH(QStringList, lines);
        QFETCH(QString, summary);
        const fb::DataSet ds = TYiZhuDanChaXunTongJi::MingXi(*dm, t);
        QCOMPARE(column(ds, "MINGXIJILUSN"), lines);
        QCOMPARE(TYiZhuDanChaXunTongJi::MingXiZongJi(ds), summary);
    }

    void itemTotals()
    {
        const fb::DataSet ds = TYiZhuDanChaXunTongJi::HuiZong(*dm, today());
        // no self-supplied item; an item ordered twice in one order counts 2
        QCOMPARE(column(ds, "MC"), (QStringList{"阿莫西林", "针灸"}));
        QCOMPARE(column(ds, "KDCS"), (QStringList{"2", "1"}));
        QCOMPARE(column(ds, "HJSL"), (QStringList{"13", "3"}));
        QCOMPARE(ds.value(0, "HJJE").value<Decimal>().toString(2), QStringLiteral("15.60"));
        QCOMPARE(ds.value(0, "PJJG").value<Decimal>().toString(3), QStringLiteral("1.200"));
        TYiZhuTiaoJian t = today();
        t.yisheng = 2;
        // Doctor 2 also wrote order 202, but its self-supplied line yields no item.
        QCOMPARE(column(TYiZhuDanChaXunTongJi::HuiZong(*dm, t), "MC"), QStringList{"针灸"});
    }

    void windowTabsPanelExportAndChart()
    {
        TMessageBoxRecorder boxes;
        QPointer<TYiZhuDanChaXunTongJiFrm> w = open<TYiZhuDanChaXunTongJiFrm>("Action_YiZhuChaXunTongJi", 10932);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("门诊处方医嘱查询统计"));
        QCOMPARE(w->Tabs->count(), 3);
        QVERIFY(w->MingXiMianBan->isHidden());
        // findText gives -1 for a missing text, and index 0 is refused too, so the doctor must
        // come after the first entry.
        QVERIFY(w->DanJuYe.yisheng->findText(QStringLiteral("王医生 (2)  [中医科]")) > 0);

        // a cancelled patient pick shows "(无)" and filters nothing
        QTest::mouseClick(w->DanJuYe.bingren->Button, Qt::LeftButton);
        QCOMPARE(w->DanJuYe.bingren->text(), QStringLiteral("(无)"));
        QTest::mouseClick(w->DanJuYe.page.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->DanJuYe.page.ShuJu().rowCount(), 3);
        // The summary may arrive after the rows, so it is polled instead of compared at once.
        QTRY_VERIFY(w->DanJuYe.page.Label_ZongJi->text().startsWith(QStringLiteral("总计 3 张医嘱单")));
        // the lines panel follows the current order while shown
        w->DanJuYe.page.Grid.view->selectRow(2);
        QTest::mouseClick(w->Button3, Qt::LeftButton);
        QVERIFY(!w->MingXiMianBan->isHidden());
        // Row 2 is order 201 with three lines, the self-supplied one included. Selecting row 0,
        // order 203, must then bring up its single line without another click on the button.
        QCOMPARE(w->MingXiMianBan->Grid.model->rowCount(), 3);
        w->DanJuYe.page.Grid.view->selectRow(0);
        QCOMPARE(w->MingXiMianBan->Grid.model->rowCount(), 1);
        QTest::mouseClick(w->Button3, Qt::LeftButton);
        QVERIFY(w->MingXiMianBan->isHidden());

        w->Tabs->setCurrentIndex(1);
        QTest::mouseClick(w->MingXiYe.page.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->MingXiYe.page.ShuJu().rowCount(), 5);
        w->MingXiYe.page.Edit_JieGuoZhongJianSuo->setText(QStringLiteral("针"));
        QCOMPARE(w->MingXiYe.page.Grid.proxy->rowCount(), 1);
        QTRY_VERIFY(w->MingXiYe.page.Label_ZongJi->text().startsWith(QStringLiteral("(不含自备)总计 3 项")));
        QTest::mouseClick(w->MingXiYe.page.Button_DaoChu, Qt::LeftButton);
        auto *frame = w->findChild<TFrame_ShuJuDaoChu *>(QStringLiteral("Frame_ShuJuDaoChu1"));
        QVERIFY(frame);
        QCOMPARE(frame->Linker(), w->MingXiYe.page.Grid.view);
        frame->window()->hide();

        // the chart: refused before a result, drawn at 200 items, refused at 201
        w->Tabs->setCurrentIndex(2);
        // The two other tabs already hold results, yet the chart is refused until this tab's own
        // query has run.
        QTest::mouseClick(w->Button_ShuJuKeShiHua, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("需要先生成查询数据,才能将数据可视化呈现!"));
        dm->Execute("INSERT INTO G_YIZHU_A2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, YONGLIANG, PINDU, TIANSHU, DANJIA_K1, "
                    "DANJIA_K2) WITH RECURSIVE N (I) AS (SELECT 1000 FROM RDB$DATABASE UNION ALL SELECT I + 1 FROM N "
                    "WHERE I < 1197) SELECT 203, I, I, '项目' || I, 1, 1, 1, 1, 1 FROM N");
        // The insert above puts 198 new items, 1000 to 1197, on order 203; with items 11 and 13
        // that makes 200 rows.
        QTest::mouseClick(w->HuiZongYe.page.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->HuiZongYe.page.ShuJu().rowCount(), 200);
        QTest::mouseClick(w->Button_ShuJuKeShiHua, Qt::LeftButton);
        QCOMPARE(chartSizes, QList<int>{200});
        // Item 5000 is the 201st. The query has to run again before the chart, which draws on the
        // page's result.
        dm->Execute("INSERT INTO G_YIZHU_A2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, YONGLIANG, PINDU, TIANSHU, DANJIA_K1, "
                    "DANJIA_K2) VALUES (203, 5000, 5000, '多一项', 1, 1, 1, 1, 1)");
        QTest::mouseClick(w->HuiZongYe.page.Button_ChaXun, Qt::LeftButton);
        QTest::mouseClick(w->Button_ShuJuKeShiHua, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("数据条目太多,已超过 200 项.太大量的数据不能进行可视化呈现!"));
        // Still a single entry, so the refusal came before the launcher was called.
        QCOMPARE(chartSizes, QList<int>{200});
    }
};

// The .moc include must stay below the class, since that is how a Q_OBJECT class in a .cpp file
// gets its meta-object code.
QTEST_MAIN(TestYiZhuTongJi)
#include "tst_yizhu_tongji.moc"
