// The stock-document print frames: receipt, issue, price change, stock-take and drug
// maintenance. Each prints a document written the way its window writes it, with the built-in
// template of its category; totals are exact, missing documents print nothing, and the PDF
// shows what the stock keeper reads.
#include "core/UMessageBoxRecorder.h"
#include "core/UzqkFunPack_Text.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "printing/UFRDataModule.h"
#include "printing/UFrame_PRN.h"
#include "printing/report/ReportOutput.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/SignedIn.h"
#include "tests/support/PrintCapture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns the text of the PDF with its whitespace stripped, so a comparison doesn't depend on
// where the layout breaks lines or spaces columns; expected strings must be stripped the same way.
// Without pdftotext it returns a fixed sentence instead, so a search for a document's text fails
// and the message shows why.
QString pdfText(const report::PreparedReport &r)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        return QStringLiteral("<pdftotext is not installed>");
    // The folder and its PDF are deleted when this function returns, so the text has to be read,
    // and a copy to keep has to be made, before that.
    QTemporaryDir dir;
    const QString file = dir.filePath("doc.pdf");
    report::exportPdf(r, file);
    // a folder to keep the pages in for looking at them
    static int n = 0;
    // The static counter gives each kept document of one run its own name: doc1.pdf, doc2.pdf and
    // so on. QFile::copy doesn't overwrite, so a name left in the folder by an earlier run keeps
    // its old pages.
    if (!qEnvironmentVariableIsEmpty("STOCK_FRAMES_PDF_DIR"))
        QFile::copy(file, qEnvironmentVariable("STOCK_FRAMES_PDF_DIR") + QStringLiteral("/doc%1.pdf").arg(++n));
    QProcess p;
    // The "-" sends the extracted text to standard output, where it is read once the process has
    // ended or 30 seconds have passed.
    p.start(pdftotext, {file, "-"});
    p.waitForFinished(30000);
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// Reads a cell as Decimal, so amounts are compared with Decimal::of("22.34") and not with a binary
// floating point number, which can't hold 22.34 exactly.
Decimal dec(const QVariant &v)
{
    return TValue::fromVariant(v).asDecimal();
}

} // namespace

// Each test runs on its own database, data module and report module, made in init() and dropped in
// cleanup(). The operator record and the capture live for the whole run: the first is set up once,
// the second is emptied before each test.
class TestStockFrames : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    std::unique_ptr<TFRDataModule> fr;
    std::unique_ptr<TMessageBoxRecorder> boxes;
    TmyUserSecurityData usd = testsupport::withEveryRight();
    testsupport::PrintCapture capture;

    // Builds the frame through the factory by category, as registered in initTestCase(). The
    // parent is null, so the returned pointer is the frame's one owner and its datasets can be
    // inspected until the test ends.
    std::unique_ptr<TFrame_PRN> frame(const QString &category)
    {
        return std::unique_ptr<TFrame_PRN>(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, category));
    }
    // Needs exactly one captured document. A failed check in here leaves this function but not the
    // calling test, which would run on; that is why the tests call it as their last statement.
    void expectPdfContains(const QStringList &texts)
    {
        QCOMPARE(capture.printed.size(), 1);
        // every field the built-in template names is offered under that name
        QVERIFY2(capture.printed.first().warnings.isEmpty(), qPrintable(capture.printed.first().warnings.join('\n')));
        const QString text = pdfText(capture.printed.first());
        for (QString t : texts) {
            t.remove(QRegularExpression(QStringLiteral("\\s")));
            QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" not in: ") + text));
        }
    }
    // Adds a catalogue item. Tests rely on the fixed values too: the class 西药 is expected in the
    // price change, and the TRUE in YPSFJY has to come out as 基药 on an issue and a stock-take.
    void item(qint64 mlsn, const QString &mc, const QString &jx = QStringLiteral("片剂"))
    {
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, JX, SCDWDZ, PZWH, YPSFJY, YBLB, KCSL, DJ_SJ) "
                    "VALUES (:MLSN, '西药', :MC, '0.25g*24粒', '盒', :JX, '湖南九典制药', '国药准字H43020001', TRUE, "
                    "'甲类', 0, 12.5)",
                    {{"MLSN", mlsn}, {"MC", mc}, {"JX", jx}});
    }
    // Also writes supplier 7, whose name the receipt has to print. Call it once per test, as a
    // second call would insert the same supplier again.
    void receiptHead(qint64 djh)
    {
        dm->Execute("INSERT INTO G_GONGHUOSHANG (GONGHUOSHANGSN, MINGCHENG) VALUES (7, '国药控股湖南有限公司')");
        dm->Execute("INSERT INTO G_KC_R1 (RUKUDANJUHAO, CAOZUOYUANSN, RUKUSHIJIAN, GONGHUOSHANGSN, RUKUDANLEIXING, "
                    "DENGJISHIJIAN) VALUES (:D, 1, TIMESTAMP '2026-03-02 09:30:00', 7, '普通进货入库', "
                    "TIMESTAMP '2026-03-02 09:35:00')",
                    {{"D", djh}});
    }
    // Copies name, specification, unit and sale price from the catalogue, so the item must exist:
    // for an unknown mlsn the SELECT yields no row and nothing is inserted, without an error. The
    // price is passed as text and becomes a Decimal, so "1.234" reaches the database exactly.
    void batch(qint64 id, qint64 djh, qint64 mlsn, int qty, const char *jj)
    {
        dm->Execute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, GG, DW, RUKUSHULIANG, SHENGYUSHULIANG, "
                    "JJ, SJ, CHANPINPIHAO, SHENGCHANRIQI, YOUXIAORIQI) SELECT :ID, :D, MLSN, MC, GG, DW, :Q, :Q, :JJ, "
                    "DJ_SJ, 'P2026A', DATE '2026-01-05', DATE '2028-01-04' FROM G_3MMX WHERE MLSN = :MLSN",
                    {{"ID", id}, {"D", djh}, {"MLSN", mlsn}, {"Q", qty}, {"JJ", QVariant::fromValue(Decimal::of(jj))}});
    }
    void issueHead(qint64 djh)
    {
        dm->Execute("INSERT INTO G_KC_C1 (CHUKUDANJUHAO, CAOZUOYUANSN, HUAJIASHIJIAN, CHUKUDANLEIXING, BINGRENSN, XM, XB) "
                    "VALUES (:D, 1, TIMESTAMP '2026-03-03 10:00:00', '前台划价销售', 42, '王小红', '女')",
                    {{"D", djh}});
    }
    // Like batch(), inserts nothing for an unknown item. The sale price comes from the caller, not
    // from the catalogue, and batchId is written as given, which lets a test point a line at a
    // batch that doesn't exist.
    void issueLine(qint64 id, qint64 djh, qint64 mlsn, int sl, const char *sj, qint64 batchId)
    {
        dm->Execute("INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, GG, DW, SL, SJ, JJ, RUKU_MINGXIJILUSN, "
                    "YPSFJY, YBLB) SELECT :ID, :D, MLSN, MC, GG, DW, :SL, :SJ, 1.2, :B, YPSFJY, YBLB FROM G_3MMX "
                    "WHERE MLSN = :MLSN",
                    {{"ID", id}, {"D", djh}, {"MLSN", mlsn}, {"SL", sl}, {"SJ", QVariant::fromValue(Decimal::of(sj))},
                     {"B", batchId}});
    }

private slots:
    // Runs once, before the first test. Preview and printer choice are switched off so that a
    // print goes straight to the output, and the frames are registered here because frame() finds
    // them by category.
    void initTestCase()
    {
        usd.UserSN = 1;
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        usd.XiTongGuiZeCanShuRec.GLO_JIGOUDIANHUA = QStringLiteral("0731-88886666");
        RegisterAllPrintFrames();
    }
    // The order matters: the data module needs the database's parameters to connect, and item()
    // needs the connected module. The capture is cleared because the tests count documents from
    // zero.
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        SetMyDataModule(dm.get());
        fr = std::make_unique<TFRDataModule>();
        boxes = std::make_unique<TMessageBoxRecorder>();
        capture.clear();
        item(1001, QStringLiteral("阿莫西林胶囊"), QStringLiteral("硬胶囊剂"));
        item(1002, QStringLiteral("布洛芬缓释胶囊"));
    }
    // Takes things down in the reverse order. The global pointer is cleared before the data module
    // is destroyed, so it never points at a dead object, and the database goes last because the
    // module is connected to it.
    void cleanup()
    {
        boxes.reset();
        fr.reset();
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }

    void eachCategoryHasItsFrame_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("frameClass");
        QTest::newRow("receipt") << "进货入库单" << "TFrame_PRN_RUKUDAN";
        QTest::newRow("issue") << "出库单" << "TFrame_PRN_ChuKuDan";
        QTest::newRow("price change") << "药材调价单" << "TFrame_PRN_PinMuTiaoJiaBiao";
        QTest::newRow("stock-take") << "库存盘点表" << "TFrame_PRN_PanDianDan";
        QTest::newRow("maintenance") << "药品养护登记表" << "TFrame_PRN_YaoPinYangHu";
    }
    // The meta-object gives the class of the object really built, though the factory returns it as
    // a TFrame_PRN pointer. The frame must also stay hidden, since printing needs no window of its
    // own.
    void eachCategoryHasItsFrame()
    {
        QFETCH(QString, category);
        QFETCH(QString, frameClass);
        auto f = frame(category);
        QVERIFY(f);
        QCOMPARE(QString::fromLatin1(f->metaObject()->className()), frameClass);
        QVERIFY(f->isHidden());
    }

    // 10 at 1.234 and 5 at 2.000 make 22.34; the unit prices keep three decimals.
    void receiptTotalsExactly()
    {
        receiptHead(300);
        batch(1, 300, 1001, 10, "1.234");
        batch(2, 300, 1002, 5, "2.000");
        auto f = frame("进货入库单");
        QVERIFY(f->DaYinShuJu(&usd, 300, {}));
        QCOMPARE(capture.outputs, QList<TfrxReport::Output>{TfrxReport::Output::Print});
        // 12.34 + 10.00. Had the unit price been rounded to 1.23 first, the first line would give
        // 12.30 and the total 22.30.
        QCOMPARE(dec(f->FR_MT_A.value(0, "RUKUZONGJINE")), Decimal::of("22.34"));
        QCOMPARE(f->FR_MT_A.value(0, "GONGHUOSHANGMINGCHENG").toString(), QString("国药控股湖南有限公司"));
        QCOMPARE(f->FR_MT_A.value(0, "RUKUYUAN").toString().isEmpty(), false);
        QCOMPARE(f->FR_MT_B.rowCount(), 2);
        // batch() stores no dosage form in the line, so this is the value item() gave the
        // catalogue.
        QCOMPARE(f->FR_MT_B.value(0, "JX").toString(), QString("硬胶囊剂"));
        QCOMPARE(dec(f->FR_MT_B.value(0, "DJ_JJ")), Decimal::of("1.234"));
        // Pins how many line fields a receipt offers to templates; adding or removing an alias has
        // to change this number too.
        QCOMPARE(FRDataModule()->F_B().aliases.size(), 14);
        expectPdfContains({"进货入库单", "阿莫西林胶囊", "1.234", "22.34", "国药控股湖南有限公司"});
    }

    // An issue of 3 at 12.5 next to one of 2 at 1.25; the second line's batch is gone and the
    // item of the first has no insurance codes.
    void issueLinesTotalsAndLostBatch()
    {
        receiptHead(300);
        batch(1, 300, 1001, 10, "1.234");
        issueHead(400);
        issueLine(11, 400, 1001, 3, "12.5", 1);
        // No batch 999 is written, so this line keeps its item and its price but has nothing to
        // take a batch number or dates from.
        issueLine(12, 400, 1002, 2, "1.25", 999);
        // Only item 1001, the one on the first line, gets this code, and it is expected in row 0
        // below.
        dm->Execute("INSERT INTO G_3MMX_A3 (MLSN, GUOJIA_FUMA) VALUES (1001, 'XJ01CAA040E001010100001')");
        auto f = frame("出库单");
        QVERIFY(f->DaYinShuJu(&usd, 400, {}));
        const fb::DataSet &b = f->FR_MT_B;
        QCOMPARE(b.rowCount(), 2);
        QCOMPARE(dec(b.value(0, "XIAOJIJINE")), Decimal::of("37.5"));
        QCOMPARE(b.value(0, "YPSFJY").toString(), QString("基药"));
        QCOMPARE(b.value(0, "CHANPINPIHAO").toString(), QString("P2026A"));
        QCOMPARE(b.value(0, "GUOJIA_FUMA").toString(), QString("XJ01CAA040E001010100001"));
        QVERIFY(b.isNull(1, b.fieldIndex("CHANPINPIHAO")));
        // a missing batch leaves its dates empty rather than printing a made-up day
        QVERIFY(b.isNull(1, b.fieldIndex("YOUXIAORIQI")));
        // 3 × 12.5 = 37.5 and 2 × 1.25 = 2.5, together 40. The line with the lost batch still
        // counts towards the total.
        QCOMPARE(dec(f->FR_MT_A.value(0, "CHUKUZONGJINE")), Decimal::of("40"));
        QCOMPARE(f->FR_MT_A.value(0, "CHUKUZONGJINE_DAXIE").toString(),
                 TzqkFunPack_Text::MoneySmallToBig(Decimal::of("40")));
        QCOMPARE(f->FR_MT_A.value(0, "KEHUXINGMING").toString(), QString("王小红"));
        // the line id is filled but no template can name it
        QVERIFY(!FRDataModule()->F_B().aliases.join('|').contains("MINGXIJILUSN"));
        // The page shows two decimals, 37.50 and 40.00, while the checks on the datasets above
        // compare the values as numbers.
        expectPdfContains({"出库单", "王小红", "37.50", "40.00"});
    }

    // Documents without lines: a receipt or an issue prints its head with a zero total; a
    // price change, a stock-take or a maintenance register counts as not found.
    void documentsWithoutLines_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("prints");
        QTest::newRow("receipt") << "进货入库单" << true;
        QTest::newRow("issue") << "出库单" << true;
        QTest::newRow("price change") << "药材调价单" << false;
        QTest::newRow("stock-take") << "库存盘点表" << false;
        QTest::newRow("maintenance") << "药品养护登记表" << false;
    }
    // The heads of all five kinds of document are written under the same number 500, so the data
    // row decides nothing but which frame looks for it.
    void documentsWithoutLines()
    {
        QFETCH(QString, category);
        QFETCH(bool, prints);
        receiptHead(500);
        issueHead(500);
        dm->Execute("INSERT INTO G_KC_T1 (TIAOJIADANJUHAO, CAOZUOYUANSN, TIAOJIASHIJIAN) VALUES (500, 1, FUN_NOW())");
        dm->Execute("INSERT INTO G_KC_P1 (PANDIANDANJUHAO, CAOZUOYUANSN, PANDIANSHIJIAN) VALUES (500, 1, FUN_NOW())");
        dm->Execute("INSERT INTO G_KCYH_A1 (YANGHUDANJUHAO, CAOZUOYUANSN, YANGHUSHIJIAN) VALUES (500, 1, FUN_NOW())");
        auto f = frame(category);
        QCOMPARE(f->DaYinShuJu(&usd, 500, {}), prints);
        QCOMPARE(capture.printed.size(), prints ? 1 : 0);
        if (prints) {
            QCOMPARE(f->FR_MT_B.rowCount(), 0);
            // The two printing categories name their total differently. It must be a real zero in
            // the head row even though there are no lines to add up.
            const QString total = category == "出库单" ? "CHUKUZONGJINE" : "RUKUZONGJINE";
            QCOMPARE(dec(f->FR_MT_A.value(0, total)), Decimal::fromInt(0));
        }
        // and a number that is no document at all prints nothing, without a message
        QVERIFY(!frame(category)->DaYinShuJu(&usd, 777, {}));
        // Covers both calls, so the three categories that find no lines for document 500 must also
        // report this by their return value alone.
        QCOMPARE(boxes->count(), 0);
    }

    // Counted 8 against 10 at 1.5 and 2: -2, -3, -4.
    void stockTakeDifferences()
    {
        dm->Execute("INSERT INTO G_GONGHUOSHANG (GONGHUOSHANGSN, MINGCHENG) VALUES (7, '国药控股湖南有限公司')");
        // The blanks around the remark are deliberate: the head is expected to hold it trimmed.
        dm->Execute("INSERT INTO G_KC_P1 (PANDIANDANJUHAO, CAOZUOYUANSN, PANDIANSHIJIAN, BEIZHUXINXI) "
                    "VALUES (600, 1, TIMESTAMP '2026-03-31 17:00:00', ' 月末盘点 ')");
        dm->Execute("INSERT INTO G_KC_P2 (MINGXIJILUSN, PANDIANDANJUHAO, MLSN, MC, GG, DW, SL_ZHANGMIAN, SL_SHIJI, "
                    "YINGKUILEIXING, YINGKUIYUANYIN, BEIZHUXINXI, DJ_JJ, DJ_SJ, RUKU_GONGHUOSHANGSN, CHANPINPIHAO) "
                    "VALUES (61, 600, 1001, '阿莫西林胶囊', '0.25g*24粒', '盒', 10, 8, '盘亏', '破损', '货架底层', 1.5, 2, 7, "
                    "'P2026A')");
        auto f = frame("库存盘点表");
        QVERIFY(f->DaYinShuJu(&usd, 600, {}));
        const fb::DataSet &b = f->FR_MT_B;
        QCOMPARE(b.value(0, "YINGKUISHULIANG").toLongLong(), -2LL);
        QCOMPARE(dec(b.value(0, "JINJIA_YINGKUIJINE")), Decimal::of("-3"));
        // The difference is counted minus booked, so a shortage is negative: 8 - 10 = -2, and -2 ×
        // 2 = -4. The price is the line's own; the catalogue price of 12.5 would give -25.
        QCOMPARE(dec(b.value(0, "SHOUJIA_YINGKUIJINE")), Decimal::of("-4"));
        // The stock-take line has no such column filled, so the value comes from the catalogue
        // item.
        QCOMPARE(b.value(0, "YPSFJY").toString(), QString("基药"));
        QCOMPARE(b.value(0, "BEIZHUXINXI").toString(), QString("货架底层"));
        QCOMPARE(b.value(0, "GongHuoShangMingCheng").toString(), QString("国药控股湖南有限公司"));
        QCOMPARE(f->FR_MT_A.value(0, "BEIZHUXINXI").toString(), QString("月末盘点"));
        expectPdfContains({"库存盘点表", "阿莫西林胶囊", "盘亏", "破损", "月末盘点"});
    }

    // A price change written by the data module; the item deleted since prints its line's own
    // columns and empty catalogue columns.
    void priceChangeAndDeletedItem()
    {
        QList<_PinMuShouJiaTiaoZhengRec> lines;
        // Both lines get the same prices and differ in item and name; the line numbers become 1011
        // and 1012.
        for (qint64 mlsn : {1001, 1002}) {
            _PinMuShouJiaTiaoZhengRec r;
            r.MINGXIJILUSN = mlsn + 10;
            r.MLSN = mlsn;
            r.MC = mlsn == 1001 ? QStringLiteral("阿莫西林胶囊") : QStringLiteral("布洛芬缓释胶囊");
            r.GG = QStringLiteral("0.25g*24粒");
            r.DW = QStringLiteral("盒");
            r.DJ1 = Decimal::of("12.5");
            r.DJ2 = Decimal::of("13.8");
            r.BZXX = QStringLiteral("厂家调价");
            lines << r;
        }
        QVERIFY(dm->WuPinShouJiaTiaoZheng_DengJi(usd, 700, QStringLiteral(" 三月调价 "), lines));
        // The item is removed after the price change is stored, so the second line can still show
        // the name and prices it holds itself, while its catalogue class must come out null.
        dm->Execute("DELETE FROM G_3MMX WHERE MLSN = 1002");
        auto f = frame("药材调价单");
        QVERIFY(f->DaYinShuJu(&usd, 700, {}));
        QCOMPARE(f->FR_MT_A.value(0, "BEIZHUXINXI").toString(), QString("三月调价"));
        const fb::DataSet &b = f->FR_MT_B;
        QCOMPARE(b.rowCount(), 2);
        QCOMPARE(b.value(0, "LB_3MDLB").toString(), QString("西药"));
        QVERIFY(b.isNull(1, b.fieldIndex("LB_3MDLB")));
        QCOMPARE(b.value(1, "MC").toString(), QString("布洛芬缓释胶囊"));
        QCOMPARE(dec(b.value(1, "DJ2")), Decimal::of("13.8"));
        expectPdfContains({"药材调价单", "三月调价", "布洛芬缓释胶囊", "厂家调价"});
    }

    // Stores the register through the data module and reads it back through the frame, so both
    // must agree on the columns. The record sets no dosage form; the one checked below comes from
    // the catalogue.
    void maintenanceRegister()
    {
        _YaoPinYangHuMingXiRec r;
        r.MINGXIJILUHAO = 81;
        r.MLSN = 1001;
        r.MC = QStringLiteral("阿莫西林胶囊");
        r.GG = QStringLiteral("0.25g*24粒");
        r.DW = QStringLiteral("盒");
        r.CUNFANGWEIZHI = QStringLiteral("A区3号架");
        r.WAIGUAN = QStringLiteral("完好");
        r.BAOZHUANG = QStringLiteral("完好");
        r.CHUCUNQINGKUANG = QStringLiteral("阴凉干燥");
        r.YANGHUJIELUN = QStringLiteral("合格");
        r.WENDU = Decimal::of("18.5");
        r.SHIDU = Decimal::of("55");
        QVERIFY(dm->YaoPinYangHu_DengJi(usd, 800, {r}));
        auto f = frame("药品养护登记表");
        QVERIFY(f->DaYinShuJu(&usd, 800, {}));
        QCOMPARE(f->FR_MT_B.value(0, "JX").toString(), QString("硬胶囊剂"));
        QCOMPARE(dec(f->FR_MT_B.value(0, "WENDU")), Decimal::of("18.5"));
        QVERIFY(!f->FR_MT_A.value(0, "CauoZuoYuanMingCheng").toString().isEmpty());
        expectPdfContains({"药品养护登记表", "阿莫西林胶囊", "A区3号架", "合格"});
    }

    void designOpensOnDummyRows_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("dummyA"); // field of FR_MT_A set to -1, or empty
        QTest::addColumn<QString>("dummyB"); // field of FR_MT_B set to -1, or empty
        QTest::newRow("receipt") << "进货入库单" << "RUKUDANJUHAO" << "";
        QTest::newRow("issue") << "出库单" << "" << "";
        QTest::newRow("price change") << "药材调价单" << "" << "";
        QTest::newRow("stock-take") << "库存盘点表" << "" << "";
        QTest::newRow("maintenance") << "药品养护登记表" << "" << "MLSN";
    }
    // Opens the designer without any document. The frame must fill one row in each of its two
    // datasets, so that the template has fields to show, and must send nothing to the printer.
    void designOpensOnDummyRows()
    {
        QFETCH(QString, category);
        QFETCH(QString, dummyA);
        QFETCH(QString, dummyB);
        auto f = frame(category);
        QVERIFY(f->SheJiDaYinMuBan(&usd));
        QCOMPARE(capture.designed, 1);
        QVERIFY(capture.outputs.isEmpty());
        QCOMPARE(f->FR_MT_A.rowCount(), 1);
        QCOMPARE(f->FR_MT_B.rowCount(), 1);
        QVERIFY(!f->FR_MT_A.value(0, "JIGOUMINGCHENG").toString().isEmpty());
        if (!dummyA.isEmpty())
            QCOMPARE(f->FR_MT_A.value(0, dummyA).toLongLong(), -1LL);
        if (!dummyB.isEmpty())
            QCOMPARE(f->FR_MT_B.value(0, dummyB).toLongLong(), -1LL);
        // The report module has to point at this frame's own datasets, not at copies, so the frame
        // must outlive the use of them. The third dataset stays unbound.
        QVERIFY(FRDataModule()->F_A().table == &f->FR_MT_A);
        QVERIFY(FRDataModule()->F_B().table == &f->FR_MT_B);
        QVERIFY(FRDataModule()->F_C().table == nullptr);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included below it.
QTEST_MAIN(TestStockFrames)
#include "tst_stock_frames.moc"
