// The registration desk's rules without its screen: field helpers, the checks before a save,
// and the save sequence (patient, membership, photo, ticket) against a fresh database.
#include "clinic/UGuaHaoDengJiCunPan.h"
#include "data/UMainDataModule.h"
#include "tests/support/SignedIn.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

namespace {
// The smallest input that passes the checks: a name and a sex. The former and the chosen member
// type are both none, so the save leaves membership alone, and the birth date is left unset. Cases
// change single fields from here; withTicket() adds what a booking needs.
TDengJiShuRu newPatient(const QString &name = QStringLiteral("李四"))
{
    TDengJiShuRu in;
    in.pd.aac003 = TValue(name);
    in.pd.xb = TValue(QStringLiteral("男"));
    in.huiyuanXuanZe = TGuaHaoDengJiCunPan::FeiHuiYuan;
    in.huiyuanYuanYou = TGuaHaoDengJiCunPan::FeiHuiYuan;
    in.yuyueRiQi = QDate(2026, 12, 17);
    in.shijianduan = QStringLiteral("全天");
    in.youxianji = QStringLiteral("B");
    return in;
}
} // namespace

// Runs the registration rules on a database made for each case. Input starts from newPatient(), is
// changed by the case, and goes through TGuaHaoDengJiCunPan::CunPan; the result status, the
// message and the tables are then compared. The desk object is built per case on dm and a set of
// user rights, while the field helpers and JianCha are static and need neither. Booking comes
// after the patient is stored, so the two failure cases at the end expect different things to
// remain.
class TestGuaHaoCunPan : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    TmyUserSecurityData usd;

    // Gives -999 for no row and for NULL, so a check such as \"greater than 0\" also fails when
    // the row is missing.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->Query(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    // Takes entry 1 of both lists: entry 0 of the fees is \"(无)\", so 1 is item 501, and among the
    // targets 1 is the doctor set up in init(). value() gives a default entry instead of failing
    // when a list is too short, in which case the error shows up later, at the save.
    TDengJiShuRu withTicket(TDengJiShuRu in)
    {
        in.tongbuGuaHao = true;
        TGuaHaoDengJiCunPan desk(*dm, usd);
        in.feixiang = desk.FeiXiangLieBiao().value(1);
        in.mubiao = desk.MuBiaoLieBiao().value(1);
        return in;
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        usd = testsupport::signedIn(1);
        // One item in use and one locked. The fee list must offer only the first, and its price of
        // 5.5 is shown as 5.50.
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, LBSN, MC, DW, DJ_SJ, ISLOCKED, KCSL) "
                    "VALUES (501, '挂号', -1, '普通门诊', '次', 5.5, FALSE, 0)");
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, LBSN, MC, DW, DJ_SJ, ISLOCKED, KCSL) "
                    "VALUES (502, '挂号', -1, '停用号别', '次', 9, TRUE, 0)");
        // Makes user 1 a doctor with fee item 501 of his own. Without this the target list would
        // not have him at entry 1, and withTicket() could not fill in a doctor.
        dm->Execute("UPDATE G_AE01_A1 SET ISDOCTORROLE = TRUE, GUAHAOFEISN = 501 WHERE USERSN = 1");
    }
    void cleanup()
    {
        // The module goes first because it holds a connection to the database that db owns. The
        // members are declared in the order that gives the same sequence when the object is
        // destroyed.
        dm.reset();
        db.reset();
    }

    void idHelpers_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("sex");
        // In an 18-digit number, digits 7 to 14 are the birth date and digit 17 gives the sex, odd
        // for a man. Here digit 17 is 2, so the result is 女, although the row name says man.
        QTest::newRow("18 digits, man") << "11010519491231002X" << "19491231" << "女";
        QTest::newRow("18 digits, lower-case x and blanks") << " 11010519491231002x " << "19491231" << "女";
        QTest::newRow("18 digits, odd sequence digit") << "110105199001010010" << "19900101" << "男";
        // Fifteen digits have no century and no check digit: 900101 is read as 19900101, and the
        // last digit, 3 here, decides the sex.
        QTest::newRow("15 digits carry 19xx") << "110105900101123" << "19900101" << "男";
        QTest::newRow("15 digits, even") << "110105900101124" << "19900101" << "女";
        // The same number as the valid one above except for its end. The weighted sum of its first
        // 17 digits is 122, and 122 mod 11 is 1, which stands for check digit 0, so 8 is wrong.
        // Both helpers then return an empty text.
        QTest::newRow("wrong check digit") << "110105199001010018" << "" << "";
        QTest::newRow("too short") << "1101051990" << "" << "";
    }
    void idHelpers()
    {
        QFETCH(QString, id);
        QFETCH(QString, birth);
        QFETCH(QString, sex);
        QCOMPARE(TGuaHaoDengJiCunPan::ChuShengRiQiOfId(id), birth);
        QCOMPARE(TGuaHaoDengJiCunPan::XingBieOfId(id), sex);
    }

    // Each text is tried both as a weight and as a height, and -1 means it is not usable as that
    // measure. Weight takes 1 and 200 but not 250; height takes 20 and 250 but neither 1 nor 300.
    // So 250 can only be a height, and 1 only a weight.
    void bodyMeasureRanges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("weight");
        QTest::addColumn<double>("height");
        QTest::newRow("both in range") << "65.5" << 65.5 << 65.5;
        QTest::newRow("lowest weight, below height") << "1" << 1.0 << -1.0;
        QTest::newRow("highest weight") << "200" << 200.0 << 200.0;
        QTest::newRow("weight 300 is no weight") << "300" << -1.0 << -1.0;
        QTest::newRow("height 250") << "250" << -1.0 << 250.0;
        QTest::newRow("height 20") << "20" << 20.0 << 20.0;
        QTest::newRow("not a number") << "六十" << -1.0 << -1.0;
        QTest::newRow("empty") << "" << -1.0 << -1.0;
    }
    void bodyMeasureRanges()
    {
        QFETCH(QString, text);
        QFETCH(double, weight);
        QFETCH(double, height);
        QCOMPARE(TGuaHaoDengJiCunPan::TiZhongOf(text), weight);
        QCOMPARE(TGuaHaoDengJiCunPan::ShenGaoOf(text), height);
    }

    void ageText()
    {
        // One text is a digit short, the next has the right length but month 13: length and
        // calendar are both checked.
        QCOMPARE(TGuaHaoDengJiCunPan::NianLingWenBen(QStringLiteral("2020013")), QStringLiteral("出生日期错误"));
        QCOMPARE(TGuaHaoDengJiCunPan::NianLingWenBen(QStringLiteral("20201332")), QStringLiteral("出生日期错误"));
        // Only the absence of the error text is checked, because the age itself changes with the
        // day the test is run.
        QVERIFY(TGuaHaoDengJiCunPan::NianLingWenBen(QStringLiteral("19900101")) != QStringLiteral("出生日期错误"));
        // no birth date: no age, and no complaint
        QCOMPARE(TGuaHaoDengJiCunPan::NianLingWenBen(QString()), QString());
        QCOMPARE(TGuaHaoDengJiCunPan::NianLingWenBen(QStringLiteral("  ")), QString());
    }

    // A birth date after the server's today is refused by the save itself, for a new patient
    // and a stored one alike, and nothing is written.
    void futureBirthDateRefusedBySave_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("new patient") << false;
        QTest::newRow("stored patient") << true;
    }
    void futureBirthDateRefusedBySave()
    {
        QFETCH(bool, stored);
        TGuaHaoDengJiCunPan desk(*dm, usd);
        TDengJiShuRu in = newPatient();
        if (stored) {
            const TDengJiJieGuo first = desk.CunPan(in);
            QCOMPARE(first.zhuangtai, TDengJiJieGuo::Zhuangtai::ChengGong);
            // With a patient number set, the next CunPan changes that patient instead of adding
            // one. The first save had no birth date, so the stored row starts without one.
            in.aac001 = first.aac001;
        }
        // Counted from the server's date, since that is the day the rule compares with; the local
        // clock could already be a day off.
        const QDate tomorrow = dm->DBExecProc_GetDBServerDateTime().date().addDays(1);
        in.pd.csrq = TValue(QDateTime(tomorrow, QTime(0, 0)));
        const TDengJiJieGuo r = desk.CunPan(in);
        QCOMPARE(r.zhuangtai, TDengJiJieGuo::Zhuangtai::DangAnShiBai);
        QVERIFY2(r.xiaoxi.contains(QStringLiteral("出生日期不能晚于今天")), qPrintable(r.xiaoxi));
        // The stored patient from the first save stays, so 1 is expected there. For a new patient
        // the refusal must leave the table empty.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB"), stored ? 1 : 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB WHERE CAST(CSRQ AS DATE) > CURRENT_DATE"), 0);
    }

    // A stored birth date in its box; none stored reads back as the zero day and shows empty.
    void storedBirthDateText()
    {
        QCOMPARE(TGuaHaoDengJiCunPan::ChuShengRiQiWenBen(TValue()), QString());
        QCOMPARE(TGuaHaoDengJiCunPan::ChuShengRiQiWenBen(TValue(QDateTime(QDate(1899, 12, 30), QTime(0, 0)))), QString());
        QCOMPARE(TGuaHaoDengJiCunPan::ChuShengRiQiWenBen(TValue(QDateTime(QDate(1949, 12, 31), QTime(0, 0)))),
                 QStringLiteral("19491231"));
    }

    // The control to return to is kept as an int, with 0 when nothing is wrong. The fee and the
    // doctor use -1 for not chosen, which matters only when a ticket is wanted: the last row has
    // both at -1 and passes.
    void checksBeforeSave_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<bool>("ticket");
        QTest::addColumn<qint64>("fee");
        QTest::addColumn<qint64>("doctor");
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("text");
        const int name = int(TGuaHaoDengJiCunPan::KongJian::XingMing), sex = int(TGuaHaoDengJiCunPan::KongJian::XingBie),
                  fee = int(TGuaHaoDengJiCunPan::KongJian::FeiXiang), target = int(TGuaHaoDengJiCunPan::KongJian::MuBiao);
        // The name is two blanks, not empty, so it must be trimmed before it is judged.
        QTest::newRow("new without name") << false << "  " << "男" << false << 0ll << 0ll << name
                                          << "至少需要输入人员的姓名、性别才能建立新档案!";
        QTest::newRow("change without sex") << true << "王五" << "" << false << 0ll << 0ll << sex
                                            << "至少需要输入人员的姓名、性别才能修改存盘!";
        QTest::newRow("ticket without fee item") << false << "王五" << "女" << true << -1ll << 1ll << fee
                                                 << "你选择同步挂号,必须要选择挂号收费项目!";
        QTest::newRow("ticket without target") << false << "王五" << "女" << true << 501ll << -1ll << target
                                               << "你选择同步挂号,请指定一个科室或一名医生!";
        QTest::newRow("all there") << false << "王五" << "女" << true << 501ll << 1ll << 0 << "";
        QTest::newRow("no ticket, no fee item needed") << false << "王五" << "女" << false << -1ll << -1ll << 0 << "";
    }
    void checksBeforeSave()
    {
        QFETCH(bool, change);
        QFETCH(QString, name);
        QFETCH(QString, sex);
        QFETCH(bool, ticket);
        QFETCH(qint64, fee);
        QFETCH(qint64, doctor);
        QFETCH(int, control);
        QFETCH(QString, text);
        TDengJiShuRu in = newPatient(name);
        // Any positive number will do, as JianCha is static and looks nothing up. It only makes
        // the input a change, which selects the other wording of the message.
        in.aac001 = change ? 7 : -1;
        in.pd.xb = TValue(sex);
        in.tongbuGuaHao = ticket;
        in.feixiang.MLSN = fee;
        in.mubiao.YiShengSN = doctor;
        const auto r = TGuaHaoDengJiCunPan::JianCha(in);
        QCOMPARE(int(r.kongjian), control);
        QCOMPARE(r.xiaoxi, text);
    }

    void listsOfTheDesk()
    {
        TGuaHaoDengJiCunPan desk(*dm, usd);
        const auto fees = desk.FeiXiangLieBiao();
        QCOMPARE(fees.size(), 2); // "(无)" and the one item not withdrawn
        QCOMPARE(fees.at(0).text, QStringLiteral("(无)"));
        QCOMPARE(fees.at(1).text, QStringLiteral("(5.50) 普通门诊"));
        const auto targets = desk.MuBiaoLieBiao();
        // Guards the at(1) calls below, which must not go past the end. Only a lower limit is set,
        // so further targets do not break the case.
        QVERIFY(targets.size() >= 2);
        QCOMPARE(targets.at(1).YiShengSN, 1);
        // The doctor's own fee item comes along with the target entry; it is the 501 written to
        // his user row in init().
        QCOMPARE(targets.at(1).FeiXiangMLSN, 501);
        QVERIFY(targets.at(1).text.endsWith(QStringLiteral("  (1)")));
        // Filled by the call: patient number -1 stands for nobody stored yet, so the current type
        // comes back as not a member.
        QString current;
        const auto types = desk.HuiYuanLeiXing(-1, current);
        QCOMPARE(current, TGuaHaoDengJiCunPan::FeiHuiYuan);
        QCOMPARE(types.size(), 4); // "(非会员)" and the three types in use
    }

    void newPatientWithoutTicket()
    {
        TGuaHaoDengJiCunPan desk(*dm, usd);
        const TDengJiJieGuo r = desk.CunPan(newPatient());
        QCOMPARE(int(r.zhuangtai), int(TDengJiJieGuo::Zhuangtai::ChengGong));
        QCOMPARE(r.xiaoxi, QStringLiteral("操作成功!"));
        // -1 is the ticket number of a save that booked nothing, a successful one included.
        QCOMPARE(r.danjuhao, -1);
        QVERIFY(r.aac001 > 0);
        // no birth date typed: none stored (never today)
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB WHERE AAC001 = :A AND CSRQ IS NULL", {{"A", r.aac001}}), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GUAHAO_A1"), 0);
    }

    void newPatientWithTicket()
    {
        TGuaHaoDengJiCunPan desk(*dm, usd);
        const TDengJiJieGuo r = desk.CunPan(withTicket(newPatient()));
        QCOMPARE(int(r.zhuangtai), int(TDengJiJieGuo::Zhuangtai::ChengGong));
        QVERIFY(r.danjuhao > 0);
        // The ticket must carry the number of the patient created in the same save, which did not
        // exist when the input was put together.
        QCOMPARE(scalar("SELECT BINGRENSN FROM G_GUAHAO_A1 WHERE DANJUHAO = :D", {{"D", r.danjuhao}}), r.aac001);
        QCOMPARE(scalar("SELECT SHOUFEIXIANGMU_3MLSN FROM G_GUAHAO_A1 WHERE DANJUHAO = :D", {{"D", r.danjuhao}}), 501);
        QVERIFY(scalar("SELECT JIUZHENSHUNXUHAO FROM G_GUAHAO_A1 WHERE DANJUHAO = :D", {{"D", r.danjuhao}}) > 0);
    }

    void changeKeepsTheStoredBirthDate()
    {
        TGuaHaoDengJiCunPan desk(*dm, usd);
        TDengJiShuRu in = newPatient();
        in.pd.csrq = TValue(QDateTime(QDate(1980, 5, 1), QTime(0, 0)));
        const qint64 id = desk.CunPan(in).aac001;
        // Built anew, so its birth date was never set. The changed name proves that the row was
        // written; the kept date proves that an unset birth date is skipped and not written as
        // empty.
        TDengJiShuRu change = newPatient(QStringLiteral("李四改"));
        change.aac001 = id;
        const TDengJiJieGuo r = desk.CunPan(change); // birth date box left empty
        QCOMPARE(int(r.zhuangtai), int(TDengJiJieGuo::Zhuangtai::ChengGong));
        const TPatientData pd = dm->RenYuan_DuQuDangAn(id, usd);
        QCOMPARE(pd.aac003.asString(), QStringLiteral("李四改"));
        QCOMPARE(pd.csrq.asDateTime().date(), QDate(1980, 5, 1));
    }

    // Each row is the type held, the type chosen and the type active afterwards. The rows cover
    // the ways the two can differ, opening, changing and closing, and both ways they can be equal.
    void membershipTransitions_data()
    {
        QTest::addColumn<QString>("before"); // type of the patient before, "(非会员)" for none
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("after");  // active type afterwards
        const QString none = TGuaHaoDengJiCunPan::FeiHuiYuan;
        QTest::newRow("no member stays none") << none << none << none;
        QTest::newRow("none to a type opens one") << none << "02" << "02";
        QTest::newRow("a type to another changes it") << "01" << "03" << "03";
        QTest::newRow("a type to none closes it") << "01" << none << none;
        QTest::newRow("same type changes nothing") << "01" << "01" << "01";
    }
    void membershipTransitions()
    {
        QFETCH(QString, before);
        QFETCH(QString, chosen);
        QFETCH(QString, after);
        TGuaHaoDengJiCunPan desk(*dm, usd);
        const qint64 id = desk.CunPan(newPatient()).aac001;
        // The starting membership is opened directly through dm, since the patient was just saved
        // as no member.
        if (before != TGuaHaoDengJiCunPan::FeiHuiYuan)
            QVERIFY(dm->HuiYuan_XinDengJiHuoDaKai(usd, id, before, QString()));
        QString remembered;
        // Read back as a window would do it when loading the patient. The save needs this former
        // type beside the chosen one, because the difference between them says whether to open,
        // change or close.
        desk.HuiYuanLeiXing(id, remembered);
        QCOMPARE(remembered, before);
        TDengJiShuRu in = newPatient();
        in.aac001 = id;
        in.huiyuanYuanYou = remembered;
        in.huiyuanXuanZe = chosen;
        QCOMPARE(int(desk.CunPan(in).zhuangtai), int(TDengJiJieGuo::Zhuangtai::ChengGong));
        QString now;
        desk.HuiYuanLeiXing(id, now);
        QCOMPARE(now, after);
    }

    void duplicateId()
    {
        TGuaHaoDengJiCunPan desk(*dm, usd);
        TDengJiShuRu in = newPatient();
        in.pd.aac002 = TValue(QStringLiteral("110105199001010010"));
        const qint64 first = desk.CunPan(in).aac001;
        // The result counts the stored patients with this number, leaving out the one given as
        // second argument. With -1 nobody is left out, so the patient just saved is counted.
        QCOMPARE(desk.ChongFuShenFenZheng(QStringLiteral("110105199001010010"), -1), 1); // a new one would repeat it
        QCOMPARE(desk.ChongFuShenFenZheng(QStringLiteral("110105199001010010"), first), 0); // its own number
        // A blank number is never a duplicate, or all patients without one would clash with each
        // other.
        QCOMPARE(desk.ChongFuShenFenZheng(QStringLiteral("  "), -1), 0);
        // the warning does not stop the save
        QVERIFY(desk.CunPan(in).aac001 > first);
        // Now the second patient has the number as well, so even with the first left out one
        // remains.
        QCOMPARE(desk.ChongFuShenFenZheng(QStringLiteral("110105199001010010"), first), 1);
    }

    // The booking is a separate step after the patient is stored. When it fails, the patient stays
    // and his number is returned, but no ticket row may be left and the message must say which
    // half succeeded.
    void bookingFailureKeepsThePatientAndHoldsNoTicket()
    {
        TGuaHaoDengJiCunPan desk(*dm, usd);
        TDengJiShuRu in = withTicket(newPatient(QStringLiteral("赵六")));
        // Fifteen characters, too long for the priority field. Nothing before the booking uses
        // this value, so the patient is saved and the failure comes only at the ticket.
        in.youxianji = QStringLiteral("超过十个字符的优先级别写不进去");
        const TDengJiJieGuo r = desk.CunPan(in);
        QCOMPARE(int(r.zhuangtai), int(TDengJiJieGuo::Zhuangtai::GuaHaoShiBai));
        QCOMPARE(r.danjuhao, -1);
        QVERIFY(r.aac001 > 0);
        QVERIFY(r.xiaoxi.startsWith(QStringLiteral("人员档案已存盘，但挂号失败")));
        QVERIFY(r.xiaoxi != QStringLiteral("操作成功!"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB WHERE AAC003 = '赵六'"), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GUAHAO_A1"), 0);
    }

    // The card is saved under the right of the window it is saved from, member type included:
    // the desk's registration, the workbench's acceptance; the other right does not do.
    void savedUnderItsWindowsRight_data()
    {
        QTest::addColumn<int>("windowRight");
        QTest::addColumn<int>("otherRight");
        QTest::newRow("registration desk") << Right::Registration << Right::AcceptTicket;
        QTest::newRow("doctor's workbench") << Right::AcceptTicket << Right::Registration;
    }
    void savedUnderItsWindowsRight()
    {
        QFETCH(int, windowRight);
        QFETCH(int, otherRight);
        TDengJiShuRu in = newPatient(QStringLiteral("孙八"));
        // A member type is chosen so that the save also has to open a membership, which must not
        // call for a right of its own.
        in.huiyuanXuanZe = QStringLiteral("02");

        // The user has only the wrong right. This attempt comes first, while the table holds
        // nobody of this name, so the count of 0 below really shows that nothing was written.
        const TmyUserSecurityData other = testsupport::signedInWithRights(1, {otherRight});
        const TDengJiJieGuo refused = TGuaHaoDengJiCunPan(*dm, other, windowRight).CunPan(in);
        QCOMPARE(int(refused.zhuangtai), int(TDengJiJieGuo::Zhuangtai::DangAnShiBai));
        // The reason is read from the data module, which keeps the text of its last error; it has
        // to name the window's right, not the one the user holds.
        QVERIFY2(dm->LastErrorText() == other.NoPermitWarning(windowRight), qPrintable(dm->LastErrorText()));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB WHERE AAC003 = '孙八'"), 0);

        // no members' right needed: the window's right covers the member type it keeps
        const TmyUserSecurityData only = testsupport::signedInWithRights(1, {windowRight});
        const TDengJiJieGuo r = TGuaHaoDengJiCunPan(*dm, only, windowRight).CunPan(in);
        QCOMPARE(int(r.zhuangtai), int(TDengJiJieGuo::Zhuangtai::ChengGong));
        // Checks the type and that the membership is active, for exactly the patient this save
        // returned.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB_A3 WHERE AAC001 = :A AND HUIYUANLEIXINGHAO = '02' AND "
                        "HUIYUANZHUANGTAI", {{"A", r.aac001}}), 1);
    }

    // Unlike a failed booking, a failed membership takes the patient with it: both are stored
    // together or not at all, and the result is DangAnShiBai, the same status as for a refused
    // patient record.
    void failedMembershipStoresNothing()
    {
        TGuaHaoDengJiCunPan desk(*dm, usd);
        TDengJiShuRu in = newPatient(QStringLiteral("钱七"));
        in.huiyuanXuanZe = QStringLiteral("01234567890123"); // longer than any type number can be
        const TDengJiJieGuo r = desk.CunPan(in);
        QCOMPARE(int(r.zhuangtai), int(TDengJiJieGuo::Zhuangtai::DangAnShiBai));
        QVERIFY(!r.xiaoxi.isEmpty());
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB WHERE AAC003 = '钱七'"), 0);
    }
};

QTEST_MAIN(TestGuaHaoCunPan)
#include "tst_guahao_cunpan.moc"
