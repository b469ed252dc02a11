// The patient search over a busy clinic's file: the first page of each search through
// PatientSearch::contains against the plain LIKE query of the same meaning, in the same run on
// the same machine, over generated patients (common and rare surnames with their pinyin codes,
// mobiles, valid resident ID numbers, member and social security cards). Each search checks
// that both give the same patients; the figures are the fast search's median (wall, and CPU of
// the whole process, which the embedded engine works in) and its ratio to the plain query
// (plain_ms / median_ms); term_path and grams_path say which way the search went.
//   bench_patient_search [--patients=N] [--iterations=N] [--db=PATH] [google benchmark flags]
// The clinic database is a copy of the test template when CLINIC_TEST_TEMPLATE_DB names one,
// else one made here from the scripts. With --db the generated file is kept at PATH, and a file
// already there is searched as it is (making 500,000 patients takes minutes).
#include "BenchSupport.h"
#include "data/PatientSearch.h"
#include "data/UMainDataModule.h"
#include "data/fb/FbConnection.h"
#include "db/ClinicDatabase.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

namespace {

int g_patients = 500000;
int g_iterations = 11;
QString g_db;
bool g_failed = false;
std::unique_ptr<TMyDataModule> g_dm;

struct Hanzi {
    const char *hanzi;
    char initial;
};
// Surnames with roughly their share of the population (per mille); the rare ones at the end.
struct Surname {
    const char *hanzi;
    const char *initials;
    int weight;
};
const Surname kSurnames[] = {
    {"王", "W", 72}, {"李", "L", 72}, {"张", "Z", 69}, {"刘", "L", 54}, {"陈", "C", 45}, {"杨", "Y", 31},
    {"黄", "H", 22}, {"赵", "Z", 22}, {"吴", "W", 20}, {"周", "Z", 20}, {"徐", "X", 16}, {"孙", "S", 15},
    {"马", "M", 15}, {"朱", "Z", 14}, {"胡", "H", 13}, {"郭", "G", 12}, {"何", "H", 12}, {"高", "G", 11},
    {"林", "L", 11}, {"罗", "L", 10}, {"郑", "Z", 10}, {"梁", "L", 9}, {"谢", "X", 8}, {"宋", "S", 8},
    {"唐", "T", 8}, {"许", "X", 7}, {"韩", "H", 7}, {"冯", "F", 7}, {"邓", "D", 7}, {"曹", "C", 6},
    {"彭", "P", 6}, {"曾", "Z", 6}, {"肖", "X", 6}, {"田", "T", 5}, {"董", "D", 5}, {"袁", "Y", 5},
    {"潘", "P", 5}, {"于", "Y", 5}, {"蒋", "J", 5}, {"蔡", "C", 5}, {"余", "Y", 5}, {"杜", "D", 5},
    {"叶", "Y", 4}, {"程", "C", 4}, {"苏", "S", 4}, {"魏", "W", 4}, {"吕", "L", 4}, {"丁", "D", 4},
    {"任", "R", 4}, {"沈", "S", 4}, {"姚", "Y", 3}, {"卢", "L", 3}, {"姜", "J", 3}, {"崔", "C", 3},
    {"欧阳", "OY", 1}, {"司马", "SM", 1}, {"诸葛", "ZG", 1}, {"上官", "SG", 1}, {"龑", "Y", 1},
};
const Hanzi kGiven[] = {
    {"伟", 'W'}, {"芳", 'F'}, {"娜", 'N'}, {"敏", 'M'}, {"静", 'J'}, {"丽", 'L'}, {"强", 'Q'}, {"磊", 'L'},
    {"军", 'J'}, {"洋", 'Y'}, {"勇", 'Y'}, {"艳", 'Y'}, {"杰", 'J'}, {"娟", 'J'}, {"涛", 'T'}, {"明", 'M'},
    {"超", 'C'}, {"秀", 'X'}, {"霞", 'X'}, {"平", 'P'}, {"刚", 'G'}, {"桂", 'G'}, {"英", 'Y'}, {"华", 'H'},
    {"建", 'J'}, {"文", 'W'}, {"玉", 'Y'}, {"兰", 'L'}, {"萍", 'P'}, {"红", 'H'}, {"鹏", 'P'}, {"辉", 'H'},
    {"婷", 'T'}, {"雪", 'X'}, {"琳", 'L'}, {"晨", 'C'}, {"欣", 'X'}, {"浩", 'H'}, {"宇", 'Y'}, {"轩", 'X'},
    {"子", 'Z'}, {"梓", 'Z'}, {"涵", 'H'}, {"睿", 'R'}, {"博", 'B'}, {"思", 'S'}, {"嘉", 'J'}, {"怡", 'Y'},
    {"国", 'G'}, {"志", 'Z'}, {"海", 'H'}, {"春", 'C'}, {"金", 'J'}, {"凤", 'F'}, {"燕", 'Y'}, {"小", 'X'},
};
const char *const kAreas[] = {"430102", "430103", "430104", "430105", "430111", "430121", "430181",
                              "430202", "430302", "110101", "310104", "440106", "420102", "510107"};
const char *const kMobilePrefixes[] = {"130", "131", "132", "135", "136", "137", "138", "139", "150",
                                       "151", "152", "155", "158", "159", "176", "177", "180", "185",
                                       "186", "187", "188", "189", "199"};
const char *const kStreets[] = {"芙蓉中路", "五一大道", "韶山北路", "人民东路", "解放西路", "湘江中路"};

// The last character of an 18-digit resident ID (ISO 7064 MOD 11-2).
char idCheckDigit(const QByteArray &first17)
{
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (first17.at(i) - '0') * weights[i];
    return "10X98765432"[sum % 11];
}

QString digits(QRandomGenerator &rng, int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(u'0' + rng.bounded(10));
    return s;
}

// Fills the patient file in one transaction through one prepared statement. The term table's
// indexes are switched off while loading and built once at the end, the way a bulk load is done.
void generatePatients(fb::Connection &c)
{
    QRandomGenerator rng(20261217);
    int total = 0;
    for (const Surname &s : kSurnames)
        total += s.weight;
    QStringList termIndexes;
    const fb::DataSet ix = c.query(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES "
                                                  "WHERE RDB$RELATION_NAME = 'G_JCXXB_JSC'"));
    for (int r = 0; r < ix.rowCount(); ++r)
        termIndexes << ix.value(r, 0).toString();
    for (const QString &name : termIndexes)
        c.executeImmediate(QStringLiteral("ALTER INDEX %1 INACTIVE").arg(name));
    c.startTransaction();
    auto ins = c.prepare(QStringLiteral(
        "INSERT INTO G_JCXXB (AAC001, AAC002, AAC003, XB, CSRQ, LXDZ_TXDZ, LXDH, BM1, JSM, CARD_SBK, CARD_HYK, "
        "R_GUID, R_LASTMODIFYTIME, ZUIJINJIUZHENSHIJIAN, CREATEDATE, ISLOCKED) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, CURRENT_TIMESTAMP, ?, CURRENT_TIMESTAMP, ?)"));
    const QDateTime seen0(QDate(2020, 1, 1), QTime(8, 0));
    for (int i = 1; i <= g_patients; ++i) {
        int pick = rng.bounded(total);
        const Surname *sn = kSurnames;
        while (pick >= sn->weight) {
            pick -= sn->weight;
            ++sn;
        }
        QString name = QString::fromUtf8(sn->hanzi);
        QString jsm = QString::fromLatin1(sn->initials);
        const int givenChars = rng.bounded(100) < 30 ? 1 : 2;
        for (int g = 0; g < givenChars; ++g) {
            const Hanzi &h = kGiven[rng.bounded(int(std::size(kGiven)))];
            name += QString::fromUtf8(h.hanzi);
            jsm += QLatin1Char(h.initial);
        }
        const QDate birth = QDate(1930, 1, 1).addDays(rng.bounded(32000));
        QByteArray id = QByteArray(kAreas[rng.bounded(int(std::size(kAreas)))]) + birth.toString("yyyyMMdd").toLatin1() +
                        digits(rng, 3).toLatin1();
        id += idCheckDigit(id);
        const QString mobile = QString::fromLatin1(kMobilePrefixes[rng.bounded(int(std::size(kMobilePrefixes)))]) +
                               digits(rng, 8);
        const bool member = rng.bounded(100) < 30;
        const bool insured = rng.bounded(100) < 40;
        const bool ownCode = rng.bounded(100) < 10;
        int p = 0;
        ins->setParam(p++, qlonglong(i));
        ins->setParam(p++, QString::fromLatin1(id));
        ins->setParam(p++, name);
        ins->setParam(p++, rng.bounded(2) ? QStringLiteral("男") : QStringLiteral("女"));
        ins->setParam(p++, QDateTime(birth, QTime(0, 0)));
        ins->setParam(p++, QStringLiteral("湖南省长沙市%1%2号").arg(QString::fromUtf8(kStreets[i % 6])).arg(rng.bounded(1, 999)));
        ins->setParam(p++, mobile);
        ins->setParam(p++, ownCode ? QVariant(QStringLiteral("BM%1").arg(i, 7, 10, QLatin1Char('0'))) : QVariant());
        ins->setParam(p++, jsm);
        ins->setParam(p++, insured ? QVariant(QStringLiteral("H%1").arg(digits(rng, 8))) : QVariant());
        ins->setParam(p++, member ? QVariant(QStringLiteral("6688%1").arg(i, 8, 10, QLatin1Char('0'))) : QVariant());
        ins->setParam(p++, QStringLiteral("bench-%1").arg(i));
        ins->setParam(p++, seen0.addSecs(qint64(rng.bounded(6 * 365 * 24)) * 3600));
        ins->setParam(p++, rng.bounded(100) < 2);
        ins->execute();
    }
    ins.reset();
    c.commit();
    for (const QString &name : termIndexes) {
        c.executeImmediate(QStringLiteral("ALTER INDEX %1 ACTIVE").arg(name));
        c.executeImmediate(QStringLiteral("SET STATISTICS INDEX %1").arg(name));
    }
}

QStringList idsOf(const fb::DataSet &ds)
{
    QStringList ids;
    for (int r = 0; r < ds.rowCount(); ++r)
        ids << ds.value(r, 0).toString();
    return ids;
}

// CPU time of the whole process: the embedded engine works in it, on threads of its own too.
double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void search(benchmark::State &state, QString text)
{
    PatientSearch ps(*g_dm);
    std::vector<double> ms, cpuMs;
    QStringList fast;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const double cpu0 = processCpuMs();
        const fb::DataSet ds = ps.contains(text, false);
        cpuMs.push_back(processCpuMs() - cpu0);
        ms.push_back(t.nsecsElapsed() / 1e6);
        fast = idsOf(ds);
    }
    std::vector<double> plainMs;
    QStringList plain;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        plain = idsOf(ps.plainContains(text, false));
        plainMs.push_back(t.nsecsElapsed() / 1e6);
    }
    if (fast != plain) {
        g_failed = true;
        state.SkipWithError("the fast search and the plain contains query differ");
        return;
    }
    const double median = medianOf(ms);
    state.counters["rows"] = fast.size();
    state.counters["median_ms"] = median;
    state.counters["cpu_ms"] = medianOf(cpuMs); // the goal: under 100 for every first page
    state.counters["plain_ms"] = medianOf(plainMs);
    state.counters["ratio_vs_plain"] = median > 0 ? medianOf(plainMs) / median : 0;
    state.counters["term_path"] = ps.lastPath() == PatientSearch::Path::Terms ? 1 : 0;
    state.counters["grams_path"] = ps.lastPath() == PatientSearch::Path::Grams ? 1 : 0;
}

// A value that is in the generated file, of the first listed patient from `aac001` on that has
// one: a member card, the birth date digits of an ID, a phone tail.
QString someValue(const char *column, qint64 aac001)
{
    return g_dm->Query(QStringLiteral("SELECT FIRST 1 %1 FROM G_JCXXB WHERE AAC001 >= :A AND ISLOCKED = FALSE "
                                      "AND %1 IS NOT NULL ORDER BY AAC001")
                           .arg(QLatin1String(column)),
                       {{"A", aac001}})
        .value(0, 0)
        .toString();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> rest = benchsupport::Options(argc, argv)
        .number("patients", g_patients, 100)
        .text("db", g_db)
        .number("iterations", g_iterations, 1)
        .rest();
    QTemporaryDir dir;
    fb::setEmbeddedLockFolder(dir.filePath(QStringLiteral("lock")));
    const bool reuse = !g_db.isEmpty() && QFile::exists(g_db);
    if (g_db.isEmpty())
        g_db = dir.filePath(QStringLiteral("patients.fdb"));
    fb::ConnectParams params;
    params.database = g_db;
    QElapsedTimer load;
    load.start();
    try {
        if (reuse) {
            // searched as it is
        } else {
            benchsupport::makeClinicDatabase(params);
        }
        if (!reuse) {
            fb::Connection c;
            c.open(params);
            generatePatients(c);
        }
        g_dm = std::make_unique<TMyDataModule>();
        g_dm->Connect(params);
    } catch (const std::exception &e) {
        fprintf(stderr, "cannot make the patient file: %s\n", e.what());
        return 1;
    }
    if (!reuse)
        fprintf(stderr, "%d patients made in %.1f s\n", g_patients, load.elapsed() / 1000.0);
    g_patients = int(g_dm->Query(QStringLiteral("SELECT MAX(AAC001) FROM G_JCXXB")).value(0, 0).toLongLong());

    const qint64 mid = g_patients / 2;
    const struct {
        const char *name;
        QString text;
    } searches[] = {
        {"common_surname", QStringLiteral("王")},
        {"rare_character", QStringLiteral("龑")},
        {"two_character_name", QStringLiteral("李娜")},
        {"pinyin_prefix", QStringLiteral("ZW")},
        {"pinyin_infix_lower", QStringLiteral("jm")},
        {"phone_tail", someValue("LXDH", mid).right(4)},
        {"id_digits", someValue("AAC002", mid).mid(6, 8)},
        {"card_number", someValue("CARD_HYK", mid)},
        // common inside the values: candidates in the thousands, matches too sparse for a short walk
        {"given_name_character", QStringLiteral("伟")},
        {"phone_fragment_3_digits", QStringLiteral("527")},
        {"id_fragment_4_digits", QStringLiteral("1985")},
        // longer than the short texts, and still in thousands of terms
        {"id_fragment_5_digits", QStringLiteral("19850")},
        {"no_match", QStringLiteral("没有此人")},
    };
    for (const auto &s : searches) {
        fprintf(stderr, "%s: %s\n", s.name, s.text.toUtf8().constData());
        benchmark::RegisterBenchmark((QByteArray("first_page/") + s.name).constData(), search, s.text)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(g_iterations);
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_dm.reset();
    return g_failed ? 1 : 0;
}
