// The outpatient log writer's rules: save checks, warning colours, loading and saving.
#include "clinic/UMenZhenRiZhiShuXieGuiZe.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

// Lets the enum be used as a column type, so that data rows can store it and QFETCH can read it
// back.
Q_DECLARE_METATYPE(TRiZhiZiDuan)

namespace {

// A fixed current time handed to the checks, so that limits such as "one minute late" do not
// depend on the clock of the machine.
const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 0));

// A form that passes the checks: the visit at 9:30 lies before kNow at 10:00, and the complaint is
// filled in. Each data row of checks() changes at most one field of it, so a refusal can come only
// from that field.
TMenZhenRiZhiBiaoDan filled()
{
    TMenZhenRiZhiBiaoDan f;
    f.menZhenLeiXing = QStringLiteral("普通门诊");
    f.chuZhenFuZhen = QStringLiteral("初诊");
    f.jiuZhenRiQi = kNow.date();
    f.jiuZhenShiJian = QTime(9, 30);
    f.faBingRiQi = QDate(2026, 3, 1);
    f.zhuSu = QStringLiteral("头痛三天");
    return f;
}

} // namespace

// The rules are tested at two depths. JianCha and JingGao are static and need only a form or a
// text, while saving and loading go through a TMyDataModule connected to a test database. That
// database is created anew for each test, so row counts can be compared with exact numbers.
class TestRiZhiGuiZe : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Declared after `db` so that it is also destroyed before it, as cleanup() does explicitly.
    std::unique_ptr<TMyDataModule> dm;
    TmyUserSecurityData doctor;
    TPatientData patient;

    // Reads the first value of the first row as an integer. It serves for stored numbers as well
    // as for counts; the query must return a row.
    qint64 count(const QString &sql, const fb::Params &p = {}) { return dm->Query(sql, p).value(0, 0).toLongLong(); }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (1, '张三', '男')");
        doctor.UserSN = 10;
        doctor.UserDeptSN = 3;
        // Both rights are given, as the tests save logs and one of them also signs.
        for (int right : {Right::LogWriting, Right::LogSigning})
            doctor.AppendRightItem(right, {right, QuanXianMingCheng(right), true});
        patient.aac001 = TValue(qint64(1));
        // The trailing blank is deliberate: the summary of a backlog item is expected to show the
        // name without it.
        patient.aac003 = TValue(QStringLiteral("张三 "));
        patient.xb = TValue(QStringLiteral("男"));
    }
    void cleanup()
    {
        // The data module is closed first, because it is still connected to the database that the
        // next line removes.
        dm.reset();
        db.reset();
    }

    // `push` marks a save that also sends the log on. `refused` names the field at fault; Wu
    // together with an empty message means that the form is accepted.
    void checks_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("push");
        QTest::addColumn<TRiZhiZiDuan>("refused");
        QTest::addColumn<QString>("message");
        const QString tw = QStringLiteral("体温录入不正确!");
        const QString xy = QStringLiteral("血压录入不正确!");
        const QString xt = QStringLiteral("血糖录入不正确!");
        const QString tz = QStringLiteral("体重录入不正确!");
        QTest::newRow("all filled") << "" << "" << false << TRiZhiZiDuan::Wu << QString();
        // The limit itself is allowed: with kNow at 10:00 a visit at 10:00 passes and one at 10:01
        // is refused. The same late visit passes when the log is pushed.
        QTest::newRow("visit a minute late") << "time" << "10:01" << false << TRiZhiZiDuan::JiuZhenShiJian
                                             << QStringLiteral("就诊日期不能晚于系统当前日期!");
        QTest::newRow("visit now") << "time" << "10:00" << false << TRiZhiZiDuan::Wu << QString();
        QTest::newRow("visit late, pushed") << "time" << "10:01" << true << TRiZhiZiDuan::Wu << QString();
        // The accepted temperatures run from 35 to 42 with both ends included; 34.9 and 42.1 fall
        // just outside.
        QTest::newRow("temperature 35") << "tw" << "35" << false << TRiZhiZiDuan::Wu << QString();
        QTest::newRow("temperature 42") << "tw" << "42" << false << TRiZhiZiDuan::Wu << QString();
        QTest::newRow("temperature 34.9") << "tw" << "34.9" << false << TRiZhiZiDuan::TiWen << tw;
        QTest::newRow("temperature 42.1") << "tw" << "42.1" << false << TRiZhiZiDuan::TiWen << tw;
        // A lone "." is not a number and is refused like a value out of range, but the pushed save
        // below accepts it.
        QTest::newRow("temperature .") << "tw" << "." << false << TRiZhiZiDuan::TiWen << tw;
        QTest::newRow("temperature ., pushed") << "tw" << "." << true << TRiZhiZiDuan::Wu << QString();
        // Blood pressure may be 0 and goes up to 300 inclusive. Both parts share one message, so
        // only the reported field tells systolic from diastolic.
        QTest::newRow("systolic 0") << "xy1" << "0" << false << TRiZhiZiDuan::Wu << QString();
        QTest::newRow("systolic 301") << "xy1" << "301" << false << TRiZhiZiDuan::XueYa1 << xy;
        QTest::newRow("diastolic 300") << "xy2" << "300" << false << TRiZhiZiDuan::Wu << QString();
        QTest::newRow("diastolic 301") << "xy2" << "301" << false << TRiZhiZiDuan::XueYa2 << xy;
        QTest::newRow("sugar 35") << "xt" << "35" << false << TRiZhiZiDuan::Wu << QString();
        QTest::newRow("sugar 35.1") << "xt" << "35.1" << false << TRiZhiZiDuan::XueTang << xt;
        // Weight is accepted from 1 to 200, ends included; 0.5 and 200.5 are refused.
        QTest::newRow("weight 1") << "tz" << "1" << false << TRiZhiZiDuan::Wu << QString();
        QTest::newRow("weight 0.5") << "tz" << "0.5" << false << TRiZhiZiDuan::TiZhong << tz;
        QTest::newRow("weight 200") << "tz" << "200" << false << TRiZhiZiDuan::Wu << QString();
        QTest::newRow("weight 200.5") << "tz" << "200.5" << false << TRiZhiZiDuan::TiZhong << tz;
        // Blanks alone count as no complaint. This too is enforced only when the log is not
        // pushed.
        QTest::newRow("no complaint") << "zs" << "  " << false << TRiZhiZiDuan::ZhuSu
                                      << QStringLiteral("至少需要录入主诉内容!");
        QTest::newRow("no complaint, pushed") << "zs" << "" << true << TRiZhiZiDuan::Wu << QString();
    }
    void checks()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, push);
        QFETCH(TRiZhiZiDuan, refused);
        QFETCH(QString, message);
        TMenZhenRiZhiBiaoDan f = filled();
        // The name in the data row picks the field to overwrite. "all filled" has an empty name,
        // matches no branch and so tests the form unchanged.
        if (field == "time")
            f.jiuZhenShiJian = QTime::fromString(text, "HH:mm");
        else if (field == "tw")
            f.tiWen = text;
        else if (field == "xy1")
            f.xueYa1 = text;
        else if (field == "xy2")
            f.xueYa2 = text;
        else if (field == "xt")
            f.xueTang = text;
        else if (field == "tz")
            f.tiZhong = text;
        else if (field == "zs")
            f.zhuSu = text;
        // Starts from a value other than Wu, so an accepted form passes only if JianCha really
        // writes Wu back instead of leaving the variable alone.
        TRiZhiZiDuan z = TRiZhiZiDuan::TiZhong;
        QCOMPARE(TMenZhenRiZhiShuXieGuiZe::JianCha(f, kNow, push, &z), message);
        QCOMPARE(z, refused);
    }

    void warningColours_data()
    {
        QTest::addColumn<TRiZhiZiDuan>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        // The warning limits belong to the red side: 37.3, 140, 90 and 7 are red, the next lower
        // value of each is not.
        QTest::newRow("37.3") << TRiZhiZiDuan::TiWen << "37.3" << true;
        QTest::newRow("37.2") << TRiZhiZiDuan::TiWen << "37.2" << false;
        QTest::newRow("systolic 140") << TRiZhiZiDuan::XueYa1 << "140" << true;
        QTest::newRow("systolic 139") << TRiZhiZiDuan::XueYa1 << "139" << false;
        QTest::newRow("diastolic 90") << TRiZhiZiDuan::XueYa2 << "90" << true;
        QTest::newRow("diastolic 89") << TRiZhiZiDuan::XueYa2 << "89" << false;
        QTest::newRow("sugar 7") << TRiZhiZiDuan::XueTang << "7" << true;
        QTest::newRow("sugar 6.9") << TRiZhiZiDuan::XueTang << "6.9" << false;
        // An empty field and one that is not a number stay uncoloured, so a half-typed value does
        // not light up. Weight has no warning at all, whatever its value.
        QTest::newRow("empty") << TRiZhiZiDuan::TiWen << "" << false;
        QTest::newRow("not a number") << TRiZhiZiDuan::TiWen << "." << false;
        QTest::newRow("weight never") << TRiZhiZiDuan::TiZhong << "150" << false;
    }
    void warningColours()
    {
        QFETCH(TRiZhiZiDuan, field);
        QFETCH(QString, text);
        QFETCH(bool, red);
        QCOMPARE(TMenZhenRiZhiShuXieGuiZe::JingGao(field, text), red);
    }

    void saveTwiceWritesOneRowAndReloads()
    {
        TMenZhenRiZhiShuXieGuiZe g(*dm, doctor);
        TMenZhenRiZhiBiaoDan f = g.MoRen(false);
        f.zhuSu = QStringLiteral(" 头痛 ");
        f.bingShi = QStringLiteral("  无外伤史  ");
        f.xueYa1 = QStringLiteral("0");
        f.xueYa2 = QStringLiteral("0");
        f.icdBianMa = QStringLiteral("G44.2");
        // CunPan takes the number by reference. With -1 it adds a row and writes the new number
        // back; the second call passes that number and updates the same row, which is why the
        // count stays 1.
        qint64 sn = -1;
        QString err;
        const qint64 first = g.CunPan(f, patient, sn, false, err);
        QVERIFY2(first >= 1, qPrintable(err));
        QCOMPARE(sn, first);
        QCOMPARE(g.CunPan(f, patient, sn, false, err), first);
        QCOMPARE(count("SELECT COUNT(*) FROM G_MR_A1"), 1);

        TMenZhenRiZhiBiaoDan back = g.MoRen(false);
        QVERIFY(g.DuQu(first, back));
        QCOMPARE(back.zhuSu, QStringLiteral("头痛"));
        // The two texts are trimmed differently: the complaint loses blanks on both sides, the
        // history only those at the end, so an indented first line survives.
        QCOMPARE(back.bingShi, QStringLiteral("  无外伤史"));
        QCOMPARE(back.tiWen, QString());           // not measured
        QCOMPARE(back.xueYa1, QStringLiteral("0")); // a measured 0 stays measured
        QCOMPARE(back.icdBianMa, QStringLiteral("G44.2"));
        // Saving the reloaded form must not change what it holds. The temperature left empty is
        // stored as -1 and loads as empty again, whereas the "0" of the blood pressure is stored
        // as 0; mixing the two up would turn "not measured" into a reading.
        QCOMPARE(g.CunPan(back, patient, sn, false, err), first);
        QCOMPARE(count("SELECT CAST(XUEYA1 AS INTEGER) FROM G_MR_A1"), 0);
        QCOMPARE(count("SELECT CAST(TIWEN AS INTEGER) FROM G_MR_A1"), -1);
        // A number without a log makes DuQu return false.
        QVERIFY(!g.DuQu(999, back));
    }

    void aRefusedSaveWritesNothing()
    {
        TMenZhenRiZhiShuXieGuiZe g(*dm, doctor);
        // The default form carries no complaint, so it is refused as it stands.
        TMenZhenRiZhiBiaoDan f = g.MoRen(false);
        qint64 sn = -1;
        QString err;
        TRiZhiZiDuan z;
        QCOMPARE(g.CunPan(f, patient, sn, false, err, &z), qint64(-1));
        QCOMPARE(err, QStringLiteral("至少需要录入主诉内容!"));
        QCOMPARE(z, TRiZhiZiDuan::ZhuSu);
        // The number must stay -1 after a refusal; any other value would make the next attempt
        // look like an update of an existing log.
        QCOMPARE(sn, qint64(-1));
        QCOMPARE(count("SELECT COUNT(*) FROM G_MR_A1"), 0);
    }

    void pushingTwiceMakesOneBacklogItem_data()
    {
        QTest::addColumn<bool>("zhongyi");
        QTest::newRow("western") << false;
        QTest::newRow("chinese") << true;
    }
    void pushingTwiceMakesOneBacklogItem()
    {
        QFETCH(bool, zhongyi);
        TMenZhenRiZhiShuXieGuiZe g(*dm, doctor);
        TMenZhenRiZhiBiaoDan f = g.MoRen(zhongyi);
        f.zhuSu = QStringLiteral("咳嗽");
        qint64 sn = -1;
        QString err;
        // The second push passes the number set by the first, so it has to find the existing
        // backlog item again instead of adding another.
        QVERIFY(g.CunPan(f, patient, sn, true, err) >= 1);
        QVERIFY(g.CunPan(f, patient, sn, true, err) >= 1);
        const fb::DataSet items = dm->Query("SELECT LEIXING, ZHAIYAO, GUANLIANDANJUHAO FROM G_DAIBAN_A1");
        QCOMPARE(items.rowCount(), 1);
        QCOMPARE(items.value(0, "LEIXING").toString().trimmed(), TMenZhenRiZhiShuXieGuiZe::DaiBanLeiXing(zhongyi));
        // The summary is made of the patient's name and sex and the complaint. The name was set as
        // "张三 " and appears trimmed, followed by the two separating blanks.
        QCOMPARE(items.value(0, "ZHAIYAO").toString(), QStringLiteral("姓名:张三  性别:男  【主诉】:咳嗽"));
        // The item points back to its log by number, and the log itself is flagged as being in the
        // backlog, with the kind of medicine the form was created for.
        QCOMPARE(items.value(0, "GUANLIANDANJUHAO").toLongLong(), sn);
        QCOMPARE(count("SELECT COUNT(*) FROM G_MR_A1 WHERE SHIFOUDAIBAN AND SHIFOUZHONGYI = :Z", {{"Z", zhongyi}}), 1);
    }

    // A log signed elsewhere while its window was open is not overwritten, and the doctor is
    // told why rather than a bare failure.
    void aLogSignedMeanwhileIsRefused()
    {
        TMenZhenRiZhiShuXieGuiZe g(*dm, doctor);
        TMenZhenRiZhiBiaoDan f = g.MoRen(false);
        f.zhuSu = QStringLiteral("头痛");
        qint64 sn = -1;
        QString err;
        QVERIFY(g.CunPan(f, patient, sn, false, err) >= 1);
        // Signs the log directly through the data module, past the open form, which therefore
        // still holds the unsigned state. The next save has to notice the signature in the
        // database.
        QVERIFY(dm->MenZhenRiZhi_ShenQian(doctor, sn, true));
        f.zhuSu = QStringLiteral("头痛加重");
        QCOMPARE(g.CunPan(f, patient, sn, false, err), qint64(-1));
        QVERIFY(err.contains(QStringLiteral("已被审签")));
        // The stored complaint is still the first one, so the refused save changed nothing.
        QCOMPARE(dm->Query("SELECT ZHUSHU FROM G_MR_A1").value(0, 0).toString(), QStringLiteral("头痛"));
    }
};

// No widgets are used here, so a QCoreApplication is enough and the test can run without a
// display.
QTEST_GUILESS_MAIN(TestRiZhiGuiZe)
#include "tst_rizhi_guize.moc"
