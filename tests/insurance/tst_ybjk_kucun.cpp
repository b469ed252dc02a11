// The inventory report messages (3501 to 3507): the request each builder makes from its
// record (member order, date forms, exact numbers, the trace-code array and its placeholder,
// the sale's trdn_flag), the head-only answers, and a report kept and withdrawn by the
// stand-in gateway.
#include "core/UIniCfgDataModule.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "insurance/gateway/UYBJK_HuNan_KuCun.h"
#include "tests/support/FakeYiBaoGateway.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

using testsupport::FakeYiBaoGateway;

namespace {

// Both times are fixed, so the expected requests can be written out as literal text. kInfTime is
// the sending time of the envelope, kT the business time within the records, with a one-digit hour
// and second to show the padding to 08:30:05.
const QString kInfTime = QStringLiteral("2026-12-17 09:00:00");
const QDateTime kT(QDate(2026, 12, 1), QTime(8, 30, 5));

// The case name picks the builder, and for 3501 and 3505 a word after the number picks the
// variant: "3501 codes" adds trace codes, "3505 unsettled" leaves out the settlement. Members that
// are not set keep their defaults, so the expected texts also fix how empty strings, dates and
// numbers are written.
QString requestOf(THuNanYB &yb, const QString &c)
{
    if (c.startsWith("3501")) {
        _Rec_3501_In r;
        r.med_list_codg = "XA01";
        r.fixmedins_hilist_id = "1001";
        // The quotation marks inside the name check that text is escaped when it enters the JSON.
        r.fixmedins_hilist_name = QStringLiteral("阿莫西林\"胶囊\"");
        r.rx_flag = "1";
        r.invdate = kT;
        // A whole number must still be written with one decimal, so "12" is expected as 12.0.
        r.inv_cnt = Decimal::of("12");
        r.fixmedins_bchno = "77";
        // The empty manufacture date must come out as 1899-12-30 and neither as null nor as an
        // empty string.
        r.expy_end = QDate(2026, 3, 31); // manu_date left empty
        // The codes are deliberately not in sorted order, so a builder that sorted them would be
        // noticed.
        const QStringList codes = c.endsWith("codes") ? QStringList{"Z2", "Z1"} : QStringList{};
        return yb.JSON_3501_InputMakeString(r, codes, "M", kInfTime);
    }
    if (c == "3502") {
        _Rec_3502_In r;
        r.med_list_codg = "XA01";
        r.inv_chg_type = "106";
        r.fixmedins_hilist_id = "1001";
        r.fixmedins_hilist_name = "N";
        r.fixmedins_bchno = "78";
        // Trailing zeros are to be dropped without changing the value: 12.3400 becomes 12.34.
        r.pric = Decimal::of("12.3400");
        r.cnt = Decimal::of("3");
        r.rx_flag = "0";
        r.inv_chg_time = kT;
        r.inv_chg_opter_name = QStringLiteral("张三");
        r.trdn_flag = "0";
        return yb.JSON_3502_InputMakeString(r, {"C1"}, "M", kInfTime);
    }
    if (c == "3503") {
        _Rec_3503_In r;
        r.med_list_codg = "XA01";
        r.fixmedins_bchno = "79";
        r.manu_date = QDate(2025, 1, 2);
        r.expy_end = QDate(2026, 3, 31);
        r.finl_trns_pric = Decimal::of("0.5");
        r.purc_retn_cnt = Decimal::of("100");
        r.purc_retn_stoin_time = kT;
        r.prod_geay_flag = "1";
        // The memo is itself JSON text. It has to arrive as an escaped string and not as a nested
        // object.
        r.memo = "{\"prod_purc_type\":\"9\"}";
        return yb.JSON_3503_InputMakeString(r, "M", kInfTime);
    }
    if (c == "3504") {
        _Rec_3504_In r;
        r.fixmedins_bchno = "79";
        // These dates are QDateTime, where 3503 takes QDate, so the same days are written with
        // 00:00:00 behind them.
        r.manu_date = QDateTime(QDate(2025, 1, 2), QTime(0, 0));
        r.expy_end = QDateTime(QDate(2026, 3, 31), QTime(0, 0));
        r.finl_trns_pric = Decimal::of("0.5");
        // A returned quantity is passed as a negative number, and the builder must keep the sign:
        // -3.0.
        r.purc_retn_cnt = Decimal::of("-3");
        r.purc_retn_stoin_time = kT;
        return yb.JSON_3504_InputMakeString(r, "M", kInfTime);
    }
    if (c.startsWith("3505")) {
        _Rec_3505_In r;
        r.fixmedins_bchno = "80";
        // The unsettled sale has a null string here, which is expected in the request as an empty
        // setl_id; the member itself stays.
        r.setl_id = c.contains("unsettled") ? QString() : QStringLiteral("S1");
        // The record says "0" in every 3505 case. When there are no trace codes the builder sends
        // "1" instead, so the record's own value shows just in the case with a code.
        r.trdn_flag = "0";
        r.finl_trns_pric = Decimal::of("1.25");
        r.sel_retn_cnt = Decimal::of("2");
        r.sel_retn_time = kT;
        r.MDTRT_SETL_TYPE = "1";
        const QStringList codes = c.endsWith("codes") ? QStringList{"T1"} : QStringList{};
        return yb.JSON_3505_InputMakeString(r, codes, "M", kInfTime);
    }
    if (c == "3506") {
        _Rec_3506_In r;
        r._no = "9";
        r.sel_retn_cnt = Decimal::of("-1");
        return yb.JSON_3506_InputMakeString(r, "M", kInfTime);
    }
    // Whatever matches no test above ends here as a 3507. A mistyped case name would be caught by
    // the comparison of infno.
    return yb.JSON_3507_InputMakeString("79", "3", "M", kInfTime);
}

} // namespace

class TestYbjkKuCun : public QObject, protected testsupport::GatewayFixture {
    Q_OBJECT

private slots:
    void init()
    {
        openGateway();
        // The timeout is set through a static call, so it outlives every THuNanYB object made in a
        // test. cleanup must put the default back, or the 5000 would carry over.
        THuNanYB::SheZhiChaoShiHaoMiao(5000);
    }
    void cleanup()
    {
        THuNanYB::SheZhiChaoShiHaoMiao(THuNanYB::DefaultTimeoutMs);
        closeGateway();
    }

    void requests_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("infno");
        QTest::addColumn<QString>("input");
        QTest::newRow("3501 without codes: zero manufacture date, placeholder code")
            << "3501" << "3501"
            << QStringLiteral("{\"invinfo\":{\"med_list_codg\":\"XA01\",\"fixmedins_hilist_id\":\"1001\","
                              "\"fixmedins_hilist_name\":\"阿莫西林\\\"胶囊\\\"\",\"rx_flag\":\"1\","
                              "\"invdate\":\"2026-12-01 08:30:05\",\"inv_cnt\":12.0,\"manu_lotnum\":\"\","
                              "\"fixmedins_bchno\":\"77\",\"manu_date\":\"1899-12-30\",\"expy_end\":\"2026-03-31\","
                              "\"memo\":\"\",\"drugtracinfo\":[{\"drug_trac_codg\":\"MTSY_99999\"}]}}");
        // Same record as the row above, so the two differ in drugtracinfo alone: given codes
        // replace the placeholder and are not added to it.
        QTest::newRow("3501 with two codes: in list order, no placeholder")
            << "3501 codes" << "3501"
            << QStringLiteral("{\"invinfo\":{\"med_list_codg\":\"XA01\",\"fixmedins_hilist_id\":\"1001\","
                              "\"fixmedins_hilist_name\":\"阿莫西林\\\"胶囊\\\"\",\"rx_flag\":\"1\","
                              "\"invdate\":\"2026-12-01 08:30:05\",\"inv_cnt\":12.0,\"manu_lotnum\":\"\","
                              "\"fixmedins_bchno\":\"77\",\"manu_date\":\"1899-12-30\",\"expy_end\":\"2026-03-31\","
                              "\"memo\":\"\",\"drugtracinfo\":[{\"drug_trac_codg\":\"Z2\"},{\"drug_trac_codg\":\"Z1\"}]}}");
        // The price was given as 12.3400 and the quantity as 3. The record's trdn_flag "0" is kept
        // here, as there is a trace code.
        QTest::newRow("3502: exact price without trailing zeros, one code")
            << "3502" << "3502"
            << QStringLiteral("{\"invinfo\":{\"med_list_codg\":\"XA01\",\"inv_chg_type\":\"106\","
                              "\"fixmedins_hilist_id\":\"1001\",\"fixmedins_hilist_name\":\"N\",\"fixmedins_bchno\":\"78\","
                              "\"pric\":12.34,\"cnt\":3.0,\"rx_flag\":\"0\",\"inv_chg_time\":\"2026-12-01 08:30:05\","
                              "\"inv_chg_opter_name\":\"张三\",\"memo\":\"\",\"trdn_flag\":\"0\","
                              "\"drugtracinfo\":[{\"drug_trac_codg\":\"C1\"}]}}");
        // This message has no drugtracinfo member, and the unset text members are sent as empty
        // strings, not left out.
        QTest::newRow("3503: product dates without time, memo as given")
            << "3503" << "3503"
            << QStringLiteral("{\"purcinfo\":{\"med_list_codg\":\"XA01\",\"fixmedins_hilist_id\":\"\","
                              "\"fixmedins_hilist_name\":\"\",\"dynt_no\":\"\",\"fixmedins_bchno\":\"79\",\"spler_name\":\"\","
                              "\"spler_pmtno\":\"\",\"manu_lotnum\":\"\",\"prodentp_name\":\"\",\"aprvno\":\"\","
                              "\"manu_date\":\"2025-01-02\",\"expy_end\":\"2026-03-31\",\"finl_trns_pric\":0.5,"
                              "\"purc_retn_cnt\":100.0,\"purc_invo_codg\":\"\",\"purc_invo_no\":\"\",\"rx_flag\":\"\","
                              "\"purc_retn_stoin_time\":\"2026-12-01 08:30:05\",\"purc_retn_opter_name\":\"\","
                              "\"prod_geay_flag\":\"1\",\"memo\":\"{\\\"prod_purc_type\\\":\\\"9\\\"}\"}}");
        QTest::newRow("3504: product dates with time, negative quantity")
            << "3504" << "3504"
            << QStringLiteral("{\"purcinfo\":{\"med_list_codg\":\"\",\"fixmedins_hilist_id\":\"\","
                              "\"fixmedins_hilist_name\":\"\",\"fixmedins_bchno\":\"79\",\"spler_name\":\"\","
                              "\"spler_pmtno\":\"\",\"manu_date\":\"2025-01-02 00:00:00\","
                              "\"expy_end\":\"2026-03-31 00:00:00\",\"finl_trns_pric\":0.5,\"purc_retn_cnt\":-3.0,"
                              "\"purc_invo_codg\":\"\",\"purc_invo_no\":\"\",\"rx_flag\":\"\","
                              "\"purc_retn_stoin_time\":\"2026-12-01 08:30:05\",\"purc_retn_opter_name\":\"\","
                              "\"memo\":\"\",\"medins_prod_purc_no\":\"\"}}");
        // One template serves the three sales: %1 is the settlement id, %2 the trdn_flag and %3
        // the content of the code array. The three values are passed in one arg() call, so
        // inserted text is not searched for further place marks.
        const QString sale = QStringLiteral(
            "{\"selinfo\":{\"med_list_codg\":\"\",\"fixmedins_hilist_id\":\"\",\"fixmedins_hilist_name\":\"\","
            "\"fixmedins_bchno\":\"80\",\"prsc_dr_cert_type\":\"\",\"prsc_dr_certno\":\"\",\"prsc_dr_name\":\"\","
            "\"phar_cert_type\":\"\",\"phar_certno\":\"\",\"phar_name\":\"\",\"phar_prac_cert_no\":\"\","
            "\"hi_feesetl_type\":\"\",\"setl_id\":\"%1\",\"mdtrt_sn\":\"\",\"psn_no\":\"\",\"psn_cert_type\":\"\","
            "\"certno\":\"\",\"psn_name\":\"\",\"manu_lotnum\":\"\",\"manu_date\":\"1899-12-30 00:00:00\","
            "\"expy_end\":\"1899-12-30 00:00:00\",\"rx_flag\":\"\",\"trdn_flag\":\"%2\",\"finl_trns_pric\":1.25,"
            "\"rxno\":\"\",\"rx_circ_flag\":\"\",\"rtal_docno\":\"\",\"stoout_no\":\"\",\"bchno\":\"\","
            "\"drug_prod_barc\":\"\",\"shelf_posi\":\"\",\"sel_retn_cnt\":2.0,"
            "\"sel_retn_time\":\"2026-12-01 08:30:05\",\"sel_retn_opter_name\":\"\",\"memo\":\"\","
            "\"MDTRT_SETL_TYPE\":\"1\",\"drugtracinfo\":[%3]}}");
        // The record holds "0", yet "1" is expected, because no trace codes were given.
        QTest::newRow("3505 without codes: trdn_flag 1 and the placeholder")
            << "3505" << "3505" << sale.arg("S1", "1", "{\"drug_trac_codg\":\"MTSY_99999\"}");
        QTest::newRow("3505 with a code: the record's trdn_flag")
            << "3505 codes" << "3505" << sale.arg("S1", "0", "{\"drug_trac_codg\":\"T1\"}");
        // There is no code here either, so trdn_flag is again "1". Compared with the first sale,
        // just the settlement id changes.
        QTest::newRow("3505 without settlement: empty settlement id")
            << "3505 unsettled" << "3505" << sale.arg("", "1", "{\"drug_trac_codg\":\"MTSY_99999\"}");
        // Nearly everything is left at its default, which fixes the written forms: an unset number
        // is 0.0 and an unset date has a time of 00:00:00. The member _no comes last.
        QTest::newRow("3506: all members, no trace codes")
            << "3506" << "3506"
            << QStringLiteral("{\"selinfo\":{\"med_list_codg\":\"\",\"fixmedins_hilist_id\":\"\","
                              "\"fixmedins_hilist_name\":\"\",\"fixmedins_bchno\":\"\",\"setl_id\":\"\",\"psn_no\":\"\","
                              "\"psn_cert_type\":\"\",\"certno\":\"\",\"psn_name\":\"\",\"manu_lotnum\":\"\","
                              "\"manu_date\":\"1899-12-30 00:00:00\",\"expy_end\":\"1899-12-30 00:00:00\","
                              "\"rx_flag\":\"\",\"trdn_flag\":\"\",\"finl_trns_pric\":0.0,\"sel_retn_cnt\":-1.0,"
                              "\"sel_retn_time\":\"1899-12-30 00:00:00\",\"sel_retn_opter_name\":\"\",\"memo\":\"\","
                              "\"medins_prod_sel_no\":\"\",\"_no\":\"9\"}}");
        QTest::newRow("3507: batch number and data type")
            << "3507" << "3507" << QStringLiteral("{\"data\":{\"fixmedins_bchno\":\"79\",\"inv_data_type\":\"3\"}}");
    }
    void requests()
    {
        QFETCH(QString, which);
        QFETCH(QString, infno);
        QFETCH(QString, input);
        THuNanYB yb;
        // The configuration is loaded before the request is built, because the envelope takes the
        // region code from it; the comparison below reads the same setting.
        yb.JiaZaiJieKouPeiZhi();
        const auto json = TYbJson::parse(requestOf(yb, which));
        QVERIFY(json);
        QCOMPARE(json->find("infno")->textForm(), infno);
        QCOMPARE(json->find("msgid")->textForm(), QStringLiteral("M"));
        QCOMPARE(json->find("inf_time")->textForm(), kInfTime);
        QCOMPARE(json->find("insuplc_admdvs")->textForm(), yb.PeiZhi().YBJK_JIUYIDIYIBAOQUHUA);
        // Positions start at 0, so input is the eighteenth member, with seventeen envelope members
        // before it. A member added to or dropped from the envelope would move it.
        QCOMPARE(json->members().at(17).first, QStringLiteral("input"));
        // The text is compared, not the values, so member order and number forms such as 12.0
        // against 12 count as well.
        QCOMPARE(json->find("input")->toJson(), input);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("infcode");
        QTest::addColumn<QString>("errorPart");
        // %1 is the infcode and %2 the error text; the rest of the head is the same for the
        // accepted and the refused answer.
        const QString head = QStringLiteral("{\"infcode\":%1,\"inf_refmsgid\":\"R1\",\"refmsg_time\":"
                                            "\"20261217090000123\",\"respond_time\":\"20261217090001123\","
                                            "\"err_msg\":\"%2\",\"output\":{}}");
        QTest::newRow("accepted") << head.arg("0", "") << true << 0 << "";
        // The reader returns true here as well: its result says that the answer could be read, not
        // that the report was accepted. A caller that tested the result alone would take this
        // refusal for a success.
        QTest::newRow("refused: read, the caller tests infcode") << head.arg("-1", QStringLiteral("批次重复")) << true
                                                                 << -1 << "";
        QTest::newRow("not JSON") << "<html>502</html>" << false << 0 << QStringLiteral("本地解析医保接口 3503");
        // This is valid JSON but not an object, so it must fail with the same message as text that
        // is no JSON.
        QTest::newRow("an array") << "[1]" << false << 0 << QStringLiteral("本地解析医保接口 3503");
    }
    void answers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, ok);
        QFETCH(int, infcode);
        QFETCH(QString, errorPart);
        THuNanYB yb;
        _Rec_Output_Head head;
        // The text starts filled, so the check for an empty one proves that a successful read
        // clears it.
        QString why = "stale";
        QCOMPARE(yb.JSON_3503_Output(answer, head, why), ok);
        if (ok) {
            QCOMPARE(head.infcode, infcode);
            QVERIFY(why.isEmpty());
        } else {
            QVERIFY2(why.contains(errorPart), qPrintable(why));
        }
    }

    // The stand-in keeps a purchase and its return under one batch and data type; 3507 takes
    // both back, and a second 3507 of the same batch is refused.
    void gatewayKeepsAndWithdraws()
    {
        gw->keepInventory();
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        // The call returns the platform's infcode when the answer was read. The values -99 for a
        // failed call and -98 for an unreadable answer keep such failures apart from the 0 and -1
        // expected below. One reader, that of 3507, serves for all the messages, since these
        // answers consist of the head alone.
        auto call = [&](const QString &request, QString &err) {
            QString answer;
            if (yb.Call_InterfaceService(request, answer, err) != 0)
                return -99;
            _Rec_Output_Head head;
            if (!yb.JSON_3507_Output(answer, head, err))
                return -98;
            return head.infcode;
        };
        QString err;
        _Rec_3503_In p;
        p.fixmedins_bchno = "500";
        QCOMPARE(call(yb.JSON_3503_InputMakeString(p, "M1", kInfTime), err), 0);
        _Rec_3504_In r;
        // The return uses the purchase's batch number, 500, on purpose, so that one withdrawal has
        // two reports to find.
        r.fixmedins_bchno = "500";
        QCOMPARE(call(yb.JSON_3504_InputMakeString(r, "M2", kInfTime), err), 0);
        _Rec_3502_In c;
        c.fixmedins_bchno = "501";
        QCOMPARE(call(yb.JSON_3502_InputMakeString(c, {}, "M3", kInfTime), err), 0);
        QCOMPARE(gw->activeInventory().size(), 3);

        gw->refuseInventory("3502");
        c.fixmedins_bchno = "502";
        QCOMPARE(call(yb.JSON_3502_InputMakeString(c, {}, "M4", kInfTime), err), -1);
        QCOMPARE(gw->activeInventory().size(), 3);

        // Batch 500 exists, but not under data type "2". Both values must match, so nothing is
        // withdrawn.
        QCOMPARE(call(yb.JSON_3507_InputMakeString("500", "2", "M5", kInfTime), err), -1); // wrong type
        QCOMPARE(call(yb.JSON_3507_InputMakeString("500", "3", "M6", kInfTime), err), 0);
        // Three reports less the two of batch 500 leave one, the stock change of batch 501.
        QCOMPARE(gw->activeInventory().size(), 1);
        QCOMPARE(gw->activeInventory().first().fixmedins_bchno, QStringLiteral("501"));
        QCOMPARE(call(yb.JSON_3507_InputMakeString("500", "3", "M7", kInfTime), err), -1);
        // Withdrawn reports stay in the full list, so it still holds three. The refused batch 502
        // was not added to it.
        QCOMPARE(gw->inventoryReports().size(), 3);
        QVERIFY(gw->violations().isEmpty());
    }
};

// No widgets are used here, so the test runs on a plain core application and needs no display.
QTEST_GUILESS_MAIN(TestYbjkKuCun)
#include "tst_ybjk_kucun.moc"
