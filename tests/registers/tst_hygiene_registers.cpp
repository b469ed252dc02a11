// The hygiene registers as the staff use them: the input checks of the batch entry as tables,
// then each window from its action against a fresh database (batch stored, a failed store keeps
// the batch, query of a period, one entry cancelled).
#include "ChaXunFixture.h"
#include "registers/UPiLiangDengJi.h"
#include "registers/UXiaoDuMieJunDengJi.h"
#include "registers/UYiLiaoYongPinHuiSunDengJiFrm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>

class TestHygieneRegisters : public QObject, protected testsupport::ChaXunFixture {
    Q_OBJECT

    qint64 scalar(const QString &sql)
    {
        const fb::DataSet ds = dm->Query(sql);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    static void type(QComboBox *c, const QString &text)
    {
        c->setEditText(text);
    }

    void catalogue()
    {
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED, JSM, KCSL, SCDWDZ) VALUES"
                    " (21, '卫材', '一次性注射器', '5ml', '支', 0.5, FALSE, 'YCXZSQ', 100, '某医疗器械厂')");
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED, JSM, KCSL) VALUES"
                    " (22, '西药', '阿莫西林注射液', '1g', '支', 3, FALSE, 'AMXLZSY', 10)");
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED, JSM, KCSL) VALUES"
                    " (23, '卫材', '医用棉签', '10支', '包', 1, FALSE, 'YYMQ', 50)");
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED, JSM, KCSL) VALUES"
                    " (24, '卫材', '已下架注射针', '7号', '支', 1, TRUE, 'YXJZSZ', 5)");
    }
    // Fills one damaged-supplies entry as the operator would.
    static void fill(TYiLiaoYongPinHuiSunDengJiFrm *w, const QString &search, const QString &qty,
                     const QString &expiry, const QString &damaged)
    {
        w->SouSuo(search);
        QTest::keyClick(w->Edit_3MLJianSuo, Qt::Key_Return);
        w->Edit_HuiSunShuLiang->setText(qty);
        w->Edit_YouXiaoRiQi->setText(expiry);
        w->Edit_HuiSunRiQi->setText(damaged);
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init() { openProgram(); }
    void cleanup() { closeProgram(); }

    void typedDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("a day") << "20210318" << QDate(2021, 3, 18);
        QTest::newRow("blanks around") << " 20210318 " << QDate(2021, 3, 18);
        QTest::newRow("seven digits") << "2021031" << QDate();
        QTest::newRow("31 February") << "20210231" << QDate();
        QTest::newRow("before 1900") << "18991231" << QDate();
        QTest::newRow("after 2100") << "21010101" << QDate();
        QTest::newRow("dashes") << "2021-3-18" << QDate();
        QTest::newRow("wide digits") << QStringLiteral("２０２１０３１８") << QDate();
    }
    void typedDate()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QCOMPARE(DengJiJianCha::RiQi8(typed), date);
    }

    void typedQuantity_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("quantity");
        QTest::newRow("whole") << "12" << 12;
        QTest::newRow("three digits") << "999" << 999;
        QTest::newRow("zero") << "0" << -1;
        QTest::newRow("negative") << "-3" << -1;
        QTest::newRow("text") << "abc" << -1;
        QTest::newRow("decimal") << "1.5" << -1;
        QTest::newRow("four digits") << "1000" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void typedQuantity()
    {
        QFETCH(QString, typed);
        QFETCH(int, quantity);
        QCOMPARE(DengJiJianCha::ShuLiang(typed), quantity);
    }

    void sterilisationRefusals_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("field");
        QTest::newRow("nothing") << "" << "" << "ComboBox_XiaoDuDuiXiang";
        QTest::newRow("object only") << "体温计" << "" << "ComboBox_XiaoDuFangShi";
        QTest::newRow("method only") << "" << "高温" << "ComboBox_XiaoDuDuiXiang";
        QTest::newRow("blanks") << "  " << "  " << "ComboBox_XiaoDuDuiXiang";
    }
    void sterilisationRefusals()
    {
        QFETCH(QString, object);
        QFETCH(QString, method);
        QFETCH(QString, field);
        TMessageBoxRecorder boxes;
        auto *w = open<TXiaoDuMieJunDengJi>("Action_XiaoDuMieJunDengJi", 12020);
        QVERIFY(w);
        type(w->ComboBox_XiaoDuDuiXiang, object);
        type(w->ComboBox_XiaoDuFangShi, method);
        QTest::mouseClick(w->PiLiang->Button_NaRuDengJi, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("必须输入消毒对象和消毒方式才能登记"));
        QWidget *at = field == "ComboBox_XiaoDuDuiXiang" ? static_cast<QWidget *>(w->ComboBox_XiaoDuDuiXiang)
                                                          : w->ComboBox_XiaoDuFangShi;
        QCOMPARE(boxes.balloons.last().control.data(), at);
        QCOMPARE(w->PiLiang->HangShu(), 0);
        w->close();
    }

    // Drugs are never offered; the search ignores letter case and withdrawn items.
    void damagedSuppliesSearch()
    {
        catalogue();
        auto *w = open<TYiLiaoYongPinHuiSunDengJiFrm>("Action_YiLiaoYongPinHuiSunDengJi", 12010);
        QVERIFY(w);
        w->SouSuo(QStringLiteral("zs"));
        QCOMPARE(w->PiPeiShu(), 1); // 注射器 by its search code; the drug and the withdrawn needle are not offered
        QCOMPARE(w->Edit_MC->text(), QStringLiteral("一次性注射器"));
        QCOMPARE(w->Edit_SCDW->text(), QStringLiteral("某医疗器械厂"));
        w->SouSuo(QString());
        QCOMPARE(w->PiPeiShu(), 2);
        w->close();
    }

    void damagedSuppliesRefusals_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<QString>("damaged");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        const QString today = QDate::currentDate().toString("yyyyMMdd");
        const QString noItem = QStringLiteral("请先检索一个毁损品目,再录数量等信息后登记");
        const QString qtyText = QStringLiteral("毁损数量必须是大于0的整数");
        const QString dateText = QStringLiteral("日期输入错误,请输入形如 :20210318格式");
        QTest::newRow("no item found") << "xyz" << "1" << "20300101" << today << noItem << "search";
        QTest::newRow("quantity 0") << "zs" << "0" << "20300101" << today << qtyText << "qty";
        QTest::newRow("quantity negative") << "zs" << "-2" << "20300101" << today << qtyText << "qty";
        QTest::newRow("quantity text") << "zs" << "两" << "20300101" << today << qtyText << "qty";
        QTest::newRow("expiry seven digits") << "zs" << "1" << "2030010" << today << dateText << "expiry";
        QTest::newRow("expiry 31 February") << "zs" << "1" << "20300231" << today << dateText << "expiry";
        QTest::newRow("damage date empty") << "zs" << "1" << "20300101" << "" << dateText << "damaged";
    }
    void damagedSuppliesRefusals()
    {
        QFETCH(QString, search);
        QFETCH(QString, qty);
        QFETCH(QString, expiry);
        QFETCH(QString, damaged);
        QFETCH(QString, text);
        QFETCH(QString, field);
        catalogue();
        dm->Execute("INSERT INTO G_GONGHUOSHANG (GONGHUOSHANGSN, MINGCHENG) VALUES (7, '某供货商')");
        TMessageBoxRecorder boxes;
        auto *w = open<TYiLiaoYongPinHuiSunDengJiFrm>("Action_YiLiaoYongPinHuiSunDengJi", 12010);
        QVERIFY(w);
        fill(w, search, qty, expiry, damaged);
        QTest::mouseClick(w->PiLiang->Button_NaRuDengJi, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), text);
        const QHash<QString, QWidget *> fields = {{"search", w->Edit_3MLJianSuo},
                                                  {"qty", w->Edit_HuiSunShuLiang},
                                                  {"expiry", w->Edit_YouXiaoRiQi},
                                                  {"damaged", w->Edit_HuiSunRiQi}};
        QCOMPARE(boxes.balloons.last().control.data(), fields.value(field));
        QCOMPARE(w->PiLiang->HangShu(), 0);
        w->close();
    }

    void damagedSuppliesBatchStoreQueryCancel()
    {
        catalogue();
        TMessageBoxRecorder boxes;
        {
            // with no supplier to choose, the list says so and nothing is added
            auto *w = open<TYiLiaoYongPinHuiSunDengJiFrm>("Action_YiLiaoYongPinHuiSunDengJi", 12010);
            QCOMPARE(w->ComboBox_GongHuoShang->currentText(), QStringLiteral("(没有可选的供货商)"));
            fill(w, "zs", "2", "20300101", QDate::currentDate().toString("yyyyMMdd"));
            QTest::mouseClick(w->PiLiang->Button_NaRuDengJi, Qt::LeftButton);
            QCOMPARE(boxes.balloons.last().control.data(), static_cast<QWidget *>(w->ComboBox_GongHuoShang));
            QCOMPARE(w->PiLiang->HangShu(), 0);
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        dm->Execute("INSERT INTO G_GONGHUOSHANG (GONGHUOSHANGSN, MINGCHENG) VALUES (7, '某供货商')");
        dm->Execute("INSERT INTO G_GONGHUOSHANG (GONGHUOSHANGSN, MINGCHENG, ISLOCKED) VALUES (8, '停用供货商', TRUE)");
        auto *w = open<TYiLiaoYongPinHuiSunDengJiFrm>("Action_YiLiaoYongPinHuiSunDengJi", 12010);
        QCOMPARE(w->ComboBox_GongHuoShang->count(), 1);
        const QString today = QDate::currentDate().toString("yyyyMMdd");
        fill(w, "zs", "2", "20300101", today);
        w->ComboBox_HuiSunFangShi->setEditText(QStringLiteral("剪切毁型"));
        QTest::mouseClick(w->PiLiang->Button_NaRuDengJi, Qt::LeftButton);
        QCOMPARE(w->PiLiang->HangShu(), 1);
        // quantity, expiry and batch number are emptied for the next item
        QVERIFY(w->Edit_HuiSunShuLiang->text().isEmpty() && w->Edit_YouXiaoRiQi->text().isEmpty());
        // the same item twice in one batch is refused at the name
        fill(w, "zs", "1", "20300101", today);
        QTest::mouseClick(w->PiLiang->Button_NaRuDengJi, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(),
                 QStringLiteral("你选择的毁损品目 < 一次性注射器 > 本批已经有了,不能重复录入.如需要修改,可以剔除重新录入"));
        QCOMPARE(boxes.balloons.last().control.data(), static_cast<QWidget *>(w->Edit_MC));
        fill(w, "mq", "3", "20291231", today);
        QTest::mouseClick(w->PiLiang->Button_NaRuDengJi, Qt::LeftButton);
        QCOMPARE(w->PiLiang->HangShu(), 2);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->PiLiang->Button_DanJuCunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_YLYP_HSDJ WHERE GONGHUOSHANGSN = 7"), 2);
        QCOMPARE(scalar("SELECT HUISUNSHULIANG FROM G_YLYP_HSDJ WHERE MLSN = 21 AND HUISUNFANGSHI = '剪切毁型'"), 2);
        // a later batch may hold the same item again
        fill(w, "zs", "1", "20300101", QDate::currentDate().addDays(-3).toString("yyyyMMdd"));
        QTest::mouseClick(w->PiLiang->Button_NaRuDengJi, Qt::LeftButton);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->PiLiang->Button_DanJuCunPan, Qt::LeftButton);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_YLYP_HSDJ WHERE MLSN = 21"), 2);

        // the query over today, then the last four days, then of one item; cancel one
        w->Tabs->setCurrentIndex(1);
        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(column(w->Page.ShuJu(), "MC"), QStringList({"一次性注射器", "医用棉签"}));
        QCOMPARE(column(w->Page.ShuJu(), "GONGHUOSHANGMINGCHENG"), QStringList({"某供货商", "某供货商"}));
        w->Page.DateEdit_Dt1->setDate(QDate::currentDate().addDays(-3));
        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->Page.ShuJu().rowCount(), 3);
        w->Edit_ZhiDing3ML->SheZhi(23, QStringLiteral("医用棉签"));
        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(column(w->Page.ShuJu(), "MC"), QStringList({"医用棉签"}));
        w->Page.Grid.view->selectRow(0);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_RuKuDanGuanHu, Qt::LeftButton);
        QVERIFY(boxes.boxes.at(boxes.count() - 2).text.contains(QStringLiteral("名称:医用棉签\r\n数量: 3")));
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(w->Page.ShuJu().rowCount(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_YLYP_HSDJ"), 2);
        w->close();
    }

    void sterilisationBatchStoreQueryCancel()
    {
        TMessageBoxRecorder boxes;
        auto *w = open<TXiaoDuMieJunDengJi>("Action_XiaoDuMieJunDengJi", 12020);
        QVERIFY(w);
        // the operators as the list shows them, the locked one left out
        QVERIFY(w->ComboBox_CaoZuoYuan->count() >= 1);
        for (int i = 0; i < w->ComboBox_CaoZuoYuan->count(); ++i)
            QVERIFY(!w->ComboBox_CaoZuoYuan->itemText(i).contains(QStringLiteral("离职者")));
        w->ComboBox_CaoZuoYuan->setCurrentIndex(w->ComboBox_CaoZuoYuan->findData(qint64(2)));
        QCOMPARE(w->ComboBox_CaoZuoYuan->currentText(), QStringLiteral("王医生 (2)  [中医科]"));
        w->DateEdit_CaoZuo->setDate(QDate::currentDate());
        w->TimeEdit_CaoZuo->setTime(QTime(8, 30));
        const QStringList objects = {"手术器械", "体温计", "治疗室"};
        for (const QString &o : objects) {
            type(w->ComboBox_XiaoDuDuiXiang, o);
            type(w->ComboBox_XiaoDuFangShi, QStringLiteral("压力蒸汽灭菌"));
            w->Edit_ChiXuShiJian->setText(QStringLiteral("30分钟"));
            w->Edit_YinZiNongDu->setText(QStringLiteral("75%"));
            QTest::mouseClick(w->PiLiang->Button_NaRuDengJi, Qt::LeftButton);
            // object, method and duration are emptied; the rest stays for the next entry
            QVERIFY(w->ComboBox_XiaoDuDuiXiang->currentText().isEmpty());
            QVERIFY(w->Edit_ChiXuShiJian->text().isEmpty());
            QCOMPARE(w->Edit_YinZiNongDu->text(), QStringLiteral("75%"));
        }
        QCOMPARE(w->PiLiang->HangShu(), 3);
        QCOMPARE(w->PiCi().at(2).CAOZUOSHIJIAN, QDateTime(QDate::currentDate(), QTime(8, 30)));
        // remove the second entry, answering No first
        w->PiLiang->Grid->selectRow(1);
        boxes.queueConfirms({TzqkFunPack::mrNo, TzqkFunPack::mrYes});
        QTest::mouseClick(w->PiLiang->Button_TiChuTiaoMu, Qt::LeftButton);
        QCOMPARE(w->PiLiang->HangShu(), 3);
        QVERIFY(boxes.lastText().contains(QStringLiteral("消毒对象: 体温计")));
        QTest::mouseClick(w->PiLiang->Button_TiChuTiaoMu, Qt::LeftButton);
        QCOMPARE(w->PiLiang->HangShu(), 2);

        // a store that fails keeps the batch for another attempt
        dm->Execute(QStringLiteral("INSERT INTO G_XDMJDJ (MINGXIJILUHAO, CAOZUOSHIJIAN, XIAODUFANGSHI, XIAODUDUIXIANG,"
                                   " R_GUID, R_LASMODIFYTIME) VALUES (%1, CURRENT_TIMESTAMP, 'x', 'x', 'g', CURRENT_TIMESTAMP)")
                        .arg(w->PiCi().at(1).MINGXIJILUHAO));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->PiLiang->Button_DanJuCunPan, Qt::LeftButton);
        QCOMPARE(boxes.boxes.at(boxes.count() - 2).text, QStringLiteral("确认存盘吗?\r\n\r\n本单共  2 条品目"));
        QCOMPARE(boxes.lastText(), QStringLiteral("操作失败!"));
        QCOMPARE(w->PiLiang->HangShu(), 2);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_XDMJDJ"), 1);
        dm->Execute("DELETE FROM G_XDMJDJ");
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->PiLiang->Button_DanJuCunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(w->PiLiang->HangShu(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_XDMJDJ WHERE CAOZUOYUANSN = 2 AND CHIXUSHIJIAN = '30分钟'"), 2);
        // an empty batch stores nothing and asks nothing
        const int before = boxes.count();
        QTest::mouseClick(w->PiLiang->Button_DanJuCunPan, Qt::LeftButton);
        QCOMPARE(boxes.count(), before);

        // the query of today lists both, an entry of yesterday is left out
        dm->Execute("INSERT INTO G_XDMJDJ (MINGXIJILUHAO, CAOZUOSHIJIAN, XIAODUFANGSHI, XIAODUDUIXIANG, R_GUID,"
                    " R_LASMODIFYTIME) VALUES (1, :T, '紫外线消毒器近距离照射', '病房', 'g', CURRENT_TIMESTAMP)",
                    {{"T", at(-1)}});
        w->Tabs->setCurrentIndex(1);
        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->Page.ShuJu().rowCount(), 2);
        QCOMPARE(column(w->Page.ShuJu(), "XIAODUDUIXIANG"), QStringList({"手术器械", "治疗室"}));
        QCOMPARE(column(w->Page.ShuJu(), "CAOZUOYUANMINGCHENG"), QStringList({"王医生", "王医生"}));
        // cancel the first: gone for good
        w->Page.Grid.view->selectRow(0);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_RuKuDanGuanHu, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(w->Page.ShuJu().rowCount(), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_XDMJDJ WHERE XIAODUDUIXIANG = '手术器械'"), 0);
        w->close();
    }
};

QTEST_MAIN(TestHygieneRegisters)
#include "tst_hygiene_registers.moc"
