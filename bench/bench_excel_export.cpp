// The Excel 97 export of a large grid against writing the same cells as CSV text, in the same
// run on the same machine: the figure that matters is the ratio of the two. Also the GBK
// conversion of text GBK cannot hold against text it can, which should cost about the same.
//   bench_excel_export [--rows=N] [google benchmark flags]
#include "BenchSupport.h"
#include "core/Decimal.h"
#include "core/UExcelExport.h"
#include "data/fb/DataSetModel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

namespace {

// One DataSetModel is filled before timing starts, and excel and csv both read it through g_model
// and write into g_dir, so main has to set both before the benchmarks run. gbk needs neither, as
// it converts one long string it builds itself. The model and the temporary folder are locals of
// main and stay alive until the last benchmark has ended. The default row count is one short of
// the 65,536 rows an Excel 97 sheet can hold.
int g_rows = 65535;
constexpr int Columns = 30;
QString g_dir;
fb::DataSetModel *g_model = nullptr;

// Thirty columns of the kinds a list window shows; every seventh cell is NULL.
fb::DataSet makeData(int rows)
{
    using fb::FieldType;
    // Ten kinds, repeated three times across the thirty columns by c % 10. The order has to match
    // the switch in the row loop, or a column would hold values of another type than its field
    // declares.
    const FieldType types[] = {FieldType::BigInt,  FieldType::String, FieldType::Decimal, FieldType::Integer,
                               FieldType::String,  FieldType::Date,   FieldType::Decimal, FieldType::Boolean,
                               FieldType::Timestamp, FieldType::Double};
    QVector<fb::Field> fields;
    for (int c = 0; c < Columns; ++c) {
        fb::Field f;
        f.name = QStringLiteral("F%1").arg(c);
        f.type = types[c % 10];
        // Kind 2 is filled with two decimals and kind 6 with four, so the scale here must agree
        // with the fromScaled calls below.
        f.scale = c % 10 == 2 ? 2 : 4;
        fields << f;
    }
    fb::DataSet ds(fields);
    const QString names[] = {QStringLiteral("张三丰"), QStringLiteral("阿莫西林胶囊"), QStringLiteral("王小二"),
                             QStringLiteral("复方甘草片 0.25g*100片")};
    for (int r = 0; r < rows; ++r) {
        QVector<QVariant> row(Columns);
        for (int c = 0; c < Columns; ++c) {
            // A skipped cell keeps its invalid QVariant, which stands for NULL. As 30 % 7 is 2,
            // the gaps shift from row to row: columns 0, 7, 14, 21 and 28 in row 0, then 5, 12, 19
            // and 26 in row 1.
            if ((r * Columns + c) % 7 == 0)
                continue;
            switch (c % 10) {
            // Widened before the multiplication, because r * 1000 would overflow an int beyond
            // 2,147,483 rows.
            case 0: row[c] = qlonglong(r) * 1000 + c; break;
            case 1: row[c] = names[(r + c) % 4]; break;
            // Row 100 of column 2 gives 100 * 37 + 2 = 3702, that is 37.02.
            case 2: row[c] = QVariant::fromValue(Decimal::fromScaled(qint64(r) * 37 + c, 2)); break;
            case 3: row[c] = r % 1000; break;
            case 4: row[c] = QStringLiteral("YP%1").arg(r, 8, 10, QLatin1Char('0')); break;
            case 5: row[c] = QDate(2026, 1, 1).addDays(r % 365); break;
            case 6: row[c] = QVariant::fromValue(Decimal::fromScaled(qint64(r) * 12345 + c, 4)); break;
            case 7: row[c] = (r + c) % 2 == 0; break;
            case 8: row[c] = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(r); break;
            default: row[c] = r / 3.0; break;
            }
        }
        ds.appendRow(row);
    }
    return ds;
}

void excel(benchmark::State &state)
{
    QList<int> columns;
    for (int c = 0; c < Columns; ++c)
        columns << c;
    const QString path = g_dir + QStringLiteral("/a.XLS");
    for (auto _ : state) {
        QString error;
        if (!TExcelExport::WriteModel(g_model, columns, {}, {}, path, error))
            state.SkipWithError(qPrintable(error));
    }
    // NULL cells count too: the default grid is 65,535 * 30 = 1,966,050 cells an iteration.
    // kIsRate divides the total by the measured time.
    state.counters["cells/s"] =
        benchmark::Counter(double(g_rows) * Columns * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The plain cost: every cell's display text, comma-separated, one line per row, in GBK.
void csv(benchmark::State &state)
{
    const QString path = g_dir + QStringLiteral("/a.csv");
    const int rows = g_model->rowCount();
    for (auto _ : state) {
        // WriteOnly truncates, so each iteration writes the file from empty; closing it at the end
        // of the scope is timed as well.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            state.SkipWithError("cannot write the CSV file");
        QString line;
        QByteArray block;
        for (int r = 0; r < rows; ++r) {
            line.clear();
            for (int c = 0; c < Columns; ++c) {
                if (c)
                    line += QLatin1Char(',');
                line += g_model->data(g_model->index(r, c), Qt::DisplayRole).toString();
            }
            line += QLatin1Char('\n');
            block += TzqkFunPack_Text::_StrToAnsiBytes(line);
            // Rows are gathered into blocks of at least 256 KB, which keeps the cost of a write
            // call per row out of the figure.
            if (block.size() >= 256 * 1024) {
                f.write(block);
                block.resize(0);
            }
        }
        // Writes the remainder below 256 KB, without which the last rows would be missing.
        f.write(block);
    }
    state.counters["cells/s"] =
        benchmark::Counter(double(g_rows) * Columns * double(state.iterations()), benchmark::Counter::kIsRate);
}

// 65,000 characters, all inside GBK or all outside it.
void gbk(benchmark::State &state, bool outside)
{
    // The emoji lies outside the Basic Multilingual Plane and takes two UTF-16 units, so that
    // string is 130,000 QChars long against 65,000 for the other.
    const QString text = (outside ? QStringLiteral("😀") : QStringLiteral("药")).repeated(65000);
    for (auto _ : state)
        benchmark::DoNotOptimize(TzqkFunPack_Text::_StrToAnsiBytes(text));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Takes --rows out; what remains goes to Google Benchmark's own parser below.
    std::vector<char *> rest = benchsupport::Options(argc, argv)
        .number("rows", g_rows)
        .rest();
    QTemporaryDir dir;
    g_dir = dir.path();
    fb::DataSetModel model;
    model.setDataSet(makeData(g_rows));
    g_model = &model;
    benchmark::RegisterBenchmark("csv_same_cells", csv)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("excel97_export", excel)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("gbk_65000_inside", gbk, false)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("gbk_65000_outside", gbk, true)->Unit(benchmark::kMillisecond)->Iterations(3);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
