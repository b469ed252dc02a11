// Excel 97 export: the record stream read back, the row limit, the dialog texts and failures.
#include "core/UExcelExport.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

// Exports table models to an Excel 97 file and checks the result byte by byte. Before each test,
// init installs callbacks that stand in for the file dialog and the messages; they answer with
// m_answer and record what was asked or reported. The tests then call the export, split the file
// with readRecords and look at single records through Record. Two tests drive the writer directly
// on a memory buffer to reach its limits. A cell body starts with row, column and format, two
// bytes each, and its value begins at byte 6, so the accessors are meant for cell records only.
struct Record {
    quint16 number;
    QByteArray body;
    quint16 row() const { return qFromLittleEndian<quint16>(body.constData()); }
    quint16 col() const { return qFromLittleEndian<quint16>(body.constData() + 2); }
    QString text() const
    {
        // The length counts encoded bytes, not characters: 张三 has n = 4 in GBK.
        const quint16 n = qFromLittleEndian<quint16>(body.constData() + 6);
        return TzqkFunPack_Text::_AnsiBytesToStr(body.mid(8, n));
    }
    qint32 integer() const { return qFromLittleEndian<qint32>(body.constData() + 6); }
    double number_() const
    {
        const quint64 bits = qFromLittleEndian<quint64>(body.constData() + 6);
        double d;
        // Copying the bits avoids reading the integer through a double pointer, which the language
        // does not allow.
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
};

// Splits a file into its records; fails the test on a truncated record.
QList<Record> readRecords(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    QList<Record> out;
    int pos = 0;
    // Each record has a four-byte head, number then body length, both little-endian. The length
    // leaves the head out, hence the step of 4 + len.
    while (pos + 4 <= all.size()) {
        const quint16 number = qFromLittleEndian<quint16>(all.constData() + pos);
        const quint16 len = qFromLittleEndian<quint16>(all.constData() + pos + 2);
        // A truncated file yields an empty list, so it is the caller's check of the record count
        // that fails.
        if (pos + 4 + len > all.size())
            return {};
        out.append({number, all.mid(pos + 4, len)});
        pos += 4 + len;
    }
    // One to three bytes left over cannot form a head; they also make the whole file count as
    // unreadable.
    return pos == all.size() ? out : QList<Record>{};
}

// A read-only model of many rows, without storing them.
class CountingModel : public QAbstractTableModel {
public:
    explicit CountingModel(int rows) : m_rows(rows) {}
    // A valid parent means a child level, which a flat table does not have, so it must report no
    // rows there.
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        // Values start at 1, so the value in a data row equals its row number in the sheet, where
        // row 0 holds the headers.
        return role == Qt::EditRole || role == Qt::DisplayRole ? QVariant(i.row() + 1) : QVariant();
    }
    QVariant headerData(int, Qt::Orientation, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QStringLiteral("序号")) : QVariant();
    }

private:
    int m_rows;
};

} // namespace

class TestExcel : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_answer;
    QStringList m_asked, m_infos, m_errors;

private slots:
    // Qt Test runs this before each test function, and before each row of a table-driven one. The
    // folder is shared by the whole class, so the earlier file has to be removed here.
    void init()
    {
        m_asked.clear();
        m_infos.clear();
        m_errors.clear();
        m_answer = m_dir.filePath(QStringLiteral("导出.XLS"));
        QFile::remove(m_answer);
        TExcelExportUi ui;
        ui.askSaveFileName = [this](const QString &title, const QString &filter, const QString &folder,
                                    const QString &proposed) {
            m_asked = {title, filter, folder, proposed};
            // Read when the dialog is asked for, not when init runs, so a test can still change
            // m_answer before it exports. An empty answer means the user cancelled.
            return m_answer;
        };
        ui.information = [this](const QString &t) { m_infos << t; };
        ui.error = [this](const QString &t) { m_errors << t; };
        TExcelExport::SetUi(ui);
    }

    void smallSheetRecords()
    {
        QStandardItemModel model(2, 6);
        model.setHorizontalHeaderLabels({"姓名", "年龄", "金额", "医保", "大数", "空数"});
        auto set = [&](int r, int c, const QVariant &v) {
            auto *item = new QStandardItem;
            item->setData(v, Qt::EditRole);
            model.setItem(r, c, item);
        };
        set(0, 0, QStringLiteral("张三"));
        set(0, 1, 42);
        set(0, 2, QVariant::fromValue(Decimal::of("12.34")));
        set(0, 3, true);
        set(0, 4, qlonglong(1) << 40);
        set(0, 5, QVariant());
        set(1, 0, QString());
        set(1, 1, -7);
        set(1, 2, QVariant::fromValue(Decimal::of("-0.50")));
        set(1, 3, QVariant());
        set(1, 4, qlonglong(536870911)); // the largest the integer record holds
        set(1, 5, QVariant());
        QList<TExcelCellKind> kinds(6, TExcelCellKind::Auto);
        kinds[3] = TExcelCellKind::Boolean;
        // Column 5 is null in both rows, so its values cannot show that it holds integers; the
        // kind has to be given.
        kinds[5] = TExcelCellKind::Integer;

        QString written;
        // Column 0 is listed twice on purpose: the export follows the list, giving seven sheet
        // columns from six model columns.
        QVERIFY(TzqkFunPack_Text::ExportGridToExcel(&model, {0, 1, 2, 3, 4, 5, 0}, written, {}, kinds));
        QCOMPARE(written, QFileInfo(m_answer).absoluteFilePath());
        QVERIFY(m_infos.isEmpty() && m_errors.isEmpty());

        QList<Record> recs = readRecords(written);
        // Two opening records, seven columns in three rows (one header, two data) and the end
        // record: 24.
        QCOMPARE(recs.size(), 2 + 7 * 3 + 1);
        QCOMPARE(recs.first().number, quint16(0x0809));
        // The explicit size is needed because the bytes contain zeros, at which a plain C string
        // would end.
        QCOMPARE(recs.first().body, QByteArray("\x00\x00\x10\x00\x00\x00\x00\x00", 8));
        // the code page of the text cells (936, GBK), so Chinese reads right on any system
        QCOMPARE(recs.at(1).number, quint16(0x0042));
        // Little-endian: 0x03A8 is 936.
        QCOMPARE(recs.at(1).body, QByteArray("\xA8\x03", 2));
        // With this record gone, the first header sits at index 1, which the index arithmetic
        // below relies on.
        recs.removeAt(1);
        QCOMPARE(recs.last().number, quint16(0x000A));
        QVERIFY(recs.last().body.isEmpty());

        const QStringList headers = {"姓名", "年龄", "金额", "医保", "大数", "空数", "姓名"};
        for (int i = 0; i < 7; ++i) {
            const Record &r = recs.at(1 + i);
            QCOMPARE(r.number, quint16(0x0204));
            QCOMPARE(r.row(), quint16(0));
            QCOMPARE(r.col(), quint16(i));
            QCOMPARE(r.text(), headers.at(i));
            QCOMPARE(qFromLittleEndian<quint16>(r.body.constData() + 4), quint16(0)); // format
        }
        // Sheet row 0 is the header, so model row 0 is row 1 here. For example, cell(2, 4) is
        // record 1 + 14 + 4 = 19.
        auto cell = [&](int row, int col) { return recs.at(1 + row * 7 + col); };
        QCOMPARE(cell(1, 0).text(), QStringLiteral("张三"));
        QCOMPARE(cell(1, 1).number, quint16(0x027E));
        QCOMPARE(cell(1, 1).body.size(), 10);
        // The integer takes the upper 30 bits, and the low two bits hold the mark 2: 42 is stored
        // as 170.
        QCOMPARE(cell(1, 1).integer(), 42 * 4 + 2);
        QCOMPARE(cell(1, 2).number, quint16(0x0203));
        QCOMPARE(cell(1, 2).body.size(), 14);
        QCOMPARE(cell(1, 2).number_(), 12.34);
        QCOMPARE(cell(1, 3).text(), QStringLiteral("是"));
        QCOMPARE(cell(1, 4).number, quint16(0x0203)); // too big for the integer record
        QCOMPARE(cell(1, 4).number_(), double(qlonglong(1) << 40));
        QCOMPARE(cell(1, 5).integer(), 2); // NULL integer writes 0
        QCOMPARE(cell(1, 6).text(), QStringLiteral("张三"));
        QCOMPARE(cell(2, 0).number, quint16(0x0204));
        QCOMPARE(cell(2, 0).body.size(), 8); // empty text, n = 0
        QCOMPARE(cell(2, 1).integer(), -7 * 4 + 2);
        QCOMPARE(cell(2, 2).number_(), -0.5);
        // A null in a Boolean column is written as "否", not as an empty text.
        QCOMPARE(cell(2, 3).text(), QStringLiteral("否"));
        QCOMPARE(cell(2, 4).number, quint16(0x027E));
        QCOMPARE(cell(2, 4).integer(), 536870911 * 4 + 2);
        QCOMPARE(cell(2, 4).row(), quint16(2));
        QCOMPARE(cell(2, 4).col(), quint16(4));
    }

    void integerRecordRange_data()
    {
        QTest::addColumn<qlonglong>("value");
        QTest::addColumn<bool>("asInteger");
        // Thirty signed bits reach from -2^29 to 2^29 - 1. One step further, the shift by two bits
        // would no longer fit in 32 bits, so the value must go out as a double.
        QTest::newRow("largest") << qlonglong(536870911) << true;
        QTest::newRow("one more") << qlonglong(536870912) << false;
        QTest::newRow("smallest") << qlonglong(-536870912) << true;
        QTest::newRow("one less") << qlonglong(-536870913) << false;
        // Fits a 32-bit integer, but not the 30 bits the record has left for the value.
        QTest::newRow("32-bit maximum") << qlonglong(2147483647) << false;
    }
    void integerRecordRange()
    {
        QFETCH(qlonglong, value);
        QFETCH(bool, asInteger);
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        TExcel97Writer w(&buf);
        w.writeInteger(1, 0, value);
        // The buffer is read while the writer still exists, so pending output must be pushed out
        // first.
        w.flush();
        const QByteArray b = buf.data();
        QCOMPARE(qFromLittleEndian<quint16>(b.constData()), quint16(asInteger ? 0x027E : 0x0203));
        if (asInteger) {
            // Offset 10 is the four-byte head plus the six bytes before the value. The shift drops
            // the two mark bits and keeps the sign.
            QCOMPARE(qFromLittleEndian<qint32>(b.constData() + 10) >> 2, qint32(value));
        } else {
            Record r{0x0203, b.mid(4)};
            QCOMPARE(r.number_(), double(value));
        }
    }

    // A text longer than one record holds is cut at a character boundary; the euro sign is a
    // single byte in GBK and must not shift the cut by one byte.
    void longTextCutAtCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        const QString zhong = QStringLiteral("中");
        // The body length is a 16-bit number, at most 65535, and 8 bytes go to the fixed fields,
        // which leaves 65527 for text. The euro sign and 32763 two-byte characters take 1 + 65526
        // = 65527, so one more character must be dropped.
        QTest::newRow("euro sign first") << QStringLiteral("€") + zhong.repeated(32764)
                                         << QStringLiteral("€") + zhong.repeated(32763);
        QTest::newRow("euro sign fits exactly") << QStringLiteral("€") + zhong.repeated(32763)
                                                << QStringLiteral("€") + zhong.repeated(32763);
        // Here 32763 characters fill 65526 bytes. The one byte still free stays unused, as half a
        // character would be unreadable.
        QTest::newRow("Chinese only") << zhong.repeated(40000) << zhong.repeated(32763);
        QTest::newRow("ASCII") << QString(70000, QLatin1Char('a')) << QString(65527, QLatin1Char('a'));
    }
    void longTextCutAtCharacter()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        TExcel97Writer w(&buf);
        w.writeText(3, 1, text);
        w.writeEof();
        const QByteArray b = buf.data();
        const quint16 len = qFromLittleEndian<quint16>(b.constData() + 2);
        // Limited to len so that the end record that follows is not taken as part of the text.
        Record r{0x0204, b.mid(4, len)};
        QCOMPARE(r.text(), kept);
        QCOMPARE(len, quint16(8 + TzqkFunPack_Text::_StrToAnsiBytes(kept).size()));
        QCOMPARE(b.size(), 4 + len + 4); // then the end record
    }

    // A model that names its columns' field types: an empty column still gets its kind.
    void kindFromTheModelsFieldType()
    {
        class TypedModel : public QStandardItemModel {
        public:
            using QStandardItemModel::QStandardItemModel;
            QVariant headerData(int section, Qt::Orientation o, int role) const override
            {
                static const TExcelCellKind kinds[] = {TExcelCellKind::Integer, TExcelCellKind::Boolean,
                                                      TExcelCellKind::Number, TExcelCellKind::Text};
                // Only the horizontal header answers with a kind; other roles go to the base
                // class, so the usual header texts still work. The table has four entries,
                // matching the four columns built below.
                if (role == ExcelCellKindRole && o == Qt::Horizontal)
                    return int(kinds[section]);
                return QStandardItemModel::headerData(section, o, role);
            }
        } model(1, 4);
        for (int c = 0; c < 4; ++c)
            model.setItem(0, c, new QStandardItem);
        QString written;
        QVERIFY(TzqkFunPack_Text::ExportGridToExcel(&model, {0, 1, 2, 3}, written));
        const QList<Record> recs = readRecords(written);
        QCOMPARE(recs.size(), 2 + 4 * 2 + 1);
        // Records 0 and 1 open the file and 2 to 5 are the headers, so the single data row is 6 to
        // 9.
        QCOMPARE(recs.at(6).number, quint16(0x027E));
        QCOMPARE(recs.at(6).integer(), 2);
        QCOMPARE(recs.at(7).text(), QStringLiteral("否"));
        QCOMPARE(recs.at(8).number, quint16(0x0203));
        QCOMPARE(recs.at(8).number_(), 0.0);
        QCOMPARE(recs.at(9).number, quint16(0x0204));
        QCOMPARE(recs.at(9).body.size(), 8);
    }

    // A grid that shows a flag as a bare check box exports it as "是"/"否", not as an empty cell.
    void checkBoxCellsAsYesNo()
    {
        QStandardItemModel model(2, 2);
        model.setHorizontalHeaderLabels({"可用", "名称"});
        for (int r = 0; r < 2; ++r) {
            auto *flag = new QStandardItem;
            flag->setCheckable(true);
            // The state is stored under the check state role and the item has no text, so the
            // export has to look beyond the display and edit values.
            flag->setCheckState(r == 0 ? Qt::Checked : Qt::Unchecked);
            model.setItem(r, 0, flag);
            model.setItem(r, 1, new QStandardItem(QStringLiteral("处方")));
        }
        QString written;
        QVERIFY(TzqkFunPack_Text::ExportGridToExcel(&model, {0, 1}, written));
        const QList<Record> recs = readRecords(written);
        QCOMPARE(recs.size(), 2 + 2 * 3 + 1);
        // Two opening records and two headers come first: 4 and 5 are the first row, 6 and 7 the
        // second.
        QCOMPARE(recs.at(4).text(), QStringLiteral("是"));
        QCOMPARE(recs.at(5).text(), QStringLiteral("处方"));
        QCOMPARE(recs.at(6).text(), QStringLiteral("否"));
    }

    void dialogTexts()
    {
        CountingModel model(3);
        QString written;
        QVERIFY(TzqkFunPack_Text::ExportGridToExcel(&model, {0}, written));
        QCOMPARE(m_asked.at(0), QStringLiteral("设置导出Excel-97数据电子表格文件名称和位置"));
        QVERIFY(m_asked.at(1).startsWith(QStringLiteral("Microsoft Excel-97电子表格文件")));
        QVERIFY(m_asked.at(1).contains(QStringLiteral("*.XLS")));
        QVERIFY(QRegularExpression(QStringLiteral("^门诊导出电子表_\\d{4}\\.XLS$")).match(m_asked.at(3)).hasMatch());
    }

    void cancelledAndEmpty()
    {
        m_answer.clear();
        CountingModel model(3);
        // Starts non-empty to show that a cancelled export clears the path, so a caller cannot
        // take an old one for a new file.
        QString written{"stale"};
        QVERIFY(!TzqkFunPack_Text::ExportGridToExcel(&model, {0}, written));
        QVERIFY(written.isEmpty());
        QVERIFY(m_infos.isEmpty() && m_errors.isEmpty());

        // The cancelled export above did open the dialog, so its record must go before the last
        // check can prove anything.
        m_asked.clear();
        CountingModel empty(0);
        QVERIFY(!TzqkFunPack_Text::ExportGridToExcel(&empty, {0}, written));
        QVERIFY(!TzqkFunPack_Text::ExportGridToExcel(&model, {}, written));
        QVERIFY(m_asked.isEmpty()); // nothing to export: no dialog
    }

    void rowLimit()
    {
        // A sheet has 65536 rows and the header takes one, so this model is exactly one row too
        // long. The export still succeeds, with a message.
        CountingModel model(65536);
        QString written;
        QVERIFY(TzqkFunPack_Text::ExportGridToExcel(&model, {0}, written));
        QCOMPARE(m_infos, QStringList{QStringLiteral(
                              "由于数据量太多,Excel电子表格只能容纳最前面的65535条资料,之后的资料无法导出!")});
        const QList<Record> recs = readRecords(written);
        QCOMPARE(recs.size(), 2 + 1 + 65535 + 1);
        // The last record ends the file, so the last cell is the one before it.
        const Record &lastCell = recs.at(recs.size() - 2);
        QCOMPARE(lastCell.row(), quint16(65535));
        QCOMPARE(lastCell.integer(), 65535 * 4 + 2);
    }

    // A write that fails half way leaves neither a partial file nor a temporary one, and an
    // earlier file of that name keeps its content.
    void failedExportLeavesNothing()
    {
        {
            // The inner block closes the file, so its content is on disk before the export starts.
            QFile old(m_answer);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier export");
        }
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        // Going over the file size limit raises SIGXFSZ, which by default ends the process.
        // Ignored, the write simply returns an error that the export can handle.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Only the soft limit is lowered, because a process without privileges could not raise the
        // hard one again. 64 KB is passed well before the end of the 840 KB.
        small.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &small);
        CountingModel model(60000); // about 840 KB
        QString written;
        // The result is kept and checked only after the limit and the handler are restored: a
        // failing QVERIFY returns at once and would leave both in force for the later tests.
        const bool ok = TzqkFunPack_Text::ExportGridToExcel(&model, {0}, written);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!ok);
        QVERIFY(written.isEmpty());
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(m_errors.first().startsWith(QStringLiteral("将数据导出电子表发生错误,错误信息如下:\r\n")));
        // Comparing the whole listing, not just the one name, also reveals a leftover file under
        // another name.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
        QFile old(m_answer);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("earlier export"));
    }

    void missingFolderGivesMessage()
    {
        m_answer = m_dir.filePath(QStringLiteral("no/such/folder/a.XLS"));
        CountingModel model(2);
        QString written;
        QVERIFY(!TzqkFunPack_Text::ExportGridToExcel(&model, {0}, written));
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(!QFile::exists(m_answer));
    }

    void columnOutOfRange()
    {
        CountingModel model(2);
        QString written;
        // Column 0 exists and column 3 does not: one bad index rejects the whole export, with a
        // message and no file.
        QVERIFY(!TzqkFunPack_Text::ExportGridToExcel(&model, {0, 3}, written));
        QCOMPARE(m_errors.size(), 1);
        QVERIFY(!QFile::exists(m_answer));
    }
};

QTEST_MAIN(TestExcel)
#include "tst_excel.moc"
