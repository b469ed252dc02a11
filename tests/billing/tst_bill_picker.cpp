// The charge-bill picker: the newest bills first with the cap applied after the ordering, the
// stock-mode filter also while searching, a name search that is only ever a parameter, and the
// chosen bill handed back in the caller's block.
#include "billing/UMenZhenShouFeiDanXuanZeDlg.h"
#include "core/UGlobalDefine.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "tests/support/TestDatabase.h"

#include <QLineEdit>
#include <QTableView>
#include <QSignalSpy>
#include <QtTest>

class TestBillPicker : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    std::unique_ptr<TMessageBoxRecorder> boxes;
    TmyUserSecurityData usd;

    // Bills 1..n, written in an order that is not their numbers' order, every third one
    // charged without stock issue, names "张三" and "李四" alternating.
    void bills(int n)
    {
        dm->FDConnection_MainFireBird().startTransaction();
        for (int k = 0; k < n; ++k) {
            const int djh = (k * 7919) % n + 1; // a permutation of 1..n for the n used here
            dm->Execute("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEIYUANSN, SHOUFEISHIJIAN, BINGRENSN, XM, XB, "
                        "XJ_A1K2, XJ_A2K2, YISHENGSN, KESHISN, YAOPINCAILIAOCHUKU) VALUES (:D, 9, CURRENT_TIMESTAMP, "
                        ":B, :XM, '男', 0, 10, 2, 3, :MODE)",
                        {{"D", djh}, {"B", 1000 + djh},
                         {"XM", djh % 2 ? QStringLiteral("张三") : QStringLiteral("李四")},
                         {"MODE", djh % 3 == 0 ? QStringLiteral("仅收费不出库") : QStringLiteral("同步出库")}});
        }
        dm->FDConnection_MainFireBird().commit();
    }
    QList<qint64> numbers(const fb::DataSet &rows)
    {
        QList<qint64> out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.value(r, "SHOUFEIDANJUHAO").toLongLong();
        return out;
    }
    static bool descending(const QList<qint64> &v)
    {
        return std::is_sorted(v.rbegin(), v.rend());
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        SetMyDataModule(dm.get());
        boxes = std::make_unique<TMessageBoxRecorder>();
        dm->Execute("INSERT INTO G_AE02_A1 (DEPTSN, DEPTNAME) VALUES (3, '中医内科')");
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, ISOPERATORROLE) VALUES (2, '李医生', TRUE)");
    }
    void cleanup()
    {
        boxes.reset();
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }

    // (filter, typed, searching) → how many rows, the first (newest) number, all of one mode.
    void newestFirstThenCapped_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("searching");
        QTest::addColumn<int>("rows");
        QTest::addColumn<qint64>("first");
        QTest::newRow("opening list: the newest 200") << "" << "" << false << 200 << qint64(601);
        QTest::newRow("search: the newest 500") << "" << "" << true << 500 << qint64(601);
        QTest::newRow("only keywords: unfiltered 500") << "" << "select delete" << true << 500 << qint64(601);
        QTest::newRow("name") << "" << "张" << true << 301 << qint64(601);
        QTest::newRow("without issue") << "仅收费不出库" << "" << false << 200 << qint64(600);
        QTest::newRow("without issue, by name") << " 仅收费不出库 " << "李" << true << 100 << qint64(600);
        QTest::newRow("wildcards are plain text") << "" << "%" << true << 0 << qint64(-1);
        QTest::newRow("a quote finds nothing and breaks nothing") << "" << "张' OR 'a'='a" << true << 0 << qint64(-1);
    }
    void newestFirstThenCapped()
    {
        QFETCH(QString, mode);
        QFETCH(QString, typed);
        QFETCH(bool, searching);
        QFETCH(int, rows);
        QFETCH(qint64, first);
        bills(601);
        TMenZhenShouFeiDanXuanZeChaXun q;
        q.yaoPinCaiLiaoChuKu = mode.trimmed();
        const TXuanZeChaXun s = q.List(typed, searching);
        const fb::DataSet ds = dm->Query(s.sql, s.params);
        QCOMPARE(ds.rowCount(), rows);
        const QList<qint64> n = numbers(ds);
        QVERIFY(descending(n));
        QCOMPARE(n.isEmpty() ? qint64(-1) : n.first(), first);
        // bills charged with their issue never appear under the filter
        for (qint64 djh : n)
            QVERIFY(q.yaoPinCaiLiaoChuKu.isEmpty() || djh % 3 == 0);
    }

    // The dialog opens on the newest bill; Enter hands back the bill and its people.
    void dialogHandsBackTheBill()
    {
        bills(5);
        TzqkParam ps;
        TMenZhenShouFeiDanXuanZeDlg dlg(nullptr, QString(), &usd, ps);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("门诊收费单选择"));
        QCOMPARE(numbers(dlg.Rows()), (QList<qint64>{5, 4, 3, 2, 1}));
        QCOMPARE(dlg.Rows().value(0, "YISHENGMINGCHENG").toString(), QStringLiteral("李医生"));
        if (!qEnvironmentVariableIsEmpty("BILLING_SHOTS_DIR")) { // for looking at the window
            dlg.show();
            QCoreApplication::processEvents();
            dlg.grab().save(qEnvironmentVariable("BILLING_SHOTS_DIR") + QStringLiteral("/picker.png"));
        }
        dlg.SearchBox()->Edit()->setText(QStringLiteral("李"));
        QCOMPARE(numbers(dlg.Rows()), (QList<qint64>{4, 2}));
        dlg.Grid()->selectRow(1);
        QTest::keyClick(dlg.Grid(), Qt::Key_Return);
        QCOMPARE(dlg.result(), int(GLO_ChuangKou_DuiHuaKuang::mrOk));
        QCOMPARE(ps.val1.asInt64(), 2);
        QCOMPARE(ps.val2.asInt64(), 1002);
        QCOMPARE(ps.val3.asInt64(), 2);
        QCOMPARE(ps.val4.asInt64(), 9);
    }

    void emptyListChoosesNothing()
    {
        TzqkParam ps;
        TMenZhenShouFeiDanXuanZeDlg dlg(nullptr, QStringLiteral("仅收费不出库"), &usd, ps);
        QCOMPARE(dlg.Rows().rowCount(), 0);
        QSignalSpy closed(&dlg, &QDialog::finished);
        dlg.QueDing();
        QCOMPARE(closed.size(), 0);
        QVERIFY(ps.val1.isEmpty());
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(GLO_ChuangKou_DuiHuaKuang::toModalResult(closed.first().first().toInt()),
                 int(GLO_ChuangKou_DuiHuaKuang::mrCancel));
    }
};

QTEST_MAIN(TestBillPicker)
#include "tst_bill_picker.moc"
