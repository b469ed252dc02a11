// The hygiene registers as the staff use them: the input checks of the batch entry as tables,
// then each window from its action against a fresh database (batch stored, a failed store keeps
// the batch, query of a period, one entry cancelled).
#include "ChaXunFixture.h"
#include "data/UMainDataModule.h"
#include "printing/UFRDataModule.h"
#include "registers/UChangDiWenShiDuJainCe.h"
#include "registers/UPiLiangDengJi.h"
#include "registers/UYiXueZhengMingWenShuGuanLiFrm.h"
#include "registers/UXiaoDuMieJunDengJi.h"
#include "registers/UYiLiaoYongPinHuiSunDengJiFrm.h"
#include "tests/support/PrintCapture.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>

// Drives the register windows through their own buttons and then reads the tables back with SQL,
// so a test sees both what the operator sees and what was stored. Qt Test calls init() and
// cleanup() around each test function and each row of a data table, so rows share no stored
// entries. Windows come from open<>() with an action name and a number. Message boxes go to a
// TMessageBoxRecorder, whose answers must be queued before the click that raises the question.
// Balloons, which point at an input field, are recorded apart from boxes.
class TestHygieneRegisters : public QObject, protected testsupport::ChaXunFixture {
    Q_OBJECT

    qint64 scalar(const QString &sql)
    {
        // Reads the first column of the first row only. No row and a NULL both give -999, which no
        // count can be, so a missing entry fails a comparison instead of passing as 0.
        const fb::DataSet ds = dm->Query(sql);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    static void type(QComboBox *c, const QString &text)
    {
        // Replaces the text of the edit line without choosing a list entry. Qt ignores the call on
        // a combo box that is not editable.
        c->setEditText(text);
    }

    // Four items laid out so that each filter of the search has something to reject: 21 and 23 may
    // be offered, 22 has another category and 24 is locked. Must run before a test searches, since
    // the tests start without these items.
    void catalogue()
    {
        // The search code YCXZSQ contains ZS, which the tests look for as "zs". This is the one
        // item given SCDWDZ, the text the search test expects in Edit_SCDW.
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED, JSM, KCSL, SCDWDZ) VALUES"
                    " (21, '卫材', '一次性注射器', '5ml', '支', 0.5, FALSE, 'YCXZSQ', 100, '某医疗器械厂')");
        // AMXLZSY contains ZS too, so only the category can keep this item out of the matches.
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED, JSM, KCSL) VALUES"
                    " (22, '西药', '阿莫西林注射液', '1g', '支', 3, FALSE, 'AMXLZSY', 10)");
        // YYMQ lacks ZS but contains MQ, so "mq" finds this item and "zs" does not.
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED, JSM, KCSL) VALUES"
                    " (23, '卫材', '医用棉签', '10支', '包', 1, FALSE, 'YYMQ', 50)");
        // Has the right category and ZS in its code YXJZSZ, so only ISLOCKED keeps it out.
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED, JSM, KCSL) VALUES"
                    " (24, '卫材', '已下架注射针', '7号', '支', 1, TRUE, 'YXJZSZ', 5)");
    }
    // Fills one damaged-supplies entry as the operator would.
    static void fill(TYiLiaoYongPinHuiSunDengJiFrm *w, const QString &search, const QString &qty,
                     const QString &expiry, const QString &damaged)
    {
        // The item is searched and confirmed with Return first, then the three fields are set.
        // setText() passes by any validator on a field, so even a text such as "两" reaches the
        // check behind the entry button. Supplier, method and the remaining fields stay as the
        // window has them.
        w->SouSuo(search);
        QTest::keyClick(w->Edit_3MLJianSuo, Qt::Key_Return);
        w->Edit_HuiSunShuLiang->setText(qty);
        w->Edit_YouXiaoRiQi->setText(expiry);
        w->Edit_HuiSunRiQi->setText(damaged);
    }

private slots:
    // Runs once for the whole class, ahead of the first init().
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init() { openProgram(); }
    // Qt Test calls this even when a check has failed and left the test early, so a window whose
    // close() was skipped does not stop the clean-up.
    void cleanup() { closeProgram(); }

    // An accepted text is eight plain digits naming a real day from 1900 to 2100, with blanks
    // around it ignored. A null QDate as the expected value stands for a refusal.
    void typedDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("a day") << "20210318" << QDate(2021, 3, 18);
        QTest::newRow("blanks around") << " 20210318 " << QDate(2021, 3, 18);
        QTest::newRow("seven digits") << "2021031" << QDate();
        // Eight digits in the right form, but no such day: counting digits is not enough.
        QTest::newRow("31 February") << "20210231" << QDate();
        // The last day before the range; the next row is the first day after it, so a limit that
        // slips by one day outwards is noticed.
        QTest::newRow("before 1900") << "18991231" << QDate();
        QTest::newRow("after 2100") << "21010101" << QDate();
        QTest::newRow("dashes") << "2021-3-18" << QDate();
        // Full-width digits count as digits for QChar::isDigit(), so a check built on that alone
        // would let them through. Only ASCII digits may pass.
        QTest::newRow("wide digits") << QStringLiteral("２０２１０３１８") << QDate();
    }
    void typedDate()
    {
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        // Two null dates compare equal, so this one line covers accepted and refused texts alike.
        QCOMPARE(DengJiJianCha::RiQi8(typed), date);
    }

    // Whole numbers from 1 to 999 are accepted. Every refused text gives -1, which can't be
    // mistaken for a quantity.
    void typedQuantity_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("quantity");
        QTest::newRow("whole") << "12" << 12;
        QTest::newRow("three digits") << "999" << 999;
        // Zero is a readable number but no quantity, so it yields -1 and not 0.
        QTest::newRow("zero") << "0" << -1;
        QTest::newRow("negative") << "-3" << -1;
        QTest::newRow("text") << "abc" << -1;
        QTest::newRow("decimal") << "1.5" << -1;
        // One above the largest accepted value, 999. The limit is three digits.
        QTest::newRow("four digits") << "1000" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void typedQuantity()
    {
        QFETCH(QString, typed);
        QFETCH(int, quantity);
        QCOMPARE(DengJiJianCha::ShuLiang(typed), quantity);
    }

    // The object is checked before the method: with both missing, the balloon belongs at the
    // object. Texts made of blanks count as missing.
    void sterilisationRefusals_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("field");
        QTest::newRow("nothing") << "" << "" << "ComboBox_XiaoDuDuiXiang";
        // The only row that gets past the object, and so the only one whose balloon points at the
        // method.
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
        // The wording is the same in every row, so the control compared below is what tells the
        // two refusals apart.
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("必须输入消毒对象和消毒方式才能登记"));
        // The cast gives both branches the type QWidget *, which QCOMPARE needs to match the
        // recorded control.
        QWidget *at = field == "ComboBox_XiaoDuDuiXiang" ? static_cast<QWidget *>(w->ComboBox_XiaoDuDuiXiang)
                                                          : w->ComboBox_XiaoDuFangShi;
        QCOMPARE(boxes.balloons.last().control.data(), at);
        // A refused entry must leave the batch list empty, not add a half-filled row.
        QCOMPARE(w->PiLiang->HangShu(), 0);
        w->close();
    }

    // The registers preset their dates from the database server's clock, not the workstation's.
    void datesStartAtTheServersClock()
    {
        // A day far from the workstation's own date, so a window that used the local clock would
        // show something else and fail.
        const QDateTime server(QDate(2031, 7, 9), QTime(10, 20));
        // Replaces the stored procedure with one that returns a fixed timestamp, the same moment
        // as the variable above.
        dm->FDConnection_MainFireBird().executeImmediate(
            "CREATE OR ALTER PROCEDURE PROCE03 RETURNS (DBDATETIME TIMESTAMP) AS BEGIN "
            "DBDATETIME = TIMESTAMP '2031-07-09 10:20:00'; END");
        // statements prepared before the change keep the old procedure: connect anew
        dm->Disconnect();
        // Same parameters, so this is the same database with the changed procedure in it.
        dm->Connect(db->params());
        auto *s = open<TXiaoDuMieJunDengJi>("Action_XiaoDuMieJunDengJi", 12020);
        QVERIFY(s);
        QCOMPARE(s->DateEdit_CaoZuo->date(), server.date());
        // Compared to the minute only; seconds are left out of the check.
        QCOMPARE(s->TimeEdit_CaoZuo->time().toString("HH:mm"), QStringLiteral("10:20"));
        s->close();
        auto *d = open<TYiLiaoYongPinHuiSunDengJiFrm>("Action_YiLiaoYongPinHuiSunDengJi", 12010);
        QVERIFY(d);
        // This date is a plain text field, preset in the eight-digit form that RiQi8 accepts.
        QCOMPARE(d->Edit_HuiSunRiQi->text(), QStringLiteral("20310709"));
        d->close();
        auto *t = open<TChangDiWenShiDuJainCe>("Action_ChangDiWenShiDuJianCeDengJi", 12060);
        QVERIFY(t);
        QCOMPARE(t->DateEdit_JianCe->date(), server.date());
        t->close();
    }

    // Drugs are never offered; the search ignores letter case and withdrawn items.
    void damagedSuppliesSearch()
    {
        // The items must be in the table before the window searches it.
        catalogue();
        auto *w = open<TYiLiaoYongPinHuiSunDengJiFrm>("Action_YiLiaoYongPinHuiSunDengJi", 12010);
        QVERIFY(w);
        // Lower case on purpose: "zs" occurs in three of the stored upper-case codes, YCXZSQ,
        // AMXLZSY and YXJZSZ, and the category and the lock leave one.
        w->SouSuo(QStringLiteral("zs"));
        QCOMPARE(w->PiPeiShu(), 1); // 注射器 by its search code; the drug and the withdrawn needle are not offered
        // The match fills the item fields as soon as the search is done; no Return is pressed
        // here.
        QCOMPARE(w->Edit_MC->text(), QStringLiteral("一次性注射器"));
        QCOMPARE(w->Edit_SCDW->text(), QStringLiteral("某医疗器械厂"));
        // An empty search is no error: it offers every permitted item, here 21 and 23.
        w->SouSuo(QString());
        QCOMPARE(w->PiPeiShu(), 2);
        w->close();
    }

    // Each row spoils one input and keeps the others valid, so the balloon can only come from the
    // check the row is named after. The last column is a short name for the field the balloon must
    // point at.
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
        // "xyz" occurs in no code or name of the catalogue, so the entry has no item although
        // quantity and dates are good.
        QTest::newRow("no item found") << "xyz" << "1" << "20300101" << today << noItem << "search";
        QTest::newRow("quantity 0") << "zs" << "0" << "20300101" << today << qtyText << "qty";
        QTest::newRow("quantity negative") << "zs" << "-2" << "20300101" << today << qtyText << "qty";
        QTest::newRow("quantity text") << "zs" << "两" << "20300101" << today << qtyText << "qty";
        QTest::newRow("expiry seven digits") << "zs" << "1" << "2030010" << today << dateText << "expiry";
        QTest::newRow("expiry 31 February") << "zs" << "1" << "20300231" << today << dateText << "expiry";
        // The window presets this date, but fill() overwrites it with the empty text, so the entry
        // check does meet an empty field.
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
        // A supplier must exist before the window opens. Without one the entry is refused at the
        // supplier box, as the batch test shows, and these rows could not count on their own
        // refusal.
        dm->Execute("INSERT INTO G_GONGHUOSHANG (GONGHUOSHANGSN, MINGCHENG) VALUES (7, '某供货商')");
        TMessageBoxRecorder boxes;
        auto *w = open<TYiLiaoYongPinHuiSunDengJiFrm>("Action_YiLiaoYongPinHuiSunDengJi", 12010);
        QVERIFY(w);
        fill(w, search, qty, expiry, damaged);
        QTest::mouseClick(w->PiLiang->Button_NaRuDengJi, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), text);
        // The data table is built before any window exists, so it holds names, which are turned
        // into widgets here. An unknown name gives a null pointer and fails the comparison.
        const QHash<QString, QWidget *> fields = {{"search", w->Edit_3MLJianSuo},
                                                  {"qty", w->Edit_HuiSunShuLiang},
                                                  {"expiry", w->Edit_YouXiaoRiQi},
                                                  {"damaged", w->Edit_HuiSunRiQi}};
        QCOMPARE(boxes.balloons.last().control.data(), fields.value(field));
        QCOMPARE(w->PiLiang->HangShu(), 0);
        w->close();
    }

    // One long path in which each stage needs the rows left by the one before: refusal without a
    // supplier, a batch of two items, a second batch dated back, the queries over both, then one
    // cancellation.
    void damagedSuppliesBatchStoreQueryCancel()
    {
        catalogue();
        TMessageBoxRecorder boxes;
        {
            // with no supplier to choose, the list says so and nothing is added
            auto *w = open<TYiLiaoYongPinHuiSunDengJiFrm>("Action_YiLiaoYongPinHuiSunDengJi", 12010);
            // The placeholder is shown in the same box as real suppliers, but it must not be
            // accepted as one.
            QCOMPARE(w->ComboBox_GongHuoShang->currentText(), QStringLiteral("(没有可选的供货商)"));
            fill(w, "zs", "2", "20300101", QDate::currentDate().toString("yyyyMMdd"));
            QTest::mouseClick(w->PiLiang->Button_NaRuDengJi, Qt::LeftButton);
            QCOMPARE(boxes.balloons.last().control.data(), static_cast<QWidget *>(w->ComboBox_GongHuoShang));
            QCOMPARE(w->PiLiang->HangShu(), 0);
            w->close();
            // Objects released with deleteLater() wait for the event loop. Delivering those events
            // here lets a window closed that way disappear before the same action opens it again
            // below.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        dm->Execute("INSERT INTO G_GONGHUOSHANG (GONGHUOSHANGSN, MINGCHENG) VALUES (7, '某供货商')");
        dm->Execute("INSERT INTO G_GONGHUOSHANG (GONGHUOSHANGSN, MINGCHENG, ISLOCKED) VALUES (8, '停用供货商', TRUE)");
        auto *w = open<TYiLiaoYongPinHuiSunDengJiFrm>("Action_YiLiaoYongPinHuiSunDengJi", 12010);
        // The locked supplier 8 is left out and the placeholder is gone, which leaves supplier 7
        // alone.
        QCOMPARE(w->ComboBox_GongHuoShang->count(), 1);
        const QString today = QDate::currentDate().toString("yyyyMMdd");
        fill(w, "zs", "2", "20300101", today);
        // fill() does not touch the method, so it is set separately; the stored row is looked up
        // by this text further down.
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
        // The refusal points at the name of the item and not at the search box, although the
        // quantity and dates are valid.
        QCOMPARE(boxes.balloons.last().control.data(), static_cast<QWidget *>(w->Edit_MC));
        // "mq" matches YYMQ, item 23, so the batch gets a second, different item.
        fill(w, "mq", "3", "20291231", today);
        QTest::mouseClick(w->PiLiang->Button_NaRuDengJi, Qt::LeftButton);
        QCOMPARE(w->PiLiang->HangShu(), 2);
        // The question is answered while the click is still being handled, so the answer has to be
        // waiting beforehand.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->PiLiang->Button_DanJuCunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_YLYP_HSDJ WHERE GONGHUOSHANGSN = 7"), 2);
        // Finds the row by item and method together: a method that was not stored would give -999
        // instead of the quantity 2.
        QCOMPARE(scalar("SELECT HUISUNSHULIANG FROM G_YLYP_HSDJ WHERE MLSN = 21 AND HUISUNFANGSHI = '剪切毁型'"), 2);
        // a later batch may hold the same item again
        fill(w, "zs", "1", "20300101", QDate::currentDate().addDays(-3).toString("yyyyMMdd"));
        // This entry is damaged three days ago, which lets the period queries below tell it from
        // the first batch.
        QTest::mouseClick(w->PiLiang->Button_NaRuDengJi, Qt::LeftButton);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->PiLiang->Button_DanJuCunPan, Qt::LeftButton);
        // Item 21 now has two rows, one from each batch. The ban on duplicates covers the current
        // batch only.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_YLYP_HSDJ WHERE MLSN = 21"), 2);

        // the query over today, then the last four days, then of one item; cancel one
        w->Tabs->setCurrentIndex(1);
        // The preset period is today alone, so the entry dated three days back must not be listed.
        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(column(w->Page.ShuJu(), "MC"), QStringList({"一次性注射器", "医用棉签"}));
        QCOMPARE(column(w->Page.ShuJu(), "GONGHUOSHANGMINGCHENG"), QStringList({"某供货商", "某供货商"}));
        // Moves the start to the very day of the older entry. The first day belongs to the period,
        // hence three rows.
        w->Page.DateEdit_Dt1->setDate(QDate::currentDate().addDays(-3));
        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->Page.ShuJu().rowCount(), 3);
        // Narrows the query to catalogue number 23 within the same period.
        w->Edit_ZhiDing3ML->SheZhi(23, QStringLiteral("医用棉签"));
        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(column(w->Page.ShuJu(), "MC"), QStringList({"医用棉签"}));
        // The cancel button works on the selected row, so a row has to be selected first.
        w->Page.Grid.view->selectRow(0);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_RuKuDanGuanHu, Qt::LeftButton);
        // The last box holds the result, so the question is the one before it, at count() - 2.
        QVERIFY(boxes.boxes.at(boxes.count() - 2).text.contains(QStringLiteral("名称:医用棉签\r\n数量: 3")));
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // The list is refreshed with the item filter still set, so it is empty, while the two rows
        // of item 21 remain in the table.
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
        // The list entries carry the staff number as qint64. Were it not found, findData() would
        // return -1, nothing would be selected and the text check below would fail.
        w->ComboBox_CaoZuoYuan->setCurrentIndex(w->ComboBox_CaoZuoYuan->findData(qint64(2)));
        QCOMPARE(w->ComboBox_CaoZuoYuan->currentText(), QStringLiteral("王医生 (2)  [中医科]"));
        w->DateEdit_CaoZuo->setDate(QDate::currentDate());
        // Set once ahead of the loop, together with date and operator; the checks after the loop
        // depend on these surviving each entry.
        w->TimeEdit_CaoZuo->setTime(QTime(8, 30));
        const QStringList objects = {"手术器械", "体温计", "治疗室"};
        // Three entries, so that removing the middle one shows that the right row goes and its
        // neighbours stay.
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
        // The third entry still has the date and time chosen before the first, joined into one
        // value.
        QCOMPARE(w->PiCi().at(2).CAOZUOSHIJIAN, QDateTime(QDate::currentDate(), QTime(8, 30)));
        // remove the second entry, answering No first
        w->PiLiang->Grid->selectRow(1);
        // One answer is used up per click: the first click gets No and must leave all three
        // entries, the second gets Yes.
        boxes.queueConfirms({TzqkFunPack::mrNo, TzqkFunPack::mrYes});
        QTest::mouseClick(w->PiLiang->Button_TiChuTiaoMu, Qt::LeftButton);
        QCOMPARE(w->PiLiang->HangShu(), 3);
        // Row 1 counts from zero, so the question must name the second object entered.
        QVERIFY(boxes.lastText().contains(QStringLiteral("消毒对象: 体温计")));
        QTest::mouseClick(w->PiLiang->Button_TiChuTiaoMu, Qt::LeftButton);
        QCOMPARE(w->PiLiang->HangShu(), 2);

        // a store that fails keeps the batch for another attempt
        dm->Execute(QStringLiteral("INSERT INTO G_XDMJDJ (MINGXIJILUHAO, CAOZUOSHIJIAN, XIAODUFANGSHI, XIAODUDUIXIANG,"
                                   " R_GUID, R_LASMODIFYTIME) VALUES (%1, CURRENT_TIMESTAMP, 'x', 'x', 'g', CURRENT_TIMESTAMP)")
                        .arg(w->PiCi().at(1).MINGXIJILUHAO));
        // The row just planted carries the record number of the batch's second entry, now 治疗室, so
        // storing the batch runs into a number already taken.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->PiLiang->Button_DanJuCunPan, Qt::LeftButton);
        QCOMPARE(boxes.boxes.at(boxes.count() - 2).text, QStringLiteral("确认存盘吗?\r\n\r\n本单共  2 条品目"));
        QCOMPARE(boxes.lastText(), QStringLiteral("操作失败!"));
        QCOMPARE(w->PiLiang->HangShu(), 2);
        // Only the planted row is there: the first entry of the batch, whose number was free, was
        // not left behind. The batch is stored whole or not at all.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_XDMJDJ"), 1);
        // Frees the record number again, so the same batch can be stored without being retyped.
        dm->Execute("DELETE FROM G_XDMJDJ");
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->PiLiang->Button_DanJuCunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(w->PiLiang->HangShu(), 0);
        // Operator and duration are part of the condition, so both rows must have kept them
        // through the failed attempt.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_XDMJDJ WHERE CAOZUOYUANSN = 2 AND CHIXUSHIJIAN = '30分钟'"), 2);
        // an empty batch stores nothing and asks nothing
        const int before = boxes.count();
        // No answer is queued, and the unchanged number of boxes shows that neither a question nor
        // a result appeared.
        QTest::mouseClick(w->PiLiang->Button_DanJuCunPan, Qt::LeftButton);
        QCOMPARE(boxes.count(), before);

        // the query of today lists both, an entry of yesterday is left out
        dm->Execute("INSERT INTO G_XDMJDJ (MINGXIJILUHAO, CAOZUOSHIJIAN, XIAODUFANGSHI, XIAODUDUIXIANG, R_GUID,"
                    " R_LASMODIFYTIME) VALUES (1, :T, '紫外线消毒器近距离照射', '病房', 'g', CURRENT_TIMESTAMP)",
                    {{"T", at(-1)}});
        w->Tabs->setCurrentIndex(1);
        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->Page.ShuJu().rowCount(), 2);
        // The removed 体温计 does not turn up, and the two others come in the order they were
        // entered.
        QCOMPARE(column(w->Page.ShuJu(), "XIAODUDUIXIANG"), QStringList({"手术器械", "治疗室"}));
        QCOMPARE(column(w->Page.ShuJu(), "CAOZUOYUANMINGCHENG"), QStringList({"王医生", "王医生"}));
        // cancel the first: gone for good
        w->Page.Grid.view->selectRow(0);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_RuKuDanGuanHu, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(w->Page.ShuJu().rowCount(), 1);
        // Cancelling here deletes the row, unlike the room checks below, where a revoked check
        // stays in the table.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_XDMJDJ WHERE XIAODUDUIXIANG = '手术器械'"), 0);
        w->close();
    }
    // ---- room temperature and humidity

    void readings_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("minusAllowed");
        QTest::addColumn<QString>("value"); // empty: no reading
        QTest::addColumn<bool>("wrong");
        // An empty field gives no value and is not an error; whether the reading is required is
        // decided by the window, not here.
        QTest::newRow("empty") << "" << true << "" << false;
        QTest::newRow("whole") << "22" << true << "22" << false;
        QTest::newRow("one decimal") << "22.5" << true << "22.5" << false;
        QTest::newRow("two points") << "2.2.5" << true << "" << true;
        QTest::newRow("minus temperature") << "-3.5" << true << "-3.5" << false;
        // The same form with a minus is a reading when minusAllowed is true and wrong when it is
        // false.
        QTest::newRow("minus humidity") << "-3" << false << "" << true;
        QTest::newRow("point alone") << "." << false << "" << true;
    }
    void readings()
    {
        QFETCH(QString, typed);
        QFETCH(bool, minusAllowed);
        QFETCH(QString, value);
        QFETCH(bool, wrong);
        bool err = false;
        // The error flag comes back through the pointer, since an empty optional alone cannot tell
        // "nothing typed" from "not a number".
        const std::optional<Decimal> d = TChangDiWenShiDuJainCe::DuShu(typed, minusAllowed, &err);
        QCOMPARE(err, wrong);
        QCOMPARE(d.has_value(), !value.isEmpty());
        if (d)
            QCOMPARE(*d, Decimal::of(value.toLatin1().constData()));
    }

    // The checks run in the order place, morning temperature, morning humidity. Each row fails at
    // one of them with the rest in order.
    void roomCheckRefusals_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("temp");
        QTest::addColumn<QString>("humidity");
        QTest::addColumn<QString>("text");
        QTest::newRow("no place") << "" << "20" << "50" << "必须录入监测场地!";
        QTest::newRow("no morning temperature") << "常温区" << "" << "50" << "必须录入上午监测温度值!";
        QTest::newRow("no morning humidity") << "常温区" << "20" << "" << "必须录入上午监测湿度值!";
        // Two points make it no number. A required reading is then refused with its own message,
        // not with the one for a missing value.
        QTest::newRow("temperature not a number") << "常温区" << "2.0.1" << "50" << "上午监测温度值不是数字,请重新录入!";
    }
    void roomCheckRefusals()
    {
        QFETCH(QString, place);
        QFETCH(QString, temp);
        QFETCH(QString, humidity);
        QFETCH(QString, text);
        TMessageBoxRecorder boxes;
        auto *w = open<TChangDiWenShiDuJainCe>("Action_ChangDiWenShiDuJianCeDengJi", 12060);
        QVERIFY(w);
        w->ComboBox_ChangDi->setEditText(place);
        w->Edit_SW_WenDu1->setText(temp);
        w->Edit_SW_ShiDu1->setText(humidity);
        w->Edit_XW_WenDu1->setText("18"); // an afternoon reading never stands in for the morning
        QTest::mouseClick(w->Button_NaRuDengJi, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), text);
        // Counts boxes only; the balloon checked above is recorded separately and does not add to
        // it.
        QCOMPARE(boxes.count(), 0); // refused before the question
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_KFJC"), 0);
        w->close();
    }

    void roomCheckStoreQueryCancel()
    {
        TMessageBoxRecorder boxes;
        auto *w = open<TChangDiWenShiDuJainCe>("Action_ChangDiWenShiDuJianCeDengJi", 12060);
        QVERIFY(w);
        // The place is preset in a fresh window, which is why the refusal test has to empty it
        // itself.
        QCOMPARE(w->ComboBox_ChangDi->currentText(), QStringLiteral("常温区"));
        w->ComboBox_ChangDi->setEditText(QStringLiteral("冷藏区"));
        w->Edit_BiaoBianHao->setText(QStringLiteral("T-01"));
        w->Edit_SW_WenDu1->setText("-2.5");
        w->Edit_SW_ShiDu1->setText("60");
        w->Edit_SW_WenDu2->setText("1..2"); // an optional reading that is no number is no reading
        w->Edit_XW_ShiDu1->setText("55");
        // A single answer: the wrong optional reading typed above raises no question of its own.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_NaRuDengJi, Qt::LeftButton);
        QVERIFY(boxes.boxes.first().text.startsWith(QStringLiteral("确认录入该温湿度监测信息吗?")));
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        const fb::DataSet r = dm->Query("SELECT SHANGWU_WENDU_1, SHANGWU_SHIDU_1, SHANGWU_WENDU_2, XIAWU_WENDU_1,"
                                        " XIAWU_SHIDU_1, JIANCESHIJIAN, WENSHIDUBIAOBIANHAO FROM G_KC_KFJC");
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, "SHANGWU_WENDU_1").value<Decimal>(), Decimal::of("-2.5"));
        QCOMPARE(r.value(0, "SHANGWU_SHIDU_1").value<Decimal>(), Decimal::of("60"));
        // The unreadable text 1..2 was stored as NULL. A 0 here would look like a measured
        // temperature.
        QVERIFY(r.isNull(0, r.fieldIndex("SHANGWU_WENDU_2")));
        QVERIFY(r.isNull(0, r.fieldIndex("XIAWU_WENDU_1")));
        QCOMPARE(r.value(0, "XIAWU_SHIDU_1").value<Decimal>(), Decimal::of("55"));
        // Only the day is kept: the stored time is midnight, whatever the hour of the entry.
        QCOMPARE(r.value(0, "JIANCESHIJIAN").toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        // place and readings are emptied; the meter number stays
        QVERIFY(w->ComboBox_ChangDi->currentText().isEmpty() && w->Edit_SW_WenDu1->text().isEmpty());
        QCOMPARE(w->Edit_BiaoBianHao->text(), QStringLiteral("T-01"));

        w->Tabs->setCurrentIndex(1);
        // The query starts with revoked checks left out, which the empty list after the revocation
        // relies on.
        QCOMPARE(w->ComboBox_ShiFouCheXiao->currentText(), QStringLiteral("否"));
        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->Page.ShuJu().rowCount(), 1);
        w->Page.Grid.view->selectRow(0);
        // Two dialogs are answered, a typed reason and a confirmation. The blanks around the
        // reason are there to be trimmed: 录错 is what must be stored.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral(" 录错 ")));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_RuKuDanGuanHu, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(w->Page.ShuJu().rowCount(), 0); // the standing checks only
        QCOMPARE(dm->Query("SELECT CHEXIAO_BZXX FROM G_KC_KFJC").value(0, 0).toString(), QStringLiteral("录错"));
        // The one row is revoked by now, so it is found under 是 and under all, but not under 否.
        for (const auto &[filter, rows] : {std::pair<const char *, int>{"是", 1}, {"(全部)", 1}, {"否", 0}}) {
            w->ComboBox_ShiFouCheXiao->setCurrentText(QString::fromUtf8(filter));
            QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
            QCOMPARE(w->Page.ShuJu().rowCount(), rows);
        }
        // revoking again says so, asks nothing
        w->ComboBox_ShiFouCheXiao->setCurrentText(QStringLiteral("是"));
        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        w->Page.Grid.view->selectRow(0);
        // Remembers how many reasons were asked for so far; the same number after the click proves
        // that the refusal came before the input dialog.
        const int inputs = int(boxes.inputs.size());
        QTest::mouseClick(w->Button_RuKuDanGuanHu, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("这个温湿度监测登记已经撤销了,不能重复撤销!"));
        QCOMPARE(int(boxes.inputs.size()), inputs);

        // revoked at another workstation while shown here: said so, not reported a success
        dm->Execute("INSERT INTO G_KC_KFJC (MINGXIJILUHAO, JIANCESHIJIAN, CHANGDI, SHANGWU_WENDU_1, SHANGWU_SHIDU_1,"
                    " R_GUID, R_LASMODIFYTIME) VALUES (77, :T, '阴凉区', 15, 50, 'g', CURRENT_TIMESTAMP)",
                    {{"T", at(0, 0)}});
        // Lists only the new check 77, because the earlier one is revoked.
        w->ComboBox_ShiFouCheXiao->setCurrentText(QStringLiteral("否"));
        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        w->Page.Grid.view->selectRow(0);
        // Changes the row behind the window's back, after the list was loaded, so the list still
        // shows it as standing.
        dm->Execute("UPDATE G_KC_KFJC SET SHIFOUCHEXIAO = TRUE WHERE MINGXIJILUHAO = 77");
        // Both answers are queued because the stale list lets the operator get through the
        // dialogs. The refusal must then come from the state in the database.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QString()));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_RuKuDanGuanHu, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("这个温湿度监测登记已经撤销了,不能重复撤销!"));
        w->close();
    }

    // ---- medical certificates

    void certificateWriteSavePrintQueryCancel()
    {
        TFRDataModule fr;
        testsupport::PrintCapture capture;
        // Both settings are turned off before the first print, so that a print click ends in
        // capture.printed with no dialog to answer.
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        patient(1, QStringLiteral("李四"), QDate(1990, 2, 3));
        TMessageBoxRecorder boxes;
        auto *w = open<TYiXueZhengMingWenShuGuanLiFrm>("Action_YiXueZhengMingWenShuGuanLi", 12030);
        QVERIFY(w);
        QCOMPARE(w->ComboEdit_WenShuBiaoTi->currentText(), QStringLiteral("病假证明书"));
        // Neither patient nor title is wrong in the same way: the title is preset, the patient
        // missing, so the patient is asked for first.
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("必须选择一个开证明的病人"));
        // Printing needs a stored certificate, and this refused click must not add to the captured
        // prints counted below.
        QTest::mouseClick(w->Button_DaYin, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("当前还没有开医学文书存盘,无法打印"));
        // Sets the patient that the choice behind the next click is to yield.
        pickedPatient = 1;
        QTest::mouseClick(w->Button_XuanBingRen, Qt::LeftButton);
        QCOMPARE(w->Edit_XingMing->text(), QStringLiteral("李四"));
        QCOMPARE(w->Edit_ChuShengRiQi->text(), QStringLiteral("19900203"));
        QVERIFY(w->ComboEdit_WenShuBiaoTi->currentText().isEmpty()); // a new patient empties the title
        // The patient is there now but the title was emptied, so the next check in the chain
        // answers.
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("必须输入文书标题"));
        // Blanks around the title, and blanks with a line break after the illness text, are typed
        // to show that they are not stored.
        w->ComboEdit_WenShuBiaoTi->setEditText(QStringLiteral(" 病假证明书 "));
        w->Memo_BingQing->setPlainText(QStringLiteral("急性上呼吸道感染  \n"));
        w->Memo_ZhenDuanJiChuLi->setPlainText(QStringLiteral("建议休息三天"));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("存盘成功,你可以打印文书或者今后查询利用!"));
        // The window takes over a positive record number once the certificate is stored.
        QVERIFY(w->WenShuJiLuHao() > 0);
        QCOMPARE(dm->Query("SELECT BINGQING FROM G_YXZMWS").value(0, 0).toString(), QStringLiteral("急性上呼吸道感染"));
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("当前文书已存盘，不能重复存盘.你可以打印文书，或者另选病人新开文书!"));
        // The second click on save was refused without a question and added no row.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_YXZMWS"), 1);
        QTest::mouseClick(w->Button_DaYin, Qt::LeftButton);
        // Exactly one print: the attempt before saving left nothing behind.
        QCOMPARE(capture.printed.size(), 1);
        // Reads the text out of the captured PDF, so the patient's name is checked on the printed
        // page and not only in the window.
        const QString text = pdfText(capture.printed.first(), QStringLiteral("/tmp/certificate"));
        QVERIFY2(text.contains(QStringLiteral("李四")), qPrintable(text));

        // the query of today; another doctor's certificate cannot be cancelled here
        dm->Execute("INSERT INTO G_YXZMWS (WENSHUJILUHAO, BINGRENSN, SHUXIEZHESN, SHUXIESHIJIAN, WENSHUBIAOTI, R_GUID,"
                    " R_LASTMODIFYTIME) VALUES (900, 1, 2, :T, '转诊证明书', 'g', CURRENT_TIMESTAMP)",
                    {{"T", at(0, 0)}});
        w->Tabs->setCurrentIndex(1);
        QTest::mouseClick(w->Page.Button_ChaXun, Qt::LeftButton);
        // The planted certificate is dated at the start of today, so it stands below the new one,
        // in row 1. The title also appears without its blanks.
        QCOMPARE(column(w->Page.ShuJu(), "WENSHUBIAOTI"), QStringList({"病假证明书", "转诊证明书"})); // newest first
        w->Page.Grid.view->selectRow(1);
        // Calls the menu handler directly, without opening the menu. No answer is queued, since
        // the refusal has to come before any question.
        w->MenuItem_CheXiaoClick();
        QCOMPARE(boxes.lastText(), QStringLiteral("这个文书是 < 王医生 > 出具，你不能撤销!"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_YXZMWS"), 2);
        // Reprinting is allowed for another doctor's certificate, although cancelling it is not.
        w->MenuItem_ChongDaClick();
        QCOMPARE(capture.printed.size(), 2);
        w->Page.Grid.view->selectRow(0);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        w->MenuItem_CheXiaoClick();
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // The cancelled certificate leaves the list at once, and the other doctor's stays.
        QCOMPARE(column(w->Page.ShuJu(), "WENSHUBIAOTI"), QStringList({"转诊证明书"}));
        w->close();
    }
};

// Creates the QApplication that widgets need and runs the private slots. The moc file is included
// below because a class with Q_OBJECT that is defined in a .cpp file has no header from which moc
// code would be built.
QTEST_MAIN(TestHygieneRegisters)
#include "tst_hygiene_registers.moc"
