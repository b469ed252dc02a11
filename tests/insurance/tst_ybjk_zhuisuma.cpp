// The two trace-code enquiries: the request each builder makes from its record (dates as whole
// days, texts as they stand) and the answers each parser reads or refuses.
#include "core/UIniCfgDataModule.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "insurance/gateway/UYBJK_HuNan_ZhuiSuMa.h"
#include "tests/support/FakeYiBaoGateway.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

using testsupport::FakeYiBaoGateway;

namespace {

// Passed to both builders, then expected back unchanged as inf_time.
const QString kInfTime = QStringLiteral("2026-12-17 09:00:00");
// The members every answer begins with, without the opening brace. The text ends in a comma so
// that the output member can follow directly; cases that leave output out must cut that comma with
// chopped(1) or the text is no longer JSON.
const QString kHead = QStringLiteral(
    "\"infcode\":0,\"inf_refmsgid\":\"R\",\"refmsg_time\":\"20261217090000000\",\"respond_time\":"
    "\"20261217090000000\",\"err_msg\":\"\",");

const char *const k3512Keys[] = {"fixmedinsCode", "medinsListCodg", "fixmedinsBchno", "medListCodg",
                                 "medinsListName", "drugTracCodg", "valiFlag", "opterId", "crterName", "crterId",
                                 "optinsNo"};
const char *const k3513Keys[] = {"fixmedinsCode", "medListCodg", "medinsListCodg", "medinsListName",
                                 "fixmedinsBchno", "mdtrtId", "mdtrtSetlType", "bkkpSn", "drugTracCodg", "psnNo",
                                 "psnCertType", "certno", "psnName", "memo", "trdnFlag", "updtTime", "opterName",
                                 "rid", "crteTime", "optTime", "opterId", "crterName", "crterId", "optinsNo"};

// One answer element with every key as "<key>-<n>"; `drop` leaves one out, `over` replaces
// members with raw JSON.
template <size_t N>
QString element(const char *const (&keys)[N], int n, const QString &drop = QString(),
                const QList<QPair<QString, QString>> &over = {})
{
    // A key named in drop is skipped before over is looked at, so drop wins if both name it. A key
    // that occurs in over but not in keys is ignored; nothing is added for it.
    QStringList parts;
    for (const char *k : keys) {
        const QString key = QString::fromLatin1(k);
        if (key == drop)
            continue;
        // The key is part of the value, so a parser that stores a member in the wrong field is
        // caught: valiFlag of element 2 reads "valiFlag-2".
        QString v = QStringLiteral("\"%1-%2\"").arg(key).arg(n);
        // Time members need a real time to be readable. n becomes the last digit of the seconds,
        // so n = 1 gives 05:06:01; n must stay within 0 to 9, because 10 would give the invalid
        // second 010.
        if (key.endsWith(QLatin1String("Time")))
            v = QStringLiteral("\"2026-03-04 05:06:0%1\"").arg(n);
        // The replacement goes in without added quotes, which lets a case pass a bare null as well
        // as a quoted text.
        for (const auto &o : over)
            if (o.first == key)
                v = o.second;
        parts << QStringLiteral("\"%1\":%2").arg(key, v);
    }
    return QStringLiteral("{") + parts.join(',') + QStringLiteral("}");
}

// The head of a refusal with the platform's message.
QString refusalHead(const QString &msg)
{
    // Works on a copy because replace changes the string in place. The message is inserted
    // unescaped, so it must hold no quote or backslash. The trailing comma of the head is kept.
    return QString(kHead)
        .replace("\"infcode\":0", "\"infcode\":-1")
        .replace("\"err_msg\":\"\"", "\"err_msg\":\"" + msg + "\"");
}

QString answerOf(const QString &output, const QString &head = kHead)
{
    // Both values go in with one arg call, so a percent sign in the head or the output is not
    // taken for another placeholder. The output is raw JSON and may be an array, an object or
    // null.
    return QStringLiteral("{%1\"output\":%2}").arg(head, output);
}

} // namespace

// Builders and parsers are called directly on a local THuNanYB. Requests are parsed back and
// compared as text, answers are put together by the helpers above, and each parser is judged by
// its return value, the head, the list and the error text together.
class TestYbjkZhuiSuMa : public QObject, protected testsupport::GatewayFixture {
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test runs init and cleanup around every data row, so each row gets a newly opened
        // gateway.
        openGateway();
    }
    void cleanup()
    {
        closeGateway();
    }

    void requests_data()
    {
        // Serves two purposes: it selects the record to build, and its first four characters are
        // the infno expected in the request.
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("data");
        QTest::newRow("3512: whole days, texts untrimmed, empty texts present")
            << "3512"
            << QStringLiteral("{\"fixmedins_code\":\"H1\",\"medins_list_codg\":\"1007\",\"fixmedins_bchno\":\"\","
                              "\"begndate\":\"2026-12-01\",\"enddate\":\"2026-12-17\",\"med_list_codg\":\" XA01 \","
                              "\"drug_trac_codg\":\"81234567890123456789\"}");
        QTest::newRow("3512: empty dates as the zero day")
            << "3512 zero"
            << QStringLiteral("{\"fixmedins_code\":\"\",\"medins_list_codg\":\"\",\"fixmedins_bchno\":\"\","
                              "\"begndate\":\"1899-12-30\",\"enddate\":\"1899-12-30\",\"med_list_codg\":\"\","
                              "\"drug_trac_codg\":\"\"}");
        // The quotes in the trace code must come out escaped while the Chinese characters stay as
        // they are.
        QTest::newRow("3513: visit id and certificate of full length")
            << "3513"
            << QStringLiteral("{\"fixmedins_code\":\"H1\",\"medins_list_codg\":\"\",\"fixmedins_bchno\":\"\","
                              "\"begndate\":\"2026-12-01\",\"enddate\":\"2026-12-17\",\"med_list_codg\":\"\","
                              "\"mdtrt_id\":\"4301000000000000000000000012\",\"psn_no\":\"\",\"psn_cert_type\":\"\","
                              "\"certno\":\"43010219800101123X\",\"psn_name\":\"\",\"drug_trac_codg\":\"\\\"引号\\\"\"}");
    }
    void requests()
    {
        QFETCH(QString, which);
        QFETCH(QString, data);
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QString text;
        if (which.startsWith("3512")) {
            _Rec_3512_In r;
            // Only the exact name fills the record; "3512 zero" also enters the outer branch but
            // skips this one.
            if (which == "3512") {
                r.fixmedins_code = "H1";
                r.medins_list_codg = "1007";
                r.begndate = QDate(2026, 12, 1);
                r.enddate = QDate(2026, 12, 17);
                // The blanks must survive: the builder does not trim, so a caller that wants
                // trimmed texts has to do it first.
                r.med_list_codg = " XA01 ";
                r.drug_trac_codg = "81234567890123456789";
            }
            text = yb.JSON_3512_InputMakeString(r, "M1", kInfTime);
        } else {
            _Rec_3513_In r;
            r.fixmedins_code = "H1";
            r.begndate = QDate(2026, 12, 1);
            r.enddate = QDate(2026, 12, 17);
            r.mdtrt_id = "4301000000000000000000000012";
            r.certno = "43010219800101123X";
            r.drug_trac_codg = QStringLiteral("\"引号\"");
            text = yb.JSON_3513_InputMakeString(r, "M1", kInfTime);
        }
        const auto json = TYbJson::parse(text);
        // QVERIFY leaves the function on failure, which protects the dereferences below.
        QVERIFY(json);
        QCOMPARE(json->find("infno")->textForm(), which.left(4));
        QCOMPARE(json->find("msgid")->textForm(), QStringLiteral("M1"));
        QCOMPARE(json->find("inf_time")->textForm(), kInfTime);
        QCOMPARE(json->find("insuplc_admdvs")->textForm(), TYiBaoJiXianBan::PeiZhi().YBJK_JIUYIDIYIBAOQUHUA);
        // The position counts from zero, so input has to be the eighteenth member; adding or
        // moving a head member before it breaks this check.
        QCOMPARE(json->members().at(17).first, QStringLiteral("input"));
        // Compared as whole text, so the order of the members counts, and an extra or omitted
        // empty member fails too.
        QCOMPARE(json->find("input")->toJson(), QStringLiteral("{\"data\":%1}").arg(data));
    }

    void answers3512_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("rows"); // -1: the caller's list untouched
        // A part the error text must contain; it is looked at only when ok is false, and an empty
        // value accepts any reason.
        QTest::addColumn<QString>("why");
        QTest::addColumn<int>("infcode");
        QTest::newRow("two codes in order")
            << answerOf("[" + element(k3512Keys, 1) + "," + element(k3512Keys, 2) + "]") << true << 2 << "" << 0;
        QTest::newRow("no codes empties the list") << answerOf("[]") << true << 0 << "" << 0;
        // True means the answer could be read, not that the platform accepted the enquiry. Callers
        // must look at head.infcode as well.
        QTest::newRow("refusal fills the head only")
            << answerOf("[]", refusalHead(QStringLiteral("机构不存在"))) << true << -1 << "" << -1;
        QTest::newRow("refusal without output") << "{" + refusalHead("x").chopped(1) + "}" << true << -1 << "" << -1;
        // Elements are appended as they are read, so the first one is already in the list when the
        // second fails. After false the list may be partly filled.
        QTest::newRow("missing valiFlag fails, rows before it stay")
            << answerOf("[" + element(k3512Keys, 1) + "," + element(k3512Keys, 2, "valiFlag") + "]") << false << 1
            << "解析的JSON文本中不存在名为 valiFlag 的节点" << 0;
        // The list is untouched here, so the check for an array comes before the list is emptied.
        QTest::newRow("output under data is not read")
            << answerOf("{\"data\":[]}") << false << -1 << "节点 output 不是JSON数组" << 0;
        // A missing output is an error only when infcode reports success; the refusal above
        // without output is accepted.
        QTest::newRow("output missing") << "{" + kHead.chopped(1) + "}" << false << -1
                                        << "解析的JSON文本中不存在名为 output 的节点" << 0;
        // Zero rows and not -1: output is an array, so the list has been emptied before its first
        // element is refused.
        QTest::newRow("element not an object") << answerOf("[\"x\"]") << false << 0 << "数组元素不是JSON对象" << 0;
        QTest::newRow("not JSON") << "<html>" << false << -1 << "" << 0;
    }
    void answers3512()
    {
        QFETCH(QString, answer);
        QFETCH(bool, ok);
        QFETCH(int, rows);
        QFETCH(QString, why);
        QFETCH(int, infcode);
        THuNanYB yb;
        _Rec_Output_Head head;
        // Three entries to start with make an untouched list (3) distinguishable from an emptied
        // one (0) and from each row count expected here.
        QList<_Rec_3512_Out> list{_Rec_3512_Out(), _Rec_3512_Out(), _Rec_3512_Out()};
        // A leftover text shows that success clears the error and does not merely leave it alone.
        QString error = "old";
        QCOMPARE(yb.JSON_3512_Output(answer, head, list, error), ok);
        QCOMPARE(list.size(), rows < 0 ? 3 : rows);
        if (ok) {
            QVERIFY(error.isEmpty());
            QCOMPARE(head.infcode, infcode);
        } else {
            QVERIFY(error.startsWith(QStringLiteral("【HIS】本地解析医保接口 3512 交易返回的JSON失败")));
            QVERIFY2(error.contains(why), qPrintable(error));
            // The raw answer closes the message, so the reason stands between the fixed opening
            // and the full text received.
            QVERIFY(error.endsWith(answer));
        }
        // Only the two-code row has elements to index. Fields are checked from both elements to
        // prove that the order is kept.
        if (ok && rows == 2) {
            QCOMPARE(list[0].fixmedinsBchno, QStringLiteral("fixmedinsBchno-1"));
            QCOMPARE(list[0].valiFlag, QStringLiteral("valiFlag-1"));
            QCOMPARE(list[1].drugTracCodg, QStringLiteral("drugTracCodg-2"));
            QCOMPARE(list[1].optinsNo, QStringLiteral("optinsNo-2"));
        }
        if (infcode != 0)
            QVERIFY(!head.err_msg.isEmpty());
    }

    // The three times of a sold code: a full time reads, anything else gives none.
    void answers3513Times_data()
    {
        QTest::addColumn<QString>("updt");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("full time") << "\"2026-03-04 05:06:07\"" << QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
        QTest::newRow("null") << "null" << QDateTime();
        QTest::newRow("NULL text") << "\"NULL\"" << QDateTime();
        QTest::newRow("empty") << "\"\"" << QDateTime();
        // A date without a time is not read as midnight; it gives no time at all.
        QTest::newRow("a bare date") << "\"2026-03-04\"" << QDateTime();
    }
    void answers3513Times()
    {
        QFETCH(QString, updt);
        QFETCH(QDateTime, expected);
        THuNanYB yb;
        _Rec_Output_Head head;
        QList<_Rec_3513_Out> list;
        QString error;
        // Only updtTime is replaced. The parser must return true in every row, so an unreadable
        // time never fails the answer, unlike a missing key.
        QVERIFY(yb.JSON_3513_Output(answerOf("[" + element(k3513Keys, 1, QString(), {{"updtTime", updt}}) + "]"),
                                    head, list, error));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].updtTime, expected);
        // The other two times keep the helper's value for n = 1, which shows that an unreadable
        // updtTime does not affect them.
        QCOMPARE(list[0].crteTime, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 1)));
        QCOMPARE(list[0].optTime, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 1)));
        QCOMPARE(list[0].mdtrtId, QStringLiteral("mdtrtId-1"));
        QCOMPARE(list[0].trdnFlag, QStringLiteral("trdnFlag-1"));
        QCOMPARE(list[0].optinsNo, QStringLiteral("optinsNo-1"));
    }

    void answers3513Refused()
    {
        THuNanYB yb;
        _Rec_Output_Head head;
        QList<_Rec_3513_Out> list;
        QString error;
        // One missing key is enough to refuse the answer, even though the other keys are all
        // there.
        const QString missing = answerOf("[" + element(k3513Keys, 1, "rid") + "]");
        QVERIFY(!yb.JSON_3513_Output(missing, head, list, error));
        QVERIFY(error.contains(QStringLiteral("不存在名为 rid 的节点")));
        QVERIFY(error.startsWith(QStringLiteral("【HIS】本地解析医保接口 3513 交易")));
        // A null output would not do for a success, but a refusal is settled by the head alone.
        // The error variable still holds the text of the failed call, so this also checks that it
        // is cleared.
        QVERIFY(yb.JSON_3513_Output(answerOf("null", refusalHead(QStringLiteral("无数据"))), head, list, error));
        QCOMPARE(head.infcode, -1);
        QCOMPARE(head.err_msg, QStringLiteral("无数据"));
        QVERIFY(error.isEmpty());
    }
};

// The generated main runs each private slot as a test, so a new case needs only a slot. The moc
// include must follow because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestYbjkZhuiSuMa)
#include "tst_ybjk_zhuisuma.moc"
