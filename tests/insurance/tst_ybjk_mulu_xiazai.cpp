// The catalogue download family and the dictionary download against the stand-in gateway:
// the 13xx and 1901 messages, the continue and restart sequences with their registry, and the
// dictionary's download, single entry and text export.
#include "tests/support/SignedIn.h"
#include "core/UIniCfgDataModule.h"
#include "core/UMessageBoxRecorder.h"
#include "data/UDataAccess.h"
#include "insurance/UYiBaoMuLuXiaZai.h"
#include "tests/support/FakeYiBaoGateway.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::FakeYiBaoGateway;
using Fault = FakeYiBaoGateway::Fault;

namespace {
// singleEntry later compares the stored F_CREATE_USER with this name, so the name is set here
// instead of relying on what signedIn(7) supplies.
TmyUserSecurityData cashier()
{
    TmyUserSecurityData u = testsupport::signedIn(7);
    u.UserName = QStringLiteral("王收费");
    return u;
}
} // namespace

namespace {
// Catalogue lines of `m` with the given codes and versions.
QStringList lines(const TYiBaoMuLu &m, const QList<QPair<QString, QString>> &codeVersion)
{
    // Builds one tab-separated line per pair with m.minFields fields. Positions are counted from
    // 1, as in keyPos and versionPos, and both must lie within minFields or the code or version
    // would be missing from the line. Other fields get filler made of the code and the position:
    // with code Z1, field 5 reads "Z1-5", so no filler is empty and a shifted column would show.
    QStringList out;
    for (const auto &cv : codeVersion) {
        QStringList f;
        for (int p = 1; p <= m.minFields; ++p)
            f << (p == m.keyPos ? cv.first : p == m.versionPos ? cv.second : QStringLiteral("%1-%2").arg(cv.first).arg(p));
        out << f.join(u'\t');
    }
    return out;
}
} // namespace

// QtTest runs init() before each test function, and before each data row of it, then cleanup()
// afterwards. So yb and the inherited gateway, settings folder and database handle start afresh
// for each row, and no test may count on what an earlier one stored.
class TestYbjkMuLuXiaZai : public QObject, protected testsupport::GatewayFixture {
    Q_OBJECT
    std::unique_ptr<THuNanYB> yb;

    // A table name cannot be a bound parameter, so it is joined into the statement. Callers pass
    // the table field of a catalogue descriptor.
    int count(const QString &table) { return dataaccess::query(*dm, "SELECT COUNT(*) FROM " + table).value(0, 0).toInt(); }
    QString registry(const QString &infno)
    {
        const fb::DataSet ds = dataaccess::query(*dm, "SELECT VER_NAME FROM G_BA01_CONFIG WHERE INFNO = :I", {{"I", infno}});
        return ds.rowCount() ? ds.value(0, 0).toString() : QStringLiteral("<none>");
    }
    QStringList dictionary()
    {
        // Sorting by type and value makes the result independent of the order of insertion, so
        // tests can compare whole lists.
        const fb::DataSet ds = dataaccess::query(*dm, "SELECT F_TYPE, F_VALUE, F_LABEL FROM G_BA01_B1901 ORDER BY F_TYPE, F_VALUE");
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.value(r, 0).toString() + "|" + ds.value(r, 1).toString() + "|" + ds.value(r, 2).toString();
        return out;
    }
    // A failing QVERIFY2 leaves only this helper, not the test that called it: the test is marked
    // as failed but its following statements still run.
    void noViolations() { QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n'))); }

private slots:
    void init()
    {
        openGateway();
        // A failure inside init() makes QtTest skip the test function, so no test runs its
        // requests against a gateway that never came up.
        QVERIFY(gw->isListening());
        // The timeout is static and would outlast this test, which is why cleanup() puts
        // DefaultTimeoutMs back. Five seconds bounds the wait if an answer never comes.
        THuNanYB::SheZhiChaoShiHaoMiao(5000);
        yb = std::make_unique<THuNanYB>();
        yb->JiaZaiJieKouPeiZhi();
        // The dictionary labels are reached through static functions and so are not tied to yb.
        // Without this call, labels loaded by an earlier test could satisfy a lookup in a later
        // one.
        TYiBaoJiXianBan::QingKongYiBaoZiDian();
    }
    void cleanup()
    {
        // The client is destroyed before closeGateway(), so it never outlives the gateway it was
        // set up to talk to.
        yb.reset();
        THuNanYB::SheZhiChaoShiHaoMiao(THuNanYB::DefaultTimeoutMs);
        closeGateway();
    }

    // ---- messages

    void request13xx()
    {
        // The parse result is dereferenced at once, so the message must be valid JSON. The checks
        // then fix three things: the insurance area in the head is present but empty, "input" is
        // the last member, and its content matches to the character.
        const TYbJson r = *TYbJson::parse(yb->JSON_13xx_InputMakeString("1305", "V0000", "MSG1", "2024-05-01 10:00:00"));
        QCOMPARE(r.find("infno")->textForm(), QStringLiteral("1305"));
        QCOMPARE(r.find("insuplc_admdvs")->textForm(), QString());
        QCOMPARE(r.members().last().first, QStringLiteral("input"));
        QCOMPARE(r.find("input")->toJson(), QStringLiteral("{\"data\":{\"ver\":\"V0000\"}}"));
        // An empty version still yields a "ver" member with an empty text; the member is not
        // dropped.
        QCOMPARE(TYbJson::parse(yb->JSON_1306_InputMakeString("", "M", "t"))->find("input")->toJson(),
                 QStringLiteral("{\"data\":{\"ver\":\"\"}}"));
    }

    void answer13xx_data()
    {
        QTest::addColumn<QString>("infno");
        QTest::addColumn<QString>("output"); // JSON of "output"
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("cnt");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("error"); // a piece of the parse-failure text
        // The fields shared by the well-formed rows. The "no filename" row writes its own text
        // because it has to leave one of these out.
        const QString base = "\"file_qury_no\":\"Q1\",\"filename\":\"f.zip\",";
        // The time of day is dropped: 13:14:15 goes in and 00:00 of the same day is expected. The
        // count is accepted as text here and as a number in the next row.
        QTest::newRow("count as text") << "1301" << "{" + base + "\"dld_endtime\":\"2024-05-01 13:14:15\",\"data_cnt\":\"12\"}"
                                       << true << 12 << "2024-05-01 00:00" << QString();
        QTest::newRow("count as number in 1305") << "1305" << "{" + base + "\"dld_endtime\":\"2024-05-01\",\"data_cnt\":12}"
                                                 << true << 12 << "2024-05-01 00:00" << QString();
        QTest::newRow("NULL count") << "1302" << "{" + base + "\"dld_endtime\":\"\",\"data_cnt\":\"NULL\"}" << true << 0
                                    << QString() << QString();
        // A JSON null count reads as 0, like the text "NULL" above. The date 2024-5-1 lacks its
        // leading zeros and gives an invalid end time, which formats as an empty text, yet the
        // answer as a whole is accepted.
        QTest::newRow("null count in 1313") << "1313" << "{" + base + "\"dld_endtime\":\"2024-5-1\",\"data_cnt\":null}"
                                            << true << 0 << QString() << QString();
        // The same count "12a" is used in two rows because the interfaces differ: 1306 fails to
        // parse it and names it in the error, while 1310 takes it as 0 and succeeds.
        QTest::newRow("letters in a text count") << "1306" << "{" + base + "\"dld_endtime\":\"\",\"data_cnt\":\"12a\"}"
                                                 << false << 0 << QString() << "12a";
        QTest::newRow("letters give 0 in 1310") << "1310" << "{" + base + "\"dld_endtime\":\"\",\"data_cnt\":\"12a\"}"
                                                << true << 0 << QString() << QString();
        // A date in the right shape but with an impossible month fails the parse, unlike the
        // loosely written date of the 1313 row.
        QTest::newRow("month thirteen") << "1307" << "{" + base + "\"dld_endtime\":\"2024-13-01\",\"data_cnt\":\"1\"}"
                                        << false << 0 << QString() << "2024-13-01";
        QTest::newRow("no filename") << "1308"
                                     << "{\"file_qury_no\":\"Q1\",\"dld_endtime\":\"\",\"data_cnt\":\"1\"}" << false << 0
                                     << QString() << "不存在名为 filename 的节点";
        QTest::newRow("output null") << "1309" << "null" << false << 0 << QString() << "output";
    }
    void answer13xx()
    {
        QFETCH(QString, infno);
        QFETCH(QString, output);
        const QString answer = "{\"infcode\":0,\"inf_refmsgid\":\"R\",\"refmsg_time\":\"20240501100000000\","
                               "\"respond_time\":\"20240501100000001\",\"err_msg\":\"\",\"output\":" + output + "}";
        _Rec_Output_Head head;
        QString no, name, err;
        QDateTime end;
        // Starts at a value no row expects, so a count of 0 passes only if the parser really wrote
        // it.
        int cnt = -5;
        const bool ok = yb->JSON_13xx_Output(infno, answer, head, no, name, end, cnt, err);
        QTEST(ok, "ok");
        QFETCH(QString, error);
        if (ok) {
            QCOMPARE(no, QStringLiteral("Q1"));
            QCOMPARE(name, QStringLiteral("f.zip"));
            QTEST(cnt, "cnt");
            QTEST(end.toString("yyyy-MM-dd HH:mm"), "end");
        } else {
            // The error must hold both the offending piece and the complete answer, so that a log
            // entry alone is enough to find the cause.
            QVERIFY2(err.contains(error) && err.contains(answer), qPrintable(err));
            QVERIFY(err.startsWith(QStringLiteral("【HIS】本地解析医保接口 %1 交易返回的JSON失败").arg(infno)));
        }
        // a refusal reads the head only
        const QString refused = "{\"infcode\":-1,\"inf_refmsgid\":\"R\",\"refmsg_time\":\"\",\"respond_time\":\"\","
                                "\"err_msg\":\"拒绝\"}";
        // True here means that the answer could be parsed, not that the platform agreed: callers
        // must still look at head.infcode. The refusal has no "output" member, and that must not
        // count as a parse failure.
        QVERIFY(yb->JSON_13xx_Output(infno, refused, head, no, name, end, cnt, err));
        QCOMPARE(head.infcode, -1);
        // The variables are reused from the first call, where either the file number was "Q1" or
        // the error was filled in. Finding both empty shows that the function clears its outputs
        // instead of leaving old values behind.
        QVERIFY(no.isEmpty() && err.isEmpty());
    }

    void messages1901()
    {
        TYbJson r = *TYbJson::parse(yb->JSON_1901_InputMakeString("", "2024-05-01", "M", "2024-05-01 10:00:00"));
        // The caller passes only type and date; the area code comes from the loaded configuration.
        // An empty type is sent as an empty text, which is how the full dictionary is requested
        // further down.
        QCOMPARE(r.find("input")->toJson(),
                 QStringLiteral("{\"data\":{\"type\":\"\",\"parent_value\":\"\",\"admdvs\":\"%1\",\"date\":\"2024-05-01\","
                                "\"Vali_Flag\":\"1\"}}")
                     .arg(TYiBaoJiXianBan::PeiZhi().YBJK_JIUYIDIYIBAOQUHUA));
        const QString head = "{\"infcode\":0,\"inf_refmsgid\":\"R\",\"refmsg_time\":\"\",\"respond_time\":\"\",\"err_msg\":\"\",";
        // The sort argument is inserted as raw JSON, so a caller can pass null, a quoted text or a
        // bare number. withUser set to false removes the create_user member altogether instead of
        // emptying it.
        auto item = [](const QString &sort, bool withUser) {
            return "{\"type\":\"gend\",\"label\":\"男\",\"value\":\"1\",\"parent_value\":\"\",\"sort\":" + sort
                + ",\"vali_flag\":\"1\"," + (withUser ? "\"create_user\":\"u\"," : "")
                + "\"create_date\":\"2020-01-01\",\"version\":\"3\"}";
        };
        _Rec_Output_Head h;
        QList<_Rec_1901Out_listitem> list;
        QString error;
        QVERIFY(yb->JSON_1901_Output(head + "\"output\":{\"list\":[" + item("null", true) + "," + item("\"7\"", true) + "]}}",
                                     h, list, error));
        QCOMPARE(list.size(), 2);
        // A null sort becomes 0 and the quoted "7" becomes 7, while the create date, given without
        // a time of day, ends up invalid without failing the entry.
        QCOMPARE(list[0].f_sort, 0);
        QCOMPARE(list[1].f_sort, 7);
        QCOMPARE(list[1].f_version, 3);
        QVERIFY(!list[1].f_create_date.isValid());
        // One bad entry fails the whole answer: first a sort that is not a number, then a missing
        // create_user, which the error must name.
        QVERIFY(!yb->JSON_1901_Output(head + "\"output\":{\"list\":[" + item("\"x\"", true) + "]}}", h, list, error));
        QVERIFY(!yb->JSON_1901_Output(head + "\"output\":{\"list\":[" + item("1", false) + "]}}", h, list, error));
        QVERIFY(error.contains("create_user"));
    }

    // ---- the download sequence

    void twoPassesEndOnAnEmptyFile()
    {
        TMessageBoxRecorder boxes;
        const TYiBaoMuLu &m = *YiBaoMuLu("1302");
        // The last argument limits a file to two lines. The run then asks from 0 and gets Z1 and
        // Z2, asks from 2 and gets Z3, asks from 3 and gets an empty file, which ends it. The
        // highest version received becomes the next one asked.
        gw->setCatalogue("1302", lines(m, {{"Z1", "1"}, {"Z2", "2"}, {"Z3", "3"}}), m.versionPos, 2);
        TYiBaoMuLuXiaZai x(*yb, testsupport::signedIn(1));
        QStringList shown;
        x.onVersion = [&](const QString &v) { shown << v; };
        QCOMPARE(x.JieXuXiaZai(m), TYiBaoMuLuXiaZai::JieGuo::WanCheng);
        QCOMPARE(gw->versionsAsked("1302"), (QStringList{"0", "2", "3"}));
        QCOMPARE(shown, (QStringList{"0", "2", "3"}));
        QCOMPARE(registry("1302"), QStringLiteral("3"));
        QCOMPARE(dataaccess::query(*dm, "SELECT INFNAME FROM G_BA01_CONFIG WHERE INFNO = '1302'").value(0, 0).toString(),
                 QStringLiteral("中药饮片目录下载"));
        QCOMPARE(count(m.table), 3);
        QCOMPARE(boxes.texts(), QStringList{"本目录全部成功下载完成！"});
        // Three passes make three file downloads: the empty file is fetched through 9102 too,
        // since only its content shows that nothing is left.
        QCOMPARE(gw->callsOf("9102").size(), 3);
        QCOMPARE(gw->callsOf("9102").first().head("insuplc_admdvs"), QString());
        noViolations();

        // restart: back to the start version, the rows written over by code
        gw->setCatalogue("1302", lines(m, {{"Z1", "1"}, {"Z2", "4"}}), m.versionPos, 5);
        QCOMPARE(x.ChongXinXiaZai(m), TYiBaoMuLuXiaZai::JieGuo::WanCheng);
        // versionsAsked keeps growing over both runs, so mid(3) skips the three requests of the
        // first. The second run asks from 0, receives versions 1 and 4, then asks from 4 and gets
        // nothing.
        QCOMPARE(gw->versionsAsked("1302").mid(3), (QStringList{"0", "4"}));
        QCOMPARE(registry("1302"), QStringLiteral("4"));
        // Z1 and Z2 are written over and Z3 stays although the new catalogue lacks it: a restart
        // does not empty the table first.
        QCOMPARE(count(m.table), 3);
        noViolations();
    }

    void endsOnAnUnchangedVersion()
    {
        TMessageBoxRecorder boxes;
        const TYiBaoMuLu &m = *YiBaoMuLu("1305");
        gw->setCatalogue("1305", lines(m, {{"S1", "V1"}, {"S2", "V2"}}), m.versionPos, 10, true);
        TYiBaoMuLuXiaZai x(*yb, testsupport::signedIn(1));
        QCOMPARE(x.JieXuXiaZai(m), TYiBaoMuLuXiaZai::JieGuo::WanCheng);
        // This catalogue starts from "V0000" rather than "0". The first pass reaches V2; the
        // second asks from V2, gets no higher version and must stop there, otherwise the run would
        // ask for V2 again without end.
        QCOMPARE(gw->versionsAsked("1305"), (QStringList{"V0000", "V2"}));
        QCOMPARE(registry("1305"), QStringLiteral("V2"));
        QCOMPARE(boxes.lastText(), QStringLiteral("本目录全部成功下载完成！"));
    }

    void failuresEndTheRun_data()
    {
        // The rows differ in how much was finished before the failure. With two lines per file, a
        // refusal in the second pass leaves version 2 and two rows. A failure of the first 9102
        // call leaves the start version "0" and no rows, so the start version is registered before
        // the first file arrives.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("registry"); // after the run
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused in the second pass")
            << "refuse" << "2" << 2
            << "【医保接口】调用1302获取中药饮片目录信息返回错误，接口返回的错误信息是:\r\n模拟的医保平台错误";
        QTest::newRow("9102 answers JSON") << "json9102" << "0" << 0
                                           << "【医保接口】调用9102下载目录文件返回错误，接口返回的错误信息是:\r\n文件已过期";
        QTest::newRow("9102 answers no zip") << "junk9102" << "0" << 0
                                             << "【HIS】对下载的Zip文件解压缩失败,错误信息是:数据不是有效的Zip数据格式，无法解压缩";
        QTest::newRow("transport") << "http500" << "0" << 0 << "医保接口返回HTTP状态 500";
        QTest::newRow("pass cap") << "cap" << "2" << 2 << "本次已连续下载 2 个文件";
    }
    void failuresEndTheRun()
    {
        QFETCH(QString, what);
        TMessageBoxRecorder boxes;
        const TYiBaoMuLu &m = *YiBaoMuLu("1302");
        // With one line per file and a cap of two passes, Z1 and Z2 are stored and Z3 is still
        // waiting, so the run is stopped by the cap and not by reaching the end.
        gw->setCatalogue("1302", lines(m, {{"Z1", "1"}, {"Z2", "2"}, {"Z3", "3"}}), m.versionPos, what == "cap" ? 1 : 2);
        TYiBaoMuLuXiaZai x(*yb, testsupport::signedIn(1));
        if (what == "refuse")
            gw->addFault("1302", 2, Fault::InfcodeMinusOne);
        // 9102 normally answers with a file. Here it answers with a JSON refusal, and its err_msg
        // must reach the user instead of being handed to the unzip step.
        if (what == "json9102")
            gw->setHandler("9102", [](const FakeYiBaoGateway::Call &) {
                FakeYiBaoGateway::Answer a;
                a.infcode = -1;
                a.err_msg = QStringLiteral("文件已过期");
                return a;
            });
        // The content begins with the letters PK, as a zip file does, so looking at the first two
        // bytes would not be enough: the unpacking itself has to fail and report it.
        if (what == "junk9102")
            gw->setHandler("9102", [](const FakeYiBaoGateway::Call &) {
                FakeYiBaoGateway::Answer a;
                a.isFile = true;
                a.file = "PK not really";
                return a;
            });
        if (what == "http500")
            gw->addFault("9102", 1, Fault::Http500);
        if (what == "cap")
            x.maxPasses = 2;
        QCOMPARE(x.JieXuXiaZai(m), TYiBaoMuLuXiaZai::JieGuo::JieShu);
        QFETCH(QString, message);
        // Two messages, in this order: the reason for the failure, then the closing text. The
        // closing text differs from the one shown after a complete download.
        QCOMPARE(boxes.count(), 2);
        QVERIFY2(boxes.texts()[0].contains(message), qPrintable(boxes.texts()[0]));
        QCOMPARE(boxes.lastText(), QStringLiteral("本次下载结束！"));
        QTEST(registry("1302"), "registry");
        QTEST(count(m.table), "rows");
    }

    void cancelInTheMiddleOfAFile()
    {
        TMessageBoxRecorder boxes;
        const TYiBaoMuLu &m = *YiBaoMuLu("1313");
        QList<QPair<QString, QString>> rows;
        for (int i = 0; i < 2500; ++i)
            rows.append({QStringLiteral("T%1").arg(i), QStringLiteral("%1").arg(i < 1200 ? 1 : 2)});
        // The limit of 5000 puts the 2500 lines into a single file, with versions 1 and 2 mixed in
        // it. Cancelling therefore happens inside a file and not between two passes.
        gw->setCatalogue("1313", lines(m, rows), m.versionPos, 5000);
        TYiBaoMuLuXiaZai x(*yb, testsupport::signedIn(1));
        x.onProgress = [](int n) { return n < 2000; };
        QCOMPARE(x.JieXuXiaZai(m), TYiBaoMuLuXiaZai::JieGuo::JieShu);
        // Progress had reached at least 2000 when the callback returned false, yet no row remains
        // and the version is still the start version. A file counts completely or not at all, so
        // the next run can ask for it again.
        QCOMPARE(count(m.table), 0);
        QCOMPARE(registry("1313"), QStringLiteral("0"));
        QCOMPARE(boxes.texts(), QStringList{"本次下载结束！"});
        // a second download while one runs is refused
        x.onProgress = [&](int) {
            // The callback runs while x is downloading and tries to start both kinds of download
            // from a second object. It returns true only if both are refused; otherwise it would
            // cancel the outer run and the check for WanCheng below would fail.
            TYiBaoMuLuXiaZai other(*yb, testsupport::signedIn(1));
            return other.JieXuXiaZai(*YiBaoMuLu("1302")) == TYiBaoMuLuXiaZai::JieGuo::WeiKaiShi
                && !other.XiaZaiZiDian(true);
        };
        boxes.clear();
        QCOMPARE(x.JieXuXiaZai(m), TYiBaoMuLuXiaZai::JieGuo::WanCheng);
        QCOMPARE(count(m.table), 2500);
        QCOMPARE(registry("1313"), QStringLiteral("2"));
        QVERIFY(boxes.texts().contains(TYiBaoMuLuXiaZai::ZhengZaiYunXingWenBen()));
        // The refusal comes before any request: the gateway saw neither a 1302 nor a 1901 call.
        QVERIFY(gw->callsOf("1302").isEmpty() && gw->callsOf("1901").isEmpty());
    }

    void questionAndMarker()
    {
        TMessageBoxRecorder boxes;
        const TYiBaoMuLu &m = *YiBaoMuLu("1301");
        gw->setCatalogue("1301", lines(m, {{"X1", "1"}}), m.versionPos);
        TYiBaoMuLuXiaZai x(*yb, testsupport::signedIn(1));
        // This catalogue asks for confirmation first. No answer is queued, so the recorder says
        // No, and the run ends before a registry row is written or a request sent.
        QCOMPARE(x.JieXuXiaZai(m), TYiBaoMuLuXiaZai::JieGuo::WeiKaiShi); // No is the default answer
        QCOMPARE(boxes.texts(), QStringList{"西药成药目录数量较大,下载需要较长的时间,确认开始下载吗?"});
        QCOMPARE(registry("1301"), QStringLiteral("<none>"));
        QVERIFY(gw->journal().isEmpty());
        // a restart resets first, then asks
        QCOMPARE(x.ChongXinXiaZai(m), TYiBaoMuLuXiaZai::JieGuo::WeiKaiShi);
        // The version is already back at "0" although the question was answered with No, so
        // declining a restart does not undo the reset.
        QCOMPARE(registry("1301"), QStringLiteral("0"));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QCOMPARE(x.JieXuXiaZai(m), TYiBaoMuLuXiaZai::JieGuo::WanCheng);
        QCOMPARE(registry("1301"), QStringLiteral("1"));
        // a stored version equal to the marker: complete at once, nothing asked
        testsupport::execute(*dm, "UPDATE G_BA01_CONFIG SET VER_NAME = '-9999' WHERE INFNO = '1301'");
        const int calls = int(gw->journal().size());
        // A Yes is queued because the default No would end in WeiKaiShi. With it, only the marker
        // can explain a completed run that added nothing to the journal.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QCOMPARE(x.JieXuXiaZai(m), TYiBaoMuLuXiaZai::JieGuo::WanCheng);
        QCOMPARE(gw->journal().size(), calls);
    }

    void copiedConsumablesFile()
    {
        TMessageBoxRecorder boxes;
        const TYiBaoMuLu &m = *YiBaoMuLu("1306");
        const QString path = settingsDir->filePath("haocai.txt");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file starts with a UTF-8 byte order mark, uses CRLF and has no line end after the
        // last line. The mark must not end up in the first field, and the last line must still be
        // imported.
        f.write("\xEF\xBB\xBF" + lines(m, {{"C1", "5"}, {"C2", "6"}}).join("\r\n").toUtf8());
        f.close();
        TYiBaoMuLuXiaZai x(*yb, testsupport::signedIn(1));
        // never downloaded: the table fills, the registry stays without a row
        QVERIFY(x.DaoRuKaoBeiWenJian(path));
        QCOMPARE(count(m.table), 2);
        QCOMPARE(registry("1306"), QStringLiteral("<none>"));
        QCOMPARE(boxes.lastText(), QStringLiteral("耗材目录导入完成！"));
        // downloaded before: a later download starts again from the start version
        yb->XiaZaiDengJi_ChuShiHua(testsupport::signedIn(1), "1306", m.infname, "9");
        // The registry was just set to "9". The import puts it back to "0", since the imported
        // rows say nothing about which version the next download should continue from.
        QVERIFY(x.DaoRuKaoBeiWenJian(path));
        QCOMPARE(registry("1306"), QStringLiteral("0"));
        QVERIFY(!x.DaoRuKaoBeiWenJian(settingsDir->filePath("missing.txt")));
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("无法读取文件")));
    }

    // ---- the dictionary

    void dictionaryAllTypes()
    {
        TMessageBoxRecorder boxes;
        TYiBaoMuLuXiaZai x(*yb, testsupport::signedIn(1));
        QString e;
        // Seeds one stale entry that the download has to remove. Mind the order: these records
        // hold type, label, value, whereas the entries given to setDictionary hold type, value,
        // label, sort.
        QCOMPARE(TYiBaoMuLuXiaZai::BaoCunZiDian(testsupport::signedIn(1), "", {{"gend", "旧", "9", "", 1, "1", "", {}, 1}}, e), 1);
        gw->setDictionary({{"gend", "1", "男", "1"}, {"gend", "2", "女", "2"}, {"psn_type", "11", "在职", "1"}});
        QVERIFY(x.XiaZaiZiDian(true));
        // The full dictionary takes a single request with an empty type.
        QCOMPARE(gw->dictionaryTypesAsked(), QStringList{QString()});
        // The stale GEND entry 9 is gone, so the download replaces the stored dictionary instead
        // of adding to it. Types are stored in upper case, yet the label lookup below finds
        // "gend|2" in lower case.
        QCOMPARE(dictionary(), (QStringList{"GEND|1|男", "GEND|2|女", "PSN_TYPE|11|在职"}));
        QCOMPARE(TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian("gend|2"), QStringLiteral("女"));
        QCOMPARE(registry("1901"), QStringLiteral("0"));
        QCOMPARE(boxes.texts(), QStringList{"字典表下载完毕！"});
        // a refused all-types call keeps the stored entries and the registry's time
        testsupport::execute(*dm, "UPDATE G_BA01_CONFIG SET LASTDOWNLOADTIME = '2020-01-01' WHERE INFNO = '1901'");
        gw->refuseDictionaryType("");
        boxes.clear();
        QVERIFY(!x.XiaZaiZiDian(true));
        QCOMPARE(dictionary().size(), 3);
        // The closing message appears even after a refusal, so the return value and the first
        // message are what tell a failure from a success.
        QCOMPARE(boxes.texts(), (QStringList{"【医保接口】调用1901获取字典表返回错误，接口返回的错误信息是:\r\n字典类型(全部)不存在",
                                             "字典表下载完毕！"}));
        QCOMPARE(dataaccess::query(*dm, "SELECT LASTDOWNLOADTIME FROM G_BA01_CONFIG WHERE INFNO = '1901'").value(0, 0).toDate(),
                 QDate(2020, 1, 1));
        noViolations();
    }

    void dictionaryOutpatientTypes()
    {
        TMessageBoxRecorder boxes;
        TYiBaoMuLuXiaZai x(*yb, testsupport::signedIn(1));
        QString e;
        TYiBaoMuLuXiaZai::BaoCunZiDian(testsupport::signedIn(1), "naty", {{"naty", "汉族", "01", "", 1, "1", "", {}, 1}}, e);
        gw->setDictionary({{"gend", "1", "男", "1"}, {"naty", "02", "蒙古族", "2"}, {"biz_appy_type", "01", "门慢", "1"}});
        gw->refuseDictionaryType("naty");
        QVERIFY(!x.XiaZaiZiDian(false));
        // One request goes out per type, in the order of the list, and the refusal of naty does
        // not stop the types after it.
        QCOMPARE(gw->dictionaryTypesAsked(), TYiBaoMuLuXiaZai::MenZhenZiDianLeiXing());
        QCOMPARE(TYiBaoMuLuXiaZai::MenZhenZiDianLeiXing().size(), 86);
        // Replacement works per type here: naty was refused, so its old entry 01 stays and the
        // gateway's 02 never arrives, while the other two types are stored.
        QCOMPARE(dictionary(), (QStringList{"BIZ_APPY_TYPE|01|门慢", "GEND|1|男", "NATY|01|汉族"}));
        QCOMPARE(boxes.count(), 2);
        QVERIFY(boxes.texts()[0].contains(QStringLiteral("以下 1 类字典未能下载")));
        QVERIFY(boxes.texts()[0].contains(QStringLiteral("字典类型naty不存在")));
        QCOMPARE(boxes.lastText(), QStringLiteral("字典表下载完毕！"));
        noViolations();
    }

    void singleEntry_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("ok");
        // Spaces around the input are accepted and trimmed off. Exactly three parts are needed, so
        // the next two rows have one too few and one too many.
        QTest::newRow("accepted") << " psn_type|11|在职 " << true;
        QTest::newRow("two parts") << "psn_type|11" << false;
        QTest::newRow("four parts") << "psn_type|11|在职|x" << false;
    }
    void singleEntry()
    {
        TMessageBoxRecorder boxes;
        QString e;
        TYiBaoMuLuXiaZai::BaoCunZiDian(testsupport::signedIn(1), "", {{"PSN_TYPE", "旧", "11", "", 1, "1", "", {}, 1},
                                            {"PSN_TYPE", "退休", "21", "", 2, "1", "", {}, 1}}, e);
        QFETCH(QString, input);
        QFETCH(bool, ok);
        QCOMPARE(TYiBaoMuLuXiaZai::LuRuDanGeZiDian(cashier(), input), ok);
        if (ok) {
            // Type and value together identify an entry: the label of 11 is replaced and 21 is
            // untouched, even though the type was typed in lower case.
            QCOMPARE(dictionary(), (QStringList{"PSN_TYPE|11|在职", "PSN_TYPE|21|退休"}));
            QCOMPARE(dataaccess::query(*dm, "SELECT F_CREATE_USER, F_SORT FROM G_BA01_B1901 WHERE F_VALUE = '11'").value(0, 0).toString(),
                     QStringLiteral("王收费"));
            QCOMPARE(boxes.lastText(), QStringLiteral("导入单个  psn_type|11|在职  字典成功"));
        } else {
            QCOMPARE(dictionary(), (QStringList{"PSN_TYPE|11|旧", "PSN_TYPE|21|退休"}));
            QCOMPARE(boxes.lastText(), TYiBaoMuLuXiaZai::LuRuGeShiCuoWuWenBen());
        }
    }

    void exportReadBack()
    {
        // ".TXT" is appended unless the name already ends in .txt, whose lower case is kept.
        // Another ending is not replaced: a.sh becomes a.sh.TXT.
        QCOMPARE(TYiBaoMuLuXiaZai::DaoChuWenJianMing("/d/字典"), QStringLiteral("/d/字典.TXT"));
        QCOMPARE(TYiBaoMuLuXiaZai::DaoChuWenJianMing("/d/a.txt"), QStringLiteral("/d/a.txt"));
        QCOMPARE(TYiBaoMuLuXiaZai::DaoChuWenJianMing("/d/a.sh"), QStringLiteral("/d/a.sh.TXT"));
        const QString path = settingsDir->filePath("zd.txt");
        QString e;
        // The type is trimmed, and a bar inside a label is written as the full-width bar.
        // Otherwise "甲|乙" would split into two fields and that line would read back as five parts
        // instead of four.
        QVERIFY(TYiBaoMuLuXiaZai::DaoChuZiDian(path, {{" GEND ", "1", "男", "1"}, {"X", "2", "甲|乙", "0"}}, e));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        // mid(3) steps over the three bytes of the byte order mark, and SkipEmptyParts drops the
        // empty piece that a final CRLF would leave.
        const QStringList read = QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(read, (QStringList{"GEND|1|男|1", "X|2|甲｜乙|0"}));
        for (const QString &l : read)
            QCOMPARE(l.split(u'|').size(), 4);
    }
};

// Runs with a QCoreApplication only, so no widget may be created here; the recorder takes the
// messages in place of real boxes.
QTEST_GUILESS_MAIN(TestYbjkMuLuXiaZai)
#include "tst_ybjk_mulu_xiazai.moc"
#include "tests/support/AppFixture.h"
