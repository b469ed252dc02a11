// The barcode scan list: scans merge by item, a special price counts only above 0 and stays
// with its line, the total is cut to cents line by line; the dialog adds, offers a choice for a
// shared code, refuses an unknown one at the scan box, removes after asking, and gives its
// lines back only on "确认".
#include "billing/UTiaoMaSaoMiaoFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "tests/support/TestDatabase.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Builds an exact decimal from a literal, so prices are compared as decimals and no binary
// rounding gets into an expected value.
Decimal D(const char *s)
{
    return Decimal::of(s);
}
} // namespace

// Each test function and each data row runs between its own init and cleanup, so no row sees
// lines, prices or message boxes left by another.
class TestScanList : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Declared after the database it is connected to, so even without cleanup it would be
    // destroyed first.
    std::unique_ptr<TMyDataModule> dm;
    // Stands in for the user: it records balloons and boxes, and answers confirmations from a
    // queue that has to be filled before the click that asks.
    std::unique_ptr<TMessageBoxRecorder> boxes;
    TmyUserSecurityData usd;

    // Puts one item in the catalogue and ties one barcode to it. The count is the quantity a
    // single scan of that code adds. The class row with LBSN 1 comes from init.
    void item(qint64 mlsn, const char *price, const char *code, int count, bool locked = false)
    {
        // Name and insurance class are stored with spaces around them on purpose:
        // lineCarriesTheItem expects them trimmed on the scanned line.
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, LBSN, MC, GG, DW, DJ_JJ, DJ_SJ, YBLB, YPSFJY, ISLOCKED, KCSL) "
                    "VALUES (:MLSN, '西药', 1, :MC, '10mg*12片', '盒', 1.5, :P, ' 甲类 ', TRUE, :L, 100)",
                    {{"MLSN", mlsn}, {"MC", QStringLiteral(" 品目%1 ").arg(mlsn)}, {"P", QVariant::fromValue(D(price))},
                     {"L", locked}});
        // The code sits in its own table, so the same code can be given to several items, as 6909
        // is in init.
        dm->Execute("INSERT INTO G_3MMX_A2 (MLSN, TIAOXINGMA, SHULIANG) VALUES (:MLSN, :C, :N)",
                    {{"MLSN", mlsn}, {"C", QString::fromLatin1(code)}, {"N", count}});
    }
    // The price runs from one day ago to one day ahead, so it is in force whenever the test runs.
    // The record number is the item number plus 500, which allows one special price per item here.
    void specialPrice(qint64 mlsn, const char *price)
    {
        dm->Execute("INSERT INTO G_3MMX_A4B1 (MINGXIJILUSN, MLSN, KAISHISHIJIAN, JIEZHISHIJIAN, TEJIA) VALUES "
                    "(:ID, :MLSN, DATEADD(-1 DAY TO CURRENT_TIMESTAMP), DATEADD(1 DAY TO CURRENT_TIMESTAMP), :P)",
                    {{"ID", mlsn + 500}, {"MLSN", mlsn}, {"P", QVariant::fromValue(D(price))}});
    }
    // Looks the code up and adds the first row found. QCOMPARE returns only from this helper when
    // it fails, so the calling test carries on with a list that lacks the item.
    void scan(TTiaoMaSaoMiaoLieBiao &list, const QString &code)
    {
        const fb::DataSet items = TTiaoMaSaoMiaoLieBiao::ChaTiaoMa(*dm, code);
        QCOMPARE(items.rowCount(), 1);
        list.TianJia(*dm, items, 0);
    }
    // Types as a scanner does: the whole code, then Return in the scan box. The lookup is set off
    // by that Return, not by the text.
    void typeScan(TTiaoMaSaoMiaoFrm &dlg, const QString &code)
    {
        dlg.Edit_TiaoMaLuRu->setText(code);
        QTest::keyClick(dlg.Edit_TiaoMaLuRu, Qt::Key_Return);
    }

private slots:
    // The order matters: the module connects with the parameters of the new database, and it is
    // registered globally before a dialog is built, because the dialogs here are not handed a data
    // module.
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        SetMyDataModule(dm.get());
        boxes = std::make_unique<TMessageBoxRecorder>();
        dm->Execute("INSERT INTO G_3MLB (LBSN, LBMC) VALUES (1, '解热镇痛')");
        item(1, "2.5", "6901", 10);
        item(2, "1.333", "6902", 1);
        item(3, "8", "6903", 1);
        item(4, "9", "6909", 1);   // two items share 6909
        item(5, "9.5", "6909", 2);
        item(6, "3", "6906", 1, true); // taken off the list
        specialPrice(2, "0");          // a special price of 0 is none
        // Below the catalogue price of 8, so the tests can tell the charged price from the listed
        // one.
        specialPrice(3, "6.8");
    }
    // The reverse of init: the global pointer is cleared before the module behind it is destroyed,
    // and the module goes before its database.
    void cleanup()
    {
        boxes.reset();
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }

    // Scans in order → the lines (item:quantity:charged price:special) and the cut total.
    void scansMergeByItem_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QString>("total");
        // Each scan adds 10, so two make 20, and 20 x 2.5 = 50.00.
        QTest::newRow("a code of 10 twice is one line of 20")
            << QStringList{"6901", "6901"} << QStringList{"1:20:2.5:0"} << qint64(20) << "50.00";
        // The price of 0 in force is ignored: the line keeps 1.333 without the special mark, and
        // the total is cut to 1.33.
        QTest::newRow("special price 0 is none") << QStringList{"6902"} << QStringList{"2:1:1.333:0"} << qint64(1)
                                                 << "1.33";
        // 2 x 6.8 = 13.60 and 10 x 2.5 = 25.00 make 38.60. The second scan of 6903 joins the first
        // line, so the lines stay in the order of their first scan.
        QTest::newRow("special price above 0 is charged and kept when merged")
            << QStringList{"6903", "6901", "6903"} << QStringList{"3:2:6.8:1", "1:10:2.5:0"} << qint64(12) << "38.60";
        // The three scans are one line, so 3 x 1.333 = 3.999 is rounded once, to 4.00; adding up
        // three rounded scans would give 3.99. The spaces around the first code must not stop the
        // lookup.
        QTest::newRow("total cut after every line: 1.33, then 0.005 more rounds up")
            << QStringList{" 6902 ", "6902", "6902"} << QStringList{"2:3:1.333:0"} << qint64(3) << "4.00";
    }
    void scansMergeByItem()
    {
        QFETCH(QStringList, codes);
        QFETCH(QStringList, lines);
        QFETCH(qint64, quantity);
        QFETCH(QString, total);
        TTiaoMaSaoMiaoLieBiao list;
        for (const QString &c : codes)
            scan(list, c);
        QStringList got;
        // The price is normalized so that 2.5 and 2.500 print alike, and the expected text need
        // not follow the scale of the database column.
        for (const _TSaoMiaoJieGuoRec &l : list.Lines())
            got << QStringLiteral("%1:%2:%3:%4").arg(l.MLSN).arg(l.SL).arg(l.SJ_K2.normalized().toString()).arg(int(l.SHIFOUTEJIA));
        QCOMPARE(got, lines);
        QCOMPARE(list.HeJiShuLiang(), quantity);
        QCOMPARE(list.HeJiJinE(), *Decimal::parse(total));
    }

    // One scan of the item with a special price shows both prices side by side: 8 from the
    // catalogue stays on the line, while 6.8 is the one charged.
    void lineCarriesTheItem()
    {
        TTiaoMaSaoMiaoLieBiao list;
        scan(list, "6903");
        const _TSaoMiaoJieGuoRec &l = list.Lines().first();
        QCOMPARE(l.MC, QStringLiteral("品目3")); // trimmed
        QCOMPARE(l.YBLB, QStringLiteral("甲类"));
        QCOMPARE(l.LBMC, QStringLiteral("解热镇痛"));
        QCOMPARE(l.LB_3MDLB, QStringLiteral("西药"));
        QCOMPARE(l.JJ, D("1.5"));
        QCOMPARE(l.SJ_K1, D("8"));
        QCOMPARE(l.SJ_K2, D("6.8"));
        QVERIFY(l.YPSFJY);
        // The line's amount is its quantity times the charged price, here 1 x 6.8, not 1 x 8.
        QCOMPARE(TTiaoMaSaoMiaoLieBiao::XiaoJi(l), D("6.8"));
    }

    void codesThatFindNothing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << "   ";
        QTest::newRow("unknown") << "0000";
        QTest::newRow("item off the list") << "6906";
        // If the code were pasted into the statement, the OR would match every row; bound as a
        // value it is just a code nobody has.
        QTest::newRow("quote in the code") << "6901' OR '1'='1";
    }
    void codesThatFindNothing()
    {
        QFETCH(QString, code);
        QCOMPARE(TTiaoMaSaoMiaoLieBiao::ChaTiaoMa(*dm, code).rowCount(), 0);
    }

    // The dialog: starts from the caller's lines, scans, and on "确认" gives back the merged list.
    void dialogConfirmsMergedLines()
    {
        TSaoMiaoJieGuoList lines;
        {
            TTiaoMaSaoMiaoLieBiao start;
            scan(start, "6901");
            // The lines are copied out before the starting list goes out of scope; the dialog then
            // works from the caller's own variable.
            lines = start.Lines();
        }
        TTiaoMaSaoMiaoFrm dlg(nullptr, usd, lines);
        // This box counts lines, not pieces: one line of 10 shows as 1.
        QCOMPARE(dlg.Edit_XiangShu->text(), QStringLiteral("1"));
        typeScan(dlg, "6901");
        typeScan(dlg, "6903");
        QCOMPARE(dlg.Edit_DangQian->text(), QStringLiteral("品目3"));
        QCOMPARE(dlg.Edit_XiangShu->text(), QStringLiteral("2"));
        // 10 from the caller, 10 more from 6901 and 1 from 6903 make 21; the amount is 20 x 2.5 +
        // 6.8 = 56.80.
        QCOMPARE(dlg.Edit_ShuLiang->text(), QStringLiteral("21"));
        QCOMPARE(dlg.Edit_JinE->text(), QStringLiteral("56.80"));
        // The box is emptied after a successful scan, otherwise the next code would be added to
        // the end of this one.
        QCOMPARE(dlg.Edit_TiaoMaLuRu->text(), QString());
        QCOMPARE(dlg.Grid_MingXi->model()->rowCount(), 2);
        QCOMPARE(dlg.Grid_MingXi->model()->index(1, 8).data().toString(), QStringLiteral("6.800"));
        if (!qEnvironmentVariableIsEmpty("BILLING_SHOTS_DIR")) { // for looking at the window
            dlg.show();
            QCoreApplication::processEvents();
            dlg.grab().save(qEnvironmentVariable("BILLING_SHOTS_DIR") + QStringLiteral("/scan.png"));
        }
        QCOMPARE(lines.size(), 1); // untouched until confirmed
        QCOMPARE(lines.first().SL, 10);
        dlg.Button_QueRen->click();
        QCOMPARE(dlg.result(), int(GLO_ChuangKou_DuiHuaKuang::mrOk));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].SL, 20);
        QCOMPARE(lines[1].SJ_K2, D("6.8"));
        QVERIFY(lines[1].SHIFOUTEJIA);
    }

    // Escape and the "放弃" button must both end as a cancel, and neither may write the scanned
    // lines to the caller's list.
    void dialogCancelLeavesLines()
    {
        TSaoMiaoJieGuoList lines;
        TTiaoMaSaoMiaoFrm dlg(nullptr, usd, lines);
        typeScan(dlg, "6901");
        typeScan(dlg, "6903");
        // The spy has to exist before the key is pressed, because the dialog finishes during the
        // key press.
        QSignalSpy closed(&dlg, &QDialog::finished);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(GLO_ChuangKou_DuiHuaKuang::toModalResult(closed.first().first().toInt()),
                 int(GLO_ChuangKou_DuiHuaKuang::mrCancel));
        QVERIFY(lines.isEmpty());
        TTiaoMaSaoMiaoFrm dlg2(nullptr, usd, lines);
        typeScan(dlg2, "6901");
        QSignalSpy closed2(&dlg2, &QDialog::finished);
        dlg2.Button_FangQi->click();
        QCOMPARE(GLO_ChuangKou_DuiHuaKuang::toModalResult(closed2.first().first().toInt()),
                 int(GLO_ChuangKou_DuiHuaKuang::mrCancel));
        QVERIFY(lines.isEmpty());
    }

    void unknownCodeIsRefusedAtTheBox()
    {
        TSaoMiaoJieGuoList lines;
        TTiaoMaSaoMiaoFrm dlg(nullptr, usd, lines);
        typeScan(dlg, "123456");
        // The refusal is a balloon pointing at the scan box, not a message box, so no extra key
        // press is needed before the next scan.
        QCOMPARE(boxes->balloons.size(), 1);
        QCOMPARE(boxes->balloons.first().text,
                 QStringLiteral("扫描的条码 123456 系统没有配置这个条码,需要先配置品目对应条码才能扫描!"));
        QCOMPARE(boxes->balloons.first().control.data(), static_cast<QWidget *>(dlg.Edit_TiaoMaLuRu));
        QCOMPARE(dlg.Edit_TiaoMaLuRu->text(), QString());
        QCOMPARE(dlg.LieBiao().Lines().size(), 0);
        QCOMPARE(dlg.result(), 0); // the scan's Enter did not end the dialog
    }

    // A code two items share lists both; the one double-clicked is added with its own count.
    void sharedCodeOffersAChoice()
    {
        TSaoMiaoJieGuoList lines;
        TTiaoMaSaoMiaoFrm dlg(nullptr, usd, lines);
        // Shown because isVisible is true only for a child of a visible window; without it the
        // check on the choice list would fail.
        dlg.show();
        typeScan(dlg, "6909");
        QVERIFY(dlg.Grid_XuanZe->isVisible());
        QCOMPARE(dlg.Grid_XuanZe->model()->rowCount(), 2);
        // A shared code adds nothing until one of its items has been chosen.
        QCOMPARE(dlg.LieBiao().Lines().size(), 0);
        QTableView *g = dlg.Grid_XuanZe;
        QCoreApplication::processEvents(); // lay the shown list out before clicking into it
        // The column is looked up by its position on screen, so the click meets a cell even if
        // columns were moved. Row 1 is item 5.
        const QRect cell = g->visualRect(g->model()->index(1, g->horizontalHeader()->logicalIndex(2)));
        // the view takes a double click only on the row the press was on
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(!dlg.Grid_XuanZe->isVisible());
        QCOMPARE(dlg.LieBiao().Lines().size(), 1);
        QCOMPARE(dlg.LieBiao().Lines().first().MLSN, 5);
        QCOMPARE(dlg.LieBiao().Lines().first().SL, 2);
        QCOMPARE(dlg.Edit_DangQian->text(), QStringLiteral("品目5"));

        // with the keyboard: Down and Enter take the second item again, merged
        typeScan(dlg, "6909");
        QCoreApplication::processEvents();
        QTest::keyClick(g, Qt::Key_Down);
        QTest::keyClick(g, Qt::Key_Return);
        QCOMPARE(dlg.LieBiao().Lines().size(), 1);
        // Item 5 has a count of 2 for this code, so choosing it twice gives 2 + 2 = 4 on the same
        // line.
        QCOMPARE(dlg.LieBiao().Lines().first().SL, 4);
        QCOMPARE(dlg.result(), 0); // still open
    }

    void removeAsksFirst()
    {
        TSaoMiaoJieGuoList lines;
        TTiaoMaSaoMiaoFrm dlg(nullptr, usd, lines);
        typeScan(dlg, "6901");
        typeScan(dlg, "6903");
        // Row 0 is item 1. The selection is made once and has to outlast the "No", since the
        // second click on the button relies on it.
        dlg.Grid_MingXi->selectRow(0);
        boxes->queueConfirm(TzqkFunPack::mrNo);
        dlg.Button_TiChu->click();
        QCOMPARE(dlg.LieBiao().Lines().size(), 2);
        // The question names the line about to go, with its amount of 10 x 2.5 = 25.00, and is the
        // same text whatever the answer.
        QCOMPARE(boxes->lastText(), QStringLiteral("确认剔除该扫描项目吗?\r\n名称: 品目1\r\n规格: 10mg*12片\r\n单位: 盒\r\n"
                                                   "数量: 10\r\n小计:  25.00  元"));
        boxes->queueConfirm(TzqkFunPack::mrYes);
        dlg.Button_TiChu->click();
        QCOMPARE(dlg.LieBiao().Lines().size(), 1);
        QCOMPARE(dlg.LieBiao().Lines().first().MLSN, 3);
        // The total is worked out again from the line that remains, 1 x 6.8.
        QCOMPARE(dlg.Edit_JinE->text(), QStringLiteral("6.80"));
    }
};

// Supplies a main with the application object the widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestScanList)
#include "tst_scan_list.moc"
