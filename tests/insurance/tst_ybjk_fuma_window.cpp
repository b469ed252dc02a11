// The code-matching window against the stand-in gateway: opened from its action, an item found
// and matched (category rules, overwrite question), one and all pending matchings uploaded,
// revocations refused and done, the stopped-code finder, and the platform's record of the
// matchings walked page by page.
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "data/fb/DataSetModel.h"
#include "insurance/UYiBaoMuLuFuMa.h"
#include "insurance/UYiBaoMuLuFuMaFrm.h"
#include "insurance/UYiBaoXuanZeDlg.h"
#include "stock/UF3MLGuanLiFrm.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/FakeYiBaoGateway.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QApplication>
#include <QTimer>
#include <QtTest>

using testsupport::FakeYiBaoGateway;

// The plain private members are helpers that write or read rows directly. Qt Test calls the
// private slots: initTestCase() once, then init() and cleanup() around every test function and
// every data row. No test can therefore build on rows or windows left by another, so each inserts
// its own items, in its own MLSN range.
class TestYbjkFuMaWindow : public QObject, protected testsupport::GatewayWindowFixture {
    Q_OBJECT

    void item(qint64 mlsn, const QString &dalei, const QString &mc, const QString &jsm = QString())
    {
        // Only the id, category, name and search code vary between items. ISLOCKED and the upload
        // flags are left to their column defaults, so a test that needs one set updates the row
        // afterwards.
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, GG, DW, SCDWDZ) VALUES (:M, :D, :MC, :J, '10g', "
                  "'盒', '某药厂')",
                  {{"M", mlsn}, {"D", dalei}, {"MC", mc}, {"J", jsm}});
    }
    void matching(qint64 mlsn, const QString &code, bool uploaded)
    {
        // A matching is stored in two places: this row holds the code with its list type and
        // upload flag, and the item itself repeats the code in YBJKBM. Both statements are needed
        // to reproduce what registering leaves behind, because revoking has to undo both.
        dbExecute("INSERT INTO G_3MMX_A3 (MLSN, GUOJIA_FUMA, LIST_TYPE_VALUE, LIST_TYPE_LABEL, DUIMASHIJIAN, "
                  "YBJK_FUMA_SHIFOUSHANGCHUAN) VALUES (:M, :G, '101', '西药中成药', CURRENT_TIMESTAMP, :U)",
                  {{"M", mlsn}, {"G", code}, {"U", uploaded}});
        dbExecute("UPDATE G_3MMX SET YBJKBM = :G WHERE MLSN = :M", {{"M", mlsn}, {"G", code}});
    }
    QVariant one(const QString &sql, const fb::Params &p = {})
    {
        // A query without rows gives an invalid QVariant, which reads as null, 0, false or an
        // empty string. A caller that must tell an absent row from a null column has to count the
        // rows as well.
        const fb::DataSet ds = dbQuery(sql, p);
        return ds.rowCount() ? ds.value(0, 0) : QVariant();
    }
    TYiBaoMuLuFuMaFrm *open()
    {
        // The cast yields a null pointer if the action leads to another kind of window, which
        // registerUploadRevoke() checks first. Callers insert their initial rows before this call
        // and keep the result in a QPointer, which turns null if the window is deleted.
        main->Action("Action_YiBaoMuLuFuMaGuanHu")->trigger();
        return qobject_cast<TYiBaoMuLuFuMaFrm *>(main->OpenWindow("Action_YiBaoMuLuFuMaGuanHu"));
    }
    // Makes the matching of `mlsn` the current row of the matching list.
    void selectRow(TYiBaoMuLuFuMaFrm *w, qint64 mlsn)
    {
        // The upload and revoke buttons work on the current row of Grid_FuMa, so the row is looked
        // up by MLSN, not by a fixed position that sorting or a refresh could change.
        const fb::DataSet &ds = w->m_fuMaModel->dataSet();
        for (int r = 0; r < ds.rowCount(); ++r)
            if (ds.value(r, "MLSN").toLongLong() == mlsn) {
                // The field index of MC serves as the model column, which relies on the model
                // keeping its columns in dataset order.
                w->Grid_FuMa->setCurrentIndex(w->m_fuMaModel->index(r, ds.fieldIndex("MC")));
                return;
            }
        // QFAIL returns from this helper only. The calling test carries on with whatever row was
        // current, so failures reported after this one may merely follow from it.
        QFAIL("matching not listed");
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        // The order matters: gw is used right after the gateway is opened, and the code tables are
        // filled before the main window is shown, so any window opened later finds its list types
        // and labels.
        openGatewayWindows();
        gw->keepMatchings();
        // The counter supplies both the record number and F_SORT, so the order of this list is the
        // order in the combo boxes. Tests choose list types by index: 0 is 101, 1 is 102 and 2 is
        // 301. Moving an entry changes what those indexes mean.
        int sn = 0;
        for (const auto &e : QList<QStringList>{{"LIST_TYPE", "101", "西药中成药"},
                                                {"LIST_TYPE", "102", "中药饮片"},
                                                {"LIST_TYPE", "301", "医用耗材"},
                                                {"VALI_FLAG", "1", "有效"},
                                                {"VALI_FLAG", "0", "无效"}})
            dbExecute("INSERT INTO G_BA01_B1901 (MINGXIJILUSN, F_TYPE, F_VALUE, F_LABEL, F_SORT, F_VALI_FLAG) "
                      "VALUES (:N, :T, :V, :L, :N, '1')",
                      {{"N", ++sn}, {"T", e[0]}, {"V", e[1]}, {"L", e[2]}});
        showMainWindow();
    }
    void cleanup()
    {
        // Qt Test runs this even when the test function failed and returned early, so the
        // w->close() at the end of a test is not what the next test depends on.
        closeGatewayWindows();
    }

    void registerUploadRevoke()
    {
        // One item for each branch of the category rule: a western drug, a herb and a consumable.
        // Their search codes do not overlap, so each search below leaves a single candidate for
        // Enter to take.
        item(2001, QStringLiteral("西药"), QStringLiteral("阿莫西林胶囊"), "AMXLJN");
        item(2002, QStringLiteral("草药"), QStringLiteral("甘草"), "GC");
        item(2003, QStringLiteral("卫材"), QStringLiteral("医用棉签"), "YYMQ");
        // Created before the window opens, so that messages raised while opening are recorded too.
        // Confirmations are answered from its queue, which must be filled before the click that
        // asks.
        TMessageBoxRecorder boxes;
        QPointer<TYiBaoMuLuFuMaFrm> w = open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("本机构-三大目录医保对照赋码管护"));
        QCOMPARE(w->TabControl1->count(), 3);
        // Three entries, although init() adds five dictionary rows: the two VALI_FLAG rows do not
        // belong here. An entry reads label, two spaces, value. The combo box on the record page
        // has an extra entry for all types at the top.
        QCOMPARE(w->ComboBox_ListType->count(), 3);
        QCOMPARE(w->ComboBox_ListType->itemText(0), QStringLiteral("西药中成药  101"));
        QCOMPARE(w->ComboBox_1317ListType->itemText(0), QStringLiteral("(全部)"));

        // no item chosen yet (the balloons are popups that take the next mouse click, so the
        // buttons are pressed with click())
        w->Button_Append->click();
        QCOMPARE(boxes.balloons.last().text, QStringLiteral("选择一个目录项目用以医保对码"));

        // find by search code, choose with Enter
        QTest::keyClicks(w->Edit_3MLJianSuo, "amx");
        // isHidden() tells whether the grid itself was hidden, whereas isVisible() would also
        // depend on its parent widgets. The lower-case "amx" has to find AMXLJN, so the search
        // ignores case.
        QVERIFY(!w->Grid_3ML->isHidden());
        QCOMPARE(w->Grid_3ML->model()->rowCount(), 1);
        QTest::keyClick(w->Edit_3MLJianSuo, Qt::Key_Return);
        QVERIFY(w->Grid_3ML->isHidden());
        QCOMPARE(w->XuanDingMlsn(), qint64(2001));
        QCOMPARE(w->Edit_MC->text(), QStringLiteral("阿莫西林胶囊"));

        // no code: refused at the code edit
        w->Button_Append->click();
        QCOMPARE(boxes.balloons.last().text, QStringLiteral("至少需要录入一个赋码信息才能保存"));
        // a western drug matched to herbal pieces: refused
        w->Edit_GuoJiaFuMa->setText(" XA01 ");
        // Index 1 is list type 102, herbal pieces, which the rule forbids for a western drug.
        // Index 0, type 101, is allowed and is used for the second attempt.
        w->ComboBox_ListType->setCurrentIndex(1);
        w->Button_Append->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("当前项目 [阿莫西林胶囊] 大类别是 [西药],其对照的医保目录类别只能是"
                                                  "西药中成药或自制剂或民族药,不能对应其他的医保目录类别!"));
        QCOMPARE(one("SELECT COUNT(*) FROM G_3MMX_A3").toInt(), 0);
        QCOMPARE(w->Edit_GuoJiaFuMa->text(), QStringLiteral(" XA01 ")); // what was typed stays
        w->ComboBox_ListType->setCurrentIndex(0);
        w->Edit_BeiZhu->setText(QStringLiteral("首次"));
        w->Button_Append->click();
        // Joining the four columns checks them in one comparison. In SQL, || with a null operand
        // gives null, so a column left unset fails the test as well.
        QCOMPARE(one("SELECT GUOJIA_FUMA || '/' || LIST_TYPE_VALUE || '/' || LIST_TYPE_LABEL || '/' || BEIZHUXINXI "
                     "FROM G_3MMX_A3 WHERE MLSN = 2001")
                     .toString(),
                 QStringLiteral("XA01/101/西药中成药/首次"));
        // A successful save empties the code edit, unlike the refusal above, and makes the new
        // matching the current one in the list.
        QVERIFY(w->Edit_GuoJiaFuMa->text().isEmpty());
        QCOMPARE(w->DangQianFuMaMlsn(), qint64(2001));

        // choosing it again shows its code; registering again asks, No keeps the old one
        QTest::keyClicks(w->Edit_3MLJianSuo, "");
        w->Edit_3MLJianSuo->setText("AMX");
        // The search handler is called directly so that the result list is up to date before Enter
        // picks from it.
        w->Edit_3MLJianSuoChanged();
        QTest::keyClick(w->Edit_3MLJianSuo, Qt::Key_Return);
        QCOMPARE(w->Edit_GuoJiaFuMa->text(), QStringLiteral("XA01"));
        // The overwrite question is answered with No, so the stored code must still be XA01
        // although the edit held XA02 when the button was pressed.
        w->Edit_GuoJiaFuMa->setText("XA02");
        boxes.queueConfirm(TzqkFunPack::mrNo);
        w->Button_Append->click();
        QVERIFY(boxes.lastText().contains(QStringLiteral("重复项目名称: 阿莫西林胶囊")));
        QCOMPARE(one("SELECT GUOJIA_FUMA FROM G_3MMX_A3 WHERE MLSN = 2001").toString(), QStringLiteral("XA01"));

        // upload one: only the accepted item is flagged
        selectRow(w, 2001);
        QTest::mouseClick(w->Button_DanGeShangChuan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("单个赋码对照上传成功!"));
        QCOMPARE(one("SELECT YBJK_FUMA_SHIFOUSHANGCHUAN FROM G_3MMX_A3 WHERE MLSN = 2001").toBool(), true);
        QCOMPARE(gw->matchings().size(), 1);
        // The second click is stopped by the upload flag in the local row: the message differs and
        // the count of 3301 calls stays at 1.
        QTest::mouseClick(w->Button_DanGeShangChuan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("这个赋码对照数据已经上传，不可重复上传!"));
        QCOMPARE(gw->callsOf("3301").size(), 1);
        // an uploaded matching cannot be registered over
        w->Button_Append->click();
        // No answer is queued here. The refusal for an uploaded matching comes in place of the
        // overwrite question seen above.
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("这个目录已经医保赋码，并且已经上传医保")));

        // a refused revocation changes nothing
        gw->refuseMatching("2001");
        selectRow(w, 2001);
        // The user agrees, but the gateway refuses. Local data may change only after the platform
        // has accepted the revocation, so both the matching row and the item's YBJKBM must
        // survive.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_DanGeCheXiao, Qt::LeftButton);
        QVERIFY(boxes.lastText().startsWith(
            QStringLiteral("【医保接口】调用3302 目录对照撤销返回错误，接口返回的错误信息是:\r\n")));
        QCOMPARE(one("SELECT COUNT(*) FROM G_3MMX_A3").toInt(), 1);
        QCOMPARE(one("SELECT YBJKBM FROM G_3MMX WHERE MLSN = 2001").toString(), QStringLiteral("XA01"));
        // revoked: archived, code cleared, gone from the platform
        gw->acceptMatching("2001");
        selectRow(w, 2001);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_DanGeCheXiao, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("单个撤销赋码对照成功!"));
        // Revoking moves the matching: the row leaves G_3MMX_A3 and its code is found again in
        // G_3MMX_A3B2, while the item goes back to having no code.
        QCOMPARE(one("SELECT COUNT(*) FROM G_3MMX_A3").toInt(), 0);
        QCOMPARE(one("SELECT GUOJIA_FUMA FROM G_3MMX_A3B2 WHERE MLSN = 2001").toString(), QStringLiteral("XA01"));
        QVERIFY(one("SELECT YBJKBM FROM G_3MMX WHERE MLSN = 2001").isNull());
        QVERIFY(gw->matchings().isEmpty());

        // a herb matched as herbal pieces and a consumable as anything are accepted
        for (const auto &[search, code, type] : {std::tuple{"GC", "T001", 1}, std::tuple{"YYMQ", "C001", 0}}) {
            // The third value of each tuple is a combo box index, not a list type: the herb goes
            // to 102, the consumable to 101.
            w->Edit_3MLJianSuo->setText(search);
            w->Edit_3MLJianSuoChanged();
            QTest::keyClick(w->Edit_3MLJianSuo, Qt::Key_Return);
            // The code is set after Enter, because choosing an item that is already matched writes
            // its stored code into this edit.
            w->Edit_GuoJiaFuMa->setText(code);
            w->ComboBox_ListType->setCurrentIndex(type);
            w->Button_Append->click();
        }
        // Only the herb and the consumable are counted, since the matching of item 2001 was
        // archived by the revocation.
        QCOMPARE(one("SELECT COUNT(*) FROM G_3MMX_A3").toInt(), 2);
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
        w->close();
    }

    void revokeGuards()
    {
        item(2101, QStringLiteral("西药"), QStringLiteral("甲"));
        item(2102, QStringLiteral("西药"), QStringLiteral("乙"));
        matching(2101, "XB01", false);
        matching(2102, "XB02", true);
        // The stock flag lies on the item, not on the matching, so revoking has to look at both
        // tables.
        dbExecute("UPDATE G_3MMX SET YBJK_KUCUN_SHIFOUSHANGCHUAN = TRUE WHERE MLSN = 2102");
        TMessageBoxRecorder boxes;
        QPointer<TYiBaoMuLuFuMaFrm> w = open();
        // stock data uploaded: refused before any question
        selectRow(w, 2102);
        QTest::mouseClick(w->Button_DanGeCheXiao, Qt::LeftButton);
        // A count of 1 proves two things: opening the window raised no message, and the refusal
        // came without a question before it.
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.lastText(), QStringLiteral("这个品目进销存数据已经上传医保,不允许撤销对照赋码!"));
        // never uploaded: cancelled locally without the platform
        selectRow(w, 2101);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_DanGeCheXiao, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("单个撤销赋码对照成功!"));
        QCOMPARE(one("SELECT COUNT(*) FROM G_3MMX_A3 WHERE MLSN = 2101").toInt(), 0);
        // Covers both attempts: the refused one and the local cancellation each did without a 3302
        // call.
        QVERIFY(gw->callsOf("3302").isEmpty());
        w->close();
    }

    void batchUpload()
    {
        // 95 matchings are one full batch of 90 and a rest of 5. The ids run from 3001 to 3095 and
        // the codes from XC1 to XC95, so a code's number is its id minus 3000.
        for (int i = 1; i <= 95; ++i) {
            item(3000 + i, QStringLiteral("西药"), QStringLiteral("药%1").arg(i));
            matching(3000 + i, QStringLiteral("XC%1").arg(i), false);
        }
        TMessageBoxRecorder boxes;
        QPointer<TYiBaoMuLuFuMaFrm> w = open();
        // a refused batch flags nothing
        gw->refuseMatching("3050");
        QTest::mouseClick(w->Button_MuLuDuiMaPiLiangShangChuan, Qt::LeftButton);
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("【医保接口】调用3301上传目录对码信息返回错误")));
        QCOMPARE(one("SELECT COUNT(*) FROM G_3MMX_A3 WHERE YBJK_FUMA_SHIFOUSHANGCHUAN").toInt(), 0);
        gw->acceptMatching("3050");
        const int shown = boxes.count();
        QTest::mouseClick(w->Button_MuLuDuiMaPiLiangShangChuan, Qt::LeftButton);
        QCOMPARE(boxes.count(), shown); // a full batch: no message, more may be pending
        QCOMPARE(one("SELECT COUNT(*) FROM G_3MMX_A3 WHERE YBJK_FUMA_SHIFOUSHANGCHUAN").toInt(), 90);
        // The lowest id still pending is 3091, so 3001 to 3090 went first: a batch takes pending
        // matchings in ascending MLSN order.
        QCOMPARE(one("SELECT MIN(MLSN) FROM G_3MMX_A3 WHERE NOT YBJK_FUMA_SHIFOUSHANGCHUAN").toInt(), 3091);
        QTest::mouseClick(w->Button_MuLuDuiMaPiLiangShangChuan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("三大目录对码信息上传成功!"));
        QCOMPARE(one("SELECT COUNT(*) FROM G_3MMX_A3 WHERE YBJK_FUMA_SHIFOUSHANGCHUAN").toInt(), 95);
        QCOMPARE(gw->matchings().size(), 95);
        // An empty run shows the same success message as a real one, so only the number of calls
        // can tell that nothing was sent.
        const int calls = int(gw->callsOf("3301").size());
        QTest::mouseClick(w->Button_MuLuDuiMaPiLiangShangChuan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("三大目录对码信息上传成功!"));
        QCOMPARE(int(gw->callsOf("3301").size()), calls); // nothing pending: no call

        // the platform's record: 95 rows over pages of 40 (three pages)
        THuNanYB yb;
        // The interface settings are loaded before the query because ChaXun1317() goes to the
        // gateway. searchText() leaves this out, as its list comes from the database.
        yb.JiaZaiJieKouPeiZhi();
        TYiBaoMuLuFuMa walk(*dm, yb);
        _Rec_1317In in;
        QList<_Rec_1317Out_item> rows;
        QString error;
        const int before = int(gw->callsOf("1317").size());
        // The last argument is the page size: 40 + 40 + 15 rows make three calls. The last row
        // being 3095 shows that pages are appended in order. The input is left at its defaults, so
        // nothing narrows the result.
        QVERIFY2(walk.ChaXun1317(in, rows, error, 40), qPrintable(error));
        QCOMPARE(rows.size(), 95);
        QCOMPARE(int(gw->callsOf("1317").size()) - before, 3);
        QCOMPARE(rows.last().medins_list_codg, QStringLiteral("3095"));

        // and through the window with the list-type filter, then the local filter
        w->TabControl1->setCurrentIndex(2);
        // The code is matched exactly: XC7 gives one row, though XC70 to XC79 start with the same
        // characters.
        w->Edit_1317FuMa->setText("XC7");
        QTest::mouseClick(w->Button1317, Qt::LeftButton);
        QCOMPARE(w->m_1317Model->rowCount(), 1);
        // The platform's values appear as labels from the dictionary rows added in init(): 101 in
        // column 2 and the validity flag 1 in column 11.
        QCOMPARE(w->m_1317Model->item(0, 2)->text(), QStringLiteral("西药中成药"));
        QCOMPARE(w->m_1317Model->item(0, 11)->text(), QStringLiteral("有效"));
        w->Edit_1317FuMa->clear();
        QTest::mouseClick(w->Button1317, Qt::LeftButton);
        QCOMPARE(w->m_1317Model->rowCount(), 95);
        // This filter acts at once, without another query. It narrows the model shown by
        // Grid_1317, while m_1317Model keeps its 95 rows, which is why the next check asks the
        // grid's model.
        w->Edit_1317ShaiXuan->setText(QStringLiteral("药9"));
        QCOMPARE(w->Grid_1317->model()->rowCount(), 7); // 药9 and 药90 .. 药95
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
        w->close();
    }

    void stoppedCodes()
    {
        // each of the six catalogues holds one code it marks invalid and one it marks valid
        const QList<QPair<QString, QString>> tables = {{"G_BA01_B1301", "F079"}, {"G_BA01_B1302", "F014"},
                                                       {"G_BA01_B1305", "F007"}, {"G_BA01_B1306", "F068"},
                                                       {"G_BA01_B1320_HUNAN", "F029"},
                                                       {"G_BA01_B1321_HUNAN", "F029"}};
        int n = 0;
        for (const auto &t : tables) {
            // With "0" first, odd numbers become the invalid codes and even numbers the valid
            // ones: ND1 and ND2 for the first table, up to ND11 and ND12 for the sixth.
            for (const char *flag : {"0", "1"}) {
                ++n;
                const QString code = QStringLiteral("ND%1").arg(n);
                // Table and column names cannot be bound as parameters, so they are put into the
                // text from the fixed list above; the values are bound.
                dbExecute(QStringLiteral("INSERT INTO %1 (MINGXIJILUSN, MED_LIST_CODG, %2) VALUES (:N, :C, :F)")
                              .arg(t.first, t.second),
                          {{"N", n}, {"C", code}, {"F", QString::fromLatin1(flag)}});
                // The number in the name is padded to two digits, so sorting by name gives the
                // same order as sorting by number.
                item(4000 + n, QStringLiteral("西药"), QStringLiteral("停%1").arg(n, 2, 10, QLatin1Char('0')));
                matching(4000 + n, code, false);
            }
        }
        item(4100, QStringLiteral("西药"), QStringLiteral("无目录"));
        // A code found in none of the catalogues is not reported as stopped: only a row marked
        // invalid counts.
        matching(4100, "NOWHERE", false);
        TMessageBoxRecorder boxes;
        QPointer<TYiBaoMuLuFuMaFrm> w = open();
        w->TabControl1->setCurrentIndex(1);
        QTest::mouseClick(w->Button_PiLiangChaXunTingYong, Qt::LeftButton);
        const fb::DataSet &ds = w->m_tingYongModel->dataSet();
        QStringList codes;
        for (int r = 0; r < ds.rowCount(); ++r)
            codes << ds.value(r, "GUOJIA_FUMA").toString();
        // The order is checked too. Sorting by code as text would put ND11 right after ND1.
        QCOMPARE(codes, QStringList({"ND1", "ND3", "ND5", "ND7", "ND9", "ND11"}));
        QCOMPARE(boxes.count(), 0);
        w->close();
    }

    // The national catalogue picker from the matching window and the catalogue window's clone.
    void nationalPicker()
    {
        // Each column has its own value, so the checks at the end show which one fills which edit:
        // F004 the name, F010 the dosage form, F014 the specification, F043 the unit, F054 the
        // maker, F062 the approval number. The blanks around the name must be gone after cloning.
        dbExecute("INSERT INTO G_BA01_B1301 (MINGXIJILUSN, MED_LIST_CODG, F079, F002, F004, F010, F014, F043, F054, "
                  "F062) VALUES (1, 'XJ01CAA040A001', '1', '阿莫仙', ' 阿莫西林胶囊 ', '胶囊剂', '0.25g', '粒', "
                  "'华北制药', '国药准字H13023964')");
        // answers the picker shown next: searches `name` and chooses the first row (or cancels)
        auto answerPicker = [](const QString &name, bool choose) {
            // The inner lambda runs only once the dialog is up, after answerPicker() has returned,
            // so it captures name and choose by value.
            return testsupport::DialogAnswer<TYiBaoSanDaMuLuXuanZeDlg>([name, choose](TYiBaoSanDaMuLuXuanZeDlg *dlg) {
                QCOMPARE(dlg->windowTitle(), QStringLiteral("医保三大目录选择"));
                dlg->Edit_MingCheng->setText(name);
                dlg->Button_ChaXun->click();
                if (choose)
                    dlg->DoSelectOK();
                else
                    dlg->Button_Cancel->click();
            });
        };
        TMessageBoxRecorder boxes;
        QPointer<TYiBaoMuLuFuMaFrm> w = open();
        QVERIFY(w->Button1->isEnabled());
        {
            // The answer must be in place before the click that opens the dialog. The braces end
            // its life before the next one is set up, and answered() proves that the picker really
            // appeared.
            const auto picker = answerPicker(QStringLiteral("阿莫"), true);
            w->Button1->click();
            QVERIFY(picker.answered());
        }
        QCOMPARE(w->Edit_GuoJiaFuMa->text(), QStringLiteral("XJ01CAA040A001"));
        {
            const auto picker = answerPicker(QStringLiteral("阿莫"), false);
            w->Button1->click();
            QVERIFY(picker.answered());
        }
        QVERIFY(w->Edit_GuoJiaFuMa->text().isEmpty()); // cancel empties the code
        w->close();

        TF3MLGuanLiFrm cat(nullptr, UserSecurityData());
        cat.show();
        // The window is put into adding a drug first, then the clone button fills that blank form
        // from the picked row.
        cat.Button_TianJiaYaoPinClick();
        {
            const auto picker = answerPicker("XJ01CAA040A001", true); // an exact national code
            cat.Button_KeLong->click();
            QVERIFY(picker.answered());
        }
        QCOMPARE(cat.Edit_MC->text(), QStringLiteral("阿莫西林胶囊"));
        QCOMPARE(cat.Edit_DW->text(), QStringLiteral("粒"));
        QCOMPARE(cat.Edit_GG->text(), QStringLiteral("0.25g"));
        QCOMPARE(cat.ComboBox_JX->currentText(), QStringLiteral("胶囊剂"));
        QCOMPARE(cat.Edit_SCDWDZ->text(), QStringLiteral("华北制药"));
        QCOMPARE(cat.ComboBox_PZWH->currentText(), QStringLiteral("国药准字H13023964"));
        // The catalogue row inserted above has no search code, so a filled edit means that cloning
        // derived one.
        QVERIFY(!cat.Edit_JSM->text().isEmpty());
        QCOMPARE(boxes.lastText(), QStringLiteral("已将医保目录药品信息克隆填写到表格,请核查修订大类别，规格，等信息!"));
        QCOMPARE(one("SELECT COUNT(*) FROM G_3MMX WHERE MC = '阿莫西林胶囊'").toInt(), 0); // nothing saved
    }

    // Typed text reaches the list query as text: quotes, % and _ match themselves.
    void searchText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        // Two items contain this text, but 5006 is withdrawn, which leaves one. The expected
        // counts are out of the five items that can be listed.
        QTest::newRow("name") << QStringLiteral("阿莫") << 1;
        QTest::newRow("national code in lower case") << "xd01" << 1;
        QTest::newRow("percent matches itself") << "50%" << 1;
        // Used as a wildcard, the underscore would match 纱布AXB of item 5005 too and give two rows.
        QTest::newRow("underscore matches itself") << "A_B" << 1;
        QTest::newRow("a quote") << "O'N" << 1;
        // A search consisting only of an SQL keyword acts like an empty one, so all five items
        // that are not withdrawn come back.
        QTest::newRow("keywords only lists all") << "select" << 5;
        QTest::newRow("no match") << "ZZZ" << 0;
    }
    void searchText()
    {
        QFETCH(QString, typed);
        QFETCH(int, rows);
        item(5001, QStringLiteral("西药"), QStringLiteral("阿莫西林"));
        item(5002, QStringLiteral("卫材"), QStringLiteral("棉签50%"));
        item(5003, QStringLiteral("卫材"), QStringLiteral("纱布A_B"));
        item(5004, QStringLiteral("卫材"), QStringLiteral("O'NEIL"));
        matching(5001, "XD01", false);
        matching(5002, "XD02", false);
        matching(5003, "XD03", false);
        matching(5004, "XD04", false);
        item(5005, QStringLiteral("卫材"), QStringLiteral("纱布AXB"));
        matching(5005, "XD05", false);
        item(5006, QStringLiteral("西药"), QStringLiteral("阿莫西林片"));
        matching(5006, "XD06", false);
        dbExecute("UPDATE G_3MMX SET ISLOCKED = TRUE WHERE MLSN = 5006"); // withdrawn: never listed
        // No window takes part: LieBiao() is called on the class directly, so a failure here
        // points to the list query and not to the edits or grids.
        THuNanYB yb;
        TYiBaoMuLuFuMa fuMa(*dm, yb);
        QCOMPARE(fuMa.LieBiao(typed).rowCount(), rows);
    }
};

// Supplies main() with an application object. The .moc include after it is required because a
// class with Q_OBJECT is defined in a source file instead of a header.
QTEST_MAIN(TestYbjkFuMaWindow)
#include "tst_ybjk_fuma_window.moc"
