// The issue ledger, summary and cancelled documents: the filters as tables (the ledger testing
// the essential-drug flag stored on the issue line, the summary the item's flag as it is now),
// the cancellation rules (right, day limit, manual types only) as a table and through the
// ledger window, the cancelled document listed afterwards, and two workstations cancelling one
// document at once on the loopback server.
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_WuPinChuKuDengJi.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "stock/UWuPinChuKuChaXun.h"
#include "stock/UWuPinChuKuHuiZongFrm.h"
#include "stock/UWuPinChuKuMingXiChaXunFrm.h"
#include "tests/data/tst_dm_stock_fixture.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QtTest>
#include <atomic>
#include <thread>

using JiYao = TWuPinChuKuChaXun::JiYao;
// Lets the filter table keep the enum in a QVariant for addColumn and QFETCH. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(JiYao)

namespace {
// The refusal for a type that cannot be cancelled by hand. The rule table, the ledger window and
// the data module are all held to this one wording.
const QString kType = QStringLiteral("只允许供货商退货，实物报损，调拨出库 等出库可以撤销出库单。如果是前台收费出库，请撤销收费单，"
                                     "即可同步撤销对应出库单!");

// User 1 with rights control switched off, so only the day limit and the document type can refuse
// a cancellation. Tests of a missing right switch the control on again.
TmyUserSecurityData pharmacist(int dayLimit)
{
    TmyUserSecurityData usd;
    usd.UserSN = 1;
    usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false;
    usd.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOCHUKUDAN = dayLimit;
    return usd;
}

// Returns one field of all rows in row order, so that the order of the result is checked too; the
// values are trimmed so that padding does not matter.
QStringList column(const fb::DataSet &ds, const QString &field)
{
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.value(r, field).toString().trimmed();
    return out;
}
} // namespace

// init issues three documents through the data module's own issue call and files their numbers
// under A, B and C, so the expectations do not depend on generated numbers. A and B are from
// today, C from two days ago; A and C draw on batch 5001, B on 5003. Most tests start from that
// state and query or cancel; the two-workstation test builds its own data on the server.
class TestIssueQueries : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    QMap<QString, qint64> docs; // A, B, C -> document number

    qint64 scalar(const QString &sql) { return dm->Query(sql).value(0, 0).toLongLong(); }
    // One issue document of one line, dated `daysAgo` days back; the line's essential-drug flag
    // as given (it may differ from the item's flag today).
    qint64 issue(const QString &type, qint64 batch, qint64 mlsn, qint64 sl, const char *sj, bool jy, int daysAgo)
    {
        // The request is keyed by its batch and also names the batch inside the record. The issue
        // call writes the new document number back into the record, from where it is read below.
        TWuPinChuKuDict d;
        _TWuPinChuKuTempRec r = stocktest::request(mlsn, sl, mlsn == 2 ? QStringLiteral("卫材") : QStringLiteral("西药"));
        r.MC = mlsn == 2 ? QStringLiteral("医用棉签") : QStringLiteral("阿莫西林胶囊");
        r.SJ = Decimal::of(sj);
        r.YPSFJY = jy;
        r.RUKU_MINGXIJILUSN = batch;
        d.insert(batch, r);
        const TValue none;
        // A failed issue returns -1, since QVERIFY cannot be used in a function that returns a
        // value. init checks that all three numbers are positive.
        if (!dm->WuPinChuKu_DengJi_2(pharmacist(9), d, type, none, TValue(QStringLiteral("王五")), none, none, none,
                                     true))
            return -1;
        const qint64 doc = d.first().FH_ChuKuDanJuHao;
        // The issue call takes no date, so the document is moved back afterwards: a negative
        // number of days is added to the database's current time.
        dm->Execute("UPDATE G_KC_C1 SET HUAJIASHIJIAN = DATEADD(:N DAY TO FUN_NOW()) WHERE CHUKUDANJUHAO = :D",
                    {{"N", -daysAgo}, {"D", doc}});
        return doc;
    }
    // Turns the listed document numbers back into letters, one for each ledger line. A number not
    // in docs gives an empty entry, so a foreign document shows up as an extra comma.
    QString keys(const fb::DataSet &ds)
    {
        QStringList out;
        for (const QString &n : column(ds, QStringLiteral("CHUKUDANJUHAO")))
            out << docs.key(n.toLongLong());
        return out.join(QLatin1Char(','));
    }
    // The range ends on the database server's date, the clock the documents are dated by. 0 days
    // means today only.
    TWuPinChuKuChaXun::GuoLv lastDays(int days)
    {
        TWuPinChuKuChaXun::GuoLv g;
        g.to = dm->DBExecProc_GetDBServerDateTime().date();
        g.from = g.to.addDays(-days);
        return g;
    }
    // The window keeps the operator by reference: `usd` must outlive it.
    std::unique_ptr<TWuPinChuKuMingXiChaXunFrm> ledger(const TmyUserSecurityData &&) = delete;
    // Takes named operators only: passing pharmacist(5) directly would pick the deleted overload
    // above and not compile. Delete-on-close is switched off because the unique_ptr owns the
    // window.
    std::unique_ptr<TWuPinChuKuMingXiChaXunFrm> ledger(const TmyUserSecurityData &usd)
    {
        auto w = std::make_unique<TWuPinChuKuMingXiChaXunFrm>(nullptr, usd);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        // Five days back takes in C, which is two days old, and the old document of the long
        // ledger test, which is four.
        w->DateEdit_Dt1->setDate(w->DateEdit_Dt2->date().addDays(-5));
        w->Button_ChaXunClick();
        return w;
    }
    // Makes the document's line the current one, on which the menu handler then acts. False means
    // that the ledger does not list it.
    bool locate(TWuPinChuKuMingXiChaXunFrm &w, const QString &doc)
    {
        return w.m_list.locate(QStringLiteral("CHUKUDANJUHAO"), QVariant(docs.value(doc)));
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openApp();
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, DJ_SJ, KCSL, YPSFJY) VALUES "
                    "(1, '西药', '阿莫西林胶囊', 'AMXL', '盒', 12.5, 0, TRUE)");
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, DJ_SJ, KCSL, YPSFJY) VALUES "
                    "(2, '卫材', '医用棉签', 'YYMQ', '包', 2, 0, FALSE)");
        // The items start at 0 and their stock comes with the batches. Of the 20 in batch 5001, A
        // takes 3 and C takes 2, which leaves the 15 that the cancellation test starts from.
        stocktest::addBatch(*dm, 5001, 1, 20);
        stocktest::addBatch(*dm, 5003, 2, 50);
        // The purchase prices 8 and 1 are needed for the profit figures of the summary.
        dm->Execute("UPDATE G_KC_R2 SET JJ = 8 WHERE MINGXIJILUSN = 5001");
        dm->Execute("UPDATE G_KC_R2 SET JJ = 1 WHERE MINGXIJILUSN = 5003");
        docs.clear();
        docs["A"] = issue(QStringLiteral("实物报损"), 5001, 1, 3, "12.5", true, 0);
        docs["B"] = issue(QStringLiteral("前台划价销售"), 5003, 2, 5, "2", false, 0);
        // issued as not essential; the item is essential today
        docs["C"] = issue(QStringLiteral("调拨出库"), 5001, 1, 2, "12.5", false, 2);
        for (const qint64 d : std::as_const(docs))
            QVERIFY(d > 0);
    }
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    // An item of -1 and an empty category or type mean no restriction. B comes before A although
    // both are from today, because it was issued later.
    void filters_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<qint64>("mlsn");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("type");
        QTest::addColumn<JiYao>("jiYao");
        QTest::addColumn<QString>("ledger");  // documents listed, the latest issue first
        QTest::addColumn<QString>("summary"); // items listed, by category then name
        QTest::newRow("everything") << 5 << qint64(-1) << "" << "" << JiYao::QuanBu << "B,A,C" << "2,1";
        QTest::newRow("today only") << 0 << qint64(-1) << "" << "" << JiYao::QuanBu << "B,A" << "2,1";
        QTest::newRow("one item") << 5 << qint64(1) << "" << "" << JiYao::QuanBu << "A,C" << "1";
        QTest::newRow("one category") << 5 << qint64(-1) << "卫材" << "" << JiYao::QuanBu << "B" << "2";
        QTest::newRow("one type") << 5 << qint64(-1) << "" << "调拨出库" << JiYao::QuanBu << "C" << "1";
        // C was stored as not essential while its item 1 is essential today. The ledger therefore
        // lists A alone, and the summary lists item 1 through the item's own flag.
        QTest::newRow("essential: flag of the line vs of the item") << 5 << qint64(-1) << "" << "" << JiYao::Shi
                                                                     << "A" << "1";
        // The reverse case: C counts as not essential in the ledger, but its item 1 is left out of
        // the summary, which shows item 2 only.
        QTest::newRow("not essential") << 5 << qint64(-1) << "" << "" << JiYao::Fou << "B,C" << "2";
    }
    void filters()
    {
        QFETCH(int, days);
        QFETCH(qint64, mlsn);
        QFETCH(QString, category);
        QFETCH(QString, type);
        QFETCH(JiYao, jiYao);
        QFETCH(QString, ledger);
        QFETCH(QString, summary);
        TWuPinChuKuChaXun::GuoLv g = lastDays(days);
        g.mlsn = mlsn;
        g.daLeiBie = category;
        g.leiXing = type;
        g.jiYao = jiYao;
        // Both queries get the same filter, so a difference between the two expected columns comes
        // from the queries themselves.
        QCOMPARE(keys(TWuPinChuKuChaXun::MingXi(*dm, g)), ledger);
        QCOMPARE(column(TWuPinChuKuChaXun::HuiZong(*dm, g), QStringLiteral("MLSN")).join(QLatin1Char(',')), summary);
    }

    // A year's ledger is cut to the latest kShangXian lines in ledger order (the latest document
    // first, the lines of one document by line number, whatever order they were written in),
    // and the window says so.
    void longLedgerIsCutWithANote()
    {
        {
            // The operator is declared before the window and so outlives it. The braces close this
            // window before more lines are inserted.
            const TmyUserSecurityData usd = pharmacist(0);
            auto w = ledger(usd);
            QTRY_COMPARE(w->Label_TiShi->text(), QStringLiteral("共 3 条明细"));
        }
        const int n = TWuPinChuKuChaXun::kShangXian;
        // an old document that brings the range to exactly the cap: nothing is cut yet
        dm->FDConnection_MainFireBird().executeImmediate(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 3; BEGIN "
                           "INSERT INTO G_KC_C1 (CHUKUDANJUHAO, HUAJIASHIJIAN, CHUKUDANLEIXING) VALUES "
                           "(900000, DATEADD(-4 DAY TO CURRENT_TIMESTAMP), '实物报损'); "
                           "WHILE (I < %1) DO BEGIN INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, SL, SJ) "
                           "VALUES (1000000 + %1 - :I, 900000, 2, '医用棉签', 1, 2); I = I + 1; END END")
                .arg(n));
        {
            const TmyUserSecurityData usd = pharmacist(0);
            auto w = ledger(usd);
            QTRY_COMPARE(w->m_list.model->dataSet().rowCount(), n);
            // Exactly n lines still give the plain count; the note about narrowing the range
            // appears only above the cap.
            QTRY_COMPARE(w->Label_TiShi->text(), QStringLiteral("共 %1 条明细").arg(n));
        }
        // three lines more to the old document: now the range holds more than the cap
        dm->FDConnection_MainFireBird().executeImmediate(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
                           "WHILE (I < 3) DO BEGIN INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, SL, SJ) "
                           "VALUES (1000000 + %1 - :I, 900000, 2, '医用棉签', 1, 2); I = I + 1; END END")
                .arg(n));
        // The three added lines carry the highest numbers, 1000000 + n - 2 to 1000000 + n. In line
        // order they are the ones that fall beyond the cap.
        const fb::DataSet ds = TWuPinChuKuChaXun::MingXi(*dm, lastDays(5));
        QCOMPARE(ds.rowCount(), n);
        // today's and two days ago's documents first, then lines of the old one up to the cap,
        // by line number
        QVERIFY(keys(ds).startsWith(QStringLiteral("B,A,C,")));
        // Rows 0 to 2 are B, A and C, and row 3 is the first line of the old document, so the
        // first pair to compare is 4 with 3.
        for (int r = 4; r < n; ++r)
            QVERIFY(ds.value(r, QStringLiteral("MINGXIJILUSN")).toLongLong() >
                    ds.value(r - 1, QStringLiteral("MINGXIJILUSN")).toLongLong());
        const TmyUserSecurityData usd = pharmacist(0);
        auto w = ledger(usd);
        // the list streams to the cap, and the note counts every line on the server
        QTRY_COMPARE(w->m_list.model->dataSet().rowCount(), n);
        QTRY_COMPARE(w->Label_TiShi->text(), QStringLiteral("只列出最近的 %1 条明细,请缩小查询范围").arg(n));
    }

    void summaryFiguresAndTotals()
    {
        TMainFrm main(UserSecurityData());
        main.Action("Action_WuPinChuKuHuiZongTongJi")->trigger();
        QPointer<TWuPinChuKuHuiZongFrm> w =
            qobject_cast<TWuPinChuKuHuiZongFrm *>(main.OpenWindow("Action_WuPinChuKuHuiZongTongJi"));
        QVERIFY(w);
        // Before the first query the label holds its caption only.
        QCOMPARE(w->Label_ZongJi->text(), QStringLiteral("总计:"));
        w->DateEdit_Dt1->setDate(w->DateEdit_Dt2->date().addDays(-5));
        w->Button_TongJiClick();
        const fb::DataSet &ds = w->m_list.model->dataSet();
        QCOMPARE(ds.rowCount(), 2);
        // The row of item 1 is looked up, so this test does not depend on the sort order that the
        // filter table checks.
        const int amoxil = ds.value(0, "MLSN").toLongLong() == 1 ? 0 : 1;
        // A and C together: 3 + 2 = 5 pieces, 5 x 12.5 = 62.5 in sales and 5 x (12.5 - 8) = 22.5
        // profit.
        QCOMPARE(ds.value(amoxil, "ZONGSHULIANG").toLongLong(), qint64(5));
        QCOMPARE(TValue::fromVariant(ds.value(amoxil, "CHUKUHEJIJINE")).asDecimal(), Decimal::of("62.5"));
        QCOMPARE(TValue::fromVariant(ds.value(amoxil, "XIAOSHOULIRUN")).asDecimal(), Decimal::of("22.5"));
        // Item 2 adds 5 x 2 = 10 in sales and 5 x (2 - 1) = 5 profit, which gives 72.50 and 27.50.
        QCOMPARE(w->Label_ZongJi->text(), QStringLiteral("共 2 项 合计售价金额    72.50 元,利润   27.50元"));
        // the local filter looks at the name only
        w->m_list.filter->setText(QStringLiteral("棉签"));
        QCOMPARE(w->m_list.proxy->rowCount(), 1);
        w->m_list.filter->setText(QStringLiteral("西药"));
        QCOMPARE(w->m_list.proxy->rowCount(), 0);
        // no rows
        w->DateEdit_Dt1->setDate(w->DateEdit_Dt2->date().addDays(1));
        w->DateEdit_Dt2->setDate(w->DateEdit_Dt1->date());
        w->Button_TongJiClick();
        QCOMPARE(w->Label_ZongJi->text(), QStringLiteral("共 0 项 合计售价金额     0.00 元,利润    0.00元"));
        w->close();
    }

    // The limit counts calendar days with today as the first: today needs a limit of 1, yesterday
    // a limit of 2, and a limit of 0 refuses even today's document. The type with spaces around it
    // passes, so it is compared trimmed.
    void cancelRules_data()
    {
        QTest::addColumn<bool>("right");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("refusal");
        const QString late0 = QStringLiteral("这张出库单已经超过 0 天,不允许撤销处理");
        const QString late1 = QStringLiteral("这张出库单已经超过 1 天,不允许撤销处理");
        QTest::newRow("today, limit 0") << true << 0 << 0 << "实物报损" << late0;
        QTest::newRow("today counts 1 day") << true << 1 << 0 << "实物报损" << "";
        QTest::newRow("yesterday, limit 1") << true << 1 << 1 << "供货商退货" << late1;
        QTest::newRow("yesterday, limit 2") << true << 2 << 1 << " 调拨出库 " << "";
        QTest::newRow("charging") << true << 9 << 0 << "前台划价销售" << kType;
        QTest::newRow("order charging") << true << 9 << 0 << "医嘱划价出库" << kType;
        QTest::newRow("stock-take loss") << true << 9 << 0 << "实物盘亏补下账" << kType;
        QTest::newRow("no right") << false << 9 << 0 << "实物报损" << "你没有执行 < 撤销出库单 > 的授权,请联系管理员获取该操作权限";
    }
    void cancelRules()
    {
        QFETCH(bool, right);
        QFETCH(int, limit);
        QFETCH(int, daysAgo);
        QFETCH(QString, type);
        QFETCH(QString, refusal);
        TmyUserSecurityData usd = pharmacist(limit);
        // Rights control is switched on and right 10331 gets its name without being granted. The
        // name is needed because the refusal quotes it.
        if (!right) {
            usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
            usd.RightsList[10331].QUANXIANMINGCHENG = QStringLiteral("撤销出库单");
        }
        // Shortly after midnight on purpose: a document of 23:50 yesterday is 15 minutes old but
        // already in its second day, so a rule that counted hours would fail here.
        const QDateTime now(QDate(2026, 3, 10), QTime(0, 5));
        QCOMPARE(WuPinChuKu_CheXiaoJuJue(usd, QDateTime(QDate(2026, 3, 10).addDays(-daysAgo), QTime(23, 50)), type,
                                         now),
                 refusal);
    }

    // Through the ledger window: the refusals change nothing, the confirmed cancellation gives the
    // stock back and the ledger loses the document; a document cancelled elsewhere meanwhile fails.
    void cancelFromTheLedger()
    {
        TMessageBoxRecorder boxes;
        // This part shows that the menu action opens the ledger. The steps below use a separate
        // ledger, so that the operator's day limit can be chosen.
        TMainFrm main(UserSecurityData());
        main.Action("Action_WuPinChuKuMingXiChaXun")->trigger();
        QVERIFY(qobject_cast<TWuPinChuKuMingXiChaXunFrm *>(main.OpenWindow("Action_WuPinChuKuMingXiChaXun")));
        // With a limit of 1, A from today may be cancelled, while C from two days ago is in its
        // third day and is refused.
        const TmyUserSecurityData usd = pharmacist(1);
        auto w = ledger(usd);
        QCOMPARE(w->m_list.model->rowCount(), 3);
        w->m_list.filter->setText(QStringLiteral("棉签"));
        QCOMPARE(w->m_list.proxy->rowCount(), 1);
        // The filter is cleared so that the documents it hid are listed again before they are
        // looked up.
        w->m_list.filter->clear();

        QVERIFY(locate(*w, "B"));
        w->MenuItem_CheXiaoChuKuDanClick();
        QCOMPARE(boxes.lastText(), kType);
        QVERIFY(locate(*w, "C"));
        w->MenuItem_CheXiaoChuKuDanClick();
        QCOMPARE(boxes.lastText(), QStringLiteral("这张出库单已经超过 1 天,不允许撤销处理"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_C1"), qint64(3));

        QVERIFY(locate(*w, "A"));
        // Answering No shows the question without carrying it out. Its amount is that of A, 3 x
        // 12.5 = 37.50, and the batch stays at 15.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        w->MenuItem_CheXiaoChuKuDanClick();
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("确认要撤销该出库单吗?\r\n\r\n出库单据号：%1\r\n\r\n出库日期:%2\r\n出库类型:实物报损\r\n"
                                "该出库单包括 1 个出库条目,合计金额    37.50 元\r\n\r\n将一并撤销出库.")
                     .arg(docs["A"])
                     .arg(w->DateEdit_Dt2->date().toString(QStringLiteral("yyyy-MM-dd"))));
        QCOMPARE(stocktest::remaining(*dm, 5001), qint64(15));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        w->MenuItem_CheXiaoChuKuDanClick();
        QCOMPARE(boxes.lastText(), TWuPinChuKuChaXun::CheXiaoChengGong);
        // The 3 pieces of A return to batch 5001, 15 + 3 = 18, and the item's total stock agrees
        // with the batch.
        QCOMPARE(stocktest::remaining(*dm, 5001), qint64(18));
        QCOMPARE(stocktest::kcsl(*dm, 1), qint64(18));
        QCOMPARE(w->m_list.model->rowCount(), 2);
        // The cancelled document moves into its own table with the user who cancelled it and no
        // remark.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM G_KC_C1T2 WHERE CHUKUDANJUHAO = %1 AND CHEXIAOZHESN = 1 "
                                       "AND COALESCE(CHEXIAOBEIZHUXINXI, '') = ''")
                            .arg(docs["A"])),
                 qint64(1));

        // another workstation cancels C while this ledger still lists it
        const TmyUserSecurityData usd5 = pharmacist(5);
        // The limit of 5 rules out a refusal by age, so the failure below can only come from C
        // being gone already.
        auto w5 = ledger(usd5);
        QVERIFY(locate(*w5, "C"));
        QString error;
        QVERIFY(WuPinChuKu_ShouDongCheXiao(*dm, pharmacist(5), docs["C"], error));
        w5->MenuItem_CheXiaoChuKuDanClick();
        QCOMPARE(boxes.lastText(), TWuPinChuKuChaXun::CheXiaoShiBai);
        // C's 2 pieces came back once, 18 + 2 = 20; a second return would have made 22.
        QCOMPARE(stocktest::remaining(*dm, 5001), qint64(20));
        const QString v = stocktest::stockInvariantViolations(*dm);
        QVERIFY2(v.isEmpty(), qPrintable(v));

        // without the right nothing is asked
        TmyUserSecurityData noRight = pharmacist(5);
        noRight.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        auto w0 = ledger(noRight);
        QVERIFY(locate(*w0, "B"));
        // The count rises by one, the refusal itself, so no question came before it.
        const int before = boxes.count();
        w0->MenuItem_CheXiaoChuKuDanClick();
        QCOMPARE(boxes.count(), before + 1);
        QCOMPARE(boxes.lastText(), noRight.NoPermitWarning(10331));
    }

    // The data module checks the rules itself, on the document as stored.
    void cancelOperationChecksTheStoredDocument()
    {
        // The operation is called without a window, so it must find the type and the date of the
        // document by itself and report the reason in error. The last number belongs to no
        // document.
        QString error;
        QVERIFY(!WuPinChuKu_ShouDongCheXiao(*dm, pharmacist(9), docs["B"], error));
        QCOMPARE(error, kType);
        QVERIFY(!WuPinChuKu_ShouDongCheXiao(*dm, pharmacist(1), docs["C"], error));
        QCOMPARE(error, QStringLiteral("这张出库单已经超过 1 天,不允许撤销处理"));
        QVERIFY(!WuPinChuKu_ShouDongCheXiao(*dm, pharmacist(9), 987654, error));
        QCOMPARE(error, QStringLiteral("出库单不存在或已撤销"));
        // All three documents are still there and no cancellation was recorded, so a refusal
        // writes nothing.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_C1"), qint64(3));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_C1T2"), qint64(0));
    }

    void cancelledDocuments()
    {
        // The second user is inserted before the window opens, so that the list of cancelling
        // users can offer him.
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, DEPTSN) VALUES (9, '王药师', -1)");
        QString error;
        QVERIFY(WuPinChuKu_ShouDongCheXiao(*dm, pharmacist(1), docs["A"], error));
        TMainFrm main(UserSecurityData());
        main.Action("Action_YiCheXiaoChuKuDanJuChaXun")->trigger();
        QPointer<TYiCheXiaoChuKuDanJuChaXun> w =
            qobject_cast<TYiCheXiaoChuKuDanJuChaXun *>(main.OpenWindow("Action_YiCheXiaoChuKuDanJuChaXun"));
        QVERIFY(w);
        QCOMPARE(w->ComboBox_CheXiaoZhe->itemText(0), QStringLiteral("(全部)"));
        const int wang = w->ComboBox_CheXiaoZhe->findData(qint64(9));
        // Above 0 rules out both -1 for not found and entry 0, which stands for all users.
        QVERIFY(wang > 0);
        QVERIFY(w->ComboBox_CheXiaoZhe->itemText(wang).startsWith(QStringLiteral("王药师 (9)  [")));
        w->Button_ChaXunClick();
        const fb::DataSet &ds = w->m_list.model->dataSet();
        QCOMPARE(ds.rowCount(), 1);
        QCOMPARE(ds.value(0, "CHUKUDANJUHAO").toLongLong(), docs["A"]);
        QCOMPARE(ds.value(0, "CHEXIAOBEIZHUXINXI").toString(), QString());
        // User 1 cancelled A; the expected name is read from the user table instead of being
        // written here.
        QCOMPARE(ds.value(0, "CHEXIAOZHEMINGCHENG").toString().trimmed(),
                 dm->Query("SELECT USERNAME FROM G_AE01_A1 WHERE USERSN = 1").value(0, 0).toString().trimmed());
        // User 9 has cancelled nothing, so choosing him must leave the list empty.
        w->ComboBox_CheXiaoZhe->setCurrentIndex(wang);
        w->Button_ChaXunClick();
        QCOMPARE(w->m_list.model->rowCount(), 0);
        w->close();
    }

    // Two workstations cancel one document at the same moment: one succeeds, the stock comes
    // back once and the document's codes are released once.
    void twoWorkstationsCancelOneDocument()
    {
        // Two connections have to compete for the document, so this test uses a server database
        // instead of the fixture's. Without a server it is reported as skipped, not as passed.
        testsupport::ServerDatabase srv;
        if (!srv.isAvailable())
            QSKIP("no loopback Firebird server in this run");
        TMyDataModule m;
        m.Connect(srv.params());
        stocktest::addItem(m, 1001);
        stocktest::addBatch(m, 5001, 1001, 10);
        stocktest::addBatch(m, 5002, 1001, 10);
        QVERIFY(m.ZhuiSuMa_RuKuFuGaiDengJi(pharmacist(1), false,
                                           {{5001, 1001, TzqkFunPack_Text::_StrArrToBase64Str({"Z1"})}}));
        TWuPinChuKuDict d;
        // Two batches of 4 pieces each make one document with two lines, so the cancellation has
        // more than one line to give back.
        for (const qint64 batch : {5001, 5002}) {
            _TWuPinChuKuTempRec r = stocktest::request(1001, 4);
            r.RUKU_MINGXIJILUSN = batch;
            d.insert(batch, r);
        }
        // Code Z1 goes out with the line of batch 5001, after which it is the one used code.
        QVERIFY(WuPinChuKu_DengJiDaiZhuiSuMa(m, pharmacist(1), d, QStringLiteral("实物报损"), QString(),
                                             {{5001, {QStringLiteral("Z1")}}}));
        const qint64 doc = d.first().FH_ChuKuDanJuHao;
        QCOMPARE(stocktest::count(m, "SELECT COUNT(*) FROM G_KC_R3 WHERE SHIFOUSHIYONG"), qint64(1));

        // Each thread connects first and then waits until both are ready, so that the two
        // cancellations start close together rather than being spaced out by connecting. The
        // connection is opened inside the thread that uses it.
        std::atomic<int> ready{0}, cancelled{0};
        auto station = [&] {
            TMyDataModule own;
            own.Connect(srv.params());
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            QString error;
            // Only successes are counted here; the checks follow in the test's own thread after
            // both have been joined.
            if (WuPinChuKu_ShouDongCheXiao(own, pharmacist(1), doc, error))
                ++cancelled;
        };
        std::thread a(station), b(station);
        a.join();
        b.join();
        QCOMPARE(cancelled.load(), 1);
        // Each batch went from 10 to 6 and returns to 10. If both workstations had given stock
        // back, it would be 14.
        QCOMPARE(stocktest::remaining(m, 5001), qint64(10));
        QCOMPARE(stocktest::remaining(m, 5002), qint64(10));
        QCOMPARE(stocktest::kcsl(m, 1001), qint64(20));
        // One document record and two line records are kept of the cancellation, the document's
        // code rows are gone, and Z1 is free to be issued again.
        QCOMPARE(stocktest::count(m, "SELECT COUNT(*) FROM G_KC_C1T2"), qint64(1));
        QCOMPARE(stocktest::count(m, "SELECT COUNT(*) FROM G_KC_C2T2"), qint64(2));
        QCOMPARE(stocktest::count(m, "SELECT COUNT(*) FROM G_KC_C3"), qint64(0));
        QCOMPARE(stocktest::count(m, "SELECT COUNT(*) FROM G_KC_R3 WHERE SHIFOUSHIYONG"), qint64(0));
        const QString v = stocktest::stockInvariantViolations(m);
        QVERIFY2(v.isEmpty(), qPrintable(v));
    }
};

// Supplies main() and runs the private slots of the class, with initTestCase before all the
// others.
QTEST_MAIN(TestIssueQueries)
#include "tst_issue_queries.moc"
