// The spreadsheet export of a query's result: each column is written by its field type, also
// when every value of the column is NULL.
#include "core/UExcelExport.h"
#include "data/fb/DataSetModel.h"
#include "data/fb/FbConnection.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cstring>

namespace {

// One cell record of the sheet. number is the record type, which tells how the value is coded;
// body starts with row, column and format, two bytes each, so the value begins at byte 6.
struct Cell {
    quint16 number;
    QByteArray body;
};

// The cells of sheet row `row` (row 0 holds the headers).
QList<Cell> rowCells(const QString &path, int row)
{
    QFile f(path);
    // The empty list makes the caller's size check fail before it indexes a cell.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = f.readAll();
    QList<Cell> out;
    // The file is read as a plain chain of records, each with a two-byte number, a two-byte length
    // and then the body, all little-endian. The step of 4 + len is at least 4, so the loop ends
    // even on empty records.
    for (int pos = 0; pos + 4 <= all.size();) {
        const quint16 number = qFromLittleEndian<quint16>(all.constData() + pos);
        const quint16 len = qFromLittleEndian<quint16>(all.constData() + pos + 2);
        const QByteArray body = all.mid(pos + 4, len);
        // A cell body has at least the 6 bytes of its header. Record 0x0809 is passed over
        // whatever its first two bytes hold, because they are not a row number.
        if (len >= 6 && number != 0x0809 && qFromLittleEndian<quint16>(body.constData()) == row)
            out.append({number, body});
        pos += 4 + len;
    }
    return out;
}

// Needs a body of at least 14 bytes: the header and an 8-byte double. The bits are read as a
// little-endian integer first, so the result is right on any byte order.
double numberOf(const Cell &c)
{
    const quint64 bits = qFromLittleEndian<quint64>(c.body.constData() + 6);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The length at byte 6 counts bytes in the ANSI code page, not characters, so the text is cut out
// before it is converted.
QString textOf(const Cell &c)
{
    const quint16 n = qFromLittleEndian<quint16>(c.body.constData() + 6);
    return TzqkFunPack_Text::_AnsiBytesToStr(c.body.mid(8, n));
}

} // namespace

// Writes a two-row query result through DataSetModel and TExcelExport, then takes the file apart
// record by record. The row of NULLs and the row of values go through the same columns, so the two
// sets of checks show that the cell type follows the field and not the value.
class TestExcelFields : public QObject {
    Q_OBJECT

private slots:
    void nullColumnsKeepTheirFieldType()
    {
        testsupport::TestDatabase db;
        auto conn = db.connect();
        conn->executeImmediate(QStringLiteral("CREATE TABLE T_X (ID INTEGER, N INTEGER, B BOOLEAN, M NUMERIC(18,2), "
                                     "D DOUBLE PRECISION, BIG BIGINT, S VARCHAR(10), DT DATE)"));
        // Only ID is given, so the other columns are NULL and the writer can learn their types
        // from the field descriptions alone.
        conn->execute(QStringLiteral("INSERT INTO T_X (ID) VALUES (1)"));
        conn->execute(QStringLiteral("INSERT INTO T_X (ID, N, B, M, D, BIG, S, DT) "
                                     "VALUES (2, 7, TRUE, 12.50, 0.25, 5, '药', DATE '2026-12-17')"));
        fb::DataSetModel model;
        model.setDataSet(conn->query(QStringLiteral("SELECT ID, N, B, M, D, BIG, S, DT FROM T_X ORDER BY ID")));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.XLS"));
        QString error;
        // ID is column 0 and is left out, which gives 7 cells per row; index 0 in the checks below
        // is column N.
        QVERIFY2(TExcelExport::WriteModel(&model, {1, 2, 3, 4, 5, 6, 7}, {}, {}, path, error), qPrintable(error));

        const QList<Cell> nulls = rowCells(path, 1);
        QCOMPARE(nulls.size(), 7);
        QCOMPARE(nulls.at(0).number, quint16(0x027E)); // INTEGER: 0
        // An integer is stored shifted left by two bits, with bit 1 set as the integer mark, so 0
        // becomes 0 * 4 + 2 = 2.
        QCOMPARE(qFromLittleEndian<qint32>(nulls.at(0).body.constData() + 6), 2);
        QCOMPARE(textOf(nulls.at(1)), QStringLiteral("否")); // BOOLEAN
        QCOMPARE(nulls.at(2).number, quint16(0x0203)); // NUMERIC: 0.0
        // QCOMPARE allows a relative difference between doubles, and relative to zero that leaves
        // nothing, so only an exact 0.0 passes.
        QCOMPARE(numberOf(nulls.at(2)), 0.0);
        QCOMPARE(nulls.at(3).number, quint16(0x0203)); // DOUBLE PRECISION
        QCOMPARE(nulls.at(4).number, quint16(0x027E)); // BIGINT
        QCOMPARE(nulls.at(5).number, quint16(0x0204)); // VARCHAR: empty text
        // 6 bytes of header and a two-byte length of 0, with no text after it.
        QCOMPARE(nulls.at(5).body.size(), 8);
        QCOMPARE(nulls.at(6).number, quint16(0x0204)); // DATE: empty text

        const QList<Cell> values = rowCells(path, 2);
        QCOMPARE(values.size(), 7);
        // The same coding as above: 7 * 4 + 2 = 30.
        QCOMPARE(qFromLittleEndian<qint32>(values.at(0).body.constData() + 6), 7 * 4 + 2);
        QCOMPARE(textOf(values.at(1)), QStringLiteral("是"));
        QCOMPARE(numberOf(values.at(2)), 12.5);
        QCOMPARE(numberOf(values.at(3)), 0.25);
        QCOMPARE(textOf(values.at(5)), QStringLiteral("药"));
        QCOMPARE(textOf(values.at(6)), QStringLiteral("2026-12-17"));
    }
};

QTEST_GUILESS_MAIN(TestExcelFields)
#include "tst_excel_fields.moc"
