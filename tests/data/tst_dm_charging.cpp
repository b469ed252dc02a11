// Charge bills, their revocation, extra issue and correction, arrears, prepayment accounts and
// the income and expense journals, on a fresh embedded database per test.
#include "tst_dm_charging_support.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Stock.h"

#include "tests/support/TestDatabase.h"
#include "tests/support/SignedIn.h"

#include <algorithm>
#include <cmath>

using namespace chargingtest;

// Drives the charging operations of the data module against a database made anew before each test
// and then reads the tables back by SQL, so results are judged by stored rows as well as by return
// values. The shared user usd is operator 7 with rights control off; cases about rights or day
// limits copy it and change the copy. State that is awkward to reach through the operations, such
// as an old charge time or an insurance settlement, is written straight into the tables. Most
// cases end by comparing totals, links and stock, because one operation often touches several
// tables at once.
class TestDmCharging : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Declared after db, so that it would be destroyed before db even without cleanup(): members
    // are destroyed in reverse order of declaration, and the module holds a connection to that
    // database.
    std::unique_ptr<TMyDataModule> dm;
    // Rebuilt in init(), so rights and parameters set by one test do not reach the next. Tests
    // that need other rights or limits work on a copy.
    TmyUserSecurityData usd;
    TmyUserSecurityData issuer; // books the stock issues of the bills (operator 1)

    // Not just for COUNT queries: it is also used to read one integer column, for example a bill
    // number, an operator or a stock quantity, so the query should give a single value.
    qint64 count(const QString &sql, const fb::Params &p = {}) { return intOf(*dm, sql, p); }
    // Reads money as Decimal and not as double, so the comparisons in the tests are exact to the
    // cent and need no tolerance.
    Decimal amount(const QString &sql, const fb::Params &p = {}) { return decimalOf(*dm, sql, p); }

    // Opens the account as operator 1 and pays in the deposit unless it is zero, since a deposit
    // of nothing is refused by the operation. QVERIFY returns from the function it stands in, so a
    // failure here ends this helper and marks the test as failed, while the calling test function
    // continues.
    void openAccount(qint64 patient, const Decimal &deposit)
    {
        QVERIFY(dm->YuFuKuanZhangHu_KaiHu(testsupport::signedIn(1), patient));
        if (!deposit.isZero())
            QVERIFY(dm->YuFuKuanZhangHu_YuFuFeiJiaoKuan(testsupport::signedIn(1), patient, deposit, QStringLiteral("现金"), QString()));
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so rows of one
    // table cannot see each other's bills, accounts or stock. The database has to exist before the
    // module can connect to it.
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        // Starts from an empty user, which drops rights and parameters left by the previous test
        // or row.
        usd = TmyUserSecurityData();
        // The number 7 is what later checks expect in the columns for the revoker, the writer-off,
        // the correcting operator and the voider. Changing it here breaks those checks.
        usd.UserSN = 7;
        // bills of today may be cancelled and corrected; the cases about rights switch them on
        usd.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOSHOUFEIDAN = 1;
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false;
        // The rights that the correction and cancellation cases need, 10609 and 10611, are left
        // out on purpose of this list: those cases add them themselves, so a row can leave one
        // out.
        for (int r : {10640, 10680})
            usd.AppendRightItem(r, {r, QString::number(r), true});
        issuer.UserSN = 1;
    }
    // Runs after each test and data row, also after a failed one, so a broken case does not hand
    // its connection to the next.
    void cleanup()
    {
        // The module goes first because it is connected to the database that db stands for; the
        // other order would take the database away under an open connection.
        dm.reset();
        db.reset();
    }

    // ---- totals cut to cents after every line ----

    void chargeTotalIsCutAfterEveryLine_data()
    {
        QTest::addColumn<QStringList>("lines"); // "quantity x price"
        QTest::addColumn<QString>("expected");
        // Says whether the same sum in double must miss the expected cent. The flag is checked
        // both ways, so a row marked true must really fail in binary and a row marked false must
        // not.
        QTest::addColumn<bool>("binaryGetsItWrong");
        QTest::newRow("no lines") << QStringList{} << "0.00" << false;
        // The cut after each line matters here: 1.333 gives 1.33, then 1.33 + 1.333 = 2.663 gives
        // 2.66, then 2.66 + 1.333 = 3.993 gives 3.99. Adding first and rounding once would turn
        // 3.999 into 4.00.
        QTest::newRow("three times 1.333: 1.33, 2.66, 3.99, not 4.00")
            << QStringList{"1x1.333", "1x1.333", "1x1.333"} << "3.99" << false;
        // The decimal value lies exactly on half a cent and goes up to 1.01. The nearest double to
        // 1.005 is slightly smaller, so the binary sum stays at 1.00.
        QTest::newRow("1.005 reaches the next cent") << QStringList{"1x1.005"} << "1.01" << true;
        QTest::newRow("0.285 reaches the next cent") << QStringList{"1x0.285"} << "0.29" << true;
        QTest::newRow("4.015 reaches the next cent") << QStringList{"1x4.015"} << "4.02" << true;
        // 2 x 10.1224 = 20.2448, which is below 20.245 and so becomes 20.24. The product is cut,
        // not the unit price: cutting the price first would give 2 x 10.12 = 20.24 as well, but 12
        // x 0.0125 in the next row would then go wrong.
        QTest::newRow("below half a cent is cut") << QStringList{"2x10.1224"} << "20.24" << false;
        QTest::newRow("quantity times a small price") << QStringList{"12x0.0125"} << "0.15" << false;
        QTest::newRow("0.10 + 0.20 is 0.30") << QStringList{"1x0.1", "1x0.2"} << "0.30" << false;
        // 1000 x 99999.995 is exactly 99999995.00, and the second line adds half a cent, which is
        // rounded up to 99999995.01. It shows that a large total does not swallow a tiny line.
        QTest::newRow("large bill stays exact") << QStringList{"1000x99999.995", "1x0.005"} << "99999995.01" << false;
    }
    // Adds the same lines in three ways: step by step through ShouFeiHeJi_JiaYiHang, as a whole
    // list through ShouFeiHeJi_HeJi, and in double for comparison. The first two must give the
    // same expected total, since a window adding lines one at a time and a save adding the list
    // have to agree.
    void chargeTotalIsCutAfterEveryLine()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, expected);
        QFETCH(bool, binaryGetsItWrong);
        Decimal total;
        double binary = 0;
        TShouFeiDanJuMingXiList bill;
        for (const QString &l : lines) {
            const QStringList parts = l.split('x');
            const qint64 sl = parts[0].toLongLong();
            const Decimal price = *Decimal::parse(parts[1]);
            // The returned total is already cut to cents and is fed into the next step, which is
            // what makes the order of adding and cutting visible in the result.
            total = ShouFeiHeJi_JiaYiHang(total, sl, price);
            // The usual binary way of rounding to cents: add 0.005, scale by 100 and truncate. The
            // final comparison uses a tolerance of 0.001, wide enough for the noise of double but
            // far below the one cent that a wrong rounding costs.
            binary = std::trunc((binary + sl * parts[1].toDouble() + 0.005) * 100) / 100;
            _TShouFeiDanJuMingXiTempRec line;
            line.SL = sl;
            // The first price is one higher than the second, so a total that took the wrong price
            // column would not match the expected sum.
            line.DJ_K1 = price + Decimal::of("1");
            line.DJ_K2 = price;
            bill << line;
        }
        QCOMPARE(total, *Decimal::parse(expected));
        QCOMPARE(ShouFeiHeJi_HeJi(bill).K2, *Decimal::parse(expected));
        // the cases marked so are the ones where summing in binary floating point loses a cent
        QCOMPARE(std::abs(binary - expected.toDouble()) > 0.001, binaryGetsItWrong);
    }

    // The money cut is half away from zero below zero as above it: a refund line is booked
    // as exactly as a charge.
    void moneyCutIsHalfAwayFromZero_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("cut");
        QTest::newRow("exact -5.00 stays") << "-5.00" << "-5.00";
        QTest::newRow("-1.005 is -1.01") << "-1.005" << "-1.01";
        QTest::newRow("-1.004 is -1.00") << "-1.004" << "-1.00";
        // The result is compared as text, so this row also requires that a small negative amount
        // becomes "0.00" without a minus sign.
        QTest::newRow("-0.004 is nothing") << "-0.004" << "0.00";
        QTest::newRow("1.005 is 1.01") << "1.005" << "1.01";
        QTest::newRow("1.0049 is 1.00") << "1.0049" << "1.00";
        QTest::newRow("exact 5.00 stays") << "5.00" << "5.00";
    }
    // Checks that the cut used for bills and the rounding of Decimal itself follow the same rule,
    // on both sides of zero and exactly on the half cent.
    void moneyCutIsHalfAwayFromZero()
    {
        QFETCH(QString, amount);
        QFETCH(QString, cut);
        const Decimal x = *Decimal::parse(amount);
        QCOMPARE(ShouFeiHeJi_QieFen(x).toString(), cut);
        QCOMPARE(x.roundedToCents().toString(), cut);
        // a line of one at that price adds the cut amount to a running total of its sign
        const Decimal total = x.isNegative() ? Decimal::of("-10.00") : Decimal::of("10.00");
        // The total has the sign of the amount because the rule works away from zero. With -1.005
        // on -10.00 the sum -11.005 becomes -11.01, which equals -10.00 plus the cut -1.01. On a
        // total of 10.00 the sum 8.995 would become 9.00, while 10.00 - 1.01 is 8.99, so the
        // equality would not hold.
        QCOMPARE(ShouFeiHeJi_JiaYiHang(total, 1, x), total + *Decimal::parse(cut));
    }

    // ---- the bill write ----

    void billIsWrittenWithItsLinksAndArrears()
    {
        addOrder(*dm, 500, 11);
        // An issue document not yet tied to a bill carries -1 as its bill number. Writing the bill
        // must replace it with 1001.
        dm->Execute("INSERT INTO G_KC_C1 (CHUKUDANJUHAO, SHOUFEIDANJUHAO) VALUES (600, -1)");
        openAccount(11, D("100"));
        // The deduction is made before the bill exists, so it cannot name the bill yet. Its
        // returned row id is handed to the bill write, which fills in the link.
        const qint64 deduction = dm->YuFuKuanZhangHu_KouYuFuFei(testsupport::signedIn(1), 11, D("20"), QStringLiteral("前台收费抵扣"), {}, false);
        QVERIFY(deduction > 0);

        // 50.00 payable with 20.00 paid leaves arrears of 30.00, the amount checked further down.
        // The lines add up to the same payable: 2 x 12.5 + 1 x 25.0.
        _TShouFeiDanJuTempRec h = billHeader(1001, 11, D("50.00"), D("20.00"));
        h.BZXX = QStringLiteral("  备注 ");
        const TShouFeiDanJuMingXiList lines{billLine(1001, 1, 10, 2, D("12.5")), billLine(1001, 2, 11, 1, D("25.0"))};
        // The three numbers after the lines are the issue document, the order and the prepayment
        // deduction, in that order. All are plain integers, so the compiler will not notice if two
        // are swapped; the link checks at the end would.
        QVERIFY(dm->ShouFeiDan_XieShouFeiDan(h, lines, 600, 500, deduction));

        const fb::DataSet head = dm->Query("SELECT * FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = 1001");
        QCOMPARE(head.rowCount(), 1);
        // The amount paid at the counter is kept in its own column as the starting value, and the
        // two K4 amounts of a new bill begin at zero. A write-off later raises XJ_A2K4.
        QCOMPARE(head.tvalue(0, "XJ_A2K3_INIT").asDecimal(), D("20.00"));
        QCOMPARE(head.tvalue(0, "XJ_A2K4").asDecimal(), D("0"));
        QCOMPARE(head.tvalue(0, "XJ_A1K4").asDecimal(), D("0"));
        QCOMPARE(head.value(0, "BZXX").toString(), QStringLiteral("  备注 ")); // stored as given
        QVERIFY(head.value(0, "SHOUFEISHIJIAN").toDateTime().isValid());
        QCOMPARE(arrearsOf(*dm, 1001), D("30.00"));
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A2 WHERE SHOUFEIDANJUHAO = 1001"), 2);
        QCOMPARE(amount("SELECT DJ_K2 FROM G_AE23_A2 WHERE MINGXIJILUSN = 1"), D("12.5"));

        QCOMPARE(count("SELECT SHOUFEIDANJUHAO FROM G_KC_C1 WHERE CHUKUDANJUHAO = 600"), 1001);
        // The condition on SHOUFEIBIAOZHI makes this check both halves of the claim: the order has
        // to carry the bill number and also be flagged as charged.
        QCOMPARE(count("SELECT SHOUFEIDANJUHAO FROM G_YIZHU_A1 WHERE YIZHUJILUSN = 500 AND SHOUFEIBIAOZHI"), 1001);
        QCOMPARE(count("SELECT GUANLIANDANJUHAO FROM G_AE22_A3 WHERE MINGXIJILUHAO = :ID", {{"ID", deduction}}), 1001);
    }

    // Pins down how tolerant the bill write is: links are optional and unknown link numbers are no
    // error, but a bill number can be used just once.
    void billWriteEdges()
    {
        addOrder(*dm, 500, 11);
        // header only, no links, and link numbers that name no row: written all the same
        QVERIFY(dm->ShouFeiDan_XieShouFeiDan(billHeader(1001, 11, D("5"), D("5")), {}, -1, 0, -1));
        QVERIFY(dm->ShouFeiDan_XieShouFeiDan(billHeader(1002, 11, D("5"), D("5")), {}, 999, 998, 997));
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A1"), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A2"), 0);
        // Order 500 was not named by either bill, so it must still be uncharged. Number 998 in the
        // second bill names no row and must not spill over to another order.
        QCOMPARE(count("SELECT SHOUFEIDANJUHAO FROM G_YIZHU_A1 WHERE YIZHUJILUSN = 500"), -1);

        // a bill number taken already fails and leaves the earlier bill and no new line
        QVERIFY(!dm->ShouFeiDan_XieShouFeiDan(billHeader(1001, 12, D("9"), D("9")), {billLine(1001, 5, 10, 1, D("9"))},
                                              -1, 500, -1));
        // The failed write carried patient 12, so finding 11 proves that the earlier bill was not
        // overwritten. The check after it shows that the new line was not stored without its
        // header.
        QCOMPARE(count("SELECT BINGRENSN FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = 1001"), 11);
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A2"), 0);
        // A transaction left open after a failure would take in whatever the program does next, so
        // the failed write has to end it.
        QVERIFY(!dm->FDConnection_MainFireBird().inTransaction());
    }

    // A charge deducts prepayment and issues stock, then writes the bill, all in the flow's
    // transaction; a failure of the last step leaves neither deduction nor issue behind.
    void chargeFlowIsOneTransaction_data()
    {
        QTest::addColumn<bool>("billFails");
        QTest::newRow("bill written") << false;
        QTest::newRow("bill fails at the end") << true;
    }
    // Performs deduction, stock issue and bill write inside one RunOperation and compares the
    // database after success and after a failure of the last step. The last step is chosen because
    // by then the other two have already changed their tables.
    void chargeFlowIsOneTransaction()
    {
        QFETCH(bool, billFails);
        addItem(*dm, 10, QStringLiteral("西药"));
        // Two batches give 4 + 10 = 14 in stock. Issuing 8 must leave 6, and a rolled back issue
        // must leave 14.
        addBatch(*dm, 101, 10, 4);
        addBatch(*dm, 102, 10, 10);
        openAccount(11, D("100.00"));
        // The failure is provoked by occupying number 2001 beforehand with a bill of patient 99.
        // That bill must survive, which the check on BINGRENSN confirms.
        if (billFails) // a bill of that number exists already
            QVERIFY(dm->ShouFeiDan_XieShouFeiDan(billHeader(2001, 99, D("1"), D("1")), {}, -1, -1, -1));

        bool billWritten = false;
        // RunOperation opens the transaction that the calls inside take part in. An exception
        // leaving the lambda makes it undo the work and return false; a normal return keeps the
        // work and gives true.
        const bool ok = dm->RunOperation([&] {
            const qint64 deduction =
                dm->YuFuKuanZhangHu_KouYuFuFei(testsupport::signedIn(1), 11, D("20.00"), QStringLiteral("前台收费抵扣"), {}, false);
            QVERIFY(deduction > 0);
            // The key 1 is the id of the bill line that the request belongs to, matching the line
            // id used in the bill below.
            TWuPinChuKuDict requests{{1, issueRequest(10, 8)}};
            QVERIFY(dm->WuPinChuKu_DengJi_1(issuer, requests, QStringLiteral("前台划价销售"), false, true, TValue(11),
                                            {}, {}, TValue(1), TValue(QDateTime::currentDateTime()), true));
            // The number of the issue document comes back inside the request, so it can be read
            // only after the issue has succeeded. The bill needs it for its link.
            const qint64 ckdh = requests.first().FH_ChuKuDanJuHao;
            _TShouFeiDanJuTempRec h = billHeader(2001, 11, D("20.00"), D("20.00"));
            h.FUKUAN_A2 = QStringLiteral("预付费抵扣");
            // A refused bill write reports false and does not throw, so the flow has to turn false
            // into an exception. Without that the deduction and the issue would be kept for a bill
            // that does not exist.
            billWritten = dm->ShouFeiDan_XieShouFeiDan(h, {billLine(2001, 1, 10, 8, D("2.5"))}, ckdh, -1, deduction);
            if (!billWritten)
                throw OperationError("存盘失败");
        });
        QCOMPARE(ok, !billFails);
        QCOMPARE(billWritten, !billFails);
        QVERIFY(!dm->FDConnection_MainFireBird().inTransaction());
        // After the failure the account still holds 100.00, there is no issue document, stock is
        // 14 and number 2001 still belongs to patient 99.
        if (billFails) {
            QCOMPARE(count("SELECT COUNT(*) FROM G_AE22_A3"), 0);
            QCOMPARE(balanceOf(*dm, 11), D("100.00"));
            QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C1"), 0);
            QCOMPARE(count("SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), 14);
            QCOMPARE(count("SELECT BINGRENSN FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = 2001"), 99);
        } else {
            QCOMPARE(balanceOf(*dm, 11), D("80.00"));
            QCOMPARE(count("SELECT GUANLIANDANJUHAO FROM G_AE22_A3"), 2001);
            QCOMPARE(count("SELECT SHOUFEIDANJUHAO FROM G_KC_C1"), 2001);
            QCOMPARE(count("SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), 6);
        }
        // The account totals and the stock are checked against their rows in both outcomes, since
        // a partial rollback would show up as a total that no longer fits.
        verifyAccountTotals(*dm, 11);
        verifyStock(*dm);
    }

    // ---- revocation ----

    void revocationGivesEverythingBack()
    {
        // Builds a bill with everything a revocation has to undo: an order, an issue, a deduction
        // at the counter and two repayments from the prepayment. After the revocation each of
        // these is looked up in its own table.
        addItem(*dm, 10, QStringLiteral("西药"));
        addBatch(*dm, 101, 10, 10);
        addOrder(*dm, 500, 11);
        openAccount(11, D("100.00"));

        // charged from an order: 30.00 payable, 10.00 from the prepayment, goods issued
        const qint64 deduction = dm->YuFuKuanZhangHu_KouYuFuFei(testsupport::signedIn(1), 11, D("10.00"), QStringLiteral("前台收费抵扣"), {}, false);
        TWuPinChuKuDict requests{{1, issueRequest(10, 3)}};
        QVERIFY(dm->WuPinChuKu_DengJi_1(issuer, requests, QStringLiteral("医嘱划价出库"), false, true, TValue(11),
                                        {}, {}, TValue(1), TValue(QDateTime::currentDateTime()), true));
        // 30.00 payable and 10.00 paid leave arrears of 20.00. That is the amount the first
        // repayment has to quote.
        QVERIFY(dm->ShouFeiDan_XieShouFeiDan(billHeader(3001, 11, D("30.00"), D("10.00")),
                                             {billLine(3001, 1, 10, 3, D("10"))}, requests.first().FH_ChuKuDanJuHao, 500,
                                             deduction));
        // repaid twice from the prepayment
        QVERIFY(dm->ShouFeiDan_GeRenQianFeiHuiKuan(usd, 11, 3001, D("20.00"), D("5.00"), QStringLiteral("预付费抵扣")));
        // The second call quotes 15.00 because 5.00 of the 20.00 has been repaid. The deductions
        // now add up to 10.00 + 5.00 + 7.00 = 22.00, and 8.00 stays open.
        QVERIFY(dm->ShouFeiDan_GeRenQianFeiHuiKuan(usd, 11, 3001, D("15.00"), D("7.00"), QStringLiteral("预付费抵扣")));
        QCOMPARE(amount("SELECT XJ_K2 FROM G_AE22_A1 WHERE BINGRENSN = 11"), D("22.00"));
        QCOMPARE(count("SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), 7);

        // The last argument asks for an archived copy of the bill. With false the bill disappears
        // without one, as droppingABillLeavesNoArchive shows.
        QVERIFY(dm->ShouFeiDan_CheXiaoShouFeiDan(usd, 3001, QStringLiteral(" 病人退药 "), true));

        QCOMPARE(count("SELECT COUNT(*) FROM G_AE22_A3"), 0); // three deductions deleted
        QCOMPARE(amount("SELECT XJ_K2 FROM G_AE22_A1 WHERE BINGRENSN = 11"), D("0"));
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_GR_HK"), 0);
        // Stock is checked twice, as the item's total and as the remainder of the batch, because
        // both were lowered by 3 and both have to return to 10.
        QCOMPARE(count("SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), 10);
        QCOMPARE(count("SELECT SHENGYUSHULIANG FROM G_KC_R2 WHERE MINGXIJILUSN = 101"), 10);
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C1"), 0);
        // The cancelled issue is archived too, with a fixed text saying that it was cancelled
        // along with its bill and not with the reason typed for the bill.
        QCOMPARE(dm->Query("SELECT CHEXIAOBEIZHUXINXI FROM G_KC_C1T2").value(0, 0).toString(),
                 QStringLiteral("撤销收费单据对应撤销出库单"));
        // The order must lose both the flag and the bill number, otherwise it could not be charged
        // again.
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE YIZHUJILUSN = 500 AND NOT SHOUFEIBIAOZHI "
                       "AND SHOUFEIDANJUHAO = -1"),
                 1);
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A1"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A2"), 0);
        const fb::DataSet archived = dm->Query("SELECT * FROM G_AE23_A1T2 WHERE SHOUFEIDANJUHAO = 3001");
        QCOMPARE(archived.rowCount(), 1);
        // The archive names who revoked the bill, operator 7, and keeps the reason as typed,
        // spaces included.
        QCOMPARE(archived.value(0, "CHEXIAOZHESN").toLongLong(), 7);
        QCOMPARE(archived.value(0, "CHEXIAOBEIZHUXINXI").toString(), QStringLiteral(" 病人退药 "));
        // The archived amount paid is 10.00 + 5.00 + 7.00, so the copy contains the repayments
        // although their own rows are deleted by the revocation.
        QCOMPARE(archived.tvalue(0, "XJ_A2K3").asDecimal(), D("22.00"));
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A2T2 WHERE SHOUFEIDANJUHAO = 3001"), 1);
        verifyAccountTotals(*dm, 11);
        verifyStock(*dm);

        // a second revocation finds nothing
        QVERIFY(!dm->ShouFeiDan_CheXiaoShouFeiDan(usd, 3001, QString(), true));
    }

    // Revokes without an archive and checks that nothing stays behind in the bill, archive or
    // write-off tables. The revocation has to clear the write-off rows too, or they would point to
    // a bill that is gone.
    void droppingABillLeavesNoArchive()
    {
        QVERIFY(dm->ShouFeiDan_XieShouFeiDan(billHeader(3002, 11, D("8"), D("8")), {billLine(3002, 1, 10, 1, D("8"))},
                                             -1, -1, -1));
        // The write-off row is inserted directly because the bill is fully paid: with no arrears,
        // ShouFeiDan_GeRenQianFeiHeXiao has nothing to write off.
        dm->Execute("INSERT INTO G_AE23_GR_HX (SHOUFEIDANJUHAO, A2K4) VALUES (3002, 1)");
        QVERIFY(dm->ShouFeiDan_CheXiaoShouFeiDan(usd, 3002, QString(), false));
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A1T2"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A2T2"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_GR_HX"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A1"), 0);
    }

    // ---- extra issue of a bill charged without stock issue ----

    void extraIssue_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("lineClass");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("modeAfter");
        QTest::addColumn<int>("documents");
        // The text for the cashier. It stays empty when the bill is refused for its stock mode and
        // lists the items when stock is short.
        QTest::addColumn<QString>("error");
        QTest::newRow("drug issued") << "仅收费不出库" << "西药" << 8 << true << "同步出库" << 1 << "";
        // Treatments have no stock to move, so no document is made, yet the bill still changes to
        // the issued mode and cannot be issued again.
        QTest::newRow("treatments only") << "仅收费不出库" << "诊疗" << 8 << true << "同步出库" << 0 << "";
        QTest::newRow("issued already") << "同步出库" << "西药" << 8 << false << "同步出库" << 0 << "";
        // 15 are wanted and 14 are in stock, so the text reports one missing. The mode stays as it
        // was, so the issue can be tried again once there is stock.
        QTest::newRow("short of one drug") << "仅收费不出库" << "西药" << 15 << false << "仅收费不出库" << 0
                                           << "\r\n[西药]  品目10(10mg)  15  <盒>  库存少 1 < 盒 >";
        QTest::newRow("unknown stock mode is not issued") << "" << "西药" << 8 << false << "" << 0 << "";
    }
    // Writes a bill in the given stock mode, asks for the extra issue and compares result, text,
    // mode and stock. A second call follows on the same bill to show that goods cannot leave the
    // stock twice.
    void extraIssue()
    {
        QFETCH(QString, mode);
        QFETCH(QString, lineClass);
        QFETCH(int, quantity);
        QFETCH(bool, ok);
        QFETCH(QString, modeAfter);
        QFETCH(int, documents);
        QFETCH(QString, error);
        addItem(*dm, 10, lineClass);
        addBatch(*dm, 101, 10, 14);
        addOrder(*dm, 500, 11);
        QVERIFY(dm->ShouFeiDan_XieShouFeiDan(billHeader(4001, 11, D("20"), D("20"), mode),
                                             {billLine(4001, 1, 10, quantity, D("2.5"))}, -1, 500, -1));
        // Filled beforehand to prove that the call replaces the text. A caller that reuses the
        // string must not show an old message after a success.
        QString errormsg = QStringLiteral("old text");
        QCOMPARE(dm->ShouFeiDan_BuChongChuKu(usd, 4001, errormsg), ok);
        QCOMPARE(errormsg, error);
        QCOMPARE(dm->Query("SELECT YAOPINCAILIAOCHUKU FROM G_AE23_A1").value(0, 0).toString(), modeAfter);
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C1 WHERE SHOUFEIDANJUHAO = 4001"), qint64(documents));
        if (documents) {
            QCOMPARE(dm->Query("SELECT CHUKUDANLEIXING FROM G_KC_C1").value(0, 0).toString(), QStringLiteral("医嘱划价出库"));
            // The issue is booked under the user who asked for it, usd with number 7, and not
            // under the cashier named in the bill.
            QCOMPARE(count("SELECT PEISONGYUANSN FROM G_KC_C1"), 7);
            QCOMPARE(count("SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), 14 - quantity);
        } else {
            QCOMPARE(count("SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), 14);
        }
        // never twice
        QVERIFY(!dm->ShouFeiDan_BuChongChuKu(usd, 4001, errormsg));
        // The document count is the same as after the first call: one for the drug bill and none
        // for the others. In the short row the second call fails as well, because the stock is
        // still one too low.
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C1"), qint64(documents));
        verifyStock(*dm);
    }

    // ---- what cancellation and correction wait on ----

    void maintenancePreconditions_data()
    {
        using W = TMyDataModule::TShouFeiDanWeiHu;
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("rights"); // granted; rights control is on
        // The bill is refused as soon as the days back reach the limit. Limit 1 therefore means
        // the day of the charge, limit 2 adds the day before, and limit 0 refuses even a bill
        // charged just now.
        QTest::addColumn<int>("daysBack");      // charge time this many days before the server's now
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("orderBill");
        QTest::addColumn<QString>("settlement"); // none, standing, revoked, reversed
        // An empty text means the operation may go ahead. The refusal for a missing right depends
        // on the user object, so the row holds just a marker and the test builds the text.
        QTest::addColumn<QString>("refusal");    // "right" for the refusal text of the missing right
        const QString cancelLimit = QStringLiteral("收费单已经超过 1 天,不允许撤销处理");
        const QString correctLimit = QStringLiteral("收费单已经超过 1 天,不允许纠错处理");
        const QString insured = QStringLiteral("该单据有医保结算，不能撤销该收费单。如果需要撤销，"
                                               "必须先撤销对应的医保结算单,才能撤销该收费单");
        const QString ordered = QStringLiteral("这个收费单是医嘱单收费，开单医生和开单科室必须同医嘱单一致,"
                                               "这里不能修改开单医生和开单科室");
        // Right 10609 belongs to the two corrections and 10611 to the cancellation. Having one
        // does not help with the other, which the two rows without a right confirm by granting the
        // wrong one.
        const QList<int> all{10609, 10611};
        const int c = int(W::CheXiao), j = int(W::JiuZheng), d = int(W::JiuZhengYiShengKeShi);
        QTest::newRow("cancel on the charge day, limit 1") << c << all << 0 << 1 << false << "none" << "";
        QTest::newRow("cancel the next day, limit 1") << c << all << 1 << 1 << false << "none" << cancelLimit;
        QTest::newRow("cancel the next day, limit 2") << c << all << 1 << 2 << false << "none" << "";
        QTest::newRow("correct the next day, limit 1") << j << all << 1 << 1 << false << "none" << correctLimit;
        QTest::newRow("limit 0 allows nothing") << j << all << 0 << 0 << false << "none"
                                                << QStringLiteral("收费单已经超过 0 天,不允许纠错处理");
        QTest::newRow("cancel without its right") << c << QList<int>{10609} << 0 << 1 << false << "none" << "right";
        QTest::newRow("correct without its right") << j << QList<int>{10611} << 0 << 1 << false << "none" << "right";
        // Five days back with limit 1 would also be too late, so the expected text shows which
        // check speaks first.
        QTest::newRow("right is tested before the day limit")
            << c << QList<int>{} << 5 << 1 << false << "none" << "right";
        QTest::newRow("standing settlement") << c << all << 0 << 1 << false << "standing" << insured;
        // Either flag, revoked or reversed, is enough to end the hold of a settlement. Only with
        // both flags false does it block the cancellation.
        QTest::newRow("revoked settlement") << c << all << 0 << 1 << false << "revoked" << "";
        QTest::newRow("reversed settlement") << c << all << 0 << 1 << false << "reversed" << "";
        QTest::newRow("settlement does not hold a correction") << j << all << 0 << 1 << false << "standing" << "";
        // Three days back would break the limit as well, but the text about the order is expected,
        // so that check comes first for the doctor and department.
        QTest::newRow("doctor of an order's bill, before the day limit")
            << d << all << 3 << 1 << true << "none" << ordered;
        QTest::newRow("doctor of a counter bill") << d << all << 0 << 1 << false << "none" << "";
        // An order's bill is locked for doctor and department alone; its other header data can be
        // corrected and the bill can be cancelled.
        QTest::newRow("charge time of an order's bill") << j << all << 0 << 1 << true << "none" << "";
        QTest::newRow("cancel an order's bill") << c << all << 0 << 1 << true << "none" << "";
    }
    // Puts one bill into the state of the row and asks for the reason of refusal without
    // performing the operation. The guards of the operations themselves are tested in
    // maintenanceOperationsKeepTheirGuards.
    void maintenancePreconditions()
    {
        QFETCH(int, kind);
        QFETCH(QList<int>, rights);
        QFETCH(int, daysBack);
        QFETCH(int, limit);
        QFETCH(bool, orderBill);
        QFETCH(QString, settlement);
        QFETCH(QString, refusal);

        TmyUserSecurityData user = usd;
        user.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        user.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOSHOUFEIDAN = limit;
        for (int r : rights)
            user.AppendRightItem(r, {r, QStringLiteral("收费单管护"), true});
        QVERIFY(dm->ShouFeiDan_XieShouFeiDan(billHeader(7001, 11, D("8"), D("8")), {}, -1, -1, -1));
        // The charge time is counted back from the server's clock and not from the clock of the
        // workstation, so a difference between the two cannot shift a row across its day limit.
        // The update needs no condition because there is one bill.
        dm->Execute("UPDATE G_AE23_A1 SET SHOUFEISHIJIAN = :T",
                    {{"T", dm->DBExecProc_GetDBServerDateTime().addDays(-daysBack)}});
        if (orderBill) {
            addOrder(*dm, 500, 11);
            dm->Execute("UPDATE G_YIZHU_A1 SET SHOUFEIBIAOZHI = TRUE, SHOUFEIDANJUHAO = 7001");
        }
        if (settlement != QLatin1String("none"))
            dm->Execute("INSERT INTO G_BA02_A2207A (SETL_ID, SHOUFEIDANJUHAO, SHIFOUCHEXIAO, "
                        "CHONGZHENG_SHIFOUCHONGZHENG, R_GUID, R_LASTMODIFYTIME) VALUES ('S1', 7001, :R, :C, 'g', FUN_NOW())",
                        {{"R", settlement == QLatin1String("revoked")}, {"C", settlement == QLatin1String("reversed")}});

        // The data table holds the kind of maintenance as a plain int, and it is turned back into
        // the enum here.
        const auto w = TMyDataModule::TShouFeiDanWeiHu(kind);
        const int right = w == TMyDataModule::TShouFeiDanWeiHu::CheXiao ? 10611 : 10609;
        const QString expected = refusal == QLatin1String("right") ? user.NoPermitWarning(right) : refusal;
        // Where nothing else is refused, the same question is asked for number 7999, which was not
        // written. With rights and limit in order, the missing bill is the one reason left.
        QCOMPARE(dm->ShouFeiDan_WeiHuJuJueYuanYin(user, 7001, w), expected);
        // a bill another workstation has cancelled meanwhile
        if (expected.isEmpty())
            QCOMPARE(dm->ShouFeiDan_WeiHuJuJueYuanYin(user, 7999, w), QStringLiteral("收费单据不存在或已撤销"));
    }

    // A corrected time obeys the same day limit as the bill itself, otherwise a bill could be
    // moved to a day on which it may no longer be touched.
    void correctedChargeTimeStaysWithinTheLimit_data()
    {
        QTest::addColumn<int>("secondsFromNow");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("now") << 0 << 1 << "";
        QTest::newRow("an hour ahead") << 3600 << 5 << QStringLiteral("纠错后的收费时间不能晚于当前时间");
        QTest::newRow("yesterday, limit 2") << -86400 << 2 << "";
        QTest::newRow("yesterday, limit 1") << -86400 << 1
                                            << QStringLiteral("纠错后的收费时间已经超过 1 天,不允许纠错处理");
        // 366 days are 31,622,400 seconds, which still fits into the int column.
        QTest::newRow("a year back, limit 30") << -366 * 86400 << 30
                                               << QStringLiteral("纠错后的收费时间已经超过 30 天,不允许纠错处理");
    }
    // Shifts the server's present time by the seconds of the row and compares the text. An invalid
    // time is tried with each limit and must give its own message, not one about days.
    void correctedChargeTimeStaysWithinTheLimit()
    {
        QFETCH(int, secondsFromNow);
        QFETCH(int, limit);
        QFETCH(QString, refusal);
        TmyUserSecurityData user = usd;
        user.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOSHOUFEIDAN = limit;
        // Read once and used as the base of the tested time. The row "now" is accepted because the
        // clock can only have moved on by the time of the check, and a time equal to the present
        // is not later than it.
        const QDateTime now = dm->DBExecProc_GetDBServerDateTime();
        QCOMPARE(dm->ShouFeiDan_JiuZhengShouFeiShiJianCuoWu(user, now.addSecs(secondsFromNow)), refusal);
        QCOMPARE(dm->ShouFeiDan_JiuZhengShouFeiShiJianCuoWu(user, QDateTime()), QStringLiteral("请输入有效的收费时间"));
    }

    // The operations themselves refuse what the window refuses: a refusal leaves the bill,
    // its stock and its log as they were, with the text to show in LastErrorText.
    void maintenanceOperationsKeepTheirGuards_data()
    {
        // Selects which operation is called. Three of the four go through the same correction call
        // and differ in the argument that is filled.
        QTest::addColumn<QString>("op"); // cancel, doctor, time, method
        QTest::addColumn<int>("daysBack");
        QTest::addColumn<bool>("withRight");
        QTest::addColumn<bool>("orderBill");
        QTest::addColumn<bool>("standingSettlement");
        QTest::addColumn<QString>("value"); // seconds from now for "time", the method for "method"
        QTest::addColumn<QString>("refusal");
        QTest::newRow("cancel past the limit") << "cancel" << 1 << true << false << false << ""
                                               << QStringLiteral("收费单已经超过 1 天,不允许撤销处理");
        QTest::newRow("cancel with a standing settlement")
            << "cancel" << 0 << true << false << true << ""
            << QStringLiteral("该单据有医保结算，不能撤销该收费单。如果需要撤销，必须先撤销对应的医保结算单,才能撤销该收费单");
        QTest::newRow("cancel without the right") << "cancel" << 0 << false << false << false << "" << "right";
        QTest::newRow("correct past the limit") << "method" << 1 << true << false << false << "微信"
                                                << QStringLiteral("收费单已经超过 1 天,不允许纠错处理");
        QTest::newRow("correct without the right") << "method" << 0 << false << false << false << "微信" << "right";
        QTest::newRow("doctor of an order's bill")
            << "doctor" << 0 << true << true << false << ""
            << QStringLiteral("这个收费单是医嘱单收费，开单医生和开单科室必须同医嘱单一致,这里不能修改开单医生和开单科室");
        QTest::newRow("charge time in the future") << "time" << 0 << true << false << false << "7200"
                                                   << QStringLiteral("纠错后的收费时间不能晚于当前时间");
        // 172,800 seconds are two days, beyond the limit of 1 that init() sets. The bill itself
        // was charged today, so it is the new time that is refused and not the bill.
        QTest::newRow("charge time before the limit")
            << "time" << 0 << true << false << false << "-172800"
            << QStringLiteral("纠错后的收费时间已经超过 1 天,不允许纠错处理");
        // A change to this method would claim money from the prepayment account without a
        // deduction having been made, so it is refused although right and limit are in order.
        QTest::newRow("personal method to prepayment") << "method" << 0 << true << false << false << "预付费抵扣"
                                                       << QStringLiteral("个人支付方式不能纠错为\"预付费抵扣\"");
    }
    // Creates a bill with goods issued, calls the operation and then checks that it was refused
    // and that nothing has moved. The stock issue is there so that a cancellation which starts its
    // work before its checks would be noticed.
    void maintenanceOperationsKeepTheirGuards()
    {
        QFETCH(QString, op);
        QFETCH(int, daysBack);
        QFETCH(bool, withRight);
        QFETCH(bool, orderBill);
        QFETCH(bool, standingSettlement);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        TmyUserSecurityData user = usd;
        user.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        // Both rights are listed in each row and only their flag differs, so an entry with the
        // flag false has to count as not held.
        for (int r : {10609, 10611})
            user.AppendRightItem(r, {r, QStringLiteral("收费单管护"), withRight});
        addItem(*dm, 10, QStringLiteral("西药"));
        addBatch(*dm, 101, 10, 10);
        TWuPinChuKuDict requests{{1, issueRequest(10, 3)}};
        QVERIFY(dm->WuPinChuKu_DengJi_1(issuer, requests, QStringLiteral("前台划价销售"), false, true, TValue(11), {},
                                        {}, TValue(1), TValue(QDateTime::currentDateTime()), true));
        QVERIFY(dm->ShouFeiDan_XieShouFeiDan(billHeader(7001, 11, D("30"), D("30")), {billLine(7001, 1, 10, 3, D("10"))},
                                             requests.first().FH_ChuKuDanJuHao, -1, -1));
        const QDateTime now = dm->DBExecProc_GetDBServerDateTime();
        const QDateTime charged = now.addDays(-daysBack);
        dm->Execute("UPDATE G_AE23_A1 SET SHOUFEISHIJIAN = :T", {{"T", charged}});
        if (orderBill) {
            addOrder(*dm, 500, 11);
            dm->Execute("UPDATE G_YIZHU_A1 SET SHOUFEIBIAOZHI = TRUE, SHOUFEIDANJUHAO = 7001");
        }
        if (standingSettlement)
            dm->Execute("INSERT INTO G_BA02_A2207A (SETL_ID, SHOUFEIDANJUHAO, SHIFOUCHEXIAO, "
                        "CHONGZHENG_SHIFOUCHONGZHENG, R_GUID, R_LASTMODIFYTIME) VALUES ('S1', 7001, FALSE, FALSE, 'g', "
                        "FUN_NOW())");

        // The arguments after the bill number are charge time, cashier, doctor, department,
        // personal payment method and third-party payment method. An empty value means that the
        // field is not to be changed.
        bool ok = true;
        if (op == QLatin1String("cancel"))
            ok = dm->ShouFeiDan_CheXiaoShouFeiDan(user, 7001, QStringLiteral("退"), true);
        else if (op == QLatin1String("doctor"))
            ok = dm->ShouFeiDan_JiuZhengDanJuXinXi(user, 7001, {}, {}, TValue(qint64(22)), {}, {}, {});
        else if (op == QLatin1String("time"))
            ok = dm->ShouFeiDan_JiuZhengDanJuXinXi(user, 7001, TValue(now.addSecs(value.toInt())), {}, {}, {}, {}, {});
        else
            ok = dm->ShouFeiDan_JiuZhengDanJuXinXi(user, 7001, {}, {}, {}, {}, TValue(value), {});
        QVERIFY(!ok);
        const int right = op == QLatin1String("cancel") ? 10611 : 10609;
        // The operations return just false, so the reason has to be taken from LastErrorText
        // directly after the call.
        QCOMPARE(dm->LastErrorText(), refusal == QLatin1String("right") ? user.NoPermitWarning(right) : refusal);

        const fb::DataSet head = dm->Query("SELECT * FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = 7001");
        QCOMPARE(head.rowCount(), 1);
        QCOMPARE(head.value(0, "FUKUAN_A2").toString(), QStringLiteral("现金"));
        // The header was written with doctor 2, and the "doctor" case asks for 22. Still finding 2
        // means that the refusal came before the update.
        QCOMPARE(head.value(0, "YISHENGSN").toLongLong(), 2);
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A1_A1"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A1T2"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C1 WHERE SHOUFEIDANJUHAO = 7001"), 1);
        // 10 in stock less the 3 issued with the bill. A cancellation that had returned the goods
        // would show 10.
        QCOMPARE(count("SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), 7);
    }

    // ---- header correction ----

    void correctionLogsBeforeAndAfter()
    {
        QVERIFY(dm->ShouFeiDan_XieShouFeiDan(billHeader(5001, 11, D("8"), D("8")), {}, -1, -1, -1));
        // Fills the personal payment method alone and adds spaces around it, to show that the text
        // is trimmed and that the empty arguments leave their fields as they are.
        QVERIFY(dm->ShouFeiDan_JiuZhengDanJuXinXi(usd, 5001, {}, {}, {}, {}, TValue(QStringLiteral(" 微信 ")), {}));
        fb::DataSet log = dm->Query("SELECT * FROM G_AE23_A1_A1");
        QCOMPARE(log.rowCount(), 1);
        QCOMPARE(log.value(0, "FUKUAN_A2_1").toString(), QStringLiteral("现金"));
        QCOMPARE(log.value(0, "FUKUAN_A2_2").toString(), QStringLiteral("微信"));
        // In the log, columns ending in _1 hold the state before and those ending in _2 the
        // requested change. A field that was not corrected has to be null in _2, so a reader can
        // tell it from one corrected to the same value.
        for (const char *col : {"FUKUAN_A1_2", "SHOUFEIYUANSN_2", "SHOUFEISHIJIAN_2", "YISHENGSN_2", "KESHISN_2"})
            QVERIFY2(log.isNull(0, log.fieldIndex(col)), col);
        QCOMPARE(log.value(0, "CAOZUOYUANSN").toLongLong(), 7);
        // The old value is logged for the untouched doctor as well, so a log row shows the header
        // as it stood before the correction.
        QCOMPARE(log.value(0, "YISHENGSN_1").toLongLong(), 2);
        fb::DataSet head = dm->Query("SELECT * FROM G_AE23_A1");
        QCOMPARE(head.value(0, "FUKUAN_A2").toString(), QStringLiteral("微信"));
        QCOMPARE(head.value(0, "YISHENGSN").toLongLong(), 2);

        // earlier today by the server's clock, whole seconds (what the input box gives)
        const QDateTime now = dm->DBExecProc_GetDBServerDateTime();
        // Dropping the seconds moves the time back: 14:37:52 becomes 14:37:00. It is therefore not
        // later than the server's present time, which the correction would refuse, and it stays on
        // the same day for the limit of 1.
        const QDateTime when(now.date(), QTime(now.time().hour(), now.time().minute()));
        QVERIFY(dm->ShouFeiDan_JiuZhengDanJuXinXi(usd, 5001, TValue(when), TValue(qint64(21)), TValue(qint64(22)),
                                                  TValue(qint64(23)), {}, TValue(QStringLiteral("医疗救助"))));
        head = dm->Query("SELECT * FROM G_AE23_A1");
        QCOMPARE(head.value(0, "SHOUFEISHIJIAN").toDateTime(), when);
        QCOMPARE(head.value(0, "SHOUFEIYUANSN").toLongLong(), 21);
        QCOMPARE(head.value(0, "YISHENGSN").toLongLong(), 22);
        QCOMPARE(head.value(0, "KESHISN").toLongLong(), 23);
        QCOMPARE(head.value(0, "FUKUAN_A1").toString(), QStringLiteral("医疗救助"));
        // The second correction left this argument empty, so the method from the first one must
        // still be there.
        QCOMPARE(head.value(0, "FUKUAN_A2").toString(), QStringLiteral("微信"));
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A1_A1 WHERE SHOUFEISHIJIAN_2 = :T AND KESHISN_2 = 23",
                       {{"T", when}}),
                 1);

        // a bill another workstation has cancelled meanwhile: refused, nothing logged
        QVERIFY(!dm->ShouFeiDan_JiuZhengDanJuXinXi(usd, 5999, {}, TValue(qint64(1)), {}, {}, {}, {}));
        QCOMPARE(dm->LastErrorText(), QStringLiteral("收费单据不存在或已撤销"));
        // Two rows from the two accepted corrections. The refused one for bill 5999 must not add a
        // third.
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A1_A1"), 2);
    }

    // ---- arrears ----

    void repayment_data()
    {
        QTest::addColumn<QString>("arrears");     // of the bill
        // The first amount is what the cashier saw as outstanding, the second what is being paid.
        // The operation compares the first with the arrears stored now, which reveals a repayment
        // made elsewhere in between.
        QTest::addColumn<QStringList>("repayments"); // "shown/amount/method"
        QTest::addColumn<QString>("balance");     // prepayment account before, "" = none
        QTest::addColumn<QList<bool>>("results");
        QTest::addColumn<QString>("arrearsAfter");
        QTest::addColumn<QString>("balanceAfter");
        QTest::newRow("whole arrears in cash") << "30.00" << QStringList{"30.00/30.00/现金"} << "" << QList<bool>{true}
                                               << "0.00" << "";
        QTest::newRow("a cent more than the arrears") << "30.00" << QStringList{"30.00/30.01/现金"} << ""
                                                      << QList<bool>{false} << "30.00" << "";
        QTest::newRow("nothing repaid") << "30.00" << QStringList{"30.00/0/现金"} << "" << QList<bool>{false} << "30.00"
                                        << "";
        // amounts are taken as the cents they are written as
        QTest::newRow("less than half a cent") << "30.00" << QStringList{"30.00/0.004/现金"} << "" << QList<bool>{false}
                                               << "30.00" << "";
        QTest::newRow("less than half a cent from the prepayment")
            << "30.00" << QStringList{"30.00/0.004/预付费抵扣"} << "20.00" << QList<bool>{false} << "30.00" << "20.00";
        // 0.005 is rounded to 0.01 before use, so the arrears and the account both change by a
        // whole cent: 30.00 to 29.99 and 20.00 to 19.99.
        QTest::newRow("half a cent is a cent") << "30.00" << QStringList{"30.00/0.005/预付费抵扣"} << "20.00"
                                               << QList<bool>{true} << "29.99" << "19.99";
        // Both amounts are cut to 30.00 before they are compared, so the extra 0.004 neither
        // counts as a changed debt nor as paying too much.
        QTest::newRow("the arrears to the cent") << "30.00" << QStringList{"30.004/30.004/现金"} << ""
                                                 << QList<bool>{true} << "0.00" << "";
        QTest::newRow("0.10 + 0.20 settles 0.30") << "0.30" << QStringList{"0.30/0.10/现金", "0.20/0.20/微信"} << ""
                                                  << QList<bool>{true, true} << "0.00" << "";
        // The first payment lowers the debt to 20.00, so the second, which still quotes 30.00, is
        // refused although 10.00 would fit.
        QTest::newRow("arrears changed meanwhile") << "30.00" << QStringList{"30.00/10.00/现金", "30.00/10.00/现金"} << ""
                                                   << QList<bool>{true, false} << "20.00" << "";
        QTest::newRow("from the prepayment") << "30.00" << QStringList{"30.00/12.50/预付费抵扣"} << "20.00"
                                             << QList<bool>{true} << "17.50" << "7.50";
        QTest::newRow("prepayment too low") << "30.00" << QStringList{"30.00/20.00/预付费抵扣"} << "10.00"
                                            << QList<bool>{false} << "30.00" << "10.00";
        // The account could pay both times, but the second repayment is refused for its outdated
        // 30.00. The balance of 40.00 shows that just the first 10.00 was kept.
        QTest::newRow("prepayment taken back when the arrears changed")
            << "30.00" << QStringList{"30.00/10.00/预付费抵扣", "30.00/10.00/预付费抵扣"} << "50.00"
            << QList<bool>{true, false} << "20.00" << "40.00";
        QTest::newRow("no prepayment account") << "30.00" << QStringList{"30.00/10.00/预付费抵扣"} << ""
                                               << QList<bool>{false} << "30.00" << "";
    }
    // Creates a bill with the given arrears, makes the repayments in turn and checks the bill, the
    // repayment rows and the account against each other.
    void repayment()
    {
        QFETCH(QString, arrears);
        QFETCH(QStringList, repayments);
        QFETCH(QString, balance);
        QFETCH(QList<bool>, results);
        QFETCH(QString, arrearsAfter);
        QFETCH(QString, balanceAfter);
        // The payable is fixed and the paid part is derived from the arrears: for 30.00 the header
        // gets 70.00 paid.
        const Decimal payable = D("100.00");
        QVERIFY(dm->ShouFeiDan_XieShouFeiDan(billHeader(6001, 11, payable, payable - *Decimal::parse(arrears)), {}, -1, -1,
                                             -1));
        if (!balance.isEmpty())
            openAccount(11, *Decimal::parse(balance));
        for (int i = 0; i < repayments.size(); ++i) {
            const QStringList r = repayments[i].split('/');
            QCOMPARE(dm->ShouFeiDan_GeRenQianFeiHuiKuan(usd, 11, 6001, *Decimal::parse(r[0]), *Decimal::parse(r[1]), r[2]),
                     results[i]);
        }
        QCOMPARE(arrearsOf(*dm, 6001), *Decimal::parse(arrearsAfter));
        // Each accepted repayment leaves exactly one row and a refused one none, so the number of
        // true results must equal the number of rows.
        const int repaid = int(std::count(results.begin(), results.end(), true));
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_GR_HK WHERE SHOUFEIDANJUHAO = 6001"), qint64(repaid));
        // What the rows add up to must equal the fall in arrears. COALESCE is needed because SUM
        // over no rows gives null, which happens when each repayment of the row is refused.
        QCOMPARE(amount("SELECT COALESCE(SUM(A2K3), 0) FROM G_AE23_GR_HK"),
                 *Decimal::parse(arrears) - *Decimal::parse(arrearsAfter));
        if (!balance.isEmpty()) {
            QCOMPARE(balanceOf(*dm, 11), *Decimal::parse(balanceAfter));
            // For a repayment, GUANLIANDANJUHAO holds the id of the repayment row, not the bill
            // number as it does for a deduction made while charging. The condition on the method
            // stands inside the subquery, so a deduction with another method text would be counted
            // as unlinked too.
            verifyAccountTotals(*dm, 11);
            // every deduction left is linked to a repayment of the bill
            QCOMPARE(count("SELECT COUNT(*) FROM G_AE22_A3 B WHERE NOT EXISTS (SELECT 1 FROM G_AE23_GR_HK A "
                           "WHERE A.MINGXIJILUSN = B.GUANLIANDANJUHAO AND B.KOUFEIFANGSHI = '欠费回款抵扣')"),
                     0);
        }
    }

    void writeOff_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("ok");
        QTest::newRow("the outstanding arrears") << "30.00" << true;
        QTest::newRow("arrears changed by another repayment") << "40.00" << false;
        QTest::newRow("nothing") << "0" << false;
        QTest::newRow("less than half a cent") << "0.004" << false;
    }
    // The bill has 50.00 payable and 20.00 paid, so 30.00 is the one amount that may be written
    // off. The amount passed in serves as a check of what the user saw, and any other value is
    // refused.
    void writeOff()
    {
        QFETCH(QString, shown);
        QFETCH(bool, ok);
        QVERIFY(dm->ShouFeiDan_XieShouFeiDan(billHeader(6002, 11, D("50.00"), D("20.00")), {}, -1, -1, -1));
        QCOMPARE(dm->ShouFeiDan_GeRenQianFeiHeXiao(usd, 6002, *Decimal::parse(shown)), ok);
        QCOMPARE(arrearsOf(*dm, 6002), ok ? D("0") : D("30.00"));
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_GR_HX WHERE SHOUFEIDANJUHAO = 6002 AND CAOZUOYUANSN = 7"),
                 qint64(ok ? 1 : 0));
        if (ok) { // written off at most once; nothing more can be repaid
            // After the write-off the arrears are zero, so quoting 30.00 again no longer matches.
            // The written-off 30.00 stays in XJ_A2K4, and even a cent can no longer be repaid.
            QVERIFY(!dm->ShouFeiDan_GeRenQianFeiHeXiao(usd, 6002, D("30.00")));
            QCOMPARE(amount("SELECT XJ_A2K4 FROM G_AE23_A1"), D("30.00"));
            QVERIFY(!dm->ShouFeiDan_GeRenQianFeiHuiKuan(usd, 11, 6002, D("0"), D("0.01"), QStringLiteral("现金")));
        }
    }

    // ---- prepayment accounts ----

    void prepaymentBalances_data()
    {
        // steps: "+A" deposit, "-A" deduction without overdraft, "!A" with overdraft, "v1" void the
        // first deposit, "u1"/"d1" void/delete the first deduction, "L"/"U" lock/unlock
        QTest::addColumn<QStringList>("steps");
        // One entry per step, in the same order. Deposits, voids and locks give 1 or 0, while a
        // deduction tells a low balance, 0, from a refusal, -1.
        QTest::addColumn<QList<qint64>>("results"); // 1 = true or an id, 0 = balance too low, -1 = refused
        QTest::addColumn<QString>("k1");
        QTest::addColumn<QString>("k2");
        // XJ_K1 sums the deposits and XJ_K2 the deductions; the balance is the difference. Here
        // 100.00 - 20.00 = 80.00 and 50.00 deducted leave 30.00.
        QTest::newRow("deposit, refund, deduction") << QStringList{"+100.00", "+-20.00", "-50.00"} << QList<qint64>{1, 1, 1}
                                                    << "80.00" << "50.00";
        // A deposit can be voided even if its money has been spent: what remains is the refund of
        // -20.00 in the first total and a balance of -70.00.
        QTest::newRow("voiding the first deposit") << QStringList{"+100.00", "+-20.00", "-50.00", "v1"}
                                                   << QList<qint64>{1, 1, 1, 1} << "-20.00" << "50.00";
        QTest::newRow("deduction equal to the balance") << QStringList{"+30.00", "-30.00"} << QList<qint64>{1, 1}
                                                        << "30.00" << "30.00";
        QTest::newRow("one cent more") << QStringList{"+30.00", "-30.01"} << QList<qint64>{1, 0} << "30.00" << "0";
        QTest::newRow("one cent more with overdraft") << QStringList{"+30.00", "!30.01"} << QList<qint64>{1, 1} << "30.00"
                                                      << "30.01";
        QTest::newRow("0.10 + 0.20 takes a balance of 0.30") << QStringList{"+0.30", "-0.10", "-0.20", "-0.01"}
                                                             << QList<qint64>{1, 1, 1, 0} << "0.30" << "0.30";
        // The same deduction is refused while the account is locked and accepted after unlocking,
        // so the lock and not the balance is the reason.
        QTest::newRow("locked account") << QStringList{"+30.00", "L", "-1.00", "U", "-1.00"}
                                        << QList<qint64>{1, 1, -1, 1, 1} << "30.00" << "1.00";
        // a locked account takes no deposit, refund or void either
        QTest::newRow("locked account keeps its rows") << QStringList{"+30.00", "-5.00", "L", "+10.00", "+-10.00", "v1", "u1", "U", "v1"}
                                                       << QList<qint64>{1, 1, 1, 0, 0, 0, 0, 1, 1} << "0" << "5.00";
        QTest::newRow("a deposit is voided once") << QStringList{"+30.00", "v1", "v1"} << QList<qint64>{1, 1, 0} << "0" << "0";
        QTest::newRow("a deduction is voided once") << QStringList{"+30.00", "-5.00", "u1", "u1"}
                                                    << QList<qint64>{1, 1, 1, 0} << "30.00" << "0";
        QTest::newRow("nothing deducted") << QStringList{"+30.00", "-0"} << QList<qint64>{1, -1} << "30.00" << "0";
        // Amounts that round to zero are refused before anything is stored, for deductions with -1
        // and for deposits and refunds with 0. Overdraft makes no difference.
        QTest::newRow("less than half a cent") << QStringList{"+30.00", "-0.004", "!0.004", "+0.004", "+-0.004"}
                                               << QList<qint64>{1, -1, -1, 0, 0} << "30.00" << "0";
        // The deposit and the first deduction both become 0.01, which empties the account. The
        // second deduction then finds a balance of zero and gives 0.
        QTest::newRow("half a cent is a cent") << QStringList{"+0.005", "-0.005", "-0.005"} << QList<qint64>{1, 1, 0}
                                               << "0.01" << "0.01";
        QTest::newRow("deduction voided") << QStringList{"+30.00", "-10.00", "-5.00", "u1"} << QList<qint64>{1, 1, 1, 1}
                                          << "30.00" << "5.00";
        QTest::newRow("deduction deleted") << QStringList{"+30.00", "-10.00", "-5.00", "d1"}
                                           << QList<qint64>{1, 1, 1, 1} << "30.00" << "5.00";
    }
    // A small interpreter for the steps: the first character picks the operation and the rest is
    // an amount or a number. It remembers the ids of rows it made, so later steps can refer to
    // them by position.
    void prepaymentBalances()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<qint64>, results);
        QFETCH(QString, k1);
        QFETCH(QString, k2);
        QVERIFY(dm->YuFuKuanZhangHu_KaiHu(testsupport::signedIn(1), 11));
        QList<qint64> deposits, deductions;
        for (int i = 0; i < steps.size(); ++i) {
            const QString s = steps[i];
            // The sign of a refund belongs to the rest: "+-20.00" is a deposit of -20.00.
            const QString rest = s.mid(1);
            qint64 got = 0;
            switch (s[0].toLatin1()) {
            case '+':
                got = dm->YuFuKuanZhangHu_YuFuFeiJiaoKuan(testsupport::signedIn(1), 11, *Decimal::parse(rest), QStringLiteral(" 现金 "),
                                                          QStringLiteral(" 备注 "));
                // A deposit reports only success, so the id of its row is looked up as the highest
                // one. That works because no one else is writing to the test's database.
                if (got)
                    deposits << count("SELECT MAX(MINGXIJILUHAO) FROM G_AE22_A2");
                break;
            case '-':
            case '!':
                // The last argument allows an overdraft and is true for "!" steps alone.
                got = dm->YuFuKuanZhangHu_KouYuFuFei(usd, 11, *Decimal::parse(rest), QStringLiteral("手工扣款"),
                                                     {}, s[0] == '!');
                if (got > 0)
                    deductions << got;
                // The ids differ from run to run, so a positive one is reduced to 1 for the
                // comparison, while 0 and -1 keep their meaning.
                got = got > 0 ? 1 : got;
                break;
            case 'v':
                // Steps count from 1 and the list from 0, so "v1" reaches the first deposit that
                // succeeded.
                got = dm->YuFuKuanZhangHu_ZuoFeiYuFuFeiJiaoKuan(testsupport::signedIn(1), 11, deposits[rest.toInt() - 1]);
                break;
            case 'u':
            case 'd':
                // With true the deduction's row is deleted, with false it stays and is marked as
                // void. The totals must come out the same.
                got = dm->YuFuKuanZhangHu_CheXiaoYuFuFeiKouKuan(usd, deductions[rest.toInt() - 1], s[0] == 'd');
                break;
            case 'L':
            case 'U':
                got = dm->YuFuKuanZhangHu_SuoDingHuoJieSuo(testsupport::signedIn(1), 11, s[0] == 'L');
                break;
            }
            QVERIFY2(got == results[i], qPrintable(QStringLiteral("step %1 gave %2").arg(s).arg(got)));
        }
        QCOMPARE(amount("SELECT XJ_K1 FROM G_AE22_A1 WHERE BINGRENSN = 11"), *Decimal::parse(k1));
        QCOMPARE(amount("SELECT XJ_K2 FROM G_AE22_A1 WHERE BINGRENSN = 11"), *Decimal::parse(k2));
        verifyAccountTotals(*dm, 11);
    }

    // Looks at the rows behind the totals: who may void a deposit or a deduction, and what remains
    // recorded after a void.
    void prepaymentRowsKeepTheirHistory()
    {
        QVERIFY(dm->YuFuKuanZhangHu_KaiHu(testsupport::signedIn(1), 11));
        QVERIFY(!dm->YuFuKuanZhangHu_KaiHu(testsupport::signedIn(1), 11)); // one account per patient
        QVERIFY(!dm->YuFuKuanZhangHu_SuoDingHuoJieSuo(testsupport::signedIn(1), 12, true)); // no account
        // Overdraft is allowed here, so the balance cannot be the reason; -1 comes from the
        // missing account.
        QCOMPARE(dm->YuFuKuanZhangHu_KouYuFuFei(testsupport::signedIn(1), 12, D("1"), QStringLiteral("手工扣款"), {}, true), qint64(-1));

        QVERIFY(dm->YuFuKuanZhangHu_YuFuFeiJiaoKuan(testsupport::signedIn(1), 11, D("50"), QStringLiteral(" 现金 "), QStringLiteral(" 预存 ")));
        const qint64 deposit = count("SELECT MINGXIJILUHAO FROM G_AE22_A2");
        fb::DataSet row = dm->Query("SELECT * FROM G_AE22_A2");
        QCOMPARE(row.value(0, "JIAOFEIFANGSHI").toString(), QStringLiteral("现金"));
        QCOMPARE(row.value(0, "JIAOFEIBEIZHU").toString(), QStringLiteral("预存"));
        // A deposit that has not been voided carries -1 as its voider, not null.
        QCOMPARE(row.value(0, "ZUOFEIZHESN").toLongLong(), -1);

        // only the operator who recorded a deposit voids it, once; it keeps its voider
        QVERIFY(!dm->YuFuKuanZhangHu_ZuoFeiYuFuFeiJiaoKuan(testsupport::signedIn(8), 11, deposit));
        QVERIFY(!dm->YuFuKuanZhangHu_ZuoFeiYuFuFeiJiaoKuan(testsupport::signedIn(1), 12, deposit)); // not that patient's
        QVERIFY(dm->YuFuKuanZhangHu_ZuoFeiYuFuFeiJiaoKuan(testsupport::signedIn(1), 11, deposit));
        QVERIFY(!dm->YuFuKuanZhangHu_ZuoFeiYuFuFeiJiaoKuan(testsupport::signedIn(1), 11, deposit));
        QCOMPARE(count("SELECT ZUOFEIZHESN FROM G_AE22_A2"), 1);
        // a deposit needs an account
        QVERIFY(!dm->YuFuKuanZhangHu_YuFuFeiJiaoKuan(testsupport::signedIn(1), 12, D("5"), QStringLiteral("现金"), QString()));
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE22_A2 WHERE BINGRENSN = 12"), 0);

        // a manual deduction is voided by hand only by its maker and with the right; a deduction
        // made by charging only ends with its bill
        const qint64 charged = dm->YuFuKuanZhangHu_KouYuFuFei(usd, 11, D("2"), QStringLiteral("前台收费抵扣"), {}, true);
        QVERIFY(charged > 0);
        // The user made this deduction and rights control is off, so the refusal can only come
        // from its method text, which marks it as part of a bill.
        QVERIFY(!dm->YuFuKuanZhangHu_CheXiaoYuFuFeiKouKuan(usd, charged, false));
        QVERIFY(dm->YuFuKuanZhangHu_CheXiaoYuFuFeiKouKuan(usd, charged, true));
        const qint64 others = dm->YuFuKuanZhangHu_KouYuFuFei(testsupport::signedIn(8), 11, D("3"), QStringLiteral("手工扣款"), {}, true);
        QVERIFY(others > 0);
        QVERIFY(!dm->YuFuKuanZhangHu_CheXiaoYuFuFeiKouKuan(usd, others, false));
        // Operator 8 made the deduction, so the copy passes the check for the maker. With the
        // rights cleared and their control on, the missing right is what remains to be refused.
        TmyUserSecurityData maker = usd;
        maker.UserSN = 8;
        maker.ClearRightList();
        maker.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true; // rights are the point here
        QVERIFY(!dm->YuFuKuanZhangHu_CheXiaoYuFuFeiKouKuan(maker, others, false)); // without 10640
        // Deleting succeeds without the right, unlike voiding by hand, because that path is the
        // one used when a bill is taken back.
        QVERIFY(dm->YuFuKuanZhangHu_CheXiaoYuFuFeiKouKuan(maker, others, true));

        const qint64 id = dm->YuFuKuanZhangHu_KouYuFuFei(usd, 11, D("5"), QStringLiteral("手工扣款"), QStringLiteral(" 扣 "), true);
        QVERIFY(id > 0);
        row = dm->Query("SELECT * FROM G_AE22_A3");
        // One row is left because the two earlier deductions were deleted and not merely voided.
        QCOMPARE(row.rowCount(), 1);
        QCOMPARE(row.value(0, "KOUFEIBEIZHU").toString(), QStringLiteral("扣"));
        QCOMPARE(row.value(0, "GUANLIANDANJUHAO").toLongLong(), -1);
        // A void by hand keeps the row with its flag, voider and time, so the history of the
        // account can still be read.
        QVERIFY(dm->YuFuKuanZhangHu_CheXiaoYuFuFeiKouKuan(usd, id, false));
        row = dm->Query("SELECT * FROM G_AE22_A3");
        QVERIFY(row.value(0, "ZUOFEIBIAOZHI").toBool());
        QCOMPARE(row.value(0, "ZUOFEIZHESN").toLongLong(), 7);
        QVERIFY(row.value(0, "ZUOFEISHIJIAN").toDateTime().isValid());
        verifyAccountTotals(*dm, 11);
    }

    // ---- income and expense journals ----

    void journals_data()
    {
        QTest::addColumn<bool>("income");
        QTest::newRow("income") << true;
        QTest::newRow("expense") << false;
    }
    // Income and expenses have separate operations and tables but the same rules, so the test body
    // is shared and the flag picks the table, the calls and the refusal text.
    void journals()
    {
        QFETCH(bool, income);
        const QString table = income ? "G_AE30" : "G_AE31";
        // Yesterday at 15:00 differs clearly from the time of booking, so a mix-up of the two time
        // columns would be noticed.
        const QDateTime yesterday(QDate::currentDate().addDays(-1), QTime(15, 0));
        auto book = [&](const Decimal &je, const QString &name) {
            return income ? dm->CaiWuShouZhi_ShouRuDengZhang(usd, je, yesterday, name, QStringLiteral(" 说明 "))
                          : dm->CaiWuShouZhi_ZhiChuDengZhang(usd, je, yesterday, name, QStringLiteral(" 说明 "));
        };
        auto voidIt = [&](qint64 id) {
            return income ? dm->CaiWuShouZhi_ShouRuZuoFei(usd, id) : dm->CaiWuShouZhi_ZhiChuZuoFei(usd, id);
        };
        const qint64 id = book(D("120.50"), QStringLiteral("  房租  "));
        QVERIFY(id > 0);
        // the entry window's rule holds in the operation: an amount above zero in cents
        const QString refusal = income ? QStringLiteral("收入金额录入错误") : QStringLiteral("支出金额录入错误");
        // 0.004 and -0.004 are not zero as given but become zero in cents, so they are refused
        // like 0. A negative amount is no way to cancel an entry; voiding is.
        for (const char *bad : {"-5.00", "-3.20", "0", "0.004", "-0.004"}) {
            QCOMPARE(book(D(bad), QStringLiteral("冲减")), qint64(-1));
            QCOMPARE(dm->LastErrorText(), refusal);
        }
        QVERIFY(book(D("3.20"), QStringLiteral("冲减")) > 0);
        fb::DataSet row = dm->Query(QStringLiteral("SELECT * FROM %1 WHERE MINGXIJILUSN = :ID").arg(table), {{"ID", id}});
        QCOMPARE(row.value(0, "MINGCHENG").toString(), QStringLiteral("房租"));
        QCOMPARE(row.value(0, "BZXX").toString(), QStringLiteral("说明"));
        QCOMPARE(row.tvalue(0, "JINE").asDecimal(), D("120.50"));
        QCOMPARE(row.value(0, "CAIWUSHIJIAN").toDateTime(), yesterday);
        // The booking time is compared with the server's clock and may differ by less than a
        // minute, which leaves room for a slow run.
        QVERIFY(qAbs(row.value(0, "DENGZHANGSHIJIAN").toDateTime().secsTo(dm->DBExecProc_GetDBServerDateTime())) < 60);
        QVERIFY(row.value(0, "YOUXIAOBIAOZHI").toBool());
        // In the journals an entry that is not voided has null as its voider, unlike the -1 of a
        // prepayment deposit.
        QVERIFY(row.isNull(0, row.fieldIndex("ZUOFEIZHESN")));
        // 120.50 + 3.20. The five refused amounts must have left no row, which the count of 2
        // confirms.
        QCOMPARE(amount(QStringLiteral("SELECT SUM(JINE) FROM %1").arg(table)), D("123.70"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 2);

        // a colleague holding the right cannot void it, nor can its booker without the right
        TmyUserSecurityData other = usd;
        // The copy keeps the rights of usd and changes the number alone, so the refusal rests on
        // not being the booker.
        other.UserSN = 99;
        auto voidAs = [&](const TmyUserSecurityData &u, qint64 entry) {
            return income ? dm->CaiWuShouZhi_ShouRuZuoFei(u, entry) : dm->CaiWuShouZhi_ZhiChuZuoFei(u, entry);
        };
        QVERIFY(!voidAs(other, id));
        // The opposite case: still operator 7, who booked the entry, but with no rights and with
        // their control switched on.
        TmyUserSecurityData noRight = usd;
        noRight.ClearRightList();
        noRight.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true; // rights are the point here
        QVERIFY(!voidAs(noRight, id));
        QVERIFY(row.value(0, "YOUXIAOBIAOZHI").toBool());
        // This succeeds only if the refused attempts before it left the entry valid, because an
        // entry can be voided once, as the next line shows.
        QVERIFY(voidIt(id));
        QVERIFY(!voidIt(id)); // once
        QVERIFY(!voidAs(other, id));
        row = dm->Query(QStringLiteral("SELECT * FROM %1 WHERE MINGXIJILUSN = :ID").arg(table), {{"ID", id}});
        QVERIFY(!row.value(0, "YOUXIAOBIAOZHI").toBool());
        QCOMPARE(row.value(0, "ZUOFEIZHESN").toLongLong(), 7);
        // A number that belongs to no entry is refused and not passed over as a success.
        QVERIFY(!voidIt(424242));
    }
};

// Starts the test with a QCoreApplication, so it runs without a display. The class has Q_OBJECT
// inside a .cpp file, so the generated .moc file has to be included after it.
QTEST_GUILESS_MAIN(TestDmCharging)
#include "tst_dm_charging.moc"
