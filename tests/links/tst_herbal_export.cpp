// The herbal dispensing-machine export: the vendor rows and the JSON request as tables of cases,
// the push into a vendor database (SQLite through Qt's ODBC driver standing in for SQL Server),
// the web-service transfer against a fake on loopback, and the window.
#include "app/UModuleWindows.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Launchers.h"
#include "data/UMainDataModule_Records_Clinical.h"
#include "links/UZiDongHuaZhongYaoTiaoJiXitong.h"
#include "links/UZiDongHuaZhongYaoTiaoJi_FengZhuang.h"
#include "tests/support/AppFixture.h"
#include "tests/support/FakeAIService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using testsupport::FakeAIService;

namespace {

// "MLSN|名称|用量|副数|单价|自备|序号|用法|炮制"
TZhongYaoTiaoJiMingXi herb(const QString &text)
{
    // value() returns an empty string past the end of the list, so trailing fields may be left off
    // and become 0, false or empty text. The price is different: its parse result is dereferenced,
    // so the fifth field must be a valid number.
    const QStringList f = text.split(QLatin1Char('|'));
    TZhongYaoTiaoJiMingXi m;
    m.mlsn = f.value(0).toLongLong();
    m.mc = f.value(1);
    m.yongLiang = f.value(2).toInt();
    m.tianShu = f.value(3).toInt();
    m.danJia = *Decimal::parse(f.value(4));
    m.shiFouZiBei = f.value(5) == QLatin1String("1");
    m.xuHao = f.value(6).toInt();
    m.yongFa = f.value(7);
    m.caoYaoPaoZhi = f.value(8);
    return m;
}

TZhongYaoTiaoJiChuFang prescription()
{
    // The tests below calculate with these figures: 7 doses at 35.50 make 248.50, 2 bags a dose
    // make 14, and two of the three herbs count because the second is self-supplied. The blanks
    // around the texts must be gone in the output.
    TZhongYaoTiaoJiChuFang cf;
    cf.yiZhuJiLuSN = 8801;
    cf.xingMing = QStringLiteral(" 王小明 ");
    cf.xingBie = QStringLiteral("男 ");
    cf.dianHua = QStringLiteral(" 13800138000");
    cf.diZhi = QStringLiteral(" 长沙市芙蓉区 ");
    cf.keShi = QStringLiteral("中医科 ");
    cf.yiSheng = QStringLiteral(" 李医生");
    cf.chuShengRiQi = QDate(1980, 6, 1);
    cf.yiZhuShiJian = QDateTime(QDate(2025, 5, 20), QTime(9, 30, 15));
    cf.yiShouFei = true;
    cf.fuShu = 7;
    cf.danJiJiaGe = Decimal::of("35.50");
    cf.xiangMuShuLiang = 2;
    cf.mingXi = {herb("11|当归 |10|7|0.35|0|1|水煎服|先煎"), herb("12|黄芪|15|7|1.2|1|2|水煎服|"),
                 herb("13|甘草|7|7|0.125|0|3|水煎服|后下")};
    return cf;
}

QString vendorTables()
{
    // Names in square brackets are SQL Server's style, which SQLite accepts too. The 28 columns
    // match the row checked in headerRow(). This table has no key, so it would itself accept the
    // same prescription twice.
    return QStringLiteral(
        "CREATE TABLE T_DATA_PRESCRIPTION ([AUTOID] TEXT, [ID] TEXT, [REGISTER_ID] TEXT, [NAME] TEXT, [SEX] TEXT,"
        " [AGE] INTEGER, [TELE] TEXT, [EMAIL] TEXT, [DEPARTMENT_NAME] TEXT, [DOCTOR_NAME] TEXT, [PRESCRIPTION_NAME] TEXT,"
        " [PRESCRIBE_TIME] TIMESTAMP, [CREATOR_NAME] TEXT, [CREATION_TIME] TIMESTAMP, [VALUE_SN] TEXT, [VALUER_NAME] TEXT,"
        " [VALUATION_TIME] TIMESTAMP, [PRICE] REAL, [QUANTITY] REAL, [QUANTITY_DAY] REAL, [PRICE_TOTAL] REAL,"
        " [PAYMENT_TYPE] TEXT, [PAYMENT_STATUS] TEXT, [DATA_SOURCE] TEXT, [DEVICE_ID] TEXT, [PROCESS_STATUS] TEXT,"
        " [DESCRIPTION] TEXT, [GRANULE_COUNT] INTEGER)");
}

QString vendorDetailTable()
{
    // a second line with the same number breaks the key: the whole prescription must roll back
    return QStringLiteral("CREATE TABLE T_DATA_PRESCRIPTION_DETAIL ([ID] TEXT, [NO] INTEGER, [GRANULE_ID] TEXT,"
                          " [GRANULE_NAME] TEXT, [DOSE_HERB] REAL, [EQUIVALENT] REAL, [DOSE] REAL, [PRICE] REAL,"
                          " PRIMARY KEY ([ID], [NO]))");
}

// A vendor database file reached through the SQLite ODBC driver.
class VendorDb {
public:
    VendorDb()
    {
        // The timeout lets a connection wait up to five seconds for a lock held by another one, as
        // happens when two threads push at once.
        m_conn = QStringLiteral("DRIVER=SQLite3;Database=%1;Timeout=5000;").arg(m_dir.filePath(QStringLiteral("vendor.db")));
        // The fixed connection name allows one VendorDb at a time: a second addDatabase() with
        // this name would replace the first connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("vendor-fixture"));
        db.setDatabaseName(m_conn);
        m_ok = db.open();
        QSqlQuery q(db);
        // The chain stops at the first failure, and ok() passes it on to the test, because a
        // constructor cannot return a result.
        m_ok = m_ok && q.exec(vendorTables()) && q.exec(vendorDetailTable());
    }
    ~VendorDb()
    {
        // removeDatabase() wants no handle left in use. The temporary one here ends with its
        // statement, and the file is closed before m_dir deletes its folder.
        QSqlDatabase::database(QStringLiteral("vendor-fixture"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("vendor-fixture"));
    }
    bool ok() const { return m_ok; }
    const QString &conn() const { return m_conn; }
    // Gives -1 when the query fails, so a missing table is not mistaken for an empty one. The name
    // goes into the SQL as it stands.
    qint64 count(const QString &table) const
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("vendor-fixture"), false));
        q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        return q.next() ? q.value(0).toLongLong() : -1;
    }
    // Collects the values in column order. Failing SQL gives an empty list, which then does not
    // match the expected rows.
    QList<QVariantList> rows(const QString &sql) const
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("vendor-fixture"), false));
        q.exec(sql);
        QList<QVariantList> out;
        while (q.next()) {
            QVariantList r;
            for (int c = 0; c < q.record().count(); ++c)
                r << q.value(c);
            out << r;
        }
        return out;
    }

private:
    QTemporaryDir m_dir;
    QString m_conn;
    bool m_ok = false;
};

// Position of a column in the header row. An unknown name gives -1, which at() does not accept, so
// names must be written with their brackets.
int column(const QString &name) { return int(ZhongYaoTiaoJi_ChuFangLie().indexOf(name)); }

} // namespace

// The tests fall into four groups: the functions that make rows, connection string and JSON; the
// web service; the vendor database; and the window. Only tests whose names begin with window open
// the application and its database, in init(). VendorDb and FakeAIService are built inside the
// tests that use them, so no vendor data passes from one test to another.
class TestHerbalExport : public QObject, testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData m_usd;

private slots:
    // ---- the vendor rows ----
    void headerRow_data()
    {
        QTest::addColumn<QString>("col");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("id as text") << "[ID]" << QVariant(QStringLiteral("8801"));
        QTest::newRow("name trimmed") << "[NAME]" << QVariant(QStringLiteral("王小明"));
        QTest::newRow("sex trimmed") << "[SEX]" << QVariant(QStringLiteral("男"));
        QTest::newRow("phone trimmed") << "[TELE]" << QVariant(QStringLiteral("13800138000"));
        QTest::newRow("department") << "[DEPARTMENT_NAME]" << QVariant(QStringLiteral("中医科"));
        QTest::newRow("doctor") << "[DOCTOR_NAME]" << QVariant(QStringLiteral("李医生"));
        QTest::newRow("prescribed") << "[PRESCRIBE_TIME]" << QVariant(QDateTime(QDate(2025, 5, 20), QTime(9, 30, 15)));
        QTest::newRow("dose price") << "[PRICE]" << QVariant(35.5);
        // Bags for the whole prescription: 2 a dose × 7 doses.
        QTest::newRow("two bags a dose") << "[QUANTITY]" << QVariant(14.0);
        QTest::newRow("doses") << "[QUANTITY_DAY]" << QVariant(7.0);
        // Dose price times doses: 35.50 × 7 = 248.5.
        QTest::newRow("total") << "[PRICE_TOTAL]" << QVariant(248.5);
        QTest::newRow("payment type") << "[PAYMENT_TYPE]" << QVariant(QStringLiteral("自费"));
        QTest::newRow("paid") << "[PAYMENT_STATUS]" << QVariant(QStringLiteral("PAYED"));
        QTest::newRow("source") << "[DATA_SOURCE]" << QVariant(QStringLiteral("HIS"));
        QTest::newRow("status") << "[PROCESS_STATUS]" << QVariant(QStringLiteral("NEW"));
        // Counts the lines sent, not the lines written: the self-supplied herb is left out of the
        // three.
        QTest::newRow("granules") << "[GRANULE_COUNT]" << QVariant(2);
    }
    void headerRow()
    {
        QFETCH(QString, col);
        QFETCH(QVariant, value);
        const QVector<QVariant> row = ZhongYaoTiaoJi_ChuFangHang(prescription(), QDateTime(QDate(2025, 6, 2), QTime(8, 0)));
        // Names and values are two separate lists joined by position, so their lengths have to
        // agree.
        QCOMPARE(row.size(), 28);
        QCOMPARE(ZhongYaoTiaoJi_ChuFangLie().size(), 28);
        QCOMPARE(row.at(column(col)), value);
    }

    void headerNullColumns()
    {
        const QVector<QVariant> row = ZhongYaoTiaoJi_ChuFangHang(prescription(), QDateTime::currentDateTime());
        for (const char *c : {"[AUTOID]", "[REGISTER_ID]", "[EMAIL]", "[PRESCRIPTION_NAME]", "[CREATOR_NAME]",
                              "[VALUE_SN]", "[VALUER_NAME]", "[DEVICE_ID]", "[DESCRIPTION]"}) {
            QVERIFY2(row.at(column(QString::fromLatin1(c))).isNull(), c);
            // The null still has to carry its column's type, since the database driver binds a
            // null parameter by that type.
            QCOMPARE(row.at(column(QString::fromLatin1(c))).metaType(), QMetaType::fromType<QString>());
        }
        for (const char *c : {"[CREATION_TIME]", "[VALUATION_TIME]"}) {
            QVERIFY2(row.at(column(QString::fromLatin1(c))).isNull(), c);
            QCOMPARE(row.at(column(QString::fromLatin1(c))).metaType(), QMetaType::fromType<QDateTime>());
        }
    }

    void age_data()
    {
        QTest::addColumn<QDate>("birth");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("age");
        QTest::newRow("day before the birthday") << QDate(1980, 6, 1) << QDateTime(QDate(2025, 5, 31), QTime(23, 59)) << 44;
        QTest::newRow("birthday at midnight") << QDate(1980, 6, 1) << QDateTime(QDate(2025, 6, 1), QTime(0, 0)) << 45;
        QTest::newRow("birthday at ten") << QDate(1980, 6, 1) << QDateTime(QDate(2025, 6, 1), QTime(10, 0)) << 45;
        // 2025 has no 29 February, so the year is complete on 1 March: 24 the day before, 25 then.
        QTest::newRow("leap-day birth, 28 Feb") << QDate(2000, 2, 29) << QDateTime(QDate(2025, 2, 28), QTime(12, 0)) << 24;
        QTest::newRow("leap-day birth, 1 Mar") << QDate(2000, 2, 29) << QDateTime(QDate(2025, 3, 1), QTime(12, 0)) << 25;
        QTest::newRow("born today") << QDate(2025, 6, 1) << QDateTime(QDate(2025, 6, 1), QTime(12, 0)) << 0;
        // An invalid date gives 0, the same as a child born today.
        QTest::newRow("unknown birth") << QDate() << QDateTime(QDate(2025, 6, 1), QTime(12, 0)) << 0;
    }
    void age()
    {
        QFETCH(QDate, birth);
        QFETCH(QDateTime, now);
        QFETCH(int, age);
        QCOMPARE(ZhongYaoTiaoJi_ZhouSui(birth, now), age);
        // The same case once more through the header row, which must take the age from the time
        // passed in and not from the clock.
        TZhongYaoTiaoJiChuFang cf = prescription();
        cf.chuShengRiQi = birth;
        QCOMPARE(ZhongYaoTiaoJi_ChuFangHang(cf, now).at(column(QStringLiteral("[AGE]"))).toInt(), age);
    }

    void detailRows()
    {
        const QVector<QVector<QVariant>> rows = ZhongYaoTiaoJi_MingXiHang(prescription());
        QCOMPARE(rows.size(), 2); // the self-supplied 黄芪 stays home
        // The last value is the price of the line, 10 × 0.35 = 3.5, not the unit price. The name
        // has lost its trailing blank.
        QCOMPARE(rows[0], (QVector<QVariant>{QStringLiteral("8801"), 1, QStringLiteral("11"), QStringLiteral("当归"),
                                             10.0, 0, 0, 3.5}));
        // numbers kept: the machine sees 1 and 3; 7 g at 0.125 is exactly 0.875
        QCOMPARE(rows[1], (QVector<QVariant>{QStringLiteral("8801"), 3, QStringLiteral("13"), QStringLiteral("甘草"),
                                             7.0, 0, 0, 0.875}));
        QCOMPARE(ZhongYaoTiaoJi_MingXiLie().size(), rows[0].size());
    }

    void connectionString_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        // Port 0 leaves the PORT keyword out, as -1 does below.
        QTest::newRow("default port") << 0 << "pw"
                                      << "DRIVER={FreeTDS};SERVER={db.clinic\\SQLEXPRESS};DATABASE={HIS};UID={sa};PWD={pw};"
                                         "Encryption=require;ClientCharset=UTF-8;";
        QTest::newRow("port given") << 1433 << "pw"
                                    << "DRIVER={FreeTDS};SERVER={db.clinic\\SQLEXPRESS};PORT=1433;DATABASE={HIS};UID={sa};"
                                       "PWD={pw};Encryption=require;ClientCharset=UTF-8;";
        // In an ODBC connection string a value in braces runs to the first single closing brace.
        // The closing brace in the password is therefore doubled, and the whole text stays one PWD
        // value; the Encryption setting that follows is untouched.
        QTest::newRow("a password cannot add keywords")
            << -1 << "a};Encryption=off;{"
            << "DRIVER={FreeTDS};SERVER={db.clinic\\SQLEXPRESS};DATABASE={HIS};UID={sa};PWD={a}};Encryption=off;{};"
               "Encryption=require;ClientCharset=UTF-8;";
    }
    void connectionString()
    {
        QFETCH(int, port);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        QCOMPARE(TZhongYaoZiDongTiaoJi_MSSQL::LianJieZiFuChuan(QStringLiteral(" db.clinic\\SQLEXPRESS "),
                                                               QStringLiteral("HIS"), QStringLiteral("sa"), password, port),
                 expected);
    }

    // ---- the JSON request ----
    void jsonRequest()
    {
        const TZhongYaoZiDongTiaoJi_GuiYuanYiSheng t(QStringLiteral("http://127.0.0.1:1/x"));
        // Of the arguments, 3 comes back as Frequency and true as BaseOnHerbDose. The date gives
        // the age, 45 on 2 June 2025.
        const QString doc = t.JSON_InputMakeString(prescription(), 2, 3, true, QDate(2025, 6, 2));
        const QStringList order = {"Code", "Patient", "AgeYear", "Sex", "PrescribeTime", "Days", "Frequency",
                                   "Department", "PhysicianName", "BaseOnHerbDose", "QuYaoNo", "JianFa", "YongFaXiang",
                                   "Usage", "Addr", "PayType", "Phone", "RegId", "TotalPrice", "Bed", "DeliveryWay",
                                   "Description", "DrugType", "MedicineCount", "PrescriptionDetail"};
        int at = 0;
        // The order is checked in the raw text, because a parsed QJsonObject keeps its members
        // sorted by name. Each search starts at the previous match, so a member that is missing or
        // comes too early gives -1 and fails.
        for (const QString &m : order) {
            const int i = doc.indexOf(QLatin1Char('"') + m + QStringLiteral("\":"), at);
            QVERIFY2(i > at || (at == 0 && i == 1), qPrintable(m));
            at = i;
        }
        QVERIFY(!doc.contains(QLatin1Char('\n')));
        const QJsonObject o = QJsonDocument::fromJson(doc.toUtf8()).object();
        QCOMPARE(o.value("Code").toString(), QStringLiteral("8801"));
        QCOMPARE(o.value("Patient").toString(), QStringLiteral("王小明"));
        QCOMPARE(o.value("AgeYear").toString(), QStringLiteral("45岁"));
        QCOMPARE(o.value("PrescribeTime").toString(), QStringLiteral("2025-05-20T09:30:15+08:00"));
        QCOMPARE(o.value("Days").toInt(), 7);
        QCOMPARE(o.value("Frequency").toInt(), 3);
        QCOMPARE(o.value("BaseOnHerbDose").toBool(), true);
        QCOMPARE(o.value("YongFaXiang").toString(), QStringLiteral("水煎服"));
        QCOMPARE(o.value("PayType").toString(), QStringLiteral("系统外收款"));
        QCOMPARE(o.value("MedicineCount").toInt(), 2);
        const QJsonArray d = o.value("PrescriptionDetail").toArray();
        QCOMPARE(d.size(), 2);
        // The second entry keeps number 3: leaving out the self-supplied herb does not renumber
        // the rest.
        QCOMPARE(d[1].toObject().value("IndexNo").toInt(), 3);
        QCOMPARE(d[1].toObject().value("Name").toString(), QStringLiteral("甘草"));
        QCOMPARE(d[1].toObject().value("DecoctionMethod").toString(), QStringLiteral("后下"));
        // Searched in the text, since a parsed number would hide how it was written, such as
        // 0.8750.
        QVERIFY(doc.contains(QStringLiteral("\"Total\":0.875,")));
        QVERIFY(doc.contains(QStringLiteral("\"Total\":3.5,")));
        // A prescription without lines gives an empty string and not an empty JSON object, so the
        // caller can tell that there is nothing to send.
        QVERIFY(t.JSON_InputMakeString(TZhongYaoTiaoJiChuFang(), 0, 2, false).isEmpty());
    }

    // ---- the web service ----
    void httpTransfer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("errorPart"); // empty: accepted
        QTest::newRow("accepted") << 200 << 0 << false << QString();
        QTest::newRow("refused") << 500 << 0 << false << QStringLiteral("HTTP/1.1 500");
        // The answer comes after 3000 ms, while the read limit set in the test is 500 ms.
        QTest::newRow("time-out") << 200 << 3000 << false << QStringLiteral("超时");
        QTest::newRow("cancelled") << 200 << 3000 << true << QStringLiteral("已取消");
    }
    void httpTransfer()
    {
        QFETCH(int, status);
        QFETCH(int, delayMs);
        QFETCH(bool, cancel);
        QFETCH(QString, errorPart);
        FakeAIService vendor{FakeAIService::PlainHttp{}};
        FakeAIService::Answer a;
        a.status = status;
        a.reason = status == 200 ? "OK" : "Internal Server Error";
        a.body = R"({"Code":0,"Message":"收到"})";
        a.delayMs = delayMs;
        vendor.setAnswer(QStringLiteral("/api/prescription"), a);
        // DuQuChaoShiMs() returns a reference to a static setting, so the old value is kept and
        // put back straight after the call, before a failing check could leave the function.
        const int oldRead = TZhongYaoZiDongTiaoJi_GuiYuanYiSheng::DuQuChaoShiMs();
        // With 10000 ms neither the limit nor the answer at 3000 ms comes before the cancellation
        // at 200 ms.
        TZhongYaoZiDongTiaoJi_GuiYuanYiSheng::DuQuChaoShiMs() = cancel ? 10000 : 500;
        const TZhongYaoZiDongTiaoJi_GuiYuanYiSheng t(vendor.url(QStringLiteral("/api/prescription")));
        const QString doc = t.JSON_InputMakeString(prescription(), 0, 2, false);
        std::atomic_bool stop{false};
        // The timer fires in this thread, so the flag is set only if Call_InterfaceService keeps
        // handling events while it waits.
        if (cancel)
            QTimer::singleShot(200, [&stop] { stop = true; });
        QString reply, err;
        // Returns 0 with the answer in reply, or -1 with the reason in err.
        const int r = t.Call_InterfaceService(doc, reply, err, &stop);
        TZhongYaoZiDongTiaoJi_GuiYuanYiSheng::DuQuChaoShiMs() = oldRead;
        if (errorPart.isEmpty()) {
            QCOMPARE(r, 0);
            QCOMPARE(reply, QStringLiteral(R"({"Code":0,"Message":"收到"})"));
            QCOMPARE(vendor.journal().size(), 1);
            const FakeAIService::Request &req = vendor.journal().first();
            QCOMPARE(req.method, QByteArray("POST"));
            QCOMPARE(QString::fromUtf8(req.body), doc); // the members arrive as written, in order
            QCOMPARE(req.header("Content-Type"), QByteArray("application/json;charset=UTF-8"));
            QCOMPARE(req.header("Accept"), QByteArray("application/json"));
        } else {
            QCOMPARE(r, -1);
            QVERIFY2(err.startsWith(QStringLiteral("【HIS】连接中药调剂系统接口进行传输时发生错误")), qPrintable(err));
            QVERIFY2(err.contains(errorPart), qPrintable(err));
        }
    }

    // ---- the vendor database ----
    void pushOnce()
    {
        VendorDb v;
        QVERIFY(v.ok());
        TZhongYaoZiDongTiaoJi_MSSQL t;
        QString err;
        QVERIFY2(t.ConnectOdbc(v.conn(), err), qPrintable(err));
        // The time is passed in so that the age is fixed: midnight of the birthday gives 45.
        QVERIFY2(t.PushData(prescription(), err, QDateTime(QDate(2025, 6, 1), QTime(0, 0))), qPrintable(err));
        QCOMPARE(v.count("T_DATA_PRESCRIPTION"), 1);
        QCOMPARE(v.rows("SELECT [ID], [NAME], [AGE], [QUANTITY], [PRICE_TOTAL], [PROCESS_STATUS], [AUTOID] IS NULL"
                        " FROM T_DATA_PRESCRIPTION"),
                 (QList<QVariantList>{{QStringLiteral("8801"), QStringLiteral("王小明"), 45, 14, 248.5, QStringLiteral("NEW"), 1}}));
        const QList<QVariantList> d = v.rows("SELECT [NO], [GRANULE_NAME], [PRICE] FROM T_DATA_PRESCRIPTION_DETAIL ORDER BY [NO]");
        QCOMPARE(d.size(), 2);
        QCOMPARE(d[0][1].toString(), QStringLiteral("当归"));
        QCOMPARE(d[1][0].toInt(), 3);
        QCOMPARE(d[1][2].toDouble(), 0.875);

        // The repeated push has to fail with its own message and leave both tables as they were.
        QVERIFY(!t.PushData(prescription(), err));
        QCOMPARE(err, QStringLiteral("这个处方已经推送,不能重复推送!"));
        QCOMPARE(v.count("T_DATA_PRESCRIPTION"), 1);
        QCOMPARE(v.count("T_DATA_PRESCRIPTION_DETAIL"), 2);
    }

    void failingDetailRollsBackTheWhole()
    {
        VendorDb v;
        QVERIFY(v.ok());
        TZhongYaoTiaoJiChuFang cf = prescription();
        // mingXi[1] is self-supplied and not written, so index 2 is the second detail row. Both
        // rows then have ID 8801 and NO 1.
        cf.mingXi[2].xuHao = 1; // the second detail row repeats the first one's key
        TZhongYaoZiDongTiaoJi_MSSQL t;
        QString err;
        QVERIFY(t.ConnectOdbc(v.conn(), err));
        QVERIFY(!t.PushData(cf, err));
        QVERIFY(!err.isEmpty());
        // Header and details stand or fall together: zero in both tables shows that nothing
        // inserted before the failure stayed.
        QCOMPARE(v.count("T_DATA_PRESCRIPTION"), 0);
        QCOMPARE(v.count("T_DATA_PRESCRIPTION_DETAIL"), 0);
        // and the prescription goes through once mended
        QVERIFY2(t.PushData(prescription(), err), qPrintable(err));
        QCOMPARE(v.count("T_DATA_PRESCRIPTION_DETAIL"), 2);
    }

    void twoWorkstationsWriteOnce()
    {
        VendorDb v;
        QVERIFY(v.ok());
        const QString conn = v.conn();
        // Both threads add to it, so it has to be atomic.
        std::atomic_int ok{0};
        auto push = [&] {
            // Each thread makes its own object, because a Qt database connection may be used only
            // in the thread that created it.
            TZhongYaoZiDongTiaoJi_MSSQL t;
            QString err;
            if (t.ConnectOdbc(conn, err) && t.PushData(prescription(), err))
                ++ok;
        };
        // Three rounds of two make six pushes, of which one may succeed: in the first round the
        // two compete, and later ones find the prescription written.
        for (int round = 0; round < 3; ++round) {
            std::unique_ptr<QThread> a(QThread::create(push)), b(QThread::create(push));
            a->start();
            b->start();
            QVERIFY(a->wait(30000));
            QVERIFY(b->wait(30000));
        }
        QCOMPARE(ok.load(), 1);
        QCOMPARE(v.count("T_DATA_PRESCRIPTION"), 1);
        QCOMPARE(v.count("T_DATA_PRESCRIPTION_DETAIL"), 2);
    }

    void connectionFailureHidesThePassword()
    {
        QTcpServer closed; // a port nobody answers on once closed
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // Read before close(), after which the server no longer reports its port.
        const quint16 port = closed.serverPort();
        closed.close();
        TZhongYaoZiDongTiaoJi_MSSQL t;
        QString err;
        QVERIFY(!t.ConnectToMSSQL(QStringLiteral("127.0.0.1"), QStringLiteral("HIS"), QStringLiteral("sa"),
                                  QStringLiteral("Geheim-42"), port, err));
        QVERIFY(!err.isEmpty());
        QVERIFY2(!err.contains(QStringLiteral("Geheim-42")), qPrintable(err));
        // Without a connection PushData gives its own fixed message, not the driver's text from
        // the failed attempt.
        QVERIFY(!t.PushData(prescription(), err));
        QCOMPARE(err, QStringLiteral("未能连接到MSSQL中间库，请查看MSSQLServer中间库服务器配置信息是否正确!"));
    }

    // ---- the window ----
    void init()
    {
        // Qt calls init() before each test function and each data row, so the other tests leave
        // here without the cost of opening the application.
        if (!QTest::currentTestFunction() || !QByteArray(QTest::currentTestFunction()).startsWith("window"))
            return;
        openApp();
        // Starts from a new record, so rights from an earlier test do not add up.
        m_usd = TmyUserSecurityData();
        m_usd.UserSN = 10;
        m_usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        // Rights control is switched on above, so the window opens for m_usd because of this
        // entry; windowFromChargingNeedsTheRight() also tries a user without it.
        m_usd.AppendRightItem(10083, {10083, QStringLiteral("中药自动化调剂系统数据传输"), true});
        dm->Execute("INSERT INTO G_AE02_A1 (DEPTSN, DEPTNAME, R_GUID, R_LASTMODIFYTIME) VALUES (93, '中医科', 'g93', CURRENT_TIMESTAMP)");
        dm->Execute("UPDATE G_AE01_A1 SET DEPTSN = 93 WHERE USERSN = 1");
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ, LXDH) VALUES (1, '张三', '女', '1990-03-04', '139')");
        TYiZhuMingXiList lines;
        // The fields stand in the order they are read below. Two lines are 草药 and one is 单药; one
        // of the two herbs is self-supplied, so the window lists two lines and sends one.
        const QStringList rows = {"1|草药|10|7|0.35|0|1", "2|草药|15|7|1.2|1|2", "3|单药|1|3|15.5|0|3"};
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList f = rows[i].split('|');
            _YiZhuMingXiRec l;
            l.MINGXIJILUSN = 1000 + i;
            l.MLSN = f[0].toLongLong();
            l.MC = QStringLiteral("药%1").arg(l.MLSN);
            l.FENLEI = f[1];
            l.YONGLIANG = f[2].toInt();
            l.PINDU = 1;
            l.TIANSHU = f[3].toInt();
            l.DANJIA_K1 = *Decimal::parse(f[4]);
            l.DANJIA_K2 = *Decimal::parse(f[4]);
            l.SHIFOUZIBEI = f[5] == "1";
            l.ZUNEIPAIXUHAO = f[6].toLongLong();
            l.YONGFA = QStringLiteral("水煎服");
            l.FENZUDADANHAO = 1;
            lines.append(l);
        }
        // The order is written by another user than the one who transfers it: user 1 in department
        // 93, with the rights to write orders and adjust prices.
        TmyUserSecurityData doctor;
        doctor.UserSN = 1;
        doctor.UserDeptSN = 93;
        doctor.AppendRightItem(10910, {10910, QStringLiteral("医嘱书写时调整价格"), true});
        doctor.AppendRightItem(Right::OrderWriting, {Right::OrderWriting, QuanXianMingCheng(Right::OrderWriting), true});
        // Saves the order under number 77, which the window tests then open. A failure here makes
        // Qt skip the test function.
        QVERIFY2(dm->MenZhenYiZhu_ZengJiaHuoFuGai(doctor, 77, 1, 1, QDateTime(QDate(2026, 3, 2), QTime(10, 0)),
                                                  QString(), QStringLiteral("感冒"), QString(), QStringLiteral("普通处方"),
                                                  false, lines),
                 qPrintable(dm->LastErrorText()));
    }
    void cleanup()
    {
        // The replacement connection string is static and would outlive the test that set it.
        // cleanup() runs after a failed test too.
        TZhongYaoZiDongTiaoJi_MSSQL::TiDaiLianJie().clear();
        if (dm)
            closeApp();
    }

    void windowWithoutAnOrderAsksForOne()
    {
        // Must come before the lookup, which finds a factory by action name among the registered
        // windows.
        RegisterAllModuleWindows();
        const TWindowFactory f = ModuleWindowFactory(QStringLiteral("Action_ZhongYaoZiDongHuaTiaoJiChuanShu"));
        QVERIFY(f);
        std::unique_ptr<QWidget> w(f(nullptr, m_usd));
        auto *frm = qobject_cast<TZiDongHuaZhongYaoTiaoJiXiTong *>(w.get());
        QVERIFY(frm);
        QCOMPARE(frm->windowTitle(), QStringLiteral("自动化中药调剂系统数据传输"));
        QCOMPARE(frm->Grid_MingXi->rowCount(), 0);
        QVERIFY(!frm->Tabs->isTabEnabled(1));
        TMessageBoxRecorder boxes;
        QTest::mouseClick(frm->Button_MSSQL_ChuanShu, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("请先选择一个处方,这个处方中需要包含中药颗粒"));
    }

    void windowPushesTheChosenOrder()
    {
        VendorDb v;
        QVERIFY(v.ok());
        // While this is set the window connects to the SQLite file, whatever server its fields
        // name. The fields are still read and saved.
        TZhongYaoZiDongTiaoJi_MSSQL::TiDaiLianJie() = v.conn();
        // The window fills its fields from these entries when it is constructed, so they are
        // written first: 55 is the server, 58 the password and 59 the port.
        ini->WriteParamEntryString(55, QStringLiteral("db.clinic"));
        ini->WriteParamEntryString(58, QStringLiteral("Geheim-42"));
        ini->WriteParamEntryInteger(59, 1433);
        const TDialogLaunchers saved = TMyDataModule::DialogLaunchers();
        // Stands in for the dialog that picks an order: it returns 1 with number 77 when the
        // window asks as expected, and otherwise 2 with nothing chosen.
        TMyDataModule::DialogLaunchers().yiZhu = [](QWidget *, const TmyUserSecurityData *, qint64 bingrensn,
                                                    TzqkParam &ps, bool onlyUncharged) {
            if (bingrensn != 0 || onlyUncharged)
                return 2; // every patient's orders, charged or not
            ps.val1 = TValue(qint64(77));
            return 1;
        };
        // No parent owns this window; it is deleted after close() near the end of the test.
        auto *frm = new TZiDongHuaZhongYaoTiaoJiXiTong(nullptr, m_usd, 0);
        QCOMPARE(frm->Edit_MSSQL_ServerIP->text(), QStringLiteral("db.clinic"));
        QCOMPARE(frm->Edit_MSSQL_UserPassword->text(), QStringLiteral("Geheim-42"));
        QCOMPARE(frm->Edit_MSSQL_Port->text(), QStringLiteral("1433"));
        QCOMPARE(frm->Edit_MSSQL_UserPassword->echoMode(), QLineEdit::Password);
        QTest::mouseClick(frm->Button_XuanZe, Qt::LeftButton);
        // Put back before the checks, because a failing QCOMPARE leaves the function at once.
        TMyDataModule::DialogLaunchers() = saved;
        QCOMPARE(frm->yiZhuJiLuSN(), 77);
        QCOMPARE(frm->Grid_MingXi->rowCount(), 2); // herbal lines only
        QCOMPARE(frm->Grid_MingXi->item(1, 0)->checkState(), Qt::Checked);

        TMessageBoxRecorder boxes;
        boxes.queueConfirm(TzqkFunPack::mrNo); // not charged: the operator is asked first
        QTest::mouseClick(frm->Button_MSSQL_ChuanShu, Qt::LeftButton);
        QVERIFY(boxes.texts().join('\n').contains(QStringLiteral("还没有收费")));
        QCOMPARE(v.count("T_DATA_PRESCRIPTION"), 0);

        boxes.clear();
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(frm->Button_MSSQL_ChuanShu, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("推送数据成功"));
        QCOMPARE(v.count("T_DATA_PRESCRIPTION"), 1);
        // One of the two listed herbs is self-supplied. The other costs 10 × 0.35 = 3.5 a dose for
        // 7 days, which the header query below returns.
        QCOMPARE(v.count("T_DATA_PRESCRIPTION_DETAIL"), 1);
        // the granule figures were worked out before the transfer
        QCOMPARE(v.rows("SELECT [PRICE], [QUANTITY_DAY], [GRANULE_COUNT] FROM T_DATA_PRESCRIPTION"),
                 (QList<QVariantList>{{3.5, 7, 1}}));

        boxes.clear();
        boxes.queueConfirm(TzqkFunPack::mrYes);
        // The order is still uncharged, so the question comes again first. PushData's message then
        // ends the window's own text.
        QTest::mouseClick(frm->Button_MSSQL_ChuanShu, Qt::LeftButton);
        QVERIFY(boxes.lastText().endsWith(QStringLiteral("这个处方已经推送,不能重复推送!")));

        // a port that is not a number is refused at the field
        boxes.clear();
        // An empty field counts as no number. The hint appears as a balloon and not as a message
        // box.
        frm->Edit_MSSQL_Port->setText(QString());
        QTest::mouseClick(frm->Button1, Qt::LeftButton);
        QVERIFY(boxes.lastBalloon().startsWith(QStringLiteral("端口必须是")));

        frm->Edit_MSSQL_UserPassword->setText(QStringLiteral("Neu-7"));
        frm->Edit_MSSQL_Database->setText(QStringLiteral(" HIS "));
        // Closing saves the fields. The deferred delete is then delivered by sendPostedEvents()
        // without a running event loop, and frm is not valid afterwards.
        frm->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(ini->ReadParamEntryString(56).asString(), QStringLiteral("HIS"));
        QCOMPARE(ini->ReadParamEntryString(58).asString(), QStringLiteral("Neu-7"));
        // The empty port is stored as 0, the value that leaves PORT out of the connection string.
        QCOMPARE(ini->ReadParamEntryInteger(59).asInteger(), 0);
        // the password is sealed in the settings file
        QFile file(ini->filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains("Neu-7"));
        QVERIFY(bytes.contains("enc1:"));
    }

    void windowFromChargingNeedsTheRight()
    {
        RegisterAllModuleWindows();
        const auto &open = TMyDataModule::DialogLaunchers().ziDongHuaZhongYaoTiaoJi;
        QVERIFY(open);
        TMessageBoxRecorder boxes;
        TmyUserSecurityData nobody;
        nobody.UserSN = 11;
        nobody.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        // User 11 has rights control on but no right 10083, so one message appears.
        open(nullptr, &nobody, 77);
        QCOMPARE(boxes.count(), 1);
        open(nullptr, &m_usd, 77);
        TZiDongHuaZhongYaoTiaoJiXiTong *w = nullptr;
        // The launcher call above gives the test no pointer, so the window is looked up among the
        // top-level widgets. One that is already closing does not count.
        for (QWidget *t : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TZiDongHuaZhongYaoTiaoJiXiTong *>(t); f && !f->isClosing())
                w = f;
        QVERIFY(w);
        QCOMPARE(w->Grid_MingXi->rowCount(), 2);
        // Closed and deleted here, before cleanup() closes the application under it.
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestHerbalExport)
#include "tst_herbal_export.moc"
