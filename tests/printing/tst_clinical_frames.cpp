// The clinical print frames: registration ticket, outpatient log, log register, medical
// certificate and picture print. Each prints a document made through the data module's own
// operations with the built-in template of its category; the PDF's text shows what a
// patient or a doctor reads on it.
#include "core/UGlobalDefine.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "data/fb/FbError.h"
#include "data/UMainDataModule_Records_Catalogue.h"
#include "data/UMainDataModule_Records_Clinical.h"
#include "data/UMainDataModule_Records_Registers.h"
#include "printing/UFRDataModule.h"
#include "printing/UFrame_PRN.h"
#include "printing/UFrame_PRN_GuaHaoDan.h"
#include "printing/UFrame_PRN_MenZhenRiZhi.h"
#include "printing/UFrame_PRN_MenZhenRiZhiDengJiBiao.h"
#include "printing/UFrame_PRN_TuPianDaYin.h"
#include "printing/UFrame_PRN_YiXueZhengMingWenShu.h"
#include "printing/report/ReportOutput.h"
#include "tests/support/DatabaseClock.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/SignedIn.h"
#include "tests/support/PrintCapture.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The PNG bytes returned here go into the database as signatures and codes, and the prints are
// compared with them byte for byte, so any re-encoding on the way through the data module or the
// frame would show up as a difference.
QByteArray pngOf(const QColor &colour, int w = 40, int h = 20)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// The text of the pages as pdftotext reads it from the exported PDF, blanks and line breaks
// removed (a long line may be broken anywhere).
QString pdfText(const report::PreparedReport &r)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    // Without the tool the result is a placeholder, not an early failure, so a missing text is
    // reported together with the placeholder and the log names the cause.
    if (pdftotext.isEmpty())
        return QStringLiteral("<pdftotext is not installed>");
    // The directory and the PDF in it are deleted when the function returns, so the text has to be
    // read completely before that.
    QTemporaryDir dir;
    const QString file = dir.filePath("doc.pdf");
    report::exportPdf(r, file);
    QProcess p;
    // The dash makes pdftotext write to its standard output, which is read below once the process
    // has ended or 30 seconds have passed.
    p.start(pdftotext, {file, "-"});
    p.waitForFinished(30000);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// Expected texts go through the same removal of blanks as the page text, otherwise an expectation
// with a blank inside, such as "李时珍 2026-03-04", could never be found in the squeezed PDF text.
QString squeezed(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

} // namespace

class TestClinicalFrames : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    std::unique_ptr<TFRDataModule> fr;
    std::unique_ptr<TMessageBoxRecorder> boxes;
    // One user record serves all tests and initTestCase completes it. Tests that need another user
    // or other rights change a copy, so that nothing leaks into the tests that follow.
    TmyUserSecurityData usd = testsupport::withEveryRight();
    // The capture lives as long as the test object and gathers what the frames print, output and
    // design. It is emptied in init, and again inside tests that print more than once.
    testsupport::PrintCapture capture;

    // These ids are valid only within one test: init creates a new database each time and fills
    // them again.
    qint64 dept = -1, doctor = -1, feeItem = -1;
    // The doctor is stored with these bytes in init, and the log and the certificate are expected
    // to carry exactly them in QIANMINGTUPIAN.
    const QByteArray signature = pngOf(Qt::blue);

    // Exactly one captured print is required, so a test that prints again must clear the capture
    // first. A failed check here leaves only this helper: Qt Test records the failure, but the
    // calling test goes on.
    void expectPdfContains(const QStringList &texts)
    {
        QCOMPARE(capture.printed.size(), 1);
        const QString text = pdfText(capture.printed.first());
        for (const QString &t : texts)
            QVERIFY2(text.contains(squeezed(t)), qPrintable(t + QStringLiteral(" not in: ") + text));
    }

    // Adds a patient through the data module and returns the new id. An empty `birth` leaves csrq
    // unset, which the tests for missing ages and missing birth dates rely on.
    qint64 patient(const QString &name, const QString &birth = QStringLiteral("1980-05-06"))
    {
        TPatientData pd;
        pd.aac003 = name;
        pd.xb = QStringLiteral("女");
        if (!birth.isEmpty())
            pd.csrq = QDateTime(QDate::fromString(birth, Qt::ISODate), QTime(0, 0));
        pd.aac002 = QStringLiteral("430102198005061234");
        pd.lxdz_txdz = QStringLiteral("长沙市芙蓉区五一大道1号");
        pd.lxdh = QStringLiteral("13912345678");
        pd.bm1 = QStringLiteral("VIP");
        pd.Professional = QStringLiteral("教师");
        pd.WorkPlace = QStringLiteral("长沙市第一中学");
        const qint64 id = dm->RenYuan_ZengJiaDangAn(pd, usd, Right::Registration);
        // QVERIFY contains a bare return, which does not compile in a function that returns a
        // value. The lambda takes that return, so a failure is recorded and the id is still handed
        // back.
        [&] { QVERIFY(id > 0); }();
        return id;
    }

    // One log of `patientId` by the doctor; vital signs and history as given.
    qint64 writeLog(qint64 sn, qint64 patientId, bool tcm, const QString &icd)
    {
        _MenZhenRiZhiRec r;
        r.MENZHENJILUSN = sn;
        r.SHUXIEZHESN = doctor;
        r.MENZHENSHIJIAN = QDateTime(QDate(2026, 3, 2), QTime(9, 30));
        r.BINGRENSN = patientId;
        // The blanks around the text are deliberate: logPrints expects this short field to come
        // out trimmed.
        r.MENZHENLEIXING = QStringLiteral(" 普通门诊 ");
        r.CHUZHENFUZHEN = QStringLiteral("初诊");
        r.FABINGSHIJIAN = QDateTime(QDate(2026, 2, 27), QTime(8, 0));
        r.ZHILIAOXIAOGUO = QStringLiteral("好转");
        r.ZHUSU = QStringLiteral("头痛三天");
        // Leading blanks on both lines and a tail of line breaks and blanks let the tests tell the
        // two trimmings apart: a paragraph keeps its indentation and loses only the tail.
        r.BINGSHI = QStringLiteral("  无外伤史,\n  否认高血压。\r\n\r\n  ");
        r.TIGEJIANCHA = QStringLiteral("神清,舌红苔黄,脉弦");
        r.MENZHENZHENDUAN = QStringLiteral("紧张性头痛");
        r.MENZHENCHULI = QStringLiteral("平肝潜阳");
        r.MENZHENYIZHU = QStringLiteral("注意休息");
        r.BIANZHENGFENXI = QStringLiteral("肝阳上亢");
        r.TIWEN = 36.5;
        r.XUEYA1 = 120;
        r.XUEYA2 = 80;
        // Glucose 0 is a real measurement and prints as "0.0 mmol/L", while the weight of -1 on
        // the next line stands for a value not taken and prints as nothing.
        r.XUETANG = 0;
        r.TIZHONG = -1;
        r.SHUXIESHIJIAN = r.MENZHENSHIJIAN;
        r.SHIFOUZHONGYI = tcm;
        r.ICDBIANMA = icd;
        // The log is saved in the name of the doctor and the doctor's department, using a copy so
        // that the shared user keeps its own number.
        TmyUserSecurityData writer = usd;
        writer.UserSN = doctor;
        writer.UserDeptSN = dept;
        [&] { QVERIFY(dm->MenZhenRiZhi_ZengJiaHuoFuGai(writer, r)); }();
        return sn;
    }

    // The factory picks the frame class by the category text, and initTestCase has registered the
    // classes before the first call. The frame gets no parent widget, so the returned pointer is
    // its sole owner.
    std::unique_ptr<TFrame_PRN> frame(const QString &category)
    {
        return std::unique_ptr<TFrame_PRN>(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, category));
    }

private slots:
    void initTestCase()
    {
        usd.UserSN = 1;
        // With this setting and the next one off, a print runs through without waiting for
        // anybody, and ticketPrints sees a single output of the kind Print.
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        usd.XiTongGuiZeCanShuRec.GLO_JIGOUDIANHUA = QStringLiteral("0731-88886666");
        RegisterAllPrintFrames();
    }
    void init()
    {
        // The order matters: the data module needs the database's parameters to connect, and it is
        // made the global one before the print module and the records below are created.
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        SetMyDataModule(dm.get());
        fr = std::make_unique<TFRDataModule>();
        boxes = std::make_unique<TMessageBoxRecorder>();
        capture.clear();

        dept = dm->KeShiBuMen_ZengJia(usd, QStringLiteral("中医内科"), QStringLiteral("临床"), false, QStringLiteral("B"));
        QVERIFY(dept > 0);
        QBuffer sig;
        sig.setData(signature);
        // The arguments are matched by position alone. The ones the tests depend on are the name,
        // the department, the room 3号诊室, the queue prefix Z and the signature, which is handed
        // over as a pointer to the buffer, so `sig` must outlive the call.
        doctor = dm->CaoZuoYuan_ZengJia(usd, QStringLiteral("李时珍"), QStringLiteral("男"), TValue(), dept, TValue(),
                                        TValue(), false, false, true, false, false, false, false, false, false,
                                        TValue(), QStringLiteral("主治医师"), TValue(), QStringLiteral("3号诊室"),
                                        TValue(), QStringLiteral("Z"), TValue(&sig));
        QVERIFY(doctor > 0);
        _T3MLRec fee;
        // The number is drawn from the sequence before saving, so the record already carries its
        // id and feeItem can take it over once the save has succeeded.
        fee.MLSN = dm->DBExecProc_GetSequenceValue("SEQ_G_3MMXSN");
        fee.LB_3MDLB = QStringLiteral("诊疗");
        fee.MC = QStringLiteral("普通门诊诊查费");
        fee.DW = QStringLiteral("次");
        fee.DJ_SJ = Decimal::of("12.50");
        QVERIFY(dm->SanDaMulu_JiChuXinXiZengJiaHuoXiuGai(usd, fee));
        feeItem = fee.MLSN;
    }
    // Teardown runs opposite to init. The global pointer is cleared before the data module is
    // destroyed, so it never points at a dead object, and the database goes last because the
    // module is connected to it.
    void cleanup()
    {
        boxes.reset();
        fr.reset();
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }

    void eachCategoryHasItsFrame_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("frameClass");
        QTest::newRow("ticket") << "挂号单" << "TFrame_PRN_GuaHaoDan";
        QTest::newRow("log") << "门诊登记日志" << "TFrame_PRN_MenZhenRiZhi";
        QTest::newRow("register") << "门诊日志登记表" << "TFrame_PRN_MenZhenRiZhiDengJiBiao";
        QTest::newRow("certificate") << "医学证明文书" << "TFrame_PRN_YiXueZhengMingWenShu";
        QTest::newRow("picture") << "通用图片打印" << "TFrame_PRN_TuPianDaYin";
    }
    // The class name comes from the meta-object, so a frame class that lacks Q_OBJECT would report
    // its base class and fail here. A new frame must also stay hidden, as printing does not need
    // it on screen.
    void eachCategoryHasItsFrame()
    {
        QFETCH(QString, category);
        QFETCH(QString, frameClass);
        auto f = frame(category);
        QVERIFY(f);
        QCOMPARE(QString::fromLatin1(f->metaObject()->className()), frameClass);
        QVERIFY(f->isHidden());
    }

    // Three tickets in one queue; the third (queue number 3) is printed. Its queue label takes
    // the department's prefix, or the doctor's for a ticket without a department.
    void ticketPrints_data()
    {
        QTest::addColumn<bool>("withDepartment");
        QTest::addColumn<QString>("departmentPrefix"); // "-": none
        QTest::addColumn<QString>("label");
        // The label is built from prefix, priority and queue number: B, 急 and 3 give "B急3". In the
        // next row the department still has its prefix B, but the ticket names no department, so
        // the doctor's Z is used.
        QTest::newRow("department's prefix") << true << "B" << "B急3";
        QTest::newRow("no department: doctor's prefix") << false << "B" << "Z急3";
        // A ticket with a department does not fall back to the doctor's prefix when the department
        // has none; its label stays empty.
        QTest::newRow("department without a prefix: no label") << true << "-" << "";
    }
    void ticketPrints()
    {
        QFETCH(bool, withDepartment);
        QFETCH(QString, departmentPrefix);
        QFETCH(QString, label);
        // The prefix is overwritten with a single blank, which has to count as no prefix. This row
        // still expects 中医内科 on the ticket, so the empty values passed before it must leave the
        // department's name alone.
        if (departmentPrefix == "-")
            QVERIFY(dm->KeShiBuMen_XiuGai(usd, dept, TValue(), TValue(), TValue(), QStringLiteral(" ")));
        const qint64 pat = patient(QStringLiteral("王小红"));
        qint64 ticket = -1;
        // All three tickets share doctor, day and department, so they queue up as 1, 2 and 3.
        // After the loop `ticket` holds 503, the one with queue number 3.
        for (qint64 n = 501; n <= 503; ++n) {
            _TGuaHaoDanDengJiRec r;
            r.YUYUESHIJIAN = QDateTime(QDate(2026, 3, 2), QTime(0, 0));
            r.YUYUEYISHENGSN = doctor;
            // A department number of 0 means that the ticket was booked with the doctor only.
            r.YUYUEKESHISN = withDepartment ? dept : 0;
            r.BINGRENSN = pat;
            r.SHOUFEIXIANGMU_3MLSN = feeItem;
            r.JIUZHENYOUXIANJIBIE = QStringLiteral("急");
            r.JIUZHENSHIJIANDUAN = QStringLiteral("上午");
            r.YUYUEBEIZHU = QStringLiteral("复诊带片");
            r.YINGSHOUJINE = Decimal::of("12.50");
            QVERIFY(dm->GuaHaoDan_DengJi(n, usd, r));
            ticket = n;
        }
        // the first print shows itself as the first; the desk counts it once it was sent
        auto f = frame("挂号单");
        QVERIFY(f->DaYinShuJu(&usd, ticket, {}));
        QCOMPARE(capture.outputs, QList<TfrxReport::Output>{TfrxReport::Output::Print});
        // This is a reference into the frame, so after the second print it shows the second
        // print's row. The first print time is therefore copied into a variable before the
        // reprint.
        const fb::DataSet &b = f->FR_MT_B;
        QCOMPARE(b.rowCount(), 1);
        QCOMPARE(b.value(0, "BH").toString(), label);
        QCOMPARE(b.value(0, "JIUZHENSHUNXUHAO").toLongLong(), 3LL);
        // The stored count is still 0 at this point; the frame shows it plus one, without writing
        // it back.
        QCOMPARE(b.value(0, "DAYINCISHU").toInt(), 1);
        QCOMPARE(b.value(0, "ZHENDUANSHI").toString(), QString("3号诊室"));
        QCOMPARE(b.value(0, "GUAHAOFEIMINGCHENG").toString(), QString("普通门诊诊查费"));
        QStringList expected{"王小红", "李时珍", "普通门诊诊查费", "12.50", "3号诊室", "复诊带片", "第1次", "2026-03-02",
                             "0731-88886666"};
        if (withDepartment)
            expected << "中医内科";
        if (!label.isEmpty())
            expected << label;
        expectPdfContains(expected);

        // a reprint shows the count one higher and its own time
        const QDateTime firstPrint = b.value(0, "ZUIHOUDAYINSHIJIAN").toDateTime();
        QVERIFY(firstPrint.isValid());
        // the reprint's time differs once the database's clock has moved past the first
        QVERIFY(testsupport::waitForDatabaseClockPast(*dm, firstPrint));
        // Raising the stored count is a step of its own. It now becomes 1, so the next print shows
        // 2; if printing raised the count as well, the reprint would show 3.
        QVERIFY(dm->GuaHaoDan_ZengJiaDaYinCiShu(ticket, usd, Right::TicketManagement));
        capture.clear();
        QVERIFY(f->DaYinShuJu(&usd, ticket, {}));
        QCOMPARE(f->FR_MT_B.value(0, "DAYINCISHU").toInt(), 2);
        QVERIFY(f->FR_MT_B.value(0, "ZUIHOUDAYINSHIJIAN").toDateTime() > firstPrint);
        QVERIFY(pdfText(capture.printed.first()).contains(QStringLiteral("第2次")));
        QCOMPARE(boxes->count(), 0);
    }

    void acceptedTicketPrintsAgainRefundedDoesNot()
    {
        const qint64 pat = patient(QStringLiteral("王小红"));
        _TGuaHaoDanDengJiRec r;
        r.YUYUESHIJIAN = QDateTime(QDate(2026, 3, 2), QTime(0, 0));
        r.YUYUEKESHISN = dept;
        r.BINGRENSN = pat;
        QVERIFY(dm->GuaHaoDan_DengJi(601, usd, r));
        QVERIFY(dm->GuaHaoDan_DengJi(602, usd, r));
        // Accepting and refunding each run with their own copy of the user, because both need
        // changed settings that the later prints with `usd` must not see.
        TmyUserSecurityData colleague = usd; // a user of the booked department accepts it
        colleague.UserDeptSN = dept;
        colleague.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false; // holds the workbench's right
        QVERIFY(dm->GuaHaoDan_QueRenJieZhen(601, colleague)); // accepted: moved to the closed tickets
        TmyUserSecurityData desk = usd;
        desk.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false;
        QVERIFY(dm->GuaHaoDan_TuiHaoTuiFei(602, desk, QString()));
        auto f = frame("挂号单");
        // Acceptance has moved ticket 601 to the closed tickets, so this succeeds only if the
        // frame looks there as well as among the open ones.
        QVERIFY(f->DaYinShuJu(&usd, 601, {}));
        QCOMPARE(f->FR_MT_B.value(0, "DANJUHAO").toLongLong(), 601LL);
        capture.clear();
        // A refunded ticket and a number that does not exist are treated alike: the call returns
        // false, nothing is printed and no message box appears, which leaves it to the caller to
        // tell the user.
        QVERIFY(!f->DaYinShuJu(&usd, 602, {}));
        QVERIFY(!f->DaYinShuJu(&usd, 999, {}));
        QVERIFY(capture.printed.isEmpty());
        QCOMPARE(boxes->count(), 0);
    }

    void logPrints()
    {
        const qint64 pat = patient(QStringLiteral("赵敏"));
        writeLog(7001, pat, true, "G44.2");
        const TPatientData pd = dm->RenYuan_DuQuDangAn(pat, usd);
        auto f = frame("门诊登记日志");
        // The log is found by its number, but the patient's data are not looked up by the frame:
        // the caller passes them as the first parameter.
        QVERIFY(f->DaYinShuJu(&usd, 7001, {TValue::fromRecord(pd)}));
        const fb::DataSet &a = f->FR_MT_A;
        QCOMPARE(a.rowCount(), 1);
        QCOMPARE(a.value(0, "BINGRENXINGMING").toString(), QString("赵敏"));
        // Between the birth on 1980-05-06 and the visit on 2026-03-02 lie 45 full years; the 46th
        // birthday is still two months away.
        QCOMPARE(a.value(0, "BINGRENNIANLING").toString(), QString("45岁"));
        QCOMPARE(a.value(0, "BINGRENBIANHAO").toLongLong(), pat);
        QCOMPARE(a.value(0, "YISHENGXINGMING").toString(), QString("李时珍"));
        QCOMPARE(a.value(0, "MenZhenLeiXing").toString(), QString("普通门诊")); // short texts trimmed
        // a paragraph keeps its indentation and loses only what trails
        QCOMPARE(a.value(0, "BingShi").toString(), QString("  无外伤史,\n  否认高血压。"));
        QCOMPARE(a.value(0, "TiWen").toString(), QString("36.5 C"));
        QCOMPARE(a.value(0, "XueYa1").toString(), QString("120"));
        QCOMPARE(a.value(0, "XueYa2").toString(), QString("80"));
        QCOMPARE(a.value(0, "XueTang").toString(), QString("0.0 mmol/L"));
        QCOMPARE(a.value(0, "TiZhong").toString(), QString());
        QCOMPARE(a.value(0, "QIANMINGTUPIAN").toByteArray(), signature);
        // The print date is measured against the database's clock, not this machine's, with a
        // minute of tolerance for the time the print takes.
        QVERIFY(qAbs(a.value(0, "DAYINRIQI").toDateTime().secsTo(dm->DBExecProc_GetDBServerDateTime())) < 60);
        // The fields hold the bare numbers 120 and 80, so the slash and the unit in "120/80mmHg"
        // are added by the template. The expected texts are written without blanks because the
        // page text has none.
        expectPdfContains({"门诊日志", "赵敏", "45岁", "7001", "李时珍", "2026-03-0209:30", "2026-02-27", "头痛三天",
                           "无外伤史", "紧张性头痛", "肝阳上亢", "36.5C", "120/80mmHg", "0.0mmol/L", "长沙市芙蓉区五一大道1号"});
        QCOMPARE(boxes->count(), 0);
    }

    void logRefusals()
    {
        const qint64 pat = patient(QStringLiteral("赵敏"), QString());
        writeLog(7002, pat, false, QString());
        auto f = frame("门诊登记日志");
        // An unknown log is an ordinary refusal and returns false, while a patient parameter of
        // the wrong type, or none at all, is a programming error and throws a cast error.
        QVERIFY(!f->DaYinShuJu(&usd, 9999, {TValue::fromRecord(dm->RenYuan_DuQuDangAn(pat, usd))}));
        QVERIFY_THROWS_EXCEPTION(TValueCastError, f->DaYinShuJu(&usd, 7002, {TValue(QStringLiteral("赵敏"))}));
        QVERIFY_THROWS_EXCEPTION(TValueCastError, f->DaYinShuJu(&usd, 7002, {}));
        QVERIFY(capture.printed.isEmpty());
        // a patient without a birth date has no age, never one counted from 1899
        QVERIFY(f->DaYinShuJu(&usd, 7002, {TValue::fromRecord(dm->RenYuan_DuQuDangAn(pat, usd))}));
        QCOMPARE(f->FR_MT_A.value(0, "BINGRENNIANLING").toString(), QString());
        // an empty patient value prints the log without a patient
        QVERIFY(f->DaYinShuJu(&usd, 7002, {TValue()}));
        // An empty value in the list is not the same as an empty list: the former is accepted and
        // blanks the patient fields, the latter threw above.
        QCOMPARE(f->FR_MT_A.value(0, "BINGRENXINGMING").toString(), QString());
        QCOMPARE(f->FR_MT_A.value(0, "ZhuShu").toString(), QString("头痛三天"));
    }

    void vitalSigns_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // The values arrive as Decimal, int, double or an empty QVariant, and the text must not
        // depend on which. Trailing zeros vanish too: 36.5000 becomes "36.5 C" and 120.0000
        // becomes "120".
        QTest::newRow("temperature") << "TiWen" << QVariant::fromValue(Decimal::of("36.5000")) << "36.5 C";
        // 37.25 lies exactly between two tenths. Rounding half to even would give 37.2, so this
        // row fixes the rule as away from zero.
        QTest::newRow("temperature rounds half away") << "TiWen" << QVariant::fromValue(Decimal::of("37.25")) << "37.3 C";
        QTest::newRow("systolic") << "XueYa1" << QVariant::fromValue(Decimal::of("120.0000")) << "120";
        QTest::newRow("diastolic") << "XueYa2" << QVariant(80) << "80";
        QTest::newRow("glucose measured as 0") << "XueTang" << QVariant::fromValue(Decimal::of("0")) << "0.0 mmol/L";
        QTest::newRow("weight") << "TiZhong" << QVariant(61.5) << "61.5 Kg";
        QTest::newRow("not measured") << "TiZhong" << QVariant::fromValue(Decimal::of("-1")) << "";
        QTest::newRow("missing") << "TiWen" << QVariant() << "";
    }
    void vitalSigns()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        // The formatting function is static, so it is checked without a frame or a stored log. The
        // field name decides the decimals and the unit.
        QCOMPARE(TFrame_PRN_MenZhenRiZhi::TiZhengWenBen(field, value), text);
    }

    void registerPrints()
    {
        const qint64 first = patient(QStringLiteral("钱多多"));
        const qint64 second = patient(QStringLiteral("孙悟空"), QString());
        writeLog(8001, first, true, "G44.2");
        writeLog(8002, second, false, "J06.9");
        // the columns a log query window lists
        const fb::DataSet logs = dm->Query(QStringLiteral(
            "SELECT B.AAC003, B.XB, B.CSRQ, B.AAC001, B.LXDH, B.LXDZ_TXDZ, B.PROFESSIONAL, B.BM1, B.BM2, "
            "C.USERNAME AS SHUXIEZHE, A.* FROM G_MR_A1 A JOIN G_JCXXB B ON A.BINGRENSN = B.AAC001 "
            "LEFT JOIN G_AE01_A1 C ON A.SHUXIEZHESN = C.USERSN ORDER BY A.MENZHENJILUSN DESC"));
        auto f = frame("门诊日志登记表");
        // The rows come from the caller's dataset and not from a document, so the number is -1.
        // The frame keeps the row order it is given: the query sorts descending, which puts log
        // 8002 before 8001.
        QVERIFY(f->DaYinShuJu(&usd, -1, {TValue::fromRecord(logs)}));
        const fb::DataSet &b = f->FR_MT_B;
        QCOMPARE(b.rowCount(), 2);
        QCOMPARE(b.value(0, "BINGRENXINGMING").toString(), QString("孙悟空")); // the query's order
        QCOMPARE(b.value(0, "BINGRENNIANLING").toString(), QString());
        // The flag becomes a tick mark for the table: false gives an empty text, true gives "v".
        QCOMPARE(b.value(0, "SHIFOUZHONGYI").toString(), QString());
        QCOMPARE(b.value(1, "SHIFOUZHONGYI").toString(), QString("v"));
        QCOMPARE(b.value(1, "ICDBIANMA").toString(), QString("G44.2"));
        QCOMPARE(b.value(1, "TiWen").toString(), QString("36.5 C"));
        QCOMPARE(b.value(1, "BingShi").toString(), QString("  无外伤史,\n  否认高血压。"));
        QCOMPARE(f->FR_MT_A.rowCount(), 1);
        expectPdfContains({"门诊日志登记表", "钱多多", "孙悟空", "G44.2", "J06.9", "紧张性头痛", "李时珍", "初诊"});

        // an empty list prints the head
        capture.clear();
        // The copy keeps the columns and drops the rows. The columns must stay, since a dataset
        // that lacks them is an error, as registerRefusals shows.
        fb::DataSet none = logs;
        none.clearRows();
        QVERIFY(f->DaYinShuJu(&usd, -1, {TValue::fromRecord(none)}));
        QCOMPARE(f->FR_MT_B.rowCount(), 0);
        expectPdfContains({"门诊日志登记表"});
    }

    void registerRefusals()
    {
        const fb::DataSet logs = dm->Query(QStringLiteral("SELECT MENZHENJILUSN FROM G_MR_A1"));
        auto f = frame("门诊日志登记表");
        // The register wants exactly one parameter, and it must be a dataset. None, two, or a
        // piece of SQL text are refused with false, so the frame never runs a query handed to it
        // as text.
        QVERIFY(!f->DaYinShuJu(&usd, -1, {}));
        QVERIFY(!f->DaYinShuJu(&usd, -1, {TValue::fromRecord(logs), TValue::fromRecord(logs)}));
        QVERIFY(!f->DaYinShuJu(&usd, -1, {TValue(QStringLiteral("SELECT * FROM G_MR_A1"))}));
        QVERIFY(capture.printed.isEmpty());
        QCOMPARE(boxes->count(), 0);
        // a list without the columns the register shows is the caller's error
        QVERIFY_THROWS_EXCEPTION(fb::Error, f->DaYinShuJu(&usd, -1, {TValue::fromRecord(logs)}));
    }

    void certificatePrints()
    {
        const QByteArray serviceCode = pngOf(Qt::darkGreen);
        // The service code is set and the payment code is cleared, so the picture found on the
        // certificate later can only have come from the service column.
        QVERIFY(dm->BLOB_GengXinShuJu(QStringLiteral("UPDATE G_AC01_A1 SET FUWUERWEIMA = :BLOB, "
                                                     "SHOUKUANERWEIMA_WEIXIN = NULL"),
                                      &serviceCode));
        const qint64 pat = patient(QStringLiteral("周芷若"));
        _YiXueWenShuRec rec;
        rec.BINGRENSN = pat;
        rec.SHUXIEZHESN = doctor;
        rec.WENSHUBIAOTI = QStringLiteral("病假证明书");
        // longer than the old 200-character field: the certificate prints it whole
        rec.BINGQING = QStringLiteral("患者因急性腰扭伤来诊,") + QString(220, QChar(0x75DB)) + QStringLiteral("查体腰部压痛明显。");
        rec.ZHENDUANJICHULI = QStringLiteral("建议休息七天。");
        rec.BEIZHUXINXI = QStringLiteral("复诊另开");
        const qint64 sn = dm->YiXueWenShu_ZengJia(usd, rec);
        QVERIFY(sn > 0);
        auto f = frame("医学证明文书");
        QVERIFY(f->DaYinShuJu(&usd, sn, {}));
        const fb::DataSet &a = f->FR_MT_A;
        QCOMPARE(a.value(0, "WENSHUJILUHAO").toLongLong(), sn);
        // The text is the two phrases with 220 repeated characters between them. The field is
        // compared whole, and the closing phrase is looked for in the PDF below, which shows that
        // the page does not cut it off either.
        QCOMPARE(a.value(0, "BINGQING").toString(), rec.BINGQING);
        QCOMPARE(a.value(0, "SHUXIEZHEMINGCHENG").toString(), QString("李时珍"));
        QCOMPARE(a.value(0, "JIGOUERWEIMA_FUWU").toByteArray(), serviceCode);
        QCOMPARE(a.value(0, "QIANMINGTUPIAN").toByteArray(), signature);
        QCOMPARE(a.fieldIndex("JIGOUERWEIMA_WEIXINZHIFU"), -1); // the service code only
        QCOMPARE(a.value(0, "CSRQ").toDateTime().date(), QDate(1980, 5, 6));
        expectPdfContains({"病假证明书", "周芷若", "女", "1980-05-06", "430102198005061234", "13912345678", "长沙市第一中学",
                           "患者因急性腰扭伤来诊", "查体腰部压痛明显。", "建议休息七天。", "复诊另开", "李时珍",
                           QString::number(sn)});
        bool pictures = false;
        // Text extraction cannot see pictures, so the signature is searched among the prepared
        // items of the first page by comparing its bytes.
        for (const report::PreparedItem &i : capture.printed.first().pages.first().items)
            pictures = pictures || i.picture == signature;
        QVERIFY(pictures);
    }

    void certificateEdges()
    {
        const qint64 pat = patient(QStringLiteral("周芷若"), QString());
        _YiXueWenShuRec rec;
        rec.BINGRENSN = pat;
        rec.SHUXIEZHESN = doctor;
        rec.WENSHUBIAOTI = QStringLiteral("疾病诊断医学证明书");
        const qint64 sn = dm->YiXueWenShu_ZengJia(usd, rec);
        auto f = frame("医学证明文书");
        // No certificate has the number sn + 100, so the frame must return false and print
        // nothing.
        QVERIFY(!f->DaYinShuJu(&usd, sn + 100, {}));
        QVERIFY(capture.printed.isEmpty());
        // no birth date prints none (not 1899-12-30)
        QVERIFY(f->DaYinShuJu(&usd, sn, {}));
        QVERIFY(f->FR_MT_A.isNull(0, f->FR_MT_A.fieldIndex("CSRQ")));
        QVERIFY(!pdfText(capture.printed.first()).contains(QStringLiteral("1899")));
        QCOMPARE(boxes->count(), 0);
    }

    void picturePrints_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("signatureLine");
        // The blanks around the title are there to be trimmed; the signature line is expected as
        // given. The second row leaves both texts empty, and the picture must still print.
        QTest::newRow("title and signature") << " 药品不良反应报告附件 " << "报告人:李时珍 2026-03-04";
        QTest::newRow("picture alone") << "" << "";
    }
    void picturePrints()
    {
        QFETCH(QString, title);
        QFETCH(QString, signatureLine);
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::red);
        auto f = frame("通用图片打印");
        // Title, signature line and picture are taken by position, and a stored document is not
        // involved, hence the -1.
        QVERIFY(f->DaYinShuJu(&usd, -1, {TValue(title), TValue(signatureLine), TValue::fromRecord(picture)}));
        const fb::DataSet &a = f->FR_MT_A;
        QCOMPARE(a.value(0, "BiaoTi").toString(), title.trimmed());
        QImage back;
        // The dataset holds the picture as PNG data. Decoding it and comparing the size, 300 by
        // 200, shows that the frame did not scale the image before storing it.
        QVERIFY(back.loadFromData(a.value(0, "TuPian").toByteArray(), "PNG"));
        QCOMPARE(back.size(), picture.size());
        QCOMPARE(capture.printed.size(), 1);
        // Only picture objects that hold data are counted, so an empty picture box in the template
        // does not disturb the expected count of one.
        int pictures = 0;
        for (const report::PreparedItem &i : capture.printed.first().pages.first().items)
            pictures += i.kind == report::ObjectKind::Picture && !i.picture.isEmpty();
        QCOMPARE(pictures, 1);
        if (!title.isEmpty())
            expectPdfContains({title.trimmed(), signatureLine});
    }

    void pictureRefusals()
    {
        auto f = frame("通用图片打印");
        // The picture cannot be left out, and a text in its place is not converted: both cases
        // throw before anything is printed.
        QVERIFY_THROWS_EXCEPTION(TValueCastError, f->DaYinShuJu(&usd, -1, {TValue("标题"), TValue("落款")}));
        QVERIFY_THROWS_EXCEPTION(TValueCastError,
                                 f->DaYinShuJu(&usd, -1, {TValue("标题"), TValue("落款"), TValue("不是图片")}));
        QVERIFY(capture.printed.isEmpty());
    }

    // The designer opens the category's template on dummy rows, reading no document.
    void designOpensOnDummyRows_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("rowsB"); // -1: no FR_MT_B fields
        // The ticket's second dataset has one dummy row and the register's has its columns without
        // rows. The other categories do not use a second dataset, which -1 marks.
        QTest::newRow("ticket") << "挂号单" << 1;
        QTest::newRow("log") << "门诊登记日志" << -1;
        QTest::newRow("register") << "门诊日志登记表" << 0;
        QTest::newRow("certificate") << "医学证明文书" << -1;
        QTest::newRow("picture") << "通用图片打印" << -1;
    }
    void designOpensOnDummyRows()
    {
        QFETCH(QString, category);
        QFETCH(int, rowsB);
        auto f = frame(category);
        QVERIFY(f->SheJiDaYinMuBan(&usd));
        // The capture must count one opened designer and no output, so designing never sends
        // anything to a printer.
        QCOMPARE(capture.designed, 1);
        QVERIFY(capture.outputs.isEmpty());
        QCOMPARE(f->FR_MT_A.rowCount(), 1);
        QVERIFY(!f->FR_MT_A.value(0, "JIGOUMINGCHENG").toString().isEmpty());
        // The phone number set in initTestCase does not reach the dummy row: the field exists but
        // stays null, while the institution's name is filled in.
        QVERIFY(f->FR_MT_A.isNull(0, f->FR_MT_A.fieldIndex("JIGOUDIANHUA")));
        if (rowsB < 0)
            QCOMPARE(f->FR_MT_B.fieldCount(), 0);
        else
            QCOMPARE(f->FR_MT_B.rowCount(), rowsB);
        // The print module points at the frame's own datasets instead of copies, so the frame has
        // to be alive while they are used. The second link is set only for categories that have a
        // second dataset.
        QVERIFY(FRDataModule()->F_A().table == &f->FR_MT_A);
        QCOMPARE(FRDataModule()->F_B().table != nullptr, rowsB >= 0);
    }
};

// The macro supplies this program's main function with an application object, which the frames
// need as widgets. The .moc file is included because the Q_OBJECT class is defined in this source
// file.
QTEST_MAIN(TestClinicalFrames)
#include "tst_clinical_frames.moc"
