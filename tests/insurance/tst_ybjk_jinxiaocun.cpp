// The inventory upload's rules against the stand-in gateway and a fresh database: the
// movement-kind table, receipt lines reported per kind, first and companion messages accepted,
// refused, unreadable, timed out or stopped before sending, a local record that fails after an
// accepted report and the next run that settles it, the upload loop, two workstations reporting
// one line, the withdrawals of purchases and other receipts, and the same for issue lines: sales,
// returns to the supplier, transfers out, losses and scrapping.
#include "core/UIniCfgDataModule.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_YiBaoJinXiaoCun.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "insurance/gateway/UYBJK_HuNan_ZhuiSuMa.h"
#include "insurance/UYiBaoJinXiaoCun.h"
#include "tests/support/FakeYiBaoGateway.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include "tests/support/SignedIn.h"

#include <QtTest>

using testsupport::FakeYiBaoGateway;
using Fault = FakeYiBaoGateway::Fault;
using Hang = TYiBaoJinXiaoCun::HangJieGuo;

namespace {

// Start date given to both waiting lists. The tests that use waiting() and issuesWaiting() date
// their documents in March 2026, so the lines fall inside it.
const QDate kFrom(2026, 1, 1);

} // namespace

// The tests share one path. receipt() or issue() writes a document straight into the stock tables,
// upload() or uploadIssue() finds its line in a fresh list and reports it, and the outcome is then
// read in four places: the line's own flag, the log tables G_BA01_K3501 to K3505, the outbox
// G_BA01_K35_FASONG, and what the gateway still holds as active. Withdrawals start from the lists
// of reported rows and are checked in the same places.
class TestYbjkJinXiaoCun : public QObject, protected testsupport::GatewayFixture {
    Q_OBJECT
    std::unique_ptr<THuNanYB> yb;
    // Built on *dm and *yb, so it has to be released before either of them; cleanup keeps that
    // order.
    std::unique_ptr<TYiBaoJinXiaoCun> kc;
    // One counter numbers documents, lines, trace-code rows and bills, so a document number never
    // equals a line number made by these helpers. A query that confuses the two finds nothing
    // instead of passing by luck. Qt Test runs the slots on one object, so the count goes on from
    // test to test.
    qint64 m_next = 100;

    // Gives the first cell, or an invalid QVariant when there is no row. That converts to false, 0
    // or empty text, so reported() answers false for a flag that is FALSE or NULL and also for a
    // line that does not exist.
    QVariant one(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->Query(sql, p);
        return ds.rowCount() ? ds.value(0, 0) : QVariant();
    }
    // With initialReported false the flag is stored as NULL, the state in which the item is listed
    // for its initial stock report. The default is true because the receipt and issue tests need
    // an item that is past that step. The insurance code is XA plus the item number, so 1001 gives
    // XA1001.
    void item(qint64 mlsn, const QString &mc, bool initialReported = true)
    {
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, SCDWDZ, PZWH, YBJKBM, YPSFCFY, "
                    "YBJK_KUCUN_SHIFOUSHANGCHUAN) VALUES (:M, '西药', :MC, '0.25g*24', '盒', '某药厂', '国药准字H1', "
                    ":C, TRUE, :R)",
                    {{"M", mlsn}, {"MC", mc}, {"C", QStringLiteral("XA%1").arg(mlsn)},
                     {"R", initialReported ? QVariant(true) : QVariant()}});
    }
    // One receipt document of `kind` with one line of `qty` of item `mlsn`; returns the line.
    qint64 receipt(const QString &kind, qint64 mlsn, int qty, const QDateTime &t, const QStringList &codes = {})
    {
        const qint64 doc = ++m_next;
        const qint64 line = ++m_next;
        dm->Execute("INSERT INTO G_KC_R1 (RUKUDANJUHAO, RUKUSHIJIAN, GONGHUOSHANGSN, RUKUDANLEIXING) "
                    "VALUES (:D, :T, 1, :K)",
                    {{"D", doc}, {"T", t}, {"K", kind}});
        // The item's texts are copied from G_3MMX, so item() must have been called for mlsn;
        // otherwise the SELECT yields no row and no line is written. The two prices differ on
        // purpose in the checks: a receipt is expected to report 12.5, an issue or an initial
        // stock 15.8.
        dm->Execute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, GG, DW, RUKUSHULIANG, SHENGYUSHULIANG, "
                    "JJ, SJ, CHANPINPIHAO, SHENGCHANRIQI, YOUXIAORIQI) SELECT :L, :D, MLSN, MC, GG, DW, :Q, :Q, "
                    "12.5, 15.8, 'P2026', DATE '2025-06-01', DATE '2027-05-31' FROM G_3MMX WHERE MLSN = :M",
                    {{"L", line}, {"D", doc}, {"Q", qty}, {"M", mlsn}});
        // Codes are stored in the order given, with rising row numbers. Tests pass them out of
        // alphabetical order, such as TC2 before TC1, to show that the message keeps the stored
        // order.
        for (const QString &c : codes)
            dm->Execute("INSERT INTO G_KC_R3 (MINGXIJILUSN, RUKU_MINGXIJILUSN, MLSN, ZHUISUMA) VALUES (:N, :L, :M, :C)",
                        {{"N", ++m_next}, {"L", line}, {"M", mlsn}, {"C", c}});
        return line;
    }
    fb::DataSet waiting() { return kc->ChaXun(TYiBaoJinXiaoCun::LieBiao::RuKuMingXi, kFrom); }
    // Returns -1 when the line is not in the list, which the tests also use to prove that a
    // reported line is no longer offered. Issue lists hold the line number under
    // CHUKU_MINGXIJILUSN, so their callers must name that field.
    int rowOf(const fb::DataSet &ds, qint64 line, const char *field = "MINGXIJILUSN")
    {
        for (int r = 0; r < ds.rowCount(); ++r)
            if (ds.value(r, field).toLongLong() == line)
                return r;
        return -1;
    }
    // Takes a new list on each call, so the row is current. Tests of stale lists call the upload
    // method directly with a list they kept. The "9" comes back in the purchase message as
    // prod_purc_type inside memo.
    Hang upload(qint64 line, QString &e)
    {
        const fb::DataSet ds = waiting();
        return kc->ShangChuanRuKuHang(ds, rowOf(ds, line), "9", e);
    }
    bool reported(qint64 line) { return one("SELECT YBJK_KUCUN_SHIFOUSHANGCHUAN FROM G_KC_R2 WHERE MINGXIJILUSN = :L", {{"L", line}}).toBool(); }
    // The condition is pasted into the SQL as it stands, so it may also complete a join begun in
    // the table argument, as the checks on linked log rows do.
    int count(const QString &table, const QString &where = QStringLiteral("1 = 1"))
    {
        return one(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    }
    static bool yes(const QString &) { return true; }

    // ---- issue lines
    // One issue document of `kind` with one line of `qty` out of receipt line `from`, on charge
    // bill `bill` (0: none); returns the line.
    qint64 issue(const QString &kind, qint64 from, int qty, const QDateTime &t, const QStringList &codes = {},
                 qint64 bill = 0)
    {
        // As with receipts, document and line get separate numbers. With bill 0 the document
        // carries -1 as its bill number.
        const qint64 doc = ++m_next;
        const qint64 line = ++m_next;
        dm->Execute("INSERT INTO G_KC_C1 (CHUKUDANJUHAO, HUAJIASHIJIAN, CHUKUDANLEIXING, XM, SHOUFEIDANJUHAO) "
                    "VALUES (:D, :T, :K, '李四', :B)",
                    {{"D", doc}, {"T", t}, {"K", kind}, {"B", bill ? QVariant(bill) : QVariant(qint64(-1))}});
        // The line is built from the receipt line it draws on: item, texts and purchase price come
        // from there, and RUKU_MINGXIJILUSN keeps the tie. Returns depend on this tie, because the
        // kind of the source receipt and its batch decide what is sent.
        dm->Execute("INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, GG, DW, SL, SJ, JJ, RUKU_MINGXIJILUSN) "
                    "SELECT :L, :D, MLSN, MC, GG, DW, :Q, 15.8, JJ, MINGXIJILUSN FROM G_KC_R2 WHERE MINGXIJILUSN = :R",
                    {{"L", line}, {"D", doc}, {"Q", qty}, {"R", from}});
        // The code rows name item 1001 outright, so codes can be passed only for issues of that
        // item.
        for (const QString &c : codes)
            dm->Execute("INSERT INTO G_KC_C3 (MINGXIJILUSN, CHUKU_MINGXIJILUSN, CHUKU_DANJUHAO, MLSN, ZHUISUMA) "
                        "VALUES (:N, :L, :D, 1001, :C)",
                        {{"N", ++m_next}, {"L", line}, {"D", doc}, {"C", c}});
        return line;
    }
    // A charge bill of doctor 21, settled by the insurance when `setlId` is not empty.
    qint64 bill(const QString &setlId)
    {
        // The insurance members are filled together or left empty together, so an empty setlId
        // gives a plain self-paid bill. Doctor 21 is the user row written by init. The certificate
        // number is the one that traceCodesFromReports later uses to ask for the sale.
        const qint64 b = ++m_next;
        dm->Execute("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, YISHENGSN, YBJK_SETL_ID, YBJK_MDTRT_ID, YBJK_PSN_NO, "
                    "YBJK_PSN_CERT_TYPE, YBJK_CERTNO, YBJK_PSN_NAME) VALUES (:B, 21, :S, :M, :P, :CT, :C, :N)",
                    {{"B", b}, {"S", setlId}, {"M", setlId.isEmpty() ? QString() : QStringLiteral("MD-9")},
                     {"P", setlId.isEmpty() ? QString() : QStringLiteral("43000011")},
                     {"CT", setlId.isEmpty() ? QString() : QStringLiteral("01")},
                     {"C", setlId.isEmpty() ? QString() : QStringLiteral("430102199001011234")},
                     {"N", setlId.isEmpty() ? QString() : QStringLiteral("张三")}});
        return b;
    }
    fb::DataSet issuesWaiting() { return kc->ChaXun(TYiBaoJinXiaoCun::LieBiao::ChuKuMingXi, kFrom); }
    // Issue uploads take no purchase type, hence one argument fewer than for receipts. The list is
    // taken anew here too.
    Hang uploadIssue(qint64 line, QString &e)
    {
        const fb::DataSet ds = issuesWaiting();
        return kc->ShangChuanChuKuHang(ds, rowOf(ds, line, "CHUKU_MINGXIJILUSN"), e);
    }
    bool issueReported(qint64 line)
    {
        return one("SELECT YBJK_KUCUN_SHIFOUSHANGCHUAN FROM G_KC_C2 WHERE MINGXIJILUSN = :L", {{"L", line}}).toBool();
    }
    // The dates are wide enough to leave nothing out, so a row count from this list says something
    // about report state and not about dates.
    fb::DataSet listOf(TYiBaoJinXiaoCun::LieBiao l) { return kc->ChaXun(l, QDate(2000, 1, 1), QDate(2100, 1, 1)); }
    // A purchase of 10 reported to the platform; returns its receipt line.
    qint64 reportedPurchase(const QString &kind = QStringLiteral("普通进货入库"))
    {
        // The default kind sends two messages, the 3503 and its companion 3502, which later call
        // counts have to allow for. A transfer in sends just one 3502. Failure is a warning
        // because QCOMPARE returns void and cannot be used in a function that returns a value.
        const qint64 from = receipt(kind, 1001, 10, QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        QString e;
        if (upload(from, e) != Hang::JiShu)
            qWarning("purchase not reported: %s", qPrintable(e));
        return from;
    }
    using XiaoXiShiJian = QPair<QString, QString>;
    // Message number and time come from one XinXiaoXi() call, so the pair belongs together in the
    // enquiry that uses it.
    XiaoXiShiJian shiJianOf()
    {
        const TYiBaoJinXiaoCun::XiaoXi x = kc->XinXiaoXi();
        return {x.msgid, x.inf_time};
    }
    // Joins the outbox states in the order the reports were written. As the tests use them: P is
    // sent without a known answer, R refused or stopped before leaving, A accepted but not yet
    // logged, D accepted and logged, W withdrawn by a later run, and X closed because the platform
    // refused that withdrawal. A sale whose companion is refused, after a reported purchase, reads
    // "D D D R".
    QString outboxStates()
    {
        QStringList states;
        const fb::DataSet ob = dm->Query("SELECT ZHUANGTAI FROM G_BA01_K35_FASONG ORDER BY MINGXIJILUSN");
        for (int r = 0; r < ob.rowCount(); ++r)
            states << ob.value(r, 0).toString().trimmed();
        return states.join(' ');
    }

private slots:
    void init()
    {
        // The gateway comes first, since the lines below use gw and dm. keepInventory() has to
        // precede the first report, or activeInventory() would have nothing to compare with.
        openGateway();
        gw->keepInventory();
        THuNanYB::SheZhiChaoShiHaoMiao(5000);
        yb = std::make_unique<THuNanYB>();
        yb->JiaZaiJieKouPeiZhi();
        // The workstation name matters: an unanswered report is settled at once by its own
        // workstation but left alone by another, which freshReportOfAnotherWorkstationIsLeft
        // relies on.
        kc = std::make_unique<TYiBaoJinXiaoCun>(*dm, *yb, testsupport::signedIn(7), "WS-A");
        dm->Execute("INSERT INTO G_GONGHUOSHANG (GONGHUOSHANGSN, MINGCHENG) VALUES (1, '长沙医药公司')");
        // The blanks around the name are deliberate: issueKinds expects the sale message to carry
        // it trimmed.
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, IDNO, YAOSHIZHENGJIANHAO) "
                    "VALUES (21, ' 刘医生 ', '430103198001010011', 'YS-77')");
        item(1001, QStringLiteral("阿莫西林胶囊"));
    }
    void cleanup()
    {
        // kc goes before yb, which it was built on, and both go before the gateway and database
        // are closed. The timeout is reset because receiptFaults and issueFaults lower it to 800
        // ms for the class as a whole.
        kc.reset();
        yb.reset();
        THuNanYB::SheZhiChaoShiHaoMiao(THuNanYB::DefaultTimeoutMs);
        closeGateway();
    }

    void movementKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ruKu");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("first"); // empty: passed over
        QTest::addColumn<bool>("companion");
        QTest::addColumn<QString>("chgType");
        QTest::addColumn<QString>("dataType");
        QTest::newRow("purchase") << "普通进货入库" << true << "" << "3503" << true << "106" << "3";
        QTest::newRow("gift") << "供货商赠送入库" << true << "" << "3503" << true << "110" << "3";
        QTest::newRow("transfer in") << "调拨入库" << true << "" << "3502" << false << "101" << "2";
        QTest::newRow("gain") << "实物盘盈补上账" << true << "" << "3502" << false << "103" << "2";
        QTest::newRow("other receipt") << "其他入库" << true << "" << "" << false << "" << "";
        // The kind text is the one used for transfers out, but asked for as a receipt. Direction
        // is part of the lookup, so this must find nothing.
        QTest::newRow("issue kind on a receipt") << "调拨出库" << true << "" << "" << false << "" << "";
        QTest::newRow("counter sale") << "前台划价销售" << false << "" << "3505" << true << "107" << "4";
        QTest::newRow("order sale") << "医嘱划价出库" << false << "" << "3505" << true << "107" << "4";
        // The same kind text gives two change types: 109 when the goods came in as a purchase and
        // 111 when they came as a gift. The source argument decides between this row and the next.
        QTest::newRow("return of a purchase") << "供货商退货" << false << "普通进货入库" << "3504" << true << "109" << "3";
        QTest::newRow("return of a gift") << "供货商退货" << false << "供货商赠送入库" << "3504" << true << "111" << "3";
        QTest::newRow("transfer out") << "调拨出库" << false << "" << "3502" << false << "102" << "2";
        QTest::newRow("loss") << "实物盘亏补下账" << false << "" << "3502" << false << "104" << "2";
        QTest::newRow("scrapped") << "实物报损" << false << "" << "3502" << false << "105" << "2";
        QTest::newRow("other issue") << "科室领用" << false << "" << "" << false << "" << "";
    }
    void movementKinds()
    {
        QFETCH(QString, kind);
        QFETCH(bool, ruKu);
        QFETCH(QString, source);
        QFETCH(QString, first);
        QFETCH(bool, companion);
        QFETCH(QString, chgType);
        QFETCH(QString, dataType);
        const TYiBaoJinXiaoCun::LeiXing *k = TYiBaoJinXiaoCun::ChaLeiXing(kind, ruKu, source);
        // An unknown kind yields a null pointer, which callers must test before use. The early
        // return keeps the checks below from following it.
        if (first.isEmpty()) {
            QVERIFY(!k);
            return;
        }
        QVERIFY(k);
        QCOMPARE(QString::fromLatin1(k->first), first);
        QCOMPARE(k->companion, companion);
        QCOMPARE(QString::fromLatin1(k->chgType), chgType);
        // The data type hangs on the transaction and not on the kind: 3502 gives 2, 3503 and 3504
        // give 3, and 3505 gives 4.
        QCOMPARE(TYiBaoJinXiaoCun::ShuJuLeiXing(first), dataType);
    }

    // Each receipt kind goes out as the table says, is logged as sent and marks its line.
    void receiptKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("chgType");
        QTest::addColumn<QString>("geay");
        QTest::newRow("purchase") << "普通进货入库" << "3503" << "106" << "0";
        QTest::newRow("gift") << "供货商赠送入库" << "3503" << "110" << "1";
        QTest::newRow("transfer in") << "调拨入库" << "3502" << "101" << "";
        QTest::newRow("gain") << "实物盘盈补上账" << "3502" << "103" << "";
    }
    void receiptKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, first);
        QFETCH(QString, chgType);
        QFETCH(QString, geay);
        // Twenty units, so the change message should carry 20.0, and two codes whose order must
        // survive.
        const qint64 line = receipt(kind, 1001, 20, QDateTime(QDate(2026, 3, 2), QTime(9, 15)), {"TC2", "TC1"});
        QString e;
        QCOMPARE(upload(line, e), Hang::JiShu);
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QVERIFY(reported(line));
        const QString bchno = one("SELECT YBJK_KUCUN_FIXMEDINS_BCHNO FROM G_KC_R2 WHERE MINGXIJILUSN = :L", {{"L", line}}).toString();
        const auto sent = gw->activeInventory();
        // A purchase or gift leaves two active reports and the other kinds one. With a single
        // report first() and last() are the same entry, so the stock-change checks below hold for
        // both shapes without a branch.
        QCOMPARE(sent.size(), first == "3503" ? 2 : 1);
        QCOMPARE(sent.first().infno, first);
        QCOMPARE(sent.first().fixmedins_bchno, bchno);
        const TYbJson &change = sent.last().info;
        QCOMPARE(change.find("inv_chg_type")->textForm(), chgType);
        // Numbers are compared as JSON text, so the decimal is part of the check: a whole quantity
        // goes out as 20.0 and not as 20.
        QCOMPARE(change.find("cnt")->toJson(), QStringLiteral("20.0"));
        QCOMPARE(change.find("pric")->toJson(), QStringLiteral("12.5"));
        QCOMPARE(change.find("drugtracinfo")->toJson(),
                 QStringLiteral("[{\"drug_trac_codg\":\"TC2\"},{\"drug_trac_codg\":\"TC1\"}]"));
        if (first == "3503") {
            const TYbJson &p = sent.first().info;
            QCOMPARE(p.find("prod_geay_flag")->textForm(), geay);
            QCOMPARE(p.find("memo")->textForm(), QStringLiteral("{\"prod_purc_type\":\"9\"}"));
            QCOMPARE(p.find("spler_name")->textForm(), QStringLiteral("长沙医药公司"));
            QCOMPARE(p.find("manu_date")->textForm(), QStringLiteral("2025-06-01"));
            QCOMPARE(count("G_BA01_K3503", QStringLiteral("FIXMEDINS_BCHNO = '%1' AND NOT SHIFOUCHEHUI").arg(bchno)), 1);
            // the companion names its purchase by batch and by log row
            const fb::DataSet c = dm->Query("SELECT C.SHIFOUGUANLIANDAN, C.GUANLIANDAN_BCHNO, C.GUANLIANDAN_INFNO, "
                                            "C.FIXMEDINS_BCHNO FROM G_BA01_K3502 C JOIN G_BA01_K3503 P "
                                            "ON C.GUANLIANDAN_RIZHISN = P.MINGXIJILUSN");
            QCOMPARE(c.rowCount(), 1);
            QVERIFY(c.value(0, 0).toBool());
            QCOMPARE(c.value(0, 1).toString(), bchno);
            QCOMPARE(c.value(0, 2).toString(), QStringLiteral("3503"));
            QCOMPARE(c.value(0, 3).toString(), sent.last().fixmedins_bchno);
            QVERIFY(sent.last().fixmedins_bchno != bchno);
        } else {
            // A change sent on its own is marked as not linked and as a receipt, and it carries
            // the line's own batch. These columns keep it apart from companions, which live in the
            // same table.
            QCOMPARE(count("G_BA01_K3502", QStringLiteral("NOT SHIFOUGUANLIANDAN AND RUKU_CHUKU_SHIFOURUKU AND "
                                                          "RUKU_CHUKU_LEIXING = '%1' AND FIXMEDINS_BCHNO = '%2'")
                                               .arg(kind, bchno)),
                     1);
        }
        // Each message sent has an outbox row that ended in D; a row left in another state would
        // make this count fall short.
        QCOMPARE(count("G_BA01_K35_FASONG", "ZHUANGTAI = 'D'"), sent.size());
        // the line is no longer offered, and a second try is refused before anything is sent
        QCOMPARE(rowOf(waiting(), line), -1);
        QVERIFY(gw->violations().isEmpty());
    }

    // The first message or the companion accepted, refused, unreadable or timed out.
    void receiptFaults_data()
    {
        QTest::addColumn<QString>("infno"); // which message fails
        QTest::addColumn<int>("fault");     // -1: refused by the platform
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("lineReported");
        QTest::addColumn<QString>("logs");   // 3503 and 3502 log rows written
        QTest::addColumn<QString>("outbox"); // states in order
        QTest::addColumn<QString>("error");
        // A refusal is a known answer, so the report closes as R. The next two rows leave the
        // platform's answer unknown, so they stay at P, and the line stays claimed until a later
        // run settles them.
        QTest::newRow("purchase refused") << "3503" << -1 << int(Hang::ShiBai) << false << "0 0" << "R"
                                          << QStringLiteral("上传 [阿莫西林胶囊] 入库到医保端出现错误，错误信息是:【医保接口】调用3503 商品采购交易返回错误");
        QTest::newRow("purchase unreadable") << "3503" << int(Fault::NonJson) << int(Hang::ShiBai) << false << "0 0" << "P"
                                             << QStringLiteral("上传 [阿莫西林胶囊] 入库到医保端出现错误");
        QTest::newRow("purchase timed out") << "3503" << int(Fault::Delay) << int(Hang::ShiBai) << false << "0 0" << "P"
                                            << QStringLiteral("上传 [阿莫西林胶囊] 入库到医保端出现错误");
        // Once the purchase is accepted, the line counts as reported even if its companion fails.
        // The outcome is JiShu, the purchase log row exists and the error text still comes back,
        // so callers must not take JiShu to mean an empty error.
        QTest::newRow("companion refused") << "3502" << -1 << int(Hang::JiShu) << true << "1 0" << "D R"
                                           << QStringLiteral("【医保接口】调用3502 商品库存变更交易返回错误");
        QTest::newRow("companion unreadable") << "3502" << int(Fault::NonJson) << int(Hang::JiShu) << true << "1 0"
                                              << "D P" << QStringLiteral("上传 [阿莫西林胶囊] 入库到医保端出现错误");
    }
    void receiptFaults()
    {
        QFETCH(QString, infno);
        QFETCH(int, fault);
        QFETCH(int, result);
        QFETCH(bool, lineReported);
        QFETCH(QString, logs);
        QFETCH(QString, outbox);
        QFETCH(QString, error);
        // The column is an int because -1, a refusal by the platform's own rules, is not a value
        // taken from Fault; the other values are cast back to the enum.
        if (fault == -1)
            gw->refuseInventory(infno);
        else if (Fault(fault) == Fault::Delay) {
            // The client gives up after 800 ms while the answer is held for 2500 ms, so the call
            // times out although the request got through. The limit is lowered before the upload;
            // cleanup puts it back.
            THuNanYB::SheZhiChaoShiHaoMiao(800);
            gw->addFault(infno, 1, Fault::Delay, QString(), 2500);
        } else
            gw->addFault(infno, 1, Fault(fault));
        const qint64 line = receipt(QStringLiteral("普通进货入库"), 1001, 5, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        QString e;
        QCOMPARE(int(upload(line, e)), result);
        QVERIFY2(e.contains(error), qPrintable(e));
        QCOMPARE(reported(line), lineReported);
        // Reads as purchase rows, then change rows: "1 0" means that the purchase was logged and
        // its refused or unreadable companion was not.
        QCOMPARE(QStringLiteral("%1 %2").arg(count("G_BA01_K3503")).arg(count("G_BA01_K3502")), logs);
        QStringList states;
        const fb::DataSet ob = dm->Query("SELECT ZHUANGTAI FROM G_BA01_K35_FASONG ORDER BY MINGXIJILUSN");
        for (int r = 0; r < ob.rowCount(); ++r)
            states << ob.value(r, 0).toString().trimmed();
        QCOMPARE(states.join(' '), outbox);
        // a purchase without a known answer sends no companion
        if (infno == "3503")
            QCOMPARE(gw->callsOf("3502").size(), 0);
    }

    // An unanswered purchase is withdrawn by the next run before its line goes again; a
    // withdrawal the platform refuses means it never arrived.
    void nextRunSettlesUnanswered_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("settled");
        // Both rows look the same to the client, since no answer comes. The difference shows in
        // the withdrawal: W when the platform had the report and gave it up, X when it had none
        // and refused.
        QTest::newRow("arrived, answer lost") << int(Fault::DropAfter) << "W";
        QTest::newRow("never arrived") << int(Fault::DropBefore) << "X";
    }
    void nextRunSettlesUnanswered()
    {
        QFETCH(int, fault);
        QFETCH(QString, settled);
        gw->addFault("3503", 1, Fault(fault));
        const qint64 line = receipt(QStringLiteral("普通进货入库"), 1001, 5, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        QString e;
        // The first attempt leaves the report unanswered. The second is stopped by the claim on
        // the line, with a message of its own, and the gateway's count of 3503 stays at 1.
        QCOMPARE(upload(line, e), Hang::ShiBai);
        // the line stays claimed until settled
        QCOMPARE(upload(line, e), Hang::ShiBai);
        QCOMPARE(e, QStringLiteral("当前 [阿莫西林胶囊] 入库明细已经上传医保，不能重复上传!"));
        QCOMPARE(gw->callsOf("3503").size(), 1);
        // An empty text means that nothing is left to report to the user. That holds in the "never
        // arrived" row too, where the platform refuses the 3507 and the refusal itself is the
        // proof needed.
        QVERIFY(kc->JieSuan().isEmpty());
        QCOMPARE(one("SELECT ZHUANGTAI FROM G_BA01_K35_FASONG WHERE INFNO = '3503'").toString().trimmed(), settled);
        QCOMPARE(gw->activeInventory().size(), 0);
        // The fault was set for the first 3503 only, so this second one passes. Exactly one
        // purchase and one companion are active afterwards, which shows that settling first
        // prevents a double report.
        QCOMPARE(upload(line, e), Hang::JiShu);
        QVERIFY(reported(line));
        QCOMPARE(gw->activeInventory("3503").size(), 1);
        QCOMPARE(gw->activeInventory("3502").size(), 1);
    }

    // A report stopped before it left the workstation (the day's sign-in refused, a request the
    // transport will not send) is refused and goes again; one that may have arrived stays open.
    void uploadNotSent_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("outbox");
        QTest::addColumn<QString>("error");
        QTest::newRow("sign-in refused by the platform")
            << "9001" << "R" << QStringLiteral("【医保接口】调用9001签到返回错误，接口返回的错误信息是:\r\n模拟的医保平台错误");
        QTest::newRow("sign-in cannot leave") << "http" << "R" << QStringLiteral("不是有效的 https 地址");
        QTest::newRow("connection dropped") << "drop" << "P" << THuNanYB::ChuanShuCuoWuQianZhui();
    }
    void uploadNotSent()
    {
        QFETCH(QString, cause);
        QFETCH(QString, outbox);
        QFETCH(QString, error);
        // Kept so that the address can be put back after the "http" case.
        const QString address = one("SELECT YBJK_JIEKOUDIZHI FROM G_AC01_A2").toString();
        if (cause == "drop") {
            gw->addFault("3503", 1, Fault::DropBefore);
        } else {
            // Clears the sign-in that the fixture had in place, so the upload has to send a 9001
            // first. Either that sign-in is refused, or the plain http address stops it before it
            // leaves.
            gw->presetSignIn(*dm, QString());
            if (cause == "9001")
                gw->addFault("9001", 1, Fault::InfcodeMinusOne);
            else
                dm->Execute("UPDATE G_AC01_A2 SET YBJK_JIEKOUDIZHI = :U",
                            {{"U", QString(address).replace("https://", "http://")}});
            // Changes to the sign-in and address rows take effect for yb only once its settings
            // are loaded again.
            yb->JiaZaiJieKouPeiZhi();
        }
        const qint64 line = receipt(QStringLiteral("普通进货入库"), 1001, 5, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        QString e;
        QCOMPARE(upload(line, e), Hang::ShiBai);
        QVERIFY2(e.contains(error), qPrintable(e));
        QVERIFY(!reported(line));
        QCOMPARE(outboxStates(), outbox);
        // The dropped connection still counts as one 3503 call at the gateway, which is why that
        // report must stay open. In the other two cases no 3503 was seen at all.
        QCOMPARE(gw->callsOf("3503").size(), cause == "drop" ? 1 : 0);
        // With a plain http address not even a connection is opened, so the sign-in itself did not
        // leave either.
        if (cause == "http")
            QCOMPARE(gw->connectionCount(), 0);
        // The dropped report ends here at P. How such a line goes again is the subject of
        // nextRunSettlesUnanswered.
        if (outbox != "R")
            return;
        // nothing is at the platform: the line goes again once the cause is gone
        dm->Execute("UPDATE G_AC01_A2 SET YBJK_JIEKOUDIZHI = :U", {{"U", address}});
        yb->JiaZaiJieKouPeiZhi();
        QCOMPARE(upload(line, e), Hang::JiShu);
        QVERIFY(reported(line));
        QCOMPARE(gw->activeInventory("3503").size(), 1);
    }

    // A withdrawal that cannot leave says nothing of the report it would settle: that stays open.
    void withdrawalNotSentLeavesReportOpen()
    {
        // The report reaches the platform and its answer is lost, so the right end state is W.
        // Closing it as X here would forget a report the platform holds.
        gw->addFault("3503", 1, Fault::DropAfter);
        const qint64 line = receipt(QStringLiteral("普通进货入库"), 1001, 5, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        QString e;
        QCOMPARE(upload(line, e), Hang::ShiBai);
        QCOMPARE(outboxStates(), QStringLiteral("P"));
        // The sign-in is cleared after the report, so the withdrawal has to sign in again and
        // meets the refusal. The refused message is the 9001 and not the 3507, so it must not be
        // read as "the report never arrived".
        gw->presetSignIn(*dm, QString());
        gw->addFault("9001", 1, Fault::InfcodeMinusOne);
        const QString left = kc->JieSuan();
        QVERIFY2(left.contains(QStringLiteral("调用9001签到返回错误")), qPrintable(left));
        QCOMPARE(outboxStates(), QStringLiteral("P"));
        QCOMPARE(gw->callsOf("3507").size(), 0);
        // the next run withdraws it
        QVERIFY(kc->JieSuan().isEmpty());
        QCOMPARE(outboxStates(), QStringLiteral("W"));
    }

    // Another workstation's fresh report is not settled by this one: it may still be on its way.
    void freshReportOfAnotherWorkstationIsLeft()
    {
        gw->addFault("3502", 1, Fault::DropAfter);
        const qint64 line = receipt(QStringLiteral("调拨入库"), 1001, 5, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        // A second object on the same database and gateway, differing by user 8 and the name WS-B.
        // The name is what ties an open report to its workstation.
        TYiBaoJinXiaoCun other(*dm, *yb, testsupport::signedIn(8), "WS-B");
        const fb::DataSet ds = waiting();
        QString e;
        QCOMPARE(other.ShangChuanRuKuHang(ds, rowOf(ds, line), "9", e), Hang::ShiBai);
        // Leaving the other workstation's report alone is no error, so the text is empty. The
        // missing 3507 is the actual proof that nothing was done.
        QVERIFY(kc->JieSuan().isEmpty());
        QCOMPARE(gw->callsOf("3507").size(), 0);
        // The claim on the line holds for other workstations as well, so the line cannot be sent
        // twice while its first report is open.
        QCOMPARE(upload(line, e), Hang::ShiBai);
        QCOMPARE(e, QStringLiteral("当前 [阿莫西林胶囊] 入库明细已经上传医保，不能重复上传!"));
        // its own workstation settles it
        QVERIFY(other.JieSuan().isEmpty());
        QCOMPARE(gw->callsOf("3507").size(), 1);
    }

    // The platform accepted but the local record failed: the next run records it without sending
    // it again.
    void localRecordFailsThenNextRunRecords()
    {
        // A trigger that raises on insert makes the log write fail after the platform has
        // accepted, without touching the production code. It hits G_BA01_K3503 alone, so the
        // companion's row can still be written.
        dm->Execute("CREATE EXCEPTION EX_TEST_K3503 'log unavailable'");
        dm->Execute("CREATE TRIGGER TEST_K3503_FAIL FOR G_BA01_K3503 BEFORE INSERT AS BEGIN EXCEPTION EX_TEST_K3503; END");
        const qint64 line = receipt(QStringLiteral("普通进货入库"), 1001, 5, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        QString e;
        // JiShu although the local record failed: the platform has the goods, so the line counts
        // in the loop. The error text has its own opening to tell this case from a refusal.
        QCOMPARE(upload(line, e), Hang::JiShu);
        QVERIFY2(e.startsWith(QStringLiteral("连接医保操作成功,本地写入 [阿莫西林胶囊] 记录表发生错误，错误信息是:")),
                 qPrintable(e));
        QVERIFY(!reported(line));
        QCOMPARE(count("G_BA01_K3503"), 0);
        QCOMPARE(count("G_BA01_K3502"), 1); // the companion went and was recorded
        // State A keeps the accepted report apart from P. An unanswered report is withdrawn by the
        // next run; an accepted one has to be recorded instead.
        QCOMPARE(one("SELECT ZHUANGTAI FROM G_BA01_K35_FASONG WHERE INFNO = '3503'").toString().trimmed(),
                 QStringLiteral("A"));
        // still failing: the next run says so and keeps it
        QVERIFY(kc->JieSuan().contains(QStringLiteral("本地写入 [阿莫西林胶囊]")));
        QCOMPARE(upload(line, e), Hang::ShiBai);
        // With the trigger gone the same call succeeds, so the data needed for the log row was
        // kept from the first attempt.
        dm->Execute("DROP TRIGGER TEST_K3503_FAIL");
        QVERIFY(kc->JieSuan().isEmpty());
        QVERIFY(reported(line));
        QCOMPARE(count("G_BA01_K3503"), 1);
        // The companion's row was written before the purchase's, yet the link holds. The
        // purchase's log row number therefore has to be fixed before sending and used again when
        // the row is written late.
        QCOMPARE(count("G_BA01_K3502 C JOIN G_BA01_K3503 P ON C.GUANLIANDAN_RIZHISN = P.MINGXIJILUSN"), 1);
        // One 3503 and no 3507: the late record is made without a further word to the platform.
        QCOMPARE(gw->callsOf("3503").size(), 1);
        QCOMPARE(gw->callsOf("3507").size(), 0);
    }

    // The loop: 30 rows from the first, passing over kinds outside the table, the current row
    // on the last one handled; a single upload handles one row whatever its outcome.
    void batchOfThirty()
    {
        // Each receipt is a minute older than the one before and the list runs from the newest, so
        // lines[i] sits on row i. The kind on row 2 is outside the table; it is listed all the
        // same, which gives 34 rows.
        QList<qint64> lines;
        for (int i = 0; i < 34; ++i)
            lines << receipt(i == 2 ? QStringLiteral("其他入库") : QStringLiteral("调拨入库"), 1001, 1,
                             QDateTime(QDate(2026, 3, 2), QTime(8, 0)).addSecs(-60 * i));
        const fb::DataSet ds = waiting();
        QCOMPARE(ds.rowCount(), 34);
        // A start value of 10 shows that a batch ignores the current row and begins at row 0.
        int current = 10;
        QString e;
        const int n = TYiBaoJinXiaoCun::XunHuan(ds.rowCount(), current, 30, false, [&](int r, QString &err) {
            return kc->ShangChuanRuKuHang(ds, r, "9", err);
        }, e);
        // Thirty counted rows plus the one passed over make 31, rows 0 to 30. That leaves current
        // on 30 and lines[31] untouched. A loop that counted rows visited would have stopped at 29
        // sent.
        QCOMPARE(n, 30);
        QCOMPARE(current, 30); // 31 rows handled: one passed over
        QVERIFY(e.isEmpty());
        QVERIFY(!reported(lines[2]));
        QVERIFY(!reported(lines[31]));
        QCOMPARE(gw->activeInventory().size(), 30);

        // single upload of a refused row reports nothing else
        gw->refuseInventory("3502");
        const fb::DataSet rest = waiting();
        current = rowOf(rest, lines[32]);
        // With the single flag set, the loop starts at the current row and handles just that one.
        // The refusal gives a count of 0, and current does not move on.
        QCOMPARE(TYiBaoJinXiaoCun::XunHuan(rest.rowCount(), current, 1, true, [&](int r, QString &err) {
            return kc->ShangChuanRuKuHang(rest, r, "9", err);
        }, e), 0);
        QCOMPARE(current, rowOf(rest, lines[32]));
        QVERIFY(e.contains(QStringLiteral("上报信息校验未通过")));
        QCOMPARE(gw->activeInventory().size(), 30);
    }

    // Two workstations on the clinic server report the same receipt or issue line: one report
    // goes; the other is refused at once while the line is being claimed, and from its stale
    // list afterwards.
    void twoWorkstations_data()
    {
        QTest::addColumn<bool>("issueLine");
        QTest::newRow("receipt: transfer in") << false;
        QTest::newRow("issue: sale") << true;
    }
    void twoWorkstations()
    {
        QFETCH(bool, issueLine);
        // Two workstations need two connections that can block each other, so this test uses a
        // database server instead of the fixture's database, and is skipped where there is none.
        testsupport::ServerDatabase sdb;
        if (!sdb.isAvailable())
            QSKIP("no loopback Firebird server in this run");
        TMyDataModule a, b;
        // Connection a, which meets the lock below, gets a lock wait of one second, so its refusal
        // comes soon. Connection b keeps the given settings.
        fb::ConnectParams pa = sdb.params();
        pa.lockTimeoutSeconds = 1;
        a.Connect(pa);
        b.Connect(sdb.params());
        // The global data module is switched to this database, and the gateway settings are
        // written into it, before yb2 loads them. In any other order yb2 would read the fixture's
        // database or an unconfigured one.
        SetMyDataModule(&a);
        gw->configure(a, *ini);
        THuNanYB yb2;
        yb2.JiaZaiJieKouPeiZhi();
        a.Execute("INSERT INTO G_GONGHUOSHANG (GONGHUOSHANGSN, MINGCHENG) VALUES (1, '长沙医药公司')");
        a.Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, DW, YBJKBM, YBJK_KUCUN_SHIFOUSHANGCHUAN) "
                  "VALUES (1001, '西药', '阿莫西林胶囊', '盒', 'XA1001', TRUE)");
        a.Execute("INSERT INTO G_KC_R1 (RUKUDANJUHAO, RUKUSHIJIAN, GONGHUOSHANGSN, RUKUDANLEIXING) "
                  "VALUES (1, TIMESTAMP '2026-03-02 09:00:00', 1, '调拨入库')");
        // The receipt line and the issue line below both get number 11 in their own tables, so one
        // lock statement with a changing table name serves both rows of the test.
        a.Execute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, RUKUSHULIANG, JJ) "
                  "VALUES (11, 1, 1001, '阿莫西林胶囊', '盒', 4, 2.5)");
        a.Execute("INSERT INTO G_KC_C1 (CHUKUDANJUHAO, HUAJIASHIJIAN, CHUKUDANLEIXING, XM) "
                  "VALUES (1, TIMESTAMP '2026-03-02 09:00:00', '前台划价销售', '李四')");
        a.Execute("INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, DW, SL, SJ, RUKU_MINGXIJILUSN) "
                  "VALUES (11, 1, 1001, '阿莫西林胶囊', '盒', 4, 2.5, 11)");
        TYiBaoJinXiaoCun wa(a, yb2, testsupport::signedIn(7), "WS-A"), wb(b, yb2, testsupport::signedIn(8), "WS-B");
        const auto list = issueLine ? TYiBaoJinXiaoCun::LieBiao::ChuKuMingXi : TYiBaoJinXiaoCun::LieBiao::RuKuMingXi;
        // Both lists are taken before anything is reported. B's copy is therefore stale as soon as
        // A has sent the line, which is the case tested last.
        const fb::DataSet la = wa.ChaXun(list, kFrom);
        const fb::DataSet lb = wb.ChaXun(list, kFrom);
        QCOMPARE(la.rowCount(), 1);
        QCOMPARE(lb.rowCount(), 1);
        auto report = [&](TYiBaoJinXiaoCun &w, const fb::DataSet &ds, QString &e) {
            return issueLine ? w.ShangChuanChuKuHang(ds, 0, e) : w.ShangChuanRuKuHang(ds, 0, "9", e);
        };
        const QString refusal = issueLine ? QStringLiteral("当前 [阿莫西林胶囊] 出库明细已经上传医保，不能重复上传!")
                                          : QStringLiteral("当前 [阿莫西林胶囊] 入库明细已经上传医保，不能重复上传!");

        // B holds the line's lock (its claim not yet committed): A is refused at once
        b.FDConnection_MainFireBird().startTransaction();
        b.Query(QStringLiteral("SELECT MINGXIJILUSN FROM %1 WHERE MINGXIJILUSN = 11 WITH LOCK")
                    .arg(issueLine ? QStringLiteral("G_KC_C2") : QStringLiteral("G_KC_R2")));
        QString e;
        QCOMPARE(report(wa, la, e), Hang::ShiBai);
        QCOMPARE(e, refusal);
        // The rollback frees the line without a claim, so A's next attempt goes through. That also
        // shows that A's refused attempt left nothing behind that would block it.
        b.FDConnection_MainFireBird().rollback();
        // A reports it; B, working from its stale list, is refused and sends nothing
        QCOMPARE(report(wa, la, e), Hang::JiShu);
        QCOMPARE(report(wb, lb, e), Hang::ShiBai);
        QCOMPARE(e, refusal);
        // One message at the gateway and one log row, read through b's connection, so A's record
        // is known to be committed.
        QCOMPARE(gw->callsOf(issueLine ? "3505" : "3502").size(), 1);
        QCOMPARE(b.Query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(issueLine ? "G_BA01_K3505" : "G_BA01_K3502"))
                     .value(0, 0)
                     .toInt(),
                 1);
        // a is a local object and is destroyed when the test returns, so the global module has to
        // point back to the fixture's database.
        SetMyDataModule(dm.get());
    }

    // Withdrawing a purchase takes back its companion and the returns reported against it;
    // a companion whose own 3507 is refused stays active and is reported.
    void withdrawPurchase_data()
    {
        QTest::addColumn<bool>("companionRefused");
        QTest::newRow("companion withdrawn") << false;
        QTest::newRow("companion refused") << true;
    }
    void withdrawPurchase()
    {
        QFETCH(bool, companionRefused);
        const qint64 line = receipt(QStringLiteral("普通进货入库"), 1001, 10, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        QString e;
        QCOMPARE(upload(line, e), Hang::JiShu);
        const QString b = one("SELECT FIXMEDINS_BCHNO FROM G_BA01_K3503").toString();
        // two returns of the purchase, reported under its batch, one withdrawn earlier
        for (int i = 0; i < 3; ++i) {
            dm->Execute("INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, SL, YBJK_KUCUN_SHIFOUSHANGCHUAN, "
                        "YBJK_KUCUN_FIXMEDINS_BCHNO) VALUES (:L, 1, 1001, 1, TRUE, :B)",
                        {{"L", 900 + i}, {"B", b}});
            dm->Execute("INSERT INTO G_BA01_K3504 (MINGXIJILUSN, MLSN, FIXMEDINS_BCHNO, CHUKU_MINGXIJILUSN, "
                        "SHIFOUCHEHUI, PURC_RETN_CNT) VALUES (:N, 1001, :B, :L, :W, -1)",
                        {{"N", 800 + i}, {"B", b}, {"L", 900 + i}, {"W", i == 2}});
        }
        // The second 3507 is the one refused. The first takes back the purchase and the second its
        // companion, so the purchase is withdrawn in both rows of the test.
        if (companionRefused)
            gw->refuseInventory("3507:2");
        fb::DataSet list = kc->ChaXun(TYiBaoJinXiaoCun::LieBiao::RUKU_3503, QDate(2000, 1, 1), QDate(2100, 1, 1));
        QCOMPARE(list.rowCount(), 1);
        QString asked;
        // The question is caught through the callback and answered with yes. It has to name the
        // item and the quantity, here 10, because the user decides by them.
        const QString msg = kc->CheHuiCaiGou(list, 0, [&](const QString &q) { asked = q; return true; });
        QVERIFY(asked.startsWith(QStringLiteral("确认要撤回 [阿莫西林胶囊] 的供货商进货入库上传医保吗?\r\n上传时间:")));
        QVERIFY(asked.endsWith(QStringLiteral("库存量 10")));
        QVERIFY2(msg.startsWith(QStringLiteral("供货商进货上传医保数据已经撤回。")), qPrintable(msg));
        QVERIFY(!reported(line));
        QCOMPARE(count("G_BA01_K3503", "SHIFOUCHEHUI AND MSGID_2 IS NOT NULL"), 1);
        // Three in total, two taken back now and one from before. The line flags tell them apart:
        // 900 and 901 are cleared to NULL, so that they wait again, while 902 keeps its flag
        // because its return was not active.
        QCOMPARE(count("G_BA01_K3504", "SHIFOUCHEHUI"), 3);
        QCOMPARE(count("G_KC_C2", "YBJK_KUCUN_SHIFOUSHANGCHUAN IS NULL AND MINGXIJILUSN IN (900, 901)"), 2);
        QCOMPARE(count("G_KC_C2", "YBJK_KUCUN_SHIFOUSHANGCHUAN AND MINGXIJILUSN = 902"), 1);
        QCOMPARE(count("G_BA01_K3502", "SHIFOUCHEHUI"), companionRefused ? 0 : 1);
        // The purchase's withdrawal stands even when the companion's is refused. The message then
        // adds the platform's error to the success text, and the companion stays active both
        // locally and at the gateway.
        QCOMPARE(msg.contains(QStringLiteral("调用3507 商品信息删除交易返回错误")), companionRefused);
        QCOMPARE(gw->activeInventory("3502").size(), companionRefused ? 1 : 0);
        // a second withdrawal from the stale list is refused and sends nothing
        const int calls = gw->callsOf("3507").size();
        QCOMPARE(kc->CheHuiCaiGou(list, 0, &yes), QStringLiteral("当前供货商进货入库已经从医保撤回上传，不能重复撤回!"));
        QCOMPARE(gw->callsOf("3507").size(), calls);
    }

    // A transfer reported, withdrawn and reported again: the withdrawal takes the active report.
    void withdrawOtherReceiptReReported()
    {
        const qint64 line = receipt(QStringLiteral("实物盘盈补上账"), 1001, 3, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        QString e;
        // Taken anew on each call. l1 and l2 below are kept copies, made after the first and the
        // second report.
        auto listed = [&] { return kc->ChaXun(TYiBaoJinXiaoCun::LieBiao::RUKU_QiTa_3502, QDate(2000, 1, 1), QDate(2100, 1, 1)); };
        QCOMPARE(upload(line, e), Hang::JiShu);
        fb::DataSet l1 = listed();
        QCOMPARE(l1.rowCount(), 1);
        // refused by the platform: nothing changes
        gw->refuseInventory("3507");
        QVERIFY(kc->CheHuiQiTaRuKu(l1, 0, &yes).contains(QStringLiteral("调用3507 商品信息删除交易返回错误")));
        QVERIFY(reported(line));
        // The refusal was used up by the attempt above, so the same row can be withdrawn now. It
        // also shows that the refused attempt had not marked the row as withdrawn.
        QVERIFY(kc->CheHuiQiTaRuKu(l1, 0, &yes).isEmpty());
        QVERIFY(!reported(line));
        QCOMPARE(upload(line, e), Hang::JiShu);
        const fb::DataSet l2 = listed();
        QCOMPARE(l2.rowCount(), 1);
        // The line is reported again, but l1 still names the first log row, which is withdrawn.
        // Withdrawal goes by log row and not by line, so the old list cannot take back the new
        // report; l2 can.
        QCOMPARE(kc->CheHuiQiTaRuKu(l1, 0, &yes), QStringLiteral("当前入库已经从医保撤回上传，不能重复撤回!"));
        QVERIFY(kc->CheHuiQiTaRuKu(l2, 0, &yes).isEmpty());
        QCOMPARE(count("G_BA01_K3502", "SHIFOUCHEHUI"), 2);
        QCOMPARE(gw->activeInventory().size(), 0);
        // nothing listed: the refusal names what is missing
        QCOMPARE(kc->CheHuiQiTaRuKu(listed(), 0, &yes), QStringLiteral("没有已经上传医保的其他入库数据，请重新提取!"));
    }

    // ---- issues

    // Each issue kind goes out as the table says, with the message fields of its line, is logged
    // and marks its line with the first message's batch; a companion names its own primary.
    void issueKinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("source"); // kind of the receipt the goods came from
        QTest::addColumn<QString>("setlId"); // the bill's settlement ("-": no bill)
        // An empty setlId means a bill without settlement and "-" no bill at all. The source kind
        // matters for the two returns; the remaining rows just need goods to take from.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("chgType");
        QTest::newRow("counter sale, settled") << "前台划价销售" << "调拨入库" << "S-100" << "3505" << "107";
        QTest::newRow("order sale, not settled") << "医嘱划价出库" << "调拨入库" << "" << "3505" << "107";
        QTest::newRow("return of a purchase") << "供货商退货" << "普通进货入库" << "-" << "3504" << "109";
        QTest::newRow("return of a gift") << "供货商退货" << "供货商赠送入库" << "-" << "3504" << "111";
        QTest::newRow("transfer out") << "调拨出库" << "调拨入库" << "-" << "3502" << "102";
        QTest::newRow("loss") << "实物盘亏补下账" << "调拨入库" << "-" << "3502" << "104";
        QTest::newRow("scrapped") << "实物报损" << "调拨入库" << "-" << "3502" << "105";
    }
    void issueKinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, source);
        QFETCH(QString, setlId);
        QFETCH(QString, first);
        QFETCH(QString, chgType);
        // The source receipt is reported first because a return is refused while its purchase is
        // not at the platform.
        const qint64 from = reportedPurchase(source);
        const QString receiptBatch =
            one("SELECT YBJK_KUCUN_FIXMEDINS_BCHNO FROM G_KC_R2 WHERE MINGXIJILUSN = :L", {{"L", from}}).toString();
        const qint64 b = setlId == "-" ? 0 : bill(setlId);
        // The receipt above has already sent one or two messages. Remembering the count here and
        // cutting with mid(before) leaves just the messages of the issue.
        const int before = gw->inventoryReports().size();
        const qint64 line = issue(kind, from, 3, QDateTime(QDate(2026, 3, 5), QTime(10, 30)), {"S2", "S1"}, b);
        QString e;
        QCOMPARE(uploadIssue(line, e), Hang::JiShu);
        QVERIFY2(e.isEmpty(), qPrintable(e));
        QVERIFY(issueReported(line));
        const QList<FakeYiBaoGateway::InventoryReport> sent = gw->inventoryReports().mid(before);
        QCOMPARE(sent.size(), first == "3502" ? 1 : 2);
        QCOMPARE(sent.first().infno, first);
        const QString bchno =
            one("SELECT YBJK_KUCUN_FIXMEDINS_BCHNO FROM G_KC_C2 WHERE MINGXIJILUSN = :L", {{"L", line}}).toString();
        QCOMPARE(sent.first().fixmedins_bchno, bchno);
        const TYbJson &change = sent.last().info;
        QCOMPARE(change.find("inv_chg_type")->textForm(), chgType);
        QCOMPARE(change.find("cnt")->toJson(), QStringLiteral("3.0")); // positive for every issue kind
        // An issue is reported at the sale price of its line, 15.8, where a receipt uses the
        // purchase price, 12.5.
        QCOMPARE(change.find("pric")->toJson(), QStringLiteral("15.8"));
        QCOMPARE(change.find("inv_chg_time")->textForm(), QStringLiteral("2026-03-05 10:30:00"));
        QCOMPARE(change.find("inv_chg_opter_name")->textForm(), QStringLiteral("张经办"));
        const TYbJson &p = sent.first().info;
        // A settled bill sends its settlement number and the visit number and name held on the
        // bill. Without settlement the type members change from 1 and 1 to 0 and 2, the bill's own
        // number stands in for the visit, and the name comes from the issue document.
        if (first == "3505") {
            const bool settled = !setlId.isEmpty();
            QCOMPARE(p.find("hi_feesetl_type")->textForm(), settled ? QStringLiteral("1") : QStringLiteral("0"));
            QCOMPARE(p.find("MDTRT_SETL_TYPE")->textForm(), settled ? QStringLiteral("1") : QStringLiteral("2"));
            QCOMPARE(p.find("setl_id")->textForm(), setlId);
            QCOMPARE(p.find("mdtrt_sn")->textForm(), settled ? QStringLiteral("MD-9") : QString::number(b));
            QCOMPARE(p.find("psn_name")->textForm(), settled ? QStringLiteral("张三") : QStringLiteral("李四"));
            QCOMPARE(p.find("prsc_dr_name")->textForm(), QStringLiteral("刘医生"));
            QCOMPARE(p.find("phar_certno")->textForm(), QStringLiteral("430103198001010011"));
            QCOMPARE(p.find("phar_prac_cert_no")->textForm(), QStringLiteral("YS-77"));
            QCOMPARE(p.find("rtal_docno")->textForm(), QString::number(b));
            QCOMPARE(p.find("sel_retn_cnt")->toJson(), QStringLiteral("3.0"));
            QCOMPARE(p.find("drugtracinfo")->toJson(),
                     QStringLiteral("[{\"drug_trac_codg\":\"S2\"},{\"drug_trac_codg\":\"S1\"}]"));
            QCOMPARE(count("G_BA01_K3505", QStringLiteral("FIXMEDINS_BCHNO = '%1' AND MDTRT_SETL_TYPE = '%2' AND "
                                                          "CHUKU_MINGXIJILUSN = %3")
                                               .arg(bchno, settled ? "1" : "2")
                                               .arg(line)),
                     1);
        } else if (first == "3504") {
            // A return gets no batch of its own but shares that of its purchase. That is why
            // withdrawing either one at the platform takes back both, as withdrawReturnOfTwo
            // shows.
            QCOMPARE(bchno, receiptBatch); // under the batch of the purchase it returns
            // The return itself counts -3.0 while its companion, checked above, says 3.0:
            // direction there lies in the change type 109 or 111 and not in the sign.
            QCOMPARE(p.find("purc_retn_cnt")->toJson(), QStringLiteral("-3.0"));
            QCOMPARE(p.find("medins_prod_purc_no")->textForm(), QString::number(from));
            QCOMPARE(p.find("purc_invo_no")->textForm(), QStringLiteral("1"));
            QVERIFY(!p.find("drugtracinfo"));
            QCOMPARE(count("G_BA01_K3504", QStringLiteral("PURC_RETN_CNT = -3 AND FIXMEDINS_BCHNO = '%1'").arg(bchno)), 1);
        } else {
            QCOMPARE(count("G_BA01_K3502", QStringLiteral("NOT SHIFOUGUANLIANDAN AND NOT RUKU_CHUKU_SHIFOURUKU AND "
                                                          "RUKU_CHUKU_LEIXING = '%1' AND FIXMEDINS_BCHNO = '%2' AND "
                                                          "RUKU_CHUKU_MINGXIJILUSN = %3")
                                               .arg(kind, bchno)
                                               .arg(line)),
                     1);
            // listed among the other issues
            QCOMPARE(listOf(TYiBaoJinXiaoCun::LieBiao::ChuKu_QiTa_3502).rowCount(), 1);
        }
        if (first != "3502") {
            // the companion names its own primary by transaction and log row
            const fb::DataSet c = dm->Query(QStringLiteral("SELECT C.GUANLIANDAN_BCHNO, C.FIXMEDINS_BCHNO FROM G_BA01_K3502 C "
                                                           "JOIN G_BA01_K%1 P ON C.GUANLIANDAN_RIZHISN = P.MINGXIJILUSN "
                                                           "WHERE C.SHIFOUGUANLIANDAN AND NOT C.RUKU_CHUKU_SHIFOURUKU "
                                                           "AND C.GUANLIANDAN_INFNO = '%1'")
                                                .arg(first));
            QCOMPARE(c.rowCount(), 1);
            QCOMPARE(c.value(0, 0).toString(), bchno);
            QCOMPARE(c.value(0, 1).toString(), sent.last().fixmedins_bchno);
            QVERIFY(sent.last().fixmedins_bchno != bchno);
            // linked stock changes are not listed among the other issues
            QCOMPARE(listOf(TYiBaoJinXiaoCun::LieBiao::ChuKu_QiTa_3502).rowCount(), 0);
        }
        // A reported issue leaves the waiting list, and the gateway found nothing wrong with the
        // messages sent on the way.
        QCOMPARE(rowOf(issuesWaiting(), line, "CHUKU_MINGXIJILUSN"), -1);
        QVERIFY(gw->violations().isEmpty());
    }

    // The first message or the companion refused, unreadable or timed out.
    void issueFaults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("infno"); // which message fails
        QTest::addColumn<int>("fault");     // -1: refused by the platform
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("lineReported");
        QTest::addColumn<QString>("outbox"); // states of the issue's reports
        QTest::addColumn<QString>("error");
        const QString sale = QStringLiteral("前台划价销售");
        const QString ret = QStringLiteral("供货商退货");
        const QString loss = QStringLiteral("实物报损");
        // The pattern is that of receiptFaults: a refusal ends in R and a missing or unreadable
        // answer in P. The line is marked only when its first message was accepted. For scrapping
        // the 3502 is itself the first message, so its failure fails the line.
        QTest::newRow("sale refused") << sale << "3505" << -1 << int(Hang::ShiBai) << false << "R"
                                      << QStringLiteral("上传 [阿莫西林胶囊] 出库库到医保端出现错误，错误信息是:【医保接口】调用3505");
        QTest::newRow("sale unreadable") << sale << "3505" << int(Fault::NonJson) << int(Hang::ShiBai) << false << "P"
                                         << QStringLiteral("上传 [阿莫西林胶囊] 出库库到医保端出现错误");
        QTest::newRow("sale timed out") << sale << "3505" << int(Fault::Delay) << int(Hang::ShiBai) << false << "P"
                                        << QStringLiteral("上传 [阿莫西林胶囊] 出库库到医保端出现错误");
        QTest::newRow("sale's companion refused") << sale << "3502" << -1 << int(Hang::JiShu) << true << "D R"
                                                  << QStringLiteral("上传 [阿莫西林胶囊] 出库到医保端出现错误，错误信息是:【医保接口】调用3502");
        QTest::newRow("sale's companion unreadable") << sale << "3502" << int(Fault::NonJson) << int(Hang::JiShu) << true
                                                     << "D P" << QStringLiteral("上传 [阿莫西林胶囊] 出库到医保端出现错误");
        QTest::newRow("return refused") << ret << "3504" << -1 << int(Hang::ShiBai) << false << "R"
                                        << QStringLiteral("上传 [阿莫西林胶囊] 出库库到医保端出现错误，错误信息是:【医保接口】调用3504");
        QTest::newRow("return timed out") << ret << "3504" << int(Fault::Delay) << int(Hang::ShiBai) << false << "P"
                                          << QStringLiteral("上传 [阿莫西林胶囊] 出库库到医保端出现错误");
        QTest::newRow("return's companion refused") << ret << "3502" << -1 << int(Hang::JiShu) << true << "D R"
                                                    << QStringLiteral("上传 [阿莫西林胶囊] 出库到医保端出现错误");
        QTest::newRow("scrapping refused") << loss << "3502" << -1 << int(Hang::ShiBai) << false << "R"
                                           << QStringLiteral("上传 [阿莫西林胶囊] 出库到医保端出现错误，错误信息是:【医保接口】调用3502");
        QTest::newRow("scrapping unreadable") << loss << "3502" << int(Fault::NonJson) << int(Hang::ShiBai) << false << "P"
                                              << QStringLiteral("上传 [阿莫西林胶囊] 出库到医保端出现错误");
    }
    void issueFaults()
    {
        QFETCH(QString, kind);
        QFETCH(QString, infno);
        QFETCH(int, fault);
        QFETCH(int, result);
        QFETCH(bool, lineReported);
        QFETCH(QString, outbox);
        QFETCH(QString, error);
        const qint64 from = reportedPurchase();
        // The purchase leaves "D D" in the outbox. The states expected for the issue are added
        // behind it, so a refused sale reads "D D R" and a refused companion "D D D R".
        const QString before = outboxStates();
        const int companions = gw->callsOf("3502").size();
        const qint64 line = issue(kind, from, 2, QDateTime(QDate(2026, 3, 5), QTime(10, 0)), {}, bill(QString()));
        // faults count a transaction's calls from the first: the purchase's companion was one
        const int nth = gw->callsOf(infno).size() + 1;
        if (fault == -1)
            gw->refuseInventory(infno);
        else if (Fault(fault) == Fault::Delay) {
            // Lowered only now, so that the purchase above was still reported with the full 5000
            // ms.
            THuNanYB::SheZhiChaoShiHaoMiao(800);
            gw->addFault(infno, nth, Fault::Delay, QString(), 2500);
        } else
            gw->addFault(infno, nth, Fault(fault));
        QString e;
        QCOMPARE(int(uploadIssue(line, e)), result);
        QVERIFY2(e.contains(error), qPrintable(e));
        QCOMPARE(issueReported(line), lineReported);
        // The trim covers an empty left side, so that the comparison never begins with a blank.
        QCOMPARE(outboxStates(), (before + ' ' + outbox).trimmed());
        // without a known acceptance of the first message no companion goes
        if (infno != "3502")
            QCOMPARE(gw->callsOf("3502").size(), companions);
        // No row of the table has an accepted 3502 for the issue, so none may be logged, whichever
        // message failed.
        QCOMPARE(count("G_BA01_K3502", "NOT RUKU_CHUKU_SHIFOURUKU"), 0);
    }

    // A return whose receipt was never reported, and kinds outside the table: neither counts,
    // nothing is sent for them; the batch goes on to the 30th counted row.
    void issueBatchPassesOver()
    {
        // This purchase is left unreported on purpose: the return on row 0 draws on it and must be
        // turned away before anything is sent.
        const qint64 unreported = receipt(QStringLiteral("普通进货入库"), 1001, 10, QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
        const qint64 from = reportedPurchase();
        QList<qint64> lines;
        for (int i = 0; i < 32; ++i) {
            // Each issue is a minute older than the last, so that i is also the row in a list that
            // runs from the newest.
            const QDateTime t = QDateTime(QDate(2026, 3, 9), QTime(18, 0)).addSecs(-60 * i);
            if (i == 0)
                lines << issue(QStringLiteral("供货商退货"), unreported, 1, t);
            else if (i == 1)
                lines << issue(QStringLiteral("科室领用"), from, 1, t);
            else
                lines << issue(QStringLiteral("调拨出库"), from, 1, t);
        }
        const fb::DataSet ds = issuesWaiting();
        QCOMPARE(ds.rowCount(), 32);
        const int reports = gw->inventoryReports().size();
        int current = 0;
        QString e;
        const int n = TYiBaoJinXiaoCun::XunHuan(ds.rowCount(), current, 30, false, [&](int r, QString &err) {
            return kc->ShangChuanChuKuHang(ds, r, err);
        }, e);
        // Rows 0 and 1 are passed over and rows 2 to 31 are counted, which gives 30 with current
        // on 31. The text from row 0 survives the thirty successes that follow, so the user still
        // learns why the return did not go.
        QCOMPARE(n, 30);
        QCOMPARE(current, 31);
        QCOMPARE(e, QStringLiteral("上传 [阿莫西林胶囊] 供货商退货出库信息失败！必须先将这笔对应的供货商进货入库上传医保，"
                                   "之后才能传输本笔退货出库。"));
        QVERIFY(!issueReported(lines[0]));
        QVERIFY(!issueReported(lines[1]));
        // Transfers out send one message each, so thirty counted rows mean thirty reports. The two
        // rows passed over added none.
        QCOMPARE(gw->inventoryReports().size() - reports, 30);
        QCOMPARE(gw->callsOf("3504").size(), 0);
    }

    // Accepted sale whose local record fails: the companion still goes; the next run records
    // the sale without sending it again.
    void issueLocalRecordFailsThenNextRunRecords()
    {
        const qint64 from = reportedPurchase();
        dm->Execute("CREATE EXCEPTION EX_TEST_K3505 'log unavailable'");
        // Raises on the sale's log insert alone. The companion is logged in another table, so it
        // can be recorded while the sale itself waits in state A.
        dm->Execute("CREATE TRIGGER TEST_K3505_FAIL FOR G_BA01_K3505 BEFORE INSERT AS BEGIN EXCEPTION EX_TEST_K3505; END");
        const qint64 line = issue(QStringLiteral("前台划价销售"), from, 2, QDateTime(QDate(2026, 3, 5), QTime(10, 0)), {},
                                  bill(QStringLiteral("S-1")));
        QString e;
        // The acceptance counts although nothing marks the line yet: the flag is set together with
        // the late log row, when the next run records it.
        QCOMPARE(uploadIssue(line, e), Hang::JiShu);
        QVERIFY2(e.startsWith(QStringLiteral("连接医保操作成功,本地写入 [阿莫西林胶囊] 记录表发生错误，错误信息是:")),
                 qPrintable(e));
        QVERIFY(!issueReported(line));
        QCOMPARE(count("G_BA01_K3502", "SHIFOUGUANLIANDAN AND GUANLIANDAN_INFNO = '3505'"), 1);
        QCOMPARE(one("SELECT ZHUANGTAI FROM G_BA01_K35_FASONG WHERE INFNO = '3505'").toString().trimmed(),
                 QStringLiteral("A"));
        // the line stays claimed: no second sale goes
        QCOMPARE(uploadIssue(line, e), Hang::ShiBai);
        QCOMPARE(e, QStringLiteral("当前 [阿莫西林胶囊] 出库明细已经上传医保，不能重复上传!"));
        dm->Execute("DROP TRIGGER TEST_K3505_FAIL");
        QVERIFY(kc->JieSuan().isEmpty());
        QVERIFY(issueReported(line));
        // As with purchases, the companion logged earlier already names the row number that the
        // sale gets now.
        QCOMPARE(count("G_BA01_K3502 C JOIN G_BA01_K3505 P ON C.GUANLIANDAN_RIZHISN = P.MINGXIJILUSN"), 1);
        QCOMPARE(gw->callsOf("3505").size(), 1);
        QCOMPARE(gw->callsOf("3507").size(), 0);
    }

    // Withdrawing a sale takes back its companion by the companion's own 3507; a companion the
    // platform refuses to withdraw stays active, and one refused at upload is not looked for.
    void withdrawSale_data()
    {
        QTest::addColumn<QString>("companion"); // "withdrawn", "refused", "none"
        QTest::newRow("companion withdrawn") << "withdrawn";
        QTest::newRow("companion's withdrawal refused") << "refused";
        QTest::newRow("companion refused at upload") << "none";
    }
    void withdrawSale()
    {
        QFETCH(QString, companion);
        const qint64 from = reportedPurchase();
        const qint64 line = issue(QStringLiteral("前台划价销售"), from, 4, QDateTime(QDate(2026, 3, 5), QTime(10, 0)),
                                  {"Z1"}, bill(QStringLiteral("S-7")));
        // Set after the purchase has been reported, so the refusal falls on the sale's companion
        // and not on the purchase's.
        if (companion == "none")
            gw->refuseInventory("3502");
        QString e;
        QCOMPARE(uploadIssue(line, e), Hang::JiShu);
        // No 3507 has been sent yet, so number 2 is the companion's; number 1 withdraws the sale.
        if (companion == "refused")
            gw->refuseInventory("3507:2");
        const fb::DataSet list = listOf(TYiBaoJinXiaoCun::LieBiao::ChuKu_3505);
        QCOMPARE(list.rowCount(), 1);
        const int withdrawals = gw->callsOf("3507").size();
        QString asked;
        const QString msg = kc->CheHuiXiaoShou(list, 0, [&](const QString &q) { asked = q; return true; });
        QVERIFY(asked.startsWith(QStringLiteral("确认要撤回 [阿莫西林胶囊] 的划价销售出库上传医保吗?\r\n上传时间:")));
        QVERIFY(asked.endsWith(QStringLiteral("库存量 4")));
        QCOMPARE(msg.contains(QStringLiteral("调用3507 商品信息删除交易返回错误")), companion == "refused");
        QVERIFY(!issueReported(line));
        QCOMPARE(count("G_BA01_K3505", "SHIFOUCHEHUI AND MSGID_2 IS NOT NULL"), 1);
        // A companion refused at upload was never active, so a second 3507 would be pointless and
        // must not be sent. In the other two rows both go out, whether or not the second is
        // accepted.
        QCOMPARE(gw->callsOf("3507").size() - withdrawals, companion == "none" ? 1 : 2);
        QCOMPARE(count("G_BA01_K3502", "SHIFOUCHEHUI AND GUANLIANDAN_INFNO = '3505'"), companion == "withdrawn" ? 1 : 0);
        QCOMPARE(gw->activeInventory("3505").size(), 0);
        // One active 3502 always belongs to the purchase and is taken off. What remains is the
        // sale's companion, which is left just when its withdrawal was refused.
        QCOMPARE(gw->activeInventory("3502").size() - 1, companion == "refused" ? 1 : 0); // the purchase's own stays
        // the line waits again; the stale list's second withdrawal is refused before anything goes
        QVERIFY(rowOf(issuesWaiting(), line, "CHUKU_MINGXIJILUSN") >= 0);
        const int calls = gw->callsOf("3507").size();
        QCOMPARE(kc->CheHuiXiaoShou(list, 0, &yes), QStringLiteral("当前划价收费出库已经从医保撤回上传，不能重复撤回!"));
        QCOMPARE(gw->callsOf("3507").size(), calls);
        // An empty data set has no row 0, so the method has to notice that before it reads a cell
        // or asks the user.
        QCOMPARE(kc->CheHuiXiaoShou(fb::DataSet(), 0, &yes),
                 QStringLiteral("没有已经上传医保的划价销售出库数据，请重新提取!"));
    }

    // Withdrawing one of two returns of a purchase: the platform takes back the purchase and both
    // returns under their shared batch; the purchase's own companion and each return's are
    // withdrawn by their own 3507s, and the receipt line waits again.
    void withdrawReturnOfTwo()
    {
        const qint64 from = reportedPurchase();
        const qint64 r1 = issue(QStringLiteral("供货商退货"), from, 2, QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
        const qint64 r2 = issue(QStringLiteral("供货商退货"), from, 3, QDateTime(QDate(2026, 3, 6), QTime(10, 0)));
        QString e;
        QCOMPARE(uploadIssue(r1, e), Hang::JiShu);
        QCOMPARE(uploadIssue(r2, e), Hang::JiShu);
        // Six reports: the 3503 with its companion, and two 3504 with one companion each. The
        // three main messages share one batch, while the companions each have their own.
        QCOMPARE(gw->activeInventory().size(), 6);
        const fb::DataSet list = listOf(TYiBaoJinXiaoCun::LieBiao::ChuKu_3504);
        QCOMPARE(list.rowCount(), 2);
        const int row = rowOf(list, r1, "CHUKU_MINGXIJILUSN");
        QString asked;
        const QString msg = kc->CheHuiTuiHuo(list, row, [&](const QString &q) { asked = q; return true; });
        QVERIFY(asked.startsWith(QStringLiteral("确认要撤回 [阿莫西林胶囊] 的供货商退货出库上传医保吗?\r\n上传时间:")));
        // The question shows the quantity as logged for the return, which is negative: -2 for the
        // first one.
        QVERIFY(asked.endsWith(QStringLiteral("库存量 -2")));
        QCOMPARE(msg, QStringLiteral("供货商退货上传医保数据已经撤回。******注意******该笔供货商进货数据由于医保校验规则，"
                                     "也会同步撤回，请根据业务实际，重新上传该笔进货数据。"));
        // Withdrawing one return clears the gateway altogether. The message warns of this because
        // the user chose a single return and now has to report the purchase again.
        QCOMPARE(gw->activeInventory().size(), 0);
        QVERIFY(!issueReported(r1));
        QVERIFY(!issueReported(r2));
        QVERIFY(!reported(from));
        // Row 0 because this is the sole receipt in the test, and it waits again once its flag is
        // cleared.
        QCOMPARE(rowOf(waiting(), from), 0);
        QCOMPARE(count("G_BA01_K3503", "SHIFOUCHEHUI"), 1);
        QCOMPARE(count("G_BA01_K3504", "SHIFOUCHEHUI"), 2);
        QCOMPARE(count("G_BA01_K3502", "SHIFOUCHEHUI"), 3);
        QCOMPARE(listOf(TYiBaoJinXiaoCun::LieBiao::ChuKu_3504).rowCount(), 0);
        // the other return, from the stale list: already taken back
        QCOMPARE(kc->CheHuiTuiHuo(list, 1 - row, &yes), QStringLiteral("当前供货商退货出库已经从医保撤回上传，不能重复撤回!"));
        // returns wait for their purchase to be reported again
        QCOMPARE(uploadIssue(r1, e), Hang::ShiBai);
        QVERIFY(e.contains(QStringLiteral("必须先将这笔对应的供货商进货入库上传医保")));
    }

    // A transfer out reported, withdrawn and reported again; a withdrawal refused by the platform
    // changes nothing; the line of a cancelled document is cleared where it now lies.
    void withdrawOtherIssue()
    {
        const qint64 from = reportedPurchase();
        const qint64 line = issue(QStringLiteral("调拨出库"), from, 2, QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
        QString e;
        QCOMPARE(uploadIssue(line, e), Hang::JiShu);
        const fb::DataSet l1 = listOf(TYiBaoJinXiaoCun::LieBiao::ChuKu_QiTa_3502);
        QCOMPARE(l1.rowCount(), 1);
        // Good for one attempt: the next call with the same row is accepted, as the line's flag
        // shows before and after.
        gw->refuseInventory("3507");
        QVERIFY(kc->CheHuiQiTaChuKu(l1, 0, &yes).contains(QStringLiteral("调用3507 商品信息删除交易返回错误")));
        QVERIFY(issueReported(line));
        QString asked;
        QVERIFY(kc->CheHuiQiTaChuKu(l1, 0, [&](const QString &q) { asked = q; return true; }).isEmpty());
        QVERIFY(asked.startsWith(QStringLiteral("确认要撤回 [阿莫西林胶囊] 出库上传医保吗?\r\n上传时间:")));
        QVERIFY(!issueReported(line));
        QCOMPARE(uploadIssue(line, e), Hang::JiShu);
        // l1 names the first log row, which is withdrawn, while the line's new report belongs to a
        // second one. The stale row is refused without touching it.
        QCOMPARE(kc->CheHuiQiTaChuKu(l1, 0, &yes), QStringLiteral("当前出库已经从医保撤回上传，不能重复撤回!"));
        // the document is cancelled: its line moves to the cancelled lines with its flag
        dm->Execute("INSERT INTO G_KC_C2T2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, SL, YBJK_KUCUN_SHIFOUSHANGCHUAN, "
                    "YBJK_KUCUN_FIXMEDINS_BCHNO) SELECT MINGXIJILUSN, CHUKUDANJUHAO, MLSN, SL, YBJK_KUCUN_SHIFOUSHANGCHUAN, "
                    "YBJK_KUCUN_FIXMEDINS_BCHNO FROM G_KC_C2 WHERE MINGXIJILUSN = :L",
                    {{"L", line}});
        dm->Execute("DELETE FROM G_KC_C2 WHERE MINGXIJILUSN = :L", {{"L", line}});
        const fb::DataSet l2 = listOf(TYiBaoJinXiaoCun::LieBiao::ChuKu_QiTa_3502);
        QCOMPARE(l2.rowCount(), 1);
        QVERIFY(kc->CheHuiQiTaChuKu(l2, 0, &yes).isEmpty());
        // Both flag and batch must be cleared in G_KC_C2T2; an update of G_KC_C2 alone would find
        // no line to change.
        QCOMPARE(count("G_KC_C2T2", "YBJK_KUCUN_SHIFOUSHANGCHUAN IS NULL AND YBJK_KUCUN_FIXMEDINS_BCHNO IS NULL"), 1);
        QCOMPARE(count("G_BA01_K3502", "SHIFOUCHEHUI AND NOT RUKU_CHUKU_SHIFOURUKU"), 2);
        QCOMPARE(gw->activeInventory("3502").size(), 1); // the purchase's companion
        QCOMPARE(kc->CheHuiQiTaChuKu(fb::DataSet(), 0, &yes), QStringLiteral("没有已经上传医保的其他出库数据，请重新提取!"));
    }

    // The stand-in platform answers the trace-code enquiries from what was reported: a
    // receipt's codes (3512) and a sale's (3513), gone once withdrawn.
    void traceCodesFromReports()
    {
        const qint64 from = receipt(QStringLiteral("调拨入库"), 1001, 10, QDateTime(QDate(2026, 3, 1), QTime(9, 0)),
                                    {"R1", "R2"});
        QString e;
        QCOMPARE(upload(from, e), Hang::JiShu);
        const qint64 line = issue(QStringLiteral("前台划价销售"), from, 1, QDateTime(QDate(2026, 3, 5), QTime(10, 0)),
                                  {"R2"}, bill(QStringLiteral("S-3")));
        QCOMPARE(uploadIssue(line, e), Hang::JiShu);
        // On failure the error text is returned as the one element. A broken enquiry then shows up
        // in the comparison, and it also fails the later checks for an empty list instead of
        // passing as "no codes".
        auto ask3512 = [&] {
            _Rec_3512_In r;
            r.med_list_codg = QStringLiteral("XA1001");
            QString answer, err;
            const XiaoXiShiJian x = shiJianOf();
            if (yb->Call_InterfaceService(yb->JSON_3512_InputMakeString(r, x.first, x.second), answer, err) != 0)
                return QStringList{err};
            _Rec_Output_Head head;
            QList<_Rec_3512_Out> rows;
            if (!yb->JSON_3512_Output(answer, head, rows, err))
                return QStringList{err};
            QStringList codes;
            for (const _Rec_3512_Out &o : rows)
                codes << o.drugTracCodg;
            return codes;
        };
        // Asks by the certificate number that bill() writes, and joins code, visit and name so
        // that one text proves all three came from the sale report.
        auto ask3513 = [&] {
            _Rec_3513_In r;
            r.certno = QStringLiteral("430102199001011234");
            QString answer, err;
            const XiaoXiShiJian x = shiJianOf();
            if (yb->Call_InterfaceService(yb->JSON_3513_InputMakeString(r, x.first, x.second), answer, err) != 0)
                return QStringList{err};
            _Rec_Output_Head head;
            QList<_Rec_3513_Out> rows;
            if (!yb->JSON_3513_Output(answer, head, rows, err))
                return QStringList{err};
            QStringList codes;
            for (const _Rec_3513_Out &o : rows)
                codes << o.drugTracCodg + '/' + o.mdtrtId + '/' + o.psnName;
            return codes;
        };
        // The receipt's codes stay R1 and R2 although R2 has been sold: 3512 answers from what was
        // received and 3513 from what was sold.
        QCOMPARE(ask3512(), (QStringList{"R1", "R2"}));
        QCOMPARE(ask3513(), QStringList{QStringLiteral("R2/MD-9/张三")});
        // The sale is withdrawn first and then the receipt. After each step the enquiry that drew
        // on that report comes back empty.
        QVERIFY(kc->CheHuiXiaoShou(listOf(TYiBaoJinXiaoCun::LieBiao::ChuKu_3505), 0, &yes).isEmpty());
        QVERIFY(ask3513().isEmpty());
        QVERIFY(kc->CheHuiQiTaRuKu(listOf(TYiBaoJinXiaoCun::LieBiao::RUKU_QiTa_3502), 0, &yes).isEmpty());
        QVERIFY(ask3512().isEmpty());
    }

    // ---- initial stock

    void initialStockCutOff_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("cutOff");
        QTest::addColumn<int>("stock");
        // receipts 2023-06-15 10:00 (30) and 2024-02-01 (7); an issue of 5 on 2023-12-31 23:00
        QTest::newRow("start after the first receipt: its day")
            << QDateTime(QDate(2024, 1, 1), QTime(15, 0)) << QDateTime(QDate(2024, 1, 1), QTime(0, 0)) << 25;
        // The cut-off moves up to the first receipt. Stock counts what came strictly before it, so
        // the receipt at 10:00 is not included and the result is 0.
        QTest::newRow("start before the first receipt: the receipt's time")
            << QDateTime(QDate(2023, 1, 1), QTime(0, 0)) << QDateTime(QDate(2023, 6, 15), QTime(10, 0)) << 0;
        QTest::newRow("no start date: the first receipt") << QDateTime() << QDateTime(QDate(2023, 6, 15), QTime(10, 0)) << 0;
        // Same day but an earlier hour: the receipt's time wins again, so the cut-off is 10:00 and
        // not midnight.
        QTest::newRow("start on the first receipt's day")
            << QDateTime(QDate(2023, 6, 15), QTime(0, 0)) << QDateTime(QDate(2023, 6, 15), QTime(10, 0)) << 0;
    }
    void initialStockCutOff()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, cutOff);
        QFETCH(int, stock);
        item(1002, QStringLiteral("甘草片"), false);
        receipt(QStringLiteral("普通进货入库"), 1002, 30, QDateTime(QDate(2023, 6, 15), QTime(10, 0)));
        receipt(QStringLiteral("调拨入库"), 1002, 7, QDateTime(QDate(2024, 2, 1), QTime(8, 0)));
        dm->Execute("INSERT INTO G_KC_C1 (CHUKUDANJUHAO, HUAJIASHIJIAN, CHUKUDANLEIXING) VALUES (1, "
                    "TIMESTAMP '2023-12-31 23:00:00', '前台划价销售')");
        dm->Execute("INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, SL) VALUES (1, 1, 1002, 5)");
        // Item 1002 has nothing but the rows written here, so the sum can be followed by hand.
        const TYiBaoJinXiaoCun::ChuShiKuCun k = kc->JiSuanChuShiKuCun(1002, start);
        QVERIFY(k.youJinHuo);
        QCOMPARE(k.D, cutOff);
        QCOMPARE(k.kuCun(), qint64(stock));
    }

    void initialStockRefusals()
    {
        item(1002, QStringLiteral("甘草片"), false);
        // The item needs this row with its code and flag to be offered; the code T1002 is also the
        // one that the initial stock message is later expected to carry.
        dm->Execute("INSERT INTO G_3MMX_A3 (MLSN, GUOJIA_FUMA, YBJK_FUMA_SHIFOUSHANGCHUAN) VALUES (1002, 'T1002', TRUE)");
        auto items = [&] { return kc->ChaXun(TYiBaoJinXiaoCun::LieBiao::ChuShi_1, QDate()); };
        QCOMPARE(items().rowCount(), 1);
        // Without a receipt there is no cut-off to reckon from, so the item is refused before the
        // user is asked.
        QCOMPARE(kc->ShangChuanChuShiKuCun(items(), 0, QDateTime(), &yes),
                 QStringLiteral("[ 甘草片 ] 这个药品，尚无任何进货数据,还未启用库存管理,现在还不需要上传库存信息!"));
        receipt(QStringLiteral("调拨入库"), 1002, 2, QDateTime(QDate(2023, 6, 15), QTime(10, 0)));
        dm->Execute("INSERT INTO G_KC_C1 (CHUKUDANJUHAO, HUAJIASHIJIAN) VALUES (1, TIMESTAMP '2023-07-01 09:00:00')");
        dm->Execute("INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, SL) VALUES (1, 1, 1002, 5)");
        // Two came in and five went out before the cut-off, which makes -3. A negative stock is
        // refused and the text shows figure and unit, so the user can correct the books.
        QCOMPARE(kc->ShangChuanChuShiKuCun(items(), 0, QDateTime(QDate(2024, 1, 1), QTime(0, 0)), &yes),
                 QStringLiteral("[ 甘草片 ]这个药品，在上传医保库存起始日期 2024-01-01 的时间点之前，初始库存为(负数) -3 (盒),"
                                "不允许上传!"));
        // Both refusals are local: the gateway saw no call, and the item is still listed for a
        // later try.
        QCOMPARE(gw->journal().size(), 0);
        QCOMPARE(items().rowCount(), 1);
    }

    // Reported, withdrawn, reported again and withdrawn: each withdrawal takes the active
    // report and its own companion; the log rows keep the msgid of the 3507 that took them.
    void initialStockReportAndWithdraw()
    {
        item(1002, QStringLiteral("甘草片"), false);
        dm->Execute("INSERT INTO G_3MMX_A3 (MLSN, GUOJIA_FUMA, YBJK_FUMA_SHIFOUSHANGCHUAN) VALUES (1002, 'T1002', TRUE)");
        receipt(QStringLiteral("普通进货入库"), 1002, 12, QDateTime(QDate(2023, 6, 15), QTime(10, 0)), {"G1", "G2"});
        const QDateTime start(QDate(2024, 1, 1), QTime(0, 0));
        auto items = [&] { return kc->ChaXun(TYiBaoJinXiaoCun::LieBiao::ChuShi_1, QDate()); };
        auto reportedList = [&] { return kc->ChaXun(TYiBaoJinXiaoCun::LieBiao::ChuShi_2, QDate(2000, 1, 1), QDate(2100, 1, 1)); };
        QString asked;
        // The second round repeats the first exactly, which shows that a withdrawal leaves nothing
        // behind that would block or change a new report.
        for (int round = 1; round <= 2; ++round) {
            QVERIFY(kc->ShangChuanChuShiKuCun(items(), 0, start, [&](const QString &q) { asked = q; return true; }).isEmpty());
            QCOMPARE(asked, QStringLiteral("[ 甘草片 ]这个药品，在上传医保库存起始日期 2024-01-01 的时间点之前，初始库存为 12 (盒),"
                                           "确认上传医保吗!"));
            QCOMPARE(items().rowCount(), 0);
            const auto sent = gw->activeInventory();
            // The count of 12 goes out as a 3501, followed by a linked stock change of type 106,
            // the one used for purchases. It is priced at 15.8 and carries the receipt's codes.
            QCOMPARE(sent.size(), 2);
            QCOMPARE(sent[0].infno, QStringLiteral("3501"));
            QCOMPARE(sent[0].info.find("med_list_codg")->textForm(), QStringLiteral("T1002"));
            QCOMPARE(sent[0].info.find("invdate")->textForm(), QStringLiteral("2024-01-01 00:00:00"));
            QCOMPARE(sent[0].info.find("inv_cnt")->toJson(), QStringLiteral("12.0"));
            QCOMPARE(sent[1].info.find("inv_chg_type")->textForm(), QStringLiteral("106"));
            QCOMPARE(sent[1].info.find("pric")->toJson(), QStringLiteral("15.8"));
            QCOMPARE(sent[1].info.find("drugtracinfo")->toJson(),
                     QStringLiteral("[{\"drug_trac_codg\":\"G1\"},{\"drug_trac_codg\":\"G2\"}]"));
            // its receipts are offered now
            QCOMPARE(kc->ChaXun(TYiBaoJinXiaoCun::LieBiao::RuKuMingXi, QDate(2000, 1, 1)).rowCount(), 1);
            const fb::DataSet listed = reportedList();
            QCOMPARE(listed.rowCount(), 1);
            QVERIFY(kc->CheHuiChuShiKuCun(listed, 0, &yes).isEmpty());
            QCOMPARE(gw->activeInventory().size(), 0);
            // listed was taken before the withdrawal, so its row is spent, and the attempt must
            // not send another 3507.
            QCOMPARE(kc->CheHuiChuShiKuCun(listed, 0, &yes),
                     QStringLiteral("当前药品初始库存已经从医保撤回上传，不能重复撤回!"));
            QCOMPARE(items().rowCount(), 1);
        }
        QCOMPARE(count("G_BA01_K3501", "SHIFOUCHEHUI AND SHIFOUCHUSHIKUCUN"), 2);
        QCOMPARE(count("G_BA01_K3502", "SHIFOUCHEHUI AND SHIFOUCHUSHIKUCUN AND SHIFOUGUANLIANDAN"), 2);
        // each log row holds the msgid of the 3507 that withdrew it
        const fb::DataSet w = dm->Query("SELECT MSGID_2 FROM G_BA01_K3501 UNION ALL SELECT MSGID_2 FROM G_BA01_K3502");
        QStringList withdrawMsgids;
        for (const auto &c : gw->callsOf("3507"))
            withdrawMsgids << c.head("msgid");
        for (int r = 0; r < w.rowCount(); ++r)
            QVERIFY(withdrawMsgids.contains(w.value(r, 0).toString()));
        QCOMPARE(QSet<QString>(withdrawMsgids.begin(), withdrawMsgids.end()).size(), 4);
    }

    // ---- stock counts

    void countAge_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("qualifies");
        QTest::newRow("today") << 0 << true;
        QTest::newRow("30 days ago") << 30 << true;
        QTest::newRow("31 days ago") << 31 << false;
    }
    void countAge()
    {
        QFETCH(int, daysAgo);
        QFETCH(bool, qualifies);
        qint64 danju = 0;
        // Checked before any count exists, so that the missing count is told apart from one that
        // is too old.
        QCOMPARE(kc->ZuiJinPanDian(danju), QStringLiteral("最近没有盘点数据,无法提取!"));
        // Dates are reckoned from the database server's clock, so the test stays right when the
        // local clock differs.
        const QDateTime server = dm->DBExecProc_GetDBServerDateTime();
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME) VALUES (77, '王盘点')");
        // One second past midnight makes the count almost as old as its day allows. Thirty days
        // ago still passes, so the limit goes by calendar days and not by elapsed hours.
        dm->Execute("INSERT INTO G_KC_P1 (PANDIANDANJUHAO, CAOZUOYUANSN, PANDIANSHIJIAN) VALUES (5, 77, :T)",
                    {{"T", QDateTime(server.date().addDays(-daysAgo), QTime(0, 0, 1))}});
        const QString refusal = kc->ZuiJinPanDian(danju);
        // Within the limit the text is empty and the document number comes back in danju.
        // Otherwise the refusal names the day of the count and its operator.
        if (qualifies) {
            QVERIFY(refusal.isEmpty());
            QCOMPARE(danju, qint64(5));
        } else {
            QCOMPARE(refusal, QStringLiteral("最近的盘点时间是 %1 操作员:王盘点\r\n超过时限，不能作为当前盘存数据上传医保!")
                                  .arg(server.date().addDays(-daysAgo).toString("yyyy-MM-dd")));
        }
    }

    // A count line reported, withdrawn and reported again: the selected report is withdrawn.
    void countLineReportAndWithdraw()
    {
        item(1003, QStringLiteral("棉签"), true);
        item(1004, QStringLiteral("纱布"), false); // initial stock not reported: not listed
        dm->Execute("INSERT INTO G_KC_P1 (PANDIANDANJUHAO, PANDIANSHIJIAN) VALUES (5, CURRENT_TIMESTAMP)");
        // The blanks around batch number, remark and trace code are deliberate: the message is
        // expected to carry all three trimmed.
        dm->Execute("INSERT INTO G_KC_P2 (MINGXIJILUSN, PANDIANDANJUHAO, MLSN, MC, DW, SL_SHIJI, CHANPINPIHAO, BEIZHUXINXI) "
                    "VALUES (51, 5, 1003, '棉签', '包', 40, ' L1 ', ' 盘点 ')");
        dm->Execute("INSERT INTO G_KC_P2 (MINGXIJILUSN, PANDIANDANJUHAO, MLSN, MC, DW, SL_SHIJI) VALUES (52, 5, 1004, '纱布', '卷', 3)");
        dm->Execute("INSERT INTO G_KC_P3 (MINGXIJILUSN, PANDIAN_MINGXIJILUSN, MLSN, ZHUISUMA) VALUES (1, 51, 1003, ' P1 ')");
        // The last argument picks the count document, so this list needs no dates. Of its two
        // lines just the one for item 1003 is offered.
        auto lines = [&] { return kc->ChaXun(TYiBaoJinXiaoCun::LieBiao::PanCun_3501_T1, QDate(), QDate(), 5); };
        auto reportedList = [&] { return kc->ChaXun(TYiBaoJinXiaoCun::LieBiao::PanCun_3501_T2, QDate(2000, 1, 1), QDate(2100, 1, 1)); };
        QCOMPARE(lines().rowCount(), 1);
        QCOMPARE(kc->ShangChuanPanCun(fb::DataSet(), 0),
                 QStringLiteral("请先提取当前库存信息,必须要品目初始库存已经上传医保，才能提取!"));
        // Kept so that the same row can be tried again after it has been reported.
        const fb::DataSet first = lines();
        QVERIFY(kc->ShangChuanPanCun(first, 0).isEmpty());
        const auto sent = gw->activeInventory("3501");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].info.find("manu_lotnum")->textForm(), QStringLiteral("L1"));
        QCOMPARE(sent[0].info.find("memo")->textForm(), QStringLiteral("盘点"));
        QCOMPARE(sent[0].info.find("inv_cnt")->toJson(), QStringLiteral("40.0"));
        QCOMPARE(sent[0].info.find("drugtracinfo")->toJson(), QStringLiteral("[{\"drug_trac_codg\":\"P1\"}]"));
        // A count line sends a 3501 alone, unlike the initial stock, which is followed by a linked
        // 3502.
        QCOMPARE(gw->callsOf("3502").size(), 0);
        QCOMPARE(lines().rowCount(), 0);
        // from the stale list: refused, nothing sent
        QCOMPARE(kc->ShangChuanPanCun(first, 0), QStringLiteral("当前药品盘存库存信息已经上传医保，不能重复上传盘存信息!"));
        QCOMPARE(gw->callsOf("3501").size(), 1);

        const fb::DataSet r1 = reportedList();
        QVERIFY(kc->CheHuiPanCun(r1, 0, &yes).isEmpty());
        // The line is listed again after the withdrawal and goes out a second time. From here r1
        // names the withdrawn log row and r2 the active one, so r1 is refused and r2 accepted.
        QVERIFY(kc->ShangChuanPanCun(lines(), 0).isEmpty());
        QCOMPARE(kc->CheHuiPanCun(r1, 0, &yes), QStringLiteral("当前盘存明细已经从医保撤回上传，不能重复撤回!"));
        const fb::DataSet r2 = reportedList();
        QCOMPARE(r2.rowCount(), 1);
        QVERIFY(kc->CheHuiPanCun(r2, 0, &yes).isEmpty());
        QCOMPARE(count("G_BA01_K3501", "SHIFOUCHEHUI AND PANDIAN_MINGXIJILUSN = 51 AND PANDIAN_DANJUHAO = 5"), 2);
        QCOMPARE(gw->activeInventory().size(), 0);
    }
};

// Runs with a core application and its event loop but no GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestYbjkJinXiaoCun)
#include "tst_ybjk_jinxiaocun.moc"
