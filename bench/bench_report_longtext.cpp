// Preparing a template whose one text is very long (a prescription body, a pasted record):
// the cost per character must stay about the same as the text grows, so the figure is the
// time per character at n against the time per character at n/10.
//   bench_report_longtext [--chars=N] [google benchmark flags]
#include "printing/report/ReportEngine.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstring>

namespace {

int g_chars = 300000;

// Chinese and Latin words and numbers in one paragraph, as a pasted record has them; or one
// run without a place to break (a pasted code or number), where a line is cut anywhere.
QString longText(int chars, bool unbroken)
{
    const QString piece = unbroken ? QStringLiteral("ABCDEFGHIJ0123456789") : QStringLiteral("患者自述头痛三天, 体温37.8℃, BP 120/80mmHg; 予以对症处理。Amoxicillin 0.5g tid ");
    QString s;
    s.reserve(chars + piece.size());
    while (s.size() < chars)
        s += piece;
    s.truncate(chars);
    return s;
}

void prepareLongText(benchmark::State &state, bool unbroken)
{
    const int chars = int(state.range(0));
    fb::DataSet a;
    fb::Field f;
    f.name = QStringLiteral("NR");
    f.type = fb::FieldType::String;
    a.addField(f);
    a.appendRow({longText(chars, unbroken)});
    report::ReportDataset ds[3] = {{"F_A", &a, {"NR=内容"}}, {"F_B", nullptr, {}}, {"F_C", nullptr, {}}};
    const report::Template t = report::loadTemplate(
        "<report><band type=\"summary\" height=\"10\" split=\"true\">"
        "<text x=\"0\" y=\"0\" width=\"190\" height=\"8\" stretch=\"true\">[F_A.\"内容\"]</text></band></report>");
    int pages = 0;
    for (auto _ : state)
        pages = report::prepare(t, ds, QDateTime::currentDateTime()).pages.size();
    state.counters["pages"] = pages;
    state.counters["us_per_1000_chars"] =
        benchmark::Counter(double(chars) / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--chars=", 8) == 0)
            g_chars = std::max(100, std::atoi(argv[i] + 8));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (const bool unbroken : {false, true})
        benchmark::RegisterBenchmark(unbroken ? "prepare/unbroken_text" : "prepare/long_text", prepareLongText, unbroken)
            ->Arg(g_chars / 10)
            ->Arg(g_chars)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
