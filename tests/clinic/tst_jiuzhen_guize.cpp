// The workbench's queue and row-action rules on a fresh database: which tickets each doctor
// sees for a day and under which label, and who may accept, give back and call.
#include "clinic/UMenZhenJiuZhenGuiZe.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "tests/support/AppFixture.h"
#include "data/UMainDataModule_Records_Clinical.h"

#include <QtTest>

namespace {
// Only the two serial numbers differ between these users. With permission control switched off, a
// refusal in a test comes from the ticket's state and not from a missing right.
TmyUserSecurityData doctor(qint64 sn, qint64 dept)
{
    TmyUserSecurityData u;
    u.UserSN = sn;
    u.UserDeptSN = dept;
    u.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false; // every right
    return u;
}

// The opposite of doctor(): control is switched on and the accept right is listed as not granted.
// The switch is needed as well as the entry, because doctor() has every right through that switch
// being off.
TmyUserSecurityData withoutRights(qint64 sn, qint64 dept)
{
    TmyUserSecurityData u = doctor(sn, dept);
    u.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
    u.AppendRightItem(Right::AcceptTicket,
                      {Right::AcceptTicket, QStringLiteral("接诊挂号单"), false});
    return u;
}
} // namespace

// Qt Test runs init() and cleanup() around each test function and each of its data rows, so an
// acceptance made in one row cannot reach the next. today has to be set before the first book(),
// which dates the tickets from it.
class TestJiuZhenGuiZe : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    QDate today;

    // Books one ticket for patient 1, acting as user 1. A serial of -1 leaves the doctor or the
    // department open; with both at -1 the ticket is for nobody in particular. dayOffset counts
    // from the server's date, so 1 means tomorrow.
    void book(qint64 djh, qint64 dept, qint64 doc, const QString &priority, int dayOffset = 0)
    {
        _TGuaHaoDanDengJiRec r;
        r.YUYUESHIJIAN = QDateTime(today.addDays(dayOffset), QTime(0, 0));
        r.YUYUEKESHISN = dept;
        r.YUYUEYISHENGSN = doc;
        r.BINGRENSN = 1;
        r.JIUZHENYOUXIANJIBIE = priority;
        r.JIUZHENSHIJIANDUAN = QStringLiteral("上午");
        QVERIFY(dm->GuaHaoDan_DengJi(djh, doctor(1, 1), r));
    }
    // "ticket:label" of each queue row, in the queue's order
    QString queue(qint64 sn, qint64 dept, int offset, bool showAccepted)
    {
        const TmyUserSecurityData u = doctor(sn, dept);
        TMenZhenJiuZhenGuiZe rules(*dm, u);
        const fb::DataSet rows = rules.PaiDui(rules.RiQi(offset), showAccepted);
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const TJiuZhenPaiDuiHang h = TJiuZhenPaiDuiHang::FromRow(rows, r);
            // An accepted row gets a trailing star, so 202 with the label KB1 becomes 202:KB1*,
            // and a row without a label keeps its colon, as in 204:. Comparing the joined string
            // checks membership, order, label and acceptance together.
            out << QStringLiteral("%1:%2%3").arg(h.danjuhao).arg(h.bh, h.shifoujiezhen ? QStringLiteral("*") : QString());
        }
        return out.join(QLatin1Char(','));
    }

private slots:
    void init()
    {
        openApp();
        // The date comes from the database server, the same source that RiQi is checked against
        // below. With the local clock the tickets could fall on another day than the one queried.
        today = dm->DBExecProc_GetDBServerDateTime().date();
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (1, '张三', '男')");
        // The prefixes show where a label comes from: N and K for departments 1 and 2, W for
        // doctor 2. Ticket 201 becomes WB1 from the prefix W, the priority B and the number 1. No
        // two tickets share owner, priority and day, so each expected number is 1.
        dm->Execute("UPDATE G_AE02_A1 SET GUAHAODANQIANZHUI = 'N' WHERE DEPTSN = 1");
        dm->Execute("INSERT INTO G_AE02_A1 (DEPTSN, DEPTNAME, GUAHAODANQIANZHUI, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (2, '内科', 'K', FUN_GENUUID_D(), FUN_NOW())");
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, DEPTSN, GUAHAODANQIANZHUI, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (2, '王医生', 2, 'W', FUN_GENUUID_D(), FUN_NOW())");
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, DEPTSN, GUAHAODANQIANZHUI, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (3, '李医生', 2, NULL, FUN_GENUUID_D(), FUN_NOW())");
        book(201, -1, 2, "B");     // for doctor 2
        book(202, 2, -1, "B");     // for department 2
        book(203, -1, -1, "A");    // for nobody
        book(204, -1, 3, "B");     // for doctor 3, who has no prefix
        book(205, 1, -1, "B");     // for department 1
        book(206, -1, 2, "B", 1);  // for doctor 2, tomorrow
        book(207, -1, 2, "C");     // for doctor 2, refunded below
        // The refund must take 207 out of the queue: no expected list contains it, although it was
        // booked for doctor 2 today.
        QVERIFY(dm->GuaHaoDan_TuiHaoTuiFei(207, doctor(1, 1), QString()));
    }
    void cleanup()
    {
        closeApp();
    }

    void theQueueOfEachDoctor_data()
    {
        QTest::addColumn<qint64>("sn");
        QTest::addColumn<qint64>("dept");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("accept202");
        QTest::addColumn<bool>("showAccepted");
        QTest::addColumn<QString>("expected");
        // own tickets first, then the department's, then those for nobody (labelled without a prefix)
        QTest::newRow("doctor: own, department, nobody") << qint64(2) << qint64(2) << 0 << false << false
                                                         << "201:WB1,202:KB1,203:A1";
        QTest::newRow("department ticket for every doctor of it; no prefix, no label")
            << qint64(3) << qint64(2) << 0 << false << false << "204:,202:KB1,203:A1";
        QTest::newRow("another department sees only the nobody ticket")
            << qint64(1) << qint64(1) << 0 << false << false << "205:NB1,203:A1";
        QTest::newRow("tomorrow") << qint64(2) << qint64(2) << 1 << false << false << "206:WB1";
        QTest::newRow("the day before yesterday is empty") << qint64(2) << qint64(2) << -2 << false << false << "";
        QTest::newRow("accepted hidden by the switch") << qint64(2) << qint64(2) << 0 << true << false << "201:WB1,203:A1";
        QTest::newRow("accepted shown by the switch, with its label")
            << qint64(2) << qint64(2) << 0 << true << true << "201:WB1,202:KB1*,203:A1";
        // Doctor 3 sees 202 while it is open, but once doctor 2 has accepted it, the switch does
        // not bring it back for a colleague of the same department.
        QTest::newRow("another's acceptance is not shown") << qint64(3) << qint64(2) << 0 << true << true << "204:,203:A1";
    }
    void theQueueOfEachDoctor()
    {
        QFETCH(qint64, sn);
        QFETCH(qint64, dept);
        QFETCH(int, offset);
        QFETCH(bool, accept202);
        QFETCH(bool, showAccepted);
        QFETCH(QString, expected);
        if (accept202)
            QVERIFY(dm->GuaHaoDan_QueRenJieZhen(202, doctor(2, 2)));
        QCOMPARE(queue(sn, dept, offset, showAccepted), expected);
    }

    void namesOfTheBookedDoctorAndDepartment()
    {
        const TmyUserSecurityData u = doctor(2, 2);
        TMenZhenJiuZhenGuiZe rules(*dm, u);
        const fb::DataSet rows = rules.PaiDui(rules.RiQi(0), false);
        QCOMPARE(rows.rowCount(), 3);
        QCOMPARE(rows.value(0, "YUYUEYISHENGXINGMING").toString(), QStringLiteral("王医生"));
        QVERIFY(rows.value(0, "YUYUEKESHIMINGCHENG").isNull());
        QCOMPARE(rows.value(1, "YUYUEYISHENGXINGMING").toString(), QStringLiteral("(科室所有)"));
        QCOMPARE(rows.value(1, "YUYUEKESHIMINGCHENG").toString(), QStringLiteral("内科"));
        QCOMPARE(rows.value(2, "YUYUEKESHIMINGCHENG").toString(), QStringLiteral("(所有)"));
        QCOMPARE(rows.value(2, "AAC003").toString(), QStringLiteral("张三"));
        // the days of the buttons count from the server's date, never beyond two days
        QCOMPARE(rules.RiQi(0), dm->DBExecProc_GetDBServerDateTime().date());
        QCOMPARE(rules.RiQi(-5), rules.RiQi(0).addDays(-2));
    }

    void rowActionChecks_data()
    {
        // The columns accept, giveBack and call hold the expected refusal of each action; an empty
        // string means the action is allowed.
        QTest::addColumn<bool>("hasRight");
        QTest::addColumn<qint64>("bookedDoctor");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("acceptedBy");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("accept");
        QTest::addColumn<QString>("giveBack");
        QTest::addColumn<QString>("call");
        const QString noRight = withoutRights(2, 2).NoPermitWarning(Right::AcceptTicket);
        QTest::newRow("own open ticket") << true << qint64(2) << false << qint64(-1) << "WB1" << QString()
                                         << TMenZhenJiuZhenGuiZe::WeiJieZhen << QString();
        QTest::newRow("department ticket") << true << qint64(-1) << false << qint64(-1) << "KB1" << QString()
                                           << TMenZhenJiuZhenGuiZe::WeiJieZhen << QString();
        // Give-back goes by acceptance, not by booking: an open ticket answers WeiJieZhen even
        // when it is another doctor's.
        QTest::newRow("booked for another doctor")
            << true << qint64(3) << false << qint64(-1) << "B1" << TMenZhenJiuZhenGuiZe::BuShiNi
            << TMenZhenJiuZhenGuiZe::WeiJieZhen << TMenZhenJiuZhenGuiZe::BuShiNi;
        QTest::newRow("accepted by me") << true << qint64(-1) << true << qint64(2) << "KB1" << TMenZhenJiuZhenGuiZe::YiJieZhen
                                        << QString() << QString();
        // Calling goes by the booking, not by who accepted: a department ticket accepted by doctor
        // 3 can still be called by doctor 2.
        QTest::newRow("accepted by another") << true << qint64(-1) << true << qint64(3) << "KB1"
                                             << TMenZhenJiuZhenGuiZe::YiJieZhen << TMenZhenJiuZhenGuiZe::BuShiNiJieZhen
                                             << QString();
        QTest::newRow("no label cannot be called") << true << qint64(2) << false << qint64(-1) << "" << QString()
                                                   << TMenZhenJiuZhenGuiZe::WeiJieZhen
                                                   << TMenZhenJiuZhenGuiZe::MeiYouPaiXuHao;
        // With the right, this row could be given back and called, and accepting it would answer
        // YiJieZhen. Three equal answers show that the right is checked ahead of the ticket's
        // state.
        QTest::newRow("missing right") << false << qint64(2) << true << qint64(2) << "WB1" << noRight << noRight << noRight;
    }
    void rowActionChecks()
    {
        QFETCH(bool, hasRight);
        QFETCH(qint64, bookedDoctor);
        QFETCH(bool, accepted);
        QFETCH(qint64, acceptedBy);
        QFETCH(QString, label);
        const TmyUserSecurityData u = hasRight ? doctor(2, 2) : withoutRights(2, 2);
        TMenZhenJiuZhenGuiZe rules(*dm, u);
        TJiuZhenPaiDuiHang row;
        row.danjuhao = 1;
        row.yuyueyishengsn = bookedDoctor;
        row.shifoujiezhen = accepted;
        row.jiezhenyishengsn = acceptedBy;
        row.bh = label;
        // QTEST compares with the column of that name in the current data row, which is why
        // accept, giveBack and call are not fetched above.
        QTEST(rules.JieZhenJianCha(row), "accept");
        QTEST(rules.TuiHaoJianCha(row), "giveBack");
        QTEST(rules.HuJiaoJianCha(row), "call");
    }

    void newPatientSex_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("sex");
        // The offer contains both characters and yields 男, so 男 wins when both are present. An
        // answer with neither character gives an empty string.
        QTest::newRow("untouched offer") << "男 女" << "男";
        QTest::newRow("女士") << "女士" << "女";
        QTest::newRow("neither") << "不详" << "";
        QTest::newRow("empty") << "" << "";
    }
    void newPatientSex()
    {
        QFETCH(QString, answer);
        QTEST(TMenZhenJiuZhenGuiZe::XinRenXingBie(answer), "sex");
    }
};

QTEST_MAIN(TestJiuZhenGuiZe)
#include "tst_jiuzhen_guize.moc"
