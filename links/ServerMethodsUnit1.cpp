/*
 * Answers the bridge's remote method calls by name, turning a device's JSON arguments into
 * catalogued statements and their results back into JSON. Call picks the method; request() looks
 * the device's string up in the catalogue, and the SQL that runs is the entry's own text, so the
 * device supplies only the values that BindParams sets. Database work borrows a connection from
 * TBridgeDbPool through a Lease, which hands it back when it goes out of scope, also on an
 * exception. Reads go through readRows, writes through a transaction that commits or rolls back as
 * a whole. TBridgeBlobFrame is the separate route for large byte answers: it works out the frame's
 * length first and then yields the frame piece by piece through next().
 */
#include "ServerMethodsUnit1.h"

#include "UBridgeFrame.h"
#include "core/Decimal.h"

#include <QJsonDocument>
#include <QtEndian>
#include <cmath>
#include <utility>
#include <zlib.h>
#include <limits>

namespace {

// Dates and times travel as a count of days from this date, the fraction being the time of day:
// 2.0 is 1900-01-01. Both directions of the conversion start from it, so it cannot change on one
// side alone.
const QDate kDayZero(1899, 12, 30);

// Texts the apps are answered with: they name no statement, table, path or engine message.
const char *kNotCatalogued = "未登记的请求";
const char *kReadFailed = "查询失败";

// QJsonDocument takes an array or an object but no bare value, so the value is wrapped in a
// one-element array and the two brackets are cut off again: ["a"] becomes "a" with its quotes, and
// [null] becomes null.
QByteArray jsonText(const QJsonValue &v)
{
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2);
}

// Lets no exception out. It is called inside catch blocks, where a second exception would replace
// the first, and through giveBack from the Lease destructor, where one would end the program.
void rollbackQuietly(fb::Connection &c)
{
    try {
        c.rollback();
    } catch (...) {
        // the connection is given back either way; a failed rollback ends with it
    }
}

// These names are part of the answer that EncodeDataSet builds, so the apps depend on them. There
// is no default case, which lets a compiler warn about a new enumerator; a value without a case
// comes out as "NULL".
QString fieldTypeName(fb::FieldType t)
{
    switch (t) {
    case fb::FieldType::Integer: return QStringLiteral("INTEGER");
    case fb::FieldType::BigInt: return QStringLiteral("BIGINT");
    case fb::FieldType::Decimal: return QStringLiteral("DECIMAL");
    case fb::FieldType::Double: return QStringLiteral("DOUBLE");
    case fb::FieldType::String: return QStringLiteral("VARCHAR");
    case fb::FieldType::Bytes: return QStringLiteral("BYTES");
    case fb::FieldType::Date: return QStringLiteral("DATE");
    case fb::FieldType::Time: return QStringLiteral("TIME");
    case fb::FieldType::Timestamp: return QStringLiteral("TIMESTAMP");
    case fb::FieldType::Boolean: return QStringLiteral("BOOLEAN");
    case fb::FieldType::Text: return QStringLiteral("TEXT");
    case fb::FieldType::Blob: return QStringLiteral("BLOB");
    case fb::FieldType::Null: break;
    }
    return QStringLiteral("NULL");
}

// A number read from a result value; false when it is none.
bool numberOf(const QVariant &v, double &out)
{
    // A Decimal is converted by way of its text, apart from the types QVariant converts by itself.
    if (v.userType() == qMetaTypeId<Decimal>()) {
        bool ok = false;
        out = v.value<Decimal>().toString().toDouble(&ok);
        return ok;
    }
    bool ok = false;
    // QVariant also converts numeric text, so a text column holding 12.5 counts as a number.
    // Infinity and NaN are turned away because JSON has no way to write them.
    out = v.toDouble(&ok);
    return ok && std::isfinite(out);
}

} // namespace

// ---------------------------------------------------------------- pool

TBridgeDbPool::TBridgeDbPool(const fb::ConnectParams &params, int size) : m_params(params), m_size(qMax(1, size)) {}

TBridgeDbPool::~TBridgeDbPool() = default;

// A lease that was moved from holds no connection and gives nothing back. The lease refers to its
// pool by pointer, so the pool has to outlive it.
TBridgeDbPool::Lease::~Lease()
{
    if (m_c)
        m_pool->giveBack(std::move(m_c));
}

// Blocks while all m_size connections are lent out; otherwise reuses a free one or adds one to the
// count. It may throw when the database cannot be opened, and the caller then holds no lease.
TBridgeDbPool::Lease TBridgeDbPool::take()
{
    std::unique_ptr<fb::Connection> c;
    {
        QMutexLocker lock(&m_mutex);
        // The condition is tested again after each wake-up, because another thread may have taken
        // the freed connection first and a wait may also end without a signal.
        while (m_free.empty() && m_created >= m_size)
            m_freed.wait(&m_mutex);
        if (!m_free.empty()) {
            c = std::move(m_free.back());
            m_free.pop_back();
        } else {
            ++m_created;
            c = std::make_unique<fb::Connection>();
        }
    }
    // The lease takes ownership before the connection is opened. If open throws, the destructor
    // puts the closed connection back among the free ones, so m_created stays right and the next
    // taker tries the opening again. The mutex is already released here, so a slow opening does
    // not hold up threads that take or return other connections.
    Lease lease(this, std::move(c));
    // A connection that was lost while it lay in the pool, or during its last use, is noticed here
    // and not when it is returned: it is closed first and then opened afresh.
    if (!lease->isOpen() || lease->isLost()) {
        if (lease->isOpen())
            lease->close();
        lease->open(m_params);
    }
    return lease;
}

void TBridgeDbPool::giveBack(std::unique_ptr<fb::Connection> c)
{
    QMutexLocker lock(&m_mutex);
    // A transaction still open at this point would be inherited by the next taker, along with its
    // locks and its view of the data.
    if (c->inTransaction())
        rollbackQuietly(*c);
    m_free.push_back(std::move(c));
    m_freed.wakeOne();
}

// ---------------------------------------------------------------- encodings

QDateTime TServerMethods1::DateTimeFromDays(double days)
{
    const qint64 ms = qint64(std::llround(days * 86400000.0));
    return QDateTime(kDayZero, QTime(0, 0)).addMSecs(ms);
}

// Cuts toward zero, so the time of day is dropped: 2.75 gives 1900-01-01, the same day as 2.0.
QDate TServerMethods1::DateFromDays(double days)
{
    return kDayZero.addDays(qint64(std::trunc(days)));
}

// Adds the calendar days since day zero to the clock time as a fraction of 24 hours: 1900-01-01
// 18:00 is 2 + 64800000 / 86400000 = 2.75.
double TServerMethods1::DaysFromDateTime(const QDateTime &dt)
{
    const double day = double(kDayZero.daysTo(dt.date()));
    return day + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

namespace {

// Byte values as JSON numbers, the comma before each but the first of the whole array.
void appendByteNumbers(QByteArray &out, const char *bytes, qsizetype n, bool first)
{
    // each value's text with the comma before it, written straight into the array's memory
    struct Table {
        char text[256][4];
        quint8 length[256];
    };
    // Built once, on first use; C++ makes the initialisation of a local static thread-safe, which
    // matters as connections are served on threads of their own. The longest entry, ",255", fills
    // its four characters exactly, so the entries have no terminating zero and need the separate
    // length.
    static const Table table = [] {
        Table t{};
        for (int i = 0; i < 256; ++i) {
            const QByteArray s = ',' + QByteArray::number(i);
            memcpy(t.text[i], s.constData(), size_t(s.size()));
            t.length[i] = quint8(s.size());
        }
        return t;
    }();
    if (n <= 0)
        return;
    const qsizetype at = out.size();
    // Makes room for the longest case, four characters a byte, so the loop needs no bounds check.
    // The last resize cuts the array back to what was written.
    out.resize(at + n * 4);
    char *p = out.data() + at;
    char *const start = p;
    for (qsizetype i = 0; i < n; ++i) {
        const quint8 b = quint8(bytes[i]);
        // Copies four characters whatever the entry's length, as a fixed size is cheaper; p moves
        // on by the real length, and the next entry overwrites the surplus. Since p advances by at
        // most four, the copy stays inside the reserved room.
        memcpy(p, table.text[b], 4);
        p += table.length[b];
    }
    // The bytes 7 and 42 were written as ",7,42"; moving the text down by one leaves "7,42". A
    // later piece of the same array keeps its leading comma, which joins it to the piece before.
    if (first) { // no comma before the array's first value
        memmove(start, start + 1, size_t(p - start - 1));
        --p;
    }
    out.resize(p - out.constData());
}

// Counts the characters without building the text: one comma between neighbours plus one to three
// digits a value. The bytes 7, 42 and 200 give 2 + 1 + 2 + 3 = 8, the length of "7,42,200". The
// brackets are not included; the caller adds 2 for them.
qint64 byteNumbersLength(const QByteArray &bytes)
{
    qint64 n = bytes.isEmpty() ? 0 : bytes.size() - 1;
    for (const char c : bytes) {
        const quint8 b = quint8(c);
        n += b < 10 ? 1 : b < 100 ? 2 : 3;
    }
    return n;
}

} // namespace

QByteArray TServerMethods1::BytesToJsonArray(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size() * 4 + 2);
    out.append('[');
    appendByteNumbers(out, bytes.constData(), bytes.size(), true);
    out.append(']');
    return out;
}

// ---------------------------------------------------------------- a BLOB answer in pieces

struct TBridgeBlobFrame::Z {
    // zlib's internal state points back at its z_stream, so the stream must keep its address
    // between calls; holding it on the heap behind a pointer sees to that.
    z_stream zs{};
    bool open = false;
    ~Z()
    {
        // deflateEnd is due only after a successful deflateInit2, which is what `open` records.
        if (open)
            deflateEnd(&zs);
    }
};

namespace {
// Pieces stay well below the size from which the allocator maps and unmaps each block anew.
constexpr qsizetype kBlobBytesPerPiece = 16 * 1024;
// A threshold, not a cap: next() stops adding once the piece has reached this size, so a piece can
// exceed it by what the last deflatePiece produced.
constexpr qsizetype kBlobFramePiece = 48 * 1024;
} // namespace

// The frame's header carries the payload's length, and that is known only after compressing. So a
// long answer is compressed here once with the output thrown away, just to count it, and again in
// next() to be sent; this costs time but never holds the whole text or the whole compressed stream
// in memory. An answer of up to CompressAbove characters is encoded at once into m_small instead.
TBridgeBlobFrame::TBridgeBlobFrame(QByteArray head, QByteArray bytes, QByteArray tail)
    : m_head(std::move(head)), m_bytes(std::move(bytes)), m_tail(std::move(tail)), m_z(std::make_unique<Z>())
{
    const qint64 textLength = m_head.size() + 2 + byteNumbersLength(m_bytes) + m_tail.size();
    if (textLength <= bridge::CompressAbove) {
        m_small = bridge::encodeFrame(m_head + TServerMethods1::BytesToJsonArray(m_bytes) + m_tail);
        m_payloadSize = m_small.size() - bridge::HeaderSize;
        return;
    }
    // A zlib stream as every frame's. Byte values as text repeat nothing worth searching for
    // (the bytes are a compressed package or a picture): coding the characters alone makes the
    // same size in half the time, and the text is compressed twice.
    m_z->open = deflateInit2(&m_z->zs, Z_BEST_SPEED, Z_DEFLATED, MAX_WBITS, 8, Z_HUFFMAN_ONLY) == Z_OK;
    if (!m_z->open) {
        m_failed = true;
        m_stage = Stage::Done;
        return;
    }
    // The measuring pass: without an output buffer deflatePiece only adds to m_sent. Part 3 means
    // that head, bytes and tail have all been fed in.
    while (m_textPart != 3) {
        if (!deflatePiece(nullptr)) {
            m_failed = true;
            m_stage = Stage::Done;
            return;
        }
    }
    m_payloadSize = m_sent;
    if (m_payloadSize > qint64(std::numeric_limits<quint32>::max())) { // longer than a frame can say
        m_failed = true;
        m_stage = Stage::Done;
        return;
    }
    rewind();
}

// Defaulted here and not in the header because destroying the pointer to Z needs Z's full
// definition.
TBridgeBlobFrame::~TBridgeBlobFrame() = default;

// deflateReset keeps the settings given to deflateInit2, so the second pass, fed the same text in
// the same pieces, makes a stream of the measured length.
void TBridgeBlobFrame::rewind()
{
    deflateReset(&m_z->zs);
    m_textPart = 0;
    m_textPos = 0;
    m_sent = 0;
}

// Yields the text in order: the head, the byte array in pieces of up to kBlobBytesPerPiece bytes,
// the tail. m_textPart names the part that comes next and is moved on before returning, so it
// reads 3 as soon as the tail has been handed out. For 40000 bytes the array comes in pieces of
// 16384, 16384 and 7232; for none it is one piece, "[]".
QByteArray TBridgeBlobFrame::textPiece()
{
    switch (m_textPart) {
    case 0:
        m_textPart = 1;
        return m_head;
    case 1: {
        QByteArray out;
        const qsizetype n = qMin<qsizetype>(kBlobBytesPerPiece, m_bytes.size() - m_textPos);
        out.reserve(n * 4 + 2);
        if (m_textPos == 0)
            out.append('[');
        appendByteNumbers(out, m_bytes.constData() + m_textPos, n, m_textPos == 0);
        m_textPos += n;
        if (m_textPos >= m_bytes.size()) {
            out.append(']');
            m_textPart = 2;
        }
        return out;
    }
    case 2:
        m_textPart = 3;
        return m_tail;
    default:
        return {};
    }
}

bool TBridgeBlobFrame::deflatePiece(QByteArray *out)
{
    QByteArray piece = textPiece();
    // textPiece has already moved m_textPart on, so 3 here means that this piece is the tail and
    // the stream has to be finished with it.
    const bool last = m_textPart == 3;
    z_stream &zs = m_z->zs;
    zs.next_in = reinterpret_cast<Bytef *>(piece.data());
    zs.avail_in = uInt(piece.size());
    unsigned char buf[32 * 1024];
    int r = Z_OK;
    // A completely filled buffer may mean that more output is waiting, so deflate is called again
    // until it leaves room. Such an extra call may find nothing to do and report Z_BUF_ERROR,
    // which is harmless; that is why only Z_STREAM_ERROR counts as a failure.
    do {
        zs.next_out = buf;
        zs.avail_out = sizeof buf;
        r = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
        if (r == Z_STREAM_ERROR)
            return false;
        const qsizetype made = qsizetype(sizeof buf - zs.avail_out);
        m_sent += made;
        if (out)
            out->append(reinterpret_cast<const char *>(buf), made);
    } while (zs.avail_out == 0);
    // The piece must be used up, because its memory goes away on return and next_in would point
    // into it. After the tail the stream must also have reached its end.
    return zs.avail_in == 0 && (!last || r == Z_STREAM_END);
}

// Gives the frame in sending order: a small frame whole, a large one as its header and then pieces
// of the body. An empty result means that there is no more, either because the frame is complete
// or because it failed; m_failed tells the two apart.
QByteArray TBridgeBlobFrame::next()
{
    if (m_stage == Stage::Done)
        return {};
    if (m_stage == Stage::Header) {
        if (!m_small.isEmpty()) {
            m_stage = Stage::Done;
            return std::exchange(m_small, QByteArray());
        }
        m_stage = Stage::Body;
        QByteArray h(bridge::HeaderSize, Qt::Uninitialized);
        qToBigEndian<quint32>(quint32(m_payloadSize), h.data());
        h[4] = char(bridge::FlagZlib);
        return h;
    }
    QByteArray out;
    while (out.size() < kBlobFramePiece && m_textPart != 3) {
        // By now the header has announced m_payloadSize bytes. Output beyond that would be read by
        // the device as the start of the next frame, so it is held back and the frame is given up.
        if (!deflatePiece(&out) || m_sent > m_payloadSize) {
            m_failed = true;
            m_stage = Stage::Done;
            return {};
        }
    }
    if (m_textPart == 3) {
        m_stage = Stage::Done;
        // A stream shorter than announced would leave the device waiting for the rest, so it
        // counts as a failure too.
        if (m_sent != m_payloadSize) {
            m_failed = true;
            return {};
        }
        m_bytes = QByteArray(); // the package's memory goes back as soon as it is sent
    }
    return out;
}

// The rows travel as text inside the JSON answer: compact JSON, compressed, then base64. Base64 is
// plain ASCII, so the Latin-1 conversion loses nothing. DecodeDataSet undoes the steps in reverse
// order.
QString TServerMethods1::EncodeDataSet(const fb::DataSet &ds)
{
    QJsonArray fields;
    for (const fb::Field &f : ds.fields())
        fields.append(QJsonObject{{QStringLiteral("name"), f.name}, {QStringLiteral("type"), fieldTypeName(f.type)}});
    const QJsonObject o{{QStringLiteral("fields"), fields}, {QStringLiteral("rows"), ds.toJson()}};
    return QString::fromLatin1(bridge::zlibCompress(QJsonDocument(o).toJson(QJsonDocument::Compact)).toBase64());
}

// Each step runs only if the one before succeeded, and characters foreign to base64 make it fail
// instead of being skipped. maxText limits the inflated text, since a small compressed input can
// grow enormously.
bool TServerMethods1::DecodeDataSet(const QString &encoded, QJsonObject &dataset, qint64 maxText)
{
    const auto b = QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QByteArray text;
    return b && bridge::zlibInflate(*b, maxText, text) && bridge::parseObject(text, dataset);
}

// ---------------------------------------------------------------- binding

void TServerMethods1::BindParams(fb::Statement &st, const QJsonArray &paralist, bool blobsAllowed)
{
    const auto bad = [] { throw fb::Error(QStringLiteral("参数错误")); };
    const qsizetype pairs = paralist.size() / 2;
    for (qsizetype k = 1; k <= pairs; ++k) {
        const QJsonValue t = paralist.at(2 * k - 2);
        const QJsonValue v = paralist.at(2 * k - 1);
        if (!t.isString())
            bad();
        const QString type = t.toString().toUpper();
        QVariant value;
        if (type == QLatin1String("VARCHAR")) {
            if (!v.isString())
                bad();
            value = v.toString();
        } else if (type == QLatin1String("INTEGER")) {
            // The range is tested on the truncated number, so 2147483647.9 is accepted as
            // 2147483647 while 2147483648 is refused. The test has to come before the cast, which
            // is undefined for a value out of range.
            const double d = v.toDouble(std::numeric_limits<double>::quiet_NaN());
            if (!v.isDouble() || !std::isfinite(d) || std::trunc(d) < std::numeric_limits<qint32>::min() ||
                std::trunc(d) > std::numeric_limits<qint32>::max())
                bad();
            value = qint32(std::trunc(d));
        } else if (type == QLatin1String("DECIMAL")) {
            if (!v.isDouble())
                bad();
            value = v.toDouble();
        } else if (type == QLatin1String("TIMESTAMP") || type == QLatin1String("DATE")) {
            // The limit keeps the later arithmetic in bounds: 3.0e6 days are about 2.6e14
            // milliseconds, far inside a qint64.
            if (!v.isDouble() || !std::isfinite(v.toDouble()) || std::fabs(v.toDouble()) > 3.0e6)
                bad();
            if (type == QLatin1String("DATE"))
                value = DateFromDays(v.toDouble());
            else
                value = DateTimeFromDays(v.toDouble());
        } else if (type == QLatin1String("BOOLEAN")) {
            if (!v.isBool())
                bad();
            value = v.toBool();
        } else if (type == QLatin1String("BLOB") && blobsAllowed) {
            if (!v.isArray())
                bad();
            const QJsonArray a = v.toArray();
            QByteArray bytes(a.size(), Qt::Uninitialized);
            for (qsizetype i = 0; i < a.size(); ++i) {
                // The default of -1 makes an element that is no number fail the range test.
                // Fractions are refused and not rounded, so the stored bytes are exactly those
                // sent.
                const double d = a.at(i).toDouble(-1);
                if (!a.at(i).isDouble() || d < 0 || d > 255 || d != std::trunc(d))
                    bad();
                bytes[i] = char(quint8(d));
            }
            value = bytes;
        } // any other name binds NULL
        const QString name = QStringLiteral("SQLPA%1").arg(k);
        // A pair for which the statement has no parameter is an error, so surplus arguments are
        // refused instead of dropped.
        if (!st.hasParam(name))
            bad();
        st.setParam(name, value);
    }
}

// ---------------------------------------------------------------- methods

TServerMethods1::TServerMethods1(std::shared_ptr<TBridgeDbPool> pool, TBridgeCatalogue catalogue)
    : m_pool(std::move(pool)), m_catalogue(std::move(catalogue))
{
}

QString TServerMethods1::ReverseString(const QString &Value)
{
    QString r = Value;
    std::reverse(r.begin(), r.end());
    return r;
}

// Only the line between writing and reading is checked: Rows and Single are treated alike, so a
// lookup may name a Rows request and GetDataBySQL a Single one. A write cannot be reached through
// a reading method, nor a read through a writing one. A value that is no string, also a missing
// argument, gives nullptr.
const TBridgeRequest *TServerMethods1::request(const QJsonValue &sqlstr, TBridgeRequest::Kind wanted) const
{
    if (!sqlstr.isString())
        return nullptr;
    const TBridgeRequest *r = m_catalogue.find(sqlstr.toString());
    if (!r)
        return nullptr;
    const bool wantWrite = wanted == TBridgeRequest::Kind::Write;
    return r->writes() == wantWrite ? r : nullptr;
}

// afterRead, where the request has one, runs on the same leased connection before the rows are
// returned. Blobs are not allowed as parameters of reads, so a BLOB pair binds NULL here.
fb::DataSet TServerMethods1::readRows(const TBridgeRequest &r, const QJsonArray &paralist)
{
    auto c = m_pool->take();
    fb::DataSet ds = BridgeReadOnlyQuery(*c, r.sql, [&](fb::Statement &st) { BindParams(st, paralist, false); });
    if (r.afterRead)
        r.afterRead(*c, ds);
    return ds;
}

QJsonObject TServerMethods1::GetDataBySQL(const QJsonValue &sqlstr, const QJsonValue &paralist)
{
    const TBridgeRequest *r = request(sqlstr, TBridgeRequest::Kind::Rows);
    if (!r)
        throw TBridgeRefusal(kNotCatalogued);
    if (!paralist.isArray())
        throw TBridgeRefusal("参数错误");
    // Whatever fails while reading or encoding reaches the device as one fixed text; the
    // exception's own message stops here.
    try {
        return QJsonObject{{QString::fromLatin1(DataSetName), EncodeDataSet(readRows(*r, paralist.toArray()))}};
    } catch (const std::exception &) {
        throw TBridgeRefusal(kReadFailed);
    }
}

// Returns the number of rows, or JSON null when the request is refused or fails. A statement that
// ran but matched nothing gives 0, so the two stay distinct.
QJsonValue TServerMethods1::SQLExec(const QJsonValue &sqlstr, const QJsonValue &paralist)
{
    const TBridgeRequest *r = request(sqlstr, TBridgeRequest::Kind::Write);
    if (!r || !paralist.isArray())
        return QJsonValue::Null;
    try {
        auto c = m_pool->take();
        c->startTransaction();
        try {
            qint64 rows = 0;
            {
                // The block ends the statement's life before the commit; on an exception it is
                // likewise gone before the rollback.
                const auto st = c->prepare(r->sql);
                BindParams(*st, paralist.toArray(), true);
                rows = st->execute();
            }
            c->commit();
            return QJsonValue(rows);
        } catch (...) {
            rollbackQuietly(*c);
            throw;
        }
    } catch (const std::exception &) {
        return QJsonValue::Null;
    }
}

// All or nothing: the statements share one transaction, so if the third of five fails, the first
// two are rolled back as well. Entry i of the second array holds the parameters of entry i of the
// first, hence the test for equal sizes.
bool TServerMethods1::SQLExec_Batch(const QJsonValue &batch_sqlstr, const QJsonValue &batch_paralist)
{
    if (!batch_sqlstr.isArray() || !batch_paralist.isArray())
        return false;
    const QJsonArray sqls = batch_sqlstr.toArray();
    const QJsonArray params = batch_paralist.toArray();
    if (sqls.size() != params.size())
        return false;
    // every entry is checked before anything runs: a refused one costs no transaction
    std::vector<const TBridgeRequest *> requests;
    for (qsizetype i = 0; i < sqls.size(); ++i) {
        const TBridgeRequest *r = request(sqls.at(i), TBridgeRequest::Kind::Write);
        if (!r || !params.at(i).isArray())
            return false;
        requests.push_back(r);
    }
    try {
        auto c = m_pool->take();
        c->startTransaction();
        try {
            for (size_t i = 0; i < requests.size(); ++i) {
                const auto st = c->prepare(requests[i]->sql);
                BindParams(*st, params.at(qsizetype(i)).toArray(), true);
                st->execute();
            }
            c->commit();
            return true;
        } catch (...) {
            rollbackQuietly(*c);
            throw;
        }
    } catch (const std::exception &) {
        return false;
    }
}

// Separates two outcomes the callers answer differently. False means refused or failed, which they
// pass on as JSON null; true with an invalid value means that no row came back, which they answer
// with the empty value of their type. Lookups take no parameters.
bool TServerMethods1::lookup(const QJsonValue &sqlstr, QVariant &value)
{
    const TBridgeRequest *r = request(sqlstr, TBridgeRequest::Kind::Single);
    if (!r)
        return false;
    try {
        const fb::DataSet ds = readRows(*r, {});
        value = ds.rowCount() > 0 && ds.fieldCount() > 0 ? ds.value(0, 0) : QVariant();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

QJsonValue TServerMethods1::SQLLookup_Singleton_String(const QJsonValue &sqlstr)
{
    QVariant v;
    if (!lookup(sqlstr, v))
        return QJsonValue::Null;
    if (!v.isValid())
        return QString();
    if (v.userType() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toString();
    // Bytes are read as UTF-8 text here; SQLLookup_Singleton_BLOB does the opposite conversion for
    // text.
    if (v.userType() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

QJsonValue TServerMethods1::SQLLookup_Singleton_Integer(const QJsonValue &sqlstr)
{
    QVariant v;
    if (!lookup(sqlstr, v))
        return QJsonValue::Null;
    if (!v.isValid())
        return 0;
    double d = 0;
    // Fractions are cut toward zero, 12.75 to 12 and -3.9 to -3. A number outside 32 bits is
    // answered with null and not with a wrapped value.
    if (!numberOf(v, d) || std::trunc(d) < std::numeric_limits<qint32>::min() ||
        std::trunc(d) > std::numeric_limits<qint32>::max())
        return QJsonValue::Null;
    return qint32(std::trunc(d));
}

QJsonValue TServerMethods1::SQLLookup_Singleton_Double(const QJsonValue &sqlstr)
{
    QVariant v;
    if (!lookup(sqlstr, v))
        return QJsonValue::Null;
    if (!v.isValid())
        return 0.0;
    double d = 0;
    return numberOf(v, d) ? QJsonValue(d) : QJsonValue(QJsonValue::Null);
}

QJsonValue TServerMethods1::SQLLookup_Singleton_DateTime(const QJsonValue &sqlstr)
{
    QVariant v;
    if (!lookup(sqlstr, v))
        return QJsonValue::Null;
    if (!v.isValid())
        return 0.0;
    // A date counts from its start of day, so it normally comes out as a whole number. A value
    // that is neither a date nor a date with time, such as a time alone, gives null.
    if (v.userType() == QMetaType::QDate)
        return DaysFromDateTime(v.toDate().startOfDay());
    if (v.userType() == QMetaType::QDateTime)
        return DaysFromDateTime(v.toDateTime());
    return QJsonValue::Null;
}

// An empty result can mean an empty value, no row or a failure; `ok` is false only for the failure
// or refusal.
QByteArray TServerMethods1::SQLLookup_Singleton_BLOB(const QJsonValue &sqlstr, bool *ok)
{
    QVariant v;
    const bool found = lookup(sqlstr, v);
    if (ok)
        *ok = found;
    if (!found || !v.isValid())
        return {};
    if (v.userType() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

// ---------------------------------------------------------------- dispatch

TBridgeReply TServerMethods1::Call(const QString &method, const QJsonArray &args)
{
    TBridgeReply reply;
    const auto result = [&](const QJsonValue &v, bool failed = false) {
        reply.resultJson = jsonText(v);
        reply.outcome = failed ? QStringLiteral("failed") : QStringLiteral("ok");
    };
    const auto badArgs = [&] {
        reply.error = QStringLiteral("参数错误");
        reply.outcome = QStringLiteral("bad-arguments");
    };
    // at() past the end gives an undefined value, so a missing argument needs no check of its own:
    // it is neither a string nor an array and is refused further down.
    const QJsonValue a0 = args.at(0), a1 = args.at(1);
    if (method == QLatin1String("EchoString") || method == QLatin1String("ReverseString")) {
        if (args.size() != 1 || !a0.isString())
            badArgs();
        else
            result(method == QLatin1String("EchoString") ? EchoString(a0.toString()) : ReverseString(a0.toString()));
    } else if (method == QLatin1String("GETDB3TierVer1And2")) {
        result(GETDB3TierVer1And2());
    } else if (method == QLatin1String("GetDataBySQL")) {
        try {
            result(GetDataBySQL(a0, args.size() >= 2 ? a1 : QJsonValue(QJsonArray())));
        } catch (const TBridgeRefusal &e) {
            reply.error = QString::fromUtf8(e.what());
            // The exception is the same for an unknown request, a bad parameter list and a failed
            // read, so the catalogue is asked again to tell "refused" from "failed".
            reply.outcome = request(a0, TBridgeRequest::Kind::Rows) ? QStringLiteral("failed") : QStringLiteral("refused");
        }
    } else if (method == QLatin1String("SQLExec")) {
        const QJsonValue v = SQLExec(a0, args.size() >= 2 ? a1 : QJsonValue(QJsonArray()));
        result(v, v.isNull());
        // Set after result(), so the device still receives null and only the outcome changes.
        if (!request(a0, TBridgeRequest::Kind::Write))
            reply.outcome = QStringLiteral("refused");
    } else if (method == QLatin1String("SQLExec_Batch")) {
        const bool ok = SQLExec_Batch(a0, a1);
        result(ok, !ok);
    } else if (method.startsWith(QLatin1String("SQLLookup_Singleton_"))) {
        // 20 is the length of the prefix tested above; the rest of the name chooses the type of
        // the answer.
        const QString kind = method.mid(20);
        if (kind == QLatin1String("BLOB")) {
            bool ok = false;
            reply.resultJson = BytesToJsonArray(SQLLookup_Singleton_BLOB(a0, &ok));
            reply.outcome = ok ? QStringLiteral("ok") : QStringLiteral("failed");
        } else if (kind == QLatin1String("String")) {
            const QJsonValue v = SQLLookup_Singleton_String(a0);
            result(v, v.isNull());
        } else if (kind == QLatin1String("Integer")) {
            const QJsonValue v = SQLLookup_Singleton_Integer(a0);
            result(v, v.isNull());
        } else if (kind == QLatin1String("Double")) {
            const QJsonValue v = SQLLookup_Singleton_Double(a0);
            result(v, v.isNull());
        } else if (kind == QLatin1String("DateTime")) {
            const QJsonValue v = SQLLookup_Singleton_DateTime(a0);
            result(v, v.isNull());
        } else {
            reply.error = QStringLiteral("没有这个方法");
            reply.outcome = QStringLiteral("no-such-method");
        }
    } else {
        reply.error = QStringLiteral("没有这个方法");
        reply.outcome = QStringLiteral("no-such-method");
    }
    return reply;
}
