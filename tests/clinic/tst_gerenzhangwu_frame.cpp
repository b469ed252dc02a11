// The personal account as the workbench shows it: the bill formulas and the totals label, the
// family and arrears conditions, cancelling under the day limit and an insurance settlement,
// write-off, and repayment with its amount edges.
#include "clinic/UFrame_GeRenZhangWu.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "tests/data/tst_dm_charging_support.h"
#include "tests/support/AppFixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using chargingtest::D;

// Drives the personal account frame from bills written straight to the database. A case writes its
// bills, clicks the query button to load them, selects one where several are listed, and calls a
// menu handler directly. Bills written after a query are not in the list until the next click, and
// answers to prompts must be queued before the handler runs. Results are read from the list, the
// totals label, the recorded boxes and the tables.
class TestGeRenZhangWuFrame : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData usd;

    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        return chargingtest::intOf(*dm, sql, p);
    }
    // Payable less paid less written off. Bill 502 starts as 30.00 - 10.00 - 0 = 20.00 and ends as
    // 30.00 - 10.00 - 20.00 = 0 once its rest is written off.
    Decimal arrears(qint64 djh)
    {
        return chargingtest::decimalOf(*dm, "SELECT XJ_A2K2 - XJ_A2K3 - XJ_A2K4 FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = :D",
                                       {{"D", djh}});
    }
    // A bill of the patient: payable and paid by the patient, charged `daysAgo` days before the
    // server's date.
    void bill(qint64 djh, qint64 patient, const char *payable, const char *paid, int daysAgo = 0)
    {
        // QVERIFY returns only from the function it stands in, so this helper has to be void, and
        // after a failure here the calling case still runs on.
        QVERIFY(dm->ShouFeiDan_XieShouFeiDan(chargingtest::billHeader(djh, patient, D(payable), D(paid)), {}, -1, -1, -1));
        // The charge time is moved afterwards with the server's own clock. DATEADD adds days,
        // hence the minus sign: daysAgo 6 is passed as -6.
        dm->Execute("UPDATE G_AE23_A1 SET SHOUFEISHIJIAN = DATEADD(DAY, :N, FUN_NOW()) WHERE SHOUFEIDANJUHAO = :D",
                    {{"N", -daysAgo}, {"D", djh}});
    }
    // The frame comes back attached but not queried, so its list stays empty until Button_ChaXun
    // is clicked.
    std::unique_ptr<TFrame_GeRenZhangWu> frame(qint64 patient = 1)
    {
        auto f = std::make_unique<TFrame_GeRenZhangWu>();
        f->AttachToData(usd, dm->RenYuan_DuQuDangAn(patient, usd));
        return f;
    }
    // The menu handlers work on the current row, so a case with several bills must call this
    // before them.
    static void select(TFrame_GeRenZhangWu *f, qint64 djh)
    {
        QVERIFY(f->m_list.locate(QStringLiteral("SHOUFEIDANJUHAO"), djh));
    }

private slots:
    void init()
    {
        openApp();
        usd = TmyUserSecurityData();
        usd.UserSN = 1;
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false; // rights only where a case checks them
        // The day limit that the cancel cases count against; the expected refusal text repeats
        // this 7.
        usd.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOSHOUFEIDAN = 7;
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (1, '张三', '男')");
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (2, '李四', '女')");
    }
    void cleanup()
    {
        closeApp();
    }

    // Arrears are A2K2 - A2K3 - A2K4, the total is A1K2 + A2K2, and the discount is A1K1 + A2K1
    // less that total. For the insurer row: 38.40 - 30 - 5 = 3.40, 50 + 38.40 = 88.40, and 60 + 40
    // - 88.40 = 11.60.
    void formulas_data()
    {
        // the six amounts of a bill, then its arrears, total payable and discount
        QTest::addColumn<QStringList>("amounts"); // A1K1 A1K2 A2K1 A2K2 A2K3 A2K4
        QTest::addColumn<QString>("qianfei");
        QTest::addColumn<QString>("zje");
        QTest::addColumn<QString>("yhje");
        QTest::newRow("paid in full") << QStringList{"0", "0", "100", "100", "100", "0"} << "0.00" << "100.00" << "0.00";
        QTest::newRow("discount and arrears")
            << QStringList{"0", "0", "120", "100", "87.50", "0"} << "12.50" << "100.00" << "20.00";
        QTest::newRow("insurer share")
            << QStringList{"60", "50", "40", "38.40", "30", "5"} << "3.40" << "88.40" << "11.60";
        QTest::newRow("written off") << QStringList{"0", "0", "10", "10", "4", "6"} << "0.00" << "10.00" << "0.00";
    }
    void formulas()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, qianfei);
        QFETCH(QString, zje);
        QFETCH(QString, yhje);
        // The amounts given here are only placeholders. The UPDATE below sets all six, and it can
        // do without a WHERE because this is the only bill in the table.
        bill(9001, 1, "1", "1");
        dm->Execute("UPDATE G_AE23_A1 SET XJ_A1K1 = :A, XJ_A1K2 = :B, XJ_A2K1 = :C, XJ_A2K2 = :E, XJ_A2K3 = :F,"
                    " XJ_A2K4 = :G",
                    {{"A", QVariant::fromValue(*Decimal::parse(amounts[0]))},
                     {"B", QVariant::fromValue(*Decimal::parse(amounts[1]))},
                     {"C", QVariant::fromValue(*Decimal::parse(amounts[2]))},
                     {"E", QVariant::fromValue(*Decimal::parse(amounts[3]))},
                     {"F", QVariant::fromValue(*Decimal::parse(amounts[4]))},
                     {"G", QVariant::fromValue(*Decimal::parse(amounts[5]))}});
        auto f = frame();
        QTest::mouseClick(f->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(f->m_list.model->rowCount(), 1);
        const fb::DataSet &ds = f->m_list.model->dataSet();
        QCOMPARE(ds.tvalue(0, "GERENQIANFEIJINE").asDecimal(), *Decimal::parse(qianfei));
        QCOMPARE(ds.tvalue(0, "ZJE").asDecimal(), *Decimal::parse(zje));
        QCOMPARE(ds.tvalue(0, "YHJE").asDecimal(), *Decimal::parse(yhje));
    }

    void totalsLabelAndConditions()
    {
        auto f = frame();
        QCOMPARE(f->Label_ZongJi->text(), QStringLiteral("总计:")); // until the first query
        // Three bills of patient 1 fall in the range: 30.00 + 12.50 + 20.10 = 62.60, with 12.50
        // unpaid on bill 102. Bills 104 and 105 are there to be left out, one for its patient and
        // one for its date.
        bill(101, 1, "30.00", "30.00");
        bill(102, 1, "12.50", "0", 1);
        bill(103, 1, "20.10", "20.10", 2);
        bill(104, 2, "99.00", "0"); // another patient
        bill(105, 1, "5.00", "5.00", 400); // before the range
        QTest::mouseClick(f->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(f->m_list.model->rowCount(), 3);
        QCOMPARE(f->m_list.text(0, "SHOUFEIDANJUHAO"), QStringLiteral("101")); // newest first
        // The padding is part of the text: the total is filled to nine characters, the discount
        // and the arrears to eight, so the number of blanks changes with the amount.
        QCOMPARE(f->Label_ZongJi->text(),
                 QStringLiteral("共3张单据,已优惠    0.00元,优惠后合计    62.60 元（含1张单欠费   12.50元)"));
        f->CheckBox_ZhiXianShiQianFeiDanJu->setChecked(true);
        QTest::mouseClick(f->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(f->m_list.model->rowCount(), 1);
        // Must be cleared before the family part, or the paid bills 101 and 103 would stay hidden
        // and the counts below would be wrong.
        f->CheckBox_ZhiXianShiQianFeiDanJu->setChecked(false);

        // the family box without a family lists the patient's own bills
        f->CheckBox_JiaTingChengYuan->setChecked(true);
        QTest::mouseClick(f->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(f->m_list.model->rowCount(), 3);
        // The family has to exist before patient 2 can join, because its number is read back from
        // patient 1's row. Bill 104 then counts too: 62.60 + 99.00 = 161.60 in total and 12.50 +
        // 99.00 = 111.50 in arrears.
        dm->JiaTingDangAn_ChuangJian(usd, QString(), 1);
        dm->JiaTingDangAn_XiuGaiChengYuan(usd, true, scalar("SELECT JIATINGSN FROM G_JCXXB WHERE AAC001 = 1"), 2);
        QTest::mouseClick(f->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(f->m_list.model->rowCount(), 4);
        QCOMPARE(f->Label_ZongJi->text(),
                 QStringLiteral("共4张单据,已优惠    0.00元,优惠后合计   161.60 元（含2张单欠费  111.50元)"));

        // an empty list sums to nothing
        const TGeRenZhangWuChaXun::HeJi none = TGeRenZhangWuChaXun::JiSuanHeJi(fb::DataSet());
        QCOMPARE(TGeRenZhangWuChaXun::ZongJiWenBen(none),
                 QStringLiteral("共0张单据,已优惠    0.00元,优惠后合计     0.00 元（含0张单欠费    0.00元)"));
    }

    // An empty refusal means that the cancelling must succeed. The settlement word decides which
    // flags the inserted settlement gets.
    void cancelUnderDayLimitAndSettlement_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<QString>("settlement"); // "", "standing", "revoked", "reversed"
        QTest::addColumn<QString>("refusal");
        const QString late = QStringLiteral("收费单已经超过 7 天,不允许撤销处理");
        const QString settled = QStringLiteral("该单据有医保结算，不能撤销该收费单。如果需要撤销，必须先撤销对应的医保结算单,才能撤销该收费单");
        QTest::newRow("today") << 0 << "" << "";
        // The charging day itself counts as day 1, so a bill from 6 days before is on day 7 and
        // still allowed, while one from 7 days before is on day 8 and refused.
        QTest::newRow("6 days before: 7 counted") << 6 << "" << "";
        QTest::newRow("7 days before") << 7 << "" << late;
        QTest::newRow("settlement standing") << 0 << "standing" << settled;
        QTest::newRow("settlement revoked") << 0 << "revoked" << "";
        QTest::newRow("settlement reversed") << 0 << "reversed" << "";
    }
    void cancelUnderDayLimitAndSettlement()
    {
        QFETCH(int, daysAgo);
        QFETCH(QString, settlement);
        QFETCH(QString, refusal);
        TMessageBoxRecorder boxes;
        bill(201, 1, "40.00", "40.00", daysAgo);
        // \"standing\" matches neither comparison, so both flags stay false and the settlement
        // blocks the bill. Either flag alone is enough to lift the block.
        if (!settlement.isEmpty())
            dm->Execute("INSERT INTO G_BA02_A2207A (SETL_ID, SHOUFEIDANJUHAO, SHIFOUCHEXIAO, CHONGZHENG_SHIFOUCHONGZHENG,"
                        " R_GUID, R_LASTMODIFYTIME) VALUES ('S1', 201, :R, :C, 'g', FUN_NOW())",
                        {{"R", settlement == QLatin1String("revoked")}, {"C", settlement == QLatin1String("reversed")}});
        auto f = frame();
        QTest::mouseClick(f->Button_ChaXun, Qt::LeftButton);
        select(f.get(), 201);
        // Queued for the refused rows as well: the answers are ready, so an empty inputs list
        // shows that the handler stopped before asking for a reason.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral(" 退费 ")));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        f->MenuItem_CheXiaoShouFeiDanClick();
        if (!refusal.isEmpty()) {
            QCOMPARE(boxes.lastText(), refusal);
            QVERIFY(boxes.inputs.isEmpty());
            QCOMPARE(scalar("SELECT COUNT(*) FROM G_AE23_A1"), 1);
            return;
        }
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // The last box reports success, so the confirmation is the one before it, at count() - 2.
        QVERIFY(boxes.texts().at(boxes.count() - 2).contains(QStringLiteral("总金额:    40.00\r\n客户名:张三")));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_AE23_A1"), 0);
        // A cancelled bill leaves G_AE23_A1 and is found in G_AE23_A1T2, with the blanks around
        // the typed reason cut off.
        QCOMPARE(dm->Query("SELECT CHEXIAOBEIZHUXINXI FROM G_AE23_A1T2").value(0, 0).toString(), QStringLiteral("退费"));
        QCOMPARE(f->m_list.model->rowCount(), 0);
    }

    void cancelNeedsItsRight()
    {
        TMessageBoxRecorder boxes;
        bill(301, 1, "10", "10");
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        auto f = frame();
        QTest::mouseClick(f->Button_ChaXun, Qt::LeftButton);
        f->MenuItem_CheXiaoShouFeiDanClick();
        QCOMPARE(boxes.lastText(), usd.NoPermitWarning(10611));
        // The bill is fully paid, and without arrears this handler shows no box at all when rights
        // are off. Getting the warning here shows that the right is checked before the arrears.
        f->MenuItem10Click();
        QCOMPARE(boxes.lastText(), usd.NoPermitWarning(10650));
        f->MenuItem6Click();
        QCOMPARE(boxes.lastText(), usd.NoPermitWarning(10660));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_AE23_A1"), 1);
    }

    // The accepted amounts run from above 0 up to and including the arrears of 12.50. The rows
    // stand one cent to either side of the upper edge, and at and just above zero.
    void repayment_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("negative") << "-1.00" << false;
        QTest::newRow("one cent over") << "12.51" << false;
        QTest::newRow("exact") << "12.50" << true;
        QTest::newRow("part") << "0.01" << true;
    }
    void repayment()
    {
        QFETCH(QString, amount);
        QFETCH(bool, accepted);
        TMessageBoxRecorder boxes;
        bill(401, 1, "12.50", "0");
        auto f = frame();
        QTest::mouseClick(f->Button_ChaXun, Qt::LeftButton);
        // The handler asks twice, first for the amount and then for the way of payment, so the
        // answers have to be queued in that order.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(*Decimal::parse(amount)));
        boxes.queueInput(TzqkFunPack::mrOk, TValue(1)); // "银行卡"
        f->MenuItem10Click();
        // Checked before first() is called below, which must not be used on an empty list.
        QVERIFY(!boxes.inputs.isEmpty());
        QCOMPARE(boxes.inputs.first().prompt, QStringLiteral("输入回款金额,当前欠费    12.50元"));
        if (!accepted) {
            QCOMPARE(boxes.lastText(), QStringLiteral("输入回款金额错误，必须大于0，但不能高于欠费金额"));
            QCOMPARE(arrears(401), D("12.50"));
            return;
        }
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // Part payment leaves the rest owing: 12.50 - 0.01 = 12.49. The exact amount brings it to
        // 0.
        QCOMPARE(arrears(401), D("12.50") - *Decimal::parse(amount));
        QCOMPARE(dm->Query("SELECT FUKUAN_A2 FROM G_AE23_GR_HK").value(0, 0).toString(), QStringLiteral("银行卡"));
    }

    void writeOffAndBillsWithoutArrears()
    {
        TMessageBoxRecorder boxes;
        bill(501, 1, "30.00", "30.00");
        auto f = frame();
        QTest::mouseClick(f->Button_ChaXun, Qt::LeftButton);
        f->MenuItem6Click(); // no arrears: nothing asked
        f->MenuItem10Click();
        // Not even a message is expected: on a bill without arrears both handlers return silently.
        QCOMPARE(boxes.count(), 0);
        QVERIFY(boxes.inputs.isEmpty());

        bill(502, 1, "30.00", "10.00");
        // Bill 502 was written after the last query, so the list has to be loaded again before it
        // can be selected.
        QTest::mouseClick(f->Button_ChaXun, Qt::LeftButton);
        select(f.get(), 502);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        f->MenuItem6Click();
        QVERIFY(boxes.texts().first().endsWith(QStringLiteral("核销欠费金额:   20.00")));
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(arrears(502), D("0"));
        // The write-off reloads the list, and the cursor has to come back to the same bill and not
        // fall to another row.
        QCOMPARE(f->m_list.text(f->m_list.currentRow(), "SHOUFEIDANJUHAO"), QStringLiteral("502"));
    }

    // The handlers are tried in two empty states: before any query, when nothing was loaded, and
    // after a query that found no bills. Neither may show a box.
    void emptyListDoesNothing()
    {
        TMessageBoxRecorder boxes;
        auto f = frame();
        f->MenuItem_ChongXinDaYinShouFeiDanClick();
        f->MenuItem_CheXiaoShouFeiDanClick();
        QTest::mouseClick(f->Button_ChaXun, Qt::LeftButton);
        f->MenuItem_ChongXinDaYinShouFeiDanClick();
        QCOMPARE(boxes.count(), 0);
    }
};

QTEST_MAIN(TestGeRenZhangWuFrame)
#include "tst_gerenzhangwu_frame.moc"
