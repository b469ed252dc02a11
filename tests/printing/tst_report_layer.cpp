// The report layer without a screen: templates prepare into the expected pages, bad templates
// are refused with a message, PDF and JPEG exports.
#include "printing/report/ReportEngine.h"
#include "printing/report/ReportOutput.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>

using namespace report;

namespace {

// Builds a dataset with fields but no rows. Callers append rows whose values follow the order of
// the fields given here.
fb::DataSet table(const QVector<QPair<QString, fb::FieldType>> &fields)
{
    fb::DataSet ds;
    for (const auto &f : fields) {
        fb::Field fld;
        fld.name = f.first;
        fld.type = f.second;
        ds.addField(fld);
    }
    return ds;
}

// The data a report is prepared from: three datasets under the names F_A, F_B and F_C that the
// templates use. ds holds pointers to a, b and c of this same object, so a copied Data would still
// point into the first one.
struct Data {
    fb::DataSet a, b, c;
    ReportDataset ds[3];
    Data()
    {
        // The alias list starts empty. A test that refers to fields by their Chinese names fills
        // it in as "FIELD=alias" entries.
        ds[0] = {"F_A", &a, {}};
        ds[1] = {"F_B", &b, {}};
        ds[2] = {"F_C", &c, {}};
    }
};

// Wraps bands into a whole template with one A4 page and 10 mm margins, which leaves a body 190 mm
// wide from 10 mm to 287 mm. The expected positions in the tests are therefore 10 mm more than
// those in the bands. Both arguments are filled in by one arg() call, so a percent sign with a
// digit inside the bands is not taken for a placeholder.
QByteArray page(const QString &bands, const QString &extra = QString())
{
    return QStringLiteral("<report name=\"t\" %1><page width=\"210\" height=\"297\" left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"/>%2</report>")
        .arg(extra, bands)
        .toUtf8();
}

} // namespace

// Most tests take the same path: fill a Data, load a template built by page(), prepare() both into
// pages, then compare the placed items or an exported document.
class TestReportLayer : public QObject {
    Q_OBJECT
private slots:
    void referencesThroughAliasesWithFormats()
    {
        Data d;
        d.a = table({{"JIGOUMINGCHENG", fb::FieldType::String}, {"JINE", fb::FieldType::Decimal},
                     {"DAYINRIQI", fb::FieldType::Timestamp}, {"SHULIANG", fb::FieldType::Integer}});
        // The values are chosen to show the formats at work: 1234.5 needs a padded decimal, and
        // 1234567 needs thousands separators.
        d.a.appendRow({QString("青禾中医门诊部"), QVariant::fromValue(Decimal::of("1234.5")),
                       QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), 1234567});
        d.ds[0].aliases = {"JIGOUMINGCHENG=机构名称", "JINE=金额", "DAYINRIQI=打印日期", "SHULIANG=数量"};
        const Template t = loadTemplate(page(
            "<band type=\"reportTitle\" height=\"30\">"
            "<text x=\"0\" y=\"0\" width=\"190\" height=\"8\">[F_A.\"机构名称\"]处方笺</text>"
            "<text x=\"0\" y=\"10\" width=\"60\" height=\"6\" format=\"#0.00\">金额:[F_A.\"金额\"]</text>"
            "<text x=\"60\" y=\"10\" width=\"60\" height=\"6\" format=\"yyyy-MM-dd\">[F_A.\"打印日期\"]</text>"
            "<text x=\"120\" y=\"10\" width=\"60\" height=\"6\" format=\"#,##0.00\">[F_A.\"数量\"]</text>"
            "<text x=\"0\" y=\"20\" width=\"60\" height=\"6\">[F_A.\"JINE\"]|[F_A.\"没有\"]|[F_C.\"空\"]</text>"
            "<line x=\"0\" y=\"28\" width=\"190\" height=\"0\"/>"
            "</band>"));
        // Template problems such as unknown fields do not stop the preparation. They come back in
        // the report's warnings, checked at the end.
        const PreparedReport r = prepare(t, d.ds, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        QCOMPARE(r.pages.size(), 1);
        // Positions are band position plus margin: the text at x 60, y 10 lands at 70, 20. A
        // format touches only the value and not the words around it, so the amount reads
        // 金额:1234.50. The reference by field name, JINE, has no format and gives 1234.5, while the
        // two unknown names after it give nothing, leaving the bare bars.
        const QString expected = QStringLiteral(
            "p1 text 10.0,10.0 190.0x8.0 青禾中医门诊部处方笺\n"
            "p1 text 10.0,20.0 60.0x6.0 金额:1234.50\n"
            "p1 text 70.0,20.0 60.0x6.0 2026-03-04\n"
            "p1 text 130.0,20.0 60.0x6.0 1,234,567.00\n"
            "p1 text 10.0,30.0 60.0x6.0 1234.5||\n"
            "p1 line 10.0,38.0 190.0x0.0");
        QCOMPARE(r.describe(), expected);
        // Each reference that could not be resolved is listed as written in the template. F_C has
        // no fields at all, so its name fails as well.
        QCOMPARE(r.warnings, QStringList({"F_A.\"没有\"", "F_C.\"空\""}));
    }

    void masterBandBreaksOverPages()
    {
        Data d;
        d.b = table({{"MC", fb::FieldType::String}});
        for (int i = 1; i <= 200; ++i)
            d.b.appendRow({QStringLiteral("项目%1").arg(i)});
        d.ds[1].aliases = {"MC=名称"};
        const Template t = loadTemplate(page(
            "<band type=\"pageHeader\" height=\"10\"><text x=\"0\" y=\"0\" width=\"100\" height=\"10\">表头</text></band>"
            "<band type=\"masterData\" height=\"5\"><text x=\"0\" y=\"0\" width=\"100\" height=\"5\">[LINE#] [F_B.\"名称\"]</text></band>"
            "<band type=\"summary\" height=\"8\"><text x=\"0\" y=\"0\" width=\"100\" height=\"8\">合计</text></band>"
            "<band type=\"pageFooter\" height=\"10\"><text x=\"0\" y=\"0\" width=\"100\" height=\"10\">第[PAGE#]页/共[TOTALPAGES#]页</text></band>"));
        // Three full pages take 3 * 51 = 153 rows, which leaves 47 for the fourth. These end at 20
        // + 235 = 255 mm, so the 8 mm summary still fits above the footer at 277 mm.
        const PreparedReport r = prepare(t, d.ds, QDateTime::currentDateTime());
        // body from 20 mm to 277 mm: 51 rows of 5 mm per page
        QCOMPARE(r.pages.size(), 4);
        // Gives the texts of one page in the order they were placed. Each band here holds one
        // text, so index 0 is the page header, index n the nth row of the page, and the last entry
        // the footer.
        auto texts = [&](int p) {
            QStringList l;
            for (const PreparedItem &i : r.pages[p].items)
                l << i.lines.join("");
            return l;
        };
        QCOMPARE(texts(0).first(), QString("表头"));
        QCOMPARE(texts(0).at(1), QString("1 项目1"));
        QCOMPARE(texts(0).at(51), QString("51 项目51"));
        // The first page already shows the total of 4, a number that depends on how the rows after
        // it are laid out.
        QCOMPARE(texts(0).last(), QString("第1页/共4页"));
        QCOMPARE(texts(1).at(1), QString("52 项目52"));
        // Row 200 is the 47th on this page, after the 153 on the pages before.
        QCOMPARE(texts(3).at(47), QString("200 项目200"));
        QCOMPARE(texts(3).at(48), QString("合计"));
        QCOMPARE(texts(3).last(), QString("第4页/共4页"));
        QCOMPARE(r.pages[3].items.at(48).rect.top(), 20.0 + 47 * 5);
        // The footer keeps its place at 297 - 10 - 10 = 277 mm even on the last page, where the
        // content ends higher up.
        QCOMPARE(r.pages[3].items.last().rect.top(), 277.0);
    }

    void longTextStretchesAndSplits()
    {
        Data d;
        d.a = table({{"NR", fb::FieldType::Text}});
        QString text;
        // The sentences are numbered, so a lost, repeated or swapped piece of text shows up in the
        // comparison with the joined lines.
        for (int i = 0; text.size() < 8000; ++i)
            text += QStringLiteral("第%1句医嘱内容，按时服药。").arg(i);
        text.truncate(8000);
        d.a.appendRow({text});
        d.ds[0].aliases = {"NR=内容"};
        const Template t = loadTemplate(page(
            "<band type=\"reportTitle\" height=\"12\"><text x=\"0\" y=\"0\" width=\"100\" height=\"12\">标题</text></band>"
            "<band type=\"summary\" height=\"10\"><text x=\"0\" y=\"2\" width=\"190\" height=\"8\" size=\"12\" stretch=\"true\">[F_A.\"内容\"]</text></band>"
            "<band type=\"pageFooter\" height=\"10\"><text x=\"0\" y=\"0\" width=\"100\" height=\"10\">[PAGE#]</text></band>"));
        const PreparedReport r = prepare(t, d.ds, QDateTime::currentDateTime());
        QVERIFY2(r.pages.size() >= 2, qPrintable(QString::number(r.pages.size())));
        QString joined;
        for (int p = 0; p < r.pages.size(); ++p) {
            const PreparedPage &pg = r.pages[p];
            for (const PreparedItem &i : pg.items) {
                // The footer is known by its whole text being the page number, and the title below
                // by its wording. What remains must be pieces of the long text.
                if (i.lines.join("") == QString::number(p + 1))
                    continue; // page footer
                if (i.lines.join("") == "标题")
                    continue;
                // The small tolerance allows for rounding in sums of floating-point heights.
                QVERIFY(i.rect.bottom() <= 277.0 + 1e-6); // never over the page footer
                QVERIFY(i.rect.width() == 190.0);
                for (const QString &line : i.lines)
                    joined += line;
            }
        }
        QCOMPARE(joined, text); // every character once, in order
        // a long paragraph breaks where one layout of the whole would break it
        QStringList whole;
        {
            // The reference layout has to use the same font, size 12 and wrap mode as the report,
            // or its lines would break elsewhere.
            QTextLayout layout(text, layoutFont({defaultFontFamily(), 12, false, false}));
            QTextOption opt;
            opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(opt);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // The width must be set before the line's start and length are read, since it
                // decides where the line ends. 190 mm is the width of the text in the template.
                line.setLineWidth(190 * UnitsPerMm);
                whole << text.mid(line.textStart(), line.textLength());
            }
            layout.endLayout();
        }
        QStringList got;
        // Only the long text is 190 mm wide; title and footer are 100 mm, so the width picks out
        // its pieces.
        for (const PreparedPage &pg : r.pages)
            for (const PreparedItem &i : pg.items)
                if (i.rect.width() == 190.0)
                    got << i.lines;
        QCOMPARE(got, whole);
        // the continuation starts at the top of the body of the next page
        QCOMPARE(r.pages[1].items.first().rect.top(), 10.0);
    }

    // Cells keep their text off the borders: a right-aligned number and the next cell's text
    // both stay clear of the line between them.
    void cellTextKeepsOffTheBorders()
    {
        Data d;
        const Template t = loadTemplate(page(
            "<band type=\"reportTitle\" height=\"8\">"
            "<text x=\"0\" y=\"0\" width=\"30\" height=\"8\" align=\"right\" valign=\"center\" border=\"true\">88888888</text>"
            "<text x=\"30\" y=\"0\" width=\"30\" height=\"8\" valign=\"center\" border=\"true\">88888888</text>"
            "</band>"));
        const PreparedReport r = prepare(t, d.ds, QDateTime::currentDateTime());
        // At 600 dpi a millimetre is about 23.6 pixels, fine enough to tell the border from the
        // narrow gap beside it.
        const double dpi = 600, pxPerMm = dpi / 25.4;
        // With the 10 mm margin the cells span 10 to 40 mm and 40 to 70 mm, so the shared border
        // lies at 40 mm.
        const QImage img = pageImage(r.pages.first(), dpi);
        // ink in the middle row of the cells, between `fromMm` and `toMm` of the paper
        auto inkBetween = [&](double fromMm, double toMm) {
            // The cells reach from 10 to 18 mm down the page. Looking only between 12 and 16 mm
            // keeps their top and bottom borders out, which would otherwise count as ink
            // everywhere.
            const int y0 = qRound(12 * pxPerMm), y1 = qRound(16 * pxPerMm);
            for (int y = y0; y <= y1; ++y)
                for (int x = qRound(fromMm * pxPerMm); x <= qRound(toMm * pxPerMm); ++x)
                    if (qGray(img.pixel(x, y)) < 128)
                        return true;
            return false;
        };
        QVERIFY(inkBetween(39.95, 40.05));  // the border between the cells is drawn
        QVERIFY(!inkBetween(39.4, 39.85)); // the number stops short of it
        QVERIFY(!inkBetween(40.15, 40.6)); // the next text starts after it
        // Both numbers were really drawn. Without this the two empty strips would also pass on a
        // page with no text.
        QVERIFY(inkBetween(30, 39.4) && inkBetween(40.6, 60));
        // a borderless text keeps the whole box, unless the template asks for padding
        const Template plain = loadTemplate(page(
            "<band type=\"reportTitle\" height=\"8\">"
            "<text x=\"0\" y=\"0\" width=\"30\" height=\"8\">a</text>"
            "<text x=\"30\" y=\"0\" width=\"30\" height=\"8\" padding=\"2\">b</text></band>"));
        const PreparedReport p = prepare(plain, d.ds, QDateTime::currentDateTime());
        QCOMPARE(p.pages[0].items[0].padding, 0.0);
        QCOMPARE(p.pages[0].items[1].padding, 2.0);
        // A bordered cell that names no padding of its own gets the default one.
        QCOMPARE(r.pages[0].items[0].padding, DefaultCellPadding);
    }

    // A row grows to its tallest cell and every cell of the row grows with it; a rule along the
    // row's bottom moves down; the next row starts below.
    void rowGrowsWithItsTallestCell_data()
    {
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("stretch");
        // A row of the master band grows even with stretch off, while the summary case has the
        // cell ask for it.
        QTest::newRow("table row, long text") << "masterData" << "false";
        QTest::newRow("stretched cell in a summary") << "summary" << "true";
    }
    void rowGrowsWithItsTallestCell()
    {
        QFETCH(QString, band);
        QFETCH(QString, stretch);
        Data d;
        d.b = table({{"MC", fb::FieldType::String}});
        d.b.appendRow({QStringLiteral("复方甘草口服溶液复方甘草口服溶液复方甘草口服溶液复方甘草口服溶液")});
        d.b.appendRow({QStringLiteral("短")});
        d.ds[1].aliases = {"MC=名称"};
        // Every row yields five items in this order: three cells, the rule at the band's bottom
        // edge, and a small rectangle. The item indexes below rely on it.
        const Template t = loadTemplate(page(QStringLiteral(
            "<band type=\"%1\" height=\"6\">"
            "<text x=\"0\" y=\"0\" width=\"10\" height=\"6\" border=\"true\">[LINE#]</text>"
            "<text x=\"10\" y=\"0\" width=\"30\" height=\"6\" border=\"true\" stretch=\"%2\">[F_B.\"名称\"]</text>"
            "<text x=\"40\" y=\"0\" width=\"20\" height=\"6\" align=\"right\" border=\"true\">12.50</text>"
            "<line x=\"0\" y=\"6\" width=\"60\" height=\"0\"/>"
            "<rect x=\"60\" y=\"0\" width=\"20\" height=\"3\"/>"
            "</band>").arg(band, stretch)));
        const PreparedReport r = prepare(t, d.ds, QDateTime::currentDateTime());
        const QVector<PreparedItem> &items = r.pages.first().items;
        QVERIFY(items.size() >= 5);
        const PreparedItem &tall = items[1];
        // The text has to wrap into several lines in its 30 mm cell, or there would be no growth
        // to check.
        QVERIFY2(tall.lines.size() >= 3, qPrintable(tall.lines.join('|')));
        // The height a cell needs is its lines plus one default padding. The template's 6 mm is
        // only the minimum, so h must be more than that for the case to mean anything.
        const double h = tall.lines.size() * tall.lineHeight + DefaultCellPadding;
        QVERIFY(h > 6);
        QCOMPARE(tall.rect.height(), h);
        QCOMPARE(items[0].rect.height(), h); // the neighbours grow with it
        QCOMPARE(items[2].rect.height(), h);
        // The rule stands at y = 6, the full height of the band, so it follows the bottom edge
        // from 16 mm down to 10 + h.
        QCOMPARE(items[3].rect.top(), 10 + h); // the rule moves to the new bottom
        // The rectangle ends at 3 mm of the 6 mm band, so it is not stretched.
        QCOMPARE(items[4].rect.height(), 3.0); // what does not reach the bottom keeps its size
        // Only a master band repeats for the second record, which gives items 5 to 9. Its text
        // fits on one line, so that row stays at 6 mm: growth does not carry over from the row
        // before.
        if (band == "masterData") {
            QCOMPARE(items.size(), 10);
            QCOMPARE(items[5].rect.top(), 10 + h); // the next row starts below the grown one
            QCOMPARE(items[5].rect.height(), 6.0);
        }
    }

    // Long work tells how far it is and stops when told to.
    void longWorkReportsProgressAndCancels()
    {
        Data d;
        d.b = table({{"MC", fb::FieldType::String}});
        for (int i = 0; i < 3000; ++i)
            d.b.appendRow({QStringLiteral("项目%1").arg(i)});
        d.ds[1].aliases = {"MC=名称"};
        const Template t = loadTemplate(page("<band type=\"masterData\" height=\"5\"><text x=\"0\" y=\"0\" width=\"50\" height=\"5\">[F_B.\"名称\"]</text></band>"));
        QList<double> seen;
        // The callback gets the share done so far and returns true to go on. The finished report
        // is kept for the export below.
        const PreparedReport whole = prepare(t, d.ds, QDateTime::currentDateTime(), [&](double done) {
            seen << done;
            return true;
        });
        QVERIFY(!seen.isEmpty());
        // Progress may stand still but never goes back.
        QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
        QVERIFY(seen.first() >= 0 && seen.last() <= 1);
        int calls = 0;
        // The first call returns true and the second false, which must end the work by exception.
        // The count of exactly 2 below shows that the callback is not asked again after refusing.
        QVERIFY_THROWS_EXCEPTION(ReportCancelled, prepare(t, d.ds, QDateTime::currentDateTime(), [&](double) {
            return ++calls < 2;
        }));
        QCOMPARE(calls, 2);
        // the PDF export stops too, and leaves no file
        QTemporaryDir dir;
        const QString file = dir.filePath("long.pdf");
        // Refuses once half is done, when the export is already under way, so that what it has
        // written by then must be gone afterwards.
        QVERIFY_THROWS_EXCEPTION(ReportCancelled, exportPdf(whole, file, [](double done) { return done < 0.5; }));
        QVERIFY(!QFile::exists(file));
    }

    void pictures()
    {
        Data d;
        d.a = table({{"QM", fb::FieldType::Blob}, {"EWM", fb::FieldType::Blob}});
        // The image has the same 2:1 shape as the 30 by 15 mm picture box.
        QImage img(20, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        // The first field is null and the second holds the PNG bytes. A picture without data is
        // left out of the page and raises no error.
        d.a.appendRow({QVariant(), png});
        d.ds[0].aliases = {"QM=医生签名图片", "EWM=二维码"};
        // The field attributes use single quotes, because the reference inside them contains
        // double quotes.
        const Template t = loadTemplate(page(
            "<band type=\"reportTitle\" height=\"30\">"
            "<picture x=\"0\" y=\"0\" width=\"30\" height=\"15\" field='F_A.\"医生签名图片\"'/>"
            "<picture x=\"40\" y=\"0\" width=\"30\" height=\"15\" field='F_A.\"二维码\"'/>"
            "</band>"));
        const PreparedReport r = prepare(t, d.ds, QDateTime::currentDateTime());
        // Only the second picture is there, at 40 mm plus the 10 mm margin.
        QCOMPARE(r.describe(), QString("p1 picture 50.0,10.0 30.0x15.0"));
        // drawing a page with a picture works
        const QImage out = pageImage(r.pages[0], 72);
        // The point 55, 15 mm lies inside the picture, which covers 50 to 80 mm across and 10 to
        // 25 mm down. At 72 dpi this is pixel 156, 43.
        QCOMPARE(out.pixelColor(qRound(55 / 25.4 * 72), qRound(15 / 25.4 * 72)), QColor(Qt::red));
    }

    void badTemplatesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("doc");
        // A piece of the message that is particular to the fault, so that a template refused for
        // some other reason fails the test.
        QTest::addColumn<QString>("part");
        QTest::newRow("not xml") << QByteArray("<report><band") << "不是格式正确的模板文档";
        QTest::newRow("empty") << QByteArray("  ") << "模板内容为空";
        QTest::newRow("script element") << page("<script>x</script>") << "未知元素<script>";
        QTest::newRow("unknown attribute") << page("<band type=\"summary\" height=\"5\" onload=\"x\"/>") << "不认识属性onload";
        QTest::newRow("bad number") << page("<band type=\"summary\" height=\"abc\"/>") << "height";
        // Unlike "abc" this is a readable number, so it has to be refused for its size.
        QTest::newRow("huge number") << page("<band type=\"summary\" height=\"1e9\"/>") << "height";
        QTest::newRow("unknown band") << page("<band type=\"macro\" height=\"5\"/>") << "macro";
        QTest::newRow("object outside band") << page("<text>x</text>") << "位置不对";
        QTest::newRow("entity") << QByteArray("<!DOCTYPE r [<!ENTITY a \"aaaa\">]><report/>") << "实体";
        // One byte over the limit and nothing but spaces. It must be refused for its size and not
        // as empty, so the size has to be looked at first.
        QTest::newRow("oversized") << QByteArray(MaxTemplateBytes + 1, ' ') << "大小限制";
        // Well-formed XML with a foreign root element; the message must name that element.
        QTest::newRow("fr3 file") << QByteArray("<?xml version=\"1.0\"?><TfrxReport Version=\"6\"/>") << "TfrxReport";
    }
    void badTemplatesAreRefused()
    {
        QFETCH(QByteArray, doc);
        QFETCH(QString, part);
        QString error;
        QVERIFY(!checkTemplate(doc, &error));
        // Every refusal begins with the same words, followed by the particular reason.
        QVERIFY2(error.startsWith("样式模板格式错误") && error.contains(part), qPrintable(error));
    }

    void writtenTemplateReadsBack()
    {
        const QByteArray doc = page("<band type=\"summary\" height=\"5\"><text x=\"1\" y=\"2\" width=\"3\" height=\"4\">a &amp; &lt;b&gt; \"c\"</text></band>");
        const Node n = parseXml(doc);
        const Node again = parseXml(writeXml(n));
        // Child 0 of the report is the page element that page() puts first, so the band is child
        // 1. Its text must have the escaped characters back as plain ones.
        QCOMPARE(again.children.at(1).children.at(0).text, QString("a & <b> \"c\""));
        // Writing what was read back gives the same bytes again, so repeated saving does not
        // change a template.
        QCOMPARE(writeXml(again), writeXml(n));
    }

    void pdfHasEmbeddedFontsAndChineseText()
    {
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        const QString pdffonts = QStandardPaths::findExecutable("pdffonts");
        // The check reads the PDF with outside programs, so it is skipped where either is absent.
        if (pdftotext.isEmpty() || pdffonts.isEmpty())
            QSKIP("poppler-utils is not installed");
        Data d;
        d.a = table({{"BRXM", fb::FieldType::String}});
        d.a.appendRow({QString("张三丰")});
        d.ds[0].aliases = {"BRXM=病人姓名"};
        const Template t = loadTemplate(page(
            "<band type=\"reportTitle\" height=\"20\"><text x=\"0\" y=\"0\" width=\"190\" height=\"10\" size=\"14\">门诊处方笺 病人:[F_A.\"病人姓名\"]</text></band>"
            "<band type=\"pageFooter\" height=\"10\"><text x=\"0\" y=\"0\" width=\"100\" height=\"10\">第[PAGE#]页</text></band>"));
        const PreparedReport r = prepare(t, d.ds, QDateTime::currentDateTime());
        QTemporaryDir dir;
        const QString file = dir.filePath("doc.pdf");
        exportPdf(r, file);
        QProcess text;
        // The dash makes pdftotext write to its standard output, which is read below.
        text.start(pdftotext, {file, "-"});
        QVERIFY(text.waitForFinished(30000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(out.contains("门诊处方笺 病人:张三丰") && out.contains("第1页"), qPrintable(out));
        QProcess fonts;
        fonts.start(pdffonts, {file});
        QVERIFY(fonts.waitForFinished(30000));
        // The first two lines are the column headings and the rule under them.
        const QStringList rows = QString::fromUtf8(fonts.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!rows.isEmpty());
        // The columns are counted from the end, because the type can contain a space, as in "CID
        // TrueType". The object ID is two numbers, so "emb" is the fifth word from the last.
        for (const QString &row : rows) // columns: name type encoding emb sub uni object ID
            QVERIFY2(row.split(' ', Qt::SkipEmptyParts).value(row.split(' ', Qt::SkipEmptyParts).size() - 5) == "yes", qPrintable(row));
    }

    void jpegOnePerPage()
    {
        Data d;
        d.b = table({{"MC", fb::FieldType::String}});
        for (int i = 0; i < 80; ++i)
            d.b.appendRow({QString("行")});
        d.ds[1].aliases = {"MC=名称"};
        const Template t = loadTemplate(page("<band type=\"masterData\" height=\"5\"><text x=\"0\" y=\"0\" width=\"50\" height=\"5\">[F_B.\"名称\"]</text></band>"));
        const PreparedReport r = prepare(t, d.ds, QDateTime::currentDateTime());
        // The body is 277 mm high and takes 55 rows of 5 mm, so 80 rows fill one page and put 25
        // on a second.
        QCOMPARE(r.pages.size(), 2);
        QTemporaryDir dir;
        const QStringList files = exportJpeg(r, dir.filePath("out.jpg"), 50);
        // The page number goes between the base name and the extension; out.jpg itself is not
        // among the files returned.
        QCOMPARE(files, QStringList({dir.filePath("out_1.jpg"), dir.filePath("out_2.jpg")}));
        // The size follows from the paper and the 50 dpi asked for: 210 mm gives 413 pixels and
        // 297 mm gives 585.
        QCOMPARE(QImage(files[0]).size(), QSize(qRound(210 / 25.4 * 50), qRound(297 / 25.4 * 50)));
    }
};

QTEST_MAIN(TestReportLayer)
#include "tst_report_layer.moc"
