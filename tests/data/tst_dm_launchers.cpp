// The data module's picker launchers: which block the dialog works on, what reaches the caller
// after OK and after Cancel, and the preferred-template rule in front of the template chooser.
#include "core/UGlobalDefine.h"
#include "data/UMainDataModule.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/SignedIn.h"

#include <QtTest>

namespace {
// A dialog stand-in: writes a mark into the block it is given and answers `result`.
TDialogLaunchers::Picker markingPicker(int result, TzqkParam **seen)
{
    // The block's address is kept for comparison only. A launcher that works on a private copy may
    // have destroyed it by the time the test looks, so it must not be dereferenced.
    return [result, seen](QWidget *, const TmyUserSecurityData *, TzqkParam &ps) {
        *seen = &ps;
        // One value is overwritten and one is newly set, while val2 is left alone, so a test can
        // tell changed values from those merely carried through.
        ps.val1 = TValue(QStringLiteral("改过"));
        ps.val8 = TValue(qint64(8));
        return result;
    };
}
} // namespace

class TestDmLaunchers : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { TMyDataModule::DialogLaunchers() = TDialogLaunchers(); }

    void copyLaunchersReturnTheBlockWhateverTheResult_data()
    {
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<int>("result");
        // Four launchers with two answers each give eight rows; 1 stands for OK and 2 for Cancel.
        for (const char *name : {"Show3MXXListBox", "ShowCaoZuoYuanXuanZeFrm", "ShowKeShiXuanZeFrm", "ShowCaseListBox"}) {
            QTest::addRow("%s OK", name) << QString::fromLatin1(name) << 1;
            QTest::addRow("%s cancel", name) << QString::fromLatin1(name) << 2;
        }
    }
    void copyLaunchersReturnTheBlockWhateverTheResult()
    {
        QFETCH(QString, launcher);
        QFETCH(int, result);
        TzqkParam *seen = nullptr;
        TDialogLaunchers &l = TMyDataModule::DialogLaunchers();
        l.sanDaMuLu = l.caoZuoYuan = l.keShi = l.bingRen = markingPicker(result, &seen);

        TzqkParam ps;
        ps.val1 = TValue(QStringLiteral("标题"));
        ps.val2 = TValue(true);
        // Starts at a value that neither row expects, so only a launcher's own answer can match.
        int got = -1;
        if (launcher == "Show3MXXListBox")
            got = TMyDataModule::Show3MXXListBox(nullptr, nullptr, ps);
        else if (launcher == "ShowCaoZuoYuanXuanZeFrm")
            got = TMyDataModule::ShowCaoZuoYuanXuanZeFrm(nullptr, ps);
        else if (launcher == "ShowKeShiXuanZeFrm")
            got = TMyDataModule::ShowKeShiXuanZeFrm(nullptr, ps);
        else
            got = TMyDataModule::ShowCaseListBox(nullptr, nullptr, ps);

        QCOMPARE(got, result);
        // This would also hold if no dialog had run, with seen still null; the changed val1 below
        // proves that one did.
        QVERIFY(seen != &ps); // the dialog ran on a private block
        QCOMPARE(ps.val1.asString(), QStringLiteral("改过"));
        QCOMPARE(ps.val2.asBoolean(), true); // untouched values come back as they were
        QCOMPARE(ps.val8.asInt64(), qint64(8));
    }

    void directLaunchersWorkOnTheCallersBlock()
    {
        TzqkParam *seen = nullptr;
        // Answers Cancel on purpose: the dialog writes straight into the caller's block, so its
        // changes remain there even then.
        TMyDataModule::DialogLaunchers().gongHuoShang = markingPicker(2, &seen);
        TzqkParam ps;
        QCOMPARE(TMyDataModule::ShowGongHuoShangXuanZeFrm(nullptr, ps), 2);
        QCOMPARE(seen, &ps);
        QCOMPARE(ps.val1.asString(), QStringLiteral("改过"));
    }

    void aLauncherWithoutItsDialogShowsNothing()
    {
        TzqkParam ps;
        ps.val1 = TValue(QStringLiteral("原样"));
        // An empty slot gives 0, which differs from both OK and Cancel, and the caller's block
        // stays as it was.
        QCOMPARE(TMyDataModule::ShowCaseListBox(nullptr, nullptr, ps), 0);
        QCOMPARE(ps.val1.asString(), QStringLiteral("原样"));
        QCOMPARE(TMyDataModule::ShowTuPianChaKanFrm(nullptr, QImage(), QString(), -1), 0);
    }

    void preferredTemplateRule_data()
    {
        QTest::addColumn<int>("preferred");
        QTest::addColumn<bool>("usePreferred");
        QTest::addColumn<bool>("dialogShown");
        QTest::newRow("one preferred: taken without the dialog") << 1 << true << false;
        QTest::newRow("two preferred: the dialog decides") << 2 << true << true;
        QTest::newRow("none preferred: the dialog decides") << 0 << true << true;
        QTest::newRow("rule not asked: the dialog decides") << 1 << false << true;
    }
    void preferredTemplateRule()
    {
        QFETCH(int, preferred);
        QFETCH(bool, usePreferred);
        QFETCH(bool, dialogShown);
        testsupport::TestDatabase db;
        TMyDataModule dm;
        dm.Connect(db.params());
        // Clears the templates already there, so that only the two added below count for the rule.
        dm.Execute("DELETE FROM G_AC02");
        TmyUserSecurityData usd = testsupport::withEveryRight();
        usd.UserSN = 1;
        // Adds 样式0, with a padded printer name, and 样式1, without one. The update after the loop
        // then marks the names below 样式N as preferred: N = 0 marks none, N = 1 marks only 样式0, and
        // N = 2 marks both.
        for (int i = 0; i < 2; ++i)
            QVERIFY(dm.DaYinMuBan_ZengJia(usd, QStringLiteral("样式%1").arg(i), QStringLiteral("挂号单"),
                                          i == 0 ? QStringLiteral(" 前台打印机 ") : QString(),
                                          QByteArray("<report/>"), true, false) > 0);
        // the writer keeps one preferred template per category; two only arise from older data
        dm.Execute(QStringLiteral("UPDATE G_AC02 SET SHIFOUSHOUXUAN = (MUBANMINGCHENG < :N)"),
                   {{"N", QStringLiteral("样式%1").arg(preferred)}});
        bool shown = false;
        // Answers Cancel and leaves the output blocks alone; only the flag tells that the chooser
        // was reached.
        TMyDataModule::DialogLaunchers().daYinMuBan = [&shown](QWidget *, const TmyUserSecurityData *, const QString &,
                                                               QByteArray &, TzqkParam &) {
            shown = true;
            return 2;
        };
        QByteArray ms;
        TzqkParam param;
        const int result = dm.ShowDaYinMuBanXuanZeFrm(&usd, QStringLiteral("挂号单"), ms, usePreferred, param);
        QCOMPARE(shown, dialogShown);
        // With the dialog skipped, the launcher itself must deliver what an OK would: result 1,
        // the report of 样式0 in ms, and its printer name in val1 without the blanks.
        if (!dialogShown) {
            QCOMPARE(result, 1);
            QCOMPARE(ms, QByteArray("<report/>"));
            QCOMPARE(param.val1.asString(), QStringLiteral("前台打印机"));
        } else {
            QCOMPARE(result, 2);
        }
    }
};

QTEST_MAIN(TestDmLaunchers)
#include "tst_dm_launchers.moc"
