// The catalogue: the list query as the window builds it (range x search on name, search code,
// barcode), the panels' refusals, the barcode decision, the save of item and barcode in one
// transaction guarded on the row read, and the window as its user meets it.
#include "app/UMainFrm.h"
#include "app/UModuleWindows.h"
#include "core/UMessageBoxRecorder.h"
#include "core/USouSuoKuang.h"
#include "data/UF3MLBianJi.h"
#include "data/UMainDataModule.h"
#include "stock/UF3MLGuanLiChaXun.h"
#include "stock/UF3MLGuanLiFrm.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/SignedIn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>

using Dong = _T3MLTiaoMaRec::DongZuo;
// QTest moves column values through QVariant, so both nested types need registering at file scope
// before addColumn and QFETCH name them.
Q_DECLARE_METATYPE(Dong)
Q_DECLARE_METATYPE(TF3MLGuanLiChaXun::FanWei)

class TestCatalogue : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData usd;

    // Writes the rows in plain SQL instead of through the save operation, so a fault in the save
    // cannot spoil the starting data. Unit, price and time stamp are fixed; callers vary what the
    // queries and checks look at.
    void item(qint64 mlsn, const QString &mc, const QString &jsm, bool locked, const QString &code = {},
              const QString &lb = QStringLiteral("西药"))
    {
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, ISLOCKED, DJ_SJ, R_LASTMODIFYTIME) "
                    "VALUES (:M, :LB, :MC, :JSM, '盒', :L, 2.5, TIMESTAMP '2026-01-01 08:00:00')",
                    {{"M", mlsn}, {"LB", lb}, {"MC", mc}, {"JSM", jsm}, {"L", locked}});
        // An item without a code gets no G_3MMX_A2 row at all, so the list query has to keep items
        // that have no barcode row: items 1, 2 and 4 are still expected in the full list.
        if (!code.isEmpty())
            dm->Execute("INSERT INTO G_3MMX_A2 (MLSN, TIAOXINGMA, SHULIANG) VALUES (:M, :C, 1)", {{"M", mlsn}, {"C", code}});
    }
    QList<qint64> ids(const fb::DataSet &ds)
    {
        QList<qint64> out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.value(r, QStringLiteral("MLSN")).toLongLong();
        // Sorting makes the comparison independent of the order the query returns, so the expected
        // lists are written in ascending MLSN.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Gives -999 for no row or a NULL, so a missing value cannot pass for a real 0, such as a
    // count of 0 or an empty quantity.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->Query(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    // Reads the stamp as it stands now. Called right before a save it plays a window that has just
    // loaded the row; a value kept from earlier plays a stale one. The item must exist, as an
    // empty result is not checked.
    QDateTime stamp(qint64 mlsn)
    {
        return dm->Query("SELECT R_LASTMODIFYTIME FROM G_3MMX WHERE MLSN = :M", {{"M", mlsn}}).value(0, 0).toDateTime();
    }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
    }
    // Qt Test runs this before every test function and again before every data row, so each starts
    // from the same five items whatever the last one saved or deleted. The database must be open
    // before the inserts.
    void init()
    {
        openApp();
        // These rights serve the tests that call the save operation directly; the windows below
        // are given UserSecurityData() instead.
        usd = testsupport::withEveryRight();
        usd.UserSN = 1;
        // Items 2 to 5 each carry "abc" in a different place: item 2 in the name in mixed case,
        // item 3 in an upper-case barcode, item 4 in the search code, item 5 in a lower-case
        // barcode that the search is expected to miss. Items 3 and 4 are locked, which the list
        // treats as withdrawn.
        item(1, QStringLiteral("阿莫西林胶囊"), QStringLiteral("AMXLJN"), false);
        item(2, QStringLiteral("Abc维生素"), QStringLiteral("WSS"), false);
        item(3, QStringLiteral("复方甘草片"), QStringLiteral("FFGCP"), true, QStringLiteral("69ABC001"));
        item(4, QStringLiteral("板蓝根颗粒"), QStringLiteral("BLGABCKL"), true);
        item(5, QStringLiteral("百分之50%酒精"), QStringLiteral("JJ"), false, QStringLiteral("abc-lower"));
        // Moves the sequence past the hand-written numbers 1 to 5, so a number drawn from it
        // cannot collide with them. windowMainPath relies on this when it expects the new item
        // above 5.
        dm->Execute("ALTER SEQUENCE SEQ_G_3MMXSN RESTART WITH 100");
    }
    void cleanup()
    {
        // Objects released with deleteLater would otherwise wait for an event loop that is not
        // running here. Sending the events by hand destroys them before closeApp takes away what
        // they may still use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    void listQuery_data()
    {
        QTest::addColumn<TF3MLGuanLiChaXun::FanWei>("fanwei");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint64>>("expected");
        using F = TF3MLGuanLiChaXun::FanWei;
        // Two blanks count as no search text, so the range alone decides.
        QTest::newRow("all, empty") << F::QuanBu << "  " << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("not withdrawn, empty") << F::WeiXiaJia << "" << QList<qint64>{1, 2, 5};
        QTest::newRow("withdrawn, empty") << F::YiXiaJia << "" << QList<qint64>{3, 4};
        // name in any case, search code, barcode in upper case only
        QTest::newRow("all, abc") << F::QuanBu << "abc" << QList<qint64>{2, 3, 4};
        // Range and search must both hold: "abc" finds 2, 3 and 4, the range allows 1, 2 and 5,
        // which leaves 2.
        QTest::newRow("not withdrawn, abc") << F::WeiXiaJia << "abc" << QList<qint64>{2};
        QTest::newRow("withdrawn, abc") << F::YiXiaJia << "abc" << QList<qint64>{3, 4};
        QTest::newRow("name") << F::QuanBu << "甘草" << QList<qint64>{3};
        // Lower-case typing must find the upper-case code AMXLJN.
        QTest::newRow("search code lower") << F::QuanBu << "amx" << QList<qint64>{1};
        QTest::newRow("barcode") << F::QuanBu << "69ABC" << QList<qint64>{3};
        // a typed % matches itself, not everything
        QTest::newRow("percent is literal") << F::QuanBu << "50%" << QList<qint64>{5};
        // Typing nothing but a command word is expected to act like an empty search and give the
        // whole list, unlike the next row, where an ordinary text without a hit gives an empty
        // one.
        QTest::newRow("command words only") << F::QuanBu << "select" << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("no match") << F::QuanBu << "没有此药" << QList<qint64>{};
    }
    void listQuery()
    {
        QFETCH(TF3MLGuanLiChaXun::FanWei, fanwei);
        QFETCH(QString, typed);
        QFETCH(QList<qint64>, expected);
        // LieBiao turns range and typed text into the query and run executes it, so the rows test
        // the real SQL against the database rather than its wording.
        QCOMPARE(ids(TF3MLGuanLiChaXun::run(*dm, TF3MLGuanLiChaXun::LieBiao(fanwei, typed))), expected);
    }

    // An empty field and text mean the panel is accepted; otherwise field names the input at fault
    // and text is the exact message.
    void panelValidation_data()
    {
        QTest::addColumn<bool>("fuWu");
        QTest::addColumn<QString>("mc");
        QTest::addColumn<QString>("dw");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("qty");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("drug ok") << false << "阿莫西林" << "盒" << "6901" << 2 << "" << "";
        QTest::newRow("drug no name") << false << "  " << "盒" << "" << 1 << "MC" << "必须输入品目名称才能保存！";
        QTest::newRow("drug no unit") << false << "阿莫西林" << " " << "" << 1 << "DW" << "必须输入品目单位才能保存！";
        QTest::newRow("barcode without quantity") << false << "阿莫西林" << "盒" << "6901" << 0 << "SAOMA"
                                                  << "项目需要录入每次扫码表示的数量";
        // A blank code counts as no barcode, so quantity 0 passes here while the row above, with
        // code 6901, is refused for the same quantity.
        QTest::newRow("no barcode, no quantity") << false << "阿莫西林" << "盒" << " " << 0 << "" << "";
        // The service panel runs the same checks with its own wording, so the flag must select the
        // message as well.
        QTest::newRow("service no name") << true << "" << "次" << "" << 1 << "MC" << "必须输项目名称才能保存！";
        QTest::newRow("service no unit") << true << "诊查费" << "" << "" << 1 << "DW" << "必须输项目单位才能保存！";
    }
    void panelValidation()
    {
        QFETCH(bool, fuWu);
        QFETCH(QString, mc);
        QFETCH(QString, dw);
        QFETCH(QString, code);
        QFETCH(int, qty);
        QFETCH(QString, field);
        QFETCH(QString, text);
        // The values are matched by position, and name, unit and code are all strings: swapping
        // two would still compile.
        const TF3MLBianJi::JieGuo r = TF3MLBianJi::JiaoYan({fuWu, mc, dw, code, qty});
        QCOMPARE(r.ziDuan, field);
        QCOMPARE(r.wenBen, text);
    }

    void barcodeDecision_data()
    {
        QTest::addColumn<QString>("oldCode");
        QTest::addColumn<int>("oldQty");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("qty");
        QTest::addColumn<Dong>("expected");
        QTest::newRow("new barcode") << "" << 1 << "6901" << 1 << Dong::XieRu;
        // A different code is a write even when the quantity stays the same; the old row need not
        // be removed by a separate action.
        QTest::newRow("changed barcode") << "6901" << 1 << " 6902 " << 1 << Dong::XieRu;
        // A blank text where a code stood means removal, although the quantity of 3 is unchanged.
        QTest::newRow("cleared barcode") << "6901" << 3 << "  " << 3 << Dong::ShanChu;
        QTest::newRow("quantity only") << "6901" << 1 << "6901" << 10 << Dong::XieRu;
        // The leading blank is ignored, so " 6901" equals the stored 6901 and nothing is written.
        QTest::newRow("unchanged") << "6901" << 2 << " 6901" << 2 << Dong::BuBian;
        // Without a code there is no barcode row to hold a quantity, so moving it from 1 to 5
        // changes nothing.
        QTest::newRow("none before, none now, quantity moved") << "" << 1 << "" << 5 << Dong::BuBian;
    }
    void barcodeDecision()
    {
        QFETCH(QString, oldCode);
        QFETCH(int, oldQty);
        QFETCH(QString, code);
        QFETCH(int, qty);
        QFETCH(Dong, expected);
        QCOMPARE(TF3MLBianJi::TiaoMaJueDing(oldCode, oldQty, code, qty).dongzuo, expected);
    }

    // Item and barcode go in together; a barcode write that fails takes the item change back.
    void saveKeepsItemAndBarcodeTogether()
    {
        _T3MLRec rec;
        rec.MLSN = 1;
        rec.LB_3MDLB = QStringLiteral("西药");
        rec.MC = QStringLiteral("阿莫西林胶囊(新)");
        rec.DW = QStringLiteral("盒");
        // The stamp is read again for every save in this test, because a successful save moves it
        // on and a reused value would be refused, as saveGuardedOnTheRowRead shows.
        QVERIFY(dm->SanDaMulu_PinMuCunPan(usd, rec, stamp(1), {Dong::XieRu, QStringLiteral("6901234"), 6}));
        QCOMPARE(scalar("SELECT SHULIANG FROM G_3MMX_A2 WHERE MLSN = 1"), 6);
        // quantity only, then removal
        QVERIFY(dm->SanDaMulu_PinMuCunPan(usd, rec, stamp(1), {Dong::XieRu, QStringLiteral("6901234"), 12}));
        QCOMPARE(scalar("SELECT SHULIANG FROM G_3MMX_A2 WHERE MLSN = 1"), 12);
        QVERIFY(dm->SanDaMulu_PinMuCunPan(usd, rec, stamp(1), {Dong::ShanChu, QString(), 1}));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_3MMX_A2 WHERE MLSN = 1"), 0);
        // a quantity the barcode write refuses: nothing of the save stays
        rec.MC = QStringLiteral("不应保存");
        // The item data and the stamp are valid, so only the barcode quantity of 0 can cause the
        // failure. The name was changed first to make a half-finished save visible: the next check
        // must still find the earlier one.
        QVERIFY(!dm->SanDaMulu_PinMuCunPan(usd, rec, stamp(1), {Dong::XieRu, QStringLiteral("6901234"), 0}));
        QCOMPARE(dm->Query("SELECT MC FROM G_3MMX WHERE MLSN = 1").value(0, 0).toString(), QString("阿莫西林胶囊(新)"));
    }

    // Another workstation saved the item after this one read it: the save fails clearly.
    void saveGuardedOnTheRowRead()
    {
        // Taken once and handed to both saves: the first matches the row and goes through, the
        // second then comes with an outdated stamp.
        const QDateTime read = stamp(2);
        _T3MLRec other;
        other.MLSN = 2;
        other.LB_3MDLB = QStringLiteral("西药");
        other.MC = QStringLiteral("另一台改的");
        other.DW = QStringLiteral("瓶");
        QVERIFY(dm->SanDaMulu_PinMuCunPan(usd, other, read, {}));
        _T3MLRec mine = other;
        mine.MC = QStringLiteral("我改的");
        QVERIFY(!dm->SanDaMulu_PinMuCunPan(usd, mine, read, {}));
        QCOMPARE(dm->LastErrorText(), QStringLiteral("这个品目已被其他工作站修改,请刷新列表后重新修改!"));
        QCOMPARE(dm->Query("SELECT MC FROM G_3MMX WHERE MLSN = 2").value(0, 0).toString(), QString("另一台改的"));
        // a system item is refused by the operation too
        dm->Execute("UPDATE G_3MMX SET SHIFOUXITONGGUANLI = TRUE WHERE MLSN = 2");
        // The stamp is read after the update, so the row guard is satisfied and the refusal must
        // come from the system flag.
        QVERIFY(!dm->SanDaMulu_PinMuCunPan(usd, mine, stamp(2), {}));
        // The message quotes the name stored in the database, not the one the caller tried to
        // save.
        QCOMPARE(dm->LastErrorText(), QStringLiteral("<另一台改的> 是系统内置管理项目,不允许修改!"));
    }

    // The window from the main window's action: a new item with a duplicate barcode (warned,
    // then saved), a refused empty name, a service item, a failed save that keeps the panel.
    void windowMainPath()
    {
        TMainFrm main(UserSecurityData());
        TMessageBoxRecorder boxes;
        bool opened = false;
        // Must be set up before the action is triggered, since trigger does not return until the
        // dialog closes. The opened flag proves the lambda ran; without it a window that never
        // appeared would go unnoticed.
        testsupport::DialogAnswer<TF3MLGuanLiFrm> window([&](TF3MLGuanLiFrm *w) {
            opened = true;
            QCOMPARE(w->windowTitle(), QStringLiteral("三大目录数据管护"));
            QCOMPARE(w->m_list.model->rowCount(), 5);
            QVERIFY(w->Button_KeLong->isEnabled()); // the insurance pickers are installed
            w->reject();
        });
        main.Action("Action_SanDaMuLuGuanHu")->trigger();
        QVERIFY(opened);

        // This second window is shown without a modal loop, so the test keeps control and can
        // click through it step by step.
        TF3MLGuanLiFrm w(nullptr, UserSecurityData());
        w.show();
        QTest::mouseClick(w.Button_TianJiaYaoPin, Qt::LeftButton);
        QVERIFY(w.MultiView_DrugItem->isVisible());
        QTest::mouseClick(w.Button_YaoPinCunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("必须输入品目名称才能保存！"));
        w.Edit_MC->setText(QStringLiteral("布洛芬"));
        // setText does not emit textEdited, which Qt reserves for user input, so the signal is
        // sent by hand.
        emit w.Edit_MC->textEdited(w.Edit_MC->text()); // as typed: the search code follows
        QCOMPARE(w.Edit_JSM->text(), QStringLiteral("BLF"));
        w.Edit_DW->setText(QStringLiteral("盒"));
        w.SpinBox_SJ->setValue(12.345);
        // Item 5 already holds this code, which brings up the duplicate warning.
        w.Edit_TiaoMa->setText(QStringLiteral("abc-lower"));
        w.SpinBox_SaoMa->setValue(2);
        // The answer has to be queued before the click, because the question is asked while the
        // click is being handled.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w.Button_YaoPinCunPan, Qt::LeftButton);
        // Searches all recorded texts, since other messages may follow the warning.
        QVERIFY(boxes.texts().join('|').contains(QStringLiteral("输入的条码有重复!")));
        const qint64 mlsn = scalar("SELECT MLSN FROM G_3MMX WHERE MC = '布洛芬'");
        // If the save failed, scalar gave -999, and the recorded messages are printed to show why.
        QVERIFY2(mlsn > 5, qPrintable(boxes.texts().join('|')));
        // Compared as a decimal, so the third decimal place has to survive the way from the spin
        // box to the table exactly.
        QCOMPARE(dm->Query("SELECT DJ_SJ FROM G_3MMX WHERE MLSN = :M", {{"M", mlsn}}).tvalue(0, "DJ_SJ").asDecimal(),
                 Decimal::of("12.345"));
        QCOMPARE(scalar("SELECT SHULIANG FROM G_3MMX_A2 WHERE MLSN = :M", {{"M", mlsn}}), 2);
        QVERIFY(!w.MultiView_DrugItem->isVisible());

        // a service item
        QTest::mouseClick(w.Button_TianJiaFuWu, Qt::LeftButton);
        QCOMPARE(w.ComboBox_FwDaLeiBie->currentText(), QStringLiteral("诊疗"));
        w.Edit_FwMC->setText(QStringLiteral("针灸"));
        w.Edit_FwDW->setText(QStringLiteral("次"));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w.Button_FwCunPan, Qt::LeftButton);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_3MMX WHERE MC = '针灸' AND LB_3MDLB = '诊疗'"), 1);

        // edited here while changed elsewhere: refused, the panel and the typing stay
        w.SouSuo->Edit()->setText(QStringLiteral("布洛芬"));
        // The search narrows the list to the item just saved, so row 0 is that item.
        w.ShuaXin();
        w.m_list.view->selectRow(0);
        QTest::mouseClick(w.Button_XiuGai, Qt::LeftButton);
        QCOMPARE(w.YaoPinMLSN(), mlsn);
        QCOMPARE(w.Edit_TiaoMa->text(), QStringLiteral("abc-lower"));
        // Runs after the panel has loaded the item, so the stamp it holds is now out of date, just
        // as after a save on another workstation.
        dm->Execute("UPDATE G_3MMX SET BZXX = 'x', R_LASTMODIFYTIME = TIMESTAMP '2026-02-02 08:00:00' WHERE MLSN = :M",
                    {{"M", mlsn}});
        w.Edit_MC->setText(QStringLiteral("布洛芬缓释胶囊"));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w.Button_YaoPinCunPan, Qt::LeftButton);
        QVERIFY(boxes.lastText().contains(QStringLiteral("这个品目已被其他工作站修改")));
        QVERIFY(w.MultiView_DrugItem->isVisible());
        QCOMPARE(w.Edit_MC->text(), QStringLiteral("布洛芬缓释胶囊"));
    }

    // Deleting: an item with a barcode cannot go; without it, a never-used item can.
    void windowDelete()
    {
        TMessageBoxRecorder boxes;
        TF3MLGuanLiFrm w(nullptr, UserSecurityData());
        // Matches item 3 alone, the one set up with an upper-case barcode row.
        w.SouSuo->Edit()->setText(QStringLiteral("甘草"));
        w.ShuaXin();
        w.m_list.view->selectRow(0);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w.Button_ShanChu, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作失败!"));
        // Removed behind the window's back. No row is selected again, so the second click works on
        // the selection left from the first.
        dm->Execute("DELETE FROM G_3MMX_A2 WHERE MLSN = 3");
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w.Button_ShanChu, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_3MMX WHERE MLSN = 3"), 0);
    }
};

QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
