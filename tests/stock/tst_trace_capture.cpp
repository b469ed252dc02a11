// Capturing trace codes for the lines of a document: the rules of a scan as a table, removal,
// confirmation and the close question, the dialog driven by keys, and the stored-code lookups.
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack_Text.h"
#include "stock/UYaoPinZhuiSuMaCaiJi.h"
#include "stock/UYaoPinZhuiSuMaCaiJiDlg.h"
#include "tests/support/AppFixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using Mo = TZhuiSuMaCaiJiMoXing;
// Lets QTest columns carry the scan result: scan_data() adds a column of this enum and scan()
// fetches it. The macro has to stand outside every namespace.
Q_DECLARE_METATYPE(Mo::ZhuangTai)

namespace {
// No codes gives an empty string rather than an encoded empty list, the same form QueDing writes
// for a line without codes.
QString enc(const QStringList &codes) { return codes.isEmpty() ? QString() : TzqkFunPack_Text::_StrArrToBase64Str(codes); }
QStringList dec(const QString &s)
{
    QStringList l;
    TzqkFunPack_Text::_Base64StrToStrArr(s, l);
    return l;
}

// Two lines: 阿莫西林 may hold 2 codes and holds X1; 布洛芬 may hold 1 and holds none.
TZhuiSuMaCaiJiList twoLines()
{
    _ZhuiSuMa_CaiJiJieDian a;
    a.WeiYiJiLuHao = "11";
    a.MLSN = 1;
    a.MC = "阿莫西林";
    a.SL = 2;
    a.DW = "盒";
    a.CHANPINPIHAO = "P1";
    // X1 is stored before the scan begins, so it fills one of the two places but does not count as
    // newly captured.
    a.ZHUISUMA_BASE64 = enc({"X1"});
    _ZhuiSuMa_CaiJiJieDian b;
    b.WeiYiJiLuHao = "12";
    b.MLSN = 2;
    b.MC = "布洛芬";
    b.SL = 1;
    b.DW = "盒";
    b.CHANPINPIHAO = "P2";
    return {a, b};
}

// STOCK lies in stock elsewhere; B-ONLY was received once, for 布洛芬.
Mo::ChaZhao fakeLookup()
{
    Mo::ChaZhao c;
    // Empty text means the code is not in stock. Other text describes where it lies and is placed
    // as it stands in the refusal message.
    c.zaiKu = [](const QString &code) {
        return code == "STOCK" ? QStringLiteral("品目 维C 批号 Q") : QString();
    };
    // -1 means that no single item is known for the code, so it stays on the line it was scanned
    // for.
    c.pinMu = [](const QString &code) { return code == "B-ONLY" ? qint64(2) : qint64(-1); };
    return c;
}
} // namespace

// Qt Test runs the private slots as cases, and scan() once for each row of scan_data(). The model
// and dialog cases work on twoLines() and fakeLookup(); the fixture's database is opened in
// databaseLookups() alone.
class TestTraceCapture : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
private slots:
    // Each scan is "line:text": the line made current first, then the text scanned.
    void scan_data()
    {
        // True captures for a receipt, false for an issue. The mode decides whether stock is
        // looked up and whether a code may move to another line.
        QTest::addColumn<bool>("ruKu");
        QTest::addColumn<QStringList>("scans");
        QTest::addColumn<Mo::ZhuangTai>("last");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line0");
        QTest::addColumn<QString>("line1");
        QTest::addColumn<int>("added");
        using Z = Mo::ZhuangTai;
        // New codes go in front of the older ones. The line then holds two codes, but one was
        // captured now, so the last column is 1.
        QTest::newRow("accepted at the front") << true << QStringList{"0:N1"} << Z::JieShou << "" << "N1,X1" << "" << 1;
        QTest::newRow("trimmed") << true << QStringList{"0:  N1 "} << Z::JieShou << "" << "N1,X1" << "" << 1;
        QTest::newRow("blank ignored") << true << QStringList{"0:   "} << Z::HuLue << "" << "X1" << "" << 0;
        QTest::newRow("case matters") << true << QStringList{"0:x1"} << Z::JieShou << "" << "x1,X1" << "" << 1;
        // The line holds 1 of 2 codes, so there is still room: the refusal comes from the
        // duplicate and not from the quantity.
        QTest::newRow("duplicate on the line")
            << true << QStringList{"0:X1"} << Z::ChongFu << "当前品目 阿莫西林 已有追溯码 X1 ,一物一码不允许重复"
            << "X1" << "" << 0;
        QTest::newRow("duplicate on another line")
            << true << QStringList{"1:X1"} << Z::ChongFu << "品目 阿莫西林 (批号 P1) 已有追溯码 X1 ,一物一码不允许重复"
            << "X1" << "" << 0;
        QTest::newRow("duplicate in issue mode")
            << false << QStringList{"1:N1", "0:N1"} << Z::ChongFu
            << "品目 布洛芬 (批号 P2) 已有追溯码 N1 ,一物一码不允许重复" << "X1" << "N1" << 1;
        // X1 and N1 reach the quantity of 2, so N2 is refused and the message reports the 2 codes
        // already held.
        QTest::newRow("line full")
            << true << QStringList{"0:N1", "0:N2"} << Z::ManLe
            << "当前品目 阿莫西林 收费数量 2 (盒),已有追溯码 2 个,追溯码个数不能超过计费数量!" << "N1,X1" << "" << 1;
        QTest::newRow("in stock elsewhere")
            << true << QStringList{"0:STOCK"} << Z::ZaiKu
            << "追溯码 STOCK 已在库存中: 品目 维C 批号 Q ,一物一码不允许重复入库" << "X1" << "" << 0;
        QTest::newRow("stock not looked up when issuing")
            << false << QStringList{"0:STOCK"} << Z::JieShou << "" << "STOCK,X1" << "" << 1;
        QTest::newRow("issue: code moves to its item's line")
            << false << QStringList{"0:B-ONLY"} << Z::JieShou << "" << "X1" << "B-ONLY" << 1;
        QTest::newRow("receipt: code stays on the current line")
            << true << QStringList{"0:B-ONLY"} << Z::JieShou << "" << "B-ONLY,X1" << "" << 1;
    }
    void scan()
    {
        QFETCH(bool, ruKu);
        QFETCH(QStringList, scans);
        QFETCH(Mo::ZhuangTai, last);
        QFETCH(QString, text);
        QFETCH(QString, line0);
        QFETCH(QString, line1);
        QFETCH(int, added);
        Mo m(ruKu, twoLines(), QString(), fakeLookup());
        // Holds the result of the last scan only. Earlier scans in a row prepare the state, and
        // their results are not compared.
        Mo::JieGuo j;
        for (const QString &s : scans) {
            m.SheDangQian(s.section(':', 0, 0).toInt());
            // Takes everything after the first colon, spaces included, so "0:  N1 " hands "  N1 "
            // to SaoRu and the trimming is left to the model.
            j = m.SaoRu(s.section(':', 1));
        }
        QCOMPARE(j.zhuangTai, last);
        QCOMPARE(j.wenBen, text);
        QCOMPARE(m.MaLieBiao(0).join(','), line0);
        QCOMPARE(m.MaLieBiao(1).join(','), line1);
        QCOMPARE(m.XinCaiJiShuLiang(), added);
    }

    void openingPicksTheNamedLine()
    {
        // The line is named by its WeiYiJiLuHao: "12" is the second line, index 1. An unknown or
        // omitted number falls back to index 0.
        QCOMPARE(Mo(true, twoLines(), "12").DangQian(), 1);
        QCOMPARE(Mo(true, twoLines(), "99").DangQian(), 0);
        QCOMPARE(Mo(true, twoLines()).DangQian(), 0);
        Mo empty(true, {});
        // Without lines there is no current one. The index is -1, scans are ignored, and
        // confirming returns false and leaves the caller's list as it was.
        QCOMPARE(empty.DangQian(), -1);
        QCOMPARE(empty.SaoRu("N1").zhuangTai, Mo::ZhuangTai::HuLue);
        TZhuiSuMaCaiJiList untouched = twoLines();
        QVERIFY(!empty.QueDing(untouched));
        QCOMPARE(untouched.size(), 2);
        // a line that holds more than it may keeps them and takes no more
        TZhuiSuMaCaiJiList over = twoLines();
        // Two codes on a line whose quantity is 1.
        over[1].ZHUISUMA_BASE64 = enc({"A", "B"});
        Mo m(true, over, "12");
        QCOMPARE(m.MaShu(1), 2);
        QCOMPARE(m.SaoRu("C").zhuangTai, Mo::ZhuangTai::ManLe);
        // SL 0 refuses every code
        over[1].SL = 0;
        over[1].ZHUISUMA_BASE64.clear();
        QCOMPARE(Mo(true, over, "12").SaoRu("C").zhuangTai, Mo::ZhuangTai::ManLe);
    }

    // Removing does not lower the count of the close question; confirming writes every line back
    // (trimmed, list-encoded) and clears it.
    void removeConfirmAndClose()
    {
        TZhuiSuMaCaiJiList lst = twoLines();
        lst[0].MC = " 阿莫西林 ";
        // Room for X1, N1 and N2, so that N3 is the first scan to be refused.
        lst[0].SL = 3;
        Mo m(true, lst, QString(), fakeLookup());
        QVERIFY(m.GuanBiWenTi().isEmpty());
        m.SaoRu("N1");
        m.SaoRu("N2");
        QCOMPARE(m.SaoRu("N3").zhuangTai, Mo::ZhuangTai::ManLe);
        // N2 was scanned last and therefore stands at index 0. The doubled spaces come from the
        // name itself, which is not trimmed before QueDing.
        QCOMPARE(m.ShanChuWenTi(0), QStringLiteral("确认删除品目  阿莫西林  的追溯码 N2 吗?"));
        QVERIFY(m.ShanChu(0));
        // An index past the end of the list removes nothing and returns false.
        QVERIFY(!m.ShanChu(5));
        QCOMPARE(m.MaLieBiao(0), QStringList({"N1", "X1"}));
        // N1 and N2 were captured, and the question still says 2 after N2 was removed.
        QCOMPARE(m.GuanBiWenTi(), QStringLiteral("本次有新采集 的2 个追溯码尚未存盘,退出窗口将丢失它们!\r\n确认退出吗?"));
        QVERIFY(m.QueDing(lst));
        QVERIFY(m.GuanBiWenTi().isEmpty());
        QCOMPARE(lst.size(), 2);
        QCOMPARE(lst[0].MC, QStringLiteral("阿莫西林"));
        QCOMPARE(dec(lst[0].ZHUISUMA_BASE64), QStringList({"N1", "X1"}));
        QCOMPARE(lst[1].ZHUISUMA_BASE64, QString());
        QCOMPARE(lst[1].WeiYiJiLuHao, QStringLiteral("12"));
    }

    // The dialog driven as the operator does: a scanner types and presses Enter.
    void dialogScansAndConfirms()
    {
        // Declared before the dialog and so destroyed after it. It keeps the text of the boxes and
        // gives the queued answers, so no real box waits for the operator.
        TMessageBoxRecorder boxes;
        TmyUserSecurityData usd;
        TZhuiSuMaCaiJiList lst = twoLines();
        TYaoPinZhuiSuMaCaiJiDlg dlg(nullptr, usd, true, lst, "12", fakeLookup());
        dlg.show();
        QCOMPARE(dlg.width(), 980);
        QCOMPARE(dlg.Edit_MC->text(), QStringLiteral("布洛芬"));
        QTest::keyClicks(dlg.Edit_SaoMaQu, "N9");
        QTest::keyClick(dlg.Edit_SaoMaQu, Qt::Key_Return);
        // Enter in a QDialog can press a default button, so this checks that the scanner's Enter
        // does not close the window.
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.ListBox_ZhuiSuMaLieBiao->count(), 1);
        // The row shows the code followed by the double-click hint, so its text is not the bare
        // code.
        QCOMPARE(dlg.ListBox_ZhuiSuMaLieBiao->item(0)->text(), QStringLiteral("N9  双击删除"));
        QCOMPARE(dlg.Grid->item(1, 1)->text(), QStringLiteral("1"));
        // An accepted scan empties the field for the next one; a refused scan, below, leaves its
        // text standing.
        QVERIFY(dlg.Edit_SaoMaQu->text().isEmpty());
        // a code of the other line: refused, that line shown with the code selected
        QTest::keyClicks(dlg.Edit_SaoMaQu, "X1");
        QTest::keyClick(dlg.Edit_SaoMaQu, Qt::Key_Return);
        QCOMPARE(boxes.lastText(), QStringLiteral("品目 阿莫西林 (批号 P1) 已有追溯码 X1 ,一物一码不允许重复"));
        QCOMPARE(dlg.Edit_MC->text(), QStringLiteral("阿莫西林"));
        QCOMPARE(dlg.ListBox_ZhuiSuMaLieBiao->currentRow(), 0);
        QCOMPARE(dlg.Edit_SaoMaQu->text(), QStringLiteral("X1"));
        // closing with a new code asks; No keeps it open, lst untouched
        boxes.queueConfirm(TzqkFunPack::mrNo);
        QTest::mouseClick(dlg.Button_QuXiao, Qt::LeftButton);
        QVERIFY(dlg.isVisible());
        QCOMPARE(boxes.lastText(), QStringLiteral("本次有新采集 的1 个追溯码尚未存盘,退出窗口将丢失它们!\r\n确认退出吗?"));
        // The captured N9 is not yet in the caller's list, which receives codes on confirmation
        // only.
        QCOMPARE(lst[1].ZHUISUMA_BASE64, QString());
        // removing by double-click after Yes
        dlg.m_moXing.SheDangQian(1);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        dlg.ShanChuMa(dlg.ListBox_ZhuiSuMaLieBiao->item(0));
        QCOMPARE(dlg.ListBox_ZhuiSuMaLieBiao->count(), 0);
        dlg.m_moXing.SaoRu("N8");
        QTest::mouseClick(dlg.Button2, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dec(lst[1].ZHUISUMA_BASE64), QStringList({"N8"}));
        QCOMPARE(dec(lst[0].ZHUISUMA_BASE64), QStringList({"X1"}));
    }

    void dialogNarrowForOneLine()
    {
        TmyUserSecurityData usd;
        TZhuiSuMaCaiJiList none;
        TYaoPinZhuiSuMaCaiJiDlg dlg(nullptr, usd, true, none, QString(), {});
        dlg.show();
        // An empty list opens the narrow form, 780 wide against 980 for the two lines above.
        QCOMPARE(dlg.width(), 780);
        QTest::mouseClick(dlg.Button2, Qt::LeftButton);
        QVERIFY(dlg.isVisible()); // nothing to confirm
        // Nothing was captured, so the window closes without a question and no answer has to be
        // queued.
        QTest::mouseClick(dlg.Button_QuXiao, Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
    }

    // The lookups the dialog makes in the stored receipt codes.
    void databaseLookups()
    {
        openApp();
        // The batch the codes below point to by 500. Its name, batch number and receipt number
        // make up the text zaiKu returns.
        dbExecute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, CHANPINPIHAO, RUKUSHULIANG, "
                  "SHENGYUSHULIANG) VALUES (500, 50, 7, '维C', 'Q1', 5, 5)");
        // Each row gives the record number, receipt detail number, item number, code and whether
        // it was used. TWICE is stored under items 7 and 8.
        for (const char *row : {"1, 500, 7, 'IN', FALSE", "2, 500, 7, 'USED', TRUE", "3, 500, 7, 'TWICE', FALSE",
                                "4, 501, 8, 'TWICE', TRUE"})
            dbExecute(QStringLiteral("INSERT INTO G_KC_R3 (MINGXIJILUSN, RUKU_MINGXIJILUSN, MLSN, ZHUISUMA, "
                                     "SHIFOUSHIYONG) VALUES (%1)")
                          .arg(QLatin1String(row)));
        // These lines are numbered 11 and 12, so batch 500 belongs to none of them and counts as
        // elsewhere.
        TZhuiSuMaCaiJiList other = twoLines();
        const Mo::ChaZhao c = Mo::ShuJuKuChaZhao(*dm, other);
        QCOMPARE(c.zaiKu("IN"), QStringLiteral("品目 维C 批号 Q1 (入库单号 50,入库明细记录号 500)"));
        QCOMPARE(c.zaiKu("USED"), QString()); // issued: no longer in stock
        QCOMPARE(c.zaiKu("NONE"), QString());
        QCOMPARE(c.pinMu("IN"), qint64(7));
        // The code leads to two items, so none is chosen and the answer is the same as for an
        // unknown code.
        QCOMPARE(c.pinMu("TWICE"), qint64(-1));
        QCOMPARE(c.pinMu("NONE"), qint64(-1));
        // the batch being re-captured does not count as elsewhere
        TZhuiSuMaCaiJiList own = twoLines();
        // The line now carries the number of the receipt detail that holds IN, so the code is the
        // batch's own and may be scanned again.
        own[0].WeiYiJiLuHao = "500";
        QCOMPARE(Mo::ShuJuKuChaZhao(*dm, own).zaiKu("IN"), QString());
        closeApp();
    }
};

// The dialogs need a QApplication, which QTEST_MAIN creates in a widgets build. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTraceCapture)
#include "tst_trace_capture.moc"
