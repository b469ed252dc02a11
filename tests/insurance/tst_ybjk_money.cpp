// Insurance bills in the books, to the cent, against the stand-in gateway: what the counter
// took for a settled, reversed or cancelled bill (and the fund named as the bill's outside
// payer), a cancellation whose answer is lost, bills of three-decimal prices, and a whole day
// of cash, prepayment, arrears and insurance bills whose income summary, journal and
// reconciliation totals agree with the bills and with the platform.
#include "billing/UShouRuZhiChuHuiZongFrm.h"
#include "data/UMainDataModule.h"
#include "core/UIniCfgDataModule.h"
#include "data/UMainDataModule_ShouFeiCunPan.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "insurance/UYiBaoJieSuanDanWeiHu.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "insurance/gateway/UYBJK_HuNan_DuiZhang.h"
#include "tests/data/tst_dm_charging_support.h"
#include "tests/support/FakeYiBaoGateway.h"
#include "tests/support/FakeYiBaoGateway_DuiZhang.h"
#include "tests/support/SignedIn.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

using testsupport::FakeYiBaoGateway;
using Fault = FakeYiBaoGateway::Fault;
using namespace chargingtest;

namespace {

const QString kArea = QStringLiteral("430102"); // the stand-in person's enrolment in force
const QString kPsn = FakeYiBaoGateway::Person().psn_no;
constexpr qint64 kPatient = 11;
constexpr qint64 kCure = 90;  // a treatment: no stock
constexpr qint64 kThird = 91; // a treatment priced in three decimals

Decimal money(const fb::DataSet &ds, int row, const char *col)
{
    return ds.isNull(row, ds.fieldIndex(QString::fromLatin1(col))) ? Decimal::fromScaled(0, 2)
                                                                   : ds.tvalue(row, col).asDecimal();
}

} // namespace

class TestYbjkMoney : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TIniCfgDataModule> ini;
    std::unique_ptr<FakeYiBaoGateway> gw;
    TmyUserSecurityData usd = testsupport::signedIn(1);
    qint64 m_line = 900;
    QDate m_today;

    qint64 count(const QString &sql, const fb::Params &p = {}) { return intOf(*dm, sql, p); }

    // A bill saved at the counter: lines "mlsn:quantity:price", the personal method, paid now.
    qint64 charge(const QStringList &items, const QString &method = QStringLiteral("现金"), const char *paid = nullptr)
    {
        TShouFeiDanJuMingXiList lines;
        for (const QString &it : items) {
            const QStringList p = it.split(':');
            lines << billLine(-1, ++m_line, p[0].toLongLong(), p[1].toLongLong(), *Decimal::parse(p[2]));
        }
        const Decimal total = ShouFeiHeJi_HeJi(lines).K2;
        _TShouFeiDanJuTempRec head = billHeader(-1, kPatient, total, paid ? Decimal::of(paid) : total);
        head.FUKUAN_A2 = method;
        TWuPinChuKuDict none;
        QString error;
        const qint64 bill = ShouFeiDan_CunPan(*dm, usd, head, lines, none, -1, error);
        if (bill < 0)
            qWarning("%s", qPrintable(error));
        return bill;
    }
    // Pre-settles and settles `bill` as the settlement window does; the settlement id.
    QString settle(qint64 bill)
    {
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        fb::DataSet danJu, mingXi;
        _Rec_2201Out visit;
        _Rec_2206_Out pre;
        QList<_Rec_2206_Out_setldetail> detail;
        QString error;
        if (!yb.MenZhen_YuJieSuan(danJu, mingXi, int(bill), kPsn, kArea, "02", "430105198005060012", "310", "11", "",
                                  "", "01", "1", "1", visit, pre, detail, error)) {
            qWarning("%s", qPrintable(error));
            return QString();
        }
        TMenZhenJieSuanCanShu p;
        p.shoufeidanjuhao = bill;
        p.usersn = 1;
        p.bingrensn = kPatient;
        p.zje = pre.medfee_sumamt;
        p.psn_no = kPsn;
        p.insuplc_admdvs = kArea;
        p.mdtrt_cert_type = "02";
        p.mdtrt_cert_no = "430105198005060012";
        p.xianzhong = "310";
        p.yiliaoleibie = "11";
        p.gerenjiesuanfangshi = "01";
        p.gerenzhanghushiyongbiaozhi = "1";
        p.yiyuanshenpibiaozhi = "1";
        p.mdtrt_id = visit.mdtrt_id;
        p.ipt_otp_no = visit.ipt_otp_no;
        p.xm = QStringLiteral("张三");
        p.xb = QStringLiteral("男");
        p.exp_content = THuNanYB::JiuZhenKuoZhanXinXi();
        _Rec_2207_Out out;
        QList<_Rec_2207_Out_setldetail> sd;
        QString msgid, jilu;
        if (!yb.MenZhen_JieSuan(testsupport::signedIn(1), p, out, sd, msgid, error, jilu) || !jilu.isEmpty()) {
            qWarning("%s%s", qPrintable(error), qPrintable(jilu));
            return QString();
        }
        return out.setl_id;
    }
    // Reverses a recorded settlement as the settlement query window does.
    bool reverse(const QString &setl_id)
    {
        const fb::DataSet row = dm->Query("SELECT MSGID FROM G_BA02_A2207A WHERE SETL_ID = :S", {{"S", setl_id}});
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QString error;
        if (yb.ChongZhengJiaoYi(kArea, kPsn, row.value(0, 0).toString(), QStringLiteral("2207"), error) != 0
            || !YiBaoJieSuanDan_ChongZheng(*dm, testsupport::signedIn(1), setl_id, error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        return true;
    }
    bool cancel(const QString &setl_id, QString &error)
    {
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        return YiBaoJieSuanDan_CheXiaoJieSuan(yb, *dm, testsupport::signedIn(1), setl_id, error);
    }
    TShouRuZhiChuHuiZong::JieGuo summary() const { return TShouRuZhiChuHuiZong(*dm).HuiZong(m_today, m_today); }
    QVariantList billOf(qint64 bill)
    {
        const fb::DataSet ds = dm->Query("SELECT FUKUAN_A1, XJ_A1K2, XJ_A2K2, XJ_A2K3, XJ_A2K3_INIT, YBJK_SETL_ID "
                                         "FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = :B",
                                         {{"B", bill}});
        return {ds.value(0, 0).toString(), money(ds, 0, "XJ_A1K2").toString(2), money(ds, 0, "XJ_A2K2").toString(2),
                money(ds, 0, "XJ_A2K3").toString(2), money(ds, 0, "XJ_A2K3_INIT").toString(2),
                ds.value(0, 5).toString()};
    }
    QVariantList settlementOf(const QString &setl_id)
    {
        const fb::DataSet ds = dm->Query("SELECT SHIFOUCHEXIAO, CHONGZHENG_SHIFOUCHONGZHENG, CHEXIAO_SETL_ID "
                                         "FROM G_BA02_A2207A WHERE SETL_ID = :S",
                                         {{"S", setl_id}});
        return {ds.value(0, 0).toBool(), ds.value(0, 1).toBool(), ds.value(0, 2)};
    }
    const FakeYiBaoGateway::Settlement *platform(const QString &setl_id) const
    {
        for (const FakeYiBaoGateway::Settlement &s : gw->settlements())
            if (s.setl_id == setl_id)
                return &s;
        return nullptr;
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        SetMyDataModule(dm.get());
        dir = std::make_unique<QTemporaryDir>();
        ini = std::make_unique<TIniCfgDataModule>(nullptr, dir->path(), dir->path());
        IniCfgDataModule = ini.get();
        gw = std::make_unique<FakeYiBaoGateway>();
        gw->configure(*dm, *ini);
        gw->enableSettlement();
        THuNanYB::SheZhiChaoShiHaoMiao(3000);
        m_today = dm->DBExecProc_GetDBServerDateTime().date();
        for (qint64 mlsn : {kCure, kThird}) {
            addItem(*dm, mlsn, QStringLiteral("诊疗"));
            dm->Execute("UPDATE OR INSERT INTO G_3MMX_A3 (MLSN, GUOJIA_FUMA, YBJK_FUMA_SHIFOUSHANGCHUAN) "
                        "VALUES (:M, :G, TRUE) MATCHING (MLSN)",
                        {{"M", mlsn}, {"G", QStringLiteral("XN%1").arg(mlsn)}});
        }
        QVERIFY(dm->YuFuKuanZhangHu_KaiHu(usd, kPatient));
    }
    void cleanup()
    {
        THuNanYB::SheZhiChaoShiHaoMiao(THuNanYB::DefaultTimeoutMs);
        gw.reset();
        IniCfgDataModule = nullptr;
        ini.reset();
        dir.reset();
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }

    // The counter's takings of a 45.50 bill the fund settles (27.30 fund, 4.55 account): the
    // patient's 13.65 while it stands, the whole 45.50 again once it is reversed or cancelled
    // and the patient pays it all. The bill names the fund as its outside payer meanwhile.
    void counterTakingsFollowTheSettlement_data()
    {
        QTest::addColumn<QString>("then"); // "", "reverse" or "cancel"
        QTest::addColumn<QString>("payer");
        QTest::addColumn<QString>("outside");
        QTest::addColumn<QString>("takings");
        QTest::newRow("settled") << "" << "城镇职工基本医疗保险" << "31.85" << "13.65";
        QTest::newRow("reversed") << "reverse" << "无第三方支付" << "0.00" << "45.50";
        QTest::newRow("cancelled") << "cancel" << "无第三方支付" << "0.00" << "45.50";
    }
    void counterTakingsFollowTheSettlement()
    {
        QFETCH(QString, then);
        QFETCH(QString, payer);
        QFETCH(QString, outside);
        QFETCH(QString, takings);
        const qint64 bill = charge({"90:2:12.75", "90:1:20"});
        QVERIFY(bill > 0);
        QCOMPARE(summary().heji[TShouRuZhiChuHuiZong::MenZhenShouFei].toString(2), QStringLiteral("45.50"));
        const QString setl = settle(bill);
        QVERIFY(!setl.isEmpty());
        QString error;
        if (then == QLatin1String("reverse"))
            QVERIFY(reverse(setl));
        else if (then == QLatin1String("cancel"))
            QVERIFY2(cancel(setl, error), qPrintable(error));
        const QVariantList b = billOf(bill);
        QCOMPARE(b.value(0).toString(), payer);
        QCOMPARE(b.value(1).toString(), outside);
        QCOMPARE(b.value(4).toString(), takings); // the counter's own record of what it took
        QCOMPARE(summary().heji[TShouRuZhiChuHuiZong::MenZhenShouFei].toString(2), takings);
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
    }

    // A cancellation (2208) whose answer does not come back. The platform is asked what became
    // of the settlement; the cancellation is recorded and the bill reset once, whichever
    // attempt learns it; a cancellation the platform never saw changes nothing and can be sent
    // again; while the platform cannot tell, the guard row keeps the question open.
    void lostCancellationAnswer_data()
    {
        QTest::addColumn<int>("fault2208");  // on the first 2208
        QTest::addColumn<bool>("enquiryLost"); // the first 5203 is lost too
        QTest::addColumn<bool>("firstDone");   // the first attempt ends cancelled
        QTest::addColumn<int>("sent2208");     // 2208s sent over both attempts
        QTest::newRow("cancelled, answer lost") << int(Fault::DropAfter) << false << true << 1;
        QTest::newRow("cancelled, answer unreadable") << int(Fault::NonJson) << false << true << 1;
        QTest::newRow("never reached the platform") << int(Fault::DropBefore) << false << false << 2;
        QTest::newRow("cancelled, answer and enquiry lost") << int(Fault::DropAfter) << true << false << 1;
    }
    void lostCancellationAnswer()
    {
        QFETCH(int, fault2208);
        QFETCH(bool, enquiryLost);
        QFETCH(bool, firstDone);
        QFETCH(int, sent2208);
        const qint64 bill = charge({"90:2:12.75", "90:1:20"});
        const QString setl = settle(bill);
        QVERIFY(!setl.isEmpty());
        const QVariantList settledBill = billOf(bill);
        gw->addFault("2208", 1, Fault(fault2208));
        if (enquiryLost)
            gw->addFault("5203", 1, Fault::DropBefore);
        QString error;
        QCOMPARE(cancel(setl, error), firstDone);
        const int pending = int(count("SELECT COUNT(*) FROM G_BA02_A2207A_2601 WHERE OINFNO = '2208'"));
        if (firstDone) {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(pending, 0);
        } else {
            QVERIFY(!error.isEmpty());
            QCOMPARE(settlementOf(setl), (QVariantList{false, false, QVariant()}));
            QCOMPARE(billOf(bill), settledBill);
            QCOMPARE(pending, enquiryLost ? 1 : 0);
            // the guard row is no interrupted settlement: the bill is settled, not pending
            THuNanYB yb;
            QVERIFY(!yb.YouWeiChongZhengJieSuan(bill));
            // the next attempt settles it
            QVERIFY2(cancel(setl, error), qPrintable(error));
        }
        QCOMPARE(gw->callsOf("2208").size(), sent2208);
        QVERIFY(platform(setl)->cancelled);
        QCOMPARE(gw->standingSettlements(), 0);
        const QVariantList s = settlementOf(setl);
        QCOMPARE(s.value(0), QVariant(true));
        // the cancellation's own id comes only with its answer
        QCOMPARE(s.value(2).toString(), sent2208 == 2 ? platform(setl)->cancel_setl_id : QString());
        QCOMPARE(billOf(bill), (QVariantList{"无第三方支付", "0.00", "45.50", "45.50", "45.50", QString()}));
        QCOMPARE(count("SELECT COUNT(*) FROM G_BA02_A2207A_2601"), 0);
        // once: a further attempt is refused before anything is sent
        QVERIFY(!cancel(setl, error));
        QCOMPARE(gw->callsOf("2208").size(), sent2208);
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
    }

    // Prices of three decimals: the counter cuts the total after every line (1.33 three times
    // is 3.99), and every line goes to the platform with its amount as the bill holds it, so
    // the platform totals 3.99 as well and the shares, the uploaded lines and a reversal all
    // stay on the bill's 3.99.
    void threeDecimalPricesKeepTheBillsTotal()
    {
        const qint64 bill = charge({"91:1:1.333", "91:1:1.333", "91:1:1.333"});
        QVERIFY(bill > 0);
        QCOMPARE(billOf(bill).value(2).toString(), QStringLiteral("3.99"));
        const QString setl = settle(bill);
        QVERIFY(!setl.isEmpty());
        const auto lines = gw->callsOf("2204").value(0).input()->find("feedetail")->elements();
        QCOMPARE(lines.size(), 3);
        for (const TYbJson &l : lines)
            QCOMPARE(Decimal::parse(l.find("det_item_fee_sumamt")->textForm())->toString(2), QStringLiteral("1.33"));
        QCOMPARE(platform(setl)->total.toString(2), QStringLiteral("3.99"));
        const QVariantList b = billOf(bill);
        QCOMPARE((Decimal::of(b.value(1).toString().toLatin1()) + Decimal::of(b.value(2).toString().toLatin1())).toString(2),
                 QStringLiteral("3.99"));
        QCOMPARE(decimalOf(*dm, "SELECT SUM(DET_ITEM_FEE_SUMAMT) FROM G_BA02_A2204 WHERE SETL_ID = :S", {{"S", setl}})
                     .toString(2),
                 QStringLiteral("3.99"));
        QVERIFY(reverse(setl));
        QCOMPARE(billOf(bill).value(2).toString(), QStringLiteral("3.99"));
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
    }

    // A day at the counter: cash bills, a prepayment deposit and a bill paid from it, a bill
    // left in arrears and repaid in part, journal entries, and insurance bills settled,
    // reversed, cancelled and cancelled with the answer lost. At the end of the day the income
    // summary, the journal and the reconciliation with the fund agree, to the cent, with what
    // the bills and the platform hold.
    void aDayOfMixedBillsAddsUp()
    {
        // cash and prepayment
        const qint64 cash = charge({"90:1:8.80", "91:3:1.333"});
        QVERIFY(dm->YuFuKuanZhangHu_YuFuFeiJiaoKuan(usd, kPatient, D("200.00"), QStringLiteral("微信"), QString()));
        const qint64 prepaid = charge({"90:2:15.50"}, QStringLiteral("预付费抵扣"));
        // arrears: 10.00 of 30.00 now, 12.50 repaid later in cash
        const qint64 owing = charge({"90:1:30"}, QStringLiteral("现金"), "10.00");
        QVERIFY(cash > 0 && prepaid > 0 && owing > 0);
        QVERIFY(dm->ShouFeiDan_GeRenQianFeiHuiKuan(usd, kPatient, owing, D("20.00"), D("12.50"), QStringLiteral("现金")));
        // journals
        QVERIFY(dm->CaiWuShouZhi_ShouRuDengZhang(usd, D("66.60"), QDateTime(m_today, QTime(9, 0)),
                                                 QStringLiteral("供货商退款"), QString()) > 0);
        QVERIFY(dm->CaiWuShouZhi_ZhiChuDengZhang(usd, D("35.20"), QDateTime(m_today, QTime(9, 5)),
                                                 QStringLiteral("水费"), QString()) > 0);
        QCOMPARE(dm->CaiWuShouZhi_ZhiChuDengZhang(usd, D("-5.00"), QDateTime(m_today, QTime(9, 6)),
                                                  QStringLiteral("水费"), QString()),
                 qint64(-1));

        // insurance: settled, reversed, cancelled, cancelled with the answer lost
        QList<qint64> insured;
        QStringList setl;
        for (const QStringList &items : {QStringList{"90:2:12.75", "90:1:20"}, QStringList{"91:7:1.333"},
                                         QStringList{"90:1:99.99", "91:1:0.005"}, QStringList{"90:3:3.33"},
                                         QStringList{"91:2:2.675", "90:1:1"}}) {
            insured << charge(items);
            QVERIFY(insured.last() > 0);
            setl << settle(insured.last());
            QVERIFY(!setl.last().isEmpty());
        }
        QVERIFY(reverse(setl[1]));
        QString error;
        QVERIFY2(cancel(setl[2], error), qPrintable(error));
        gw->addFault("2208", 2, Fault::DropAfter);
        QVERIFY2(cancel(setl[3], error), qPrintable(error));
        QCOMPARE(gw->callsOf("2208").size(), 2);

        // what the bills hold: each bill's counter payment, from its own amounts
        Decimal counter = Decimal::fromScaled(0, 2), outside = counter;
        const fb::DataSet bills = dm->Query("SELECT SHOUFEIDANJUHAO, FUKUAN_A2, XJ_A1K2, XJ_A2K2, XJ_A2K3, XJ_A2K4, "
                                            "YBJK_SETL_ID FROM G_AE23_A1 ORDER BY SHOUFEIDANJUHAO");
        QCOMPARE(bills.rowCount(), 8);
        for (int r = 0; r < bills.rowCount(); ++r) {
            const qint64 no = bills.value(r, 0).toLongLong();
            outside += money(bills, r, "XJ_A1K2");
            if (bills.value(r, 1).toString() == ShouFeiText::YuFuFeiDiKou)
                continue;
            // what the patient paid at the counter: the personal share less what is still owed,
            // less the repayment made later
            Decimal paid = money(bills, r, "XJ_A2K3");
            if (no == owing)
                paid -= D("12.50");
            counter += paid;
        }
        const TShouRuZhiChuHuiZong::JieGuo day = summary();
        using K = TShouRuZhiChuHuiZong;
        QCOMPARE(day.heji[K::MenZhenShouFei], counter);
        // 12.80 cash; 10.00 of the arrears bill; 13.65 and 1.90 of the two that stand (the fund
        // pays the rest); 9.33, 100.00 and 9.99 of the reversed and the two cancelled ones
        QCOMPARE(counter.toString(2), QStringLiteral("157.67"));
        QCOMPARE(day.heji[K::YuFuFei].toString(2), QStringLiteral("200.00"));
        QCOMPARE(day.heji[K::QianFeiHuiKuan].toString(2), QStringLiteral("12.50"));
        QCOMPARE(day.heji[K::ShouRuLiuShui].toString(2), QStringLiteral("66.60"));
        QCOMPARE(day.heji[K::ZhiChuLiuShui].toString(2), QStringLiteral("35.20"));
        QCOMPARE(day.maoLiRun(), counter + D("200.00") + D("12.50"));

        // what the platform holds: the fund and account pay exactly the bills' outside shares
        Decimal fundAndAccount = Decimal::fromScaled(0, 2);
        for (const FakeYiBaoGateway::Settlement &s : gw->settlements())
            if (!s.reversed && !s.cancelled)
                fundAndAccount += s.fund + s.acct;
        QCOMPARE(outside, fundAndAccount);
        QCOMPARE(gw->standingSettlements(), 2);

        // the reconciliation of the day: the clinic's totals are the fund's, and the fund agrees
        const QList<TYiBaoDuiZhangJieSuan> mine =
            yibaoduizhang::QiJianJieSuan(*dm, m_today, m_today, QStringLiteral("310"), QStringLiteral("11"),
                                         QStringLiteral("430100"));
        const TYiBaoQiJianHeJi h = yibaoduizhang::HeJi(mine);
        const QList<testsupport::FundSettlement> theirs = testsupport::fundSettlementsOf(*gw);
        Decimal med = Decimal::fromScaled(0, 2), fund = med, acct = med;
        int cnt = 0;
        for (const testsupport::FundSettlement &f : theirs) {
            cnt += f.cancelled ? 2 : 1;
            if (!f.cancelled) {
                med += f.medfee;
                fund += f.fund;
                acct += f.acct;
            }
        }
        QCOMPARE(h.medfee_sumamt, med);
        QCOMPARE(h.fund_pay_sumamt, fund);
        QCOMPARE(h.acct_pay, acct);
        QCOMPARE(h.fixmedins_setl_cnt, cnt);
        auto ledger = testsupport::enableReconciliation(*gw);
        ledger->settlements = theirs;
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        Decimal m, f, a, c;
        int n = 0;
        QString rslt, dscr;
        yb.DuiZongZhang(QDateTime(m_today, QTime()), QDateTime(m_today, QTime()), "310", "11", "430100", m, f, a, c, testsupport::signedIn(1),
                        n, rslt, dscr, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(rslt, QStringLiteral("0"));
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestYbjkMoney t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ybjk_money.moc"
