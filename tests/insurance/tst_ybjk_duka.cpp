// Card and identity reading through a stand-in of the provincial card-reader library and of the
// national e-voucher library, loaded by path as the program loads the real ones; and the
// e-voucher token kept out of the call log.
#include "core/UIniCfgDataModule.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "insurance/gateway/UYBJK_DuKa.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "tests/support/FakeYiBaoGateway.h"
#include "tests/support/TestDatabase.h"

#include <QFileInfo>
#include <QLibrary>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::FakeYiBaoGateway;

namespace {

using SetFn = void (*)(int, int, const char *);
using CountFn = int (*)();
using TextFn = const char *(*)();
using SetEcFn = void (*)(const char *, const char *);

QByteArray gbk(const QString &s)
{
    return TzqkFunPack_Text::_StrToAnsiBytes(s);
}

// Builds a successful e-voucher answer: code 0 and a data object with eleven members. Naming a
// member leaves it out, so voucher("email") has ten and shows how the reader treats a gap; null
// keeps them all.
QString voucher(const char *dropMember = nullptr)
{
    TYbJson d = TYbJson::object();
    const QList<QPair<QString, QString>> members = {
        {"userName", QStringLiteral("李四")}, {"idNo", "430105199001010023"}, {"idType", "01"},
        {"ecToken", "EC-TOKEN-0123456789abcdef"}, {"insuOrg", "430102"}, {"authNo", "A1"},
        {"ecIndexNo", "I1"}, {"gender", "2"}, {"birthday", "1990-01-01"}, {"nationality", "01"},
        {"email", "li@example.cn"}};
    for (const auto &m : members)
        if (!dropMember || m.first != QLatin1String(dropMember))
            d.add(m.first, m.second);
    TYbJson r = TYbJson::object();
    r.add("code", TYbJson::integer(0));
    r.add("data", d);
    return r.toJson();
}

} // namespace

class TestYbjkDuKa : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    // Holds the files of the local settings, and serves eVoucherRefusals as a folder that contains
    // no library.
    std::unique_ptr<QTemporaryDir> dir;
    // The program reaches this object through the global IniCfgDataModule, which must be cleared
    // before the object goes.
    std::unique_ptr<TIniCfgDataModule> ini;
    // the test's own handles keep the stand-ins' state while the program loads and unloads them
    QLibrary reader{QStringLiteral(STANDIN_READER)};
    // No file suffix is given; QLibrary adds the one the platform uses.
    QLibrary ec{QStringLiteral(STANDIN_EC_DIR "/NationECCode")};
    // The first number is the result of Init, the second the result of a read, and the text is
    // what the read returns. Zero means success for both numbers.
    SetFn set = nullptr;
    CountFn initCalls = nullptr;
    TextFn lastInit = nullptr;
    // Sets the code that the e-voucher function returns and the output text it delivers.
    SetEcFn setEc = nullptr;
    TextFn lastRequest = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY2(reader.load(), qPrintable(reader.errorString()));
        QVERIFY2(ec.load(), qPrintable(ec.errorString()));
        set = reinterpret_cast<SetFn>(reader.resolve("StandIn_Set"));
        initCalls = reinterpret_cast<CountFn>(reader.resolve("StandIn_InitCalls"));
        lastInit = reinterpret_cast<TextFn>(reader.resolve("StandIn_LastInit"));
        setEc = reinterpret_cast<SetEcFn>(ec.resolve("StandIn_SetEc"));
        lastRequest = reinterpret_cast<TextFn>(ec.resolve("StandIn_LastRequest"));
        // resolve gives null for a name the library does not export, so one check covers all five
        // pointers before anything calls them.
        QVERIFY(set && initCalls && lastInit && setEc && lastRequest);
    }
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        // The data module is connected before it is made the global one, so nobody can reach it
        // without a database.
        dm->Connect(db->params());
        SetMyDataModule(dm.get());
        dir = std::make_unique<QTemporaryDir>();
        ini = std::make_unique<TIniCfgDataModule>(nullptr, dir->path(), dir->path());
        IniCfgDataModule = ini.get();
        // A library left loaded by an earlier test would be used again without a new Init,
        // whatever path the next test gives.
        THuNanYB::XieZaiDongTaiKu();
        YBJK_DuKa::SheZhiChengXuWenJianJia(QString());
        // The name and the number 7 appear again in the e-voucher request that eVoucher checks.
        THuNanYB::SheZhiDengLuYongHu(QStringLiteral("王收费"), QString(), QStringLiteral("7"));
        set(0, 0, "");
    }
    void cleanup()
    {
        // Goes backwards through init: the library is unloaded first, and each global pointer is
        // cleared before the object behind it is destroyed. The data module is released before the
        // database it is connected to.
        THuNanYB::XieZaiDongTaiKu();
        YBJK_DuKa::SheZhiChengXuWenJianJia(QString());
        THuNanYB::SheZhiDengLuYongHu(QString(), QString(), QString());
        IniCfgDataModule = nullptr;
        ini.reset();
        dir.reset();
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }

    void initFailsThenSucceedsOnce()
    {
        THuNanYB yb;
        QString error;
        set(5, 0, "");
        const int before = initCalls();
        // Init returns 5 here. Any result but zero must be reported as a configuration problem,
        // and the library must not stay in use.
        QVERIFY(!yb.DLL_ChuShiHua("http://读卡/", "4301", STANDIN_READER, error));
        QCOMPARE(error, QStringLiteral("动态库的Init初始化函数执行失败,请检查读卡初始化地址参数,读卡使用地区参数是否配置正确!"));
        QCOMPARE(QByteArray(lastInit()), gbk("http://读卡/") + "|4301"); // texts in the ANSI code page
        _Rec_DuKaXinXi rec;
        // The read is refused although the file was loaded a moment ago: a failed Init leaves the
        // program as if no library had been loaded.
        QVERIFY(!yb.DLL_DuSheBaoKa(rec, error)); // unloaded again
        QCOMPARE(error, QStringLiteral("读卡链接库尚未加载!"));
        // a relative path means the program's folder
        set(0, 0, "");
        YBJK_DuKa::SheZhiChengXuWenJianJia(QFileInfo(STANDIN_READER).absolutePath());
        QVERIFY2(yb.DLL_ChuShiHua("addr", "4301", QFileInfo(STANDIN_READER).fileName(), error), qPrintable(error));
        // A new object and a path that does not exist, yet it succeeds: the library is already
        // loaded for the whole program, so the path is not tried.
        QVERIFY2(THuNanYB().DLL_ChuShiHua("addr", "4301", QStringLiteral("/nowhere/else.so"), error), qPrintable(error));
        // The failed call counts one, the call with the relative path counts one, the last call
        // none.
        QCOMPARE(initCalls() - before, 2); // the second object found it loaded: no Init again
    }

    void reads_data()
    {
        QTest::addColumn<bool>("idCard");
        QTest::addColumn<int>("rc");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("error"); // empty: read
        QTest::addColumn<QStringList>("fields"); // cardNo certNo psn_name insuplc_admdvs card_sn type no
        // Parts are separated by bars: area, identity number, card number, card serial, name, then
        // six more. The blanks around the identity number must be gone from the record.
        const QString card11 = QStringLiteral("430102| 430105198005060012 |C0001234|SN778|张三|1|2|3|4|5|6");
        const QString card10 = QStringLiteral("430102|430105198005060012|C0001234|SN778|张三|1|2|3|4|5");
        // A card gives certificate type 03, and the certificate number is the card number, not the
        // identity number.
        QTest::newRow("card, 11 parts") << false << 0 << card11 << QString()
                                        << QStringList{"C0001234", "430105198005060012", QStringLiteral("张三"), "430102",
                                                       "SN778", "03", "C0001234"};
        // Ten parts in place of eleven. The call itself reported success, so the count of parts is
        // the only sign that the answer is unusable; the raw answer is added to the message.
        QTest::newRow("card, one field short") << false << 0 << card10
                                               << QStringLiteral("读社保卡失败,返回结果是:\r\n") + card10 << QStringList();
        // Nine parts separated by carets, starting with number and name. An identity card leaves
        // card number, area and serial empty, gives type 02 and uses the identity number as
        // certificate number.
        const QString id9 = QStringLiteral("430105199001010023^李四^2^01^19900101^长沙^公安^2010^2030");
        QTest::newRow("ID card") << true << 0 << id9 << QString()
                                 << QStringList{"", "430105199001010023", QStringLiteral("李四"), "", "", "02",
                                                "430105199001010023"};
        // Sections 0 to 7 are the first eight of the nine parts.
        QTest::newRow("ID card, one field short")
            << true << 0 << id9.section('^', 0, 7) << QStringLiteral("读身份证失败,返回结果是:\r\n") + id9.section('^', 0, 7)
            << QStringList();
        // When the result is not zero, the returned text is the reader's own message and is passed
        // on unchanged.
        QTest::newRow("reader's own refusal") << false << -3 << QStringLiteral("请插入社保卡") << QStringLiteral("请插入社保卡")
                                              << QStringList();
    }
    void reads()
    {
        QFETCH(bool, idCard);
        QFETCH(int, rc);
        QFETCH(QString, answer);
        QFETCH(QString, error);
        QFETCH(QStringList, fields);
        THuNanYB yb;
        QString e;
        QVERIFY2(yb.DLL_ChuShiHua("addr", "4301", STANDIN_READER, e), qPrintable(e));
        set(0, rc, gbk(answer).constData());
        _Rec_DuKaXinXi r;
        // A leftover from an earlier patient. A failed read must clear it, or the old name would
        // be taken for the person now at the counter.
        r.psn_name = "stale";
        const bool ok = idCard ? yb.DLL_DuShenFenZheng(r, e) : yb.DLL_DuSheBaoKa(r, e);
        // The data has no separate flag for success: an empty expected error means the read should
        // work.
        QCOMPARE(ok, error.isEmpty());
        QCOMPARE(e, error);
        if (!ok) {
            QVERIFY(r.mdtrt_cert_type.isEmpty() && r.psn_name.isEmpty());
            return;
        }
        QCOMPARE((QStringList{r.cardNo, r.certNo, r.psn_name, r.insuplc_admdvs, r.card_sn, r.mdtrt_cert_type,
                              r.mdtrt_cert_no}),
                 fields);
        // Holds for both ways of reading, since the person is identified by the identity number in
        // either case.
        QCOMPARE(r.psn_cert_type, QStringLiteral("01"));
    }

    void missingExportAndPasswords()
    {
        THuNanYB yb;
        QString e;
        // This variant lacks the ReadSFZ function. Loading and Init must still succeed, and only
        // the call that needs the function fails, so the other functions stay usable.
        QVERIFY2(yb.DLL_ChuShiHua("addr", "4301", STANDIN_READER_NO_SFZ, e), qPrintable(e));
        _Rec_DuKaXinXi r;
        QVERIFY(!yb.DLL_DuShenFenZheng(r, e));
        QCOMPARE(e, QStringLiteral("导出动态库的ReadSFZ函数失败!"));
        QString qr;
        QVERIFY(yb.DLL_JiaoYanYiBaoMiMa("H1", "4301", "430102", qr, e));
        QCOMPARE(qr, QStringLiteral("VERIFY:H1:4301:430102"));
        QVERIFY(yb.DLL_XiuGaiYiBaoMiMa("H1", "4301", QStringLiteral("张三"), "430102", qr, e));
        QCOMPARE(qr, QStringLiteral("CHANGE:H1:4301:张三:430102"));
    }

    void noReaderLibrary_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::newRow("nothing configured") << QString();
        QTest::newRow("no such file") << QStringLiteral("/nonexistent/libreader.so");
        QTest::newRow("not a library") << QStringLiteral(STANDIN_EC_DIR "/../CMakeFiles");
    }
    void noReaderLibrary()
    {
        QFETCH(QString, configured);
        QString e;
        QVERIFY(!THuNanYB().DLL_ChuShiHua("addr", "4301", configured, e));
        // Only the start is compared, up to the configured path; the rest of the text is left
        // open.
        QVERIFY2(e.startsWith(QStringLiteral("读卡器不可用\r\n加载 ") + configured + QStringLiteral("  库失败!")), qPrintable(e));
    }

    void eVoucher_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error"); // empty: read; otherwise the start of the text
        QTest::newRow("read") << "0000" << voucher() << QString();
        // The dash is a mark for the test function: the read must fail and leave the error text
        // empty. An empty expected text could not say that, because it stands for success.
        QTest::newRow("success code, no output") << "0000" << QString() << QString("-");
        // Two levels can refuse. Here the library function itself returns something other than
        // 0000; in the next row it returns 0000 and the JSON inside carries a nonzero code.
        QTest::newRow("failure code") << "E0102" << QString()
                                      << QStringLiteral("国家医保电子凭证动态库NationEcTrans函数返回失败，返回值:E0102");
        QTest::newRow("refused by the service")
            << "0000" << QStringLiteral("{\"code\":1002,\"message\":\"电子凭证已过期\"}")
            << QStringLiteral("\r\nNationEcTrans函数返回:1002    message:电子凭证已过期");
        // A missing member fails the whole read, even email, which none of the checks on the
        // record use.
        QTest::newRow("member missing") << "0000" << voucher("email")
                                        << QStringLiteral("\r\n解析返回的JSON错误:解析的JSON文本中不存在名为 email 的节点\r\n");
        QTest::newRow("not JSON") << "0000" << QStringLiteral("<html>") << QStringLiteral("\r\n解析返回的JSON错误:");
    }
    void eVoucher()
    {
        QFETCH(QString, code);
        QFETCH(QString, output);
        QFETCH(QString, error);
        // The institution code, the service address and the library folder must be in place before
        // the read; the code is compared again in the request at the end.
        dm->Execute("UPDATE G_AC01_A2 SET YBJK_JIGOUBIANMA = 'H43010500001'");
        ini->WriteParamEntryString(50016, "https://ec.example.cn/decode");
        YBJK_DuKa::SheZhiChengXuWenJianJia(QStringLiteral(STANDIN_EC_DIR));
        setEc(code.toLatin1().constData(), gbk(output).constData());
        THuNanYB yb;
        _Rec_DuKaXinXi r;
        QString e;
        const bool ok = yb.DLL_DuYiBaoDianZiPingZheng(r, e);
        if (error == "-") {
            QVERIFY(!ok);
            QCOMPARE(e, QString());
            return;
        }
        QCOMPARE(ok, error.isEmpty());
        QVERIFY2(e.startsWith(error), qPrintable(e));
        if (!ok) {
            QVERIFY(r.mdtrt_cert_type.isEmpty());
            return;
        }
        QCOMPARE(r.psn_name, QStringLiteral("李四"));
        QCOMPARE(r.certNo, QStringLiteral("430105199001010023"));
        QCOMPARE(r.insuplc_admdvs, QStringLiteral("430102"));
        // The token takes the place of the certificate number and the type is 01, against 02 for
        // an identity card and 03 for a social security card.
        QCOMPARE(r.mdtrt_cert_no, QStringLiteral("EC-TOKEN-0123456789abcdef"));
        QCOMPARE(r.mdtrt_cert_type, QStringLiteral("01"));
        // the request names the institution and the operator signed in here
        QCOMPARE(QString::fromUtf8(lastRequest()),
                 TYiBao_GuoJiaDongTaiKu::QingQiuWenBen("H43010500001", "7", QStringLiteral("王收费")));
        // The comparison above builds its expected text with the program's own function. This one
        // looks for the name itself, and shows that the request travels as UTF-8, unlike the ANSI
        // texts of the card reader.
        QVERIFY(QString::fromUtf8(lastRequest()).contains(QStringLiteral("\"operatorName\":\"王收费\"")));
    }

    void eVoucherRefusals()
    {
        _Rec_DuKaXinXi r;
        QString e;
        YBJK_DuKa::SheZhiChengXuWenJianJia(dir->path()); // no library there
        QVERIFY(!THuNanYB().DLL_DuYiBaoDianZiPingZheng(r, e));
        QCOMPARE(e, QStringLiteral("读卡器不可用\r\n在本软件所在文件夹加载国家医保电子凭证动态库 NationECCode.dll  失败!"));
        YBJK_DuKa::SheZhiChengXuWenJianJia(QStringLiteral(STANDIN_EC_DIR));
        // The library can be found this time, so the missing operator is the only reason left for
        // a refusal.
        THuNanYB::SheZhiDengLuYongHu(QString(), QString(), QString());
        QVERIFY(!THuNanYB().DLL_DuYiBaoDianZiPingZheng(r, e));
        QCOMPARE(e, QStringLiteral("没有登录的操作员，不能读取医保电子凭证"));
    }

    void tokenMaskedInCallLog()
    {
        FakeYiBaoGateway gw;
        // The fake writes its connection settings to the database and the local store, so this
        // must come before the interface loads its configuration.
        gw.configure(*dm, *ini);
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        _Rec_1101In in;
        in.mdtrt_cert_type = "01";
        in.mdtrt_cert_no = "EC-TOKEN-0123456789abcdef";
        in.psn_cert_type = "01";
        in.certno = "430105199001010023";
        in.psn_name = QStringLiteral("李四");
        const QDateTime t = dm->DBExecProc_GetDBServerDateTime();
        // One server time serves both the message id and the time in the head.
        const QString request = yb.JSON_1101_InputMakeString(in, yb.Create_msgid(false, t), "430102",
                                                             TYiBaoJiXianBan::_DateTimeToStr_1(t));
        QString answer, error;
        QCOMPARE(yb.Call_InterfaceService(request, answer, error), 0);
        // the platform gets the token, the log keeps nothing that works as one
        QVERIFY(gw.journal().last().body.contains("EC-TOKEN-0123456789abcdef"));
        const QString logged = dm->Query("SELECT RUCAN FROM G_BA01_JIEKOUDIAOYONGRIZHI").value(0, 0).toString();
        // The digits from the middle of the token are searched for in the whole logged request, so
        // a second copy under another member name would be found as well.
        QVERIFY(!logged.contains("0123456789"));
        // Four characters stay readable at each end, enough to match a log entry to a voucher but
        // not to use it.
        QVERIFY(logged.contains(QStringLiteral("\"mdtrt_cert_no\":\"EC-T*****************cdef\"")));
        QVERIFY(logged.contains(QStringLiteral("\"certno\":\"430105199001010023\"")));
        // other kinds of document are the person's number and stay as they are
        QCOMPARE(THuNanYB::RiZhiWenBen(QStringLiteral("{\"mdtrt_cert_type\":\"02\",\"mdtrt_cert_no\":\"4301\"}")),
                 QStringLiteral("{\"mdtrt_cert_type\":\"02\",\"mdtrt_cert_no\":\"4301\"}"));
    }
};

// Creates the application object and runs the slots; initTestCase comes first and init and cleanup
// surround each test.
QTEST_MAIN(TestYbjkDuKa)
#include "tst_ybjk_duka.moc"
