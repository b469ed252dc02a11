// The charge-bill query and its maintenance: the five queries with their conditions (values
// bound, never pasted into the statement), whole charge days, the totals summed by the
// database, the window opened from its action with its line panel, local filter and chart, the
// cancel, extra issue and corrections from its menu with their refusals, and the correction log.
#include "billing/UShouFeiDanJuChaXunFrm.h"
#include "tests/data/tst_dm_charging_support.h"
#include "tests/registers/ChaXunFixture.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"
#include "tools/UShuJuKeShiHua.h"
#include "core/UExcelExport.h"
#include "core/UzqkFunPack_Text.h"

#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTableView>

// Lets the conditions travel through addColumn and QFETCH as a column type. It has to stand at
// global scope and before the first use of the type in a QVariant.
Q_DECLARE_METATYPE(TShouFeiDanJuTiaoJian)

namespace {

using Lei = TShouFeiDanJuChaXun::Lei;

// Amounts are bound as decimals, never as doubles, so a price such as 1.5 reaches the database
// exactly.
QVariant money(const char *v)
{
    return QVariant::fromValue(Decimal::of(v));
}

// Decimals with two places, everything else trimmed text.
QStringList values(const fb::DataSet &ds, const char *field)
{
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r) {
        const QVariant v = ds.value(r, QLatin1String(field));
        // Amounts get a fixed two places so that 10 and 10.00 read alike in the expected lists;
        // integers and texts go through toString.
        out << (v.userType() == qMetaTypeId<Decimal>() ? v.value<Decimal>().toString(2) : v.toString().trimmed());
    }
    return out;
}

// Filled by position in init, so the order of the fields must match the lists there. The amounts
// come in pairs before and after discount, first for the outside payer and then for the patient,
// followed by two amounts the patient has paid.
struct Bill {
    qint64 sn, patient;
    const char *name;
    qint64 cashier, doctor;
    QDateTime when;
    const char *a1, *a2, *a1k1, *a1k2, *a2k1, *a2k2, *a2k3, *a2k4, *mode, *settlement;
};

} // namespace

// Every test runs the whole program on freshly seeded data: init opens it and adds the bills,
// cleanup closes it. Queries are tested first directly, then through the window and its menu.
class TestShouFeiDanChaXun : public QObject, protected testsupport::ChaXunFixture {
    Q_OBJECT

    QDate today() const { return QDate::currentDate(); }
    // Both arguments are offsets in days from today, so day() is today alone and day(-1) is
    // yesterday and today. All other conditions keep their defaults, which filter nothing.
    TShouFeiDanJuTiaoJian day(int from = 0, int to = 0) const
    {
        TShouFeiDanJuTiaoJian t;
        t.from = today().addDays(from);
        t.to = today().addDays(to);
        return t;
    }

    // The bill number also serves as its batch number; sex, department and charging mode are fixed
    // because no test varies them. An empty settlement is stored as NULL, which is what makes a
    // bill uninsured here.
    void bill(const Bill &b)
    {
        dbExecute("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEIDANPICIHAO, BINGRENSN, XM, XB, SHOUFEIYUANSN, "
                  "YISHENGSN, KESHISN, SHOUFEISHIJIAN, FUKUAN_A1, FUKUAN_A2, XJ_A1K1, XJ_A1K2, XJ_A2K1, XJ_A2K2, "
                  "XJ_A2K3, XJ_A2K4, YAOPINCAILIAOCHUKU, SHOUFEIFANGSHI, YBJK_SETL_ID, R_GUID) VALUES (:SN, :SN, :P, "
                  ":N, '男', :C, :D, 20, :T, :A1, :A2, :B1, :B2, :C1, :C2, :C3, :C4, :M, '机动收费', :S, 'g')",
                  {{"SN", b.sn}, {"P", b.patient}, {"N", QString::fromUtf8(b.name)}, {"C", b.cashier},
                   {"D", b.doctor}, {"T", b.when}, {"A1", QString::fromUtf8(b.a1)}, {"A2", QString::fromUtf8(b.a2)},
                   {"B1", money(b.a1k1)}, {"B2", money(b.a1k2)}, {"C1", money(b.a2k1)}, {"C2", money(b.a2k2)},
                   {"C3", money(b.a2k3)}, {"C4", money(b.a2k4)}, {"M", QString::fromUtf8(b.mode)},
                   {"S", *b.settlement ? QVariant(QString::fromUtf8(b.settlement)) : QVariant()}});
    }
    // Takes the price before and after discount. The amount is quantity times the second price and
    // the discount is quantity times the difference: 2 at 2 and 1.5 gives 3.00 and 1.00.
    void line(qint64 id, qint64 bill, qint64 mlsn, const char *mc, int sl, const char *k1, const char *k2, bool jy)
    {
        dbExecute("INSERT INTO G_AE23_A2 (MINGXIJILUSN, SHOUFEIDANJUHAO, MLSN, MC, GG, DW, SL, DJ_K1, DJ_K2, YPSFJY) "
                  "VALUES (:ID, :B, :M, :MC, '10mg', '盒', :SL, :K1, :K2, :JY)",
                  {{"ID", id}, {"B", bill}, {"M", mlsn}, {"MC", QString::fromUtf8(mc)}, {"SL", sl},
                   {"K1", money(k1)}, {"K2", money(k2)}, {"JY", jy}});
    }
    // Sets the rights and the cancel limit for the maintenance tests. Call it before the menu
    // action under test, which reads them when it runs.
    void grantMaintenance(bool granted)
    {
        TmyUserSecurityData &usd = UserSecurityData();
        // With the control of rights switched off, a right marked as not granted might not be
        // refused, so it is switched on explicitly.
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        // The cancel limit in days; cancelRefusals expects this 1 in its message.
        usd.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOSHOUFEIDAN = 1;
        for (int r : {10609, 10610, 10611})
            usd.RightsList[r] = {r, QStringLiteral("收费单管护%1").arg(r), granted};
        // The window's own right is granted in both cases, so a refusal comes from the menu action
        // and not from opening the window.
        usd.RightsList[10612] = {10612, QStringLiteral("收费单查询与纠错维护"), true};
    }
    // The window with today's bills listed and `bill` current.
    TShouFeiDanJuChaXunFrm *windowOn(qint64 sn, int fromDay = 0)
    {
        // Uses the window if it is open already and triggers the action only when there is none.
        auto *w = qobject_cast<TShouFeiDanJuChaXunFrm *>(main->OpenWindow("Action_ShouFeiDanJuChaXun"));
        if (!w) {
            main->Action("Action_ShouFeiDanJuChaXun")->trigger();
            w = qobject_cast<TShouFeiDanJuChaXunFrm *>(main->OpenWindow("Action_ShouFeiDanJuChaXun"));
        }
        // Only the first date moves; windowOn(503, -1) needs yesterday in the range, or the bill
        // would not be listed.
        w->Page[0].DateEdit_Dt1->setDate(today().addDays(fromDay));
        w->Button_ChaXunClick();
        // The maintenance actions work on the current row, so the wanted bill must be found after
        // the query has filled the grid.
        w->Page[0].Grid.locate(QStringLiteral("SHOUFEIDANJUHAO"), QVariant(sn));
        return w;
    }
    // Runs on the program's own data module, so a count of transactions by connection sees those
    // of the window too.
    qint64 count(const QString &sql) { return chargingtest::intOf(*dm, sql); }

private slots:
    // Done once, before the first init; each openProgram then starts with the administrator logged
    // in.
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    // Seeds bills at the edges of today: 501 at its first instant, 502 at its last millisecond,
    // 503 one millisecond earlier than the day and 504 one millisecond later. A wrong comparison
    // at either end changes the expected rows.
    void init()
    {
        openProgram();
        dbExecute("INSERT INTO G_3MLB (LBSN, LBMC) VALUES (1, '抗生素')");
        // The two items differ in class: 11 belongs to sub-class 1, while 12 has -1, which matches
        // no sub-class and so shows an empty name in the sums.
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, LBSN, MC, DW, KCSL) VALUES (11, '西药', 1, '阿莫西林', '盒', 0)");
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, LBSN, MC, DW, KCSL) VALUES (12, '诊疗', -1, '针灸', '次', 0)");
        // item 13 has been deleted from the catalogue since it was charged
        const QDateTime start(today(), QTime(0, 0));
        const QDateTime end(today(), QTime(23, 59, 59, 999));
        bill({501, 1, "张三", 1, 2, start, "无第三方支付", "现金", "0", "0", "50", "45", "45", "0", "同步出库", ""});
        // The one bill without a patient, with an outside payer, a settlement number and no stock
        // issue. The quote and the percent sign in its name are there for the local filter.
        bill({502, -1, "O'Brien%", 2, 1, end, "城镇职工基本医疗保险", "预付费抵扣", "100", "90", "20", "20", "5", "5",
              "仅收费不出库", "S1"});
        bill({503, 1, "张三", 1, 2, start.addMSecs(-1), "无第三方支付", "现金", "0", "0", "10", "10", "10", "0",
              "同步出库", ""});
        // Falls on tomorrow, so it must stay out of every range that ends today. It has no lines.
        bill({504, 2, "李四", 1, 2, end.addMSecs(1), "无第三方支付", "现金", "0", "0", "7", "7", "7", "0", "同步出库", ""});
        // Today's lines add up to 3.00 + 42.00 for bill 501 and 10.00 + 6.00 for bill 502; the
        // expected sums below all come from these four.
        line(1, 501, 11, "阿莫西林", 2, "2", "1.5", true);
        line(2, 501, 12, "针灸", 1, "42", "42", false);
        line(3, 502, 13, "已删除品目", 1, "10", "10", false);
        line(4, 502, 11, "阿莫西林", 4, "1.5", "1.5", true);
        line(5, 503, 12, "针灸", 1, "10", "10", false);
        // a bill of a month that a year's range holds whole
        bill({505, 1, "张三", 1, 2, start.addDays(-45), "无第三方支付", "现金", "0", "0", "9", "9", "9", "0", "同步出库", ""});
        // Item 11 appears here under another name than on today's lines, so the year range also
        // compares how the two ways of summing treat one item with two names. 45 days back is
        // always in an earlier month.
        line(6, 505, 11, "阿莫西林胶囊", 3, "3", "3", true);
        // A line at price 0 still adds to quantity and times charged, while its amount is nothing.
        line(7, 505, 13, "已删除品目", 1, "0", "0", false);
    }
    void cleanup() { closeProgram(); }

    // ---- the five queries

    void queries_data()
    {
        QTest::addColumn<int>("lei");
        QTest::addColumn<TShouFeiDanJuTiaoJian>("t");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("expected");
        const int dj = int(Lei::DanJu), mx = int(Lei::MingXi), hz = int(Lei::MingXiHuiZong),
                  dl = int(Lei::DaLeiBieHuiZong), xl = int(Lei::XiaoLeiBieHuiZong);
        TShouFeiDanJuTiaoJian t = day();
        // 503 and 504 each miss the day by one millisecond, so this row proves both edges at once.
        QTest::newRow("bills: the whole day, latest first") << dj << t << "SHOUFEIDANJUHAO" << QStringList{"502", "501"};
        QTest::newRow("bills: a sale without a patient shows --") << dj << t << "BINGRENSN_XS" << QStringList{"--", "1"};
        QTest::newRow("bills: yesterday and today") << dj << day(-1) << "SHOUFEIDANJUHAO"
                                                    << QStringList{"502", "501", "503"};
        // A range turned round gives an empty list, not an error.
        QTest::newRow("bills: first day after the last") << dj << day(0, -1) << "SHOUFEIDANJUHAO" << QStringList{};
        t.bingren = 1;
        QTest::newRow("bills: payer") << dj << t << "SHOUFEIDANJUHAO" << QStringList{"501"};
        // The conditions are reset before each new case, because t is reused and a field left set
        // would narrow the next one as well.
        t = day();
        t.fukuanA2 = QStringLiteral("预付费抵扣");
        QTest::newRow("bills: paid from a prepayment") << dj << t << "SHOUFEIDANJUHAO" << QStringList{"502"};
        t = day();
        // Pasted into the text, the OR would bring back both bills; as a bound value it equals no
        // payment method.
        t.fukuanA2 = QStringLiteral("现金' OR '1'='1");
        QTest::newRow("bills: a quote in a method is a value") << dj << t << "SHOUFEIDANJUHAO" << QStringList{};
        // A comparison by LIKE would match every method here, so the empty result shows the value
        // is compared for equality.
        t.fukuanA2 = QStringLiteral("%");
        QTest::newRow("bills: % in a method is no pattern") << dj << t << "SHOUFEIDANJUHAO" << QStringList{};
        t = day();
        t.fukuanA1 = QStringLiteral("城镇职工基本医疗保险");
        t.chuku = QStringLiteral("仅收费不出库");
        QTest::newRow("bills: outside payer and stock mode") << dj << t << "SHOUFEIDANJUHAO" << QStringList{"502"};
        t = day();
        t.shoufeiyuan = 1;
        t.yisheng = 2;
        QTest::newRow("bills: cashier and doctor") << dj << t << "SHOUFEIDANJUHAO" << QStringList{"501"};
        t = day();
        // 1 asks for bills with a settlement and 0 for bills without one; left at its default, the
        // condition is absent and both kinds are listed.
        t.yiBao = 1;
        QTest::newRow("bills: insured") << dj << t << "SHOUFEIDANJUHAO" << QStringList{"502"};
        t.yiBao = 0;
        QTest::newRow("bills: not insured") << dj << t << "SHOUFEIDANJUHAO" << QStringList{"501"};
        t = day();
        // An item and the essential-drug flag describe lines, so the bill query has to ignore them
        // and still list both bills.
        t.mlsn = 12;
        t.jiYao = 1;
        QTest::newRow("bills: line conditions are not the bill tab's") << dj << t << "SHOUFEIDANJUHAO"
                                                                        << QStringList{"502", "501"};

        t = day();
        QTest::newRow("lines: latest bill first, by line") << mx << t << "MINGXIJILUSN" << QStringList{"3", "4", "1", "2"};
        QTest::newRow("lines: patient shown") << mx << t << "BINGRENSN_XS" << QStringList{"--", "--", "1", "1"};
        // Quantity times the charged price: 1 x 10, 4 x 1.5, 2 x 1.5 and 1 x 42.
        QTest::newRow("lines: amount") << mx << t << "XJJE" << QStringList{"10.00", "6.00", "3.00", "42.00"};
        QTest::newRow("lines: discount") << mx << t << "YHJE" << QStringList{"0.00", "0.00", "1.00", "0.00"};
        // Item 13 is gone from the catalogue, so its class is empty, but the line itself must not
        // drop out of the list.
        QTest::newRow("lines: class of the catalogue") << mx << t << "LB_3MDLB" << QStringList{"", "西药", "西药", "诊疗"};
        t.jiYao = 1;
        QTest::newRow("lines: essential drugs") << mx << t << "MINGXIJILUSN" << QStringList{"4", "1"};
        t.jiYao = 0;
        QTest::newRow("lines: not essential") << mx << t << "MINGXIJILUSN" << QStringList{"3", "2"};
        t = day();
        t.mlsn = 11;
        t.bingren = 1;
        QTest::newRow("lines: item and payer") << mx << t << "MINGXIJILUSN" << QStringList{"1"};
        t = day();
        t.fukuanA1 = QStringLiteral("城镇职工基本医疗保险");
        QTest::newRow("lines: outside payer") << mx << t << "MINGXIJILUSN" << QStringList{"3", "4"};

        t = day();
        QTest::newRow("item sums: a deleted item still counts") << hz << t << "MLSN" << QStringList{"13", "11", "12"};
        QTest::newRow("item sums: times charged") << hz << t << "KDCS" << QStringList{"1", "2", "1"};
        // Item 11 is summed over two bills: 2 + 4 = 6 pieces for 3.00 + 6.00 = 9.00, which is an
        // average of 1.50.
        QTest::newRow("item sums: quantity") << hz << t << "SL" << QStringList{"1", "6", "1"};
        QTest::newRow("item sums: amount") << hz << t << "HJJE" << QStringList{"10.00", "9.00", "42.00"};
        QTest::newRow("item sums: average price") << hz << t << "PJSJ" << QStringList{"10.00", "1.50", "42.00"};
        t.shoufeiyuan = 2;
        QTest::newRow("item sums: cashier") << hz << t << "MLSN" << QStringList{"13", "11"};
        // Item 12 was charged on 501 for 42 and on 503 for 10, both uninsured, so two days give
        // 52.00.
        t = day(-1);
        t.yiBao = 0;
        t.mlsn = 12;
        QTest::newRow("item sums: not insured, one item") << hz << t << "HJJE" << QStringList{"52.00"};

        t = day();
        QTest::newRow("main classes: the deleted item in an empty class") << dl << t << "LB_3MDLB"
                                                                          << QStringList{"", "西药", "诊疗"};
        QTest::newRow("main classes: amounts") << dl << t << "HJJE" << QStringList{"10.00", "9.00", "42.00"};
        // Doctor 1 has only bill 502 in the range, and of its lines only the one for 10.00 is not
        // an essential drug.
        t.jiYao = 0;
        t.yisheng = 1;
        QTest::newRow("main classes: doctor, not essential") << dl << t << "HJJE" << QStringList{"10.00"};
        t = day();
        // The empty name here is item 12, which has no sub-class. The deleted item 13 is left out
        // altogether, unlike in the main classes above.
        QTest::newRow("sub-classes: the deleted item left out") << xl << t << "LBMC" << QStringList{"", "抗生素"};
        QTest::newRow("sub-classes: amounts") << xl << t << "HJJE" << QStringList{"42.00", "9.00"};
        t.yiBao = 1;
        QTest::newRow("sub-classes: insured") << xl << t << "HJJE" << QStringList{"6.00"};
    }
    void queries()
    {
        // The query kind travels as an int, because only the conditions are declared as a metatype
        // above, and is cast back for the call.
        QFETCH(int, lei);
        QFETCH(TShouFeiDanJuTiaoJian, t);
        QFETCH(QString, field);
        QFETCH(QStringList, expected);
        const fb::DataSet ds = TShouFeiDanJuChaXun::ChaXun(*dm, Lei(lei), t);
        QCOMPARE(values(ds, field.toLatin1().constData()), expected);
    }

    // The sums read from the lines' kept sums show what the lines summed afresh show, every
    // column and row, for ranges whose edges hold bills at the first and last instant of a day,
    // and for a year, whose whole months come from the month sums.
    void daySumsGiveTheLinesFigures_data()
    {
        QTest::addColumn<int>("lei");
        QTest::addColumn<TShouFeiDanJuTiaoJian>("t");
        const struct {
            const char *name;
            // Only the three summing queries are listed: the bill and line lists show single
            // records and have no sums to compare.
            Lei lei;
        } tabs[] = {{"items", Lei::MingXiHuiZong}, {"main classes", Lei::DaLeiBieHuiZong}, {"sub-classes", Lei::XiaoLeiBieHuiZong}};
        for (const auto &tab : tabs) {
            // Yesterday to tomorrow for item 12, so the kept sums are also read with a condition
            // on the item.
            TShouFeiDanJuTiaoJian item = day(-1, 1);
            item.mlsn = 12;
            // Six ranges for each of the three tabs make 18 rows. The range without a bill checks
            // that both ways return no rows, and the year takes in bill 505.
            for (const auto &[range, t] : {std::pair{"today", day()}, std::pair{"yesterday", day(-1, -1)},
                                            std::pair{"three days", day(-1, 1)}, std::pair{"one item", item},
                                            std::pair{"no bill", day(-5, -3)}, std::pair{"a year", day(-364)}})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(tab.name), QLatin1String(range))))
                    << int(tab.lei) << t;
        }
    }
    void daySumsGiveTheLinesFigures()
    {
        QFETCH(int, lei);
        QFETCH(TShouFeiDanJuTiaoJian, t);
        // Checked first, because if the kept sums were not used for these conditions, both sides
        // would come from the lines and the comparison would prove nothing.
        QVERIFY(TShouFeiDanJuChaXun::CongRiHuiZong(Lei(lei), t));
        // The reference side: the same base text, completed so that the lines themselves are
        // summed.
        TChaXunYuJu lines(TShouFeiDanJuChaXun::JiChuWenBen(Lei(lei)));
        TShouFeiDanJuChaXun::GouZaoLieBiao(lines, Lei(lei), t);
        const fb::DataSet expected = lines.ZhiXing(*dm);
        const fb::DataSet got = TShouFeiDanJuChaXun::ChaXun(*dm, Lei(lei), t);
        // The loop below goes by the expected columns, so a surplus column in the result would
        // pass unnoticed without this check.
        QCOMPARE(got.fieldCount(), expected.fieldCount());
        for (int c = 0; c < expected.fieldCount(); ++c) {
            const QByteArray field = expected.fields().at(c).name.toLatin1();
            // Compares whole columns in row order, so a different sort fails as well as a
            // different figure. Amounts are compared at two places.
            QCOMPARE(values(got, field.constData()), values(expected, field.constData()));
        }
    }

    // Typed and chosen values reach the statement only as parameters, and a second run starts
    // from the base text again.
    void conditionsAreBoundAndNeverPileUp()
    {
        for (Lei lei : {Lei::DanJu, Lei::MingXi, Lei::MingXiHuiZong, Lei::DaLeiBieHuiZong, Lei::XiaoLeiBieHuiZong}) {
            TShouFeiDanJuTiaoJian first = day();
            // Every condition is set at once, with a quoted text and a number that are easy to
            // find again in the statement if one of them were pasted in.
            first.fukuanA1 = first.fukuanA2 = first.chuku = QStringLiteral("x' OR 'a'='a");
            first.bingren = first.shoufeiyuan = first.yisheng = first.mlsn = 987654;
            first.jiYao = first.yiBao = 1;
            TChaXunYuJu q(TShouFeiDanJuChaXun::JiChuWenBen(lei));
            TShouFeiDanJuChaXun::GouZao(q, lei, first);
            QVERIFY(!q.WenBen().contains(QStringLiteral("'a'")));
            QVERIFY(!q.WenBen().contains(QStringLiteral("987654")));
            QVERIFY(!q.WenBen().contains(QLatin1Char('!')));
            TShouFeiDanJuTiaoJian second = day();
            second.yiBao = 0;
            // Built on the object that already carries the first conditions; a fresh object with
            // the same second conditions must end up with the same text.
            TShouFeiDanJuChaXun::GouZao(q, lei, second);
            TChaXunYuJu fresh(TShouFeiDanJuChaXun::JiChuWenBen(lei));
            TShouFeiDanJuChaXun::GouZao(fresh, lei, second);
            QCOMPARE(q.WenBen(), fresh.WenBen());
            // The uninsured condition adds text but no parameter, so only the two dates are bound.
            // More than two would mean values left over from the first run.
            QCOMPARE(q.CanShu().size(), 2); // the date pair
            // Runs the statement just to have the server parse and accept it; the rows are covered
            // by the queries test.
            q.ZhiXing(*dm); // the statement is valid
        }
    }

    // ---- the totals of the bill list

    void totals_data()
    {
        QTest::addColumn<TShouFeiDanJuTiaoJian>("t");
        QTest::addColumn<QString>("text");
        // Discount: 50 - 45 on bill 501 and 100 - 90 on bill 502, together 15. Due: 90 from the
        // outside payer and 45 + 20 from the patients, 155. Owed: 20 - 5 - 5 = 10 on bill 502.
        // Figures are padded on the left to eight places.
        QTest::newRow("today") << day()
                               << "总计 2 张收费单,已优惠合计   15.00元。优惠后应收总金额  155.00元（其中三方支付   90.00元，"
                                  "个人支付   65.00元）。个人欠费   10.00元";
        TShouFeiDanJuTiaoJian t = day(-1);
        t.bingren = 1;
        // Bills 501 and 503: discount 5 + 0, due 45 + 10, and both paid in full, so nothing is
        // owed.
        QTest::newRow("two days of one payer")
            << t << "总计 2 张收费单,已优惠合计    5.00元。优惠后应收总金额   55.00元（其中三方支付    0.00元，个人支付   55.00元）。个人欠费    0.00元";
        // A sum over no rows is NULL in SQL; the text must still show 0.00 in every place.
        QTest::newRow("no bill") << day(0, -1)
                                 << "总计 0 张收费单,已优惠合计    0.00元。优惠后应收总金额    0.00元（其中三方支付    0.00元，"
                                    "个人支付    0.00元）。个人欠费    0.00元";
    }
    void totals()
    {
        QFETCH(TShouFeiDanJuTiaoJian, t);
        QFETCH(QString, text);
        QCOMPARE(TShouFeiDanJuChaXun::ZongJiWenBen(TShouFeiDanJuChaXun::ZongJi(*dm, t)), text);
    }

    // ---- the window

    void window()
    {
        // Set up before the window opens, so a box raised while it opens is recorded instead of
        // waiting for a click.
        TMessageBoxRecorder boxes;
        QPointer<TShouFeiDanJuChaXunFrm> w = open<TShouFeiDanJuChaXunFrm>("Action_ShouFeiDanJuChaXun", 10612);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("收费单据查询与纠错维护"));
        QCOMPARE(w->PageControl->count(), 5);
        QCOMPARE(w->Page[0].DateEdit_Dt1->date(), today());
        // Still the bare label: opening the window does not run a query.
        QCOMPARE(w->Page[0].Label_ZongJi->text(), QStringLiteral("总计:"));
        // Greater than 0, not just found: findText returns -1 for a missing entry, and index 0 is
        // not a person.
        QVERIFY(w->ComboBox_ShouFeiYuan[0]->findText(QStringLiteral("王医生 (2)  [中医科]")) > 0);
        QCOMPARE(w->ComboBox_YiSheng[4]->itemText(0), QStringLiteral("(全部)"));

        // Bill 502 was paid from a prepayment, so cash leaves only 501.
        w->ComboBox_FuKuan_A2->setCurrentText(QStringLiteral("现金"));
        QTest::mouseClick(w->Page[0].Button_ChaXun, Qt::LeftButton);
        QCOMPARE(column(w->Page[0].ShuJu(), "SHOUFEIDANJUHAO"), QStringList{"501"});
        w->ComboBox_FuKuan_A2->setCurrentIndex(0);
        // A local filter left from before is cleared by a new query; otherwise "张" would hide bill
        // 502 and the new list would look incomplete.
        w->Page[0].Edit_JieGuoZhongJianSuo->setText(QStringLiteral("张"));
        QTest::mouseClick(w->Page[0].Button_ChaXun, Qt::LeftButton);
        QCOMPARE(column(w->Page[0].ShuJu(), "SHOUFEIDANJUHAO"), (QStringList{"502", "501"}));
        QVERIFY(w->Page[0].Edit_JieGuoZhongJianSuo->text().isEmpty());
        // The total is not there yet when the click returns, so the check waits for it while
        // events are processed.
        QTRY_VERIFY(w->Page[0].Label_ZongJi->text().startsWith(QStringLiteral("总计 2 张收费单,已优惠合计   15.00元")));

        // the local filter matches the name as typed, quotes and % included
        w->Page[0].Edit_JieGuoZhongJianSuo->setText(QStringLiteral("'Brien%"));
        // Matches O'Brien% from the middle of the name. The next filter, "%张", finds nothing,
        // although as a wildcard it would match 张三.
        QCOMPARE(w->Page[0].Grid.proxy->rowCount(), 1);
        w->Page[0].Edit_JieGuoZhongJianSuo->setText(QStringLiteral("%张"));
        QCOMPARE(w->Page[0].Grid.proxy->rowCount(), 0);
        w->Page[0].Edit_JieGuoZhongJianSuo->clear();

        // the line panel follows the current bill while shown; double click hides it again
        w->Page[0].Grid.view->selectRow(1);
        QTest::mouseClick(w->Button3, Qt::LeftButton);
        QVERIFY(w->Rectangle_ShouFeiDanMingXi->isVisible());
        QCOMPARE(column(w->Rectangle_ShouFeiDanMingXi->Grid.model->dataSet(), "MLSN"), (QStringList{"11", "12"}));
        // Moving to bill 502 while the panel is open must reload it without another click.
        w->Page[0].Grid.view->selectRow(0);
        QCOMPARE(column(w->Rectangle_ShouFeiDanMingXi->Grid.model->dataSet(), "MINGXIJILUSN"), (QStringList{"3", "4"}));
        // The signal is emitted directly, so the check does not depend on where the row is drawn.
        emit w->Page[0].Grid.view->doubleClicked(w->Page[0].Grid.proxy->index(0, 0));
        QVERIFY(!w->Rectangle_ShouFeiDanMingXi->isVisible());

        // the chart of a sum: refused before the first run, drawn after it
        w->PageControl->setCurrentIndex(3);
        QTest::mouseClick(w->Button_ShuJuKeShiHua[3], Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("需要先生成查询数据,才能将数据可视化呈现!"));
        QTest::mouseClick(w->Page[3].Button_ChaXun, Qt::LeftButton);
        QTest::mouseClick(w->Button_ShuJuKeShiHua[3], Qt::LeftButton);
        // Looked for under the main window, which is where the chart is attached, not under the
        // query window.
        const auto charts = main->findChildren<TShuJuKeShiHua *>();
        QCOMPARE(charts.size(), 1);
        QCOMPARE(charts.first()->m_Chart->chart()->series().size(), 1);
        charts.first()->close();

        // export of a sum grid
        QTest::mouseClick(w->Page[3].Button_DaoChu, Qt::LeftButton);
        auto *frame = w->findChild<TFrame_ShuJuDaoChu *>(QStringLiteral("Frame_ShuJuDaoChu1"));
        QVERIFY(frame);
        QCOMPARE(frame->Linker(), w->Page[3].Grid.view);
        // Only the opening of the export choice and its link to the right grid are checked; the
        // window is hidden again without exporting.
        frame->window()->hide();
        // The chart refusal is the only box of the whole test; a second one would mean some step
        // above raised a message.
        QCOMPARE(boxes.count(), 1);
    }

    // A list longer than its first screen: the first rows show at once and the rest follows, the
    // same rows as the plain statement; a new query and closing the window end the cursor and its
    // read transaction; an export takes the whole list, not the rows fetched so far.
    void streamsBeyondTheFirstScreen()
    {
        // Has to exceed the model's batch size, or the list would be complete at once and the
        // checks on fetching would fail.
        const int more = 450;
        // One block run by the server adds 450 bills with one line each. They are charged a second
        // apart from 06:00, a quarter of a day, so they lie between bill 501 at midnight and bill
        // 502 at the end of the day.
        dbConnection().executeImmediate(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                           "INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEIDANPICIHAO, BINGRENSN, XM, XB, SHOUFEIYUANSN, "
                           "YISHENGSN, KESHISN, SHOUFEISHIJIAN, FUKUAN_A1, FUKUAN_A2, XJ_A1K1, XJ_A1K2, XJ_A2K1, XJ_A2K2, "
                           "XJ_A2K3, XJ_A2K4, YAOPINCAILIAOCHUKU, SHOUFEIFANGSHI, R_GUID) VALUES (10000 + :I, 10000 + :I, "
                           "1, '张三', '男', 1, 2, 20, DATEADD(:I SECOND TO CAST(CURRENT_DATE AS TIMESTAMP) + 0.25), "
                           "'无第三方支付', '现金', 0, 0, 2, 2, 2, 0, '同步出库', '机动收费', 'g'); "
                           "INSERT INTO G_AE23_A2 (MINGXIJILUSN, SHOUFEIDANJUHAO, MLSN, MC, GG, DW, SL, DJ_K1, DJ_K2, "
                           "YPSFJY) VALUES (10000 + :I, 10000 + :I, 12, '针灸', '', '次', 1, 2, 2, FALSE); "
                           "I = I + 1; END END")
                .arg(more));
        // The expected order comes from a plain statement with the same sort, the bill number
        // deciding between equal times.
        const QStringList expected = column(
            dbQuery("SELECT SHOUFEIDANJUHAO FROM G_AE23_A1 WHERE SHOUFEISHIJIAN >= CURRENT_DATE AND SHOUFEISHIJIAN < "
                    "CURRENT_DATE + 1 ORDER BY SHOUFEISHIJIAN DESC, SHOUFEIDANJUHAO DESC"),
            "SHOUFEIDANJUHAO");
        QCOMPARE(expected.size(), more + 2);
        // Counts the read-only transactions of the program's connection. An open list cursor holds
        // one, so the count shows whether a cursor has been left open.
        const auto readTransactions = [this] {
            return count("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                         "AND MON$READ_ONLY = 1");
        };
        // Taken before the window exists. Later counts are compared with this number, not with 0,
        // so read transactions that are there anyway do not disturb the test.
        const qint64 idle = readTransactions();

        TMessageBoxRecorder boxes;
        QPointer<TShouFeiDanJuChaXunFrm> w = open<TShouFeiDanJuChaXunFrm>("Action_ShouFeiDanJuChaXun", 10612);
        QVERIFY(w);
        TChaXunYe &p = w->Page[0];
        QTest::mouseClick(p.Button_ChaXun, Qt::LeftButton);
        // Checked without waiting: the first batch must be there when the click returns, and the
        // rest is still on its way.
        QCOMPARE(p.ShuJu().rowCount(), fb::DataSetModel::DefaultBatch); // the first screen, at once
        QVERIFY(p.Grid.model->isFetching());
        QCOMPARE(readTransactions(), idle + 1);
        // pressed again while the first list still comes: its cursor ends, one stays
        QTest::mouseClick(p.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(readTransactions(), idle + 1);
        // Rows and total finish independently, so the test waits for both before it looks at
        // either.
        QTRY_VERIFY(!p.Grid.model->isFetching() && p.IsSummarized());
        QCOMPARE(column(p.ShuJu(), "SHOUFEIDANJUHAO"), expected);
        QVERIFY(p.Label_ZongJi->text().startsWith(QStringLiteral("总计 %1 张收费单").arg(more + 2)));
        QCOMPARE(readTransactions(), idle);

        // the export of a list still coming reads the rest first
        QTemporaryDir dir;
        // The directory removes itself and the file at the end of the test, so the size of the
        // file has to be read before that.
        TExcelExportUi ui;
        // Answers the save dialog with a fixed path, because a real dialog would stop the test.
        ui.askSaveFileName = [&](const QString &, const QString &, const QString &, const QString &) {
            return dir.filePath(QStringLiteral("bills.xls"));
        };
        TExcelExport::SetUi(ui);
        QTest::mouseClick(p.Button_ChaXun, Qt::LeftButton);
        // Makes sure the export starts on an incomplete list; with all rows loaded, it would not
        // show that the rest is read first.
        QVERIFY(p.Grid.model->isFetching());
        QString written;
        QVERIFY(TzqkFunPack_Text::ExportGridToExcel(p.Grid.proxy, {0}, written));
        // Taken back at once, since the function set above refers to the local directory and must
        // not be called after this test.
        TExcelExport::SetUi({});
        // The export has filled the model itself, 450 + 2 rows, and the cursor is closed when it
        // returns.
        QCOMPARE(p.ShuJu().rowCount(), more + 2);
        QVERIFY(QFileInfo(written).size() > 0);
        QCOMPARE(readTransactions(), idle);

        // the lines tab alike, beyond its first screen, with the count of all from the server
        TChaXunYe &lines = w->Page[1];
        w->PageControl->setCurrentIndex(1);
        QTest::mouseClick(lines.Button_ChaXun, Qt::LeftButton);
        QTRY_VERIFY(!lines.Grid.model->isFetching() && lines.IsSummarized());
        // One line for each added bill and the four of today from init make 454.
        QCOMPARE(lines.ShuJu().rowCount(), more + 4);
        QCOMPARE(lines.Label_ZongJi->text(), QStringLiteral("共 %1 条明细").arg(more + 4));

        // closing the window mid-stream ends its cursor
        w->PageControl->setCurrentIndex(0);
        QTest::mouseClick(p.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(readTransactions(), idle + 1);
        w->close();
        // The window is deleted some time after close returns. The QPointer turns null then, and
        // the references to its pages must not be used any more.
        QTRY_VERIFY(!w);
        QCOMPARE(readTransactions(), idle);
        QVERIFY(boxes.lastText().isEmpty());
    }

    // ---- the maintenance menu

    void cancelRefusals_data()
    {
        // Each row breaks one rule. The last two have the right, so the refusal must come from the
        // rule itself.
        QTest::addColumn<qint64>("sn");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("standingSettlement");
        QTest::addColumn<QString>("refusal"); // "right": the refusal of 10611
        QTest::newRow("without the right") << qint64(501) << false << false << "right";
        // Bill 503 was charged a millisecond before midnight, yet it is refused at any hour the
        // test runs: the limit goes by calendar days, not by 24 hours.
        QTest::newRow("charged yesterday, limit 1") << qint64(503) << true << false
                                                    << QStringLiteral("收费单已经超过 1 天,不允许撤销处理");
        QTest::newRow("standing insurance settlement")
            << qint64(502) << true << true
            << QStringLiteral("该单据有医保结算，不能撤销该收费单。如果需要撤销，必须先撤销对应的医保结算单,才能撤销该收费单");
    }
    void cancelRefusals()
    {
        QFETCH(qint64, sn);
        QFETCH(bool, granted);
        QFETCH(bool, standingSettlement);
        QFETCH(QString, refusal);
        // Has to come before the cancel, and the settlement row below has to be in place by then
        // as well.
        grantMaintenance(granted);
        if (standingSettlement)
            dbExecute("INSERT INTO G_BA02_A2207A (SETL_ID, SHOUFEIDANJUHAO, SHIFOUCHEXIAO, CHONGZHENG_SHIFOUCHONGZHENG, "
                      "R_GUID, R_LASTMODIFYTIME) VALUES ('S1', 502, FALSE, FALSE, 'g', CURRENT_TIMESTAMP)");
        // Starts from yesterday because bill 503 would otherwise not be in the list.
        TShouFeiDanJuChaXunFrm *w = windowOn(sn, -1);
        TMessageBoxRecorder boxes;
        w->CheXiao();
        // The word "right" is turned into the real warning only here, because its text comes from
        // the security data of the running program.
        QCOMPARE(boxes.lastText(), refusal == QLatin1String("right") ? UserSecurityData().NoPermitWarning(10611) : refusal);
        QCOMPARE(boxes.lastKind(), TMessageBoxKind::Error);
        QVERIFY(boxes.inputs.isEmpty()); // refused before the remark is asked
        // The bill must still be in its table after the refusal.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = %1").arg(sn)), 1);
    }

    void cancelFromTheMenu()
    {
        grantMaintenance(true);
        // The bill was charged today, within the limit of one day, and has no settlement, so
        // nothing but the answers decides.
        TShouFeiDanJuChaXunFrm *w = windowOn(501);
        TMessageBoxRecorder boxes;
        // cancelling the remark, then answering No, changes nothing
        w->CheXiao();
        // The remark is confirmed, but no answer is queued for the question that follows, which
        // the recorder takes as No.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral(" 退药 ")));
        w->CheXiao();
        // The total in the question is the amount after discount, 45.00 for this bill, not the 50
        // before it.
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("确认撤销该收费单据吗?\r\n\r\n收费日期: %1\r\n总金额:    45.00\r\n客户名:张三")
                                                .arg(today().toString(QStringLiteral("yyyy-MM-dd")))));
        // The cancel record is written only after both answers; neither attempt so far may leave
        // one.
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A1T2"), 0);

        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral(" 退药 ")));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        w->CheXiao();
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // Typed with spaces around it, the remark is stored trimmed.
        QCOMPARE(dbQuery("SELECT CHEXIAOBEIZHUXINXI FROM G_AE23_A1T2 WHERE SHOUFEIDANJUHAO = 501").value(0, 0).toString(),
                 QStringLiteral("退药"));
        // The list has been queried again by the time the action returns, and bill 501 is gone;
        // the total follows a little later, hence the wait.
        QCOMPARE(column(w->Page[0].ShuJu(), "SHOUFEIDANJUHAO"), QStringList{"502"});
        QTRY_VERIFY(w->Page[0].Label_ZongJi->text().startsWith(QStringLiteral("总计 1 张收费单")));
    }

    // Issued once: the second attempt finds the bill issued already and moves no stock.
    void extraIssueOnce()
    {
        grantMaintenance(true);
        // Gives item 11 a stock of 10 from one batch. Without it there would be nothing to issue
        // for the 4 pieces on bill 502.
        chargingtest::addBatch(*dm, 101, 11, 10);
        TShouFeiDanJuChaXunFrm *w = windowOn(502);
        TMessageBoxRecorder boxes;
        // No answer is queued, so the question counts as refused and no stock record may appear.
        w->BuChongChuKu(); // answered No
        QCOMPARE(boxes.lastText(), QStringLiteral("确认对该单据进行补充出库吗?"));
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C1"), 0);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        w->BuChongChuKu();
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // 10 in stock less the 4 on the bill leaves 6. The bill's other line, the deleted item 13,
        // does not stop the issue.
        QCOMPARE(count("SELECT KCSL FROM G_3MMX WHERE MLSN = 11"), 6);
        // The current row shows the new stock mode, so the user sees that the bill has been
        // issued.
        QCOMPARE(w->Page[0].Grid.text(w->Page[0].Grid.currentRow(), "YAOPINCAILIAOCHUKU"), QStringLiteral("同步出库"));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        w->BuChongChuKu();
        QCOMPARE(boxes.lastKind(), TMessageBoxKind::Error);
        QVERIFY2(boxes.lastText().contains(QStringLiteral("不能补充出库")), qPrintable(boxes.lastText()));
        // Still one issue record and a stock of 6 after the second try, which is confirmed with
        // Yes and refused all the same.
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C1 WHERE SHOUFEIDANJUHAO = 502"), 1);
        QCOMPARE(count("SELECT KCSL FROM G_3MMX WHERE MLSN = 11"), 6);
        chargingtest::verifyStock(*dm);

        // and not without its right
        grantMaintenance(false);
        // Emptied first, so the last text can only come from the call without the right.
        boxes.clear();
        w->BuChongChuKu();
        QCOMPARE(boxes.lastText(), UserSecurityData().NoPermitWarning(10610));
    }

    void correctFromTheMenu()
    {
        grantMaintenance(true);
        // Replaces the window for choosing an operator. Any other title returns 0, as if nothing
        // had been chosen, so a wrong caller fails the test; the right one gets user 2 and 1 for
        // accepted.
        dbLaunchers().caoZuoYuan = [](QWidget *, const TmyUserSecurityData *, TzqkParam &ps) {
            if (ps.val1.asString() != QStringLiteral("选择纠错后的收费员"))
                return 0;
            ps.val1 = qint64(2);
            return 1;
        };
        TShouFeiDanJuChaXunFrm *w = windowOn(501);
        TMessageBoxRecorder boxes;
        // Answers the payment question with choice 3, which ends up as 微信 on the bill below.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(qint64(3)));
        w->JiuCuo(TShouFeiDanJuChaXunFrm::JiuCuoXiang::GeRenFuKuan);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // Prepayment must not be offered as a corrected method: the list passed to the question
        // does not contain it.
        QVERIFY(!boxes.inputs.last().inivalue.asString().contains(QStringLiteral("预付费抵扣")));
        w->JiuCuo(TShouFeiDanJuChaXunFrm::JiuCuoXiang::ShouFeiYuan);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        const fb::DataSet head = dbQuery("SELECT FUKUAN_A2, SHOUFEIYUANSN FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = 501");
        QCOMPARE(head.value(0, 0).toString(), QStringLiteral("微信"));
        QCOMPARE(head.value(0, 1).toLongLong(), 2);
        // Each correction writes its own log row, so two changes give two rows.
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A1_A1 WHERE SHOUFEIDANJUHAO = 501"), 2);

        // a charge time in the future is refused and nothing is logged
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QDateTime::currentDateTime().addSecs(7200)));
        w->JiuCuo(TShouFeiDanJuChaXunFrm::JiuCuoXiang::ShouFeiShiJian);
        QCOMPARE(boxes.lastKind(), TMessageBoxKind::Error);
        QVERIFY(boxes.lastText().contains(QStringLiteral("纠错后的收费时间不能晚于当前时间")));
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A1_A1"), 2);

        // the doctor of an order's bill is refused before anything is asked
        dbExecute("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, SHOUFEIBIAOZHI, SHOUFEIDANJUHAO, SHIFOUDAIBAN, R_GUID, "
                  "R_LASTMODIFYTIME) VALUES (700, 1, TRUE, 501, FALSE, 'g', CURRENT_TIMESTAMP)");
        // The number of questions so far; it must be the same after the refusal, which shows that
        // nothing was asked.
        const int asked = int(boxes.inputs.size());
        w->JiuCuo(TShouFeiDanJuChaXunFrm::JiuCuoXiang::KeShi);
        QCOMPARE(boxes.lastText(), QStringLiteral("这个收费单是医嘱单收费，开单医生和开单科室必须同医嘱单一致,"
                                                  "这里不能修改开单医生和开单科室"));
        QCOMPARE(int(boxes.inputs.size()), asked);

        // the log window lists both corrections with the names before and after
        QPointer<TShouFeiDanJiuCuoJIeGuoChaXunFrm> log =
            open<TShouFeiDanJiuCuoJIeGuoChaXunFrm>("Action_ShouFeiDanJIuCuoJieGuoChaXun", 10616);
        QVERIFY(log);
        QCOMPARE(log->windowTitle(), QStringLiteral("收费单纠错结果查询"));
        QTest::mouseClick(log->Page.Button_ChaXun, Qt::LeftButton);
        const fb::DataSet &rows = log->Page.ShuJu();
        // Rows come in the order the corrections were made. The new value is filled only for what
        // was changed, so the second row, about the cashier, has an empty payment method.
        QCOMPARE(column(rows, "FUKUAN_A2_2"), (QStringList{"微信", ""}));
        // The cashier before the change is logged on both rows: the first correction left the
        // cashier alone, and the second still started from the administrator.
        QCOMPARE(column(rows, "SHOUFEIYUAN_1"), (QStringList{"系统管理员", "系统管理员"}));
        QCOMPARE(column(rows, "SHOUFEIYUAN_2"), (QStringList{"", "王医生"}));
        QCOMPARE(column(rows, "JIUCUOZHE"), (QStringList{"系统管理员", "系统管理员"}));
        // Both corrections were made by the administrator, so filtering by user 2, who is only the
        // new cashier, must find nothing.
        log->ComboBox_JiuCuoRen->setCurrentIndex(log->ComboBox_JiuCuoRen->findData(qint64(2)));
        QTest::mouseClick(log->Page.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(log->Page.ShuJu().rowCount(), 0);
    }
};

// Runs all test functions in one process with one application object, which is why every test has
// to open and close the program itself.
QTEST_MAIN(TestShouFeiDanChaXun)
#include "tst_shoufeidan_chaxun.moc"
