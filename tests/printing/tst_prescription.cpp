// The prescription: its body text laid out by the rules, and the print of a long order to PDF.
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Clinical.h"
#include "printing/UFRDataModule.h"
#include "printing/UFrame_PRN.h"
#include "printing/UFrame_PRN_YiZhu.h"
#include "printing/report/ReportOutput.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/PrintCapture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// "FENLEI|group|MC|GG|DW|YONGLIANG|PINDU|TIANSHU|LINCHUANGYONGLIANG|YONGFA|DANJIA_K2|ZIBEI|PAOZHI|MC_K1|SHELF"
fb::DataSet lines(const QStringList &rows)
{
    // Builds an in-memory table with the columns BuJu reads, so the layout can be tested without a
    // database. Each row string is split on the bar, and the position of a part decides its column
    // and its type.
    fb::DataSet ds;
    for (const char *f : {"FENLEI", "FENZUDADANHAO", "MC", "GG", "DW", "YONGLIANG", "PINDU", "TIANSHU",
                          "LINCHUANGYONGLIANG", "YONGFA", "DANJIA_K2", "SHIFOUZIBEI", "CAOYAOPAOZHI", "MC_K1",
                          "BAIFANGWEIZHI"}) {
        // The fields are added in the order of the row string, because appendRow below fills them
        // by position. Moving a name here means moving the matching part in each test row as well.
        fb::Field fld;
        fld.name = QString::fromLatin1(f);
        ds.addField(fld);
    }
    for (const QString &r : rows) {
        const QStringList v = r.split('|');
        QVector<QVariant> row;
        // Exactly 15 parts are taken. A missing part reads as an empty string through value(i),
        // and a surplus trailing bar, as in the first herb row, is ignored.
        for (int i = 0; i < 15; ++i) {
            const QString s = v.value(i);
            // Columns 1 and 5 to 7 are whole numbers, column 10 is a decimal price where blank
            // counts as 0, and column 11 is true only for "1". The rest stay text.
            if (i == 1 || (i >= 5 && i <= 7))
                row << s.toLongLong();
            else if (i == 10)
                row << QVariant::fromValue(*Decimal::parse(s.isEmpty() ? QStringLiteral("0") : s));
            else if (i == 11)
                row << (s == "1");
            else
                row << s;
        }
        ds.appendRow(row);
    }
    return ds;
}

// Every character is 10 wide, so fill spaces are easy to count.
double tenEach(const QString &t) { return 10.0 * t.size(); }

} // namespace

// Works at two levels. The layout tests call BuJu directly with rows from lines(), while the last
// test saves an order, prints it through the registered frame and exports the captured pages.
class TestPrescription : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Only the PDF test fills these pointers. They are declared in the order of their dependence,
    // so if a failed check leaves that test early, the destructor still releases fr, then dm, then
    // db.
    std::unique_ptr<TMyDataModule> dm;
    std::unique_ptr<TFRDataModule> fr;
    testsupport::PrintCapture capture;

private slots:
    void layout_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("sections");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("amount");
        // The amount is quantity x times x days x price, summed: 10 x 1 x 7 x 0.6 = 42 and 15 x 1
        // x 7 x 1 = 105 give 147. The seven days also become the 7 in the footer.
        QTest::newRow("herbs only begin with two breaks")
            << QStringList{"草药|5|当归|片|g|10|1|7||水煎服|0.6|0||||", "草药|5|黄芪|片|g|15|1|7||水煎服|1|0|先煎|||"}
            << int(eDaYinNeiRong_ZhongYao) << ""
            << "\r\n\r\n当归  10 g  黄芪  15 g{先煎}\r\n中药共取 7 副  水煎服" << "147";
        // The self-supplied drug is printed with its mark but not charged, so only 2 x 15.5 = 31
        // remains. The second row has no shelf, and then no angle brackets appear.
        QTest::newRow("single drug with shelf and self-supplied mark")
            << QStringList{"单药|1|阿莫西林|0.25g|盒|2|1|1||口服|15.5|0|||A3", "单药|1|维C|0.1g|瓶|1|1|1||口服|3|1|||"}
            << int(eDaYinNeiRong_XiYaoChengYao) << "shelf"
            << "阿莫西林  0.25g x 2 盒<A3>\r\n    用法:口服\r\n维C  0.1g x 1 瓶[自备]\r\n    用法:口服\r\n\r\n"
            << "31";
        QTest::newRow("alias blank falls back to the name")
            << QStringList{"单药|1|阿莫西林|0.25g|盒|2|1|1||口服|1|0||阿莫仙|", "单药|1|维C|0.1g|瓶|1|1|1||口服|1|0|||"}
            << int(eDaYinNeiRong_XiYaoChengYao) << "alias"
            << "阿莫仙  0.25g x 2 盒\r\n    用法:口服\r\n维C  0.1g x 1 瓶\r\n    用法:口服\r\n\r\n" << "3";
        // The first line has 12 characters before its bar and the second only 11, so the second
        // gets one fill space more and the bars line up. The clinical dosage replaces "x 1 支" in
        // the text, yet the amount still uses the quantity: 12 + 6 + 6 = 24.
        QTest::newRow("classic group: usage after the middle line")
            << QStringList{"组药|9|甲|1g|支|2|2|3||静滴|1|0|||", "组药|9|乙乙|1g|支|1|2|3|半支|静滴|1|0|||",
                           "组药|9|丙|1g|支|1|2|3||静滴|1|0|||"}
            << int(eDaYinNeiRong_XiYaoChengYao) << ""
            << "\r\n\r\n甲 (1g) x 2 支 |\r\n乙乙 (1g)  半支  |用法:静滴 每日2次 x 3天\r\n丙 (1g) x 1 支 |" << "24";
        // The letters follow the order of the groups and not their numbers: groups 3 and 4 become
        // A and B. The amount is 2 x 1 x 1 + 1 x 2 x 2 = 6.
        QTest::newRow("new layout: groups lettered A, B")
            << QStringList{"组药|3|甲|1g|支|2|1|1||静滴|1|0|||", "组药|4|乙|2g|支|1|2|2||肌注|1|0|||"}
            << int(eDaYinNeiRong_XiYaoChengYao) << "new"
            << "\r\n\r\nA1-   甲 (1g)   x 2支\r\n           用法:静滴 每日1次 x 1天\r\n\r\n"
               "B1-   乙 (2g)   x 1支\r\n           用法:肌注 每日2次 x 2天"
            << "6";
        // A quantity of 1 is not printed, while 2 gives "x 2 次". Both lines share one group
        // heading, and the amount is 1 x 5 x 30 + 2 x 5 x 20 = 350.
        QTest::newRow("treatments with dosage and trailer")
            << QStringList{"诊疗|7|针灸||次|1|1|5|半小时|每日一次|30|0|||", "诊疗|7|推拿||次|2|1|5||每日一次|20|0|||"}
            << int(eDaYinNeiRong_ZhenLiao) << "trailer"
            << "===== 第 1 组, 用法: 每日一次,共 5次 =====\r\n针灸(半小时)\r\n推拿  x 2 次\r\n"
               "----（处方正文结尾,以下空白）----"
            << "350";
    }
    void layout()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, sections);
        QFETCH(QString, rule);
        QFETCH(QString, text);
        QFETCH(QString, amount);
        _TXiTongGuiZeCanShuRecord rules;
        rules.GLO_CAOYAOCHUFANG_HANGSHULIANG = 4;
        rules.GLO_CAOYAOCHUFANG_DUIQIHANZISHU = 4;
        // Each data row switches on at most one of these four rules by its keyword, so a failing
        // row points to a single rule. A misspelt keyword would quietly leave all four off.
        rules.GLO_DANYAOCHUFANG_BAIFANGWEIZHI = rule == "shelf";
        rules.GLO_CHUFANGSHIYONGBIEMING = rule == "alias";
        rules.GLO_ZUYAOCHUFANG_XINPAIBAN = rule == "new";
        rules.GLO_CHUFANGJIEWEITISHIKONGBAI = rule == "trailer";
        Decimal a;
        // BuJu returns the text and hands the amount back through the reference a. Passing tenEach
        // as the measure keeps the fill spaces independent of the fonts on the machine.
        const QString got = TFrame_PRN_YiZhu::BuJu(lines(rows), rules, true, TChuFangDaYinNeiRong::fromInt(sections), a,
                                                   tenEach);
        QCOMPARE(got, text);
        QCOMPARE(a, *Decimal::parse(amount));
    }

    void herbsFourPerLine()
    {
        QStringList rows;
        for (int i = 1; i <= 9; ++i)
            rows << QStringLiteral("草药|5|药%1|片|g|1|1|3||煎|1|0||||").arg(i);
        // The rules stay at their defaults here, unlike in layout(), so this test also pins the
        // default of four herbs per line.
        _TXiTongGuiZeCanShuRecord rules;
        Decimal a;
        // The herb section begins with two line breaks, as the first layout row shows. Without
        // trimmed() the split would put empty entries first and shift the indexes below.
        const QStringList printedLines =
            TFrame_PRN_YiZhu::BuJu(lines(rows), rules, false, eDaYinNeiRong_ZhongYao, a, tenEach)
                .trimmed()
                .split(QStringLiteral("\r\n"));
        QCOMPARE(printedLines.size(), 4); // 4 + 4 + 1 herbs, then the footer
        QVERIFY(printedLines[0].startsWith(QStringLiteral("药1")) && printedLines[0].contains(QStringLiteral("药4")));
        QVERIFY(printedLines[1].startsWith(QStringLiteral("药5")));
        QCOMPARE(printedLines[3], QStringLiteral("中药共取 3 副  煎"));
    }

    void noLinesNoText()
    {
        // Starts from a non-zero amount on purpose: BuJu must reset it to zero even when there are
        // no lines, rather than leave the caller's old value.
        Decimal a = Decimal::of("5");
        QCOMPARE(TFrame_PRN_YiZhu::BuJu(lines({}), _TXiTongGuiZeCanShuRecord(), true,
                                        eDaYinNeiRong_XiYaoChengYao | eDaYinNeiRong_ZhongYao, a, tenEach),
                 QString());
        QCOMPARE(a, Decimal());
    }

    void longPrescriptionPrintsToPdf()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        // The global pointer is set before the report module and the frames are created, and it is
        // cleared again at the end before dm is destroyed.
        SetMyDataModule(dm.get());
        fr = std::make_unique<TFRDataModule>();
        TMessageBoxRecorder boxes;
        RegisterAllPrintFrames();
        TmyUserSecurityData usd;
        usd.UserSN = 1;
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false; // everyone may write here
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        usd.XiTongGuiZeCanShuRec.GLO_CHUFANGJIEWEITISHIKONGBAI = true;
        usd.AppendRightItem(10910, {10910, QStringLiteral("医嘱书写时调整价格"), true});
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ) VALUES (1, '张三', '男', '1980-05-01')");
        // These two catalogue rows are what the order lines refer to by MLSN 1 and 2. Their
        // prices, 15.5 and 0.6, match the ones the lines carry.
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, DJ_SJ, ISLOCKED) VALUES (1, '西药', '阿莫西林', 15.5, FALSE)");
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, DJ_SJ, ISLOCKED) VALUES (2, '草药', '当归', 0.6, FALSE)");
        TYiZhuMingXiList l;
        // Twenty single drugs and forty herbs make the order long enough to need a second page.
        // The number in each name keeps the lines distinct in the printed text.
        for (int i = 0; i < 60; ++i) {
            _YiZhuMingXiRec r;
            r.MINGXIJILUSN = 100 + i;
            r.MLSN = i < 20 ? 1 : 2;
            r.MC = i < 20 ? QStringLiteral("阿莫西林%1").arg(i) : QStringLiteral("当归%1").arg(i);
            r.GG = QStringLiteral("规格");
            r.DW = i < 20 ? QStringLiteral("盒") : QStringLiteral("g");
            r.FENLEI = i < 20 ? QStringLiteral("单药") : QStringLiteral("草药");
            r.YONGLIANG = 2;
            r.PINDU = 1;
            r.TIANSHU = i < 20 ? 1 : 7;
            r.YONGFA = QStringLiteral("口服");
            r.FENZUDADANHAO = i < 20 ? 1 : 2;
            r.ZUNEIPAIXUHAO = i;
            r.YBLB = QStringLiteral("甲类");
            r.DANJIA_K1 = i < 20 ? Decimal::of("15.5") : Decimal::of("0.6");
            r.DANJIA_K2 = r.DANJIA_K1;
            // The first drug is self-supplied, so 19 of the 20 are charged: 19 x 2 x 15.5 = 589,
            // plus 336 for the herbs, gives the 925 checked below.
            r.SHIFOUZIBEI = i == 0;
            l << r;
        }
        QVERIFY2(dm->MenZhenYiZhu_CunPan(usd, 500, 1, QDateTime(QDate(2026, 3, 2), QTime(9, 0)), "多喝水", "感冒", "",
                                         "普通处方", false, "", l),
                 qPrintable(dm->LastErrorText()));
        // The frame has no parent widget, so the unique_ptr is its sole owner. The lookup works
        // only after RegisterAllPrintFrames above.
        std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, QStringLiteral("处方单")));
        QVERIFY(f);
        // The sections travel as one integer combined from flags. Both are needed, since the order
        // mixes drugs and herbs.
        QVERIFY(f->DaYinShuJu(&usd, 500, {TValue(int(eDaYinNeiRong_XiYaoChengYao | eDaYinNeiRong_ZhongYao))}));
        QCOMPARE(capture.printed.size(), 1);
        QVERIFY2(capture.printed.first().pages.size() >= 2, "a long prescription breaks pages");
        // 19 charged drugs x 31 + 40 herbs x 2 x 7 x 0.6
        QCOMPARE(f->FR_MT_A.tvalue(0, "ZONGJINE_XIAOXIE").asDecimal(), Decimal::of("925.00"));
        // The last detail row must be the total, so the summary follows all the lines.
        QCOMPARE(f->FR_MT_B.value(f->FR_MT_B.rowCount() - 1, 0).toString(), QStringLiteral("总计"));
        QTemporaryDir dir;
        // Setting CLINIC_KEEP_PDF to a path keeps the file for viewing by eye. Otherwise it goes
        // to the temporary directory, which is removed when dir leaves scope.
        const QString pdf = qEnvironmentVariable("CLINIC_KEEP_PDF", dir.filePath("rx.pdf"));
        report::exportPdf(capture.printed.first(), pdf);
        QVERIFY(QFileInfo(pdf).size() > 1000);
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        // The text check is optional: where pdftotext is not installed, the test relies on the
        // file size alone. The "-" argument sends the text to standard output, where it is read as
        // UTF-8.
        if (!pdftotext.isEmpty()) {
            QProcess p;
            p.start(pdftotext, {pdf, "-"});
            p.waitForFinished(30000);
            const QString text = QString::fromUtf8(p.readAllStandardOutput());
            QVERIFY(text.contains(QStringLiteral("阿莫西林0")));
            QVERIFY(text.contains(QStringLiteral("中药共取")));
            QVERIFY(text.contains(QStringLiteral("张三")));
        }
        // Released in reverse order of creation: the frame and the report module first, then the
        // global pointer, and only then the data module and its database.
        f.reset();
        fr.reset();
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }
};

// The Q_OBJECT class lives in this source file, so the moc output has to be included after it.
QTEST_MAIN(TestPrescription)
#include "tst_prescription.moc"
