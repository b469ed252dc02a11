// Corrections of stored receipt batches through the receipt detail window: each correction with
// its refusals (right, receipt type, day limit, issued from, unchanged value), the cancellation,
// the re-capture of codes not yet issued, checks made on the batch as stored rather than as
// shown, and the correction log.
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack_Text.h"
#include "stock/UWuPinRuKuMingXiChaXunFrm.h"
#include "tests/support/AppFixture.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QtTest>

using Lei = TWuPinRuKuJiuCuo::Lei;
// Lets a kind of correction be a column of the test table, since addColumn and QFETCH carry values
// through Qt's meta-type system. The macro has to stand at global scope, outside the anonymous
// namespace.
Q_DECLARE_METATYPE(Lei)

namespace {
// The message quotes the item name, so it has to match the MC that receipt() writes. The same text
// is expected for an unchanged price, a negative price, an unchanged quantity and a quantity below
// what was issued.
const QString kGeneric =
    QStringLiteral("输入 阿莫西林 纠错后的数据错误,价格不能小于0或等于原价，日期，数量必须符合逻辑!");
// Expected for the stock-take batch 5002 when its quantity is corrected or it is cancelled. A
// price correction of that batch is expected to succeed.
const QString kType = QStringLiteral(
    "只允许普通入库、赠送入库、调拨入库可以纠正或撤销入库信息，如果是盘点调整入库，请撤销对应盘点数据");
QString enc(const QStringList &codes) { return TzqkFunPack_Text::_StrArrToBase64Str(codes); }
} // namespace

// Before each test init() builds the same five batches of one item. A test then opens the detail
// window on one batch, queues the answers for the dialogs to come and calls JiuCuo. The outcome is
// read from the last message, from the stored tables and from the log table G_KC_R2_A2. The
// refusals and simple corrections are rows of corrections_data sharing one body; the missing
// right, the re-capture and the log window need a setup of their own.
class TestReceiptCorrections : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData usd;

    // Reads the first cell of the first row, so the SQL must return at least one row, as a COUNT
    // does.
    qint64 scalar(const QString &sql) { return dbQuery(sql).value(0, 0).toLongLong(); }
    QString text(const QString &sql) { return dbQuery(sql).value(0, 0).toString().trimmed(); }
    // Adds a batch with nothing issued yet. The document header is written once: for a document
    // that exists already, type and daysAgo are ignored and the batch joins it, as 5004 joins 900.
    void receipt(qint64 doc, qint64 batch, const QString &type, int daysAgo, qint64 qty = 10)
    {
        if (scalar(QStringLiteral("SELECT COUNT(*) FROM G_KC_R1 WHERE RUKUDANJUHAO = %1").arg(doc)) == 0)
            dbExecute(QStringLiteral("INSERT INTO G_KC_R1 (RUKUDANJUHAO, CAOZUOYUANSN, RUKUSHIJIAN, GONGHUOSHANGSN, "
                                 "RUKUDANLEIXING, DENGJISHIJIAN) VALUES (:D, 1, DATEADD(-%1 DAY TO FUN_NOW()), 7, "
                                 ":T, DATEADD(-%1 DAY TO FUN_NOW()))")
                      .arg(daysAgo),
                    {{"D", doc}, {"T", type}});
        // Purchase price 8, batch number P1 and quantity 10 are the starting values that the
        // unchanged and refused rows of corrections_data compare with.
        dbExecute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, GG, DW, RUKUSHULIANG, "
                  "SHENGYUSHULIANG, JJ, SJ, CHANPINPIHAO, SHENGCHANRIQI, YOUXIAORIQI) VALUES (:SN, :D, 1, "
                  "'阿莫西林', '0.25g', '盒', :Q, :Q, 8, 12, 'P1', '2026-01-01', '2028-12-31')",
                  {{"SN", batch}, {"D", doc}, {"Q", qty}});
        // The item's stock has to equal the sum of what remains in its batches. After the five
        // calls in init() it is 5 x 10 = 50.
        dbExecute("UPDATE G_3MMX SET KCSL = KCSL + :Q WHERE MLSN = 1", {{"Q", qty}});
    }
    // Another workstation issues `n` from the batch.
    void issue(qint64 batch, qint64 n)
    {
        // An issue touches three places that must agree: the batch's remaining quantity, an issue
        // row tied to the batch by RUKU_MINGXIJILUSN, and the item's stock. Leaving one out would
        // make the expected stock figures wrong.
        dbExecute("UPDATE G_KC_R2 SET SHENGYUSHULIANG = SHENGYUSHULIANG - :N WHERE MINGXIJILUSN = :SN",
                  {{"N", n}, {"SN", batch}});
        dbExecute("INSERT INTO G_KC_C2 (CHUKUDANJUHAO, MINGXIJILUSN, MLSN, SL, RUKU_MINGXIJILUSN) VALUES "
                  "(70, NEXT VALUE FOR SEQ_KB02, 1, :N, :SN)",
                  {{"N", n}, {"SN", batch}});
        dbExecute("UPDATE G_3MMX SET KCSL = KCSL - :N WHERE MLSN = 1", {{"N", n}});
    }
    // Opens the detail window, runs its query and makes the batch the current row, which JiuCuo
    // then works on. The user data is handed over on construction, so a test that needs other
    // settings changes usd before calling this.
    std::unique_ptr<TWuPinRuKuMingXiChaXunFrm> window(qint64 batch)
    {
        auto w = std::make_unique<TWuPinRuKuMingXiChaXunFrm>(nullptr, usd);
        // The unique_ptr owns the window; if closing also deleted it, it would be freed twice.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        // Thirty days back covers the fixture's receipts, which are at most two days old, and the
        // date three days ago that one row corrects a receipt to.
        w->DateEdit1->setDate(QDate::currentDate().addDays(-30));
        w->Button_ChaXunClick();
        // A batch that is not listed gives only a warning here; the comparisons in the calling
        // test have to show the failure.
        if (!w->m_list.locate("MINGXIJILUSN", QVariant(batch)))
            qWarning("batch %lld not listed", batch);
        return w;
    }

private slots:
    void init()
    {
        openApp();
        // Starts from fresh user data because rightNeeded() changes a setting in it.
        usd = TmyUserSecurityData();
        usd.UserSN = 1;
        // With rights control off, the refusals seen in the other tests come from the rules on the
        // receipt itself.
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false;
        // A limit of 2 lets receipts of today and yesterday through and refuses one from two days
        // ago. The refusal text quotes this number.
        usd.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAORUKUDAN = 2;
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, KCSL) VALUES (1, '西药', '阿莫西林', 'AMXL', '盒', 0)");
        receipt(900, 5001, QStringLiteral("普通进货入库"), 0);
        receipt(900, 5004, QStringLiteral("普通进货入库"), 0); // a second batch of the same document
        receipt(901, 5002, QStringLiteral("实物盘盈补上账"), 0);
        receipt(902, 5003, QStringLiteral("供货商赠送入库"), 1); // the last allowed day (limit 2)
        receipt(903, 5005, QStringLiteral("调拨入库"), 2);       // one day too late
    }
    void cleanup() { closeApp(); }

    // An empty refusal stands for success. The issued quantity is taken from the batch after the
    // window has listed it, and check is run once the correction is over, for refused rows as
    // well, to show that nothing was changed.
    void corrections_data()
    {
        QTest::addColumn<Lei>("lei");
        QTest::addColumn<qint64>("batch");
        QTest::addColumn<int>("issued");
        QTest::addColumn<TValue>("input");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("check"); // SQL giving the stored value afterwards
        QTest::addColumn<QString>("expected");
        const QDateTime d(QDate(2026, 2, 3), QTime(0, 0));
        // The cast to text keeps the column's four decimals, so 9.5 reads back as 9.5000.
        QTest::newRow("purchase price") << Lei::JinJia << qint64(5001) << 0 << TValue(Decimal::of("9.5")) << ""
                                        << "SELECT CAST(JJ AS VARCHAR(30)) FROM G_KC_R2 WHERE MINGXIJILUSN = 5001" << "9.5000";
        QTest::newRow("purchase price unchanged") << Lei::JinJia << qint64(5001) << 0 << TValue(Decimal::of("8"))
                                                  << kGeneric << "SELECT CAST(JJ AS VARCHAR(30)) FROM G_KC_R2 WHERE MINGXIJILUSN = 5001"
                                                  << "8.0000";
        QTest::newRow("purchase price below 0") << Lei::JinJia << qint64(5001) << 0 << TValue(Decimal::of("-1"))
                                                << kGeneric << "SELECT CAST(JJ AS VARCHAR(30)) FROM G_KC_R2 WHERE MINGXIJILUSN = 5001"
                                                << "8.0000";
        QTest::newRow("batch number, trimmed") << Lei::PiHao << qint64(5001) << 0 << TValue(" P2 ") << ""
                                               << "SELECT CHANPINPIHAO FROM G_KC_R2 WHERE MINGXIJILUSN = 5001" << "P2";
        QTest::newRow("production date") << Lei::ShengChanRiQi << qint64(5001) << 0 << TValue(d) << ""
                                         << "SELECT CAST(SHENGCHANRIQI AS VARCHAR(30)) FROM G_KC_R2 WHERE MINGXIJILUSN = 5001"
                                         << "2026-02-03";
        QTest::newRow("expiry date") << Lei::YouXiaoRiQi << qint64(5001) << 0 << TValue(d) << ""
                                     << "SELECT CAST(YOUXIAORIQI AS VARCHAR(30)) FROM G_KC_R2 WHERE MINGXIJILUSN = 5001" << "2026-02-03";
        // a date the window still lists, so the row is found again afterwards
        const QDateTime recent(QDate::currentDate().addDays(-3), QTime(0, 0));
        // The date is stored in the document header, not in the batch. Correcting it through 5004
        // therefore moves document 900 as a whole, including batch 5001.
        QTest::newRow("receipt date, whole document")
            << Lei::RuKuRiQi << qint64(5004) << 0 << TValue(recent) << ""
            << QStringLiteral("SELECT COUNT(*) FROM G_KC_R1 WHERE RUKUDANJUHAO = 900 AND CAST(RUKUSHIJIAN AS DATE) = '%1'")
                   .arg(recent.date().toString(Qt::ISODate))
            << "1";
        // Issuing 3 leaves 7 in the batch and 47 of the item's 50. Raising the receipt from 10 to
        // 12 adds 2 to both, which gives 9/49.
        QTest::newRow("quantity raised after an issue")
            << Lei::ShuLiang << qint64(5001) << 3 << TValue(qint64(12)) << ""
            << "SELECT SHENGYUSHULIANG || '/' || (SELECT KCSL FROM G_3MMX WHERE MLSN = 1) FROM G_KC_R2 WHERE "
               "MINGXIJILUSN = 5001"
            << "9/49";
        // Three are issued already, so a received quantity of 2 would leave -1 in the batch.
        QTest::newRow("quantity below what was issued")
            << Lei::ShuLiang << qint64(5001) << 3 << TValue(qint64(2)) << kGeneric
            << "SELECT RUKUSHULIANG FROM G_KC_R2 WHERE MINGXIJILUSN = 5001" << "10";
        QTest::newRow("quantity unchanged") << Lei::ShuLiang << qint64(5001) << 0 << TValue(qint64(10)) << kGeneric
                                            << "SELECT RUKUSHULIANG FROM G_KC_R2 WHERE MINGXIJILUSN = 5001" << "10";
        QTest::newRow("quantity of a stock-take gain")
            << Lei::ShuLiang << qint64(5002) << 0 << TValue(qint64(11)) << kType
            << "SELECT RUKUSHULIANG FROM G_KC_R2 WHERE MINGXIJILUSN = 5002" << "10";
        // The receipt type blocks quantity and cancellation but not the price, so this row
        // succeeds on the batch refused just above.
        QTest::newRow("price of a stock-take gain") << Lei::JinJia << qint64(5002) << 0 << TValue(Decimal::of("7"))
                                                    << "" << "SELECT CAST(JJ AS VARCHAR(30)) FROM G_KC_R2 WHERE MINGXIJILUSN = 5002"
                                                    << "7.0000";
        QTest::newRow("last allowed day") << Lei::PiHao << qint64(5003) << 0 << TValue("Z") << ""
                                          << "SELECT CHANPINPIHAO FROM G_KC_R2 WHERE MINGXIJILUSN = 5003" << "Z";
        QTest::newRow("a day too late") << Lei::PiHao << qint64(5005) << 0 << TValue("Z")
                                        << "这张入库单已经超过 2 天,不允许撤销或纠错处理"
                                        << "SELECT CHANPINPIHAO FROM G_KC_R2 WHERE MINGXIJILUSN = 5005" << "P1";
        // Document 902 holds this one batch, so its header goes too, and the item's stock falls
        // from 50 to 40.
        QTest::newRow("cancel untouched") << Lei::CheXiao << qint64(5003) << 0 << TValue() << ""
                                          << "SELECT COUNT(*) || '/' || (SELECT KCSL FROM G_3MMX WHERE MLSN = 1) "
                                             "FROM G_KC_R1 WHERE RUKUDANJUHAO = 902"
                                          << "0/40";
        // The remaining 9 in the text is 10 less the 1 issued after the window listed the batch;
        // the row on screen was read before that.
        QTest::newRow("cancel after an issue")
            << Lei::CheXiao << qint64(5001) << 1 << TValue()
            << "这个入库数据已经被出库单使用库存了，不能删除入库数据!\r\n项目名称:阿莫西林\r\n入库数量:10\r\n剩余库存量:9"
            << "SELECT COUNT(*) FROM G_KC_R2 WHERE MINGXIJILUSN = 5001" << "1";
        QTest::newRow("cancel a stock-take gain") << Lei::CheXiao << qint64(5002) << 0 << TValue() << kType
                                                  << "SELECT COUNT(*) FROM G_KC_R2 WHERE MINGXIJILUSN = 5002" << "1";
    }
    // The window lists the batch, then another workstation may issue from it; the correction
    // is checked on the batch as stored.
    void corrections()
    {
        QFETCH(Lei, lei);
        QFETCH(qint64, batch);
        QFETCH(int, issued);
        QFETCH(TValue, input);
        QFETCH(QString, refusal);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        // The recorder has to exist before JiuCuo runs, as the queued answers stand in for a user
        // at the dialogs.
        TMessageBoxRecorder boxes;
        // The window is opened before the issue on purpose: in the other order it would show the
        // new remaining quantity and the stale-row case would not be tested.
        auto w = window(batch);
        if (issued > 0)
            issue(batch, issued);
        // A cancellation takes no new value, so no input is queued for it.
        if (lei != Lei::CheXiao)
            boxes.queueInput(TzqkFunPack::mrOk, input);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        w->JiuCuo(lei);
        QCOMPARE(boxes.lastText(), refusal.isEmpty() ? QStringLiteral("操作成功!") : refusal);
        QCOMPARE(text(check), expected);
        // After a cancellation the batch is gone, so there is no row to return to.
        if (refusal.isEmpty() && lei != Lei::CheXiao) {
            QVERIFY(w->m_list.currentRow() >= 0); // back on the corrected batch
            QCOMPARE(w->m_list.text(w->m_list.currentRow(), "MINGXIJILUSN"), QString::number(batch));
        }
        // A success, cancellation included, leaves exactly one log row; a refusal leaves none.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_R2_A2"), qint64(refusal.isEmpty() ? 1 : 0));
    }

    void rightNeeded()
    {
        TMessageBoxRecorder boxes;
        // Set before the window is built. The fresh user data has been given no rights, so turning
        // the control on is enough to be refused.
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        auto w = window(5001);
        w->JiuCuo(Lei::JinJia);
        QCOMPARE(boxes.lastText(), usd.NoPermitWarning(Right::ReceiptCorrection));
        // The refusal has to come before the input dialog, not after a value was typed.
        QVERIFY(boxes.inputs.isEmpty());
    }

    // Only codes not yet issued are offered, at most the remaining quantity; issued codes stay.
    void recapture()
    {
        // Code A is not yet issued and U is, as the last column says; U must neither be offered
        // nor be replaced.
        dbExecute("INSERT INTO G_KC_R3 (MINGXIJILUSN, RUKU_MINGXIJILUSN, MLSN, ZHUISUMA, SHIFOUSHIYONG) VALUES "
                  "(1, 5001, 1, 'A', FALSE)");
        dbExecute("INSERT INTO G_KC_R3 (MINGXIJILUSN, RUKU_MINGXIJILUSN, MLSN, ZHUISUMA, SHIFOUSHIYONG) VALUES "
                  "(2, 5001, 1, 'U', TRUE)");
        // Issued before the window opens, so 9 of the 10 remain and 9 is the quantity offered.
        issue(5001, 1);
        TMessageBoxRecorder boxes;
        auto w = window(5001);
        TZhuiSuMaCaiJiList offered;
        // Replaces the capture dialog. It keeps a copy of the offered list for the checks below,
        // then hands back B in place of A and returns true to accept. A key other than the batch
        // number returns false, which the later checks would show.
        w->CaiJi = [&](TZhuiSuMaCaiJiList &lst, const QString &key) {
            offered = lst;
            if (key != "5001")
                return false;
            lst[0].ZHUISUMA_BASE64 = enc({"B"});
            return true;
        };
        w->JiuCuo(Lei::ChongCai);
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered[0].SL, qint64(9));
        QCOMPARE(offered[0].ZHUISUMA_BASE64, enc({"A"}));
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // A is replaced by B and U is untouched. The inner ORDER BY gives the joined text a fixed
        // order.
        QCOMPARE(text("SELECT LIST(ZHUISUMA, ',') FROM (SELECT ZHUISUMA FROM G_KC_R3 ORDER BY ZHUISUMA)"),
                 QStringLiteral("B,U"));
    }

    // Corrects a price from 8 to 9 and reads it back in the log window, where the fields ending in
    // _1 hold the old value and those ending in _2 the new one.
    void correctionLog()
    {
        TMessageBoxRecorder boxes;
        auto w = window(5001);
        boxes.queueInput(TzqkFunPack::mrOk, TValue(Decimal::of("9")));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        w->JiuCuo(Lei::JinJia);
        TWuPinRuKuMingXiJiuCuoChaXunFrm log(nullptr, usd);
        // The window lives on the stack, so closing it must not delete it.
        log.setAttribute(Qt::WA_DeleteOnClose, false);
        log.Button_ChaXunClick();
        QCOMPARE(log.m_list.model->rowCount(), 1);
        QCOMPARE(log.m_list.model->dataSet().tvalue(0, "JJ_1").asDecimal(), Decimal::of("8"));
        QCOMPARE(log.m_list.model->dataSet().tvalue(0, "JJ_2").asDecimal(), Decimal::of("9"));
        // A field that the correction did not touch stays blank in the log instead of repeating
        // its value.
        QVERIFY(log.m_list.text(0, "RUKUSHULIANG_2").isEmpty());
        // another corrector: nothing
        log.ComboBox_CaoZuoYuan->addItem("x", qint64(99));
        // The added entry is the last one, and its item data 99 is the user number to filter by.
        // The correction was made by user 1, so the repeated query finds nothing.
        log.ComboBox_CaoZuoYuan->setCurrentIndex(log.ComboBox_CaoZuoYuan->count() - 1);
        log.Button_ChaXunClick();
        QCOMPARE(log.m_list.model->rowCount(), 0);
    }
};

QTEST_MAIN(TestReceiptCorrections)
#include "tst_receipt_corrections.moc"
