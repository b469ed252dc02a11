// The proven recipes and common orders window as a doctor meets it: its rules as tables, and
// the three pages opened from the main window -- recipes with their herbs, common order items
// with the kind their category gives, and favourite whole orders.
#include "app/UMainFrm.h"
#include "clinic/UYanFangHeQiTaYiZhuFrm.h"
#include "clinic/UYanFangHeQiTaYiZhuGuiZe.h"
#include "core/UMessageBoxRecorder.h"
#include "core/USouSuoKuang.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule_Launchers.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The fixture opens the application for every test, while the launchers are replaced once for the
// whole run. The replaced choosers read chosenItem and chosenOrder at the moment they are called,
// so a test steers them by setting these fields first.
class TestYanFangWindow : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;
    // A copy of the launcher table from before the choosers were replaced; cleanupTestCase() puts
    // it back.
    TDialogLaunchers saved;
    qint64 chosenItem = -1;  // what the catalogue chooser answers
    qint64 chosenOrder = -1; // what the order chooser answers
    qint64 me = 0;

    // An empty result and NULL both give -999, which no COUNT can return, so a missing row cannot
    // pass for a count of 0.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dbQuery(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    // The first line goes through the menu action as a user would, the second fetches the window
    // by the same name. A window of another type gives null.
    TYanFangHeQiTaYiZhuFrm *open()
    {
        main->Action("Action_YanFangHeChangYongYao")->trigger();
        return qobject_cast<TYanFangHeQiTaYiZhuFrm *>(main->OpenWindow(QStringLiteral("Action_YanFangHeChangYongYao")));
    }
    // Name and unit are copied from the catalogue row, so the item must be in G_3MMX beforehand;
    // otherwise the SELECT yields nothing and no line is inserted. The line number also serves as
    // the position within the group.
    void orderLine(qint64 order, qint64 line, qint64 mlsn, const QString &kind, int dose)
    {
        dbExecute("INSERT INTO G_YIZHU_A2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, DW, FENLEI, YONGLIANG, PINDU, TIANSHU,"
                  " ZUNEIPAIXUHAO, CAOYAOPAOZHI, R_GUID, R_LASTMODIFYTIME)"
                  " SELECT :O, :L, MLSN, MC, DW, :K, :Y, 1, 7, :L, '', FUN_GENUUID_D(), FUN_NOW() FROM G_3MMX WHERE MLSN = :M",
                  {{"O", order}, {"L", line}, {"M", mlsn}, {"K", kind}, {"Y", dose}});
    }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
        saved = dbLaunchers();
        // Stands in for the catalogue dialog: 2 means cancelled and 1 means chosen. The window
        // then reads number, name, specification, unit and category from val1 to val5, so their
        // order matters.
        dbLaunchers().sanDaMuLu = [this](QWidget *, const TmyUserSecurityData *, TzqkParam &ps) {
            if (chosenItem < 0)
                return 2;
            const fb::DataSet ds = dbQuery("SELECT MLSN, MC, GG, DW, LB_3MDLB FROM G_3MMX WHERE MLSN = :M",
                                           {{"M", chosenItem}});
            ps.val1 = TValue(ds.value(0, 0).toLongLong());
            ps.val2 = TValue(ds.value(0, 1).toString());
            ps.val3 = TValue(ds.value(0, 2).toString());
            ps.val4 = TValue(ds.value(0, 3).toString());
            ps.val5 = TValue(ds.value(0, 4).toString());
            return 1;
        };
        // The order chooser hands over the order number alone; the lines of that order are left
        // for the window to fetch.
        dbLaunchers().yiZhu = [this](QWidget *, const TmyUserSecurityData *, qint64, TzqkParam &ps,
                                                        bool) {
            if (chosenOrder < 0)
                return 2;
            ps.val1 = TValue(chosenOrder);
            return 1;
        };
    }
    void cleanupTestCase() { dbLaunchers() = saved; }
    void init()
    {
        openApp();
        // Items 1 and 2 are herbs, 3 is a prepared medicine and 4 a laboratory test, which gives
        // the tests both refused and accepted categories.
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED) VALUES (1, '草药', '当归', '片', 'g', 0.6, FALSE)");
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED) VALUES (2, '草药', '黄芪', '片', 'g', 1.2, FALSE)");
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED) VALUES (3, '成药', '感冒灵', '10袋', '盒', 12, FALSE)");
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED) VALUES (4, '检验', '血常规', '次', '次', 20, FALSE)");
        dbExecute("INSERT INTO G_JCXXB (AAC001, AAC003) VALUES (1, '张三')");
        dbExecute("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN, YIZHUSHIJIAN, SHIFOUDAIBAN, SHOUFEIBIAOZHI,"
                  " SHOUFEIDANJUHAO, R_GUID, R_LASTMODIFYTIME) VALUES (50, 1, 1, FUN_NOW(), FALSE, FALSE, -1, 'g', FUN_NOW())");
        dbExecute("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN, YIZHUSHIJIAN, SHIFOUDAIBAN, SHOUFEIBIAOZHI,"
                  " SHOUFEIDANJUHAO, R_GUID, R_LASTMODIFYTIME) VALUES (51, 1, 1, FUN_NOW(), FALSE, FALSE, -1, 'h', FUN_NOW())");
        // Order 50 consists of two herbs, order 51 of a single medicine that is no herb. The
        // recipe page has to accept the first and refuse the second.
        orderLine(50, 500, 1, QStringLiteral("草药"), 10);
        orderLine(50, 501, 2, QStringLiteral("草药"), 15);
        orderLine(51, 510, 3, QStringLiteral("单药"), 1);
        // The main window is built only after the application is open, as it takes the signed-in
        // user's data.
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
        me = UserSecurityData().UserSN;
        // Both choosers start as cancelled, so a choice made in one test does not carry over into
        // the next.
        chosenItem = chosenOrder = -1;
    }
    // The main window goes first, then whatever was left to deleteLater(), which would otherwise
    // wait for an event loop. Only then is the application closed, so no window outlives it.
    void cleanup()
    {
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    // ---- rules

    void commonItemKind_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("refused");
        QTest::newRow("西药") << "西药" << "单药" << false;
        QTest::newRow("成药") << "成药" << "单药" << false;
        QTest::newRow("检验") << "检验" << "检验" << false;
        QTest::newRow("检查") << "检查" << "检查" << false;
        QTest::newRow("卫材") << "卫材" << "诊疗" << false;
        // Blanks around the category must not change the kind.
        QTest::newRow("诊疗") << " 诊疗 " << "诊疗" << false;
        // A herb still gets a kind; it is the separate refusal that keeps it out, so code that
        // picks an item has to ask for both.
        QTest::newRow("草药") << "草药" << "诊疗" << true;
    }
    void commonItemKind()
    {
        QFETCH(QString, category);
        QFETCH(QString, kind);
        QFETCH(bool, refused);
        QCOMPARE(TYanFangHeQiTaYiZhuGuiZe::YiZhuFenLei(category), kind);
        // An empty text means the category is accepted.
        QCOMPARE(TYanFangHeQiTaYiZhuGuiZe::XuanXiangJuJue(category),
                 refused ? QStringLiteral("不能选择草药作为常用医嘱快捷选择") : QString());
    }

    void commonItemChecks_data()
    {
        // The dose is passed as the text typed, so an empty field has to be handled as well as 0.
        // Each refused row breaks one rule only, which ties its message to that rule.
        QTest::addColumn<qint64>("mlsn");
        QTest::addColumn<QString>("dose");
        QTest::addColumn<QString>("usage");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no item") << qint64(-1) << "2" << "口服" << "请先选择一个品目,再录入用量，用法";
        QTest::newRow("empty dose") << qint64(3) << "" << "口服" << "用量必须大于0！";
        QTest::newRow("zero dose") << qint64(3) << "0" << "口服" << "用量必须大于0！";
        QTest::newRow("blank usage") << qint64(3) << "2" << "  " << "必须输入用法";
        QTest::newRow("complete") << qint64(3) << "2" << "口服" << "";
    }
    void commonItemChecks()
    {
        QFETCH(qint64, mlsn);
        QFETCH(QString, dose);
        QFETCH(QString, usage);
        QFETCH(QString, refusal);
        QCOMPARE(TYanFangHeQiTaYiZhuGuiZe::JianChaChangYongYiZhu(mlsn, dose, usage).xiaoXi, refusal);
    }

    void processingChoices()
    {
        // The 11 choices have the indexes 0 to 10. Index 0 stands for no processing and stores an
        // empty text; 11 is one past the end and must give an empty text too.
        QCOMPARE(TYanFangHeQiTaYiZhuGuiZe::PaoZhiXuanXiang().size(), 11);
        QCOMPARE(TYanFangHeQiTaYiZhuGuiZe::PaoZhiCunChu(0), QString());
        QCOMPARE(TYanFangHeQiTaYiZhuGuiZe::PaoZhiCunChu(2), QStringLiteral("先煎"));
        QCOMPARE(TYanFangHeQiTaYiZhuGuiZe::PaoZhiCunChu(11), QString());
    }

    // ---- the window

    void recipesAndTheirHerbs()
    {
        // The recorder takes the place of the message boxes and has to exist before the window
        // asks anything. Answers are queued ahead of the call that uses them.
        TMessageBoxRecorder boxes;
        // QPointer turns null if the window is deleted, so a stale pointer would not go unnoticed.
        QPointer<TYanFangHeQiTaYiZhuFrm> w = open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("验方和常用医嘱配置管护"));
        QCOMPARE(open(), w.data()); // one instance

        // A name made of a single blank counts as missing.
        boxes.queueInputQuery(TzqkFunPack::mrOk, {QStringLiteral(" "), QString()});
        w->ChuangJianYanFang();
        QCOMPARE(boxes.lastText(), QStringLiteral("必须输入验方的名称"));
        boxes.queueInputQuery(TzqkFunPack::mrOk, {QStringLiteral("四物汤"), QStringLiteral("补益")});
        w->ChuangJianYanFang();
        // SHIFOUZHONGYAO marks the recipes; common order items lie in the same table with the flag
        // off.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A2_B1 WHERE SHIFOUZHONGYAO AND MINGCHENG = '四物汤'"), 1);
        QCOMPARE(w->Edit_YanFang_MingCheng->text(), QStringLiteral("四物汤"));
        const qint64 sn = scalar("SELECT LIUSHUISN FROM G_GERENDINGZHI_A2_B1");

        // the same herb twice: listed once, with the later dose and processing, at the end
        chosenItem = 1;
        // Two answers per herb, in the order of the questions: the dose 6, then index 2 of the
        // processing choices, which is 先煎.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(6));
        boxes.queueInput(TzqkFunPack::mrOk, TValue(2));
        w->JiaYaoPin();
        QCOMPARE(boxes.inputs.at(boxes.inputs.size() - 2).prompt, QStringLiteral("输入药品用量"));
        QCOMPARE(boxes.inputs.last().prompt, QStringLiteral("选择草药炮制"));
        chosenItem = 2;
        // Only a dose is queued, since 0 is refused. 黄芪 is added by the next call, with dose 9 and
        // processing 1.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(0));
        w->JiaYaoPin();
        QCOMPARE(boxes.lastText(), QStringLiteral("必须输入药品用量！"));
        boxes.queueInput(TzqkFunPack::mrOk, TValue(9));
        boxes.queueInput(TzqkFunPack::mrOk, TValue(1));
        w->JiaYaoPin();
        chosenItem = 1;
        boxes.queueInput(TzqkFunPack::mrOk, TValue(12));
        boxes.queueInput(TzqkFunPack::mrOk, TValue(0));
        w->JiaYaoPin();
        const fb::DataSet herbs = dbQuery("SELECT MLSN, YONGLIANG, CAOYAOPAOZHI FROM G_GERENDINGZHI_A2_B2"
                                          " WHERE LIUSHUISN = :N ORDER BY ZUNEIPAIXUHAO",
                                          {{"N", sn}});
        QCOMPARE(herbs.rowCount(), 2);
        // 当归 was entered first but now follows 黄芪: entering it again moved it to the end and
        // replaced dose 6 and 先煎 with 12 and no processing.
        QCOMPARE(herbs.value(1, 0).toLongLong(), 1);
        QCOMPARE(herbs.value(1, 1).toInt(), 12);
        QCOMPARE(herbs.value(1, 2).toString(), QString()); // "(无炮制)" stores nothing
        QCOMPARE(w->Grid_YanFangYaoPin->model()->rowCount(), 2);

        // remove the first herb
        w->Grid_YanFangYaoPin->setCurrentIndex(w->Grid_YanFangYaoPin->model()->index(0, 1));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        w->ShanYaoPin();
        QCOMPARE(boxes.lastText(), QStringLiteral("确认要剔除该草药吗?\r\n草药名: 黄芪"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A2_B2"), 1);

        // an order without herbs changes nothing; one with herbs adds them
        chosenOrder = 51;
        w->FuZhiBingRenChuFang();
        QCOMPARE(boxes.lastText(), QStringLiteral("你选择的医嘱处方不包含草药方剂，无法复制为验方方剂!"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A2_B2"), 1);
        chosenOrder = 50;
        w->FuZhiBingRenChuFang();
        // Order 50 brings 当归 and 黄芪, but the recipe already holds 当归, so the count goes from 1 to
        // 2 and not to 3.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A2_B2"), 2);
        QCOMPARE(w->Grid_YanFangYaoPin->model()->rowCount(), 2);

        // details saved; the search code upper-cased and found whatever the case typed
        w->Edit_YanFang_YongFa->setText(QStringLiteral("水煎服"));
        w->Edit_YanFang_JSM->setText(QStringLiteral("swt"));
        w->YanFangCunPan();
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(dbQuery("SELECT JSM FROM G_GERENDINGZHI_A2_B1").value(0, 0).toString(), QStringLiteral("SWT"));
        // The filter follows the text as it changes, and "sW" matches the beginning of the stored
        // SWT.
        w->Search_YanFang->Edit()->setText(QStringLiteral("sW"));
        QCOMPARE(w->Grid_YanFang->model()->rowCount(), 1);
        w->Search_YanFang->Edit()->setText(QStringLiteral("没有"));
        QCOMPARE(w->Grid_YanFang->model()->rowCount(), 0);
        // The search is emptied first so that the recipe is listed again before its name is
        // cleared and saving is tried.
        w->Search_YanFang->Edit()->clear();
        w->Edit_YanFang_MingCheng->clear();
        // The refused save leaves the stored name alone: the question before deleting still says
        // 四物汤.
        w->YanFangCunPan();
        QCOMPARE(boxes.lastText(), QStringLiteral("必须输入验方的名称"));

        boxes.queueConfirm(TzqkFunPack::mrYes);
        w->ShanChuYanFang();
        QCOMPARE(boxes.lastText(), QStringLiteral("确认要删除该验方吗?\r\n验方名: 四物汤"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A2_B1"), 0);
        w->close();
    }

    void commonOrderItems()
    {
        TMessageBoxRecorder boxes;
        QPointer<TYanFangHeQiTaYiZhuFrm> w = open();
        // Nothing is filled in yet, so item, dose and usage are all missing; the item is asked for
        // first, in a balloon at the button that chooses one.
        w->JiaRuChangYongYiZhu();
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("请先选择一个品目,再录入用量，用法"));
        QCOMPARE(boxes.balloons.last().control.data(), w->Button_XuanXiangMu);

        chosenItem = 1;
        w->XuanXiangMu();
        QCOMPARE(boxes.lastText(), QStringLiteral("不能选择草药作为常用医嘱快捷选择"));
        // A refused herb leaves no trace in the form.
        QVERIFY(w->Edit_MC->text().isEmpty());

        chosenItem = 3;
        w->XuanXiangMu();
        QCOMPARE(w->Edit_MC->text(), QStringLiteral("感冒灵"));
        QCOMPARE(w->Edit_YL->text(), QStringLiteral("0"));
        w->JiaRuChangYongYiZhu();
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("用量必须大于0！"));
        // The field held 0 and ends up as 2, not 02, so typing replaces the starting value.
        QTest::keyClicks(w->Edit_YL, QStringLiteral("x2"));
        QCOMPARE(w->Edit_YL->text(), QStringLiteral("2")); // the letter is not taken
        // The dose is valid now, so the check gets as far as the usage.
        w->JiaRuChangYongYiZhu();
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("必须输入用法"));
        w->Edit_YF->setText(QStringLiteral("口服"));
        w->Edit_FL->setText(QStringLiteral("感冒"));
        w->JiaRuChangYongYiZhu();
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // The category 成药 of item 3 is stored as the kind 单药, and the group typed in Edit_FL goes
        // into DALEI.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A2_B1 WHERE YIZHUFENLEI = '单药' AND DALEI = '感冒'"
                        " AND NOT SHIFOUZHONGYAO"),
                 1);
        // After adding, the item is cleared but the group stays, so several items of one group can
        // be entered in a row.
        QVERIFY(w->Edit_MC->text().isEmpty());
        QCOMPARE(w->Edit_FL->text(), QStringLiteral("感冒"));

        chosenItem = 4;
        w->XuanXiangMu();
        w->Edit_YL->setText(QStringLiteral("1"));
        w->Edit_YF->setText(QStringLiteral("空腹抽血"));
        w->JiaRuChangYongYiZhu();
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GERENDINGZHI_A2_B1 WHERE YIZHUFENLEI = '检验'"), 1);
        QCOMPARE(w->Grid_ChangYongYao->model()->rowCount(), 2);

        boxes.queueConfirm(TzqkFunPack::mrYes);
        // No row is selected by the test: the question names 血常规, so the item added last is the
        // current one.
        w->ShanChuChangYongYiZhu();
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("确认要删除该常用医嘱吗?")));
        QVERIFY(boxes.lastText().contains(QStringLiteral("名称: 血常规")));
        QCOMPARE(w->Grid_ChangYongYao->model()->rowCount(), 1);
        w->close();
    }

    void favouriteWholeOrders()
    {
        TMessageBoxRecorder boxes;
        QPointer<TYanFangHeQiTaYiZhuFrm> w = open();
        chosenOrder = 50;
        // The order is chosen but the name is empty, so nothing may be stored; the grid below
        // counts one row after the second try.
        boxes.queueInputQuery(TzqkFunPack::mrOk, {QString(), QString()});
        w->ShouCangZhengDan();
        QCOMPARE(boxes.lastText(), QStringLiteral("必须输入收藏的整单医嘱名称"));
        boxes.queueInputQuery(TzqkFunPack::mrOk, {QStringLiteral("补气方"), QStringLiteral("中医")});
        w->ShouCangZhengDan();
        QCOMPARE(w->Grid_ZhengDan->model()->rowCount(), 1);
        // The new favourite is current straight away: its name is in the edit field, and the
        // detail grid lists the two lines of order 50.
        QCOMPARE(w->Edit_ZhengDan_MingCheng->text(), QStringLiteral("补气方"));
        QCOMPARE(w->Grid_ZhengDanMingXi->model()->rowCount(), 2);

        // The blanks around the new name are removed on saving, as the stored value below shows.
        w->Edit_ZhengDan_MingCheng->setText(QStringLiteral(" 补气方二 "));
        w->Memo_ZhengDan_BZXX->setPlainText(QStringLiteral("常用"));
        w->ZhengDanCunPan();
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(dbQuery("SELECT MINGCHENG, BZXX FROM G_GERENDINGZHI_A4_B1").value(0, 0).toString(),
                 QStringLiteral("补气方二"));

        boxes.queueConfirm(TzqkFunPack::mrYes);
        w->ShanChuZhengDan();
        // The question uses the changed name, so the list has taken over the saved value without
        // being reopened.
        QCOMPARE(boxes.lastText(), QStringLiteral("确认要删除该收藏的整单医嘱吗?\r\n整单医嘱名: 补气方二"));
        QCOMPARE(w->Grid_ZhengDan->model()->rowCount(), 0);
        w->close();
    }
};

QTEST_MAIN(TestYanFangWindow)
#include "tst_yanfang_window.moc"
