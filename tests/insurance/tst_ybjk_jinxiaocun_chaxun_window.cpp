// The inventory waiting list and the transmission history, on a fixture of reported, withdrawn,
// cancelled and corrected documents: what each part lists and what it leaves out (dates at the
// edge of the reporting start, items whose initial stock is unreported, reports already taken
// back), and each window opened from its action.
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "insurance/UYiBaoJinXiaoCunChaXun.h"
#include "insurance/UYiBaoJinXiaoCunChuanShuLiShiHenJiChaXunFrm.h"
#include "insurance/UYiBaoJinXiaoCunDaiChuanShuChaXunFrm.h"
#include "widgets/UPinMuGuoLv.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/FakeYiBaoGateway.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using testsupport::FakeYiBaoGateway;

namespace {

// Every fixture time is in 2026, and the expected history strings spell that year out, so changing
// it here means changing them too. With only month and day given, the result is midnight.
QDateTime at(int month, int day, int h = 0, int m = 0, int s = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(h, m, s));
}

// The rows of a list as "kind|business kind|document|quantity" (waiting list) or
// "kind|sub-type|time|quantity|item" (history), in list order.
QStringList waitingRows(const fb::DataSet &ds)
{
    QStringList rows;
    for (int r = 0; r < ds.rowCount(); ++r)
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(ds.value(r, "CHUANSHULEIXING").toString(), ds.value(r, "YEWULEIXING").toString(),
                         ds.value(r, "YEWUDANJUHAO").toString(), ds.value(r, "SL").toString());
    return rows;
}

} // namespace

// Each test writes its rows straight into the database tables, opens a window through its menu
// action or calls the query directly, and compares the resulting rows with a fixed list. The
// helpers take explicit record numbers, so a row in an expected list can be traced back to the
// call that made it.
class TestYbjkJinXiaoCunChaXunWindow : public QObject, protected testsupport::GatewayWindowFixture {
    Q_OBJECT
    qint64 m_admin = 0;

    // Writes an item as two rows sharing MLSN: the item itself with its initial-stock flag, and
    // its matching with its own upload flag. An empty QVariant for reported stores NULL, which the
    // waiting list is expected to treat like FALSE. The item must exist before its document lines,
    // because those copy their name, specification and unit from it.
    void item(qint64 mlsn, const QString &lb, const QString &mc, const QVariant &reported, bool matchingUploaded,
              bool locked = false, int kcsl = 7)
    {
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, JX, SCDWDZ, KCSL, ISLOCKED, "
                  "YBJK_KUCUN_SHIFOUSHANGCHUAN) VALUES (:M, :L, :MC, '10g', '盒', '胶囊', '某药厂', :K, :LK, :R)",
                  {{"M", mlsn}, {"L", lb}, {"MC", mc}, {"K", kcsl}, {"LK", locked}, {"R", reported}});
        dbExecute("INSERT INTO G_3MMX_A3 (MLSN, GUOJIA_FUMA, YBJK_FUMA_SHIFOUSHANGCHUAN) VALUES (:M, 'X', :U)",
                  {{"M", mlsn}, {"U", matchingUploaded}});
    }
    void receipt(qint64 doc, const QDateTime &t)
    {
        dbExecute("INSERT INTO G_KC_R1 (RUKUDANJUHAO, RUKUSHIJIAN, RUKUDANLEIXING) VALUES (:D, :T, '普通进货入库')",
                  {{"D", doc}, {"T", t}});
    }
    // The line is built by INSERT ... SELECT from the item, so an unknown mlsn inserts no row and
    // raises no error. A test that expects a line to be left out would then pass for the wrong
    // reason.
    void receiptLine(qint64 sn, qint64 doc, qint64 mlsn, int qty, const QVariant &reported)
    {
        dbExecute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, GG, DW, RUKUSHULIANG, "
                  "SHENGYUSHULIANG, YBJK_KUCUN_SHIFOUSHANGCHUAN) SELECT :S, :D, MLSN, MC, GG, DW, :Q, :Q2, :R "
                  "FROM G_3MMX WHERE MLSN = :M",
                  {{"S", sn}, {"D", doc}, {"M", mlsn}, {"Q", qty}, {"Q2", qty}, {"R", reported}});
    }
    // Writes only the line; the caller inserts the matching header with the same document number.
    // The batch number ties a line to its row in a log table, as B1 and B2 do in the waiting
    // fixture.
    void issueLine(bool cancelled, qint64 sn, qint64 doc, qint64 mlsn, int qty, const QVariant &reported,
                   const QString &bchno = QString())
    {
        // A table name cannot be a bound parameter, so it is placed in the SQL text, while the
        // values stay bound.
        const QString t = cancelled ? QStringLiteral("G_KC_C2T2") : QStringLiteral("G_KC_C2");
        dbExecute(QStringLiteral("INSERT INTO %1 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, GG, DW, SL, "
                                 "YBJK_KUCUN_SHIFOUSHANGCHUAN, YBJK_KUCUN_FIXMEDINS_BCHNO) SELECT :S, :D, MLSN, MC, "
                                 "GG, DW, :Q, :R, :B FROM G_3MMX WHERE MLSN = :M")
                      .arg(t),
                  {{"S", sn}, {"D", doc}, {"M", mlsn}, {"Q", qty}, {"R", reported}, {"B", bchno}});
    }
    // A log row; `withdrawn` gives it a withdrawal time.
    void log(const QString &table, qint64 sn, qint64 mlsn, const QString &bchno, const QDateTime &up,
             const QDateTime &withdrawn = QDateTime(), const QString &qtyColumn = QString(), int qty = 0,
             const QString &extra = QString(), const QString &extraValue = QString())
    {
        // Column names and values are built as two parallel lists, so anything added to one must
        // be added to the other at the same position.
        QString cols = QStringLiteral("MINGXIJILUSN, MLSN, FIXMEDINS_HILIST_NAME, MED_LIST_CODG, FIXMEDINS_BCHNO, "
                                      "SHANGCHUANSHIJIAN, SHANGCHUANZHESN, MSGID_1, SHIFOUCHEHUI, CHEHUISHIJIAN, "
                                      "CHEHUIZHESN, MSGID_2");
        QString vals = QStringLiteral(":S, :M, (SELECT MC FROM G_3MMX WHERE MLSN = :M2), 'XA', :B, :U, :OP, :MS1, :W, "
                                      ":WT, :OP2, :MS2");
        // Whether withdrawn is valid decides the flag, the withdrawal time and the second message
        // number together, so a row cannot be half withdrawn. The message numbers derive from sn:
        // record 3 gets up-3 and, once withdrawn, back-3, which is what the history test looks
        // for.
        fb::Params p{{"S", sn},
                     {"M", mlsn},
                     {"M2", mlsn},
                     {"B", bchno},
                     {"U", up},
                     {"OP", m_admin},
                     {"OP2", m_admin},
                     {"MS1", QStringLiteral("up-%1").arg(sn)},
                     {"W", withdrawn.isValid()},
                     {"WT", withdrawn.isValid() ? QVariant(withdrawn) : QVariant()},
                     {"MS2", withdrawn.isValid() ? QStringLiteral("back-%1").arg(sn) : QString()}};
        // The quantity column has a different name from one log table to another, such as CNT or
        // SEL_RETN_CNT, so the caller names it. Left empty, no quantity is written.
        if (!qtyColumn.isEmpty()) {
            cols += QStringLiteral(", ") + qtyColumn;
            vals += QStringLiteral(", :Q");
            p.insert("Q", qty);
        }
        // extraValue goes into the statement as raw SQL, so text needs its own quotes, as in
        // '102', and there must be as many values as columns in extra.
        if (!extra.isEmpty()) {
            cols += QStringLiteral(", ") + extra;
            vals += QStringLiteral(", ") + extraValue;
        }
        dbExecute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols, vals), p);
    }

    // The waiting-list fixture: one row of each part that must be listed, and beside each the
    // rows that must not.
    void waitingFixture()
    {
        // The start is set to 10:30 on purpose: the receipt at 00:00 of the same day must still be
        // listed, which shows that the day counts and not the hour.
        dbExecute("UPDATE G_AC01_A2 SET YBJK_KUCUN_QISHIRIQI = :T", {{"T", at(12, 1, 10, 30)}});
        // Fully reported and matched, so whether a line of this item is listed depends on the line
        // and its document alone.
        item(101, QStringLiteral("西药"), QStringLiteral("A阿莫西林"), true, true);
        item(102, QStringLiteral("成药"), QStringLiteral("B板蓝根"), QVariant(), true, false, 9); // part 1
        item(103, QStringLiteral("卫材"), QStringLiteral("C棉签"), false, false);        // matching not reported
        item(104, QStringLiteral("治疗"), QStringLiteral("D针灸"), QVariant(), true);     // not a stock category
        item(105, QStringLiteral("草药"), QStringLiteral("E甘草"), QVariant(), true, true); // withdrawn item
        item(106, QStringLiteral("草药"), QStringLiteral("F黄芪"), false, true, false, 4); // part 1 (FALSE flag)

        receipt(1, at(12, 1)); // the start of the start's day: listed
        receiptLine(1001, 1, 101, 10, QVariant());
        receiptLine(1002, 1, 101, 10, true);       // reported
        receiptLine(1003, 1, 102, 10, QVariant()); // its item's initial stock is unreported
        // One second before the start's day begins, the closest time that must be left out.
        receipt(2, at(11, 30, 23, 59, 59));         // before the start
        receiptLine(1004, 2, 101, 10, QVariant());

        // The sale carries number 1, as the first receipt does; the two are kept in separate
        // tables and told apart in the list by business kind.
        dbExecute("INSERT INTO G_KC_C1 (CHUKUDANJUHAO, HUAJIASHIJIAN, CHUKUDANLEIXING) VALUES (1, :T, '前台划价销售')",
                  {{"T", at(12, 2)}});
        issueLine(false, 2001, 1, 101, 3, QVariant());
        issueLine(false, 2002, 1, 101, 3, true, "B0");
        dbExecute("INSERT INTO G_KC_C1 (CHUKUDANJUHAO, HUAJIASHIJIAN, CHUKUDANLEIXING) VALUES (2, :T, '调拨出库')",
                  {{"T", at(11, 20)}});
        issueLine(false, 2003, 2, 101, 3, QVariant()); // before the start

        // The sale and its cancellation are on different days, so the test can tell which of the
        // two times the list shows.
        dbExecute("INSERT INTO G_KC_C1T2 (CHUKUDANJUHAO, HUAJIASHIJIAN, CHUKUDANLEIXING, CHEXIAOSHIJIAN) "
                  "VALUES (3, :T, '前台划价销售', :C)",
                  {{"T", at(12, 3)}, {"C", at(12, 4, 9)}});
        issueLine(true, 3001, 3, 101, 2, true, "B1");     // reported, its sale active: to take back
        issueLine(true, 3002, 3, 101, 2, true, "B2");     // its sale already withdrawn
        issueLine(true, 3003, 3, 101, 2, QVariant(), ""); // never reported
        log("G_BA01_K3505", 1, 101, "B1", at(12, 3, 9));
        log("G_BA01_K3505", 2, 101, "B2", at(12, 3, 9), at(12, 4, 10));

        auto correction = [&](qint64 sn, const QVariant &q1, const QVariant &q2, const QString &bchno) {
            dbExecute("INSERT INTO G_KC_R2_A2 (MINGXIJILUSN, XIUGAISHIJIAN, MLSN, MC, GG, DW, MINGXIJILUSN_1, "
                      "RUKUSHULIANG_1, RUKUSHULIANG_2, YBJK_KUCUN_SHIFOUSHANGCHUAN, YBJK_KUCUN_FIXMEDINS_BCHNO) "
                      "VALUES (:S, :T, 101, 'A阿莫西林', '10g', '盒', 1001, :Q1, :Q2, TRUE, :B)",
                      {{"S", sn}, {"T", at(12, 5)}, {"Q1", q1}, {"Q2", q2}, {"B", bchno}});
        };
        // The list is expected to show the quantity after the correction, 8, and not the
        // difference of 2. The next two corrections share batch B3 with its active purchase, so
        // only their quantities keep them out.
        correction(4001, 10, 8, "B3");         // quantity changed, purchase active: to take back
        correction(4002, 10, QVariant(), "B3"); // no quantity after
        correction(4003, 10, 10, "B3");         // the same quantity
        correction(4004, 10, 6, "B4");          // its purchase already withdrawn
        log("G_BA01_K3503", 3, 101, "B3", at(12, 1, 12));
        log("G_BA01_K3503", 4, 101, "B4", at(12, 1, 12), at(12, 2, 8));
    }

    // The history fixture, queried for 5 and 6 December.
    void historyFixture()
    {
        item(101, QStringLiteral("西药"), QStringLiteral("A阿莫西林"), true, true);
        item(106, QStringLiteral("草药"), QStringLiteral("F黄芪"), true, true);
        int sn = 0;
        // Only code 102 gets a label here. The row with code 199 is expected to show the bare code
        // as its sub-type.
        for (const auto &e : QList<QStringList>{{"INV_CHG_TYPE", "102", "调拨出库"}})
            dbExecute("INSERT INTO G_BA01_B1901 (MINGXIJILUSN, F_TYPE, F_VALUE, F_LABEL, F_SORT, F_VALI_FLAG) "
                      "VALUES (:N, :T, :V, :L, :N, '1')",
                      {{"N", ++sn}, {"T", e[0]}, {"V", e[1]}, {"L", e[2]}});
        log("G_BA01_K3501", 1, 101, "P1", at(12, 5, 9), QDateTime(), "INV_CNT", 12);
        // The TRUE flag together with code 101 is expected to read 初始库存 in the sub-type column.
        log("G_BA01_K3502", 2, 101, "S1", at(12, 5, 10), QDateTime(), "CNT", 5,
            "SHIFOUCHUSHIKUCUN, INV_CHG_TYPE", "TRUE, '101'");
        // reported in the range, withdrawn in it: shown once, as the withdrawal
        log("G_BA01_K3502", 3, 101, "S2", at(12, 5, 8), at(12, 6, 11), "CNT", 2, "INV_CHG_TYPE", "'102'");
        // Reported on 1 December, outside the queried days, but withdrawn inside them, so it
        // appears as a withdrawal only. Its initial-stock flag is TRUE as well, yet the expected
        // sub-type is 199, so the flag alone does not produce 初始库存.
        log("G_BA01_K3502", 4, 101, "S3", at(12, 1, 8), at(12, 6, 12), "CNT", 9,
            "SHIFOUCHUSHIKUCUN, INV_CHG_TYPE", "TRUE, '199'");
        log("G_BA01_K3504", 5, 101, "R1", at(12, 5, 15), QDateTime(), "PURC_RETN_CNT", -3);
        // The last second of the first day; the window shows times to the minute, so the expected
        // text is 23:59.
        log("G_BA01_K3503", 6, 106, "R2", at(12, 5, 23, 59, 59), QDateTime(), "PURC_RETN_CNT", 20);
        log("G_BA01_K3505", 7, 101, "X1", at(12, 4, 23, 59, 59), QDateTime(), "SEL_RETN_CNT", 1); // the day before
        // Although reported on 5 December, this row is expected nowhere in the list: a withdrawn
        // report counts under its withdrawal time, and that is midnight of the 7th, just past the
        // range.
        log("G_BA01_K3505", 8, 101, "X2", at(12, 5, 7), at(12, 7, 0), "SEL_RETN_CNT", 1); // withdrawn after
        log("G_BA01_K3505", 9, 106, "X3", at(12, 6, 7), QDateTime(), "SEL_RETN_CNT", 2);
    }

    template <typename W>
    W *open(const char *action)
    {
        // The action is triggered first, then the main window is asked for the window under the
        // same name. A window of another class comes back as null, which the caller's QVERIFY
        // catches.
        main->Action(action)->trigger();
        return qobject_cast<W *>(main->OpenWindow(action));
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        // Qt Test runs init before every test function and again for each data row, so the history
        // fixture is inserted anew for each of its rows.
        openGatewayWindows();
        // The user with the lowest number becomes the operator of all log rows. This has to run
        // before a fixture calls log, and the history test later expects this user's name to be
        // 系统管理员.
        const fb::DataSet ds = dbQuery("SELECT FIRST 1 USERSN FROM G_AE01_A1 ORDER BY USERSN");
        m_admin = ds.value(0, 0).toLongLong();
        showMainWindow();
    }
    void cleanup()
    {
        // Qt Test calls this even when a failed check has left the test early, before its own
        // w->close().
        closeGatewayWindows();
    }

    void waitingList()
    {
        waitingFixture();
        TMessageBoxRecorder boxes;
        // QPointer turns null if the window is destroyed, so it never dangles after the window
        // closes.
        QPointer<TYiBaoJinXiaoCunDaiChuanShuChaXunFrm> w =
            open<TYiBaoJinXiaoCunDaiChuanShuChaXunFrm>("Action_YiBaoDaiChuanShuJinXiaoCunChaXun");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("本机构-等待传输的进销存数据查询"));
        QCOMPARE(w->FDQuery_DaiChuanShu.model->rowCount(), 0); // empty until asked
        QTest::mouseClick(w->Button_ShuaXinShuJu, Qt::LeftButton);
        QCOMPARE(boxes.count(), 0);
        const fb::DataSet &ds = w->FDQuery_DaiChuanShu.model->dataSet();
        // The order is part of the check: unreported receipt and sale, then the two reports to
        // take back, then initial stock. Initial stock has no document, so its number is -1 and
        // its quantity is the item's KCSL, 9 and 4.
        QCOMPARE(waitingRows(ds), QStringList({
                                      "待上传|普通进货入库|1|10",
                                      "待上传|前台划价销售|1|3",
                                      "待撤回|撤销-前台划价销售|3|2",
                                      "待撤回|更正入库|4001|8",
                                      "待上传|初始库存|-1|9",
                                      "待上传|初始库存|-1|4",
                                  }));
        QCOMPARE(ds.value(2, "YEWUSHIJIAN").toDateTime(), at(12, 4, 9)); // the cancel time
        QCOMPARE(w->FDQuery_DaiChuanShu.model->displayText(2, ds.fieldIndex("YEWUSHIJIAN")),
                 QStringLiteral("2026-12-04 09:00"));
        QCOMPARE(ds.value(4, "MC").toString(), QStringLiteral("B板蓝根"));
        QCOMPARE(ds.value(4, "JX").toString(), QStringLiteral("胶囊"));

        // withdrawing the cancelled sale's report takes it off the list
        dbExecute("UPDATE G_BA01_K3505 SET SHIFOUCHEHUI = TRUE WHERE FIXMEDINS_BCHNO = 'B1'");
        // Only the flag was changed and no withdrawal time was set, so the flag by itself must be
        // enough to drop the row, leaving five of six.
        QTest::mouseClick(w->Button_ShuaXinShuJu, Qt::LeftButton);
        QCOMPARE(w->FDQuery_DaiChuanShu.model->rowCount(), 5);
        w->close();
    }

    // Without a reporting start every unreported line waits.
    void waitingListWithoutStart()
    {
        waitingFixture();
        dbExecute("UPDATE G_AC01_A2 SET YBJK_KUCUN_QISHIRIQI = NULL");
        // The query is called directly, without a window, and the invalid QDateTime stands for no
        // start.
        const fb::DataSet ds = TYiBaoJinXiaoCunChaXun::DaiChuanShu(*dm, QDateTime());
        QCOMPARE(ds.rowCount(), 8); // also the receipt of 30 November and the transfer of 20 November
    }

    void history_data()
    {
        QTest::addColumn<qint64>("mlsn");
        QTest::addColumn<QStringList>("rows");
        // -1 leaves the item box untouched at (全部). Rows are expected in order of time, where a
        // withdrawal counts by its withdrawal time and not by its report time.
        QTest::newRow("all items") << qint64(-1)
                                   << QStringList{"上传盘存登记||2026-12-05 09:00|12.00|P1|up-1",
                                                  "上传商品库存变更|初始库存|2026-12-05 10:00|5.00|S1|up-2",
                                                  "上传商品采购退货||2026-12-05 15:00|-3.00|R1|up-5",
                                                  "上传商品采购||2026-12-05 23:59|20.00|R2|up-6",
                                                  "上传商品销售||2026-12-06 07:00|2.00|X3|up-9",
                                                  "撤回商品库存变更|调拨出库|2026-12-06 11:00|2.00|S2|back-3",
                                                  "撤回商品库存变更|199|2026-12-06 12:00|9.00|S3|back-4"};
        QTest::newRow("one item") << qint64(106)
                                  << QStringList{"上传商品采购||2026-12-05 23:59|20.00|R2|up-6",
                                                 "上传商品销售||2026-12-06 07:00|2.00|X3|up-9"};
    }
    void history()
    {
        QFETCH(qint64, mlsn);
        QFETCH(QStringList, rows);
        historyFixture();
        TMessageBoxRecorder boxes;
        QPointer<TYiBaoJinXiaoCunChuanShuLiShiHenJiChaXunFrm> w =
            open<TYiBaoJinXiaoCunChuanShuLiShiHenJiChaXunFrm>("Action_YiBaoJinXiaoCunChuanShuLiShiHenJiChaXun");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("本机构-进销存数据医保传输历史痕迹查询"));
        QCOMPARE(w->Edit_3ML->Edit->text(), QStringLiteral("(全部)"));
        QCOMPARE(w->FDQuery_LiShiHenJi.model->rowCount(), 0);
        // Both days count in full: the expected rows run from 09:00 on the 5th to 12:00 on the
        // 6th.
        w->DateEdit_Dt1->setDate(QDate(2026, 12, 5));
        w->DateEdit_Dt2->setDate(QDate(2026, 12, 6));
        if (mlsn > 0)
            w->Edit_3ML->SheZhi(mlsn, QStringLiteral("F黄芪"));
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(boxes.count(), 0);
        const fb::DataSetModel *m = w->FDQuery_LiShiHenJi.model;
        const fb::DataSet &ds = m->dataSet();
        QStringList got;
        for (int r = 0; r < ds.rowCount(); ++r) {
            // Compares the text as displayed and not the stored values, so the formats are tested
            // too: 12 must appear as 12.00 and times without seconds.
            auto text = [&](const char *f) { return m->displayText(r, ds.fieldIndex(QLatin1String(f))); };
            // Six fields per row, in the same order as the strings in history_data: kind,
            // sub-type, time, quantity, batch number and message number. An empty sub-type leaves
            // two bars side by side.
            got << QStringList{text("YIBAOLEIXING"), text("YIBAOLEIXING_2"), text("CHUANSHUSHIJIAN"), text("SL"),
                               text("FIXMEDINS_BCHNO"), text("MSGID")}
                       .join('|');
        }
        QCOMPARE(got, rows);
        // The log stores only the operator's number, so the name has to be looked up by the query.
        QCOMPARE(ds.value(0, "CAOZUOYUANMINGCHENG").toString(), QStringLiteral("系统管理员"));
        QVERIFY(!ds.value(0, "SCDWDZ").toString().isEmpty());
        QVERIFY(w->CornerButton_ExportToXls->isEnabled());
        w->close();
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc file has to be included after the class
// definition for the test to link.
QTEST_MAIN(TestYbjkJinXiaoCunChaXunWindow)
#include "tst_ybjk_jinxiaocun_chaxun_window.moc"
