// The insurance envelope without a network: our JSON writer and reader, the gateway
// signature, the request head and its SM2 signature, the answer-head and value readers,
// masking, the file-transfer requests, the constant and list getters, the row secrets.
#include "core/UIniCfgDataModule.h"
#include "insurance/UGlobal_CnSM234.h"
#include "insurance/gateway/UYBJK_HangMiWen.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "tests/support/FakeYiBaoGateway.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Fills the shared interface configuration that THuNanYB reads when it builds a request. The
// values come back in the expected heads and file requests below, so a change here changes those
// tests.
void setConfig()
{
    _Rec_JieKouPeiZhi &c = TYiBaoJiXianBan::PeiZhi();
    // Starts from a blank record, which also removes the SM2 keys that headSignedWithSm2 puts into
    // the shared configuration.
    c = _Rec_JieKouPeiZhi();
    c.YBJK_JIGOUBIANMA = QStringLiteral("H43010500001");
    c.YBJK_DINGDIANJIGOUMINGCHENG = QStringLiteral("青禾中医门诊部");
    c.YBJK_JIUYIDIYIBAOQUHUA = QStringLiteral("430105");
    c.YBJK_JIESHOUFANGXITONGDAIMA = QStringLiteral("HSA");
    c.YBJK_JIEKOUBANBENHAO = QStringLiteral("V1.0");
    c.YBJK_YIBAOJINGBANRENBIANHAO = QStringLiteral("OP001");
    c.YBJK_YIBAOJINGBANRENXINGMING = QStringLiteral("张经办");
}

// Lists member names in the order they will be written, so a test can compare the order as well as
// the set.
QStringList namesOf(const TYbJson &o)
{
    QStringList n;
    for (const auto &m : o.members())
        n.append(m.first);
    return n;
}

} // namespace

// Covers the parts of an exchange that need no server: building the head and body, signing them,
// and taking an answer apart again. Most expectations are fixed texts, because the receiving side
// depends on exact member order, number format and signed text. The configuration, the sign-in
// number and the dictionary cache are static and shared by all interface objects, so init resets
// them before each test and a test may change them freely.
class TestYbjkEnvelope : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        setConfig();
        // headOrderAndEmptyValues sets this number; left in place it would add sign_no to the
        // signed text of a later test.
        TYiBaoJiXianBan::DangQian_sign_no().clear();
        // constantsAndLists expects to start with an empty cache and fills it itself.
        TYiBaoJiXianBan::ZiDianHuanCun().clear();
    }

    void jsonWriter_data()
    {
        QTest::addColumn<TYbJson>("value");
        QTest::addColumn<QString>("text");
        auto s = [](const char *t) { return TYbJson::string(QString::fromUtf8(t)); };
        QTest::newRow("quote and backslash") << s("a\"b\\c") << QStringLiteral("\"a\\\"b\\\\c\"");
        QTest::newRow("five named controls") << s("1\n2\t3\r4\b5\f") << QStringLiteral("\"1\\n2\\t3\\r4\\b5\\f\"");
        // The vertical tab, 0x0B, has no short form in JSON and is written as a code like the
        // others. The hexadecimal letters are capitals.
        QTest::newRow("other controls as u00XX") << TYbJson::string(QString(QChar(0x01)) + QChar(0x1F) + QChar(0x0B))
                                                 << QStringLiteral("\"\\u0001\\u001F\\u000B\"");
        QTest::newRow("Chinese unchanged") << s("张三·医保") << QStringLiteral("\"张三·医保\"");
        // JSON allows a slash to be escaped but does not require it; the writer leaves it alone
        // and the reader accepts both forms.
        QTest::newRow("slash unchanged") << s("a/b") << QStringLiteral("\"a/b\"");
        QTest::newRow("empty string") << s("") << QStringLiteral("\"\"");
        QTest::newRow("integer") << TYbJson::integer(-128) << QStringLiteral("-128");
        // A whole amount keeps one decimal, so it can be told from an integer: 35 and 35.00 both
        // become 35.0, while other trailing zeros go, as in 12.50 to 12.5.
        QTest::newRow("whole decimal") << TYbJson::fromDecimal(Decimal::of("35")) << QStringLiteral("35.0");
        QTest::newRow("whole with zeros") << TYbJson::fromDecimal(Decimal::of("35.00")) << QStringLiteral("35.0");
        QTest::newRow("fraction") << TYbJson::fromDecimal(Decimal::of("12.50")) << QStringLiteral("12.5");
        QTest::newRow("tenth") << TYbJson::fromDecimal(Decimal::of("0.1")) << QStringLiteral("0.1");
        QTest::newRow("zero") << TYbJson::fromDecimal(Decimal()) << QStringLiteral("0.0");
        QTest::newRow("negative") << TYbJson::fromDecimal(Decimal::of("-3.25")) << QStringLiteral("-3.25");
        // The last size written out in full. 0.0000015 already becomes 1.5E-6, with no plus sign
        // or padding in the exponent.
        QTest::newRow("smallest positional") << TYbJson::fromDecimal(Decimal::of("0.00001")) << QStringLiteral("0.00001");
        QTest::newRow("tiny") << TYbJson::fromDecimal(Decimal::of("0.0000001")) << QStringLiteral("1E-7");
        QTest::newRow("tiny with digits") << TYbJson::fromDecimal(Decimal::of("0.0000015")) << QStringLiteral("1.5E-6");
        // Fifteen digits before the point are still written out in full, in contrast to the 1E18
        // of the next row.
        QTest::newRow("fifteen digits") << TYbJson::fromDecimal(Decimal::of("123456789012345")) << QStringLiteral("123456789012345.0");
        QTest::newRow("huge decimal") << TYbJson::fromDecimal(Decimal::of("1000000000000000000")) << QStringLiteral("1E18");
        QTest::newRow("double whole") << TYbJson::fromDouble(100) << QStringLiteral("100.0");
        QTest::newRow("double tenth") << TYbJson::fromDouble(0.1) << QStringLiteral("0.1");
        // In binary the sum is 0.30000000000000004. Rounding to fifteen significant digits removes
        // the noise before the text is made.
        QTest::newRow("double sum noise") << TYbJson::fromDouble(0.1 + 0.2) << QStringLiteral("0.3");
        QTest::newRow("double huge") << TYbJson::fromDouble(1e20) << QStringLiteral("1E20");
        QTest::newRow("double tiny") << TYbJson::fromDouble(1e-7) << QStringLiteral("1E-7");
        // The eighteen digits are cut to fifteen, so ...345678 is rounded up to ...346 and the
        // rest is carried by the exponent.
        QTest::newRow("double rounded to 15") << TYbJson::fromDouble(123456789012345678.0)
                                              << QStringLiteral("1.23456789012346E17");
        QTest::newRow("double negative") << TYbJson::fromDouble(-12.5) << QStringLiteral("-12.5");
        TYbJson o = TYbJson::object();
        // The names are deliberately out of alphabetical order, and null and false must be written
        // as bare words.
        o.add("z", "1").add("a", TYbJson::integer(2)).add("m", TYbJson::null()).add("b", TYbJson::boolean(false));
        QTest::newRow("members keep order") << o << QStringLiteral("{\"z\":\"1\",\"a\":2,\"m\":null,\"b\":false}");
        TYbJson a = TYbJson::array();
        a.append(TYbJson::object()).append(TYbJson::array());
        QTest::newRow("empty containers") << a << QStringLiteral("[{},[]]");
    }
    void jsonWriter()
    {
        QFETCH(TYbJson, value);
        QFETCH(QString, text);
        QCOMPARE(value.toJson(), text);
        // every text we write is valid JSON, and reads back the same
        TYbJson wrapped = TYbJson::array();
        // QJsonDocument is used as an independent judge and expects an array or object at the top,
        // so a single string or number is wrapped first.
        wrapped.append(value);
        QJsonParseError err;
        QJsonDocument::fromJson(wrapped.toUtf8(), &err);
        QCOMPARE(err.error, QJsonParseError::NoError);
        const auto back = TYbJson::parse(text);
        QVERIFY(back);
        // Comparing the texts shows that reading does not reformat numbers: 1E-7 stays 1E-7.
        QCOMPARE(back->toJson(), text);
    }

    void jsonReader_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("textForm");
        // Amounts keep the digits that were received; turning 12.50 into a number and back would
        // lose the zero.
        QTest::newRow("number keeps its text") << "12.50" << true << "12.50";
        QTest::newRow("exponent number") << "-1.5E-7" << true << "-1.5E-7";
        QTest::newRow("escapes and surrogates") << "\"a\\u00e9\\ud83d\\ude00\\/\\n\"" << true << QStringLiteral("aé😀/\n");
        // Blanks around a value are allowed. The text form of null is the word itself, which the
        // nullable readers below recognise.
        QTest::newRow("null") << " null " << true << "null";
        QTest::newRow("trailing comma") << "{\"a\":1,}" << false << "";
        QTest::newRow("leading zero") << "012" << false << "";
        // A real line break inside a string is not valid JSON; it has to arrive escaped.
        QTest::newRow("raw control in string") << QStringLiteral("\"a\nb\"") << false << "";
        QTest::newRow("text after value") << "{} x" << false << "";
        QTest::newRow("html") << "<html>" << false << "";
        // The brackets match, so the text is refused for its depth alone. The limit keeps a
        // hostile or broken answer from exhausting the stack.
        QTest::newRow("too deep") << QString(300, u'[') + QString(300, u']') << false << "";
    }
    void jsonReader()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, textForm);
        QString error;
        const auto v = TYbJson::parse(text, &error);
        QCOMPARE(bool(v), ok);
        if (ok)
            QCOMPARE(v->textForm(), textForm);
        else
            QVERIFY(!error.isEmpty());
    }

    void urlJoin_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        // Blanks are trimmed, and exactly one slash ends up before the transaction number whether
        // or not the configured address has its own.
        QTest::newRow("blanks and slash") << "  https://gw.example:8443/hsa/  " << "https://gw.example:8443/hsa/1101";
        QTest::newRow("no slash") << "https://gw.example:8443/hsa" << "https://gw.example:8443/hsa/1101";
        QTest::newRow("host only") << "https://gw.example" << "https://gw.example/1101";
    }
    void urlJoin()
    {
        QFETCH(QString, base);
        QFETCH(QString, url);
        QCOMPARE(THuNanYB::JieKouDiZhi(base, QStringLiteral("1101")), url);
    }

    void gatewaySignature_data()
    {
        QTest::addColumn<QString>("ak");
        QTest::addColumn<QString>("sk");
        QTest::addColumn<QString>("infno");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QString>("timestamp");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("signature");
        // Seven milliseconds must appear as 007 at the end of the timestamp. Dropping the zeros
        // would give a shorter number, and with it another signed text and signature.
        QTest::newRow("just after midnight")
            << "AK123" << "SK456" << "1101" << "1.0.0"
            << QDateTime(QDate(2025, 1, 2), QTime(0, 0, 0, 7), Qt::UTC) << "1735776000007"
            << "_api_access_key=AK123&_api_name=1101&_api_timestamp=1735776000007&_api_version=1.0.0"
            << "u7lQETY5e548SBuBw7jwHL3sbVA=";
        // Keys outside ASCII fix the encoding: both the text and the key must be taken as UTF-8,
        // including a character that needs a surrogate pair.
        QTest::newRow("non-ASCII keys")
            << QStringLiteral("访问键") << QStringLiteral("密钥😀") << "9001" << "2.1"
            << QDateTime(QDate(2024, 1, 5), QTime(1, 30, 15, 123), Qt::UTC) << "1704418215123"
            << QStringLiteral("_api_access_key=访问键&_api_name=9001&_api_timestamp=1704418215123&_api_version=2.1")
            << "e/yhdWPv/tnf0ocMqPxbNskPW8I=";
    }
    void gatewaySignature()
    {
        QFETCH(QString, ak);
        QFETCH(QString, sk);
        QFETCH(QString, infno);
        QFETCH(QString, version);
        QFETCH(QDateTime, instant);
        QFETCH(QString, timestamp);
        QFETCH(QString, text);
        QFETCH(QString, signature);
        // The steps build on each other, timestamp, text, signature, headers, and are checked in
        // that order so the first failure points to the step that changed.
        QCOMPARE(THuNanYB::HuoQuHaoMiaoShiJianChuo(instant), timestamp);
        QCOMPARE(THuNanYB::WangGuanQianMingWenBen(ak, infno, version, timestamp), text);
        QCOMPARE(THuNanYB::WangGuanQianMing(ak, sk, infno, version, timestamp), signature);
        // The fake gateway computes the signature on its own. Holding both to the same fixed value
        // keeps the two from agreeing on a wrong result.
        QCOMPARE(testsupport::FakeYiBaoGateway::signature(ak, sk, infno, version, timestamp), signature);
        const auto headers = THuNanYB::WangGuanQingQiuTou(ak, sk, infno, version, timestamp);
        QCOMPARE(headers.size(), 5);
        QCOMPARE(headers[0].first, QByteArray("_api_name"));
        // The timestamp sent must be the very one that was signed.
        QCOMPARE(headers[2].second, timestamp.toUtf8());
        QCOMPARE(headers[4].second, signature.toUtf8());
    }

    void timestampIsThirteenDigitsAfterLocalMidnight()
    {
        // One, two and three digits of milliseconds, right after midnight, where all other parts
        // of the time are zero.
        for (int ms : {0, 7, 99, 100}) {
            // No time zone is given, so this is local time; the timestamp must still count from
            // the UTC epoch.
            const QDateTime t(QDate(2025, 3, 9), QTime(0, 0, 0, ms));
            const QString ts = THuNanYB::HuoQuHaoMiaoShiJianChuo(t);
            QCOMPARE(ts.size(), 13);
            QCOMPARE(ts, QString::number(t.toMSecsSinceEpoch()));
        }
        QVERIFY(THuNanYB::HuoQuHaoMiaoShiJianChuo(QDateTime(QDate(2025, 3, 9), QTime(9, 30, 15, 7))).endsWith("007"));
    }

    void headOrderAndEmptyValues()
    {
        THuNanYB yb;
        TYiBaoJiXianBan::DangQian_sign_no() = QStringLiteral("SIGN-77");
        const TYbJson h = yb.GouZaoBaoWenTou("1201", "MSG1", QString(), "2025-01-02 03:04:05");
        // Seventeen members in a fixed order. insuplc_admdvs was passed as an empty value and
        // still has its place.
        QCOMPARE(namesOf(h), (QStringList{"infno", "msgid", "mdtrtarea_admvs", "insuplc_admdvs", "recer_sys_code",
                                          "dev_no", "dev_safe_info", "cainfo", "signtype", "infver", "opter_type",
                                          "opter", "opter_name", "inf_time", "fixmedins_code", "fixmedins_name",
                                          "sign_no"}));
        // Empty values are written as empty strings, never as null or left out.
        for (const auto &m : h.members())
            QVERIFY2(m.second.isString(), qPrintable(m.first));
        QVERIFY(h.toJson().contains("\"mdtrtarea_admvs\":\"430105\",\"insuplc_admdvs\":\"\",\"recer_sys_code\":\"HSA\""));
        // Without a valid SM2 setup the head says SM3 and carries no signature in cainfo.
        QCOMPARE(h.find("signtype")->textForm(), QStringLiteral("SM3"));
        QCOMPARE(h.find("opter_type")->textForm(), QStringLiteral("1"));
        QCOMPARE(h.find("sign_no")->textForm(), QStringLiteral("SIGN-77"));
        QCOMPARE(h.find("cainfo")->textForm(), QString());
    }

    void headSignedWithSm2()
    {
        QString priv, pub;
        QVERIFY(SM2_ShengChengMiYaoDui(priv, pub));
        // A reference to the shared configuration, so the keys set here are seen by the interface
        // object created afterwards.
        _Rec_JieKouPeiZhi &c = TYiBaoJiXianBan::PeiZhi();
        c.YBJK_SM2_VALID = true;
        c.YBJK_SM2_PRIVATEKEY_HEX = priv;
        c.YBJK_SM2_PUBLICKEY_HEX = pub;
        c.YBJK_SM2_USERID = QStringLiteral("H43010500001");
        THuNanYB yb;
        TYbJson h = yb.GouZaoBaoWenTou("1201", "MSG1", QString(), "2025-01-02 03:04:05");
        QCOMPARE(h.find("signtype")->textForm(), QStringLiteral("SM2"));
        const QString sig = h.find("cainfo")->textForm();
        // SM2 signatures consist of two 32-byte numbers. Exactly 64 bytes means they are sent side
        // by side, without the DER wrapping that many libraries produce.
        QCOMPARE(QByteArray::fromBase64(sig.toLatin1()).size(), 64);
        // the head was signed while signtype still said SM3
        h.set("signtype", TYbJson::string("SM3"));
        // The head now contains its signature in cainfo, yet the text rebuilt from it verifies:
        // cainfo is not part of the signed text.
        const QString text = TYiBaoJiXianBan::BaoWenTouQianMingWenBen(h, false);
        QVERIFY(SM2_YanQian(c.YBJK_SM2_USERID, text.toUtf8(), pub, sig));
        // The user id goes into the SM2 digest, so the right key with a different id must fail.
        QVERIFY(!SM2_YanQian(QStringLiteral("other"), text.toUtf8(), pub, sig));

        // a key that does not sign leaves an empty signature, which the transport refuses
        QString priv2, pub2;
        QVERIFY(SM2_ShengChengMiYaoDui(priv2, pub2));
        // The private key now belongs to another pair than the public key.
        c.YBJK_SM2_PUBLICKEY_HEX = pub2;
        const TYbJson bad = yb.GouZaoBaoWenTou("1201", "MSG2", QString(), "2025-01-02 03:04:05");
        // signtype still says SM2. Falling back to SM3 would let an unsigned message look like a
        // regular one.
        QCOMPARE(bad.find("signtype")->textForm(), QStringLiteral("SM2"));
        QCOMPARE(bad.find("cainfo")->textForm(), QString());
    }

    void signedTextLeavesOutEmptyValues()
    {
        THuNanYB yb;
        const TYbJson h = yb.GouZaoBaoWenTou("1201", "MSG1", QString(), "2025-01-02 03:04:05");
        QStringList names;
        // The signed text is made of name=value pairs joined by ampersands; only the names are
        // kept here.
        for (const QString &pair : TYiBaoJiXianBan::BaoWenTouQianMingWenBen(h, false).split(u'&'))
            names.append(pair.section(u'=', 0, 0));
        // Names are sorted, not in head order. Twelve of the seventeen remain: the two device
        // members, insuplc_admdvs, cainfo and sign_no are empty in this head.
        QCOMPARE(names, (QStringList{"fixmedins_code", "fixmedins_name", "inf_time", "infno", "infver",
                                     "mdtrtarea_admvs", "msgid", "opter", "opter_name", "opter_type",
                                     "recer_sys_code", "signtype"}));
        // With true, empty values are kept as well. The text starts at dev_no although cainfo
        // would sort before it, so cainfo is left out in this form too.
        QVERIFY(TYiBaoJiXianBan::BaoWenTouQianMingWenBen(h, true).startsWith("dev_no=&dev_safe_info=&fixmedins_code="));
    }

    void sm2SignAndVerify()
    {
        QString priv, pub;
        QVERIFY(SM2_ShengChengMiYaoDui(priv, pub));
        // 32 bytes in hexadecimal. The public key has 130 digits: the two-digit mark of an
        // uncompressed point and two coordinates of 64 digits each.
        QCOMPARE(priv.size(), 64);
        QCOMPARE(pub.size(), 130);
        // The Chinese character makes sure that the signature works on UTF-8 bytes.
        const QByteArray msg = QStringLiteral("infno=1101&msgid=甲").toUtf8();
        QString sig, error;
        QVERIFY(SM2_QianMing(QString(), msg, priv, pub, sig, &error));
        QVERIFY(SM2_YanQian(QString(), msg, pub, sig));
        // Signing without a user id is the same as signing with the default one; both sides must
        // apply that rule.
        QVERIFY(SM2_YanQian(QString::fromLatin1(SM2_DefaultUserId), msg, pub, sig));
        QVERIFY(!SM2_YanQian(QString(), msg + "x", pub, sig));
        // signatures are randomised, both verify
        QString sig2;
        // The public key is also accepted without its two leading digits.
        QVERIFY(SM2_QianMing(QString(), msg, priv, pub.mid(2), sig2));
        QVERIFY(sig2 != sig);
        QVERIFY(SM2_YanQian(QString(), msg, pub, sig2));
    }

    void sm2KeyCheck()
    {
        QString priv, pub, priv2, pub2;
        QVERIFY(SM2_ShengChengMiYaoDui(priv, pub));
        QVERIFY(SM2_ShengChengMiYaoDui(priv2, pub2));
        QVERIFY(TYiBaoJiXianBan::_SM2_KeysMatched(priv, pub));
        // Lower-case digits and a public key without the leading mark still count as the same
        // pair.
        QVERIFY(TYiBaoJiXianBan::_SM2_KeysMatched(priv.toLower(), pub.mid(2)));
        QVERIFY(!TYiBaoJiXianBan::_SM2_KeysMatched(priv, pub2));
        QVERIFY(!TYiBaoJiXianBan::_SM2_KeysMatched(priv, QString()));
        // Text that is not hexadecimal is answered with no match, not with an exception, so the
        // check can be used directly on what a user typed.
        QVERIFY(!TYiBaoJiXianBan::_SM2_KeysMatched("zz", pub));
        QString sig, error;
        // Signing checks the pair as well. It returns no signature and gives a reason, which is
        // how the mismatched head in headSignedWithSm2 gets its empty cainfo.
        QVERIFY(!SM2_QianMing(QString(), "m", priv, pub2, sig, &error));
        QVERIFY(sig.isEmpty());
        QVERIFY(!error.isEmpty());
    }

    void answerHead_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("infcode");
        QTest::addColumn<QDateTime>("respond");
        // For a failing row this is a fragment the error text must contain; accepted rows leave it
        // empty.
        QTest::addColumn<QString>("why");
        // Everything after infcode. The two places are filled with the response time and the error
        // message.
        const QString tail = ",\"inf_refmsgid\":\"R1\",\"refmsg_time\":\"20240105093015123\",\"respond_time\":\"%1\",\"err_msg\":\"%2\",\"output\":{}}";
        // infcode is inserted as raw JSON, so a row can make it a number, a quoted text, null or a
        // boolean.
        auto answer = [&](const QString &infcode, const QString &respond = "20240105093015123",
                          const QString &err = "") { return "{\"infcode\":" + infcode + tail.arg(respond, err); };
        const QDateTime t(QDate(2024, 1, 5), QTime(9, 30, 15, 123));
        QTest::newRow("accepted") << answer("0") << true << 0 << t << "";
        // A business refusal is still a readable answer: parsing succeeds and the caller finds the
        // -1 in infcode.
        QTest::newRow("refused") << answer("-1", "20240105093015123", "无效") << true << -1 << t << "";
        QTest::newRow("infcode as text") << answer("\"0\"") << true << 0 << t << "";
        // A time that does not have seventeen characters is taken as absent and the answer is
        // still accepted. The two failing time rows below have seventeen characters and wrong
        // content, and that is an error.
        QTest::newRow("19-character time reads as no date") << answer("0", "2024-01-05 09:30:15") << true << 0
                                                              << QDateTime() << "";
        QTest::newRow("empty time") << answer("0", "") << true << 0 << QDateTime() << "";
        QTest::newRow("impossible date") << answer("0", "20241305093015123") << false << 0 << QDateTime() << "20241305093015123";
        QTest::newRow("letters in time") << answer("0", "2024010509301512x") << false << 0 << QDateTime() << "2024010509301512x";
        // The infcode decides whether a transaction went through, so null, a word or a boolean
        // must not quietly turn into 0.
        QTest::newRow("infcode null") << answer("null") << false << 0 << QDateTime() << "infcode";
        QTest::newRow("infcode mistyped") << answer("\"abc\"") << false << 0 << QDateTime() << "infcode";
        QTest::newRow("infcode boolean") << answer("true") << false << 0 << QDateTime() << "infcode";
        // The members of the head are required even when they have nothing to say; an empty
        // err_msg is fine, a missing one is not.
        QTest::newRow("err_msg missing")
            << "{\"infcode\":0,\"inf_refmsgid\":\"R1\",\"refmsg_time\":\"\",\"respond_time\":\"\",\"output\":{}}" << false << 0
            << QDateTime() << QStringLiteral("解析的JSON文本中不存在名为 err_msg 的节点");
        QTest::newRow("not JSON") << "<html>" << false << 0 << QDateTime() << QStringLiteral("无法识别的JSON格式数据");
        // Valid JSON, but the head can only be read from an object.
        QTest::newRow("an array") << "[1]" << false << 0 << QDateTime() << QStringLiteral("不是对象");
    }
    void answerHead()
    {
        QFETCH(QString, answer);
        QFETCH(bool, ok);
        QFETCH(int, infcode);
        QFETCH(QDateTime, respond);
        QFETCH(QString, why);
        THuNanYB yb;
        _Rec_Output_Head head;
        // A mark to show that a failed parse leaves the caller's head as it was.
        head.err_msg = QStringLiteral("untouched");
        QString error;
        const auto json = yb.JieXiBaoWenTou("1201", answer, error, head);
        QCOMPARE(bool(json), ok);
        if (ok) {
            QVERIFY(error.isEmpty());
            QCOMPARE(head.infcode, infcode);
            QCOMPARE(head.respond_time, respond);
            QCOMPARE(head.inf_refmsgid, QStringLiteral("R1"));
        } else {
            // The message has three parts: the transaction number, the reason, and the complete
            // answer at the end, so support can see what was received.
            QVERIFY(error.startsWith(QStringLiteral("【HIS】本地解析医保接口 1201 交易返回的JSON失败，错误信息是:\r\n")));
            QVERIFY2(error.contains(why), qPrintable(error));
            QVERIFY(error.endsWith(QStringLiteral("医保接口返回的源JSON如下:\r\n") + answer));
            QCOMPARE(head.err_msg, QStringLiteral("untouched"));
        }
    }

    void nullableReaders()
    {
        using B = TYiBaoJiXianBan;
        QCOMPARE(B::_GetNullableDoubleNodeVal("null", Decimal()), Decimal());
        // Blanks around the number are ignored, and the comparison is by value, so 12.50 equals
        // 12.5.
        QCOMPARE(B::_GetNullableDoubleNodeVal("  12.50 ", Decimal()), Decimal::of("12.5"));
        QCOMPARE(B::_GetNullableDoubleNodeVal("", Decimal::of("3")), Decimal::of("3"));
        // The word null is recognised in any mixture of capitals and after blanks. The default is
        // returned only for empty text or null.
        QCOMPARE(B::_GetNullableDoubleNodeVal(" NuLL", Decimal::of("3")), Decimal::of("3"));
        // Exponents are read exactly: 1.5E-2 is 0.015, with no detour through a binary fraction.
        QCOMPARE(B::_GetNullableDoubleNodeVal("1.5E-2", Decimal()), Decimal::of("0.015"));
        QCOMPARE(B::_GetNullableDoubleNodeVal("2E3", Decimal()), Decimal::of("2000"));
        // Anything else that is not a number throws. Returning the default would turn an
        // unreadable amount into a believable one.
        QVERIFY_THROWS_EXCEPTION(TYbJsonError, B::_GetNullableDoubleNodeVal("12,5", Decimal()));
        QCOMPARE(B::_GetNullableIntegerNodeVal(" 7 ", 0), 7);
        QCOMPARE(B::_GetNullableIntegerNodeVal("NULL", 4), 4);
        // A fraction is refused, not cut to 7.
        QVERIFY_THROWS_EXCEPTION(TYbJsonError, B::_GetNullableIntegerNodeVal("7.5", 0));
        QCOMPARE(B::_GetNullableDateTimeNodeVal("2024-01-05 09:30:15", QDateTime()),
                 QDateTime(QDate(2024, 1, 5), QTime(9, 30, 15)));
        // A date without a time is not enough for the date-time reader and gives the default,
        // while the date reader below takes the first part of a longer text.
        QCOMPARE(B::_GetNullableDateTimeNodeVal("2024-01-05", QDateTime()), QDateTime());
        QCOMPARE(B::_GetNullableDateNodeVal("2024-01-05 09:30:15", QDate()), QDate(2024, 1, 5));
        QCOMPARE(B::_GetNullableDateNodeVal("null", QDate(2000, 1, 1)), QDate(2000, 1, 1));
        // The wrong shape gives an empty date; the right shape with a day that does not exist, as
        // in the next line, throws.
        QCOMPARE(B::_StrToDate_1("2024-1-5"), QDate());
        QVERIFY_THROWS_EXCEPTION(TYbJsonError, B::_StrToDate_1("2024-02-30"));
        // An invalid time is written as day zero of the Delphi and OLE date types, so the member
        // always holds a well-formed time.
        QCOMPARE(B::_DateTimeToStr_1(QDateTime()), QStringLiteral("1899-12-30 00:00:00"));
        QCOMPARE(B::_DateToStr_1(QDate(2024, 1, 5)), QStringLiteral("2024-01-05"));
    }

    void masking_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks only") << "   " << "";
        // Up to three characters stay as they are. Four to six keep the last three, seven to
        // seventeen keep three at each end, and from eighteen on the first six and last four
        // remain.
        QTest::newRow("3") << "ABC" << "ABC";
        QTest::newRow("4") << "ABCD" << "*BCD";
        QTest::newRow("5") << "ABCDE" << "**CDE";
        QTest::newRow("6") << "ABCDEF" << "***DEF";
        QTest::newRow("7") << "ABCDEFG" << "ABC*EFG";
        QTest::newRow("17") << "ABCDEFGHIJKLMNOPQ" << "ABC***********OPQ";
        // Eighteen characters, the length of an identity number: 6 + 4 stay and 8 become stars.
        // One character less falls under the shorter rule and shows 3 + 3 with 11 stars.
        QTest::newRow("18") << "ABCDEFGHIJKLMNOPQR" << "ABCDEF********OPQR";
        QTest::newRow("19") << "ABCDEFGHIJKLMNOPQRS" << "ABCDEF*********PQRS";
        // The length is taken after trimming. Eight characters with the blanks would otherwise
        // follow the rule for seven and more.
        QTest::newRow("trimmed first") << "  ABCD  " << "*BCD";
        // Three characters, although nine bytes in UTF-8, so nothing is hidden.
        QTest::newRow("Chinese counts characters") << QStringLiteral("张三丰") << QStringLiteral("张三丰");
    }
    void masking()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        THuNanYB yb;
        QCOMPARE(yb.MoHuXianShiZhengJianHao(in), out);
    }

    void file9101Bytes()
    {
        THuNanYB yb;
        // The length is given explicitly because the content contains a zero byte, where a plain C
        // string would end.
        const QString text = yb.JSON_9101_InputMakeString("a3202.zip", "MSG1", "2025-01-02 03:04:05",
                                                          QByteArray("\x50\x4B\xFF\x00\x7F\x80", 6));
        const auto json = TYbJson::parse(text);
        QVERIFY(json);
        QCOMPARE(json->find("infno")->textForm(), QStringLiteral("9101"));
        QCOMPARE(json->find("insuplc_admdvs")->textForm(), QString());
        const TYbJson &up = *json->find("input")->find("fsUploadIn");
        QCOMPARE(namesOf(up), (QStringList{"in", "filename", "fixmedins_code"}));
        // The file travels as a list of signed bytes: 0xFF becomes -1 and 0x80 becomes -128, while
        // values up to 0x7F stay positive.
        QCOMPARE(up.find("in")->toJson(), QStringLiteral("[80,75,-1,0,127,-128]"));
        QCOMPARE(up.find("fixmedins_code")->textForm(), QStringLiteral("H43010500001"));
    }

    void file9101Answer()
    {
        THuNanYB yb;
        _Rec_Output_Head head;
        _Rec_9101Out out;
        QString error;
        const QString ok = "{\"infcode\":0,\"inf_refmsgid\":\"\",\"refmsg_time\":\"\",\"respond_time\":\"\",\"err_msg\":\"\",\"output\":{\"file_qury_no\":\"FQ1\",\"filename\":\"a.zip\",\"dld_endtime\":\"2025-01-09\"}}";
        QVERIFY(yb.JSON_9101_Output(ok, head, out, error));
        QCOMPARE(out.file_qury_no, QStringLiteral("FQ1"));
        QCOMPARE(out.dld_endtime, QStringLiteral("2025-01-09"));
        QVERIFY(out.fixmedins_code.isEmpty());
        QString missing = ok;
        // The comma is removed together with the member so the text remains valid JSON and the
        // failure can only come from the missing name.
        missing.replace("\"filename\":\"a.zip\",", "");
        QVERIFY(!yb.JSON_9101_Output(missing, head, out, error));
        // The error must name the member, which tells this case from a general parse failure.
        QVERIFY(error.contains("filename"));
    }

    void file9102Name_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sent");
        // A name that is empty or consists of blanks is replaced by plc.
        QTest::newRow("two blanks") << "  " << "plc";
        QTest::newRow("empty") << "" << "plc";
        // Trimming only decides whether a name was given. The name itself is sent with its leading
        // blank, exactly as the caller passed it.
        QTest::newRow("given, unchanged") << " a.zip" << " a.zip";
    }
    void file9102Name()
    {
        QFETCH(QString, name);
        QFETCH(QString, sent);
        THuNanYB yb;
        const auto json = TYbJson::parse(yb.JSON_9102_InputMakeString("FQ1", name, "V1", "MSG1", "2025-01-02 03:04:05"));
        QVERIFY(json);
        const TYbJson &in = *json->find("input")->find("fsDownloadIn");
        QCOMPARE(namesOf(in), (QStringList{"file_qury_no", "filename", "fixmedins_code"}));
        QCOMPARE(in.find("filename")->textForm(), sent);
    }

    void constantsAndLists()
    {
        THuNanYB yb;
        // The interface counts as usable from construction, before JieKou_ChuShiHua has been
        // called.
        QVERIFY(yb.JieKou_ShiFouKeYong());
        QCOMPARE(yb.HuoQuYiBaoZhuLianJieJiShu(), eYiBaoZhuLianJieJiShu_HTTPS);
        QCOMPARE(yb.HuoQuYiBaoShengShi(), eYiBaoShengShi_HuNan);
        QCOMPARE(yb.HuoQuMuLuXiaZaiChuShiHuaBanBenHao(), QStringLiteral("0"));
        QCOMPARE(yb.HuoQuMuLuXiaZaiChuShiHuaBanBenHao_1305(), QStringLiteral("V0000"));
        // This is the clinic's own area from setConfig, not a constant.
        QCOMPARE(yb.HuoQuZiDianXiaZaiXingZhengQuHua_1901(), QStringLiteral("430105"));
        QCOMPARE(yb.HuoQu3301MaxItemCount(), 90);
        const QStringList codes = yb.HuoQu5206KeXuanRenYuanLeiJi().split(u'|');
        QCOMPARE(codes.size(), 16);
        QCOMPARE(codes.first(), QStringLiteral("F0000"));
        QCOMPARE(codes.last(), QStringLiteral("F1400"));
        // The list is built from the dictionary cache, which init has emptied, so there is nothing
        // to choose from yet.
        QCOMPARE(yb.HuoQuMenZhenJiuZhenKeXuanXianZhong(), QString());
        auto add = [](const char *type, const char *value, int sort, const char *valid) {
            _Rec_ZiDianBiao e{type, value, value, sort, valid};
            // The key is type and value joined by a bar, so equal values of different types do not
            // overwrite each other.
            TYiBaoJiXianBan::ZiDianHuanCun().insert(QString::fromLatin1(type) + u'|' + value, e);
        };
        add("INSUTYPE", "390", 2, "1");
        add("INSUTYPE", "310", 1, "1");
        add("INSUTYPE", "340", 0, "0");
        add("CLR_TYPE", "11", 1, "1");
        // 340 has the lowest sort number but is marked invalid and drops out. The others follow
        // their sort numbers, 1 before 2, although 390 was added first.
        QCOMPARE(yb.HuoQuMenZhenJiuZhenKeXuanXianZhong(), QStringLiteral("310|390"));
        QCOMPARE(yb.HuoQuMenZhenQingSuanKeXuanLeiBie(), QStringLiteral("11"));
        QString e;
        // Closing the interface returns 0 for success and makes it unusable until it is
        // initialised again, which the next lines confirm.
        QCOMPARE(yb.JieKou_FanChuShiHua(e), 0);
        QVERIFY(!yb.JieKou_ShiFouKeYong());
        QCOMPARE(yb.JieKou_ChuShiHua(e), 0);
        QVERIFY(yb.JieKou_ShiFouKeYong());
    }

    void bareInterfaceFailsClearly()
    {
        // The base class on its own: not usable, and the functions a province must supply throw an
        // error of their own kind instead of returning a value that looks real.
        TYiBaoJiXianBan bare;
        QVERIFY(!bare.JieKou_ShiFouKeYong());
        QString e;
        QVERIFY_THROWS_EXCEPTION(TYbAbstractError, bare.JieKou_ChuShiHua(e));
        QVERIFY_THROWS_EXCEPTION(TYbAbstractError, bare.HuoQuYiBaoShengShi());
        // Masking does not depend on the province and works in the base class as well.
        QCOMPARE(bare.MoHuXianShiZhengJianHao("ABCD"), QStringLiteral("*BCD"));
    }

    void rowSecrets()
    {
        QTemporaryDir dir;
        TIniCfgDataModule ini(nullptr, dir.path(), dir.path());
        // The encryption key is kept in this local store, so the store has to be in place before
        // the first value is sealed.
        IniCfgDataModule = &ini;
        const auto sealed = YBJK_HangMiWen::JiaMi("YBJK_SM2_PRIVATEKEY_HEX", "ABCDEF0123");
        // Sealing can fail and then returns nothing, so the result is checked before it is used. A
        // sealed value must also be recognisable as one, since that is how it is told apart from a
        // plain old value.
        QVERIFY(sealed && YBJK_HangMiWen::ShiMiWen(*sealed));
        QVERIFY(!sealed->contains("ABCDEF0123"));
        // The x stands in for a failed opening and can never equal the expected text.
        QCOMPARE(YBJK_HangMiWen::JieMi("YBJK_SM2_PRIVATEKEY_HEX", *sealed).value_or("x"), QStringLiteral("ABCDEF0123"));
        // bound to its column
        QVERIFY(!YBJK_HangMiWen::JieMi("YBJK_SM4_PASSWORD", *sealed));
        // a plain old value reads as it is
        QCOMPARE(YBJK_HangMiWen::JieMi("YBJK_SM4_PASSWORD", "plain").value_or("x"), QStringLiteral("plain"));
        // the key is a secret of the local store, never in the clear
        QVERIFY(!ini.ReadParamEntryString(YBJK_BenDiPeiZhi::HangMiYao).asString().isEmpty());
        // another workstation's key does not open it
        YBJK_HangMiWen::SheZhiMiYao(QString::fromLatin1(QByteArray(32, 'k').toBase64()));
        QVERIFY(!YBJK_HangMiWen::JieMi("YBJK_SM2_PRIVATEKEY_HEX", *sealed));
        IniCfgDataModule = nullptr;
        // Without a local store there is no key, and opening fails with an empty result instead of
        // returning the sealed text as if it were the value.
        QVERIFY(!YBJK_HangMiWen::JieMi("YBJK_SM2_PRIVATEKEY_HEX", *sealed));
    }
};

// None of these tests needs a window, so the application is created without the graphical part and
// can run where there is no display.
QTEST_GUILESS_MAIN(TestYbjkEnvelope)
#include "tst_ybjk_envelope.moc"
