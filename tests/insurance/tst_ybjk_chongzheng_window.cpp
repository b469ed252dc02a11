// The interrupted-settlement window against the stand-in gateway: the list by reversal state,
// oldest first; a reversal refused before any call when the row is reversed already; a
// reversal the platform accepts marks the row and cancels the visit; one it refuses changes
// nothing, unless an operator with the interface right, having checked with the fund, clears
// the row (logged) so the bill can be settled again.
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "insurance/UYiBaoJieSuanDanChongZhengFrm.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/FakeYiBaoGateway.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QtTest>

using testsupport::FakeYiBaoGateway;

// Each test starts from the same four rows written by init(). The row numbers, message ids and
// bill numbers given there are what the checks refer to, so changing one of them means going
// through all tests.
class TestYbjkChongZhengWindow : public QObject, protected testsupport::GatewayWindowFixture {
    Q_OBJECT

    void pending(int id, const char *omsgid, qint64 bill, const char *time, bool reversed)
    {
        // Adds one row of the table the window lists. The visit number is built from the id, so
        // row 3 gets MD3; person, amount and area are the same for every row.
        dbExecute("INSERT INTO G_BA02_A2207A_2601 (MINGXIJILUSN, OMSGID, SHOUFEIDANJUHAO, JIESUANZHESN, R_GUID, "
                  "R_LASTMODIFYTIME, XM, PSN_NO, MDTRT_ID, INSUTYPE, MED_TYPE, MEDFEE_SUMAMT, SETL_TIME, "
                  "CHONGZHENG_SHIFOUCHONGZHENG, INSUPLC_ADMDVS) VALUES (:ID, :M, :B, 1, 'g', CURRENT_TIMESTAMP, "
                  "'张三', 'P1', :MD, '310', '11', 45.5, :T, :R, '430102')",
                  {{"ID", id}, {"M", QString::fromLatin1(omsgid)}, {"B", bill},
                   {"MD", QStringLiteral("MD%1").arg(id)}, {"T", QString::fromLatin1(time)}, {"R", reversed}});
    }
    TYiBaoJieSuanDanChongZhengFrm *openWindow()
    {
        // The date range is fixed to December 2026, so the result does not depend on the day of
        // the run. OM-OUTSIDE lies one second before the range begins.
        main->Action("Action_YiBaoJieSuanDanChongZheng")->trigger();
        auto *w = qobject_cast<TYiBaoJieSuanDanChongZhengFrm *>(main->OpenWindow("Action_YiBaoJieSuanDanChongZheng"));
        if (w) {
            w->DateEdit_Dt1->setDate(QDate(2026, 12, 1));
            w->DateEdit_Dt2->setDate(QDate(2026, 12, 31));
        }
        return w;
    }
    // Reads the column from the data set in its own order, so the order checked is the one the
    // window loaded and not one made by sorting in the view.
    QStringList listed(TYiBaoJieSuanDanChongZhengFrm *w, const char *col)
    {
        QStringList l;
        for (int r = 0; r < w->m_grid.model->rowCount(); ++r)
            l << w->m_grid.model->dataSet().value(r, QString::fromLatin1(col)).toString();
        return l;
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openGatewayWindows();
        gw->enableSettlement();
        TYiBaoJiXianBan::QingKongYiBaoZiDian();
        dbExecute("INSERT INTO G_BA01_B1901 (MINGXIJILUSN, F_TYPE, F_VALUE, F_LABEL, F_SORT, F_VALI_FLAG) "
                  "VALUES (1, 'INSUTYPE', '310', '职工基本医疗保险', 1, '1')");
        // The rows are inserted out of time order. By settlement time they run OM-DONE, OM-FIRST,
        // OM-LATER, which is neither the order of the ids nor that of the bill numbers, so only
        // sorting by time gives the expected list.
        pending(1, "OM-LATER", 78, "2026-12-17 10:00:00", false);
        pending(2, "OM-DONE", 79, "2026-12-16 09:00:00", true);
        pending(3, "OM-FIRST", 77, "2026-12-17 08:00:00", false);
        pending(4, "OM-OUTSIDE", 80, "2026-11-30 23:59:59", false);
        showMainWindow();
    }
    void cleanup()
    {
        closeGatewayWindows();
    }

    void listsByReversalState_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("omsgids");
        // Index 0 of the state box lists all rows of the period, 1 the reversed ones and 2 those
        // not reversed. OM-OUTSIDE is not reversed either, but the dates keep it out of every row
        // of this table.
        QTest::newRow("all, oldest first") << 0 << QStringList{"OM-DONE", "OM-FIRST", "OM-LATER"};
        QTest::newRow("reversed") << 1 << QStringList{"OM-DONE"};
        QTest::newRow("uncertain") << 2 << QStringList{"OM-FIRST", "OM-LATER"};
    }
    void listsByReversalState()
    {
        QFETCH(int, filter);
        QFETCH(QStringList, omsgids);
        TMessageBoxRecorder boxes;
        auto *w = openWindow();
        QVERIFY(w);
        QCOMPARE(w->m_grid.model->rowCount(), 0); // nothing until asked
        w->ComboBox_ShiFouChongZheng->setCurrentIndex(filter);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(listed(w, "OMSGID"), omsgids);
        QCOMPARE(listed(w, "INSUTYPE").value(0), QStringLiteral("职工基本医疗保险"));
        QCOMPARE(boxes.count(), 0);
    }

    void reversesTheChosenRow()
    {
        TMessageBoxRecorder boxes;
        auto *w = openWindow();
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        // The state box is left as it opens, which lists all rows, so row 0 is OM-DONE and row 1
        // is OM-FIRST.
        w->m_grid.view->selectRow(0); // OM-DONE
        QTest::mouseClick(w->Button_ChongZheng, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("该单据已冲正,不能重复冲正!"));
        QVERIFY(gw->journal().isEmpty());

        // the platform holds that settlement: the 2207 reached it before the answer was lost
        FakeYiBaoGateway::Visit visit;
        // These values have to agree with the row of id 3: visit MD3, person P1, area 430102,
        // message OM-FIRST and an amount of 45.50. The reversal names the settlement by that
        // message id.
        visit.mdtrt_id = QStringLiteral("MD3");
        visit.psn_no = QStringLiteral("P1");
        visit.area = QStringLiteral("430102");
        FakeYiBaoGateway::Settlement settled;
        settled.setl_id = QStringLiteral("S1");
        settled.mdtrt_id = visit.mdtrt_id;
        settled.psn_no = visit.psn_no;
        settled.msgid = QStringLiteral("OM-FIRST");
        settled.total = Decimal::of("45.50");
        gw->addSettlement(visit, settled);
        w->m_grid.view->selectRow(1); // OM-FIRST
        QTest::mouseClick(w->Button_ChongZheng, Qt::LeftButton);
        QCOMPARE(gw->standingSettlements(), 0);
        // Still the box from the first attempt, so a successful reversal shows no message.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(gw->reversalsAsked(), QStringList{"OM-FIRST"});
        QCOMPARE(gw->callsOf("2601").value(0).head("insuplc_admdvs"), QStringLiteral("430102"));
        const fb::DataSet row = dbQuery("SELECT CHONGZHENG_SHIFOUCHONGZHENG, CHONGZHENG_CHONGZHENGZHESN, "
                                        "CHONGZHENG_CHONGZHENGSHIJIAN FROM G_BA02_A2207A_2601 WHERE OMSGID = 'OM-FIRST'");
        QVERIFY(row.value(0, 0).toBool());
        QCOMPARE(row.value(0, 1).toLongLong(), UserSecurityData().UserSN);
        QVERIFY(row.value(0, 2).toDateTime().isValid());
        // the list shows it reversed, with the reversing operator
        const int at = int(listed(w, "OMSGID").indexOf("OM-FIRST"));
        QVERIFY(w->m_grid.model->dataSet().value(at, QStringLiteral("CHONGZHENG_SHIFOUCHONGZHENG")).toBool());
        QCOMPARE(w->m_grid.model->dataSet().value(at, QStringLiteral("CHONGZHENGZHEXINGMING")).toString(),
                 UserSecurityData().UserName);
        // and the visit is cancelled: fee details, then the registration, both for the bill
        QCOMPARE(gw->callsOf("2205").value(0).input()->find("data")->find("chrg_bchno")->textForm(),
                 QStringLiteral("77"));
        QCOMPARE(gw->callsOf("2202").value(0).input()->find("data")->find("ipt_otp_no")->textForm(),
                 QStringLiteral("77"));
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
    }

    void refusedReversalChangesNothing()
    {
        TMessageBoxRecorder boxes;
        gw->setHandler("2601", [](const FakeYiBaoGateway::Call &) {
            FakeYiBaoGateway::Answer a;
            a.infcode = -1;
            a.err_msg = QStringLiteral("原交易不存在");
            return a;
        });
        auto *w = openWindow();
        w->ComboBox_ShiFouChongZheng->setCurrentIndex(2);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        w->m_grid.view->selectRow(0);
        QTest::mouseClick(w->Button_ChongZheng, Qt::LeftButton);
        // The refusal is the first box and the question about clearing comes after it, which is
        // why the text is taken by position and not as the last one.
        QCOMPARE(boxes.texts().value(0), QStringLiteral("医保端冲正失败!,返回错误信息是:\r\n【医保接口】调用2601冲正错误，"
                                                        "接口返回的错误信息是:\r\n原交易不存在"));
        // the clearing is offered; not confirmed, nothing changes
        QCOMPARE(boxes.count(), 2);
        QCOMPARE(boxes.lastKind(), TMessageBoxKind::Confirm);
        // The three are OM-LATER, OM-FIRST and OM-OUTSIDE; the count covers the whole table and
        // not just the period shown.
        QCOMPARE(dbQuery("SELECT COUNT(*) FROM G_BA02_A2207A_2601 WHERE NOT CHONGZHENG_SHIFOUCHONGZHENG")
                     .value(0, 0)
                     .toInt(),
                 3);
        QVERIFY(gw->callsOf("2205").isEmpty());
    }

    // The 2207 of OM-FIRST never reached the platform, which therefore refuses its reversal and
    // the bill stays blocked: an operator with the interface right clears the row once the fund
    // confirmed; the clearing is logged. Without the right nothing is offered.
    void blockedBillClearedAfterCheck_data()
    {
        QTest::addColumn<bool>("right");
        QTest::newRow("with the interface right") << true;
        QTest::newRow("without it") << false;
    }
    void blockedBillClearedAfterCheck()
    {
        QFETCH(bool, right);
        TMessageBoxRecorder boxes;
        TmyUserSecurityData &usd = UserSecurityData();
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        usd.ClearRightList();
        // Right 10515 is held in both data rows, so the window and its reversal are available each
        // time. Only 10511 differs, and it alone decides whether clearing is offered.
        usd.AppendRightItem(10515, {10515, QStringLiteral("医保结算单冲正(结算过程故障,如死机断网断电)"), true});
        usd.AppendRightItem(10511, {10511, QStringLiteral("医保接口参数及机构和科室人员赋码配置"), right});
        auto *w = openWindow();
        QVERIFY(w);
        w->ComboBox_ShiFouChongZheng->setCurrentIndex(2);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(listed(w, "OMSGID").value(0), QStringLiteral("OM-FIRST"));
        w->m_grid.view->selectRow(0);
        // The answer is queued before the click because the question is raised while the click is
        // being handled. Without the right no question comes and the answer stays unused.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_ChongZheng, Qt::LeftButton);
        QCOMPARE(gw->callsOf("2601").size(), 1);
        QVERIFY2(boxes.texts().value(0).startsWith(QStringLiteral("医保端冲正失败!,返回错误信息是:\r\n")),
                 qPrintable(boxes.texts().join('\n')));
        const int rows = dbQuery("SELECT COUNT(*) FROM G_BA02_A2207A_2601 WHERE OMSGID = 'OM-FIRST'").value(0, 0).toInt();
        // CONTAINING is Firebird's substring search. It picks the log entry of the clearing and
        // leaves out that of the refused 2601 call, which has the same number.
        const fb::DataSet log = dbQuery("SELECT RUCAN, CHUCAN FROM G_BA01_JIEKOUDIAOYONGRIZHI WHERE INFNO = '2601' "
                                        "AND RUCAN CONTAINING '清除待冲正记录'");
        if (!right) {
            QCOMPARE(boxes.count(), 1); // nothing offered
            QCOMPARE(rows, 1);
            QCOMPARE(log.rowCount(), 0);
            QVERIFY(TYiBaoJiXianBan::YouWeiChongZhengJieSuan(77));
            // nor can the operation be called around the window
            QString error;
            QVERIFY(!THuNanYB::MenZhen_QingChuDaiChongZheng(usd, "OM-FIRST", "checked", error));
            QCOMPARE(error, usd.NoPermitWarning(10511));
            QCOMPARE(dbQuery("SELECT COUNT(*) FROM G_BA02_A2207A_2601 WHERE OMSGID = 'OM-FIRST'").value(0, 0).toInt(), 1);
            return;
        }
        QCOMPARE(boxes.count(), 2);
        QVERIFY(boxes.lastText().contains(QStringLiteral("核实")));
        QCOMPARE(rows, 0);
        // While the row stands, this check reports bill 77 as blocked, as the branch without the
        // right confirms. Once the row is deleted the bill can be settled again.
        QVERIFY(!TYiBaoJiXianBan::YouWeiChongZhengJieSuan(77));
        QCOMPARE(log.rowCount(), 1);
        QVERIFY(log.value(0, 0).toString().contains(QStringLiteral("收费单号:77")));
        QVERIFY(log.value(0, 0).toString().contains(usd.UserName));
        // The second logged column keeps the platform's refusal, so the entry holds the reason for
        // the clearing beside the bill and the operator.
        QVERIFY(log.value(0, 1).toString().contains(QStringLiteral("原交易不存在")));
        QVERIFY(!listed(w, "OMSGID").contains(QStringLiteral("OM-FIRST")));
        // a row that is gone (or reversed) is not cleared twice
        QString error;
        // The first call names a row that was just deleted, the second one that is reversed
        // already. Both are refused although the operator holds the right; the text compared is
        // that of the second.
        QVERIFY(!THuNanYB::MenZhen_QingChuDaiChongZheng(usd, "OM-FIRST", "checked", error));
        QVERIFY(!THuNanYB::MenZhen_QingChuDaiChongZheng(usd, "OM-DONE", "checked", error));
        QCOMPARE(error, QStringLiteral("该待冲正记录已不存在或已冲正，不能清除!"));
    }
};

QTEST_MAIN(TestYbjkChongZhengWindow)
#include "tst_ybjk_chongzheng_window.moc"
