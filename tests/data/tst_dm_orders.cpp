// Orders and prescriptions: save, granule data, clone, delete with archive, backlog, summary.
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Clinical.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

namespace {

// "MLSN|FENLEI|YONGLIANG|PINDU|TIANSHU|DANJIA_K2|ZIBEI|ZUNEIPAIXUHAO|YONGFA"
_YiZhuMingXiRec line(qint64 id, const QString &text)
{
    // Fields are taken by position. A missing one reads as empty text and so becomes 0, false or
    // an empty usage, but the price must be present and valid because its parse result is
    // dereferenced directly.
    const QStringList f = text.split('|');
    _YiZhuMingXiRec l;
    l.MINGXIJILUSN = id;
    l.MLSN = f.value(0).toLongLong();
    // The blanks around the name are deliberate: item 4 becomes " 药4 " and must be stored as 药4.
    l.MC = QStringLiteral(" 药%1 ").arg(l.MLSN);
    l.FENLEI = f.value(1);
    l.YONGLIANG = f.value(2).toInt();
    l.PINDU = f.value(3).toInt();
    l.TIANSHU = f.value(4).toInt();
    // The list price is the same for each line unless a test overwrites it, so a DANJIA_K2 other
    // than 9.99 counts as an adjusted price.
    l.DANJIA_K1 = Decimal::of("9.99");
    l.DANJIA_K2 = *Decimal::parse(f.value(5));
    l.SHIFOUZIBEI = f.value(6) == "1";
    l.ZUNEIPAIXUHAO = f.value(7).toLongLong();
    l.YONGFA = f.value(8);
    // All lines belong to one group, which leaves ZUNEIPAIXUHAO to decide their order.
    l.FENZUDADANHAO = 1;
    return l;
}

// Numbers the lines from 1000 in list order, so row i can be found again as MINGXIJILUSN 1000 + i.
// Each call starts at 1000 again, and repeated saves of an order reuse these numbers.
TYiZhuMingXiList lines(const QStringList &rows)
{
    TYiZhuMingXiList out;
    for (int i = 0; i < rows.size(); ++i)
        out.append(line(1000 + i, rows[i]));
    return out;
}

} // namespace

// Runs the order methods of the data module against a database that init creates anew for each
// test and data row, with one patient, four catalogue items and two users. Tests store an order
// through save() or the writer's MenZhenYiZhu_CunPan, set states such as "charged" with SQL, call
// the method in question and read the tables back. Refusals are checked twice, by the result and
// by the rows that must not have changed.
class TestOrders : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Declared after db, so it is destroyed first even if cleanup did not run.
    std::unique_ptr<TMyDataModule> dm;
    // The two users live as long as the fixture. init sets their numbers and departments again but
    // does not take away rights that a test appended, so tests that depend on an exact set of
    // rights build their own user.
    TmyUserSecurityData doctor;
    TmyUserSecurityData colleague;

    // Reads the first column of the first row as a number, so it also serves to fetch a single id.
    // The query must return at least one row.
    qint64 count(const QString &sql, const fb::Params &p = {}) { return dm->Query(sql, p).value(0, 0).toLongLong(); }
    // Saves as the doctor, with writer 10 and patient 1 fixed. Diagnosis and code carry blanks on
    // purpose, to show that they are trimmed.
    bool save(qint64 sn, const TYiZhuMingXiList &l, const QString &instructions = QStringLiteral("饭后服用"))
    {
        return dm->MenZhenYiZhu_ZengJiaHuoFuGai(doctor, sn, 10, 1, QDateTime(QDate(2026, 3, 2), QTime(10, 0)),
                                                instructions, " 感冒 ", " J00 ", "普通处方", false, l);
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        doctor.UserSN = 10;
        doctor.UserDeptSN = 3;
        // the lines below carry executed prices other than their list prices
        doctor.AppendRightItem(10910, {10910, QStringLiteral("医嘱书写时调整价格"), true});
        // The colleague does not get this right here; the delete tests add what they need.
        doctor.AppendRightItem(10920, {10920, QStringLiteral("医嘱-删除本人书写"), true});
        doctor.AppendRightItem(Right::OrderWriting, {Right::OrderWriting, QuanXianMingCheng(Right::OrderWriting), true});
        colleague.UserSN = 11;
        colleague.UserDeptSN = 4;
        colleague.AppendRightItem(10910, {10910, QStringLiteral("医嘱书写时调整价格"), true});
        colleague.AppendRightItem(Right::OrderWriting, {Right::OrderWriting, QuanXianMingCheng(Right::OrderWriting), true});
        // The patient whose number 1 is used by the saves.
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003) VALUES (1, '张三')");
        // The two herbs differ in sale price, YPSFJY and YBLB, so the clone and load tests can
        // tell catalogue values from the values stored with an order.
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED, YPSFJY, YBLB) VALUES"
                    " (1, '草药', '当归', '片', 'g', 0.6, FALSE, TRUE, '甲')");
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED, YPSFJY, YBLB) VALUES"
                    " (2, '草药', '黄芪', '片', 'g', 1.2, FALSE, FALSE, '乙')");
        // The locked item stands for one withdrawn from sale: cloning drops it, and loading keeps
        // it only on request.
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED) VALUES"
                    " (3, '草药', '甘草', '片', 'g', 0.3, TRUE)");
        // The one item that is not a herb. It must stay out of the granule figures.
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED) VALUES"
                    " (4, '西药', '阿莫西林', '0.25g*24', '盒', 15.5, FALSE)");
    }
    void cleanup()
    {
        // The data module lets go of its connection before the database is removed.
        dm.reset();
        db.reset();
    }

    // Saves order 50 three times, with three lines, with one and with none. Each save replaces the
    // line set as a whole and rewrites the single header.
    void saveReplacesAllLines()
    {
        // Taken from the database server, so the later comparison does not depend on the clock of
        // the test machine.
        const QDateTime before = dm->DBExecProc_GetDBServerDateTime();
        QVERIFY(save(50, lines({"4|单药|1|3|5|15.5|0|1|口服", "1|草药|10|1|7|0.6|0|2|水煎", "2|草药|15|1|7|1.2|0|3|水煎"})));
        fb::DataSet h = dm->Query("SELECT LINCHUANGZHENDUAN, ICDBIANMA, KESHISN, SHOUFEIBIAOZHI, SHOUFEIDANJUHAO,"
                                  " JC_SHENQINGDAN_BINGSHIZHAIYAO FROM G_YIZHU_A1 WHERE YIZHUJILUSN = 50");
        QCOMPARE(h.value(0, "LINCHUANGZHENDUAN").toString(), QStringLiteral("感冒"));
        QCOMPARE(h.value(0, "ICDBIANMA").toString(), QStringLiteral("J00"));
        // The department comes from the user who saves, not from an argument.
        QCOMPARE(h.value(0, "KESHISN").toLongLong(), 3);
        QCOMPARE(h.value(0, "SHOUFEIBIAOZHI").toBool(), false);
        // -1 stands for "no receipt"; the clone test expects the same value.
        QCOMPARE(h.value(0, "SHOUFEIDANJUHAO").toLongLong(), -1);
        QVERIFY(h.isNull(0, h.fieldIndex("JC_SHENQINGDAN_BINGSHIZHAIYAO")));
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A2 WHERE YIZHUJILUSN = 50"), 3);
        QCOMPARE(dm->Query("SELECT MC FROM G_YIZHU_A2 WHERE MINGXIJILUSN = 1000").value(0, 0).toString(),
                 QStringLiteral("药4"));
        QCOMPARE(dm->Query("SELECT DANJIA_K2 FROM G_YIZHU_A2 WHERE MINGXIJILUSN = 1000").value(0, 0).value<Decimal>(),
                 Decimal::of("15.5"));
        // Saving also stamps the patient's latest visit.
        QVERIFY(dm->Query("SELECT ZUIJINJIUZHENSHIJIAN FROM G_JCXXB").value(0, 0).toDateTime() >= before);

        TYiZhuMingXiList one{line(2000, "1|草药|12|1|5|0.6|0|1|冲服")};
        // Differs from the 4 set in init, to show that a repeated save takes the department the
        // user has now.
        colleague.UserDeptSN = 8;
        // This method takes the writer as an argument and lets the colleague replace the doctor's
        // order, unlike MenZhenYiZhu_CunPan, which refuses that.
        QVERIFY(dm->MenZhenYiZhu_ZengJiaHuoFuGai(colleague, 50, 11, 1, QDateTime(QDate(2026, 3, 3), QTime(8, 0)),
                                                 "  多喝水  ", "感冒", "", " 急诊处方 ", false, one));
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A2 WHERE YIZHUJILUSN = 50"), 1);
        QCOMPARE(count("SELECT MINGXIJILUSN FROM G_YIZHU_A2 WHERE YIZHUJILUSN = 50"), 2000);
        h = dm->Query("SELECT YONGYAOYIZHU, YONGYAOLEIXING, YIZHUZHESN, KESHISN FROM G_YIZHU_A1");
        QCOMPARE(h.value(0, 0).toString(), QStringLiteral("  多喝水")); // only trailing blanks go
        // The prescription type is stored exactly as given, blanks included.
        QCOMPARE(h.value(0, 1).toString(), QStringLiteral(" 急诊处方 "));
        QCOMPARE(h.value(0, 2).toLongLong(), 11);
        QCOMPARE(h.value(0, 3).toLongLong(), 8);

        // An empty list is a valid save: the lines go and the header stays.
        QVERIFY(save(50, {}));
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A2"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A1"), 1);
    }

    // Covers the two ways an order can be out of reach while somebody still has it open for
    // editing.
    void chargedOrArchivedOrdersAreNotSaved_data()
    {
        QTest::addColumn<bool>("archived");
        QTest::newRow("charged meanwhile") << false;
        QTest::newRow("deleted before") << true;
    }
    void chargedOrArchivedOrdersAreNotSaved()
    {
        QFETCH(bool, archived);
        QVERIFY(save(50, lines({"4|单药|1|3|5|15.5|0|1|口服"})));
        if (archived)
            QVERIFY(dm->MenZhenYiZhu_ShanChu(doctor, 50, "x"));
        else
            dm->Execute("UPDATE G_YIZHU_A1 SET SHOUFEIBIAOZHI = TRUE, SHOUFEIDANJUHAO = 77");
        // Must change neither lines nor header. An order that was deleted must not come back to
        // life through a late save either.
        QVERIFY(!save(50, lines({"1|草药|10|1|7|0.6|0|2|水煎", "2|草药|15|1|7|1.2|0|3|水煎"}), "改了"));
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A2"), archived ? 0 : 1);
        // The line that is left has to be the original one, item 4, not one of the two herbs just
        // offered.
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A2 WHERE MLSN = 4"), archived ? 0 : 1);
        if (!archived)
            QCOMPARE(dm->Query("SELECT YONGYAOYIZHU FROM G_YIZHU_A1").value(0, 0).toString(), QStringLiteral("饭后服用"));
    }

    // Saving an order derives the granule columns from its herb lines that are not self-supplied.
    // The dose price is the sum of YONGLIANG x PINDU x DANJIA_K2, and the lines are numbered by
    // in-group order.
    void granuleData_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("dosePrice"); // empty: NULL
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("doses");
        QTest::addColumn<QString>("usage");
        QTest::addColumn<QList<int>>("numbers"); // PEIYAO_KELI_XUHAO per line, 0 = NULL
        // 10 x 1 x 0.5 + 10 x 1 x 1.0 + 5 x 1 x 2.0 = 25. Doses and usage, 6 and 冲服, are those of
        // the third line, the last in the group.
        QTest::newRow("three herbs") << QStringList{"1|草药|10|1|7|0.5|0|1|水煎", "2|草药|10|1|7|1.0|0|2|水煎",
                                                    "1|草药|5|1|6|2.0|0|3|冲服"}
                                     << "25" << 3 << 6 << "冲服" << QList<int>{1, 2, 3};
        // 10 x 2 x 0.5 + 10 x 1 x 1.0 = 20, so the frequency counts. In-group number 9 comes after
        // 4, which gives the first line number 2 and makes its usage 水煎 the one stored.
        QTest::newRow("numbered by in-group order") << QStringList{"1|草药|10|2|7|0.5|0|9|水煎", "2|草药|10|1|7|1.0|0|4|冲服"}
                                                    << "20" << 2 << 7 << "水煎" << QList<int>{2, 1};
        // Just the third line counts: 3 x 1 x 1.0 = 3. It gets number 1, because lines left out do
        // not use up a number.
        QTest::newRow("self-supplied and other kinds left out")
            << QStringList{"1|草药|10|1|7|0.5|1|1|水煎", "4|单药|1|3|5|15.5|0|2|口服", "2|草药|3|1|7|1.0|0|3|水煎"}
            << "3" << 1 << 7 << "水煎" << QList<int>{0, 0, 1};
        // Without a line that counts the columns are NULL, not zero.
        QTest::newRow("all herbs self-supplied") << QStringList{"1|草药|10|1|7|0.5|1|1|水煎"} << QString() << 0 << 0
                                                 << QString() << QList<int>{0};
        QTest::newRow("no herbs") << QStringList{"4|单药|1|3|5|15.5|0|1|口服"} << QString() << 0 << 0 << QString()
                                  << QList<int>{0};
    }
    void granuleData()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, dosePrice);
        QFETCH(int, items);
        QFETCH(int, doses);
        QFETCH(QString, usage);
        QFETCH(QList<int>, numbers);
        // saved twice: the second save must recompute, not add to the first
        QVERIFY(save(50, lines({"1|草药|99|1|1|9|0|1|x"})));
        // This list reuses line number 1000 and must leave nothing of the first save's 99 x 9 in
        // the totals.
        QVERIFY(save(50, lines(rows)));
        const fb::DataSet h = dm->Query("SELECT PEIYAO_KELI_DANJIJIAGE, PEIYAO_KELI_XIANGMUSHULIANG, PEIYAO_KELI_FUSHU,"
                                        " PEIYAO_KELI_YONGFA, PEIYAO_KELI_DAISHU FROM G_YIZHU_A1");
        // An empty expected price stands for the whole set: all five columns must be NULL
        // together.
        if (dosePrice.isEmpty()) {
            for (int c = 0; c < 5; ++c)
                QVERIFY(h.isNull(0, c));
        } else {
            QCOMPARE(h.value(0, 0).value<Decimal>(), *Decimal::parse(dosePrice));
            QCOMPARE(h.value(0, 1).toInt(), items);
            QCOMPARE(h.value(0, 2).toInt(), doses);
            QCOMPARE(h.value(0, 3).toString(), usage);
            QCOMPARE(h.value(0, 4).toInt(), 1);
        }
        for (int i = 0; i < numbers.size(); ++i) {
            const fb::DataSet l = dm->Query("SELECT PEIYAO_KELI_XUHAO FROM G_YIZHU_A2 WHERE MINGXIJILUSN = :I", {{"I", 1000 + i}});
            // NULL is turned into 0 to match the way the expected numbers are written.
            QCOMPARE(l.isNull(0, 0) ? 0 : l.value(0, 0).toInt(), numbers[i]);
        }
    }

    // The flag decides where the copy's prices come from: both from the source lines, or both from
    // the catalogue's sale price.
    void clone_data()
    {
        QTest::addColumn<bool>("originalPrices");
        QTest::newRow("original prices") << true;
        QTest::newRow("current sale prices") << false;
    }
    void clone()
    {
        QFETCH(bool, originalPrices);
        // stored in another order than their in-group order, which the copies keep
        QVERIFY(save(50, lines({"2|草药|15|1|7|1.1|0|3|水煎", "3|草药|6|1|7|0.2|0|2|水煎", "1|草药|10|1|7|0.5|0|1|水煎"})));
        // Gives the source a charge, a backlog mark and a history summary. The copy must start
        // without the first two and carry the third over.
        dm->Execute("UPDATE G_YIZHU_A1 SET SHOUFEIBIAOZHI = TRUE, SHOUFEIDANJUHAO = 77, SHIFOUDAIBAN = TRUE,"
                    " JC_SHENQINGDAN_BINGSHIZHAIYAO = '既往体健'");
        // Copies order 50 to the new number 60 for patient 1, with the colleague as the writer.
        QVERIFY(dm->MenZhenYiZhu_KeLong(colleague, 50, 60, 1, originalPrices));
        const fb::DataSet l = dm->Query("SELECT MLSN, DANJIA_K1, DANJIA_K2, YPSFJY, YBLB, MINGXIJILUSN, ZUNEIPAIXUHAO"
                                        " FROM G_YIZHU_A2 WHERE YIZHUJILUSN = 60 ORDER BY ZUNEIPAIXUHAO");
        QCOMPARE(l.rowCount(), 2); // the withdrawn 甘草 is left out
        QCOMPARE(l.value(0, "MLSN").toLongLong(), 1); // the source order is kept
        QCOMPARE(l.value(1, "MLSN").toLongLong(), 2);
        // The list price follows the flag too: 9.99 from the source line, or the sale price 1.2
        // for both columns.
        QCOMPARE(l.value(1, "DANJIA_K1").value<Decimal>(), originalPrices ? Decimal::of("9.99") : Decimal::of("1.2"));
        QCOMPARE(l.value(1, "DANJIA_K2").value<Decimal>(), originalPrices ? Decimal::of("1.1") : Decimal::of("1.2"));
        QCOMPARE(l.value(0, "DANJIA_K2").value<Decimal>(), originalPrices ? Decimal::of("0.5") : Decimal::of("0.6"));
        // line() sets neither this flag nor the class, so the values of item 1 must have been
        // filled in from the catalogue.
        QCOMPARE(l.value(0, "YPSFJY").toBool(), true); // from the catalogue
        QCOMPARE(l.value(0, "YBLB").toString(), QStringLiteral("甲"));
        QVERIFY(l.value(0, "MINGXIJILUSN").toLongLong() >= 1 && l.value(0, "MINGXIJILUSN").toLongLong() != 1000);
        const fb::DataSet h = dm->Query("SELECT YIZHUZHESN, SHOUFEIBIAOZHI, SHOUFEIDANJUHAO, SHIFOUDAIBAN,"
                                        " JC_SHENQINGDAN_BINGSHIZHAIYAO, KESHISN FROM G_YIZHU_A1 WHERE YIZHUJILUSN = 60");
        QCOMPARE(h.value(0, 0).toLongLong(), 11);
        QCOMPARE(h.value(0, 1).toBool(), false);
        QCOMPARE(h.value(0, 2).toLongLong(), -1);
        QCOMPARE(h.value(0, 3).toBool(), false);
        QCOMPARE(h.value(0, 4).toString(), QStringLiteral("既往体健"));
        // The writer becomes the colleague, but the department stays that of the source order: 3,
        // not the colleague's 4.
        QCOMPARE(h.value(0, 5).toLongLong(), 3);
        // A source that does not exist gives false and leaves no lines under the new number.
        QVERIFY(!dm->MenZhenYiZhu_KeLong(colleague, 999, 61, 1, true));
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A2 WHERE YIZHUJILUSN = 61"), 0);
    }

    // Deleting moves the header to G_YIZHU_A1T2 and the lines to G_YIZHU_A2T2, and closes the
    // backlog item that belongs to the order.
    void deleteArchivesHeaderAndLines()
    {
        QVERIFY(save(50, lines({"4|单药|1|3|5|15.5|0|1|口服", "1|草药|10|1|7|0.6|0|2|水煎"})));
        QVERIFY(dm->MenZhenYiZhu_SheZhiDaiBanZhuangTai(doctor, 50));
        // The item is tied to the order by its type and by GUANLIANDANJUHAO 50, which is how the
        // delete has to find it.
        dm->Execute("INSERT INTO G_DAIBAN_A1 (DANJUHAO, LEIXING, GUANLIANDANJUHAO, FASONGZHESN, JIESHOUZHESN)"
                    " VALUES (500, '门诊医嘱', 50, 10, 11)");
        // Remembered to show that the archived header is the same record and not a new one.
        const QString guid = dm->Query("SELECT R_GUID FROM G_YIZHU_A1").value(0, 0).toString();
        // The order was written by the doctor, so the right that applies is the one for other
        // people's orders.
        colleague.AppendRightItem(10930, {10930, QStringLiteral("医嘱-删除他人书写"), true});
        QVERIFY(dm->MenZhenYiZhu_ShanChu(colleague, 50, " 开错了 "));
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A1"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A2"), 0);
        const fb::DataSet t = dm->Query("SELECT CHEXIAOSHIJIAN, CHEXIAOZHESN, CHEXIAOBEIZHUXINXI, R_GUID FROM G_YIZHU_A1T2");
        QCOMPARE(t.rowCount(), 1);
        QVERIFY(t.value(0, 0).toDateTime().isValid());
        QCOMPARE(t.value(0, 1).toLongLong(), 11);
        // The reason is archived as typed, without trimming.
        QCOMPARE(t.value(0, 2).toString(), QStringLiteral(" 开错了 "));
        QCOMPARE(t.value(0, 3).toString(), guid);
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A2T2 WHERE YIZHUJILUSN = 50"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM G_DAIBAN_A1"), 0);
        // The open item is not simply lost: it ends up in G_DAIBAN_A2, marked as deleted.
        QCOMPARE(count("SELECT COUNT(*) FROM G_DAIBAN_A2 WHERE SHIFOUSHANCHU"), 1);
    }

    // A charged order is refused with an OperationError that carries the text for the user, not
    // with a false result.
    void deletingAChargedOrderRaises()
    {
        QVERIFY(save(50, lines({"4|单药|1|3|5|15.5|0|1|口服"})));
        dm->Execute("UPDATE G_YIZHU_A1 SET SHOUFEIBIAOZHI = TRUE");
        try {
            dm->MenZhenYiZhu_ShanChu(doctor, 50, "x");
            QFAIL("no error");
        } catch (const OperationError &e) {
            QCOMPARE(e.text(), QStringLiteral("当前门诊医嘱已经收费，不能删除。如果需要删除，请先退费后再删除!"));
        }
        // No partial move may remain: both archive tables are empty and the line is still in
        // place.
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A1T2"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A2T2"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A2"), 1);
    }

    // Right 10920 covers the user's own orders and 10930 those of others. Neither includes the
    // other, which the two refused rows show.
    void deleteChecksTheWritersRight_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("own order with 10920") << true << 10920 << true;
        QTest::newRow("own order with only 10930") << true << 10930 << false;
        QTest::newRow("colleague's order with 10930") << false << 10930 << true;
        QTest::newRow("colleague's order with only 10920") << false << 10920 << false;
    }
    void deleteChecksTheWritersRight()
    {
        QFETCH(bool, own);
        QFETCH(int, right);
        QFETCH(bool, deleted);
        QVERIFY(save(50, lines({"4|单药|1|3|5|15.5|0|1|口服"})));
        TmyUserSecurityData u;
        // The order is written by the doctor in each row, so the number chosen here makes it the
        // user's own or a colleague's.
        u.UserSN = own ? doctor.UserSN : colleague.UserSN;
        // Enforcement is switched on explicitly, and the user holds no right but the one from the
        // data row.
        u.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        u.AppendRightItem(right, {right, QString::number(right), true});
        QString refusal;
        try {
            QVERIFY(dm->MenZhenYiZhu_ShanChu(u, 50, QString()));
        } catch (const OperationError &e) {
            refusal = e.text();
        }
        QCOMPARE(refusal.isEmpty(), deleted);
        // The refusal must name the right that was missing, which depends on who wrote the order.
        if (!deleted)
            QCOMPARE(refusal, u.NoPermitWarning(own ? 10920 : 10930));
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A1"), deleted ? 0 : 1);
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A1T2"), deleted ? 1 : 0);
    }

    // MenZhenYiZhu_CunPan has no writer argument: the saving user is the writer, and an existing
    // order can be saved again by that user alone. It reports a refusal with false and
    // LastErrorText instead of an exception.
    void writerSaveRefusesAColleaguesOrder()
    {
        const TYiZhuMingXiList l = lines({"4|单药|1|1|1|9.99|0|1|"});
        QVERIFY(dm->MenZhenYiZhu_CunPan(doctor, 904, 1, QDateTime(QDate(2026, 3, 2), QTime(9, 0)), "", "感冒", "",
                                        "普通处方", false, "", l));
        // The empty list would have removed the line if this save had gone through, so the line
        // count below proves the refusal.
        QVERIFY(!dm->MenZhenYiZhu_CunPan(colleague, 904, 1, QDateTime(QDate(2026, 3, 2), QTime(9, 0)), "", "改了",
                                         "", "普通处方", false, "", {}));
        QCOMPARE(dm->LastErrorText(), QStringLiteral("该医嘱是他人开具,你不能更改!"));
        QCOMPARE(count("SELECT YIZHUZHESN FROM G_YIZHU_A1 WHERE YIZHUJILUSN = 904"), 10);
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A2 WHERE YIZHUJILUSN = 904"), 1);
    }

    // An order can be pushed by its own writer and while it is uncharged; both conditions are
    // tested separately.
    void pushToBacklog_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("charged");
        QTest::addColumn<bool>("pushed");
        QTest::newRow("own uncharged order") << true << false << true;
        QTest::newRow("another doctor's order") << false << false << false;
        QTest::newRow("charged") << true << true << false;
    }
    void pushToBacklog()
    {
        QFETCH(bool, own);
        QFETCH(bool, charged);
        QFETCH(bool, pushed);
        // A header is enough here, so the order has no lines.
        QVERIFY(save(50, {}));
        if (charged)
            dm->Execute("UPDATE G_YIZHU_A1 SET SHOUFEIBIAOZHI = TRUE");
        QCOMPARE(dm->MenZhenYiZhu_SheZhiDaiBanZhuangTai(own ? doctor : colleague, 50), pushed);
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE SHIFOUDAIBAN"), pushed ? 1 : 0);
        // The order already carries the mark, so a second push is refused and must not look like a
        // success.
        if (pushed)
            QVERIFY(!dm->MenZhenYiZhu_SheZhiDaiBanZhuangTai(doctor, 50));
    }

    // ---- the order writer's save, load and price guard

    void writerSaveTwiceWithBacklogPushesOneItem()
    {
        // The flag true asks for the push together with the save. Unlike a repeated direct push, a
        // repeated save must succeed and still leave one backlog item.
        TYiZhuMingXiList l = lines({"1|草药|10|1|7|0.6|0|1|"});
        for (int i = 0; i < 2; ++i)
            QVERIFY2(dm->MenZhenYiZhu_CunPan(doctor, 900, 1, QDateTime(QDate(2026, 3, 2), QTime(9, 0)), "", "感冒", "",
                                             "普通处方", true, "姓名:张三  性别:男  医嘱书写", l),
                     qPrintable(dm->LastErrorText()));
        QCOMPARE(count("SELECT COUNT(*) FROM G_DAIBAN_A1 WHERE GUANLIANDANJUHAO = 900 AND LEIXING = '门诊医嘱'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE YIZHUJILUSN = 900 AND SHIFOUDAIBAN"), 1);
        // The item goes from the doctor to the doctor: sender and recipient are both 10.
        QCOMPARE(count("SELECT COUNT(*) FROM G_DAIBAN_A1 WHERE JIESHOUZHESN = 10 AND FASONGZHESN = 10"), 1);
    }

    void writerSaveFailsWholeWhenThePushFails()
    {
        // a backlog item the database refuses (summary too long for its column) undoes the save
        const QString huge(5000, QChar('x'));
        QVERIFY(!dm->MenZhenYiZhu_CunPan(doctor, 901, 1, QDateTime(QDate(2026, 3, 2), QTime(9, 0)), "", "", "",
                                         "普通处方", true, huge, lines({"4|单药|1|1|1|9.99|0|1|"})));
        // Order 901 did not exist before, so a single header here would mean that the save was
        // kept without its push.
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE YIZHUJILUSN = 901"), 0);
    }

    // The executed price DANJIA_K2 is measured against the line's own list price, 9.99. A lower
    // one needs right 10910, while a line marked as special must carry the running special price.
    void executedPriceIsGuarded_data()
    {
        QTest::addColumn<bool>("rightsOn");
        QTest::addColumn<bool>("holdsRight");
        QTest::addColumn<QString>("k2");
        QTest::addColumn<bool>("tejia");
        QTest::addColumn<bool>("saved");
        QTest::newRow("list price needs no right") << true << false << "9.99" << false << true;
        QTest::newRow("discount without the right") << true << false << "5" << false << false;
        QTest::newRow("discount with the right") << true << true << "5" << false << true;
        QTest::newRow("special price matches") << true << false << "7.5" << true << true;
        // Even the right to adjust prices does not help when the line claims a special price of
        // 7.5 and carries 1.
        QTest::newRow("special mark on another price") << true << true << "1" << true << false;
        // Refused although the right is held, so this limit does not depend on rights.
        QTest::newRow("negative price") << true << true << "-1" << false << false;
        QTest::newRow("rights not enforced") << false << false << "5" << false << true;
    }
    void executedPriceIsGuarded()
    {
        QFETCH(bool, rightsOn);
        QFETCH(bool, holdsRight);
        QFETCH(QString, k2);
        QFETCH(bool, tejia);
        QFETCH(bool, saved);
        // The special price runs from yesterday to tomorrow, so it is valid whenever the test
        // runs.
        dm->Execute("INSERT INTO G_3MMX_A4B1 (MINGXIJILUSN, MLSN, KAISHISHIJIAN, JIEZHISHIJIAN, TEJIA)"
                    " VALUES (1, 4, DATEADD(-1 DAY TO CURRENT_TIMESTAMP), DATEADD(1 DAY TO CURRENT_TIMESTAMP), 7.5)");
        TmyUserSecurityData u;
        u.UserSN = doctor.UserSN;
        u.UserDeptSN = doctor.UserDeptSN;
        u.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = rightsOn;
        u.AppendRightItem(Right::OrderWriting, {Right::OrderWriting, QuanXianMingCheng(Right::OrderWriting), true});
        if (holdsRight)
            u.AppendRightItem(10910, {10910, QStringLiteral("医嘱书写时调整价格"), true});
        TYiZhuMingXiList l = lines({"4|单药|1|1|1|" + k2 + "|0|1|"});
        l[0].SHIFOUTEJIA = tejia;
        const bool ok = dm->MenZhenYiZhu_CunPan(u, 902, 1, QDateTime(QDate(2026, 3, 2), QTime(9, 0)), "", "", "",
                                                "普通处方", false, "", l);
        QCOMPARE(ok, saved);
        if (ok) {
            const fb::DataSet ds = dm->Query("SELECT SHIFOUTEJIA, TIAOJIAZHESN FROM G_YIZHU_A2 WHERE YIZHUJILUSN = 902");
            QCOMPARE(ds.value(0, 0).toBool(), tejia);
            // The adjuster is recorded when the price differs from the list price without being a
            // special one, so 7.5 marked as special leaves TIAOJIAZHESN NULL.
            const bool changed = !tejia && k2 != "9.99";
            QCOMPARE(ds.isNull(0, 1), !changed);
            // the writer, having lost the right, may save the order again with the price kept
            TmyUserSecurityData c;
            c.UserSN = doctor.UserSN;
            c.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
            c.AppendRightItem(Right::OrderWriting, {Right::OrderWriting, QuanXianMingCheng(Right::OrderWriting), true});
            QVERIFY(dm->MenZhenYiZhu_CunPan(c, 902, 1, QDateTime(QDate(2026, 3, 2), QTime(9, 0)), "", "", "",
                                            "普通处方", false, "", l));
            // The second save must neither clear the recorded adjuster nor enter one where there
            // was none.
            QCOMPARE(dm->Query("SELECT TIAOJIAZHESN FROM G_YIZHU_A2 WHERE YIZHUJILUSN = 902").value(0, 0),
                     ds.value(0, 1));
        } else {
            QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE YIZHUJILUSN = 902"), 0);
        }
    }

    // The member-price right alone lets an executed price through only when it is the
    // patient's member price; any other price still needs the right to adjust prices.
    void memberPriceRightAlone_data()
    {
        QTest::addColumn<bool>("member");
        QTest::addColumn<QString>("k2");
        QTest::addColumn<bool>("saved");
        // 9.99 x 0.95 = 9.4905, which rounds up to 9.491.
        QTest::newRow("the member price") << true << "9.491" << true; // 9.99 x 95 %, to three decimals
        QTest::newRow("another price") << true << "5" << false;
        QTest::newRow("a non-member's discount") << false << "9.491" << false;
        QTest::newRow("the list price") << false << "9.99" << true;
    }
    void memberPriceRightAlone()
    {
        QFETCH(bool, member);
        QFETCH(QString, k2);
        QFETCH(bool, saved);
        // Membership takes two rows: a card type in use with a rate of 95, and the patient's
        // active link to it. Without them the same price is an ordinary discount.
        if (member) {
            dm->Execute("INSERT INTO G_JCXXB_A3C1 (HUIYUANLEIXINGHAO, HUIYUANLEIXINGMINGCHENG, SHOUFEIBILI, SHIYONGBIAOZHI,"
                        " R_GUID, R_LASTMODIFYTIME) VALUES ('V1', '金卡', 95, TRUE, 'g', CURRENT_TIMESTAMP)");
            dm->Execute("INSERT INTO G_JCXXB_A3 (R_GUID, R_LASTMODIFYTIME, AAC001, HUIYUANZHUANGTAI, HUIYUANLEIXINGHAO)"
                        " VALUES ('g', CURRENT_TIMESTAMP, 1, TRUE, 'V1')");
        }
        TmyUserSecurityData u;
        u.UserSN = doctor.UserSN;
        u.UserDeptSN = doctor.UserDeptSN;
        u.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        u.AppendRightItem(Right::OrderWriting, {Right::OrderWriting, QuanXianMingCheng(Right::OrderWriting), true});
        // The right to adjust prices, 10910, is left out on purpose, so a saved discount can be
        // explained by the member price alone.
        u.AppendRightItem(Right::OrderMemberPrice, {Right::OrderMemberPrice, QStringLiteral("医嘱书写时选择会员价"), true});
        const bool ok = dm->MenZhenYiZhu_CunPan(u, 902, 1, QDateTime(QDate(2026, 3, 2), QTime(9, 0)), "", "", "",
                                                "普通处方", false, "", lines({"4|单药|1|1|1|" + k2 + "|0|1|"}));
        QCOMPARE(ok, saved);
        if (ok) {
            const fb::DataSet ds = dm->Query("SELECT TIAOJIAZHESN FROM G_YIZHU_A2 WHERE YIZHUJILUSN = 902");
            // A member price counts as an adjustment as well and records who applied it; the list
            // price records nobody.
            QCOMPARE(ds.isNull(0, 0), k2 == "9.99");
        } else {
            QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE YIZHUJILUSN = 902"), 0);
        }
    }

    // Each row is one combination of load options as a whole. The expected price, class and
    // special mark belong to the first line, 当归, and the row count tells whether the withdrawn
    // item was kept.
    void loadOptionSets_data()
    {
        QTest::addColumn<bool>("newIds");
        QTest::addColumn<bool>("catalogueFlags");
        QTest::addColumn<bool>("currentPrices");
        QTest::addColumn<bool>("withdrawn");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("k2");
        QTest::addColumn<QString>("yblb");
        QTest::addColumn<bool>("tejia");
        QTest::newRow("edit a stored order") << false << false << false << true << 3 << "0.5" << "丙" << true;
        // Current prices replace the stored special 0.5 by the sale price 0.6, and the special
        // mark goes with it.
        QTest::newRow("past order at current prices") << true << true << true << false << 2 << "0.6" << "甲" << false;
        // The options are independent: the price and its special mark stay as stored while the
        // class still comes from the catalogue.
        QTest::newRow("past order at its own prices") << true << true << false << false << 2 << "0.5" << "甲" << true;
    }
    void loadOptionSets()
    {
        QFETCH(bool, newIds);
        QFETCH(bool, catalogueFlags);
        QFETCH(bool, currentPrices);
        QFETCH(bool, withdrawn);
        QFETCH(int, rows);
        QFETCH(QString, k2);
        QFETCH(QString, yblb);
        QFETCH(bool, tejia);
        // stored: 当归 at a special 0.5 with an old class, 黄芪, and the withdrawn 甘草
        dm->Execute("INSERT INTO G_3MMX_A4B1 (MINGXIJILUSN, MLSN, KAISHISHIJIAN, JIEZHISHIJIAN, TEJIA)"
                    " VALUES (1, 1, DATEADD(-1 DAY TO CURRENT_TIMESTAMP), DATEADD(1 DAY TO CURRENT_TIMESTAMP), 0.5)");
        TYiZhuMingXiList l = lines({"1|草药|10|1|7|0.5|0|1|", "2|草药|5|1|7|1.2|0|2|", "3|草药|5|1|7|0.3|0|3|"});
        // The mark fits the special price inserted above, which is 0.5 for item 1.
        l[0].SHIFOUTEJIA = true;
        l[0].DANJIA_K1 = Decimal::of("0.6");
        // The catalogue has 甲 for this item, so the loaded value shows which source was used.
        l[0].YBLB = "丙";
        l[1].DANJIA_K1 = Decimal::of("1.2");
        l[2].DANJIA_K1 = Decimal::of("0.3");
        QVERIFY2(save(903, l), qPrintable(dm->LastErrorText()));
        const fb::DataSet ds = dm->MenZhenYiZhu_DuQuMingXi(false, 903, newIds, catalogueFlags, currentPrices, withdrawn);
        QCOMPARE(ds.rowCount(), rows);
        // The stored number 1000 must come back exactly when no new numbers were asked for.
        QCOMPARE(ds.value(0, "MINGXIJILUSN").toLongLong() == 1000, !newIds);
        QCOMPARE(ds.tvalue(0, "DANJIA_K2").asDecimal(), *Decimal::parse(k2));
        QCOMPARE(ds.value(0, "YBLB").toString().trimmed(), yblb);
        QCOMPARE(ds.value(0, "SHIFOUTEJIA").toBool(), tejia);
        // The special price running now is delivered with each option set, also where the line's
        // own price is the ordinary one.
        QCOMPARE(ds.tvalue(0, "TEJIA_DANGQIAN").asDecimal(), Decimal::of("0.5"));
        QCOMPARE(ds.value(0, "LB_3MDLB").toString().trimmed(), QStringLiteral("草药"));
        // Asked before and after the charge, so a constant answer would fail one of the two
        // checks.
        QCOMPARE(dm->MenZhenYiZhu_YiShouFei(903), false);
        dm->Execute("UPDATE G_YIZHU_A1 SET SHOUFEIBIAOZHI = TRUE WHERE YIZHUJILUSN = 903");
        QCOMPARE(dm->MenZhenYiZhu_YiShouFei(903), true);
    }

    void catalogueSnapshotOnlyInStock()
    {
        // Takes the stock of all four items to zero, so the in-stock filter has to drop the herbs
        // and the medicine.
        dm->Execute("UPDATE G_3MMX SET KCSL = 0");
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, DJ_SJ, ISLOCKED, KCSL) VALUES (9, '诊疗', '针灸', 20, FALSE, 0)");
        QCOMPARE(dm->MenZhenYiZhu_DuQuMuLu(false).rowCount(), 4); // 甘草 is locked
        const fb::DataSet inStock = dm->MenZhenYiZhu_DuQuMuLu(true);
        QCOMPARE(inStock.rowCount(), 1);
        // A treatment is listed although its stock is zero, because the stock filter does not
        // apply to that kind of item.
        QCOMPARE(inStock.value(0, "MC").toString(), QStringLiteral("针灸"));
    }

    void historySummary()
    {
        QVERIFY(save(50, {}));
        dm->Execute("UPDATE G_YIZHU_A1 SET SHOUFEIBIAOZHI = TRUE"); // charged orders take it too
        // The blanks and the line break at the end are removed, the two leading blanks stay.
        QVERIFY(dm->MenZhenYiZhu_GengXinJianChaHuaYan_BingShiZhaiYao(doctor, 50, "  咳嗽一周 \n "));
        QCOMPARE(dm->Query("SELECT JC_SHENQINGDAN_BINGSHIZHAIYAO FROM G_YIZHU_A1").value(0, 0).toString(),
                 QStringLiteral("  咳嗽一周"));
        // With no such order there is nothing to update, and the result is false.
        QVERIFY(!dm->MenZhenYiZhu_GengXinJianChaHuaYan_BingShiZhaiYao(doctor, 999, "x"));
    }
};

// The macro defines main, so this test is a program of its own and cannot be linked together with
// another test that does the same.
QTEST_GUILESS_MAIN(TestOrders)
#include "tst_dm_orders.moc"
