// Prepared inserts in one transaction: our Firebird layer against the same loop written
// directly on the client's OO API, in the same run on the same machine. The figure that
// matters is the ratio of the two.
//   bench_fb_insert [--rows=N] [google benchmark flags]
#include "BenchSupport.h"
#include "core/Decimal.h"
#include "data/fb/FbConnection.h"

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

using namespace Firebird;

namespace {

// Both benchmarks follow the same course: freshDatabase creates a file and leaves its path in
// g_db, the benchmark attaches to it, and each iteration starts a transaction, prepares the
// insert, runs it g_rows times and rolls back. Creating and attaching stay outside the timed loop,
// while prepare and rollback are inside it on both sides. A change to the work done in one loop
// has to be made in the other, or the ratio no longer compares like with like.
int g_rows = 100000;
QString g_dir;
QString g_db;

// PRICE has four decimals, so both sides send 123456 + i as the scaled integer; the first row
// holds 12.3456.
const char *kCreate = "CREATE TABLE T_BENCH (ID BIGINT, NAME VARCHAR(40), PRICE NUMERIC(18,4), TS TIMESTAMP)";
const char *kInsert = "INSERT INTO T_BENCH (ID, NAME, PRICE, TS) VALUES (?, ?, ?, ?)";

// Each benchmark gets a database of its own, so neither pays for the other's rolled-back
// rows being cleaned up.
void freshDatabase(const char *name)
{
    g_db = QDir(g_dir).filePath(QString::fromLatin1(name) + QStringLiteral(".fdb"));
    // Google Benchmark may call a benchmark function again, for instance with repetitions, and the
    // file of the earlier call would still be there.
    QFile::remove(g_db);
    fb::ConnectParams p;
    p.database = g_db;
    fb::Connection::createDatabase(p);
    fb::Connection c;
    c.open(p);
    c.executeImmediate(kCreate);
}

// Reads g_db at the time of the call, so freshDatabase has to come first.
fb::ConnectParams params()
{
    fb::ConnectParams p;
    p.database = g_db;
    return p;
}

void ourLayer(benchmark::State &state)
{
    freshDatabase("our_layer");
    fb::Connection conn;
    conn.open(params());
    const QString name = QStringLiteral("阿莫西林胶囊 0.25g");
    const QDateTime ts = QDateTime::currentDateTime();
    for (auto _ : state) {
        conn.startTransaction();
        // Prepared once per iteration, as in rawApi. The indexes passed to setParam follow the
        // order of the names in this text.
        auto s = conn.prepare("INSERT INTO T_BENCH (ID, NAME, PRICE, TS) VALUES (:ID, :NAME, :PRICE, :TS)");
        for (int i = 0; i < g_rows; ++i) {
            s->setParam(0, qlonglong(i));
            s->setParam(1, name);
            s->setParam(2, QVariant::fromValue(Decimal::fromScaled(123456 + i, 4)));
            s->setParam(3, ts);
            s->execute();
        }
        // The statement goes before its transaction ends, the same order as free and rollback in
        // rawApi.
        s.reset();
        conn.rollback(); // keep the table small between iterations
    }
    state.counters["rows/s"] = benchmark::Counter(double(g_rows) * state.iterations(), benchmark::Counter::kIsRate);
}

void rawApi(benchmark::State &state)
{
    freshDatabase("raw_api");
    IMaster *master = fb_get_master_interface();
    // This wrapper turns an error status into a C++ exception, which is why the calls below have
    // no checks of their own.
    ThrowStatusWrapper st(master->getStatus());
    IProvider *prov = master->getDispatcher();
    IUtil *util = master->getUtilInterface();
    IXpbBuilder *dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, "SYSDBA");
    // The name is sent as UTF-8 bytes, so the connection character set has to be UTF8.
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    IAttachment *att = prov->attachDatabase(&st, g_db.toUtf8().constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    // Only now, since attachDatabase reads the buffer the builder owns.
    dpb->dispose();
    const QByteArray name = QStringLiteral("阿莫西林胶囊 0.25g").toUtf8();
    const QDateTime now = QDateTime::currentDateTime();
    ISC_TIMESTAMP ts;
    // Firebird counts days from 17 November 1858, which is Julian day 2400001 in QDate. 1 January
    // 1970 is 2440588 there and becomes 40587.
    ts.timestamp_date = static_cast<ISC_DATE>(now.date().toJulianDay() - 2400001);
    // The time part is in units of 1/10,000 second, ten to a millisecond: 08:00 is 28,800,000 ms
    // and becomes 288,000,000.
    ts.timestamp_time = static_cast<ISC_TIME>(now.time().msecsSinceStartOfDay()) * 10;
    for (auto _ : state) {
        IXpbBuilder *tpb = util->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
        tpb->insertTag(&st, isc_tpb_write);
        tpb->insertTag(&st, isc_tpb_read_committed);
        tpb->insertTag(&st, isc_tpb_rec_version);
        tpb->insertTag(&st, isc_tpb_wait);
        ITransaction *tra = att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
        tpb->dispose();
        IStatement *stmt = att->prepare(&st, tra, 0, kInsert, SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata *meta = stmt->getInputMetadata(&st);
        // One message buffer serves all rows of the iteration; its size and the field offsets come
        // from the metadata, not from a struct laid out by hand.
        std::vector<unsigned char> buf(meta->getMessageLength(&st));
        unsigned off[4], nul[4];
        for (unsigned i = 0; i < 4; ++i) {
            off[i] = meta->getOffset(&st, i);
            // The null indicator is a short in which 0 means a value is present. No row sends
            // NULL, so setting it once before the loop is enough.
            nul[i] = meta->getNullOffset(&st, i);
            *reinterpret_cast<short *>(&buf[nul[i]]) = 0;
        }
        for (int i = 0; i < g_rows; ++i) {
            // BIGINT and NUMERIC(18,4) both travel as 64-bit integers, the second already scaled,
            // hence the two 8-byte copies.
            qint64 id = i, price = 123456 + i;
            std::memcpy(&buf[off[0]], &id, 8);
            // A VARCHAR in the message is a 2-byte length followed by the bytes. The name has six
            // Chinese characters of three bytes and six ASCII ones, so the length is 24 and the
            // text starts at offset + 2.
            ISC_USHORT len = static_cast<ISC_USHORT>(name.size());
            std::memcpy(&buf[off[1]], &len, 2);
            std::memcpy(&buf[off[1] + 2], name.constData(), len);
            std::memcpy(&buf[off[2]], &price, 8);
            std::memcpy(&buf[off[3]], &ts, sizeof ts);
            stmt->execute(&st, tra, meta, buf.data(), nullptr, nullptr);
        }
        meta->release();
        // A successful free, rollback or detach also releases the interface, so no release call
        // follows these.
        stmt->free(&st);
        tra->rollback(&st);
    }
    att->detach(&st);
    prov->release();
    st.dispose();
    state.counters["rows/s"] = benchmark::Counter(double(g_rows) * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> rest = benchsupport::Options(argc, argv)
        .number("rows", g_rows)
        .rest();
    QTemporaryDir dir;
    // Set before any database is opened; the folder lies in the temporary directory and is removed
    // with it.
    fb::setEmbeddedLockFolder(dir.filePath("lock"));
    g_dir = dir.path();
    benchmark::RegisterBenchmark("raw_oo_api_insert", rawApi)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("our_layer_insert", ourLayer)->Unit(benchmark::kMillisecond)->Iterations(3);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
