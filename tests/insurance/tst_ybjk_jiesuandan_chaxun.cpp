// The settlement query without a screen: the statement each condition makes (typed values
// only as bound parameters), the rows a query lists, the area scope against own area codes of
// different lengths, the totals line and the local name filter; the fee-detail browser's table
// and texts; and the local side of reversal and cancellation: the mark and the bill reset
// together, a second attempt or a second workstation refused with nothing changed, and a
// failure inside the transaction leaving row and bill as they were.
#include "JieSuanDanFixture.h"
#include "data/UMainDataModule.h"
#include "insurance/UYiBaoJieSuanDanChaXun.h"
#include "insurance/UYiBaoJieSuanDanMingXiLiuLanDlg.h"
#include "insurance/UYiBaoJieSuanDanWeiHu.h"
#include "tests/support/TestDatabase.h"

#include "tests/support/SignedIn.h"

#include <QtTest>

using namespace jiesuandanfixture;
using T = TJieSuanDanTiaoJian;

// QtTest stores test data columns as QVariant, so the condition struct must be declared as a
// metatype here, at global scope, before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(TJieSuanDanTiaoJian)

namespace {

// The common starting point for the tests: 1 to 31 December 2026, cancelled and reversed rows
// included, own area 430102. Each case then changes just what it is about, so a different result
// can be traced to that change.
T december()
{
    T t;
    t.d1 = QDate(2026, 12, 1);
    t.d2 = QDate(2026, 12, 31);
    t.chexiao = T::QuanBu;
    t.chongzheng = T::QuanBu;
    t.benDiQuHua = QStringLiteral("430102");
    return t;
}

} // namespace

// Each test function, and each data row of one, starts from a new database holding the same six
// settlements. A test may therefore change rows or even add triggers without disturbing the next
// one.
class TestYbjkJieSuanDanChaXun : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Declared after the database so that it is also destroyed before it; the connection has to go
    // before the database it is open on.
    std::unique_ptr<TMyDataModule> dm;

    // Returns the ids in the order the query lists them, so comparing with an expected list checks
    // the sorting as well as the selection.
    QStringList ids(const T &t)
    {
        const fb::DataSet ds = TYiBaoJieSuanDanChaXun::ChaXun(t);
        QStringList l;
        for (int r = 0; r < ds.rowCount(); ++r)
            l << ds.value(r, QStringLiteral("SETL_ID")).toString().trimmed();
        return l;
    }
    // Fills in what the tests vary and leaves the rest, amounts included, at the fixture's
    // defaults. Bill 82 gets the name 李四 and the others 张三, which is what the local filter test
    // relies on.
    void settle(const char *id, qint64 bill, const char *area, const char *time, bool cancelled = false,
                bool reversed = false, const char *insutype = "310", const char *certno = "430105198005060012")
    {
        Settlement s;
        s.setl_id = QString::fromLatin1(id);
        s.bill = bill;
        s.msgid = QStringLiteral("M-") + s.setl_id;
        s.area = QString::fromLatin1(area);
        s.setl_time = QString::fromLatin1(time);
        s.cancelled = cancelled;
        s.reversed = reversed;
        s.insutype = QString::fromLatin1(insutype);
        s.certno = QString::fromUtf8(certno);
        s.psn_name = bill == 82 ? QStringLiteral("李四") : QStringLiteral("张三");
        insertSettlement(*dm, s);
    }
    // Reads row 0 without looking, so the bill must exist. The settlement id and payment kind come
    // back raw, which keeps a null visible; the five amounts from column 2 on become text with two
    // decimals, so 0 compares as "0.00".
    QVariantList billOf(qint64 bill)
    {
        const fb::DataSet ds = dm->Query("SELECT YBJK_SETL_ID, FUKUAN_A1, XJ_A1K1, XJ_A1K2, XJ_A2K1, XJ_A2K2, XJ_A2K3 "
                                         "FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = :B",
                                         {{"B", bill}});
        QVariantList l;
        for (int c = 0; c < ds.fieldCount(); ++c)
            l << (c >= 2 ? QVariant(ds.tvalue(0, ds.field(c).name).asDecimal().toString(2)) : ds.value(0, c));
        return l;
    }
    // The order is cancelled, cancellation id, reversed, reversing operator. The expected lists in
    // the tests are positional and depend on it.
    QVariantList markOf(const char *id)
    {
        const fb::DataSet ds = dm->Query("SELECT SHIFOUCHEXIAO, CHEXIAO_SETL_ID, CHONGZHENG_SHIFOUCHONGZHENG, "
                                         "CHONGZHENG_CHONGZHENGZHESN FROM G_BA02_A2207A WHERE SETL_ID = :S",
                                         {{"S", QString::fromLatin1(id)}});
        return {ds.value(0, 0), ds.value(0, 1), ds.value(0, 2), ds.value(0, 3)};
    }

private slots:
    // The global data module is set before the first settlement goes in, because the query
    // functions take no module of their own. The six rows differ in area, time and state so that
    // each filter has something to keep and something to drop.
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        SetMyDataModule(dm.get());
        settle("S1", 77, "430102", "2026-12-17 09:30:00");                   // own city
        settle("S2", 78, "430299", "2026-12-16 10:00:00");                   // same province
        settle("S3", 79, "440101", "2026-12-15 11:00:00", true);             // another province, cancelled
        settle("S4", 80, "430103", "2026-12-14 08:00:00", false, true);      // own city, reversed
        // One second before December begins; together with S6, at midnight on the 1st, it pins the
        // lower edge of the day range: S6 is listed and S5 is not.
        settle("S5", 81, "430102", "2026-11-30 23:59:59");                   // outside the days
        settle("S6", 82, "430102", "2026-12-01 00:00:00", false, false, "390", "43010219900101002X");
    }
    // The global pointer is cleared first, so that it does not point at a destroyed module, and
    // the connection is closed before its database is removed.
    void cleanup()
    {
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }

    // ---- the query

    void filters_data()
    {
        QTest::addColumn<TJieSuanDanTiaoJian>("t");
        QTest::addColumn<QStringList>("listed");
        T t = december();
        // The times run from the 17th down to the 1st, hence S1, S2, S3, S4, S6. S5 lies in
        // November and stays out.
        QTest::newRow("days only, newest first") << t << QStringList{"S1", "S2", "S3", "S4", "S6"};
        t = december();
        t.chexiao = T::Fou;
        t.chongzheng = T::Fou;
        // S3 is dropped for being cancelled and S4 for being reversed.
        QTest::newRow("defaults: standing only") << t << QStringList{"S1", "S2", "S6"};
        t = december();
        t.chexiao = T::Shi;
        QTest::newRow("cancelled") << t << QStringList{"S3"};
        t = december();
        t.chongzheng = T::Shi;
        QTest::newRow("reversed") << t << QStringList{"S4"};
        t = december();
        t.certno = QStringLiteral(" 43010219900101002X ");
        // The blanks around the typed number would match no row if they reached the database.
        QTest::newRow("certificate number, trimmed") << t << QStringList{"S6"};
        t = december();
        t.insutype = QStringLiteral("390");
        QTest::newRow("insurance type") << t << QStringList{"S6"};
        t = december();
        t.med_type = QStringLiteral("12");
        QTest::newRow("medical type") << t << QStringList{};
        t = december();
        t.insuplc_admdvs = QStringLiteral("430299");
        QTest::newRow("insured area") << t << QStringList{"S2"};
        t = december();
        t.fanwei = T::DiShiTongChou;
        // The city is the first four characters of the area: 430102 and 430103 both begin with the
        // own 4301, while S2's 430299 shares just the province's 43.
        QTest::newRow("scope: own city") << t << QStringList{"S1", "S4", "S6"};
        t.fanwei = T::ShengNeiYiDi;
        // From here to the three-character case the condition is not reset, so each row builds on
        // the one before it: the scope carries over, and later the own code changes under it.
        QTest::newRow("scope: same province, other city") << t << QStringList{"S2"};
        t.fanwei = T::KuaShengYiDi;
        QTest::newRow("scope: other province") << t << QStringList{"S3"};
        t.benDiQuHua = QStringLiteral("4301");
        // Four characters are enough to tell city and province, so the scope for other provinces
        // still finds 440101 alone.
        QTest::newRow("scope with a 4-character own code") << t << QStringList{"S3"};
        t.benDiQuHua = QStringLiteral("430");
        // Three characters cannot name a city. The scope condition is then left out, although
        // fanwei is still set, and the five December rows come back.
        QTest::newRow("own code of 3 characters: no scope") << t << QStringList{"S1", "S2", "S3", "S4", "S6"};
        t = december();
        t.certno = QStringLiteral("' OR '1'='1");
        // Pasted into the statement, this text would make the condition true for every row. As a
        // bound value it is compared as a plain certificate number, which no row has.
        QTest::newRow("a quote in a typed value matches nothing") << t << QStringList{};
        t = december();
        t.insuplc_admdvs = QStringLiteral("430102' --");
        QTest::newRow("a quote in the area") << t << QStringList{};
    }
    // Checks each condition twice: by the rows it lists, and by the statement built for it.
    void filters()
    {
        QFETCH(TJieSuanDanTiaoJian, t);
        QFETCH(QStringList, listed);
        QCOMPARE(ids(t), listed);
        // whatever was typed stays out of the statement's text
        const auto q = TYiBaoJieSuanDanChaXun::GouZaoChaXun(t);
        // Empty values are skipped because every text contains the empty string. The others are
        // trimmed first, since the untrimmed form could be missing from the text while the trimmed
        // one was there.
        for (const QString &typed : {t.certno.trimmed(), t.insuplc_admdvs.trimmed(), t.insutype})
            if (!typed.isEmpty())
                QVERIFY2(!q.text.contains(typed), qPrintable(q.text));
    }

    void totalsLine()
    {
        T t = december();
        t.chexiao = T::Fou;
        t.chongzheng = T::Fou;
        const fb::DataSet ds = TYiBaoJieSuanDanChaXun::ChaXun(t);
        // The three standing rows S1, S2 and S6 carry the same amounts: 3 × 45.50 = 136.50 in
        // total, 3 × 27.30 = 81.90 from the fund and 3 × 18.20 = 54.60 from the patient. Amounts
        // are padded to a width, so 0.00 has two blanks before it where 81.90 has one.
        QCOMPARE(TYiBaoJieSuanDanChaXun::HeJiWenBen(ds),
                 QStringLiteral("本次查询共计3 笔单据,总医疗费 136.50元。基金支付总额 81.90元,个人负担总额 54.60元,"
                                "个人账户支付总额 13.65元,个人现金支付总额 40.95元,医院承担总额  0.00元"));
        // A dataset without rows or columns must still give a line, as before the first query.
        // Eleven characters reach just to the end of the count.
        QCOMPARE(TYiBaoJieSuanDanChaXun::HeJiWenBen(fb::DataSet()).left(11), QStringLiteral("本次查询共计0 笔单据"));
    }

    // The expected numbers are out of the five December rows. S6 has 李四 as psn_name and yet
    // matches 三, because the filter looks at two names and one hit is enough.
    void localFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::newRow("empty: all") << "" << 5;
        QTest::newRow("patient or card holder name") << "李" << 1;
        QTest::newRow("part of a name, trimmed") << " 三 " << 5;
        // If the text went into a LIKE, a percent sign would match all five rows; compared in code
        // it is an ordinary character that no name contains.
        QTest::newRow("a LIKE wildcard is plain text") << "%" << 0;
    }
    void localFilter()
    {
        QFETCH(QString, text);
        QFETCH(int, rows);
        const fb::DataSet ds = TYiBaoJieSuanDanChaXun::ChaXun(december());
        int n = 0;
        for (int r = 0; r < ds.rowCount(); ++r)
            n += TYiBaoJieSuanDanChaXun::PiPei(ds, r, text) ? 1 : 0;
        QCOMPARE(n, rows);
    }

    void confirmationAndPolicyTexts()
    {
        const fb::DataSet ds = TYiBaoJieSuanDanChaXun::ChaXun(december());
        // Row 0 is S1, the newest. The caller's question comes first, the time is cut to the
        // minute and the amounts are right-aligned to eight characters.
        QCOMPARE(TYiBaoJieSuanDanChaXun::QueRenWenBen(QStringLiteral("确认?\r\n"), ds, 0),
                 QStringLiteral("确认?\r\n医保结算时间:2026-12-17 09:30    医保结算ID:S1\r\n病人姓名:张三    病人ID:501\r\n"
                                "刷卡人姓名:张三    刷卡人证件号:430105198005060012\r\n医疗费总额:   45.50  \r\n"
                                "基金支付总额:   27.30    个人负担总金额:   18.20  医院负担金额:    0.00"));
        QCOMPARE(TYiBaoJieSuanDanChaXun::ZhengCeWenBen({}), QString());
        // The values are given as code, name, own ratio, fund ratio, own amount, fund amount and
        // total, whereas the text puts each amount before its ratio. Distinct values make a mix-up
        // show.
        QCOMPARE(TYiBaoJieSuanDanChaXun::ZhengCeWenBen({{"ZC01", "门诊统筹", "10%", "90%", "1.50", "13.50", "15.00"}}),
                 QStringLiteral("\r\r\r\r=================================\r\r政策项名称:门诊统筹    政策项编码:ZC01\r\r"
                                "自付金额:1.50    自付比例:10%\r\r基金支付金额:13.50    基金支付比例:90%\r\r"
                                "政策项支付合计:15.00"));
    }

    // The list holds each area once, trimmed and sorted. S1, S5 and S6 share 430102, so seven
    // settlements come down to four codes once the old one is left out.
    void insuredAreasOfThreeYears()
    {
        settle("S7", 83, "110101", "2020-01-01 00:00:00"); // too old
        dm->Execute("UPDATE G_BA02_A2207A SET INSUPLC_ADMDVS = ' 430103 ' WHERE SETL_ID = 'S4'");
        QCOMPARE(TYiBaoJieSuanDanChaXun::CanBaoDiQuLieBiao(), (QStringList{"430102", "430103", "430299", "440101"}));
    }

    // ---- the fee-detail browser

    void browserTable()
    {
        // The dictionary cache is shared by the whole process. It is emptied before and after, so
        // that the one entry added here is the only one that counts and does not reach later
        // tests.
        TYiBaoJiXianBan::QingKongYiBaoZiDian();
        // The key is the dictionary type and the code joined by a bar, which is how the display
        // looks up a label.
        TYiBaoJiXianBan::ZiDianHuanCun().insert(QStringLiteral("CHRGITM_LV|01"), {QStringLiteral("CHRGITM_LV"),
                                                                                  QStringLiteral("甲类"),
                                                                                  QStringLiteral("01"), 1,
                                                                                  QStringLiteral("1")});
        _Rec5204Out_item a;
        a.chrgitm_lv = QStringLiteral("01");
        a.list_type = QStringLiteral("999");
        a.hosp_appr_flag = QString();
        a.det_item_fee_sumamt = Decimal::of("12.5");
        a.cnt = Decimal::of("2");
        a.fee_ocur_time = QDateTime(QDate(2026, 12, 17), QTime(9, 5, 30));
        _Rec5204Out_item b; // no time at all
        const fb::DataSet ds = TYiBaoJieSuanDanMingXiLiuLanDlg::TianChongMingXi({a, b});
        QCOMPARE(ds.rowCount(), 2);
        QCOMPARE(ds.fieldCount(), 29);
        auto shown = [&](int row, const char *f) {
            return TYiBaoJieSuanDanMingXiLiuLanDlg::XianShiWenBen(ds, row, QString::fromLatin1(f));
        };
        QCOMPARE(shown(0, "chrgitm_lv"), QStringLiteral("甲类"));
        // A code without a dictionary entry is shown as type and code, so the gap can be seen
        // instead of an empty cell.
        QCOMPARE(shown(0, "list_type"), QStringLiteral("list_type|999"));
        // An empty code is not looked up as an unknown one would be: the cell stays empty rather
        // than showing "hosp_appr_flag|".
        QCOMPARE(shown(0, "hosp_appr_flag"), QString());
        QCOMPARE(shown(0, "det_item_fee_sumamt"), QStringLiteral("12.50"));
        QCOMPARE(shown(0, "cnt"), QStringLiteral("2.00"));
        QCOMPARE(shown(0, "fee_ocur_time"), QStringLiteral("2026-12-17 09:05"));
        // A missing time is shown as day zero of the Delphi date type, 1899-12-30.
        QCOMPARE(shown(1, "fee_ocur_time"), QStringLiteral("1899-12-30 00:00"));
        QCOMPARE(ds.value(0, QStringLiteral("chrgitm_lv")).toString(), QStringLiteral("01")); // stored as the code
        TYiBaoJiXianBan::QingKongYiBaoZiDian();
    }

    // ---- reversal and cancellation, locally

    void reversalMarksAndResetsTogether()
    {
        QString error;
        // An empty answer means nothing stands in the way; any text is the reason for refusing.
        QCOMPARE(YiBaoJieSuanDan_ChongZhengJuJue(*dm, "S1"), QString());
        QVERIFY2(YiBaoJieSuanDan_ChongZheng(*dm, testsupport::signedIn(42), "S1", error), qPrintable(error));
        QCOMPARE(markOf("S1"), (QVariantList{false, QVariant(), true, 42LL}));
        // The fund's 27.30 goes back to the patient: the A1 amounts drop to zero, the A2 amounts
        // rise from 18.20 to the full 45.50, and the link to the settlement is cleared.
        QCOMPARE(billOf(77), (QVariantList{QVariant(), "无第三方支付", "0.00", "0.00", "45.50", "45.50", "45.50"}));
        // a second attempt is refused before any call, and by the operation itself
        QCOMPARE(YiBaoJieSuanDan_ChongZhengJuJue(*dm, "S1"),
                 QStringLiteral("该单据已经冲正，医保端清空了该单据信息，无需撤销操作!"));
        QCOMPARE(YiBaoJieSuanDan_CheXiaoJuJue(*dm, "S1"),
                 QStringLiteral("该单据已经冲正，医保端清空了该单据信息，无需撤销操作!"));
        // The operation looks at the state again itself and does not rely on the caller having
        // asked first. Operator 43 is refused and 42 stays on record.
        QVERIFY(!YiBaoJieSuanDan_ChongZheng(*dm, testsupport::signedIn(43), "S1", error));
        QVERIFY(error.contains(QStringLiteral("其他操作员")));
        QVERIFY(!YiBaoJieSuanDan_CheXiao(*dm, testsupport::signedIn(1), "S1", "CS1", error));
        QCOMPARE(markOf("S1"), (QVariantList{false, QVariant(), true, 42LL}));
    }

    void cancellationMarksAndResetsTogether()
    {
        QString error;
        // The apostrophe would break a statement with the id pasted in; it has to arrive in the
        // row unchanged.
        QVERIFY2(YiBaoJieSuanDan_CheXiao(*dm, testsupport::signedIn(1), "S2", "C'S2", error), qPrintable(error)); // the id as answered
        QCOMPARE(markOf("S2"), (QVariantList{true, "C'S2", false, QVariant()}));
        QCOMPARE(billOf(78), (QVariantList{QVariant(), "无第三方支付", "0.00", "0.00", "45.50", "45.50", "45.50"}));
        QCOMPARE(YiBaoJieSuanDan_CheXiaoJuJue(*dm, "S2"), QStringLiteral("该单据已经撤销，不能多次撤销!"));
        QCOMPARE(YiBaoJieSuanDan_ChongZhengJuJue(*dm, "S2"), QStringLiteral("该单据已经撤销，不能进行冲正!"));
        QVERIFY(!YiBaoJieSuanDan_CheXiao(*dm, testsupport::signedIn(1), "S2", "C2", error));
        QCOMPARE(markOf("S2").value(1), QVariant("C'S2"));
    }

    // A bill settled again since keeps its newer split.
    void billOfANewerSettlementIsKept()
    {
        // Makes the bill point at a later settlement S9. Reversing S1 must then mark S1's row but
        // leave the bill alone, because the amounts on it no longer belong to S1.
        dm->Execute("UPDATE G_AE23_A1 SET YBJK_SETL_ID = 'S9' WHERE SHOUFEIDANJUHAO = 77");
        QString error;
        QVERIFY(YiBaoJieSuanDan_ChongZheng(*dm, testsupport::signedIn(1), "S1", error));
        QCOMPARE(billOf(77).value(0), QVariant("S9"));
        QCOMPARE(billOf(77).value(2), QVariant("27.30"));
    }

    void failureInsideLeavesBoth_data()
    {
        QTest::addColumn<bool>("reversal");
        QTest::newRow("reversal") << true;
        QTest::newRow("cancellation") << false;
    }
    void failureInsideLeavesBoth()
    {
        QFETCH(bool, reversal);
        // The exception has to exist before the trigger that names it. From then on every update
        // of the bill table fails, so the operation breaks between its two writes and the mark
        // must be rolled back with it.
        dm->Execute("CREATE EXCEPTION E_TEST_BILL 'bill locked for the test'");
        dm->Execute("CREATE TRIGGER T_TEST_BILL FOR G_AE23_A1 BEFORE UPDATE AS BEGIN EXCEPTION E_TEST_BILL; END");
        // Taken before the attempt, so that the comparison below is with the real earlier state
        // and not with assumed values.
        const QVariantList bill = billOf(77), mark = markOf("S1");
        QString error;
        QVERIFY(!(reversal ? YiBaoJieSuanDan_ChongZheng(*dm, testsupport::signedIn(1), "S1", error)
                           : YiBaoJieSuanDan_CheXiao(*dm, testsupport::signedIn(1), "S1", "CS1", error)));
        QVERIFY(!error.isEmpty());
        QCOMPARE(markOf("S1"), mark);
        QCOMPARE(billOf(77), bill);
        QCOMPARE(YiBaoJieSuanDan_ZhuangTai(*dm, "S1"), TJieSuanDanZhuangTai::ZhengChang);
    }

    // Two workstations on the server reverse and cancel the same settlement: the one that
    // comes second changes nothing and is told so.
    void secondWorkstationChangesNothing()
    {
        testsupport::ServerDatabase server;
        if (!server.isAvailable())
            QSKIP("no Firebird server configured");
        // Two separate connections stand for the two workstations. Declared after the server
        // database, they are closed before it goes.
        TMyDataModule a, b;
        a.Connect(server.params());
        b.Connect(server.params());
        SetMyDataModule(&a);
        Settlement s;
        insertSettlement(a, s);
        // both see it standing before asking the platform
        QCOMPARE(YiBaoJieSuanDan_ChongZhengJuJue(a, "S1"), QString());
        QCOMPARE(YiBaoJieSuanDan_CheXiaoJuJue(b, "S1"), QString());
        QString error;
        QVERIFY2(YiBaoJieSuanDan_ChongZheng(a, testsupport::signedIn(7), "S1", error), qPrintable(error));
        // This workstation passed its own check above while the row was still standing, so only
        // the check made inside the operation can stop it now.
        QVERIFY(!YiBaoJieSuanDan_CheXiao(b, testsupport::signedIn(1), "S1", "CS1", error));
        QVERIFY(error.contains(QStringLiteral("其他操作员")));
        // Read through the second connection, which shows that the first one's reversal was
        // committed and that the refused cancellation left no id behind.
        const fb::DataSet row = b.Query("SELECT SHIFOUCHEXIAO, CHEXIAO_SETL_ID, CHONGZHENG_CHONGZHENGZHESN "
                                        "FROM G_BA02_A2207A WHERE SETL_ID = 'S1'");
        QCOMPARE(row.value(0, 0).toBool(), false);
        QVERIFY(row.value(0, 1).isNull());
        QCOMPARE(row.value(0, 2).toLongLong(), 7LL);
        // The global pointer must go back to the fixture's module before the two local ones are
        // destroyed at the end of this function.
        SetMyDataModule(dm.get());
    }
};

QTEST_MAIN(TestYbjkJieSuanDanChaXun)
#include "tst_ybjk_jiesuandan_chaxun.moc"
