// The cashier's save of a bill as one transaction: prepayment, order claim, stock issue,
// numbers and the bill write succeed together or leave nothing behind.
#include "tst_dm_charging_support.h"
#include "data/UMainDataModule.h"

#include "data/UMainDataModule_ShouFeiCunPan.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Stock.h"

#include "tests/support/TestDatabase.h"
#include "tests/support/SignedIn.h"

using namespace chargingtest;

class TestDmChargeSave : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    TmyUserSecurityData usd;

    qint64 m_lineId = 900; // bill line ids are unique across bills
    qint64 count(const QString &sql, const fb::Params &p = {}) { return intOf(*dm, sql, p); }

    // Lines 1.. of the given items, "mlsn:quantity:price".
    struct Bill {
        _TShouFeiDanJuTempRec head;
        TShouFeiDanJuMingXiList lines;
        TWuPinChuKuDict requests;
    };
    Bill bill(const QStringList &items, const QString &method = QStringLiteral("现金"), const char *paid = nullptr,
              const QString &mode = QStringLiteral("同步出库"))
    {
        Bill b;
        qint64 &id = m_lineId;
        for (const QString &it : items) {
            const QStringList p = it.split(':');
            const qint64 mlsn = p[0].toLongLong();
            b.lines << billLine(-1, ++id, mlsn, p[1].toLongLong(), D(p[2].toLatin1().constData()));
            b.requests.insert(id, issueRequest(mlsn, p[1].toLongLong(),
                                               mlsn >= 90 ? QStringLiteral("诊疗") : QStringLiteral("西药")));
        }
        const Decimal total = ShouFeiHeJi_HeJi(b.lines).K2;
        b.head = billHeader(-1, 11, total, paid ? D(paid) : total, mode);
        b.head.FUKUAN_A2 = method;
        return b;
    }
    qint64 save(Bill &b, qint64 order, QString &error)
    {
        return ShouFeiDan_CunPan(*dm, usd, b.head, b.lines, b.requests, order, error);
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        usd = testsupport::signedIn(1);
        addItem(*dm, 10, QStringLiteral("西药"));
        addBatch(*dm, 101, 10, 5, QDate(2031, 1, 1));
        addBatch(*dm, 102, 10, 3, QDate(2029, 6, 1)); // nearest expiry: taken first
        addItem(*dm, 20, QStringLiteral("西药"));
        addBatch(*dm, 201, 20, 2);
        addItem(*dm, 90, QStringLiteral("诊疗"));
        addOrder(*dm, 500, 11);
        QVERIFY(dm->YuFuKuanZhangHu_KaiHu(testsupport::signedIn(1), 11));
        QVERIFY(dm->YuFuKuanZhangHu_YuFuFeiJiaoKuan(testsupport::signedIn(1), 11, D("30.00"), QStringLiteral("现金"), QString()));
    }
    void cleanup()
    {
        dm.reset();
        db.reset();
    }

    void savedWithEverything()
    {
        Bill b = bill({"10:4:2.5", "90:1:15"}, QStringLiteral("预付费抵扣"));
        QString error;
        const qint64 djh = save(b, 500, error);
        QVERIFY2(djh > 0, qPrintable(error));
        QCOMPARE(b.head.SHOUFEIDANJUHAO, djh);
        QCOMPARE(b.head.SHOUFEIDANPICIHAO, djh - 1); // the bill number is the second of two
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A2 WHERE SHOUFEIDANJUHAO = :H", {{"H", djh}}), 2);
        QCOMPARE(decimalOf(*dm, "SELECT XJ_A2K2 FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = :H", {{"H", djh}}), D("25.00"));
        // stock falls in expiry order: 3 from the batch expiring first, then 1 from the other
        QCOMPARE(count("SELECT SHENGYUSHULIANG FROM G_KC_R2 WHERE MINGXIJILUSN = 102"), 0);
        QCOMPARE(count("SELECT SHENGYUSHULIANG FROM G_KC_R2 WHERE MINGXIJILUSN = 101"), 4);
        QCOMPARE(count("SELECT SHOUFEIDANJUHAO FROM G_KC_C1"), djh);
        QCOMPARE(count("SELECT CHUKUDANLEIXING = '医嘱划价出库' FROM G_KC_C1"), 1);
        QCOMPARE(count("SELECT SHOUFEIDANJUHAO FROM G_YIZHU_A1 WHERE YIZHUJILUSN = 500 AND SHOUFEIBIAOZHI"), djh);
        QCOMPARE(balanceOf(*dm, 11), D("5.00"));
        QCOMPARE(count("SELECT GUANLIANDANJUHAO FROM G_AE22_A3"), djh);
        verifyStock(*dm);
        verifyAccountTotals(*dm, 11);
    }

    // A bill saved or revoked tells the program once, after it is in the database, so that the
    // main window counts the bills in arrears again; a refused save tells nothing.
    void savedAndRevokedBillsAreAnnounced()
    {
        QSignalSpy changes(dm.get(), &TMyDataModule::ShouFeiDanChanged);
        Bill refused = bill({"10:99:2.5"}); // more than the stock
        QString error;
        QVERIFY(save(refused, -1, error) < 0);
        QCOMPARE(changes.count(), 0);
        Bill b = bill({"90:1:15"}, QStringLiteral("现金"), "10");
        const qint64 djh = save(b, -1, error);
        QVERIFY2(djh > 0, qPrintable(error));
        QCOMPARE(changes.count(), 1);
        usd.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOSHOUFEIDAN = 1; // revocable on its day
        QVERIFY2(dm->ShouFeiDan_CheXiaoShouFeiDan(usd, djh, QStringLiteral("退费"), false), qPrintable(dm->LastErrorText()));
        QCOMPARE(changes.count(), 2);
    }

    // The deduction from the prepayment and the stock issue are parts of the bill: the charging
    // right alone pays with them; without it nothing is stored.
    void chargingRightCoversItsParts()
    {
        Bill b = bill({"10:2:2.5", "90:1:15"}, QStringLiteral("预付费抵扣"));
        QString error;
        usd = testsupport::signedInWithRights(1, {});
        QCOMPARE(save(b, -1, error), qint64(-1));
        QCOMPARE(error, usd.NoPermitWarning(Right::Charging));
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A1"), 0);
        QCOMPARE(balanceOf(*dm, 11), D("30.00"));

        usd = testsupport::signedInWithRights(1, {Right::Charging});
        const qint64 djh = save(b, -1, error);
        QVERIFY2(djh > 0, qPrintable(error));
        QCOMPARE(balanceOf(*dm, 11), D("10.00"));
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C1 WHERE SHOUFEIDANJUHAO = :H", {{"H", djh}}), 1);
        // the lent rights end with the bill
        QVERIFY(dm->YuFuKuanZhangHu_KouYuFuFei(usd, 11, D("1"), QStringLiteral("手工扣款"), QString(), true) < 1);
        QCOMPARE(dm->LastErrorText(), usd.NoPermitWarning(Right::Prepayment));
    }

    // Each failure leaves nothing of the save: no bill, no issue, no deduction, the order free.
    void failuresLeaveNothing_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("orderTaken");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<qint64>>("shortItems");
        QTest::newRow("prepayment never overdrawn")
            << QStringList{"10:2:20"} << "预付费抵扣" << "同步出库" << false
            << "你选择病人预付费用于抵扣个人缴费部分，但可能预付费余额不足、预付费账户被锁定、零金额扣款、或还没有开设预付费账户等情况无法用预付费账户抵扣!"
            << QList<qint64>{};
        QTest::newRow("one short item of three issues nothing")
            << QStringList{"10:2:1", "20:3:1", "90:1:5"} << "预付费抵扣" << "同步出库" << false
            << "有项目库存不足,无法出库,存盘失败" << QList<qint64>{20};
        QTest::newRow("order charged meanwhile") << QStringList{"10:2:1"} << "预付费抵扣" << "同步出库" << true
                                                 << "这个医嘱已被医生编辑,此时不能收费" << QList<qint64>{};
    }
    void failuresLeaveNothing()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, method);
        QFETCH(QString, mode);
        QFETCH(bool, orderTaken);
        QFETCH(QString, error);
        QFETCH(QList<qint64>, shortItems);
        if (orderTaken)
            dm->Execute("UPDATE G_YIZHU_A1 SET SHOUFEIBIAOZHI = TRUE WHERE YIZHUJILUSN = 500");
        Bill b = bill(items, method, nullptr, mode);
        QString got;
        QCOMPARE(save(b, 500, got), qint64(-1));
        QCOMPARE(got, error);
        QList<qint64> shorts;
        for (const _TWuPinChuKuTempRec &q : b.requests)
            if (!q.FH_IsEnough) {
                shorts << q.MLSN;
                QCOMPARE(q.FH_CuoWuXinXi, QStringLiteral("库存少 1 < 盒 >"));
            }
        QCOMPARE(shorts, shortItems);
        QCOMPARE(b.head.SHOUFEIDANJUHAO, qint64(-1));
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A1"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C1"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE22_A3"), 0);
        QCOMPARE(balanceOf(*dm, 11), D("30.00"));
        QCOMPARE(count("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE SHOUFEIBIAOZHI"), orderTaken ? 1 : 0);
        QVERIFY(!dm->FDConnection_MainFireBird().inTransaction());
        verifyStock(*dm);
    }

    void orderIsChargedOnce()
    {
        Bill first = bill({"90:1:5"});
        Bill second = bill({"90:1:5"});
        QString error;
        QVERIFY(save(first, 500, error) > 0);
        QCOMPARE(save(second, 500, error), qint64(-1));
        QCOMPARE(error, QStringLiteral("这个医嘱已被医生编辑,此时不能收费"));
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A1"), 1);
    }

    void countersBillsTakeUniqueNumbersAndModes()
    {
        QString error;
        Bill a = bill({"10:1:2"});
        Bill b = bill({"10:1:2"}, QStringLiteral("现金"), "0", QStringLiteral("仅收费不出库"));
        Bill c = bill({"90:2:7.5"});
        const qint64 ha = save(a, -1, error), hb = save(b, -1, error), hc = save(c, -1, error);
        QVERIFY2(ha > 0 && hb > ha && hc > hb, qPrintable(error));
        QCOMPARE(count("SELECT COUNT(DISTINCT SHOUFEIDANJUHAO) FROM G_AE23_A1"), 3);
        // a counter bill issues as a sale; "仅收费不出库" and a bill of treatments issue nothing
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C1"), 1);
        QCOMPARE(count("SELECT CHUKUDANLEIXING = '前台划价销售' FROM G_KC_C1"), 1);
        QCOMPARE(arrearsOf(*dm, hb), D("2.00"));
        QCOMPARE(count("SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), 7);
        verifyStock(*dm);
    }

    // The header's amounts as the save itself checks them, whichever window calls it: no share
    // below zero, the shares add up to the lines, and the amount paid now lies between zero and
    // the personal payable (short of it leaves arrears).
    void headerAmounts_data()
    {
        QTest::addColumn<QString>("outside");
        QTest::addColumn<QString>("payable");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("error"); // empty: saved
        const QString shares = QStringLiteral("第三方应付金额 加上 个人应付金额 必须等于总金额");
        const QString paidText = QStringLiteral("个人实际支付额应大于0,小于个人应付额,没有足额支付则产生欠费!");
        QTest::newRow("shares short of the lines") << "0" << "4.99" << "4.99" << shares;
        QTest::newRow("paid above the payable") << "0" << "5.00" << "5.01" << paidText;
        QTest::newRow("paid below zero") << "0" << "5.00" << "-0.01" << paidText;
        QTest::newRow("paid in full") << "0" << "5.00" << "5.00" << QString();
        QTest::newRow("paid in part") << "0" << "5.00" << "2.00" << QString();
        QTest::newRow("nothing paid") << "0" << "5.00" << "0" << QString();
        QTest::newRow("outside share, the rest paid") << "3.00" << "2.00" << "2.00" << QString();
        // shares that add up to the lines but one of them below zero
        QTest::newRow("outside share below zero")
            << "-5.00" << "10.00" << "10.00" << QStringLiteral("第三方应支付额不能小于0,可以为0");
        QTest::newRow("personal share below zero")
            << "10.00" << "-5.00" << "0" << QStringLiteral("个人应支付额不能小于0,可以为0");
    }
    void headerAmounts()
    {
        QFETCH(QString, outside);
        QFETCH(QString, payable);
        QFETCH(QString, paid);
        QFETCH(QString, error);
        Bill b = bill({"90:1:5"});
        b.head.XJ_A1K2 = D(outside.toLatin1().constData());
        b.head.XJ_A2K2 = D(payable.toLatin1().constData());
        b.head.XJ_A2K3 = D(paid.toLatin1().constData());
        QString got;
        const qint64 djh = save(b, -1, got);
        if (!error.isEmpty()) {
            QCOMPARE(djh, qint64(-1));
            QCOMPARE(got, error);
            QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A1"), 0);
            return;
        }
        QVERIFY2(djh > 0, qPrintable(got));
        QCOMPARE(arrearsOf(*dm, djh), b.head.XJ_A2K2 - b.head.XJ_A2K3);
    }

    // A line the counter would not take (quantity 0 or below) is refused by the save as well,
    // naming the item; nothing is stored and no stock moves.
    void lineWithoutQuantityIsRefused_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::newRow("quantity 0") << QStringList{"90:1:5", "10:0:2"};
        QTest::newRow("quantity below 0") << QStringList{"10:-1:2"};
    }
    void lineWithoutQuantityIsRefused()
    {
        QFETCH(QStringList, items);
        Bill b = bill(items);
        QString got;
        QCOMPARE(save(b, -1, got), qint64(-1));
        QCOMPARE(got, QStringLiteral("输入< %1 >数量错误,必须大于 0 ").arg(b.lines.last().MC.trimmed()));
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A1"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C1"), 0);
        verifyStock(*dm);
    }
};

QTEST_MAIN(TestDmChargeSave)
#include "tst_dm_charge_save.moc"
