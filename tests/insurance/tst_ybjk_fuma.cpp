// The catalogue query and code-matching messages: the request each builder makes from its
// record, the answers each parser reads or refuses, the pages of pending matchings 3301 reads
// from the clinic database, and a round trip of upload, platform record and revocation through
// the stand-in gateway.
#include "core/UIniCfgDataModule.h"
#include "data/UDataAccess.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "insurance/gateway/UYBJK_HuNan_FuMa.h"
#include "insurance/UYiBaoMuLuFuMa.h"
#include "tests/support/FakeYiBaoGateway.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

using testsupport::FakeYiBaoGateway;

namespace {

// Passed to each builder as its time argument, so a request built in a test does not depend on the
// clock.
const QString kInfTime = QStringLiteral("2026-12-17 09:00:00");

// Turns a case name from requests_data into the text of one request. Each branch sets just the
// fields its case is about; the others keep the record's defaults, and those unset dates are what
// the "zero date" expectations look at.
QString requestOf(THuNanYB &yb, const QString &c)
{
    const QDate d(2026, 12, 1);
    const QDateTime t(d, QTime(8, 30, 5));
    if (c == "1304") {
        _Rec_1304In r;
        r.med_list_codg = "XA01";
        // The quotes inside the name have to come out escaped. If they went in raw, the request
        // would stop being valid JSON and the parse in requests() would fail.
        r.drug_genname = QStringLiteral("阿莫西林\"胶囊\"");
        r.opt_begn_time = t;
        r.page_num = 1;
        r.page_size = 100;
        return yb.JSON_1304_InputMakeString(r, "M", "430105", kInfTime);
    }
    if (c == "1312 zero dates") {
        _Rec_1312In r;
        // Holds both LIKE wildcards and a single quote. The expected request carries the same
        // three characters, so the builder must neither escape nor strip them.
        r.hilist_name = "%_'";
        r.page_num = 2;
        r.page_size = 100;
        return yb.JSON_1312_InputMakeString(r, "M", "430105", kInfTime);
    }
    if (c == "1312 dates") {
        _Rec_1312In r;
        r.query_date = d;
        r.begndate = t;
        r.updt_time = t;
        r.page_num = 1;
        r.page_size = 100;
        return yb.JSON_1312_InputMakeString(r, "M", "430105", kInfTime);
    }
    if (c == "1317 zero dates") {
        _Rec_1317In r;
        r.fixmedins_code = "H1";
        r.page_num = 3;
        r.page_size = 1000;
        return yb.JSON_1317_InputMakeString(r, "M", "430105", kInfTime);
    }
    if (c == "1318") {
        _Rec_1318In r;
        r.hilist_code = "C1";
        // The value has a time of 08:30:05, but 1318 is expected to send the date alone. The same
        // value given to 1312 keeps its time, so the two builders cannot share one date format.
        r.begndate = t;
        r.page_num = 1;
        r.page_size = 100;
        return yb.JSON_1318_InputMakeString(r, "M", "430105", kInfTime);
    }
    if (c == "1319") {
        _Rec_1319In r;
        r.query_date = d;
        r.enddate = t;
        r.page_num = 1;
        r.page_size = 100;
        return yb.JSON_1319_InputMakeString(r, "M", "430105", kInfTime);
    }
    // Reached by any name not matched above, so a misspelt case name yields a 3302 request; the
    // infno comparison in requests() then shows the mistake. No institution or area is passed
    // here, because the builder takes both from the loaded configuration.
    return yb.JSON_3302_InputMakeString("1007", "101", "XA01", "M", kInfTime);
}

// A 1304 row with every member; `drop` leaves one out, `over` replaces members.
QString row1304(const QString &drop = QString(), const QList<QPair<QString, QString>> &over = {})
{
    // The order matters to the tests: "ver" comes last, so a row without it is complete up to its
    // final member.
    static const char *const keys[] = {
        "med_list_codg", "drug_prodname", "genname_codg", "drug_genname", "ethdrug_type", "chemname", "alis",
        "eng_name", "dosform", "each_dos", "used_frqu", "nat_drug_no", "used_mtd", "ing", "chrt", "defs", "tabo",
        "mnan", "stog", "drug_spec", "prcunt_type", "otc_flag", "pacmatl", "pacspec", "min_useunt", "min_salunt",
        "manl", "rute", "begndate", "enddate", "pham_type", "memo", "pac_cnt", "min_unt", "min_pac_cnt",
        "min_pacunt", "min_prepunt", "drug_expy", "efcc_atd", "min_prcunt", "wubi", "pinyin", "vali_flag", "rid",
        "crte_time", "updt_time", "crter_id", "crter_name", "crte_optins_no", "opter_id", "opter_name", "opt_time",
        "optins_no", "ver"};
    QStringList parts;
    for (const char *k : keys) {
        const QString key = QString::fromLatin1(k);
        // The member is left out altogether, which is a different case from sending it as null or
        // as empty text.
        if (key == drop)
            continue;
        QString v = QStringLiteral("\"%1-v\"").arg(key);
        if (key.endsWith("date") || key.endsWith("_time"))
            v = QStringLiteral("\"2026-03-04 05:06:07\"");
        // This member is read into an integer, so the usual "<key>-v" text would make an otherwise
        // good row fail.
        if (key == "min_pac_cnt")
            v = QStringLiteral("\"12\"");
        // Runs after the defaults, so a replacement wins over them. The replacement is raw JSON:
        // text must bring its own quotes, as in "\"NULL\"", and a key that is not in the list
        // above has no effect.
        for (const auto &o : over)
            if (o.first == key)
                v = o.second;
        // Giving both values to one arg() call fills the two places in a single pass, so a percent
        // sign inside a value is not taken for a placeholder.
        parts << QStringLiteral("\"%1\":%2").arg(key, v);
    }
    return QStringLiteral("{") + parts.join(',') + QStringLiteral("}");
}

// Wraps raw JSON as the data member of an answer. `head` goes directly in front of "output", so it
// has to end with its own comma; the default supplies just infcode, and 1317 answers pass kHead
// instead.
QString answerOf(const QString &data, const QString &head = QStringLiteral("\"infcode\":0,"))
{
    return QStringLiteral("{%1\"output\":{\"data\":%2}}").arg(head, data);
}

// A 1317 row; `updt` is the text of updt_time.
QString row1317(const QString &updt)
{
    QStringList parts;
    for (const char *k : {"fixmedins_code", "medins_list_codg", "medins_list_name", "insu_admdvs", "list_type",
                          "med_list_codg", "begndate", "enddate", "aprvno", "dosform", "exct_cont", "item_cont",
                          "prcunt", "spec", "pacspec", "memo", "vali_flag", "rid", "updt_time", "crter_id",
                          "crter_name", "crte_time", "crte_optins_no", "opter_id", "opter_name", "opt_time",
                          "optins_no", "poolarea_no"}) {
        const QString key = QString::fromLatin1(k);
        QString v = QStringLiteral("\"%1\"").arg(key);
        // Must be tested before the "_time" suffix below, which also matches this key and would
        // replace the caller's text with the fixed date and time.
        if (key == "updt_time")
            v = QStringLiteral("\"%1\"").arg(updt);
        else if (key == "enddate")
            v = QStringLiteral("null");
        else if (key.endsWith("date") || key.endsWith("_time"))
            v = QStringLiteral("\"2026-03-04 05:06:07\"");
        parts << QStringLiteral("\"%1\":%2").arg(key, v);
    }
    return QStringLiteral("{") + parts.join(',') + QStringLiteral("}");
}

// The longer head used for 1317 answers. The trailing comma is needed because answerOf() puts
// "output" straight after it.
const QString kHead = QStringLiteral(
    "\"infcode\":0,\"inf_refmsgid\":\"R\",\"refmsg_time\":\"20261217090000000\",\"respond_time\":"
    "\"20261217090000000\",\"err_msg\":\"\",");

} // namespace

class TestYbjkFuMa : public QObject, protected testsupport::GatewayFixture {
    Q_OBJECT

    // Items 1001 .. 1000+n, each matched and pending; `withdrawn` and `uploaded` items are
    // matched too but not pending.
    void pendingItems(int n, const QList<int> &withdrawn = {}, const QList<int> &uploaded = {})
    {
        // The two lists hold the index i, not the item number: withdrawn {3} locks item 1003. The
        // national code is built from i as well, so item 1005 is matched to XA5.
        for (int i = 1; i <= n; ++i) {
            const qint64 mlsn = 1000 + i;
            // The blanks around the name and the specification are deliberate. pendingPages()
            // expects them gone from the request, which shows that the builder trims what it
            // reads.
            testsupport::execute(*dm, QStringLiteral("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, JX, SCDWDZ, PZWH, ISLOCKED) "
                                       "VALUES (:M, '西药', :MC, ' 0.25g*24 ', '盒', '胶囊', '某药厂', '国药准字H1', :L)"),
                        {{"M", mlsn}, {"MC", QStringLiteral(" 品目%1 ").arg(i)}, {"L", withdrawn.contains(i)}});
            // Each item gets this second row whatever its state, so an item left out of an upload
            // is left out because of its flags and not because its matching is absent.
            testsupport::execute(*dm, QStringLiteral("INSERT INTO G_3MMX_A3 (MLSN, GUOJIA_FUMA, LIST_TYPE_VALUE, "
                                       "YBJK_FUMA_SHIFOUSHANGCHUAN) VALUES (:M, :G, ' 101 ', :U)"),
                        {{"M", mlsn}, {"G", QStringLiteral("XA%1").arg(i)}, {"U", uploaded.contains(i)}});
        }
    }

private slots:
    // Qt Test calls this before every data row, not just once per slot, so pendingItems() can
    // insert the same item numbers again for each row of pendingPages().
    void init()
    {
        openGateway();
        THuNanYB::SheZhiChaoShiHaoMiao(5000);
    }
    void cleanup()
    {
        // The timeout is static in THuNanYB and outlives the objects made in a test, so it has to
        // be put back by hand. Qt Test also calls cleanup() after a failed test.
        THuNanYB::SheZhiChaoShiHaoMiao(THuNanYB::DefaultTimeoutMs);
        closeGateway();
    }

    // `data` is compared as exact text, so member order counts, and so does the difference between
    // a number and text: page_num is sent without quotes.
    void requests_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("infno");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("data");
        // Two unset times in one record are written differently: opt_end_time becomes empty text,
        // while updt_time becomes 1899-12-30 00:00:00.
        QTest::newRow("1304: empty operation end sent empty, zero update time written")
            << "1304" << "1304" << "430105"
            << QStringLiteral("{\"med_list_codg\":\"XA01\",\"genname_codg\":\"\",\"drug_genname\":\"阿莫西林\\\"胶囊\\\"\","
                              "\"drug_prodname\":\"\",\"tcmherb_name\":\"\",\"cpnd_flag\":\"\",\"vali_flag\":\"\",\"rid\":\"\","
                              "\"ver\":\"\",\"opt_begn_time\":\"2026-12-01 08:30:05\",\"opt_end_time\":\"\","
                              "\"updt_time\":\"1899-12-30 00:00:00\",\"page_num\":1,\"page_size\":100}");
        QTest::newRow("1312: zero query and begin dates empty, text as typed")
            << "1312 zero dates" << "1312" << "430105"
            << QStringLiteral("{\"query_date\":\"\",\"hilist_code\":\"\",\"insu_admdvs\":\"\",\"begndate\":\"\","
                              "\"hilist_name\":\"%_'\",\"wubi\":\"\",\"pinyin\":\"\",\"med_chrgitm_type\":\"\","
                              "\"chrgitm_lv\":\"\",\"lmt_used_flag\":\"\",\"list_type\":\"\",\"med_use_flag\":\"\","
                              "\"matn_used_flag\":\"\",\"hilist_use_type\":\"\",\"lmt_cpnd_type\":\"\",\"vali_flag\":\"\","
                              "\"updt_time\":\"1899-12-30 00:00:00\",\"page_num\":2,\"page_size\":100}");
        // One request mixes two forms: query_date is a date alone, while begndate and updt_time
        // carry the time of day.
        QTest::newRow("1312: dates in their forms")
            << "1312 dates" << "1312" << "430105"
            << QStringLiteral("{\"query_date\":\"2026-12-01\",\"hilist_code\":\"\",\"insu_admdvs\":\"\",\"begndate\":"
                              "\"2026-12-01 08:30:05\",\"hilist_name\":\"\",\"wubi\":\"\",\"pinyin\":\"\",\"med_chrgitm_type\":\"\","
                              "\"chrgitm_lv\":\"\",\"lmt_used_flag\":\"\",\"list_type\":\"\",\"med_use_flag\":\"\","
                              "\"matn_used_flag\":\"\",\"hilist_use_type\":\"\",\"lmt_cpnd_type\":\"\",\"vali_flag\":\"\","
                              "\"updt_time\":\"2026-12-01 08:30:05\",\"page_num\":1,\"page_size\":100}");
        // 1317 differs from 1312 here: an unset query_date is written as 1899-12-30 instead of
        // empty text, and updt_time has no time part. An unset begndate is still sent empty.
        QTest::newRow("1317: query and update dates always written")
            << "1317 zero dates" << "1317" << "430105"
            << QStringLiteral("{\"query_date\":\"1899-12-30\",\"fixmedins_code\":\"H1\",\"medins_list_codg\":\"\","
                              "\"medins_list_name\":\"\",\"insu_admdvs\":\"\",\"list_type\":\"\",\"med_list_codg\":\"\","
                              "\"begndate\":\"\",\"vali_flag\":\"\",\"updt_time\":\"1899-12-30\",\"page_num\":3,"
                              "\"page_size\":1000}");
        QTest::newRow("1318: begin date and zero update time as dates")
            << "1318" << "1318" << "430105"
            << QStringLiteral("{\"query_date\":\"\",\"hilist_code\":\"C1\",\"hilist_lmtpric_type\":\"\","
                              "\"overlmt_dspo_way\":\"\",\"insu_admdvs\":\"\",\"begndate\":\"2026-12-01\",\"enddate\":\"\","
                              "\"vali_flag\":\"\",\"rid\":\"\",\"tabname\":\"\",\"poolarea_no\":\"\",\"updt_time\":"
                              "\"1899-12-30\",\"page_num\":1,\"page_size\":100}");
        QTest::newRow("1319: query date like 1318")
            << "1319" << "1319" << "430105"
            << QStringLiteral("{\"query_date\":\"2026-12-01\",\"hilist_code\":\"\",\"selfpay_prop_psn_type\":\"\","
                              "\"selfpay_prop_type\":\"\",\"insu_admdvs\":\"\",\"begndate\":\"\",\"enddate\":\"2026-12-01\","
                              "\"vali_flag\":\"\",\"rid\":\"\",\"tabname\":\"\",\"poolarea_no\":\"\",\"updt_time\":"
                              "\"1899-12-30\",\"page_num\":1,\"page_size\":100}");
        // requestOf() passes only the item, the list type and the code, so the institution number
        // and the area in the result must come from the configuration loaded in requests().
        QTest::newRow("3302: the configured institution, own area")
            << "3302" << "3302" << "430105"
            << QStringLiteral("{\"fixmedins_code\":\"H43010500001\",\"fixmedins_hilist_id\":\"1007\",\"list_type\":"
                              "\"101\",\"med_list_codg\":\"XA01\"}");
    }
    void requests()
    {
        QFETCH(QString, which);
        QFETCH(QString, infno);
        QFETCH(QString, area);
        QFETCH(QString, data);
        THuNanYB yb;
        // The configuration has to be loaded before a request is built; the 3302 case takes its
        // institution code and area from it.
        yb.JiaZaiJieKouPeiZhi();
        const auto json = TYbJson::parse(requestOf(yb, which));
        QVERIFY(json);
        QCOMPARE(json->find("infno")->textForm(), infno);
        QCOMPARE(json->find("insuplc_admdvs")->textForm(), area);
        // Fixes the envelope's layout: "input" must be the eighteenth member, after seventeen
        // others. Adding or dropping a member ahead of it fails here for every message.
        QCOMPARE(json->members().at(17).first, QStringLiteral("input"));
        // Writes the parsed tree out again and compares the whole text, so an extra, missing or
        // reordered member under "data" is caught as well as a wrong value.
        QCOMPARE(json->find("input")->toJson(), QStringLiteral("{\"data\":%1}").arg(data));
    }

    // `rows` is the length of the list after the call. It tells apart an answer that never reaches
    // the list (-1), one that empties it and then fails (0), and one that fails after some rows
    // were added.
    void queryAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("rows"); // -1: the caller's list untouched
        QTest::addColumn<QString>("why");
        QTest::newRow("two rows") << answerOf("[" + row1304() + "," + row1304() + "]") << true << 2 << "";
        // An answer without data counts as read and does not clear the list. A caller that reuses
        // a list would still hold its old rows, so it has to clear the list itself.
        QTest::newRow("data null leaves the list") << answerOf("null") << true << -1 << "";
        QTest::newRow("data as text NULL leaves the list") << answerOf("\"NULL\"") << true << -1 << "";
        // The reason given is the missing output node and not the platform's refusal. The
        // platform's own message still reaches the user, because the error ends with the whole
        // answer.
        QTest::newRow("refusal without output fails naming output")
            << QStringLiteral("{\"infcode\":-1,\"err_msg\":\"查询条件有误\"}") << false << -1
            << QStringLiteral("解析的JSON文本中不存在名为 output 的节点");
        QTest::newRow("not JSON") << QStringLiteral("<html>") << false << -1 << QStringLiteral("无法识别的JSON格式数据");
        QTest::newRow("an array is not an answer") << QStringLiteral("[1]") << false << -1
                                                   << QStringLiteral("无法识别的JSON格式数据");
        // The list is emptied before the first row is read, and a row that fails is not added, so
        // the three rows put in beforehand become 0.
        QTest::newRow("min_pac_cnt missing") << answerOf("[" + row1304("min_pac_cnt") + "]") << false << 0
                                             << QStringLiteral("min_pac_cnt");
        QTest::newRow("min_pac_cnt empty") << answerOf("[" + row1304(QString(), {{"min_pac_cnt", "\"\""}}) + "]")
                                           << false << 0 << QStringLiteral("min_pac_cnt");
        // 30 February fails the whole answer. `why` is empty here, and since any text contains the
        // empty string, the wording of the error is not pinned down for this row.
        QTest::newRow("an impossible creation date")
            << answerOf("[" + row1304(QString(), {{"crte_time", "\"2026-02-30\""}}) + "]") << false << 0 << "";
        // The second row lacks its last member. The first row is already in the list and stays
        // there, so a false result does not mean that the list is empty.
        QTest::newRow("rows before a bad one stay")
            << answerOf("[" + row1304() + "," + row1304("ver") + "]") << false << 1 << QStringLiteral("ver");
    }
    void queryAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, ok);
        QFETCH(int, rows);
        QFETCH(QString, why);
        THuNanYB yb;
        _Rec_Output_Head head;
        // A value that none of the answers carries, so finding 0 after a successful call proves
        // that the parser wrote the head.
        head.infcode = 7;
        // Three blank rows, a length that no answer here produces, so an untouched list (3) cannot
        // be mistaken for one that was emptied or filled with 0, 1 or 2 rows.
        QList<_Rec_1304Out_listitem> list{_Rec_1304Out_listitem(), _Rec_1304Out_listitem(), _Rec_1304Out_listitem()};
        QString error;
        QCOMPARE(yb.JSON_1304_OutputToRec(answer, head, list, error), ok);
        QCOMPARE(list.size(), rows < 0 ? 3 : rows);
        if (ok) {
            QVERIFY(error.isEmpty());
            QCOMPARE(head.infcode, 0);
        } else {
            QVERIFY(error.startsWith(QStringLiteral("【HIS】本地解析医保接口 1304 交易返回的JSON失败")));
            QVERIFY2(error.contains(why), qPrintable(error));
            QVERIFY(error.endsWith(answer)); // the whole answer, with the platform's err_msg
        }
    }

    void rowValues()
    {
        THuNanYB yb;
        _Rec_Output_Head head;
        QString error;
        QList<_Rec_1304Out_listitem> l1304;
        // Dates that are the text NULL, a bare year or a year and month are accepted and read as
        // invalid dates. This is milder than the impossible date in queryAnswers_data(), which
        // fails the answer.
        QVERIFY2(yb.JSON_1304_OutputToRec(
                     answerOf("[" + row1304(QString(), {{"enddate", "\"NULL\""}, {"begndate", "\"2026\""},
                                                        {"opt_time", "\"2026-05\""}}) + "]"),
                     head, l1304, error),
                 qPrintable(error));
        QCOMPARE(l1304[0].memo, QStringLiteral("memo-v"));
        QCOMPARE(l1304[0].pac_cnt, QStringLiteral("pac_cnt-v"));
        QCOMPARE(l1304[0].min_pac_cnt, 12);
        QVERIFY(!l1304[0].enddate.isValid());
        QVERIFY(!l1304[0].begndate.isValid());
        QVERIFY(!l1304[0].opt_time.isValid());
        // The row sends 2026-03-04 05:06:07 and the field keeps the date part.
        QCOMPARE(l1304[0].crte_time, QDate(2026, 3, 4));
        QCOMPARE(l1304[0].ver, QStringLiteral("ver-v"));

        // 1317: an update time of a date alone reads as none, the full form exactly
        QList<_Rec_1317Out_item> l1317;
        // Both forms of updt_time go into one answer, so a date without a time gives an invalid
        // value in its own row and does not stop the next row from being read.
        QVERIFY2(yb.JSON_1317_OutputToRec(answerOf("[" + row1317("2026-03-04") + "," + row1317("2026-03-04 05:06:07")
                                                       + "]",
                                                   kHead),
                                          head, l1317, error),
                 qPrintable(error));
        QCOMPARE(l1317.size(), 2);
        QVERIFY(!l1317[0].updt_time.isValid());
        QCOMPARE(l1317[1].updt_time, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        QVERIFY(!l1317[1].enddate.isValid());
        // a refusal of 1317 fills the head only
        l1317.clear();
        // The result is true although the platform refused: it says that the answer could be read,
        // not that the request was granted. Callers must look at head.infcode as well.
        QVERIFY(yb.JSON_1317_OutputToRec(
            QStringLiteral("{\"infcode\":-1,\"inf_refmsgid\":\"\",\"refmsg_time\":\"\",\"respond_time\":\"\","
                           "\"err_msg\":\"无权限\",\"output\":null}"),
            head, l1317, error));
        QCOMPARE(head.infcode, -1);
        QCOMPARE(head.err_msg, QStringLiteral("无权限"));
        QVERIFY(l1317.isEmpty());

        // 1318 and 1319 read their amount exactly; text that is no number fails
        const QString r1318 = QStringLiteral(
            "{\"hilist_code\":\"C1\",\"hilist_lmtpric_type\":\"1\",\"overlmt_dspo_way\":\"2\",\"insu_admdvs\":\"430105\","
            "\"begndate\":\"2026-01-01\",\"enddate\":\"2099-12-31\",\"hilist_pric_uplmt_amt\":%1,\"vali_flag\":\"1\","
            "\"rid\":\"r\",\"updt_time\":\"2026-01-01\",\"crter_id\":\"\",\"crter_name\":\"\",\"crte_time\":\"2026-01-01\","
            "\"crte_optins_no\":\"\",\"opter_id\":\"\",\"opter_name\":\"\",\"opt_time\":\"2026-01-01\",\"optins_no\":\"\","
            "\"tabname\":\"t\",\"poolarea_no\":\"430105\"}");
        QList<_Rec_1318Out_listitem> l1318;
        QVERIFY2(yb.JSON_1318_OutputToRec(answerOf("[" + r1318.arg("12.345") + "]"), head, l1318, error),
                 qPrintable(error));
        // Compared as text, so an amount that picked up extra digits while being read would show.
        QCOMPARE(l1318[0].hilist_pric_uplmt_amt.toString(), QStringLiteral("12.345"));
        QCOMPARE(l1318[0].enddate, QDate(2099, 12, 31));
        QVERIFY(!yb.JSON_1318_OutputToRec(answerOf("[" + r1318.arg("\"abc\"") + "]"), head, l1318, error));
        QVERIFY(error.contains("hilist_pric_uplmt_amt"));
        // The 1319 row is made from the 1318 one by renaming the members that differ. The %1 is
        // still in place after the replacements, so arg() can fill in the proportion.
        QString r1319 = r1318;
        r1319.replace("\"hilist_lmtpric_type\":\"1\",\"overlmt_dspo_way\":\"2\"",
                      "\"selfpay_prop_psn_type\":\"1\",\"selfpay_prop_type\":\"2\"")
            .replace("hilist_pric_uplmt_amt", "selfpay_prop");
        QList<_Rec_1319Out_listitem> l1319;
        QVERIFY2(yb.JSON_1319_OutputToRec(answerOf("[" + r1319.arg("0.1") + "]"), head, l1319, error),
                 qPrintable(error));
        QCOMPARE(l1319[0].selfpay_prop.toString(), QStringLiteral("0.1"));
        QCOMPARE(l1319[0].selfpay_prop_type, QStringLiteral("2"));
    }

    void pendingPages_data()
    {
        QTest::addColumn<qint64>("mlsn");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("first"); // item number of the first element; 0: none
        QTest::addColumn<int>("count");
        // 96 matched items: 1003 withdrawn and 1010 uploaded, so 94 pending
        QTest::newRow("page 1 holds 90 in item order") << qint64(0) << 1 << 1001 << 90;
        QTest::newRow("page 2 holds the rest") << qint64(0) << 2 << 1093 << 4;
        // A page past the end still gives a complete request with an empty data array, unlike page
        // 0 below, which gives no text at all.
        QTest::newRow("page 3 is empty") << qint64(0) << 3 << 0 << 0;
        QTest::newRow("one pending item") << qint64(1005) << 1 << 1005 << 1;
        // Asking for one item by number does not get round the pending check: the withdrawn item
        // gives an empty array.
        QTest::newRow("a withdrawn item is not sent") << qint64(1003) << 1 << 0 << 0;
        QTest::newRow("an uploaded item is not sent") << qint64(1010) << 1 << 0 << 0;
        // -1 marks the case in which the builder returns empty text, so there is nothing to parse.
        QTest::newRow("page 0 sends nothing") << qint64(0) << 0 << -1 << 0;
    }
    void pendingPages()
    {
        QFETCH(qint64, mlsn);
        QFETCH(int, page);
        QFETCH(int, first);
        QFETCH(int, count);
        pendingItems(96, {3}, {10});
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        // Starts with a number that is not an item, so the size check fails if the builder appends
        // to the caller's list instead of replacing its contents. This holds for page 0 too, where
        // the list must end up empty.
        QList<qint64> sent{42};
        const QString text = yb.JSON_3301_InputMakeString(mlsn, page, sent, "M", "2026-12-17", "2099-12-31", kInfTime);
        QCOMPARE(sent.size(), count);
        if (first < 0) {
            QVERIFY(text.isEmpty());
            return;
        }
        const auto json = TYbJson::parse(text);
        QVERIFY(json);
        QCOMPARE(json->find("insuplc_admdvs")->textForm(), QStringLiteral("430105"));
        const TYbJson *data = json->find("input")->find("data");
        QVERIFY(data->isArray());
        QCOMPARE(data->size(), count);
        if (count == 0)
            return;
        QCOMPARE(sent.first(), qint64(first));
        // the items sent are the elements, in order, and none is withdrawn or uploaded
        for (int i = 0; i < count; ++i) {
            // The caller learns from `sent` which items went out, so its order has to match the
            // elements one for one.
            QCOMPARE(data->elements()[i].find("fixmedins_hilist_id")->textForm(), QString::number(sent[i]));
            QVERIFY(sent[i] != 1003 && sent[i] != 1010);
        }
        const TYbJson &e = data->elements().first();
        QStringList keys;
        for (const auto &m : e.members())
            keys << m.first;
        // Members are listed in the order they were written, so this checks the order of the
        // sixteen names as well as their presence.
        QCOMPARE(keys, QStringList({"fixmedins_hilist_id", "fixmedins_hilist_name", "list_type", "med_list_codg",
                                    "begndate", "enddate", "aprvno", "dosform", "exct_cont", "item_cont", "prcunt",
                                    "spec", "pacspec", "memo", "scdz", "prdr_name"}));
        // first - 1000 gives back the index used in pendingItems(): for page 2, 1093 gives 品目93.
        // The stored name has a blank on either side.
        QCOMPARE(e.find("fixmedins_hilist_name")->textForm(), QStringLiteral("品目%1").arg(first - 1000));
        QCOMPARE(e.find("list_type")->textForm(), QStringLiteral("101")); // trimmed
        QCOMPARE(e.find("spec")->textForm(), QStringLiteral("0.25g*24"));
        // Both dates are the ones passed to the builder; pendingItems() stores no dates.
        QCOMPARE(e.find("begndate")->textForm(), QStringLiteral("2026-12-17"));
        QCOMPARE(e.find("enddate")->textForm(), QStringLiteral("2099-12-31"));
        QCOMPARE(e.find("prdr_name")->textForm(), QStringLiteral("某药厂"));
    }

    void categoryRules_data()
    {
        QTest::addColumn<QString>("dalei");
        QTest::addColumn<QString>("listType");
        QTest::addColumn<int>("refusal"); // 0 allowed, 1 the drug text, 2 the herb text
        QTest::newRow("western drug as western drug") << QStringLiteral("西药") << "101" << 0;
        QTest::newRow("western drug as herbal pieces") << QStringLiteral("西药") << "102" << 1;
        // The blanks around the category must be ignored both when the rule is chosen and when the
        // category is quoted in a refusal.
        QTest::newRow("patent drug as ethnic drug") << QStringLiteral(" 成药 ") << "104" << 0;
        QTest::newRow("patent drug as service") << QStringLiteral("成药") << "201" << 1;
        QTest::newRow("herb as granules") << QStringLiteral("草药") << "106" << 0;
        QTest::newRow("herb as western drug") << QStringLiteral("草药") << "101" << 2;
        QTest::newRow("consumable as anything") << QStringLiteral("卫材") << "101" << 0;
        // A list type named by none of the other cases, showing that this category is let through
        // without its type being checked against a list.
        QTest::newRow("service as anything") << QStringLiteral("诊疗") << "999" << 0;
    }
    void categoryRules()
    {
        QFETCH(QString, dalei);
        QFETCH(QString, listType);
        QFETCH(int, refusal);
        // Called on the class without an object. The answer is the refusal text itself, and empty
        // text means the pairing is allowed.
        const QString text = TYiBaoMuLuFuMa::LeiBieJianCha(QStringLiteral("某品"), dalei, listType);
        if (refusal == 0)
            QVERIFY(text.isEmpty());
        else
            QCOMPARE(text, QStringLiteral("当前项目 [某品] 大类别是 [%1],其对照的医保目录类别只能是%2,不能对应其他的医保目录类别!")
                               .arg(dalei.trimmed(), refusal == 1 ? QStringLiteral("西药中成药或自制剂或民族药")
                                                                  : QStringLiteral("草药、颗粒或自制剂或民族药")));
    }

    // Upload, read back over pages and revoke through the stand-in gateway.
    void roundTrip()
    {
        pendingItems(5);
        gw->keepMatchings();
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        // A function and not a fixed value, so each request below asks for a message number of its
        // own, based on the database server's time.
        auto msgid = [&] { return yb.Create_msgid(false, dataaccess::serverNow(*dm)); };
        QList<qint64> sent;
        QString answer, error;
        _Rec_Output_Head head;
        QCOMPARE(yb.Call_InterfaceService(
                     yb.JSON_3301_InputMakeString(0, 1, sent, msgid(), "2026-12-17", "2099-12-31", kInfTime), answer,
                     error),
                 0);
        QVERIFY2(yb.JSON_3301_Output(answer, head, error), qPrintable(error));
        QCOMPARE(head.infcode, 0);
        QCOMPARE(gw->matchings().size(), 5);

        // the platform's record read in pages of 2: 2 + 2 + 1
        QList<_Rec_1317Out_item> all;
        // A page with fewer than 2 rows ends the loop: five records come as 2, 2 and 1. With an
        // even number of records, one more, empty page would end it. A failed check returns from
        // the test, so an error cannot keep the loop running.
        for (int page = 1;; ++page) {
            _Rec_1317In in;
            in.fixmedins_code = "H43010500001";
            in.page_num = page;
            in.page_size = 2;
            QList<_Rec_1317Out_item> rows;
            QCOMPARE(yb.Call_InterfaceService(yb.JSON_1317_InputMakeString(in, msgid(), "430105", kInfTime), answer,
                                              error),
                     0);
            QVERIFY2(yb.JSON_1317_OutputToRec(answer, head, rows, error), qPrintable(error));
            all += rows;
            if (rows.size() < 2)
                break;
        }
        QCOMPARE(all.size(), 5);
        // The platform's record gives back the clinic's item number as text, and the rows arrive
        // in item order, so the fifth is 1005 with the code XA5 from pendingItems().
        QCOMPARE(all[4].medins_list_codg, QStringLiteral("1005"));
        QCOMPARE(all[4].med_list_codg, QStringLiteral("XA5"));

        gw->refuseMatching("1002");
        // The refused revocation still returns 0 from the call and true from the parser; the -1 in
        // the head is the one sign that nothing was revoked.
        QCOMPARE(yb.Call_InterfaceService(yb.JSON_3302_InputMakeString("1002", "101", "XA2", msgid(), kInfTime),
                                          answer, error),
                 0);
        QVERIFY(yb.JSON_3302_Output(answer, head, error));
        QCOMPARE(head.infcode, -1);
        QCOMPARE(yb.Call_InterfaceService(yb.JSON_3302_InputMakeString("1001", "101", "XA1", msgid(), kInfTime),
                                          answer, error),
                 0);
        QVERIFY(yb.JSON_3302_Output(answer, head, error));
        QCOMPARE(head.infcode, 0);
        // Five were uploaded and one was revoked. A count of 4 also shows that the refused item
        // 1002 is still on record.
        QCOMPARE(gw->matchings().size(), 4);
        // Checked at the end so that it covers the upload, the paged reading and both revocations;
        // the collected texts become the failure message.
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
    }
};

// Supplies main() and the application object. The .moc file has to be included after the class
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestYbjkFuMa)
#include "tst_ybjk_fuma.moc"
#include "tests/support/AppFixture.h"
