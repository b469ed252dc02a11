// The patient chooser as the program runs it, through TMyDataModule::ShowCaseListBox: the first
// list, the search as the person types, scan mode, what OK hands back, sealed patients.
#include "clinic/UBingRenXuanZeDlg.h"
#include "clinic/UClinicDialogs.h"
#include "core/UGlobalDefine.h"
#include "data/UMainDataModule.h"
#include "data/fb/DataSetModel.h"
#include "tests/support/AppFixture.h"
#include "tests/support/DialogAnswer.h"

#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>

// Opens the chooser through its launcher, with one TzqkParam carrying the request in and the
// chosen person out. On the way in val1 is the heading and val2 tells whether sealed patients are
// offered; on OK both are overwritten with the person's number and name. The launcher does not
// return until the dialog closes, so the steps of a test run from a callback while it is open. The
// patients are inserted once and shared by the tests, which only read them.
class TestBingRenXuanZeDlg : public QObject, public testsupport::AppFixture {
    Q_OBJECT

    fb::Connection &conn() { return dm->FDConnection_MainFireBird(); }

    // Runs the chooser through the launcher; `steps` acts on the open dialog. A dialog the steps
    // leave open (also after a failed check) is cancelled, so the test never hangs.
    int run(TzqkParam &ps, const std::function<void(TBingRenXuanZeDlg &)> &steps)
    {
        testsupport::DialogAnswer<TBingRenXuanZeDlg> chooser([&](TBingRenXuanZeDlg *dlg) {
            // Keys and focus checks need an active window, so the steps wait for that.
            if (QTest::qWaitForWindowActive(dlg))
                steps(*dlg);
            else
                QFAIL("the patient chooser did not become active");
            // A failed check inside steps returns from steps alone, so this line is still reached.
            // A dialog that the steps closed themselves is no longer visible and keeps its own
            // result.
            if (dlg->isVisible())
                dlg->SetModalResult(GLO_ChuangKou_DuiHuaKuang::mrCancel);
        });
        return TMyDataModule::ShowCaseListBox(nullptr, nullptr, ps);
    }
    static QStringList shownNames(TBingRenXuanZeDlg &dlg)
    {
        QStringList names;
        for (int r = 0; r < dlg.Rows().rowCount(); ++r)
            names << dlg.Rows().value(r, QStringLiteral("AAC003")).toString();
        return names;
    }
    // Types into the search box as a person does: Chinese text comes committed by the input
    // method, letters and digits as keys.
    static void type(TBingRenXuanZeDlg &dlg, const QString &text)
    {
        QLineEdit *edit = dlg.SearchBox()->Edit();
        edit->setFocus();
        // With the old text selected, whatever comes next replaces it, by key or by commit.
        edit->selectAll();
        // The two encodings agree for plain ASCII alone, which keyClicks can type. 病人10 differs
        // and goes the other way, arriving whole as a single change.
        if (text.toLatin1() == text.toUtf8()) {
            QTest::keyClicks(edit, text);
            return;
        }
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
    }

private slots:
    void initTestCase()
    {
        openApp();
        InstallClinicDialogs();
        // 110 patients seen one a day; 病人000 the latest. One sealed, one member.
        conn().startTransaction();
        // Later checks are worked out from i. For i = 42 the row has number 142, name 病人042, phone
        // 13800000042, card HY0042, sex 男 and a birth date 42 days after 1980-01-01. The address
        // ends in a space on purpose, to show that the result is trimmed.
        for (int i = 0; i < 110; ++i)
            conn().execute(QStringLiteral("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ, LXDZ_TXDZ, LXDH, CARD_HYK, JSM, "
                                          "ISLOCKED, ZUIJINJIUZHENSHIJIAN) VALUES (:ID, :N, :XB, :CSRQ, :DZ, :DH, :HYK, "
                                          "'BR', FALSE, :T)"),
                           {{"ID", 100 + i},
                            {"N", QStringLiteral("病人%1").arg(i, 3, 10, QLatin1Char('0'))},
                            {"XB", i % 2 ? QStringLiteral("女") : QStringLiteral("男")},
                            {"CSRQ", QDateTime(QDate(1980, 1, 1).addDays(i), QTime(0, 0))},
                            {"DZ", QStringLiteral("长沙市%1号 ").arg(i)},
                            {"DH", QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0'))},
                            {"HYK", QStringLiteral("HY%1").arg(i, 4, 10, QLatin1Char('0'))},
                            {"T", QDateTime(QDate(2026, 12, 1), QTime(9, 0)).addDays(-i)}});
        // His last visit is a day later than that of 病人000, so he would head the first list if he
        // were not held back. His card lies outside the range HY0000 to HY0109 of the others.
        conn().execute(QStringLiteral("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CARD_HYK, ISLOCKED, ZUIJINJIUZHENSHIJIAN) "
                                      "VALUES (90, '封存人', '男', 'HY7777', TRUE, :T)"),
                       {{"T", QDateTime(QDate(2026, 12, 2), QTime(9, 0))}});
        // Number 100 is 病人000, the member expected in row 0 of the first list.
        conn().execute(QStringLiteral("INSERT INTO G_JCXXB_A3 (AAC001, HUIYUANZHUANGTAI, HUIYUANLEIXINGHAO) "
                                      "VALUES (100, TRUE, '01')"));
        conn().commit();
    }
    void cleanupTestCase() { closeApp(); }

    void firstListIsTheHundredMostRecent()
    {
        TzqkParam ps;
        // val1 is left unset here, which brings up the standard heading; the next test passes its
        // own.
        ps.val2 = TValue(false);
        const int mr = run(ps, [&](TBingRenXuanZeDlg &dlg) {
            QCOMPARE(dlg.windowTitle(), QStringLiteral("人员选择窗口"));
            QCOMPARE(dlg.TitleLabel()->text(), QStringLiteral("选择人员"));
            QStringList expected;
            for (int i = 0; i < 100; ++i)
                expected << QStringLiteral("病人%1").arg(i, 3, 10, QLatin1Char('0'));
            // Compares order as well as number: 病人100 to 病人109 are stored but must not appear.
            QCOMPARE(shownNames(dlg), expected);
            QCOMPARE(QApplication::focusWidget(), dlg.SearchBox()->Edit());
            // Checks the text shown, not the raw value: the flag reads as 是, and the visit at 9:00
            // as a date without its time.
            QCOMPARE(dlg.Model()->displayText(0, dlg.Rows().fieldIndex(QStringLiteral("HUIYUANZHUANGTAI"))),
                     QStringLiteral("是"));
            QCOMPARE(dlg.Model()->displayText(0, dlg.Rows().fieldIndex(QStringLiteral("ZUIJINJIUZHEN"))),
                     QStringLiteral("2026-12-01"));
            QTest::keyClick(dlg.SearchBox()->Edit(), Qt::Key_Escape);
            QVERIFY(!dlg.isVisible());
        });
        // Leaving by Escape gives 2, while taking a person gives 1 in the tests below.
        QCOMPARE(mr, 2);
    }

    void searchTakesTheCurrentRow()
    {
        TzqkParam ps;
        ps.val1 = TValue(QStringLiteral("选择增加的成员"));
        ps.val2 = TValue(false);
        const int mr = run(ps, [&](TBingRenXuanZeDlg &dlg) {
            QCOMPARE(dlg.TitleLabel()->text(), QStringLiteral("选择增加的成员"));
            // These ten are beyond the first hundred, so the search must go to the database and
            // not just filter the list on screen. 病人010 does not match, as a 0 follows its 病人.
            type(dlg, QStringLiteral("病人10"));
            QCOMPARE(shownNames(dlg), (QStringList{QStringLiteral("病人100"), QStringLiteral("病人101"),
                                                   QStringLiteral("病人102"), QStringLiteral("病人103"),
                                                   QStringLiteral("病人104"), QStringLiteral("病人105"),
                                                   QStringLiteral("病人106"), QStringLiteral("病人107"),
                                                   QStringLiteral("病人108"), QStringLiteral("病人109")}));
            type(dlg, QStringLiteral("br"));
            // 110 rows also show that the limit of the first list does not hold for a search.
            QCOMPARE(dlg.Rows().rowCount(), 110); // every search code, case aside; the sealed one hidden
            type(dlg, QStringLiteral("00042"));   // phone tail
            // Card HY0042 has no more than 0042, so the five digits can match the phone alone.
            QCOMPARE(shownNames(dlg), QStringList{QStringLiteral("病人042")});
            // Enter in the search box takes the current row at once; the grid needs no focus.
            QTest::keyClick(dlg.SearchBox()->Edit(), Qt::Key_Return);
        });
        QCOMPARE(mr, 1);
        // 100 + 42, replacing the heading passed in val1.
        QCOMPARE(ps.val1.asInt64(), 142);
        QCOMPARE(ps.val2.asString(), QStringLiteral("病人042"));
        QCOMPARE(ps.val3.asDateTime(), QDateTime(QDate(1980, 1, 1).addDays(42), QTime(0, 0)));
        QCOMPARE(ps.val4.asString(), QStringLiteral("男"));
        QCOMPARE(ps.val5.asString(), QStringLiteral("长沙市42号")); // trimmed
    }

    void scanModeSearchesOnEnterOnly()
    {
        TzqkParam ps;
        ps.val2 = TValue(false);
        const int mr = run(ps, [&](TBingRenXuanZeDlg &dlg) {
            QCheckBox *scan = dlg.SearchBox()->ScanCheckBox();
            QVERIFY(scan);
            scan->click();
            QLineEdit *edit = dlg.SearchBox()->Edit();
            QCOMPARE(edit->placeholderText(), QStringLiteral("扫码区{需回车}"));
            // Kept for comparison: in scan mode the typed card must leave the list as it was until
            // Enter.
            const QStringList before = shownNames(dlg);
            QTest::keyClicks(edit, QStringLiteral("HY0007"));
            QCOMPARE(shownNames(dlg), before);
            QTest::keyClick(edit, Qt::Key_Return);
            QCOMPARE(shownNames(dlg), QStringList{QStringLiteral("病人007")});
            // Here Enter searches and does not accept, even with a single hit. The focus stays in
            // the box, ready for the next scan.
            QVERIFY(dlg.isVisible());
            QCOMPARE(QApplication::focusWidget(), edit);
            // a part of a card finds nobody: a scan is exact
            edit->selectAll();
            // HY000 begins ten stored cards, HY0000 to HY0009, so a search by part would not come
            // back empty.
            QTest::keyClicks(edit, QStringLiteral("HY000"));
            QTest::keyClick(edit, Qt::Key_Return);
            QVERIFY(dlg.Rows().isEmpty());
            // "确定" on the empty list leaves the dialog open
            dlg.OkButton()->click();
            // With no current row there is nobody to hand back, so OK must not close the dialog.
            QVERIFY(dlg.isVisible());
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("HY0007"));
            QTest::keyClick(edit, Qt::Key_Return);
            // In scan mode a further Enter in the box would search again. Down moves the focus to
            // the grid, where Enter accepts the row.
            QTest::keyClick(edit, Qt::Key_Down);
            QCOMPARE(QApplication::focusWidget(), dlg.Grid());
            QTest::keyClick(dlg.Grid(), Qt::Key_Return);
        });
        QCOMPARE(mr, 1);
        QCOMPARE(ps.val1.asInt64(), 107);
        QCOMPARE(ps.val2.asString(), QStringLiteral("病人007"));
    }

    void sealedPatients_data()
    {
        QTest::addColumn<bool>("offered");
        // Each row runs the test below once, with the flag that goes in through val2.
        QTest::newRow("hidden") << false;
        QTest::newRow("offered") << true;
    }
    void sealedPatients()
    {
        QFETCH(bool, offered);
        TzqkParam ps;
        ps.val2 = TValue(offered);
        // The result is not checked: the steps leave the dialog open and run cancels it.
        run(ps, [&](TBingRenXuanZeDlg &dlg) {
            // When offered, he is within the first hundred because his visit is the latest of all.
            QCOMPARE(shownNames(dlg).contains(QStringLiteral("封存人")), offered);
            type(dlg, QStringLiteral("封存"));
            QCOMPARE(dlg.Rows().rowCount(), offered ? 1 : 0);
            // The flag must hold on all three ways to a person: first list, typed search and scan.
            // His exact card is used, so an empty result can come only from the seal.
            dlg.SearchBox()->ScanCheckBox()->click();
            type(dlg, QStringLiteral("HY7777"));
            QTest::keyClick(dlg.SearchBox()->Edit(), Qt::Key_Return);
            QCOMPARE(dlg.Rows().rowCount(), offered ? 1 : 0);
        });
    }
};

// QTEST_MAIN creates the QApplication that the widgets need before any test runs.
QTEST_MAIN(TestBingRenXuanZeDlg)
#include "tst_BingRenXuanZeDlg.moc"
