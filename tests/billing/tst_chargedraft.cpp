// The bill being priced, without a screen: lines added and replaced, quantities, every price
// operation with its refusals, the total cut to cents after every line, the split between the
// outside payer and the patient with the stored shares, and the grouping of an order's lines.
#include "billing/ChargeDraft.h"
#include "clinic/UYiZhuShuXieModel.h"

#include <QtTest>

namespace {

// Checks the rules of a bill on plain values, with no window and no database. Most tests build a
// draft from short text lines, apply one operation and compare the executed prices, the totals or
// the refusal text. An empty refusal means the operation was accepted, and a refused one must
// leave the lines as they were. The data tables give amounts as text and parse them into decimals
// here, so nothing passes through binary floating point; the text must be a valid number, because
// the parse result is dereferenced unchecked.
Decimal D(const QString &t) { return *Decimal::parse(t); }

// "SL x DJ_K1 x DJ_K2[ x special]" lines with ids 1, 2, 3 ... and names 品目1, 品目2 ...
ChargeDraft draftOf(const QStringList &specs)
{
    ChargeDraft d;
    qint64 id = 0;
    for (const QString &s : specs) {
        const QStringList p = s.split('x');
        ChargeLine l;
        l.MINGXIJILUSN = ++id;
        l.MLSN = 100 + id;
        l.MC = QStringLiteral("品目%1").arg(id);
        l.SL = p[0].toLongLong();
        l.DJ_K1 = D(p[1]);
        // Without a third part the executed price is the list price, so "3x3.333" is a line sold
        // at 3.333 with no discount.
        l.DJ_K2 = D(p.value(2, p[1]));
        // A fourth part of whatever text marks the line special: "1x8x5xS" is one piece with list
        // price 8 and special price 5.
        l.SHIFOUTEJIA = p.size() > 3;
        // The line's amount XJ_K2 is not filled in here; the draft works it out from quantity and
        // price, as the 2.5 expected for 2 x 1.25 further down shows.
        d.AppendLine(l);
    }
    return d;
}

QStringList pricesOf(const ChargeDraft &d)
{
    // Three decimals are always written, so the expected lists have to say "5.000" and not "5".
    QStringList out;
    for (const ChargeLine &l : d.Lines())
        out << l.DJ_K2.toString(3);
    return out;
}

T3MLItem item(qint64 mlsn, const char *price)
{
    T3MLItem i;
    i.MLSN = mlsn;
    // The blanks around the name are there on purpose: the counter line made from this item is
    // expected to carry the name without them.
    i.MC = QStringLiteral(" 品目%1 ").arg(mlsn);
    i.DW = QStringLiteral("盒");
    i.LB_3MDLB = QStringLiteral("西药");
    i.DJ_SJ = Decimal::of(price);
    i.DJ_JJ = Decimal::of("1");
    return i;
}

} // namespace

class TestChargeDraft : public QObject {
    Q_OBJECT
private slots:
    void addingAnItemAgainReplacesItsLine()
    {
        ChargeDraft d;
        d.AddCounterLine(item(7, "2.5"), 11, 2, Decimal(), false);
        d.AddCounterLine(item(8, "1.0"), 12, 1, Decimal(), false);
        // Item 7 comes a second time with a new line number and quantity 5. The earlier line goes
        // and the new one is put at the end, so the bill is 1 x 1.0 + 5 x 2.5 = 13.50.
        d.AddCounterLine(item(7, "2.5"), 13, 5, Decimal(), false);
        QCOMPARE(d.size(), 2);
        QCOMPARE(d.Lines()[0].MLSN, qint64(8)); // shown in the order added: the new line is last
        QCOMPARE(d.Lines()[1].MINGXIJILUSN, qint64(13));
        QCOMPARE(d.Lines()[1].SL, qint64(5)); // not 7
        QCOMPARE(d.Lines()[1].MC, QStringLiteral("品目7"));
        QCOMPARE(d.Lines()[1].XJ_K2, D("12.5"));
        // -1 marks a line that comes from no order; an order's line carries the order's number
        // here, and that locks its quantity and keeps it from being removed.
        QCOMPARE(d.Lines()[1].YIZHUJILUSN, qint64(-1));
        QCOMPARE(d.Total(), D("13.50"));

        // a special price of 0 makes a free line marked special; no special price keeps the sale price
        d.AddCounterLine(item(9, "4.0"), 14, 1, Decimal::of("0"), true);
        QVERIFY(d.Lines().last().SHIFOUTEJIA);
        QCOMPARE(d.Lines().last().DJ_K2, D("0"));
        QCOMPARE(d.Lines().last().DJ_K1, D("4"));
        // The last argument is still true, so it is the negative price that makes this an ordinary
        // line. Zero is a real special price; only below zero does it stand for none.
        d.AddCounterLine(item(9, "4.0"), 15, 1, Decimal::of("-1"), true);
        QVERIFY(!d.Lines().last().SHIFOUTEJIA);
        QCOMPARE(d.Lines().last().DJ_K2, D("4"));
    }

    void quantitiesAndRemoval_data()
    {
        QTest::addColumn<bool>("orderLine");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<bool>("changes");
        // Starting from 2 pieces at 1.25, a change to 4 gives an amount of 5; in the refused rows
        // both the 2 and the 2.5 stay.
        QTest::newRow("counter line") << false << false << qint64(4) << true;
        QTest::newRow("zero refused") << false << false << qint64(0) << false;
        QTest::newRow("order line kept") << true << false << qint64(4) << false;
        QTest::newRow("saved bill kept") << false << true << qint64(4) << false;
    }
    void quantitiesAndRemoval()
    {
        QFETCH(bool, orderLine);
        QFETCH(bool, saved);
        QFETCH(qint64, quantity);
        QFETCH(bool, changes);
        ChargeDraft d = draftOf({"2x1.5x1.25"});
        if (orderLine) {
            // Copied by value because Clear empties the list the line comes from. It then goes
            // back in with an order number, which turns it into an order's line.
            ChargeLine l = d.Lines()[0];
            d.Clear();
            l.YIZHUJILUSN = 500;
            d.AppendLine(l);
        }
        if (saved)
            d.SetBillNumber(9);
        QCOMPARE(d.SetQuantity(0, quantity), changes);
        QCOMPARE(d.Lines()[0].SL, changes ? quantity : qint64(2));
        QCOMPARE(d.Lines()[0].DJ_K2, D("1.25")); // the executed price stays
        QCOMPARE(d.Lines()[0].XJ_K2, D(changes ? "5" : "2.5"));
        // Removal depends on the kind of line and on the bill being saved, not on the quantity:
        // after the refused zero the counter line can still be removed.
        QCOMPARE(d.RemoveLine(0), !orderLine && !saved);
        QCOMPARE(ChargeDraft::QuantityRefusal(0, QStringLiteral("甲")), QStringLiteral("输入< 甲 >数量错误,必须大于 0 "));
        QVERIFY(ChargeDraft::QuantityRefusal(1, QStringLiteral("甲")).isEmpty());
    }

    // Three lines: 2 x 10 at list price, a special line 1 x 5 (list 8), 3 x 3.333.
    void priceOperations_data()
    {
        QTest::addColumn<QString>("op");
        // The line the operation is for, counted from 0; -1 stands for the whole bill.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("prices");
        const QStringList unchanged{"10.000", "5.000", "3.333"};
        QTest::newRow("one line at 50%") << "ratio" << 0 << "50" << "" << QStringList{"5.000", "5.000", "3.333"};
        // 80% of 3.333 is 2.6664, kept as 2.666. The special line stays at 5 without a refusal,
        // unlike a typed price or a restore aimed straight at it.
        QTest::newRow("all at 80%, three decimals") << "ratio" << -1 << "80" << ""
                                                   << QStringList{"8.000", "5.000", "2.666"};
        QTest::newRow("ratio skips a special line") << "ratio" << 1 << "50" << "" << unchanged;
        QTest::newRow("typed price to 0.001, halves up") << "typed" << 0 << "1.2345" << ""
                                                         << QStringList{"1.235", "5.000", "3.333"};
        QTest::newRow("typed price 0 accepted") << "typed" << 2 << "0" << "" << QStringList{"10.000", "5.000", "0.000"};
        QTest::newRow("typed negative refused") << "typed" << 0 << "-0.01" << "输入< 品目1 >价格错误,必须大于或等于 0 "
                                                << unchanged;
        QTest::newRow("typed on special refused") << "typed" << 1 << "1" << "< 品目2 > 当前属于特价品目,不能进行折扣操作"
                                                  << unchanged;
        QTest::newRow("restore special refused") << "restore" << 1 << "" << "< 品目2 > 当前属于特价品目,不能进行折扣操作"
                                                 << unchanged;
        // 90% of 3.333 is 2.9997, which becomes 3.000 at three decimals.
        QTest::newRow("member 90%") << "member" << -1 << "90" << "" << QStringList{"9.000", "5.000", "3.000"};
        // The special 5 is set aside, which leaves 20 to spread over a list value of 2 x 10 + 3 x
        // 3.333 = 29.999. The ratio is about 0.66669, so 10 becomes 6.667 and 3.333 becomes 2.222,
        // and the bill comes to 13.334 + 5 + 6.666 = 25.
        QTest::newRow("target total") << "target" << -1 << "25" << "" << QStringList{"6.667", "5.000", "2.222"};
        // The lowest total allowed: nothing is left for the other lines, so they drop to 0. One
        // cent less is refused in the next row.
        QTest::newRow("target equal to the special sum") << "target" << -1 << "5" << ""
                                                         << QStringList{"0.000", "5.000", "0.000"};
        QTest::newRow("target below the special sum")
            << "target" << -1 << "4.99" << "输入错误,因本单含特价品目(不能折扣),所以优惠后的总金额必须大于    5.000元"
            << unchanged;
        QTest::newRow("target negative") << "target" << -1 << "-1" << "输入错误,优惠后的总金额必须大于或等于0" << unchanged;
        QTest::newRow("saved bill: ratio refused") << "saved-ratio" << 0 << "50" << "这个单据已存盘，不允许修改"
                                                   << unchanged;
        QTest::newRow("saved bill: target refused") << "saved-target" << -1 << "20" << "这个单据已存盘，不允许修改"
                                                    << unchanged;
    }
    void priceOperations()
    {
        QFETCH(QString, op);
        QFETCH(int, row);
        QFETCH(QString, arg);
        QFETCH(QString, refusal);
        QFETCH(QStringList, prices);
        ChargeDraft d = draftOf({"2x10", "1x8x5xS", "3x3.333"});
        QString got;
        // The "saved" prefix only gives the draft a bill number before the operation; the branches
        // below go by the end of the name, so both variants run the same call.
        if (op.startsWith("saved"))
            d.SetBillNumber(5);
        if (op.endsWith("ratio"))
            got = d.ApplyRatio(row, arg.toInt());
        else if (op == "typed")
            got = d.SetTypedPrice(row, D(arg));
        else if (op == "restore")
            got = d.RestoreListPrice(row);
        else if (op == "member")
            d.ApplyMemberRatio(D(arg));
        else if (op.endsWith("target"))
            got = d.ApplyTargetTotal(D(arg));
        // The member ratio returns no text, so got is still a null string there, which compares
        // equal to the empty one expected.
        QCOMPARE(got, refusal);
        QCOMPARE(pricesOf(d), prices);
        for (const ChargeLine &l : d.Lines()) // the list price never moves
            QVERIFY(!l.DJ_K1.isZero());
        // restoring brings every line that is not special back to its list price
        d.SetBillNumber(-1);
        // The bill number was put back to -1, so the draft counts as unsaved again. Restoring the
        // whole bill passes over the special line, which stays at 5 and does not return to its
        // list price of 8, whereas naming that line is refused.
        QVERIFY(d.RestoreListPrice(-1).isEmpty());
        QCOMPARE(pricesOf(d), (QStringList{"10.000", "5.000", "3.333"}));
    }

    void targetTotalNeedsAListPrice()
    {
        // The ordinary line has list price 0, so there is no value to take a ratio from, and the
        // special line's 8 does not help. The target of 9 is above the special 5, so the refusal
        // cannot come from that limit.
        ChargeDraft d = draftOf({"2x0", "1x8x5xS"});
        QCOMPARE(d.TargetTotalPrecheck(), QStringLiteral("本张收费单项目原始单价为0,无法按比例整单折扣处理"));
        QCOMPARE(d.ApplyTargetTotal(D("9")), QStringLiteral("本张收费单项目原始单价为0,无法按比例整单折扣处理"));
    }

    void totalIsCutToCentsAfterEveryLine_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("k1");
        QTest::newRow("no lines") << QStringList{} << "0.00" << "0.00";
        // 1.333 becomes 1.33, then 2.663 becomes 2.66, then 3.993 becomes 3.99. Adding everything
        // first would give 3.999 and so 4.00.
        QTest::newRow("3 x 1.333 is 3.99, not 4.00") << QStringList{"1x2x1.333", "1x2x1.333", "1x2x1.333"} << "3.99"
                                                     << "6.00";
        QTest::newRow("0.285 is 0.29") << QStringList{"1x0.285"} << "0.29" << "0.29";
        QTest::newRow("0.10 + 0.20 is 0.30") << QStringList{"1x0.1", "1x0.2"} << "0.30" << "0.30";
        // 7 x 0.145 = 1.015, rounded up to 1.02. Rounding the price to 0.15 before multiplying
        // would give 1.05.
        QTest::newRow("quantity times price") << QStringList{"7x0.145"} << "1.02" << "1.02";
    }
    void totalIsCutToCentsAfterEveryLine()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, total);
        QFETCH(QString, k1);
        const ChargeDraft d = draftOf(lines);
        QCOMPARE(d.Total(), D(total));
        QCOMPARE(d.Totals().K2, D(total)); // the window and the save agree
        QCOMPARE(d.Totals().K1, D(k1));
    }

    void personalPayableMovesTheOutsideShare_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("outside"); // empty: refused
        // The outside payer takes what the patient does not: 10.00 - 4 = 6.00.
        QTest::newRow("part") << "4" << "6.00";
        QTest::newRow("all") << "10" << "0.00";
        // An empty field counts as 0 and leaves the whole bill to the outside payer, while text
        // that is no number is refused.
        QTest::newRow("empty reads 0") << "" << "10.00";
        QTest::newRow("above the total") << "10.01" << "";
        QTest::newRow("negative") << "-1" << "";
        QTest::newRow("not a number") << "abc" << "";
    }
    void personalPayableMovesTheOutsideShare()
    {
        QFETCH(QString, typed);
        QFETCH(QString, outside);
        const std::optional<Decimal> o = ChargeDraft::OutsideFor(D("10.00"), typed);
        QCOMPARE(o.has_value(), !outside.isEmpty());
        if (o)
            QCOMPARE(*o, D(outside));
    }

    void saveChecksAndShares_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("noOutside");
        QTest::addColumn<QString>("outside");
        QTest::addColumn<QString>("payable");
        QTest::addColumn<QString>("paid");
        // Which input is at fault: 0 the outside share, 1 the patient's payable, 2 the amount
        // paid.
        QTest::addColumn<int>("field"); // -1 accepted
        // The two shares of the list total K1, split in the same proportion as the executed total
        // K2: a1k1 for the outside payer and a2k1 for the patient.
        QTest::addColumn<QString>("a1k1");
        QTest::addColumn<QString>("a2k1");
        const QStringList bill{"2x10x5"}; // K1 20.00, K2 10.00
        QTest::newRow("no outside payer, nothing paid: all arrears")
            << bill << true << "" << "" << "" << -1 << "0.00" << "20.00";
        // The typed 7 and 3 are dropped and the patient owes the full 10.00; that is why paying 10
        // is accepted although the typed payable is 3.
        QTest::newRow("no outside payer ignores typed shares") << bill << true << "7" << "3" << "10" << -1 << "0.00"
                                                               << "20.00";
        QTest::newRow("paid above payable") << bill << true << "" << "" << "10.01" << 2 << "" << "";
        QTest::newRow("paid not a number") << bill << true << "" << "" << "1,0" << 2 << "" << "";
        // The outside payer has 4 of 10, so 4/10 of the list total 20 gives 8.00 and the patient's
        // 6/10 gives 12.00.
        QTest::newRow("outside and personal") << bill << false << "4" << "6" << "6" << -1 << "8.00" << "12.00";
        QTest::newRow("outside negative") << bill << false << "-1" << "11" << "0" << 0 << "" << "";
        QTest::newRow("payable not a number") << bill << false << "4" << "x" << "0" << 1 << "" << "";
        // 3 + 6 is 9, not 10. The mismatch is reported at the payable field, though the outside
        // share could equally be the wrong one.
        QTest::newRow("shares do not add up") << bill << false << "3" << "6" << "6" << 1 << "" << "";
        // A third of 10 is 3.33 and two thirds are 6.67, each rounded by itself; here they still
        // add up to 10.00.
        QTest::newRow("thirds are cut per share") << QStringList{"1x10x3"} << false << "1" << "2" << "2" << -1 << "3.33"
                                                  << "6.67";
        QTest::newRow("0.10 + 0.20 equals 0.30") << QStringList{"1x0.3"} << false << "0.10" << "0.20" << "0.2" << -1
                                                 << "0.10" << "0.20";
        // The executed total is 0, so there is no proportion to work out, and the whole list value
        // of 5.00 goes to the patient.
        QTest::newRow("free bill: no division by zero") << QStringList{"1x5x0"} << true << "" << "" << "" << -1 << "0.00"
                                                        << "5.00";
    }
    void saveChecksAndShares()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, noOutside);
        QFETCH(QString, outside);
        QFETCH(QString, payable);
        QFETCH(QString, paid);
        QFETCH(int, field);
        QFETCH(QString, a1k1);
        QFETCH(QString, a2k1);
        const ChargeDraft d = draftOf(lines);
        const ChargeDraft::Check c = d.CheckAmounts(noOutside, outside, payable, paid);
        QCOMPARE(c.field, field);
        QCOMPARE(c.refusal.isEmpty(), field < 0);
        // Refused rows have no shares to compare, and their empty texts could not be parsed by D.
        if (field >= 0)
            return;
        QCOMPARE(c.amounts.A1K1, D(a1k1));
        QCOMPARE(c.amounts.A2K1, D(a2k1));
        QCOMPARE(c.amounts.outside + c.amounts.payable, c.amounts.K2);
    }

    void confirmationShowsArrears()
    {
        ChargeAmounts a;
        a.K2 = D("30.00");
        a.payable = D("30.00");
        // The text does not show the amount paid, only what is still owed: 30.00 - 12.5 = 17.50.
        a.paid = D("12.5");
        QCOMPARE(ChargeDraft::ConfirmText(3, a, QStringLiteral("同步出库")),
                 QStringLiteral("存盘后不允许修改,确认要存盘吗?\r\n收费项目共 3 项\r\n合计共  30.00 元\r\n\r\n"
                                "其中个人应支付  30.00 元\r\n其中个人欠费  17.50 元\r\n\r\n本单药材是否出库: 同步出库"));
    }

    // An order's lines grouped by item, priced by the order's own money rule.
    void orderLinesAreGroupedByItem()
    {
        auto f = [](const char *name, fb::FieldType type = fb::FieldType::String, int scale = 0) {
            fb::Field x;
            x.name = QString::fromLatin1(name);
            x.type = type;
            x.scale = scale;
            return x;
        };
        // The order of these fields is the order in which the rows below give their values; moving
        // one without the other would put values under the wrong names.
        fb::DataSet ds({f("YIZHUJILUSN", fb::FieldType::BigInt), f("MLSN", fb::FieldType::BigInt), f("MC"), f("GG"),
                        f("DW"), f("FENLEI"), f("YONGLIANG", fb::FieldType::Integer),
                        f("PINDU", fb::FieldType::Integer), f("TIANSHU", fb::FieldType::Integer),
                        f("ZUNEIPAIXUHAO", fb::FieldType::BigInt), f("SHIFOUZIBEI", fb::FieldType::Boolean),
                        f("DANJIA_K1", fb::FieldType::Decimal, 4), f("DANJIA_K2", fb::FieldType::Decimal, 4),
                        f("YPSFJY", fb::FieldType::Boolean), f("YBLB"), f("LB_3MDLB")});
        auto add = [&](qint64 mlsn, const char *fenlei, int yl, int pd, int ts, qint64 pos, bool zibei, const char *k1,
                       const char *k2) {
            ds.appendRow({500, mlsn, QStringLiteral("品目%1").arg(mlsn), "", QStringLiteral("盒"), QString::fromUtf8(fenlei),
                          yl, pd, ts, pos, zibei, QVariant::fromValue(Decimal::of(k1)),
                          QVariant::fromValue(Decimal::of(k2)), false, "", QStringLiteral("西药")});
        };
        add(20, "诊疗", 1, 1, 1, 1, false, "30", "30");
        // The price is rounded to 1.235 before it is multiplied, and the quantity is 2 x 1 x 3 =
        // 6.
        add(10, "单药", 2, 1, 3, 2, false, "1.5", "1.2345"); // 2 x 1.235 x 1 x 3 = 7.41
        // The same item in another kind of group still joins the line above: 6 + 1 x 2 x 1 = 8
        // pieces, and 7.41 + 4 = 11.41 in money.
        add(10, "组药", 1, 2, 1, 5, false, "1.5", "2");      // 1 x 2 x 2 x 1 = 4
        add(30, "单药", 1, 1, 1, 0, true, "9", "9");          // self-supplied: never charged
        const QVector<ChargeLine> lines = ChargeDraft::GroupOrderLines(ds);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].MLSN, qint64(10)); // "单药" sorts before "诊疗"
        QCOMPARE(lines[0].SL, qint64(8));
        // The merged line gets one average price, 1.42625 kept at three decimals. The list price
        // is the same in both rows, so it stays at 1.500.
        QCOMPARE(lines[0].DJ_K2, D("1.426"));      // 11.41 / 8
        QCOMPARE(lines[0].DJ_K1, D("1.500"));
        QCOMPARE(lines[0].YIZHUJILUSN, qint64(500));
        QCOMPARE(lines[1].MLSN, qint64(20));
        QCOMPARE(lines[1].DJ_K2, D("30"));
    }
};

QTEST_MAIN(TestChargeDraft)
#include "tst_chargedraft.moc"
