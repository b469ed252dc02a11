// The order being written, without a screen: kinds, duplicates, quantities, amounts and the
// totals text, prices, drag/merge/split/delete, the catalogue filter.
#include "clinic/UYiZhuShuXieModel.h"
#include "data/UMainDataModule_Records_Stock.h"

#include <QtTest>

namespace {

// Builds a catalogue row with a fixed specification, unit and usage, so a test passes in just the
// fields it depends on. The unit 盒 comes back in the expected quantity prompts and delete
// question, so changing it here breaks those comparisons. The price travels as text to keep it an
// exact decimal.
T3MLItem item(qint64 mlsn, const QString &category, const QString &name, const char *price,
              const QString &jsm = QString())
{
    T3MLItem it;
    it.MLSN = mlsn;
    it.LB_3MDLB = category;
    it.MC = name;
    it.GG = QStringLiteral("规格");
    it.DW = QStringLiteral("盒");
    it.DJ_SJ = Decimal::of(price);
    it.JSM = jsm;
    it.YPCFYF1 = QStringLiteral("口服");
    return it;
}

struct Counter {
    qint64 n = 100;
    qint64 operator()() { return ++n; }
};

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table first,
// and the slot of the same name without the suffix then runs once per row. Column types there must
// match the QFETCH types exactly.
class TestYiZhuModel : public QObject {
    Q_OBJECT

    Counter counter;
    // Gives a test an empty order with the id sequence restarted, so no test depends on what ran
    // before it. The lambda captures the fixture, not the local model, so it stays valid after the
    // model is returned by value. Two models alive at once would share this one counter.
    TYiZhuShuXieModel fresh()
    {
        counter = Counter();
        TYiZhuShuXieModel m([this] { return counter(); });
        m.StartNew(1);
        return m;
    }

private slots:
    // The catalogue category and the kind checked on screen decide the order kind together. An
    // empty fenlei means the item is not offered under that kind. A drug checked as 诊疗 becomes a
    // treatment and is asked for per dose, while a consumable there is asked for by plain
    // quantity.
    void kindOfItem_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("checked");
        QTest::addColumn<QString>("fenlei");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("tablet as single drug") << "西药" << "单药" << "单药" << "输入< 药 >总用量,单位< 盒 >";
        QTest::newRow("tablet in a group") << "成药" << "组药" << "组药" << "输入< 药 >组内单次用量,单位< 盒 >";
        QTest::newRow("tablet as treatment") << "西药" << "诊疗" << "诊疗" << "输入< 药 >组内单次用量,单位< 盒 >";
        QTest::newRow("herb in the prescription") << "草药" << "草药" << "草药" << "输入< 药 >单副用量,单位< 盒 >";
        QTest::newRow("herb as treatment") << "草药" << "诊疗" << "诊疗" << "输入< 药 >组内单次用量,单位< 盒 >";
        QTest::newRow("consumable") << "卫材" << "诊疗" << "诊疗" << "输入< 药 >数量,单位< 盒 >";
        QTest::newRow("examination") << "检查" << "检查" << "检查" << "输入< 药 >数量,单位< 盒 >";
        QTest::newRow("laboratory test") << "检验" << "检验" << "检验" << "输入< 药 >数量,单位< 盒 >";
        QTest::newRow("herb not offered as single drug") << "草药" << "单药" << "" << "输入< 药 >数量,单位< 盒 >";
        QTest::newRow("examination not offered as treatment") << "检查" << "诊疗" << "" << "输入< 药 >数量,单位< 盒 >";
    }
    void kindOfItem()
    {
        QFETCH(QString, category);
        QFETCH(QString, checked);
        QFETCH(QString, fenlei);
        QFETCH(QString, prompt);
        QCOMPARE(TYiZhuShuXieModel::KindOfItem(category, checked), fenlei);
        // Rows without a kind skip the prompt comparison, so the prompt text in the two "not
        // offered" rows is not tested.
        if (!fenlei.isEmpty())
            QCOMPARE(TYiZhuShuXieModel::QuantityPrompt(category, checked, "药", "盒"), prompt);
    }

    // A repeat is refused when the same item is already there as a single drug or a herb. Grouped
    // drugs and treatments may repeat, and an item held as a single drug may still be added to a
    // group.
    void duplicateRule_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("refused");
        QTest::newRow("same tablet twice as single drug") << "单药" << "单药" << "西药" << true;
        QTest::newRow("single then grouped") << "单药" << "组药" << "西药" << false;
        QTest::newRow("grouped twice") << "组药" << "组药" << "西药" << false;
        QTest::newRow("herb twice") << "草药" << "草药" << "草药" << true;
        QTest::newRow("treatment twice") << "诊疗" << "诊疗" << "诊疗" << false;
    }
    void duplicateRule()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, category);
        QFETCH(bool, refused);
        TYiZhuShuXieModel m = fresh();
        const T3MLItem it = item(7, category, "阿莫西林", "1.5");
        const qint64 id = m.AppendItem(it, first, 2, Decimal(), false);
        // Starts at -1, which the id source cannot produce, so the later match with id proves that
        // the refusal wrote the id of the line already present.
        qint64 existing = -1;
        const QString text = m.DuplicateRefusal(it, second, &existing);
        QCOMPARE(!text.isEmpty(), refused);
        if (refused) {
            QCOMPARE(text, QStringLiteral("医嘱中已经有< 阿莫西林 >项目,不能重复。你可以修改它或者删除上次录入后再重新录入"));
            QCOMPARE(existing, id);
        }
    }

    void quantityRefusal_data()
    {
        QTest::addColumn<int>("quantity");
        QTest::addColumn<bool>("refused");
        QTest::newRow("zero") << 0 << true;
        QTest::newRow("negative") << -3 << true;
        QTest::newRow("one") << 1 << false;
    }
    void quantityRefusal()
    {
        QFETCH(int, quantity);
        QFETCH(bool, refused);
        const QString t = TYiZhuShuXieModel::QuantityRefusal(quantity, "甘草");
        QCOMPARE(t, refused ? QStringLiteral("输入< 甘草 >数量错误,必须大于 0 ") : QString());
        TYiZhuShuXieModel m = fresh();
        // AppendItem has to enforce the same limit itself: with 0 or -3 no line is added, even
        // though the caller did not ask QuantityRefusal first.
        m.AppendItem(item(1, "草药", "甘草", "1"), "草药", quantity, Decimal(), false);
        QCOMPARE(m.Lines().isEmpty(), refused);
    }

    // The amount is the unit price rounded to three places, then multiplied by dose, times per day
    // and days. So 12.3456 becomes 12.346, and 12.346 x 2 x 3 x 2 = 148.152; rounding at the end
    // instead would give 148.147.
    void lineAmount_data()
    {
        QTest::addColumn<QString>("fenlei");
        QTest::addColumn<int>("yongliang");
        QTest::addColumn<int>("pindu");
        QTest::addColumn<int>("tianshu");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("amount");
        QTest::newRow("price rounded to 3 places first") << "组药" << 2 << 3 << 2 << "12.3456" << "148.152";
        QTest::newRow("half away from zero") << "单药" << 1 << 1 << 1 << "0.0005" << "0.001";
        // For herbs the day count holds the number of packets: 0.6 x 10 x 1 x 7 = 42.
        QTest::newRow("herb per packet x packets") << "草药" << 10 << 1 << 7 << "0.6" << "42";
    }
    void lineAmount()
    {
        QFETCH(QString, fenlei);
        QFETCH(int, yongliang);
        QFETCH(int, pindu);
        QFETCH(int, tianshu);
        QFETCH(QString, price);
        QFETCH(QString, amount);
        TYiZhuHang l;
        l.FENLEI = fenlei;
        l.YONGLIANG = yongliang;
        l.PINDU = pindu;
        l.TIANSHU = tianshu;
        l.DANJIA_K2 = *Decimal::parse(price);
        QCOMPARE(OrderLineAmount(l), *Decimal::parse(amount));
    }

    // An order without lines gives an empty text, not a row of zeros. Self-supplied lines are
    // counted as items but add no money: single drugs show 2 items and 10 x 2 = 20.00, the herb
    // adds 0.6 x 10 = 6.00, and the total is 3 items for 26.00.
    void totalsText()
    {
        TYiZhuShuXieModel m = fresh();
        QCOMPARE(m.TotalsText(), QString());
        const qint64 a = m.AppendItem(item(1, "西药", "片", "10"), "单药", 2, Decimal(), false);
        const qint64 self = m.AppendItem(item(2, "西药", "自备药", "10"), "单药", 1, Decimal(), false);
        m.SetSelfSupplied(self, true);
        m.AppendItem(item(3, "草药", "当归", "0.6"), "草药", 10, Decimal(), false);
        Q_UNUSED(a);
        // The spaces matter: amounts are padded on the left to six characters, so 0.00 takes two
        // spaces and 20.00 takes one.
        QCOMPARE(m.TotalsText(),
                 QStringLiteral("单药2项,小计 20.00元; 组药0项,小计  0.00元; 草药1项,小计  6.00元\r\n"
                                "诊疗0项,小计  0.00元; 检查0项,小计  0.00元; 检验0项,小计  0.00元; "
                                "合计3项,共 26.00元(不计自备)"));
    }

    void selfSuppliedOnlyCountsNothing()
    {
        TYiZhuShuXieModel m = fresh();
        const qint64 id = m.AppendItem(item(1, "诊疗", "针灸", "10"), "诊疗", 1, Decimal(), false);
        m.SetSelfSupplied(id, true);
        QVERIFY(m.TotalsText().endsWith(QStringLiteral("合计1项,共  0.00元(不计自备)")));
    }

    // The last argument of AppendItem asks for a new group. With false the line joins the current
    // group of its kind, which is the one opened last, so T3 lands beside T2 and not beside T1.
    void groups()
    {
        TYiZhuShuXieModel m = fresh();
        const qint64 a = m.AppendItem(item(1, "西药", "A", "1"), "单药", 1, Decimal(), false);
        const qint64 b = m.AppendItem(item(2, "西药", "B", "1"), "单药", 1, Decimal(), false);
        QCOMPARE(m.Line(a)->FENZUDADANHAO, m.Line(b)->FENZUDADANHAO);
        const qint64 z1 = m.AppendItem(item(3, "诊疗", "T1", "1"), "诊疗", 1, Decimal(), false);
        const qint64 z2 = m.AppendItem(item(4, "诊疗", "T2", "1"), "诊疗", 1, Decimal(), true);
        const qint64 z3 = m.AppendItem(item(5, "诊疗", "T3", "1"), "诊疗", 1, Decimal(), false);
        QVERIFY(m.Line(z1)->FENZUDADANHAO != m.Line(z2)->FENZUDADANHAO);
        QCOMPARE(m.Line(z3)->FENZUDADANHAO, m.Line(z2)->FENZUDADANHAO); // joins the new group
        // the herbal header's packets reach every herb
        const qint64 h1 = m.AppendItem(item(6, "草药", "H1", "1"), "草药", 10, Decimal(), false);
        const qint64 h2 = m.AppendItem(item(7, "草药", "H2", "1"), "草药", 5, Decimal(), false);
        // The values are set through the first herb's group and read back from the second, which
        // shows they are copied to the other lines of the group. The 3 passed as times per day is
        // dropped for herbs, so it cannot multiply the amount.
        m.SetGroupValues(m.Line(h1)->FENZUDADANHAO, "水煎服", 3, 7);
        QCOMPARE(m.Line(h2)->TIANSHU, 7);
        QCOMPARE(m.Line(h2)->PINDU, 1); // herbs have no times per day
        QCOMPARE(m.Line(h2)->YONGFA, QStringLiteral("水煎服"));
    }

    // Follows three price sources through the slider, a manual price and the restore. A special
    // price above 0 marks the line and shields it from all three; a special price of 0 leaves an
    // ordinary line at its list price of 2.
    void prices()
    {
        TYiZhuShuXieModel m = fresh();
        const qint64 a = m.AppendItem(item(1, "西药", "A", "1.01"), "单药", 1, Decimal(), false);
        const qint64 sp = m.AppendItem(item(2, "西药", "特价药", "5"), "单药", 2, Decimal::of("3"), false);
        const qint64 zero = m.AppendItem(item(3, "西药", "零特价", "2"), "单药", 1, Decimal::of("0"), false);
        QVERIFY(m.Line(sp)->SHIFOUTEJIA);
        QVERIFY(!m.Line(zero)->SHIFOUTEJIA); // a special price of 0 is none
        m.ApplySlider(33);
        // The slider takes a percentage of the list price and keeps all the decimals here: 1.01 x
        // 0.33 = 0.3333. Rounding to three places is left to the line amount.
        QCOMPARE(m.Line(a)->DANJIA_K2, Decimal::of("0.3333"));
        QCOMPARE(m.Line(sp)->DANJIA_K2, Decimal::of("3"));
        QCOMPARE(m.Line(zero)->DANJIA_K2, Decimal::of("0.66"));
        // a line added after the slider moved is priced at list price
        const qint64 later = m.AppendItem(item(4, "西药", "D", "4"), "单药", 1, Decimal(), false);
        QCOMPARE(m.Line(later)->DANJIA_K2, Decimal::of("4"));
        QCOMPARE(m.SetLinePrice(sp, Decimal::of("1")), QStringLiteral("< 特价药 > 当前属于特价品目,不能进行折扣操作"));
        QCOMPARE(m.SetLinePrice(a, Decimal::of("-1")), QStringLiteral("输入新的价格错误,必须大于或等于0"));
        // An empty text means the price was accepted. A typed price is rounded to three places
        // with halves going up, so 2.0005 is stored as 2.001.
        QCOMPARE(m.SetLinePrice(a, Decimal::of("2.0005")), QString());
        QCOMPARE(m.Line(a)->DANJIA_K2, Decimal::of("2.001"));
        m.RestoreListPrices();
        QCOMPARE(m.Line(a)->DANJIA_K2, Decimal::of("1.01"));
        QCOMPARE(m.Line(sp)->DANJIA_K2, Decimal::of("3"));
    }

    // Unlike the slider, the member ratio stores a price rounded to three places: 10.005 x 0.95 =
    // 9.50475 becomes 9.505.
    void memberPrice()
    {
        TYiZhuShuXieModel m = fresh();
        const qint64 a = m.AppendItem(item(1, "西药", "A", "10.005"), "单药", 1, Decimal(), false);
        m.ApplyMemberRatio(Decimal::of("95"));
        QCOMPARE(m.Line(a)->DANJIA_K2, Decimal::of("9.505"));
    }

    // The order holds 10 x 3 = 30 of ordinary goods and 3 x 2 = 6 at a special price; the
    // self-supplied line stays out of the sum. For a target of 26, the 20 left after the special
    // part is spread over 30, so 10 becomes 6.667. A target of exactly 6 is accepted and brings
    // the ordinary price to 0, while a refused target leaves it at 10.
    void targetTotal_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("newPrice"); // of the ordinary line
        QTest::newRow("negative") << "-1" << "输入错误,优惠后的总金额必须大于或等于0" << "10";
        QTest::newRow("below the special part")
            << "5.99" << "输入错误,因本医嘱含特价品目(不能折扣),所以优惠后的总金额必须大于    6.000元" << "10";
        QTest::newRow("equal to the special part") << "6" << "" << "0";
        QTest::newRow("a third off") << "26" << "" << "6.667";
    }
    void targetTotal()
    {
        QFETCH(QString, target);
        QFETCH(QString, refusal);
        QFETCH(QString, newPrice);
        TYiZhuShuXieModel m = fresh();
        const qint64 a = m.AppendItem(item(1, "西药", "A", "10"), "单药", 3, Decimal(), false);
        const qint64 sp = m.AppendItem(item(2, "西药", "特价", "5"), "单药", 2, Decimal::of("3"), false);
        const qint64 self = m.AppendItem(item(3, "西药", "自备", "10"), "单药", 1, Decimal(), false);
        m.SetSelfSupplied(self, true);
        QCOMPARE(m.ApplyTargetTotal(*Decimal::parse(target)), refusal);
        QCOMPARE(m.Line(a)->DANJIA_K2, *Decimal::parse(newPrice));
        QCOMPARE(m.Line(sp)->DANJIA_K2, Decimal::of("3")); // special price untouched
    }

    // With special lines alone there is no ordinary amount to scale, and the ratio would have zero
    // as its divisor. The precheck and the call itself must both refuse, with the same text.
    void targetTotalOnlySpecial()
    {
        TYiZhuShuXieModel m = fresh();
        m.AppendItem(item(2, "西药", "特价", "5"), "单药", 2, Decimal::of("3"), false);
        QCOMPARE(m.TargetTotalPrecheck(), QStringLiteral("本张医嘱单项目原始单价为0,无法按比例整单折扣处理"));
        QCOMPARE(m.ApplyTargetTotal(Decimal::of("10")), QStringLiteral("本张医嘱单项目原始单价为0,无法按比例整单折扣处理"));
    }

    // Runs as one sequence in which later steps rely on earlier ones: g1 has to join g2's group
    // before it can be split off, and the split is what lets g1 survive when g2's group is
    // deleted.
    void dragMergeSplitDelete()
    {
        TYiZhuShuXieModel m = fresh();
        const qint64 g1 = m.AppendItem(item(1, "西药", "G1", "1"), "组药", 1, Decimal(), false);
        const qint64 g2 = m.AppendItem(item(2, "西药", "G2", "1"), "组药", 1, Decimal(), true);
        m.SetGroupValues(m.Line(g2)->FENZUDADANHAO, "静滴", 2, 3);
        const qint64 t = m.AppendItem(item(3, "诊疗", "T", "1"), "诊疗", 1, Decimal(), false);
        const qint64 d1 = m.AppendItem(item(4, "西药", "D1", "1"), "单药", 1, Decimal(), false);
        const qint64 d2 = m.AppendItem(item(5, "西药", "D2", "1"), "单药", 1, Decimal(), false);
        // other kinds refuse the drop
        QVERIFY(!m.CanDrop(t, d1));
        QVERIFY(!m.Drop(t, d1));
        // single drugs swap places
        const qint64 r1 = m.Line(d1)->ZUNEIPAIXUHAO, r2 = m.Line(d2)->ZUNEIPAIXUHAO;
        QVERIFY(m.Drop(d1, d2));
        QCOMPARE(m.Line(d1)->ZUNEIPAIXUHAO, r2);
        QCOMPARE(m.Line(d2)->ZUNEIPAIXUHAO, r1);
        // a grouped drug dropped on another group joins it, with its values
        QVERIFY(m.Drop(g1, g2));
        QCOMPARE(m.Line(g1)->FENZUDADANHAO, m.Line(g2)->FENZUDADANHAO);
        QCOMPARE(m.Line(g1)->YONGFA, QStringLiteral("静滴"));
        QCOMPARE(m.Line(g1)->PINDU, 2);
        // split makes a new current group
        QCOMPARE(m.Split(g1), QString());
        QVERIFY(m.Line(g1)->FENZUDADANHAO != m.Line(g2)->FENZUDADANHAO);
        // After a split the new group is the current one of its kind, so it is the one GroupOfKind
        // reports.
        QCOMPARE(m.GroupOfKind("组药"), m.Line(g1)->FENZUDADANHAO);
        // delete: the question names the line; a group goes as a whole
        QCOMPARE(m.DeleteQuestion(t), QStringLiteral("确认删除该医嘱项目吗?\r\n名称: T\r\n数量: 1\r\n单位: 盒"));
        m.DeleteGroup(m.Line(g2)->FENZUDADANHAO);
        // Line gives null for an id that is gone, so callers have to check it before reading
        // fields.
        QVERIFY(!m.Line(g2));
        QVERIFY(m.Line(g1));
        m.DeleteLine(t);
        QVERIFY(!m.Line(t));
    }

    void wholeSetLines()
    {
        fb::DataSet ds;
        // appendRow fills cells by position, so the names here and the values in the rows below
        // must keep the same order. The second column is the id later used to look up a line.
        for (const char *f : {"YIZHUJILUSN", "MINGXIJILUSN", "MLSN", "MC", "FENLEI", "YONGLIANG", "PINDU", "TIANSHU",
                              "FENZUDADANHAO", "ZUNEIPAIXUHAO", "SHIFOUZHENGDAN", "DANJIA_K1", "DANJIA_K2"})
        {
            fb::Field field;
            field.name = QString::fromLatin1(f);
            ds.addField(field);
        }
        ds.appendRow({5, 11, 1, "套餐甲", "检查", 1, 3, 9, 50, 1, true, "10", "10"});
        ds.appendRow({5, 12, 2, "套餐乙", "检查", 1, 1, 1, 50, 2, true, "10", "10"});
        ds.appendRow({5, 13, 3, "单项", "检查", 1, 1, 1, 60, 3, false, "10", "10"});
        TYiZhuShuXieModel m = fresh();
        m.LoadLines(ds, false);
        // The stored row says 3 times a day for 9 days, but an examination uses neither, so both
        // are reset on loading and cannot inflate the amount.
        QCOMPARE(m.Line(11)->PINDU, 1); // kinds without times per day read back as 1
        QCOMPARE(m.Line(11)->TIANSHU, 1);
        QCOMPARE(m.Split(11), QStringLiteral("< 套餐甲 >所在的分组是整单,不允许拆散!"));
        QVERIFY(!m.CanDrop(13, 11));
        QVERIFY(!m.CanDrop(11, 13));
        QCOMPARE(m.DeleteQuestion(12), QStringLiteral("将删除这个分组的所有项目,确认删除吗?"));
        // One call removes 11 and 12 together, leaving just the single item 13.
        m.DeleteLine(12);
        QCOMPARE(m.Lines().size(), 1);
    }

    // What is asked of the stock is the full quantity, keyed by line id: 10 per packet x 1 x 7
    // packets = 70. The self-supplied line is left out, since the patient brings it.
    void stockRequest()
    {
        TYiZhuShuXieModel m = fresh();
        const qint64 h = m.AppendItem(item(1, "草药", "当归", "1"), "草药", 10, Decimal(), false);
        m.SetGroupValues(m.Line(h)->FENZUDADANHAO, "", 1, 7);
        const qint64 self = m.AppendItem(item(2, "西药", "自备", "1"), "单药", 1, Decimal(), false);
        m.SetSelfSupplied(self, true);
        const TWuPinChuKuDict d = m.StockRequest();
        QCOMPARE(d.size(), 1);
        QCOMPARE(d.value(h).SL, 70);
    }

    // The filter returns row positions in the snapshot, not catalogue ids, so {0} means the first
    // item appended. Typed text is trimmed and compared without regard to case: " am " finds the
    // code AMXL. An empty text or an empty category set sets no limit.
    void catalogueFilter()
    {
        T3MLSnapshot s;
        s.append(item(1, "西药", "阿莫西林", "1", "AMXL"));
        s.append(item(2, "草药", "Abc草", "1", "ABC"));
        s.append(item(3, "诊疗", "推拿", "1", "TN"));
        T3MLItem sub = item(4, "西药", "布洛芬", "1", "BLF");
        sub.LBSN = 9;
        s.append(sub);
        QCOMPARE(TYiZhuShuXieModel::FilterSnapshot(s, "单药", {}, " am "), QVector<int>({0}));
        QCOMPARE(TYiZhuShuXieModel::FilterSnapshot(s, "草药", {}, "ab"), QVector<int>({1}));
        // Treatment offers drugs and herbs too, in line with kindOfItem, so all four rows come
        // back.
        QCOMPARE(TYiZhuShuXieModel::FilterSnapshot(s, "诊疗", {}, ""), QVector<int>({0, 1, 2, 3}));
        QCOMPARE(TYiZhuShuXieModel::FilterSnapshot(s, "单药", {9}, ""), QVector<int>({3}));
        QCOMPARE(TYiZhuShuXieModel::FilterSnapshot(s, "检查", {}, ""), QVector<int>());
        // what is typed is only compared: filter-language text matches nothing
        QCOMPARE(TYiZhuShuXieModel::FilterSnapshot(s, "单药", {}, "' OR 1=1 --"), QVector<int>());
    }

    // A header click orders the results by that column; equal values keep the snapshot's own
    // order (name, 规格) both ways, so the doctor's list never jumps about.
    void catalogueSort_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QVector<qint64>>("mlsn");
        QTest::newRow("name") << 2 << true << QVector<qint64>{3, 1, 4, 2};
        // The two items at 9.5 keep their snapshot order, 1 before 2.
        QTest::newRow("sale price up, ties in snapshot order") << 7 << true << QVector<qint64>{3, 1, 2, 4};
        // Simply reversing the ascending result would give 4, 2, 1, 3, so the descending order has
        // to keep ties stable on its own. Compared as text, "10" would also sort below "2".
        QTest::newRow("sale price down (10 above 9.5 as numbers), ties in snapshot order") << 7 << false << QVector<qint64>{4, 1, 2, 3};
        QTest::newRow("stock") << 8 << true << QVector<qint64>{2, 4, 3, 1};
        QTest::newRow("id down") << 1 << false << QVector<qint64>{4, 3, 2, 1};
        // Ids 1, 3 and 4 tie here and stay in row order, although their names are B, A and C; ties
        // follow the position in the snapshot and are not sorted again by name.
        QTest::newRow("essential drug") << 11 << false << QVector<qint64>{2, 1, 3, 4};
    }
    void catalogueSort()
    {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        QFETCH(QVector<qint64>, mlsn);
        T3MLSnapshot s;
        const struct {
            qint64 sn;
            const char *name;
            const char *price;
            qint64 stock;
            bool essential;
        } rows[] = {{1, "B", "9.5", 40, false}, {2, "D", "9.5", 0, true}, {3, "A", "2", 30, false},
                    {4, "C", "10", 5, false}};
        for (const auto &r : rows) {
            T3MLItem it = item(r.sn, "西药", QString::fromLatin1(r.name), r.price);
            it.KCSL = r.stock;
            it.YPSFJY = r.essential;
            s.append(it);
        }
        // Sort rearranges this list of row positions in place, so the result is read back through
        // the snapshot to get ids. The starting list must hold valid positions of the rows
        // appended above.
        QVector<int> order = {0, 1, 2, 3};
        s.Sort(order, column, ascending);
        QVector<qint64> got;
        for (int i : order)
            got << s.at(i).MLSN;
        QCOMPARE(got, mlsn);
    }
};

// Supplies main and runs the class. The generated .moc has to be included after it because a
// Q_OBJECT class defined in a .cpp has no header for moc to process.
QTEST_MAIN(TestYiZhuModel)
#include "tst_yizhu_model.moc"
