// The charge-item query window of settled bills, opened from its main-window action: its
// choices, a query of both views with dictionary labels, the item picker, the conditions, and
// the export frame attached to each grid.
#include "ShouFeiXiangMuFixture.h"
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "data/UMainDataModule_Launchers.h"
#include "insurance/UYiBaoShouFeiXiangMuMingXiChaXunFrm.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// Reads the text the grid displays, after its filter, and keeps repeats. The field's position in
// the data set is used as the view column, so the two must stay aligned.
QStringList column(const TFilteredGrid &g, const char *field)
{
    QStringList out;
    const int col = g.model->dataSet().fieldIndex(QString::fromLatin1(field));
    for (int r = 0; r < g.view->model()->rowCount(); ++r)
        out << g.view->model()->index(r, col).data().toString();
    return out;
}

} // namespace

class TestYbjkShouFeiXiangMuWindow : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;
    // The launchers are global and the test replaces one of them, so init() keeps a copy and
    // cleanup() puts it back.
    TDialogLaunchers savedLaunchers;

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    // The main window is created last, once the dictionary rows and bills are in and the
    // dictionary cache is empty, so windows opened from it see this test's data.
    void init()
    {
        openApp();
        UserSecurityData() = TmyUserSecurityData();
        const struct {
            const char *type, *value, *label;
        } dict[] = {{"INSUTYPE", "310", "职工基本医疗保险"}, {"INSUTYPE", "390", "城乡居民基本医疗保险"},
                    {"MED_TYPE", "11", "普通门诊"},          {"CHRGITM_LV", "01", "甲类"}};
        int n = 0;
        for (const auto &e : dict)
            dbExecute("INSERT INTO G_BA01_B1901 (MINGXIJILUSN, F_TYPE, F_VALUE, F_LABEL, F_SORT, F_VALI_FLAG) "
                      "VALUES (:N, :T, :V, :L, :N, '1')",
                      {{"N", ++n}, {"T", e.type}, {"V", e.value}, {"L", QString::fromUtf8(e.label)}});
        // Type 14 is in use but has no MED_TYPE row in the dictionary above; it still has to be
        // offered in the medical type box.
        for (const char *v : {"11", "14"})
            dbExecute("INSERT INTO G_BA02_USED_MED_TYPE (F_VALUE, F_LABEL, R_GUID, R_LASTMODIFYTIME) "
                      "VALUES (:V, '', :V, CURRENT_TIMESTAMP)",
                      {{"V", v}});
        shoufeixiangmufixture::insert(*dm);
        TYiBaoJiXianBan::QingKongYiBaoZiDian();
        savedLaunchers = dbLaunchers();
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
    }
    // Deferred deletions are flushed before the app is closed, since widgets still waiting for
    // theirs would otherwise outlive the database and settings they use.
    void cleanup()
    {
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dbLaunchers() = savedLaunchers;
        closeApp();
    }

    void queriesBothViewsFromItsAction()
    {
        // Records message boxes instead of leaving them to block the run; the list must stay empty
        // to the end.
        TMessageBoxRecorder boxes;
        QAction *a = main->Action("Action_YiBaoShouFeiXiangMuMingXiChaXun");
        QVERIFY(a && a->isEnabled());
        a->trigger();
        // Becomes null when the window is destroyed, which the last check of this test depends on.
        QPointer<TYiBaoShouFeiXiangMuMingXiChaXunFrm> w =
            qobject_cast<TYiBaoShouFeiXiangMuMingXiChaXunFrm *>(main->OpenWindow("Action_YiBaoShouFeiXiangMuMingXiChaXun"));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("医保结算单收费项目明细查询"));
        QCOMPARE(w->Edit_3ML->text(), QStringLiteral("(全部)"));
        QCOMPARE(w->XuanZeMLSN(), qint64(-1));
        // The entry for all types comes first, followed by 310 and 390, so index 2 further down
        // selects 390.
        QCOMPARE(w->ComboBox_INSUTYPE->count(), 3);
        QCOMPARE(w->ComboBox_INSUTYPE->itemText(0), QStringLiteral("(全部)"));
        QCOMPARE(w->ComboBox_INSUTYPE->itemText(1), QStringLiteral("职工基本医疗保险  310"));
        QCOMPARE(w->ComboBox_YiLiaoLeiBie->count(), 3);
        QCOMPARE(w->ComboBox_YiLiaoLeiBie->itemData(2).toString(), QStringLiteral("14"));
        // A certificate number has 18 characters; a shorter limit would cut the typed condition
        // silently.
        QVERIFY(w->Edit_certno->maxLength() >= 18);

        w->DateEdit_Dt1->setDate(QDate(2026, 12, 17));
        w->DateEdit_Dt2->setDate(QDate(2026, 12, 17));
        // Left in place, this filter would hide rows of the next result, so the query has to clear
        // it for all 4 lines to show.
        w->m_gridMingXi.filter->setText(QStringLiteral("注射费"));
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.texts().join('\n')));
        QVERIFY(w->m_gridMingXi.filter->text().isEmpty()); // a new query shows every row
        QCOMPARE(w->m_gridMingXi.view->model()->rowCount(), 4);
        QCOMPARE(w->m_grid5204.view->model()->rowCount(), 2);
        QVERIFY(column(w->m_gridMingXi, "INSUTYPE").contains(QStringLiteral("职工基本医疗保险")));
        QVERIFY(column(w->m_gridMingXi, "SHOUFEISHIJIAN").contains(QStringLiteral("2026-12-17 08:30")));
        QVERIFY(column(w->m_gridMingXi, "XJJE").contains(QStringLiteral("25.50")));
        // The grid shows the label 甲类 for code 01. Translation is done for display only, and the
        // data set underneath keeps the code.
        QCOMPARE(column(w->m_grid5204, "CHRGITM_LV"), (QStringList{QStringLiteral("甲类"), QStringLiteral("甲类")}));
        QCOMPARE(column(w->m_grid5204, "SCDWDZ"), (QStringList{QStringLiteral("湖南制药厂"), QString()}));
        // the stored code stays as it is
        QCOMPARE(w->m_grid5204.model->dataSet().value(0, QStringLiteral("CHRGITM_LV")).toString(),
                 QStringLiteral("01"));

        // the item picker narrows both views; cancelling it goes back to every item
        dbLaunchers().sanDaMuLu = [](QWidget *, const TmyUserSecurityData *, TzqkParam &ps) {
            // val2 serves both ways: going in, it says whether locked items are wanted; coming
            // out, it holds the chosen name, with the id in val1. Returning 0 here would count as
            // a cancelled choice and fail the checks below.
            if (ps.val2.asBoolean()) // locked items are not offered
                return 0;
            ps.val1 = TValue(qint64(5));
            ps.val2 = TValue(QStringLiteral("阿莫西林胶囊"));
            return 1;
        };
        QTest::mouseClick(w->Button_XuanZe, Qt::LeftButton);
        QCOMPARE(w->Edit_3ML->text(), QStringLiteral("阿莫西林胶囊"));
        QCOMPARE(w->XuanZeMLSN(), qint64(5));
        // Choosing an item only sets the condition, so the query has to be run again. Item 5 then
        // leaves one line each from S77 and S80.
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(column(w->m_gridMingXi, "MLSN"), (QStringList{"5", "5"}));
        QCOMPARE(w->m_grid5204.view->model()->rowCount(), 1);
        w->ComboBox_INSUTYPE->setCurrentIndex(2); // 390
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(column(w->m_gridMingXi, "SETL_ID"), QStringList{"S80"});
        // The item condition is still set along with 390, and S80 has no fee details, so this grid
        // empties.
        QCOMPARE(w->m_grid5204.view->model()->rowCount(), 0);
        // Returning 0 stands for a cancelled picker, which drops the earlier choice of item 5
        // instead of keeping it.
        dbLaunchers().sanDaMuLu = [](QWidget *, const TmyUserSecurityData *, TzqkParam &) {
            return 0;
        };
        QTest::mouseClick(w->Button_XuanZe, Qt::LeftButton);
        QCOMPARE(w->Edit_3ML->text(), QStringLiteral("(全部)"));
        QCOMPARE(w->XuanZeMLSN(), qint64(-1));
        w->ComboBox_INSUTYPE->setCurrentIndex(0);
        QTest::keyClicks(w->Edit_certno, QString::fromLatin1(shoufeixiangmufixture::kQuotedCertNo));
        // Return in the certificate field runs the query just as the button does. With item and
        // type back to all, both lines of S80 appear.
        QTest::keyClick(w->Edit_certno, Qt::Key_Return);
        QCOMPARE(column(w->m_gridMingXi, "SETL_ID"), (QStringList{"S80", "S80"}));

        // each export button attaches the export frame to its own grid
        QTest::mouseClick(w->Button_DaoChu5204, Qt::LeftButton);
        auto *frame = w->findChild<TFrame_ShuJuDaoChu *>();
        QVERIFY(frame);
        QCOMPARE(frame->Linker(), w->m_grid5204.view);
        QTest::mouseClick(w->Button_DaoChuBenDi, Qt::LeftButton);
        // The frame found after the first click is the one checked here, so the second button must
        // relink it to the other grid and not create a new one.
        QCOMPARE(frame->Linker(), w->m_gridMingXi.view);
        QVERIFY(boxes.boxes.isEmpty());
        w->close();
        // No event loop runs between these lines, so the deletion that close() leaves pending has
        // to be delivered by hand before w can become null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }
};

// Real widgets are clicked here, so the test needs a full QApplication, unlike the query tests
// that run without a GUI.
QTEST_MAIN(TestYbjkShouFeiXiangMuWindow)
#include "tst_ybjk_shoufeixiangmu_window.moc"
