// The invoice overprint: the layout compiler puts each style's items at their form positions,
// shifted and scaled, in pixels of the printer's resolution; rows beyond a form's row area go
// onto a continuation sheet, never off the paper. Printing to PDF puts the texts where the
// layout says; the settings come from the workstation's style window, which saves and reloads
// them.
#include "billing/UJiDaFaPiaoTaoDaGeShiFrm.h"
#include "billing/UTaoDaFaPiao.h"
#include "app/UModuleWindows.h"
#include "core/UIniCfgDataModule.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace {

const QString kGuiZhou = QStringLiteral("{D7AB7B56-DB56-4466-A54F-3CB5D83F780C}");
const QString kHuNan = QStringLiteral("{819E277C-76DB-40DF-8AFE-38094E308A6C}");

// Neutral settings for the layout tests: 100 % scale on both axes, so an item lands exactly where
// its form puts it. The row pitch is in millimetres and decides how many rows fit on a sheet, so
// the expected sheet counts hold only for the default of 5.
_TaoDaFaPiaoCanShu plain(int hangJu = 5)
{
    _TaoDaFaPiaoCanShu cs;
    cs.suoFangX = cs.suoFangY = 100;
    cs.hangJu = hangJu;
    return cs;
}

// Builds a bill in memory, so the layout can be tested without the database. The total always
// follows the line count, 2.5 each: 14 lines give 35.00. The single category carries the same
// amount, so categories and total agree.
TaoDaFaPiaoShuJu billOf(int lines)
{
    TaoDaFaPiaoShuJu b;
    b.shouFeiDanJuHao = 8001;
    b.jiGouMingCheng = QStringLiteral("青禾中医门诊部");
    b.xm = QStringLiteral("王小红");
    b.xb = QStringLiteral("女");
    b.fuKuanA1 = QStringLiteral("无第三方支付");
    b.shouFeiYuan = QStringLiteral("赵收费");
    b.bingRenSN = 42;
    b.shouFeiShiJian = QDateTime(QDate(2026, 3, 4), QTime(9, 30));
    // Numbered names make each row recognisable in the output. The layout joins name and
    // specification, so the first row is looked up as 项目1[1盒].
    for (int i = 0; i < lines; ++i)
        b.hang << TaoDaFaPiaoShuJu::Hang{QStringLiteral("项目%1").arg(i + 1), QStringLiteral("1盒"),
                                         QStringLiteral("盒"), 1, Decimal::of("2.5")};
    b.zje = Decimal::of("2.5") * Decimal::fromInt(lines);
    b.leiBie = {{QStringLiteral("西药"), Decimal::of("2.5") * Decimal::fromInt(lines)}};
    return b;
}

// Returns the first item whose whole text equals the argument, or nullptr when there is none. The
// pointer goes into the sheet passed in, so it is valid only while that sheet lives unchanged.
const TaoDaWenBen *find(const TaoDaZhang &s, const QString &text)
{
    for (const TaoDaWenBen &w : s)
        if (w.text == text)
            return &w;
    return nullptr;
}

} // namespace

// Each test gets its own database, data module and settings directory from init, so bills and
// stored styles do not carry over. The layout tests work on bills in memory; the printing tests
// write a bill first and let the program read it back by its number.
class TestInvoiceOverprint : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // The members are declared in the order init builds them, so that even implicit destruction
    // runs backwards and the data module goes before the database it is connected to.
    std::unique_ptr<TMyDataModule> dm;
    std::unique_ptr<TMessageBoxRecorder> boxes;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TIniCfgDataModule> ini;
    // Unlike the members above, this one is not rebuilt by init and keeps its state through the
    // whole run. A test that changes it would affect those after it.
    TmyUserSecurityData usd;

    // Stores a charge bill through the program's own write method. It needs the connected data
    // module, the user 7 and the item 1001 from init. A failing QVERIFY here leaves only this
    // helper: the test is marked as failed, but its caller goes on.
    void writeBill(qint64 djh, int lines)
    {
        _TShouFeiDanJuTempRec h;
        h.SHOUFEIDANJUHAO = djh;
        h.SHOUFEIYUANSN = 7;
        h.BINGRENSN = 42;
        h.XM = QStringLiteral("王小红");
        h.XB = QStringLiteral("女");
        h.FUKUAN_A1 = QStringLiteral("无第三方支付");
        h.FUKUAN_A2 = QStringLiteral("现金");
        // All three amounts are the full sum of the lines, so 15 lines give 37.50, the total the
        // PDF test looks for.
        h.XJ_A2K1 = h.XJ_A2K2 = h.XJ_A2K3 = Decimal::of("2.5") * Decimal::fromInt(lines);
        // The bill is charged without taking anything from stock, which suits the item in init,
        // inserted with KCSL 0.
        h.YAOPINCAILIAOCHUKU = QStringLiteral("仅收费不出库");
        h.SHOUFEIFANGSHI = QStringLiteral("机动收费");
        TShouFeiDanJuMingXiList mx;
        for (int i = 0; i < lines; ++i) {
            _TShouFeiDanJuMingXiTempRec r;
            r.SHOUFEIDANJUHAO = djh;
            r.MINGXIJILUSN = djh * 100 + i;
            // Every line refers to the same item; only the name written with the line differs, and
            // the printout is expected to show that name rather than 阿莫西林.
            r.MLSN = 1001;
            r.MC = QStringLiteral("项目%1").arg(i + 1);
            r.GG = QStringLiteral("1盒");
            r.DW = QStringLiteral("盒");
            r.SL = 1;
            r.DJ_K1 = r.DJ_K2 = Decimal::of("2.5");
            mx << r;
        }
        QVERIFY(dm->ShouFeiDan_XieShouFeiDan(h, mx, -1, 0, -1));
    }
    // Stores a full set of print settings as a workstation would have them after choosing this
    // style: 300 dpi on both axes, 3.5 mm characters and no scaling.
    void chooseStyle(const QString &guid, int hangJu = 5)
    {
        namespace K = TaoDaFaPiaoJian;
        ini->WriteParamEntryString(K::YangShi, guid);
        ini->WriteParamEntryInteger(K::SheZhiZhiZhang, 1);
        // The lookup gives a null pointer for an id that is not in the style list. The paper size
        // is then stored as 0, so that a test can also store an unknown style.
        const _TaoDaFaPiaoYangShi *y = TaoDaFaPiaoYangShi(guid);
        ini->WriteParamEntryInteger(K::ZhiKuan, y ? y->kuandu : 0);
        ini->WriteParamEntryInteger(K::ZhiGao, y ? y->gaodu : 0);
        ini->WriteParamEntryInteger(K::FenBianLvX, 300);
        ini->WriteParamEntryInteger(K::FenBianLvY, 300);
        ini->WriteParamEntryDouble(K::ZiGao, 3.5);
        ini->WriteParamEntryInteger(K::HangJu, hangJu);
        ini->WriteParamEntryDouble(K::SuoFangX, 100);
        ini->WriteParamEntryDouble(K::SuoFangY, 100);
    }
    struct Word {
        QString text;
        double x, y; // top-left corner, mm
    };
    // The words of a PDF with their positions on their page.
    QList<Word> pdfWords(const QString &file)
    {
        // Without pdftotext on the path the list stays empty, which the caller takes as the sign
        // to skip its position checks.
        const QString tool = QStandardPaths::findExecutable("pdftotext");
        if (tool.isEmpty())
            return {};
        QProcess p;
        // With -bbox the tool writes one element per word with its box, and "-" sends that to
        // standard output instead of a file.
        p.start(tool, {"-bbox", file, "-"});
        p.waitForFinished(30000);
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        QList<Word> out;
        // Captures the left edge, the top edge and the text; the right and bottom edges are passed
        // over. pdftotext splits at blanks, so a printed text with spaces comes back as several
        // words and cannot be looked up whole.
        static const QRegularExpression word(
            QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
        for (auto it = word.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            // The boxes are in points, 72 to the inch, measured from the top left of the page. A
            // left edge at 289.1 points becomes 289.1 / 72 x 25.4, about 102 mm.
            out << Word{m.captured(3), m.captured(1).toDouble() / 72 * 25.4, m.captured(2).toDouble() / 72 * 25.4};
        }
        return out;
    }
    // A word at (x, y) mm, give or take the glyph's own margin.
    static bool printedAt(const QList<Word> &words, const QString &text, int x, int y)
    {
        // The tolerances are well below the 5 mm row pitch, so a text one row off does not pass.
        // The words of all pages are in one list without a page number, so a match does not say
        // which sheet it is on.
        for (const Word &w : words)
            if (w.text == text && std::abs(w.x - x) <= 1.0 && std::abs(w.y - y) <= 1.5)
                return true;
        return false;
    }

private slots:
    // Runs before every test and every data row. The order matters: the module connects to the
    // database just made, and the inserts at the end need that connection.
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        SetMyDataModule(dm.get());
        boxes = std::make_unique<TMessageBoxRecorder>();
        dir = std::make_unique<QTemporaryDir>();
        // Settings are read from and written to the temporary directory, so each test starts like
        // a workstation that has saved nothing, and the settings of the machine running the tests
        // stay untouched.
        ini = std::make_unique<TIniCfgDataModule>(nullptr, dir->path(), dir->path());
        // The program reaches the settings through this global pointer, which does not own them;
        // cleanup has to clear it before the object goes.
        IniCfgDataModule = ini.get();
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        // User 7 is the cashier writeBill puts on each bill. The bill stores only the number, so
        // the name 赵收费 expected on the printed form comes from this row.
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME, ISOPERATORROLE) VALUES (7, '赵收费', TRUE)");
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, KCSL) VALUES (1001, '西药', '阿莫西林', 0)");
    }
    // Undoes init backwards. Each global pointer is cleared before its object is destroyed, so
    // nothing can reach a dead module through it, and the database goes last because the data
    // module is still connected until then.
    void cleanup()
    {
        IniCfgDataModule = nullptr;
        ini.reset();
        dir.reset();
        boxes.reset();
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }

    void conversions()
    {
        using namespace TaoDaFaPiaoHuiZhi;
        // The point holds the resolution per axis and the flag picks the horizontal one. 30 mm at
        // 300 dpi is 354.33 and at 600 dpi 708.66; both are cut to whole pixels, so the second
        // gives 708 and not 709.
        QCOMPARE(_MMToPixel(QPoint(300, 600), 30, true), 354);
        QCOMPARE(_MMToPixel(QPoint(300, 600), 30, false), 708);
        QCOMPARE(_MMToPixel(QPoint(300, 300), 0, true), 0);
        _TaoDaFaPiaoCanShu cs = plain();
        cs.suoFangX = 150;
        // 25 x 150 % is 37.5 and is cut to 37.
        QCOMPARE(cs.SuoFangX(30 - 5), 37); // a shift of -5 at 150 %
        // The character height is in millimetres: 3.5 / 25.4 x 300 is 41.3, cut to 41 pixels.
        QCOMPARE(_CalcFontSize(QPoint(300, 300), 3.5), 41);
    }

    // Each style with a small and an overflowing bill, at two resolutions: the number of sheets,
    // where the total and the first and last rows land, and nothing below the form.
    void layoutCompiler_data()
    {
        // The column names and types must match the QFETCH calls in layoutCompiler, and each row
        // must stream its values in this order.
        QTest::addColumn<QString>("guid");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("sheets");
        QTest::addColumn<QPoint>("totalMM"); // where the bill total in figures lands
        QTest::addColumn<QPoint>("firstRowMM"); // the first row's item on the first sheet
        struct S {
            const char *name;
            const char *guid;
            int perSheet; // rows per sheet at 5 mm
            QPoint total, firstRow;
        };
        // The rows per sheet follow from the first row and the pitch. Guizhou starts at 37 mm, so
        // its 13th row is at 37 + 12 x 5 = 97 mm and the next one has to go to a second sheet.
        // Hunan is not in the table because it lists categories instead of item rows.
        const S styles[] = {
            {"Huangshan", "{21C4F89D-9CE5-4BA0-8E81-DD6E3994901F}", 16, {70, 94}, {100, 24}},
            {"Guizhou", "{D7AB7B56-DB56-4466-A54F-3CB5D83F780C}", 13, {102, 105}, {10, 37}},
            {"Hebei", "{BF383053-F76B-4659-8B88-02F81EC75252}", 12, {110, 90}, {25, 30}},
            {"Liaoning", "{CFC3E053-C908-409D-8B33-C3A117064A99}", 13, {130, 100}, {25, 35}},
            {"Jiangsu", "{28AAD250-FF5D-401F-B6B5-0DF11F186B68}", 13, {130, 105}, {25, 40}},
        };
        // Five styles at two resolutions with two bills each make 20 rows. The overflowing bill
        // has exactly one line more than a sheet holds, which tests the boundary itself: Guizhou
        // gets 14 lines, and the second sheet carries just the last.
        for (const S &s : styles)
            for (int dpi : {300, 600}) {
                QTest::addRow("%s, 2 lines, %d dpi", s.name, dpi)
                    << QString::fromLatin1(s.guid) << 2 << dpi << 1 << s.total << s.firstRow;
                QTest::addRow("%s, overflowing, %d dpi", s.name, dpi)
                    << QString::fromLatin1(s.guid) << s.perSheet + 1 << dpi << 2 << s.total << s.firstRow;
            }
    }
    void layoutCompiler()
    {
        QFETCH(QString, guid);
        QFETCH(int, lines);
        QFETCH(int, dpi);
        QFETCH(int, sheets);
        QFETCH(QPoint, totalMM);
        QFETCH(QPoint, firstRowMM);
        const TaoDaFaPiaoShuJu bill = billOf(lines);
        const QList<TaoDaZhang> out = TaoDaFaPiaoBuJu(guid, bill, plain(), QPoint(dpi, dpi));
        QCOMPARE(out.size(), sheets);
        // The form's height in millimetres, the unit of yMM, so the comparison below does not
        // depend on the resolution.
        const int height = TaoDaFaPiaoYangShi(guid)->gaodu;
        int rows = 0;
        for (const TaoDaZhang &s : out) {
            // every sheet is a whole form: its total, its own rows, all on the paper
            const TaoDaWenBen *total = find(s, bill.zje.toString(2));
            QVERIFY(total);
            QCOMPARE(QPoint(total->xMM, total->yMM), totalMM);
            // Pixels are cut, not rounded, and worked out from the millimetres at each resolution.
            // 70 mm is 826 pixels at 300 dpi and 1653 at 600, which is not twice 826.
            QCOMPARE(total->px, QPoint(int(totalMM.x() / 25.4 * dpi), int(totalMM.y() / 25.4 * dpi)));
            for (const TaoDaWenBen &w : s) {
                QVERIFY2(w.yMM < height, qPrintable(w.text));
                // Counts item rows over all sheets by their name prefix. The sum has to equal the
                // bill's lines, so a row lost at the sheet break or repeated after it shows up.
                rows += w.text.startsWith(QStringLiteral("项目")) ? 1 : 0;
            }
        }
        QCOMPARE(rows, lines);
        const TaoDaWenBen *first = find(out.first(), QStringLiteral("项目1[1盒]"));
        QVERIFY(first);
        QCOMPARE(QPoint(first->xMM, first->yMM), firstRowMM);
        if (sheets > 1) {
            // the continuation starts at the first row position again
            const TaoDaWenBen *next = find(out[1], QStringLiteral("项目%1[1盒]").arg(lines));
            QVERIFY(next);
            QCOMPARE(next->yMM, firstRowMM.y());
        }
    }

    // The Hunan form lists the bill's categories; the Jiangsu form fills its counterfoils; the
    // shift and scale apply to every item.
    void styleSpecifics()
    {
        // The total stays 5.00 from the two lines, and the two categories of 3 and 2 set next add
        // up to it again.
        TaoDaFaPiaoShuJu bill = billOf(2);
        bill.leiBie = {{QStringLiteral("西药"), Decimal::of("3")}, {QStringLiteral("诊疗"), Decimal::of("2")}};
        QList<TaoDaZhang> out = TaoDaFaPiaoBuJu(kHuNan, bill, plain(), QPoint(300, 300));
        QCOMPARE(out.size(), 1);
        const TaoDaWenBen *zl = find(out[0], QStringLiteral("诊疗"));
        QVERIFY(zl);
        // The second category is checked because its position also depends on how the list
        // advances from the first.
        QCOMPARE(QPoint(zl->xMM, zl->yMM), QPoint(25, 43));
        QVERIFY(!find(out[0], QStringLiteral("项目1[1盒]")));
        // The date of billOf, zero-padded, with two blanks between the parts to fit the gaps of
        // the form.
        QVERIFY(find(out[0], QStringLiteral("2026  03  04")));

        out = TaoDaFaPiaoBuJu(QStringLiteral("{28AAD250-FF5D-401F-B6B5-0DF11F186B68}"), bill, plain(), QPoint(300, 300));
        // The Jiangsu form repeats its fee entry, so the text has to occur three times on the one
        // sheet.
        int counterfoils = 0;
        for (const TaoDaWenBen &w : out[0])
            counterfoils += w.text == QStringLiteral("门诊费") ? 1 : 0;
        QCOMPARE(counterfoils, 3);

        _TaoDaFaPiaoCanShu cs = plain();
        // Shift and scale together show their order: the shift comes first, giving (30 - 5) x 1.5.
        // Scaling first would give 30 x 1.5 - 5 = 40.
        cs.pianYiX = -5;
        cs.suoFangX = 150;
        out = TaoDaFaPiaoBuJu(kGuiZhou, bill, cs, QPoint(300, 300));
        const TaoDaWenBen *name = find(out[0], QStringLiteral("青禾中医门诊部"));
        QCOMPARE(name->xMM, 37); // (30 - 5) x 150 %
        // The pixels come from the millimetres already cut to 37: 37 / 25.4 x 300 is 437. Taken
        // from 37.5 they would be 442.
        QCOMPARE(name->px.x(), 437);

        // no style, an unknown one: nothing to lay out
        QVERIFY(TaoDaFaPiaoBuJu(TaoDaFaPiaoKongYangShi, bill, plain(), QPoint(300, 300)).isEmpty());
        QVERIFY(TaoDaFaPiaoBuJu(QStringLiteral("{0}"), bill, plain(), QPoint(300, 300)).isEmpty());
        // a bill without a charge time prints no date
        bill.shouFeiShiJian = QDateTime();
        out = TaoDaFaPiaoBuJu(kGuiZhou, bill, plain(), QPoint(300, 300));
        // Two blanks are what separates the parts of a printed date, so this also catches a date
        // printed as separators alone.
        for (const TaoDaWenBen &w : out[0])
            QVERIFY2(!w.text.contains(QStringLiteral("1899")) && !w.text.contains(QStringLiteral("  ")),
                     qPrintable(w.text));
    }

    // Printed to PDF at the form's size, the texts sit where the style puts them, also on the
    // continuation sheet.
    void printsAtTheStylePositions()
    {
        // 15 lines exceed Guizhou's 13 rows, so two sheets are printed, the second with items 14
        // and 15.
        writeBill(8001, 15);
        chooseStyle(kGuiZhou);
        QTemporaryDir out;
        // The printer starts at its own high resolution. That it reports 300 after printing shows
        // that the stored setting was applied to it.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath("invoice.pdf"));
        QVERIFY(TaoDaFaPiao(usd, 8001, printer));
        QCOMPARE(boxes->count(), 0);
        QCOMPARE(printer.resolution(), 300);
        const QSizeF paper = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
        // The half millimetre leaves room for the page size being kept in points, which do not
        // meet whole millimetres.
        QVERIFY2(qAbs(paper.width() - 190) < 0.5 && qAbs(paper.height() - 128) < 0.5, qPrintable(QString::number(paper.height())));
        // Keeps a copy for looking at when the variable names a directory. QFile::copy does not
        // replace an existing file, so an earlier copy stays until it is removed.
        if (!qEnvironmentVariableIsEmpty("BILLING_SHOTS_DIR"))
            QFile::copy(out.filePath("invoice.pdf"), qEnvironmentVariable("BILLING_SHOTS_DIR") + "/invoice.pdf");
        const QList<Word> words = pdfWords(out.filePath("invoice.pdf"));
        // The skip drops only the position checks; the paper size, the resolution and the absence
        // of message boxes have been tested by now.
        if (words.isEmpty())
            QSKIP("pdftotext is not installed");
        // Collects every word with its position for the failure message, so that a misplaced text
        // can be found without opening the PDF.
        QString seen;
        for (const Word &w : words)
            seen += QStringLiteral(" %1@%2,%3").arg(w.text).arg(w.x, 0, 'f', 1).arg(w.y, 0, 'f', 1);
        // Item 13 is the last row of the first sheet, at 37 + 12 x 5 = 97 mm, and item 14 is back
        // at 37 mm on the second. Both sheets carry the total at the same place.
        const struct {
            const char *text;
            int x, y;
        } expected[] = {{"37.50", 102, 105}, {"8001", 25, 20},      {"王小红", 15, 25},
                        {"项目1[1盒]", 10, 37}, {"项目13[1盒]", 10, 97}, {"项目14[1盒]", 10, 37}, {"赵收费", 90, 115}};
        for (const auto &e : expected)
            QVERIFY2(printedAt(words, QString::fromUtf8(e.text), e.x, e.y), qPrintable(QString::fromUtf8(e.text) + seen));
    }

    void refusals()
    {
        // The bill exists, so a refusal for it can only come from the chosen style.
        writeBill(8002, 1);
        QTemporaryDir out;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out.filePath("x.pdf"));
        // a workstation that never chose a style
        QVERIFY(!TaoDaFaPiao(usd, 8002, printer));
        QCOMPARE(boxes->lastText(), QStringLiteral("请先在机打发票套打设置里面选择个一个发票格式，然后才能套打发票"));
        chooseStyle(TaoDaFaPiaoKongYangShi);
        QVERIFY(!TaoDaFaPiao(usd, 8002, printer));
        // The placeholder style counts as no choice and brings a second message, while the two
        // cases below must leave the count at 2.
        QCOMPARE(boxes->count(), 2);
        // no such bill, an unknown style: nothing, quietly
        chooseStyle(kGuiZhou);
        QVERIFY(!TaoDaFaPiao(usd, 9999, printer));
        chooseStyle(QStringLiteral("{00000000-0000-0000-0000-000000000000}"));
        QVERIFY(!TaoDaFaPiao(usd, 8002, printer));
        QCOMPARE(boxes->count(), 2);
        // None of the four refused calls may begin painting, which is what would create the file.
        QVERIFY(!QFile::exists(out.filePath("x.pdf")));
    }

    // ---- the style window ----

    void styleWindowOpensFromItsAction()
    {
        // Fills the registry that the next call searches by action name, so it has to come first.
        RegisterAllModuleWindows();
        const TWindowFactory f = ModuleWindowFactory(QStringLiteral("Action_JiDaFaPiaoTaoDaGeShi"));
        QVERIFY(f);
        // The window is made without a parent, so the test owns it and destroys it here.
        std::unique_ptr<QWidget> w(f(nullptr, usd));
        QVERIFY(qobject_cast<TJiDaFaPiaoTaoDaGeShiFrm *>(w.get()));
        QCOMPARE(w->windowTitle(), QStringLiteral("机打发票套打格式设置"));
    }

    // Never saved: the placeholder is chosen and the boxes show usable values, not 0.
    void styleWindowOnANewWorkstation()
    {
        TJiDaFaPiaoTaoDaGeShiFrm dlg(nullptr, ini.get());
        QCOMPARE(dlg.ComboBox_YangShiJiHe->currentData().toString(), TaoDaFaPiaoKongYangShi);
        // The placeholder and six styles.
        QCOMPARE(dlg.ComboBox_YangShiJiHe->count(), 7);
        QVERIFY(dlg.ComboBox_YangShiJiHe->itemText(0).startsWith(QStringLiteral("1无门诊发票套打格式( 100 x 90 )")));
        QVERIFY(dlg.CheckBox_Paper_NoScale->isChecked());
        QCOMPARE(dlg.NumberBox_X_ZoomPercent->value(), 100.0);
        QCOMPARE(dlg.NumberBox_MemoLineHeigth->value(), 5);
        // a stored style that is none of the list also opens on the placeholder
        ini->WriteParamEntryString(TaoDaFaPiaoJian::YangShi, QStringLiteral("{12345}"));
        // The settings are read when the window is built, so the changed style needs a second
        // window.
        TJiDaFaPiaoTaoDaGeShiFrm dlg2(nullptr, ini.get());
        QCOMPARE(dlg2.ComboBox_YangShiJiHe->currentData().toString(), TaoDaFaPiaoKongYangShi);
    }

    void styleWindowSavesAndReloads()
    {
        {
            TJiDaFaPiaoTaoDaGeShiFrm dlg(nullptr, ini.get());
            // Choosing a style fills in its paper size, so this has to come before the corrected
            // height; the other way round, 128 would replace the 127.
            dlg.ComboBox_YangShiJiHe->setCurrentIndex(dlg.ComboBox_YangShiJiHe->findData(kGuiZhou));
            QCOMPARE(dlg.NumberBox_Paper_Width->value(), 190); // the style's size
            QCOMPARE(dlg.NumberBox_Paper_Heigth->value(), 128);
            dlg.NumberBox_Paper_Heigth->setValue(127);          // and the operator's correction
            // The box has the opposite sense of the stored setting: unchecked means that the paper
            // size is set, which is read back as sheZhiZhiZhang below.
            dlg.CheckBox_Paper_NoScale->setChecked(false);
            dlg.NumberBox_X_Offset->setValue(-3);
            dlg.NumberBox_X_DPI->setValue(600);
            dlg.NumberBox_FontHeigth->setValue(4.2);
            dlg.Switch_FontBold->setChecked(true);
            // The colour is alpha, red, green, blue, so this is opaque blue.
            dlg.SheYanSe(0xFF0000FFu);
            dlg.NumberBox_Y_ZoomPercent->setValue(98.5);
            dlg.Button1->click();
            QCOMPARE(dlg.result(), int(GLO_ChuangKou_DuiHuaKuang::mrOk));
        }
        namespace K = TaoDaFaPiaoJian;
        QCOMPARE(ini->ReadParamEntryString(K::YangShi).asString(), kGuiZhou);
        // Reads the stored settings back as a whole, past the window, so a value that was only
        // kept in a control would not pass.
        const _TaoDaFaPiaoCanShu cs = _TaoDaFaPiaoCanShu::Du(*ini);
        QVERIFY(cs.sheZhiZhiZhang);
        QCOMPARE(cs.zhiGao, 127);
        QCOMPARE(cs.pianYiX, -3);
        QCOMPARE(cs.fenBianLvX, 600);
        QCOMPARE(cs.ziGao, 4.2);
        QVERIFY(cs.cuTi);
        QCOMPARE(cs.yanSe, QRgb(0xFF0000FFu));
        QCOMPARE(cs.suoFangY, 98.5);

        TJiDaFaPiaoTaoDaGeShiFrm again(nullptr, ini.get());
        QCOMPARE(again.ComboBox_YangShiJiHe->currentData().toString(), kGuiZhou);
        // Opening selects the stored style too, but that must not refill the size as a choice by
        // hand does, or the correction to 127 would be lost.
        QCOMPARE(again.NumberBox_Paper_Heigth->value(), 127); // opening keeps the stored size
        QVERIFY(!again.CheckBox_Paper_NoScale->isChecked());
        QCOMPARE(again.NumberBox_FontHeigth->value(), 4.2);
        QVERIFY(again.Switch_FontBold->isChecked());
        QCOMPARE(again.YanSe(), QRgb(0xFF0000FFu));
        // "取消" writes nothing
        again.NumberBox_X_Offset->setValue(7);
        again.Button_Exit->click();
        QCOMPARE(_TaoDaFaPiaoCanShu::Du(*ini).pianYiX, -3);
        if (!qEnvironmentVariableIsEmpty("BILLING_SHOTS_DIR")) { // for looking at the window
            again.show();
            QCoreApplication::processEvents();
            again.grab().save(qEnvironmentVariable("BILLING_SHOTS_DIR") + QStringLiteral("/style.png"));
        }
    }
};

// Supplies a main function with a QApplication, which the style window needs. The moc file is
// included after it because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestInvoiceOverprint)
#include "tst_invoice_overprint.moc"
