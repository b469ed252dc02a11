// Registration tickets: booking and queue numbers, acceptance, refund, moving back, prints.
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Clinical.h"
#include "tests/support/LockWait.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {

// Rights control is switched off, so tests using this user exercise identity and department rules
// only. Use withRights() where a refusal for a missing right is the point.
TmyUserSecurityData user(qint64 sn, qint64 dept)
{
    TmyUserSecurityData u;
    u.UserSN = sn;
    u.UserDeptSN = dept;
    u.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false; // every right
    return u;
}

// An operator under rights control holding only the rights given.
TmyUserSecurityData withRights(qint64 sn, std::initializer_list<int> rights)
{
    // Both right numbers are always registered, each marked granted or not. For example {10830}
    // yields 10820 refused and 10830 granted, and an empty list yields both refused.
    TmyUserSecurityData u;
    u.UserSN = sn;
    u.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
    for (int r : {10820, 10830})
        u.AppendRightItem(r, {r, QStringLiteral("权限%1").arg(r), std::find(rights.begin(), rights.end(), r) != rights.end()});
    return u;
}

// "priority|department|day offset|doctor"
_TGuaHaoDanDengJiRec ticket(const QString &queue)
{
    // Turns a compact text into a ticket. "A|1|0|10" gives priority A, department 1, 2 March 2026
    // and doctor 10. A field left out reads as an empty string and so becomes 0. The priority is
    // not trimmed here, which lets a test pass " A " and check what booking does with it.
    const QStringList f = queue.split(QLatin1Char('|'));
    _TGuaHaoDanDengJiRec r;
    r.JIUZHENYOUXIANJIBIE = f.value(0);
    r.YUYUEKESHISN = f.value(1).toLongLong();
    // The base day is fixed, so queues do not depend on the date of the run. An offset of 1 gives
    // 3 March and thus another queue.
    r.YUYUESHIJIAN = QDateTime(QDate(2026, 3, 2).addDays(f.value(2).toInt()), QTime(0, 0));
    r.YUYUEYISHENGSN = f.value(3).toLongLong();
    r.BINGRENSN = 1;
    r.SHOUFEIXIANGMU_3MLSN = 7;
    // The blanks around this text and the remark below are deliberate; bookingStoresTheTicket()
    // expects both stored without them.
    r.JIUZHENSHIJIANDUAN = QStringLiteral(" 上午 ");
    r.YUYUEBEIZHU = QStringLiteral("  复查  ");
    r.YINGSHOUJINE = Decimal::of("12.50");
    r.SHOUFEIBIAOZHI = true;
    return r;
}

// Returns the first value of the first row, or -999 when there is no row. No test expects -999, so
// a missing row fails a comparison instead of passing for a zero.
qint64 scalar(TMyDataModule &dm, const QString &sql, const fb::Params &p = {})
{
    const fb::DataSet ds = dm.Query(sql, p);
    return ds.rowCount() ? ds.value(0, 0).toLongLong() : -999;
}

// A ticket lives in G_GUAHAO_A1 while open and in G_GUAHAO_A2 once accepted or refunded. Looking
// in both lets a test follow a number through those moves without knowing where the ticket is now.
qint64 queueNumber(TMyDataModule &dm, qint64 djh)
{
    return scalar(dm,
                  "SELECT JIUZHENSHUNXUHAO FROM G_GUAHAO_A1 WHERE DANJUHAO = :D UNION ALL "
                  "SELECT JIUZHENSHUNXUHAO FROM G_GUAHAO_A2 WHERE DANJUHAO = :D",
                  {{"D", djh}});
}

} // namespace

// The single-station tests share the database made by init(). The concurrent ones open a server
// database of their own, because they need several connections at once, and are skipped when there
// is none.
class TestTickets : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    // The ticket desk operator, number 5 of department 2. It is const and so can be read by
    // several booking threads at once.
    const TmyUserSecurityData desk = user(5, 2);

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        // The row with AAC001 = 1 matches the BINGRENSN that ticket() gives each ticket. Tests
        // that open their own server database insert it there again.
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003) VALUES (1, '张三')");
    }
    void cleanup()
    {
        dm.reset();
        db.reset();
    }

    void bookingStoresTheTicket()
    {
        // Taken from the database server's clock, so comparing it with the stored operation time
        // does not mix two clocks.
        const QDateTime before = dm->DBExecProc_GetDBServerDateTime();
        QVERIFY(dm->GuaHaoDan_DengJi(101, desk, ticket(" A |3|0|9")));
        const fb::DataSet r = dm->Query("SELECT CAOZUOYUANSN, CAOZUOSHIJIAN, SHOUFEIBIAOZHI, SHOUFEIDANJUHAO, YUYUESHIJIAN,"
                                        " YUYUEBEIZHU, JIUZHENYOUXIANJIBIE, JIUZHENSHIJIANDUAN, DAYINCISHU,"
                                        " ZUIHOUDAYINSHIJIAN, YINGSHOUJINE, JIUZHENSHUNXUHAO, R_GUID"
                                        " FROM G_GUAHAO_A1 WHERE DANJUHAO = 101");
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, "CAOZUOYUANSN").toLongLong(), 5);
        QVERIFY(r.value(0, "CAOZUOSHIJIAN").toDateTime() >= before);
        QCOMPARE(r.value(0, "SHOUFEIBIAOZHI").toBool(), true);
        // A new ticket has no charge document yet, which is stored as -1 and not as null. The last
        // print time, by contrast, is null until the first print.
        QCOMPARE(r.value(0, "SHOUFEIDANJUHAO").toLongLong(), -1);
        QCOMPARE(r.value(0, "YUYUESHIJIAN").toDate(), QDate(2026, 3, 2));
        QCOMPARE(r.value(0, "YUYUEBEIZHU").toString(), QStringLiteral("复查"));
        QCOMPARE(r.value(0, "JIUZHENYOUXIANJIBIE").toString(), QStringLiteral("A"));
        QCOMPARE(r.value(0, "JIUZHENSHIJIANDUAN").toString(), QStringLiteral("上午"));
        QCOMPARE(r.value(0, "DAYINCISHU").toInt(), 0);
        QVERIFY(r.isNull(0, r.fieldIndex("ZUIHOUDAYINSHIJIAN")));
        QCOMPARE(r.value(0, "YINGSHOUJINE").value<Decimal>(), Decimal::of("12.5"));
        // The first ticket of a fresh queue gets 1.
        QCOMPARE(r.value(0, "JIUZHENSHUNXUHAO").toLongLong(), 1);
        QVERIFY(!r.value(0, "R_GUID").toString().isEmpty());
    }

    void bookingRefusals()
    {
        _TGuaHaoDanDengJiRec noDay = ticket("A|3|0|9");
        // An invalid date stands for a ticket without a day. Booking refuses it instead of storing
        // a null.
        noDay.YUYUESHIJIAN = QDateTime();
        QVERIFY(!dm->GuaHaoDan_DengJi(102, desk, noDay));
        _TGuaHaoDanDengJiRec longPriority = ticket("A|3|0|9");
        // Eleven characters are too long for the priority, and the booking is refused rather than
        // cut short.
        longPriority.JIUZHENYOUXIANJIBIE = QStringLiteral("ABCDEFGHIJK");
        QVERIFY(!dm->GuaHaoDan_DengJi(103, desk, longPriority));
        QVERIFY(dm->GuaHaoDan_DengJi(104, desk, ticket("A|3|0|9")));
        QVERIFY(!dm->GuaHaoDan_DengJi(104, desk, ticket("A|3|0|9"))); // the number is taken
        // Three refused bookings left no row behind.
        QCOMPARE(scalar(*dm, "SELECT COUNT(*) FROM G_GUAHAO_A1"), 1);
        // The number is still 1, so the refused bookings before it did not use up a place in the
        // queue.
        QCOMPARE(queueNumber(*dm, 104), 1);
    }

    // Prior tickets are numbered 1..n in booking order with the ticket numbers given; then
    // the actions run ("refund:2", "accept:1", "back:2"); then the new ticket is booked.
    void queueNumbers_data()
    {
        QTest::addColumn<QStringList>("prior");
        QTest::addColumn<QList<qint64>>("priorNumbers");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("queue");
        QTest::addColumn<qint64>("newNumber");
        QTest::addColumn<qint64>("expected");
        // These prior tickets share one queue, which lets queueNumbers() expect 1, 2, 3 for them
        // in order. A queue is told apart by priority, department, day and doctor; the "other"
        // rows change one of these at a time and expect to start again at 1.
        const QStringList two{"A|1|0|10", "A|1|0|10"};
        const QStringList three{"A|1|0|10", "A|1|0|10", "A|1|0|10"};
        const QList<qint64> n2{11, 12};
        const QList<qint64> n3{11, 12, 13};
        QTest::newRow("first of a queue") << QStringList() << QList<qint64>() << QStringList() << "A|1|0|10"
                                          << qint64(20) << qint64(1);
        QTest::newRow("same queue") << two << n2 << QStringList() << "A|1|0|10" << qint64(20) << qint64(3);
        QTest::newRow("other priority") << two << n2 << QStringList() << "B|1|0|10" << qint64(20) << qint64(1);
        QTest::newRow("other department") << two << n2 << QStringList() << "A|2|0|10" << qint64(20) << qint64(1);
        QTest::newRow("other doctor") << two << n2 << QStringList() << "A|1|0|11" << qint64(20) << qint64(1);
        QTest::newRow("no doctor is a queue of its own") << two << n2 << QStringList() << "A|1|0|-1" << qint64(20)
                                                        << qint64(1);
        QTest::newRow("other day") << two << n2 << QStringList() << "A|1|1|10" << qint64(20) << qint64(1);
        // Numbers 1 to 3 were handed out and the second ticket was refunded. The next is 4: a
        // freed number is not given out again, and counting only the open tickets would wrongly
        // give 3.
        QTest::newRow("after a refund") << three << n3 << QStringList{"refund:2"} << "A|1|0|10" << qint64(20)
                                        << qint64(4);
        // The accepted ticket has left the open table, yet its number still counts, so the next
        // one is 3.
        QTest::newRow("after an acceptance") << two << n2 << QStringList{"accept:1"} << "A|1|0|10" << qint64(20)
                                             << qint64(3);
        // Moving the refunded ticket back gives it its old number 2 again, so the new ticket still
        // gets 4.
        QTest::newRow("after moving a refund back") << three << n3 << QStringList{"refund:2", "back:2"} << "A|1|0|10"
                                                    << qint64(20) << qint64(4);
        QTest::newRow("after moving an acceptance back") << two << n2 << QStringList{"accept:2", "back:2"}
                                                         << "A|1|0|10" << qint64(20) << qint64(3);
        // ticket numbers are drawn before booking, so a lower number can arrive later
        QTest::newRow("lower ticket number booked later") << two << n2 << QStringList() << "A|1|0|10" << qint64(5)
                                                          << qint64(3);
    }
    void queueNumbers()
    {
        QFETCH(QStringList, prior);
        QFETCH(QList<qint64>, priorNumbers);
        QFETCH(QStringList, actions);
        QFETCH(QString, queue);
        QFETCH(qint64, newNumber);
        QFETCH(qint64, expected);
        const TmyUserSecurityData doctor = user(10, 1);
        // Booking in list order must give consecutive numbers. This baseline is checked before any
        // action runs, so a later mismatch points to the action or the new booking.
        for (int i = 0; i < prior.size(); ++i) {
            QVERIFY(dm->GuaHaoDan_DengJi(priorNumbers[i], desk, ticket(prior[i])));
            QCOMPARE(queueNumber(*dm, priorNumbers[i]), i + 1);
        }
        for (const QString &a : actions) {
            const QString verb = a.section(':', 0, 0);
            // The part after the colon counts from 1, so "refund:2" picks index 1, which is ticket
            // 12 in the lists above.
            const qint64 djh = priorNumbers[a.section(':', 1).toInt() - 1];
            // Any verb other than refund and accept is taken as a move back, so a misspelt action
            // in the table would run as one.
            if (verb == "refund")
                QVERIFY(dm->GuaHaoDan_TuiHaoTuiFei(djh, desk, "退"));
            else if (verb == "accept")
                QVERIFY(dm->GuaHaoDan_QueRenJieZhen(djh, doctor));
            else
                QVERIFY(dm->GuaHaoDan_CheXiaoJieZhen(djh, desk));
        }
        QVERIFY(dm->GuaHaoDan_DengJi(newNumber, desk, ticket(queue)));
        QCOMPARE(queueNumber(*dm, newNumber), expected);
        // nobody else's number moved
        for (int i = 0; i < prior.size(); ++i)
            QCOMPARE(queueNumber(*dm, priorNumbers[i]), i + 1);
    }

    void whoMayAccept_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<qint64>("userSn");
        QTest::addColumn<qint64>("userDept");
        QTest::addColumn<bool>("accepted");
        // A ticket naming neither department nor doctor is open to everyone. Here that is written
        // as -1, in the next row as 0; both must mean "not named".
        QTest::newRow("neither named: anyone") << "A|-1|0|-1" << qint64(77) << qint64(8) << true;
        QTest::newRow("neither named: user without department") << "A|0|0|0" << qint64(77) << qint64(-1) << true;
        QTest::newRow("the booked doctor") << "A|4|0|10" << qint64(10) << qint64(9) << true;
        // The user's department matches, but a named doctor takes precedence, so a colleague in
        // department 4 is refused.
        QTest::newRow("a ticket for a doctor is not his department's") << "A|4|0|10" << qint64(11) << qint64(4) << false;
        QTest::newRow("department only, its user") << "A|4|0|-1" << qint64(11) << qint64(4) << true;
        QTest::newRow("another doctor of another department") << "A|4|0|10" << qint64(11) << qint64(5) << false;
        // Ticket and user both carry -1 as department. That equality must not count as a match, or
        // any user without a department could take a ticket meant for doctor 10.
        QTest::newRow("doctor only, user without department") << "A|-1|0|10" << qint64(11) << qint64(-1) << false;
    }
    void whoMayAccept()
    {
        QFETCH(QString, queue);
        QFETCH(qint64, userSn);
        QFETCH(qint64, userDept);
        QFETCH(bool, accepted);
        QVERIFY(dm->GuaHaoDan_DengJi(30, desk, ticket(queue)));
        QCOMPARE(dm->GuaHaoDan_QueRenJieZhen(30, user(userSn, userDept)), accepted);
        // Acceptance moves the row out of the open table, while a refused attempt must leave it
        // there.
        QCOMPARE(scalar(*dm, "SELECT COUNT(*) FROM G_GUAHAO_A1 WHERE DANJUHAO = 30"), accepted ? 0 : 1);
        if (accepted) {
            const fb::DataSet r = dm->Query("SELECT JIEZHENYISHENGSN, JIEZHENKESHISN, SHIFOUTUIHAO, TUIHAOZHESN,"
                                            " JIEZHENSHIJIAN, JIUZHENSHUNXUHAO, YUYUEBEIZHU FROM G_GUAHAO_A2"
                                            " WHERE DANJUHAO = 30");
            QCOMPARE(r.rowCount(), 1);
            // The ticket records who actually accepted it and from which department, not what was
            // booked. In the "neither named" rows these differ from the booked values.
            QCOMPARE(r.value(0, "JIEZHENYISHENGSN").toLongLong(), userSn);
            QCOMPARE(r.value(0, "JIEZHENKESHISN").toLongLong(), userDept);
            QCOMPARE(r.value(0, "SHIFOUTUIHAO").toBool(), false);
            QCOMPARE(r.value(0, "TUIHAOZHESN").toLongLong(), -1);
            QVERIFY(r.value(0, "JIEZHENSHIJIAN").toDateTime().isValid());
            // The queue number travels with the ticket into the other table.
            QCOMPARE(r.value(0, "JIUZHENSHUNXUHAO").toLongLong(), 1);
        }
    }

    // Each move works only from the table the ticket is in now. Accepting or refunding needs an
    // open ticket and moving back needs a closed one, so repeating a move returns false and
    // changes nothing.
    void movesFailOnATicketThatIsNotThere()
    {
        const TmyUserSecurityData doctor = user(10, 1);
        QVERIFY(dm->GuaHaoDan_DengJi(40, desk, ticket("A|1|0|10")));
        QVERIFY(dm->GuaHaoDan_QueRenJieZhen(40, doctor));
        // another workstation accepted it a moment earlier
        QVERIFY(!dm->GuaHaoDan_QueRenJieZhen(40, doctor));
        QVERIFY(!dm->GuaHaoDan_TuiHaoTuiFei(40, desk, "x"));
        // an accepted ticket is printed again and counted where it is kept
        QVERIFY(dm->GuaHaoDan_ZengJiaDaYinCiShu(40, desk, Right::TicketManagement));
        QCOMPARE(scalar(*dm, "SELECT DAYINCISHU FROM G_GUAHAO_A2 WHERE DANJUHAO = 40"), 1);
        QVERIFY(!dm->GuaHaoDan_ZengJiaDaYinCiShu(999, desk, Right::TicketManagement));
        QVERIFY(!dm->GuaHaoDan_CheXiaoJieZhen(999, desk));
        QVERIFY(!dm->GuaHaoDan_QueRenJieZhen(999, doctor));
        // The failed calls above neither copied the ticket nor lost it: still one closed row and
        // no open one.
        QCOMPARE(scalar(*dm, "SELECT COUNT(*) FROM G_GUAHAO_A2"), 1);
        QCOMPARE(scalar(*dm, "SELECT COUNT(*) FROM G_GUAHAO_A1"), 0);
        QVERIFY(dm->GuaHaoDan_CheXiaoJieZhen(40, desk));
        // The ticket is open again, so there is nothing left to move back.
        QVERIFY(!dm->GuaHaoDan_CheXiaoJieZhen(40, desk));
        QCOMPARE(scalar(*dm, "SELECT COUNT(*) FROM G_GUAHAO_A1"), 1);
    }

    void refundAndMoveBackCheckTheirRightAndRecordTheOperator()
    {
        QVERIFY(dm->GuaHaoDan_DengJi(60, desk, ticket("A|1|0|10")));
        QVERIFY(dm->GuaHaoDan_DengJi(61, desk, ticket("A|1|0|10")));
        // refund needs the ticket desk's right
        QVERIFY(!dm->GuaHaoDan_TuiHaoTuiFei(60, withRights(7, {10830}), "x"));
        // The expected text is built by the same NoPermitWarning() for right 10820, so the check
        // proves which right was missing without repeating the message here.
        QCOMPARE(dm->LastErrorText(), withRights(7, {}).NoPermitWarning(10820));
        QCOMPARE(scalar(*dm, "SELECT COUNT(*) FROM G_GUAHAO_A1"), 2);
        QVERIFY(dm->GuaHaoDan_TuiHaoTuiFei(60, withRights(7, {10820}), "x"));
        // give-back: a doctor only his own accepted ticket, the desk any
        // acceptance needs the workbench's right, checked by the operation itself
        QVERIFY(!dm->GuaHaoDan_QueRenJieZhen(61, withRights(10, {10820})));
        QCOMPARE(dm->LastErrorText(), withRights(10, {}).NoPermitWarning(10830));
        QCOMPARE(scalar(*dm, "SELECT COUNT(*) FROM G_GUAHAO_A2 WHERE DANJUHAO = 61"), 0);
        QVERIFY(dm->GuaHaoDan_QueRenJieZhen(61, withRights(10, {10830})));
        QVERIFY(!dm->GuaHaoDan_CheXiaoJieZhen(61, withRights(11, {10830})));
        // Being the doctor who accepted the ticket is not enough; without either right he is
        // refused even for his own.
        QVERIFY(!dm->GuaHaoDan_CheXiaoJieZhen(61, withRights(10, {})));
        QVERIFY(!dm->GuaHaoDan_CheXiaoJieZhen(60, withRights(10, {10830}))); // the refunded one was not his
        QVERIFY(dm->GuaHaoDan_CheXiaoJieZhen(61, withRights(10, {10830})));
        // User 8 neither refunded nor accepted ticket 60, but the desk's right 10820 lets him move
        // back any ticket.
        QVERIFY(dm->GuaHaoDan_CheXiaoJieZhen(60, withRights(8, {10820})));
        // Each ticket records its own mover: doctor 10 for ticket 61 and desk user 8 for ticket
        // 60.
        QCOMPARE(scalar(*dm, "SELECT HUITUIZHESN FROM G_GUAHAO_A1 WHERE DANJUHAO = 61"), 10);
        QCOMPARE(scalar(*dm, "SELECT HUITUIZHESN FROM G_GUAHAO_A1 WHERE DANJUHAO = 60"), 8);
        QCOMPARE(scalar(*dm, "SELECT COUNT(*) FROM G_GUAHAO_A1 WHERE HUITUISHIJIAN IS NOT NULL"), 2);
    }

    // Follows the second ticket of a queue through two prints, a refund and a move back. Queue
    // number, print count and R_GUID must be the same at the end as before, which shows that the
    // row is moved and not booked anew.
    void refundAndMoveBackKeepNumberAndPrints()
    {
        QVERIFY(dm->GuaHaoDan_DengJi(50, desk, ticket("A|1|0|10")));
        QVERIFY(dm->GuaHaoDan_DengJi(51, desk, ticket("A|1|0|10")));
        QVERIFY(dm->GuaHaoDan_ZengJiaDaYinCiShu(51, desk, Right::TicketManagement));
        QVERIFY(dm->GuaHaoDan_ZengJiaDaYinCiShu(51, desk, Right::TicketManagement));
        QVERIFY(!dm->Query("SELECT ZUIHOUDAYINSHIJIAN FROM G_GUAHAO_A1 WHERE DANJUHAO = 51").isNull(0, 0));
        const QString guid = dm->Query("SELECT R_GUID FROM G_GUAHAO_A1 WHERE DANJUHAO = 51").value(0, 0).toString();

        // Refunded by user 6 rather than the desk's user 5, so the check on TUIHAOZHESN can tell
        // the refunder from the one who booked.
        QVERIFY(dm->GuaHaoDan_TuiHaoTuiFei(51, user(6, 2), "  病人离开  "));
        const fb::DataSet r = dm->Query("SELECT SHIFOUTUIHAO, TUIHAOZHESN, TUIHAOSHIJIAN, TUIHAOBEIZHUXINXI,"
                                        " JIEZHENYISHENGSN, JIEZHENSHIJIAN, JIEZHENKESHISN FROM G_GUAHAO_A2"
                                        " WHERE DANJUHAO = 51");
        QCOMPARE(r.value(0, "SHIFOUTUIHAO").toBool(), true);
        QCOMPARE(r.value(0, "TUIHAOZHESN").toLongLong(), 6);
        QVERIFY(r.value(0, "TUIHAOSHIJIAN").toDateTime().isValid());
        QCOMPARE(r.value(0, "TUIHAOBEIZHUXINXI").toString(), QStringLiteral("  病人离开  ")); // untrimmed
        // A refund leaves the accepting doctor and time null, but the accepting department is -1.
        // Code reading these columns has to cope with both forms.
        QVERIFY(r.isNull(0, r.fieldIndex("JIEZHENYISHENGSN")));
        QVERIFY(r.isNull(0, r.fieldIndex("JIEZHENSHIJIAN")));
        QCOMPARE(r.value(0, "JIEZHENKESHISN").toLongLong(), -1);

        QVERIFY(dm->GuaHaoDan_CheXiaoJieZhen(51, desk));
        const fb::DataSet back = dm->Query("SELECT JIUZHENSHUNXUHAO, DAYINCISHU, R_GUID FROM G_GUAHAO_A1 WHERE DANJUHAO = 51");
        // Ticket 51 was booked second, so it must still be number 2. The print count beside it is
        // 2 from the two prints made before the refund.
        QCOMPARE(back.value(0, 0).toLongLong(), 2);
        QCOMPARE(back.value(0, 1).toInt(), 2);
        QCOMPARE(back.value(0, 2).toString(), guid);
        QCOMPARE(scalar(*dm, "SELECT COUNT(*) FROM G_GUAHAO_A2"), 0);
    }

    // Two workstations book into one queue at the same moment: the second waits for the
    // first one's queue lock and gets the next number.
    void concurrentBookingsGetDistinctNumbers()
    {
        testsupport::ServerDatabase server;
        if (!server.isAvailable())
            QSKIP("no loopback Firebird server in this run");
        TMyDataModule desk1;
        TMyDataModule desk2;
        desk1.Connect(server.params());
        // desk 2 waits as long as it takes, so it is still waiting when desk 1 commits
        fb::ConnectParams patient = server.params();
        // With a short timeout desk 2 could give up before the observer sees it blocked, and its
        // booking would fail for a reason this test is not about.
        patient.lockTimeoutSeconds = 600;
        desk2.Connect(patient);
        desk1.Execute("INSERT INTO G_JCXXB (AAC001, AAC003) VALUES (1, '张三')");
        // Tells the observer which connection to watch. It is read now because desk 2 will soon be
        // busy in another thread.
        const qint64 desk2Id = testsupport::attachmentId(desk2.FDConnection_MainFireBird());
        // A third connection, since desk 1 is inside its transaction and desk 2 is waiting.
        auto observer = server.connect();

        // desk 1 books inside a transaction it keeps open until desk 2 waits for it
        desk1.FDConnection_MainFireBird().startTransaction();
        // The booking joins the transaction opened above, so its queue lock is kept after the call
        // returns and is released only by the commit below.
        QVERIFY(desk1.GuaHaoDan_DengJi(61, desk, ticket("A|1|0|10")));

        // Atomic because the main thread polls it while the other thread sets it. The plain ok2 is
        // read only after join().
        std::atomic<bool> done{false};
        bool ok2 = false;
        // No QVERIFY may stand between here and join(): a failing one returns from the function,
        // and destroying a thread that is still joinable ends the whole program. The results are
        // therefore kept in variables and checked afterwards.
        std::thread other([&] {
            ok2 = desk2.GuaHaoDan_DengJi(60, desk, ticket("A|1|0|10"));
            done = true;
        });
        // desk 1 created the queue's row and holds it: desk 2 sees no row yet and waits in its insert
        const bool blocked = testsupport::waitUntilBlocked(
            *observer, desk2Id, QStringLiteral("INSERT INTO G_GUAHAO_PAIXU"), [&] { return done.load(); });
        // Must be worked out before the commit, which frees desk 2. Checking done again makes sure
        // the booking had not finished by then.
        const bool waited = blocked && !done;
        desk1.FDConnection_MainFireBird().commit();
        other.join();

        QVERIFY2(waited, "the second booking did not wait for the first one's queue lock");
        QVERIFY(ok2);
        // Ticket 61 was booked first and gets 1, while ticket 60 gets 2. The order of booking
        // decides, not the ticket number.
        QCOMPARE(queueNumber(desk1, 61), 1);
        QCOMPARE(queueNumber(desk1, 60), 2);
    }

    // Many bookings from two desks at once: every number of the queue exactly once.
    void concurrentBookingStress()
    {
        testsupport::ServerDatabase server;
        if (!server.isAvailable())
            QSKIP("no loopback Firebird server in this run");
        TMyDataModule desk1;
        TMyDataModule desk2;
        desk1.Connect(server.params());
        desk2.Connect(server.params());
        desk1.Execute("INSERT INTO G_JCXXB (AAC001, AAC003) VALUES (1, '张三')");
        const int perDesk = 15;
        std::atomic<int> failures{0};
        // Each thread uses its own data module and its own range of ticket numbers, 1000 to 1014
        // and 2000 to 2014, so a failure cannot come from a ticket number already taken. Failures
        // are only counted, because a check macro would return from the lambda alone and not from
        // the test.
        auto run = [&](TMyDataModule *d, qint64 first) {
            for (int i = 0; i < perDesk; ++i)
                if (!d->GuaHaoDan_DengJi(first + i, desk, ticket("A|1|0|10")))
                    ++failures;
        };
        std::thread t1(run, &desk1, 1000);
        std::thread t2(run, &desk2, 2000);
        t1.join();
        t2.join();
        QCOMPARE(failures.load(), 0);
        // Thirty different numbers with a highest of 30 leave no room for a gap or a duplicate, as
        // long as numbering starts at 1.
        QCOMPARE(scalar(desk1, "SELECT COUNT(DISTINCT JIUZHENSHUNXUHAO) FROM G_GUAHAO_A1"), 2 * perDesk);
        QCOMPARE(scalar(desk1, "SELECT MAX(JIUZHENSHUNXUHAO) FROM G_GUAHAO_A1"), 2 * perDesk);
    }

    // Four desks book into two queues while a fifth refunds, accepts and moves tickets back
    // between them: every queue is still numbered 1..n, each number once.
    void queueNumbersWhileTicketsMove()
    {
        testsupport::ServerDatabase server;
        if (!server.isAvailable())
            QSKIP("no loopback Firebird server in this run");
        constexpr int kDesks = 4;
        constexpr int kPerDesk = 60;
        const QStringList queues{"A|1|0|10", "B|1|0|10"};
        std::vector<std::unique_ptr<TMyDataModule>> desks;
        // Runs one step past kDesks on purpose: indexes 0 to 3 book, and index 4 belongs to the
        // thread that moves tickets. No connection is shared between running threads.
        for (int i = 0; i <= kDesks; ++i) {
            desks.push_back(std::make_unique<TMyDataModule>());
            desks.back()->Connect(server.params());
        }
        desks[0]->Execute("INSERT INTO G_JCXXB (AAC001, AAC003) VALUES (1, '张三')");

        std::atomic<int> failures{0};
        // Counts the desks still booking. The mover runs until this reaches 0, so moves overlap
        // with bookings for the whole run.
        std::atomic<int> booking{kDesks};
        std::vector<std::thread> threads;
        // The index d is captured by value, because the loop variable changes and goes out of
        // scope while the threads run. The desks are all created beforehand, so the vector does
        // not grow under them.
        for (int d = 0; d < kDesks; ++d)
            threads.emplace_back([&, d] {
                // Desk 0 books 1000 to 1059, desk 3 books 4000 to 4059. Even values of i go to
                // queue A and odd ones to queue B, 30 each per desk.
                for (int i = 0; i < kPerDesk; ++i)
                    if (!desks[d]->GuaHaoDan_DengJi(1000 * (d + 1) + i, desk, ticket(queues[i % queues.size()])))
                        ++failures;
                // Reached even when some bookings failed, so the mover's loop still ends.
                --booking;
            });
        // Plain int is enough: only the mover thread writes it, and it is read after that thread
        // has been joined.
        int moves = 0;
        threads.emplace_back([&] {
            TMyDataModule &mover = *desks[kDesks];
            const TmyUserSecurityData doctor = user(10, 1);
            for (int round = 0; booking > 0; ++round) {
                // Finds the ticket least recently changed in the given table, or -1 when the table
                // is empty. The table name is inserted as text because it cannot be a bound
                // parameter.
                const auto oldest = [&](const char *table) {
                    const fb::DataSet ds = mover.Query(QStringLiteral("SELECT FIRST 1 DANJUHAO FROM %1"
                                                                      " ORDER BY R_LASTMODIFYTIME").arg(table));
                    return ds.rowCount() ? ds.value(0, 0).toLongLong() : qint64(-1);
                };
                // Even rounds accept and odd rounds refund, so both ways of closing a ticket run
                // against the bookings. A move that returns false is not counted and does not fail
                // the test.
                if (const qint64 open = oldest("G_GUAHAO_A1"); open > 0) {
                    if (round % 2 ? mover.GuaHaoDan_TuiHaoTuiFei(open, desk, "退")
                                  : mover.GuaHaoDan_QueRenJieZhen(open, doctor))
                        ++moves;
                }
                // Moving back only in every third round lets closed tickets build up, so both
                // tables hold numbers of a queue while new ones are given out.
                if (const qint64 closed = oldest("G_GUAHAO_A2"); round % 3 == 0 && closed > 0)
                    moves += mover.GuaHaoDan_CheXiaoJieZhen(closed, desk) ? 1 : 0;
            }
        });
        for (std::thread &t : threads)
            t.join();

        QCOMPARE(failures.load(), 0);
        // Without at least one successful move the run would have tested plain bookings only.
        QVERIFY(moves > 0);
        for (const QString &q : queues) {
            // Open and closed tickets are read together, since a queue's numbers are spread over
            // both tables. Filtering by priority is enough because the two queues differ in
            // nothing else.
            const fb::DataSet n = desks[0]->Query(
                "SELECT JIUZHENSHUNXUHAO FROM G_GUAHAO_A1 WHERE JIUZHENYOUXIANJIBIE = :JB UNION ALL "
                "SELECT JIUZHENSHUNXUHAO FROM G_GUAHAO_A2 WHERE JIUZHENYOUXIANJIBIE = :JB ORDER BY 1",
                {{"JB", q.section('|', 0, 0)}});
            QList<qint64> got;
            QList<qint64> want;
            for (int r = 0; r < n.rowCount(); ++r) {
                got << n.value(r, 0).toLongLong();
                // Builds 1..n beside the sorted numbers, so a duplicate or gap shifts the lists
                // apart: 1, 2, 2 against 1, 2, 3.
                want << r + 1;
            }
            // Needed as well as the list comparison, because the wanted list takes its length from
            // the rows found and would not notice tickets lost at the end. Here 4 * 60 / 2 gives
            // 120 per queue.
            QCOMPARE(got.size(), kDesks * kPerDesk / int(queues.size()));
            QCOMPARE(got, want);
        }
    }
};

QTEST_GUILESS_MAIN(TestTickets)
#include "tst_dm_tickets.moc"
