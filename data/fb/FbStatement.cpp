/*
 * Prepares SQL, carries values between QVariant and Firebird's message buffers, and runs the
 * statement at once or through a cursor read in portions. The constructor prepares the text and
 * records every input and output column as a Slot. The setters only store values; encode() writes
 * them into the input buffer just before a run, and decodeRow() turns the output buffer into a row
 * after a fetch. One status object and one output buffer serve all runs of a statement, so each
 * row is decoded before the next fetch. Public calls that reach the server first pass through the
 * connection's gate to the database thread.
 */
#include "FbConnection.h"
#include "FbInternal.h"
#include "core/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstring>

using namespace Firebird;
using fb::detail::Status;

namespace fb {

namespace {

constexpr unsigned CharsetOctets = 1;
constexpr unsigned CharsetUtf8 = 4;
// Day 0 of Firebird dates (1858-11-17) as a Julian day number.
constexpr qint64 FbEpochJulianDay = 2400001;

// One column of a message. The native fields are what the server declared; type and length are
// what buildInput() chose to send, and they stay 0 for output, which is read in its native form.
// Both offsets are byte positions in the message buffer.
struct Slot {
    unsigned nativeType = 0;
    unsigned nativeLength = 0;
    int scale = 0;
    int subType = 0;
    unsigned charSet = 0;
    unsigned type = 0;   // as sent
    unsigned length = 0; // as sent
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

bool isDecimalVariant(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<Decimal>();
}

bool isTValue(const QVariant &v)
{
    return v.metaType() == QMetaType::fromType<TValue>();
}

// NULL is an invalid variant or an empty TValue. An empty QString is a value and is sent as text
// of length 0.
bool isNullVariant(const QVariant &v)
{
    if (!v.isValid())
        return true;
    if (v.metaType() == QMetaType::fromType<TValue>())
        return v.value<TValue>().isEmpty();
    return false;
}

QVariant unwrap(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<TValue>())
        return v.value<TValue>().toVariant();
    return v;
}

// Text of a value for error messages; a Decimal is asked for its own text.
QString describe(const QVariant &v)
{
    return isDecimalVariant(v) ? v.value<Decimal>().toString() : v.toString();
}

// Scaled integer for an exact numeric parameter with `decimals` digits after the point.
qint64 toScaled(const QVariant &v, int decimals)
{
    // Stays empty when the value cannot be read as a number, which is reported apart from a number
    // that does not fit.
    std::optional<Decimal> d;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        d = Decimal::fromInt(v.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
        d = Decimal::fromInt(v.toLongLong());
        break;
    case QMetaType::ULongLong:
        // Anything above the qint64 maximum would turn negative in toLongLong(), so it is refused
        // first.
        if (v.toULongLong() > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
            throw Error(QStringLiteral("参数值超出范围: %1").arg(v.toString()));
        d = Decimal::fromInt(v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        // Formatting with the column's digits rounds away binary noise: 0.1 + 0.2 with two
        // decimals becomes "0.30" and then 30 units.
        d = Decimal::parse(QString::number(v.toDouble(), 'f', decimals));
        break;
    default:
        if (isDecimalVariant(v))
            d = v.value<Decimal>();
        else
            d = Decimal::parse(v.toString());
    }
    if (!d)
        throw Error(QStringLiteral("参数值不是有效的数字: %1").arg(describe(v)));
    try {
        // With two decimals, 12.5 becomes 1250. An exception from the rescaling is reported as a
        // value out of range.
        return d->rescaled(decimals).units();
    } catch (const std::exception &) {
        throw Error(QStringLiteral("参数值超出范围: %1").arg(describe(v)));
    }
}

// UTF-8 of a text into a buffer that keeps its capacity between rows of a batch.
void utf8Into(QByteArray &out, QStringView text)
{
    // Three bytes for each UTF-16 unit is the upper bound: a single unit needs at most three, and
    // a surrogate pair needs four for its two units. The loop can therefore write without checking
    // space.
    out.resize(text.size() * 3);
    char *p = out.data();
    const char16_t *u = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = u[i];
        if (c < 0x80) {
            *p++ = static_cast<char>(c);
            continue;
        }
        // A valid pair is joined into one code point, and the extra step of i consumes its second
        // half.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), u[++i]);
        } else if (QChar::isSurrogate(c)) {
            c = 0xFFFD; // a lone half of a pair is not text
        }
        // Each branch writes the leading byte and any middle ones; the last byte is the same for
        // all and follows the branches. U+4E2D takes the three-byte way and gives E4 B8 AD.
        if (c < 0x800) {
            *p++ = static_cast<char>(0xC0 | (c >> 6));
        } else if (c < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (c >> 12));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        } else {
            *p++ = static_cast<char>(0xF0 | (c >> 18));
            *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    // Cuts the buffer from its upper bound to the bytes written, because encode() takes the size
    // as the length of the parameter.
    out.resize(p - out.data());
}

// Text form of a value bound to a text or blob parameter. Dates and times are written in fixed
// year-first patterns, so the result does not depend on the machine's locale. A QByteArray goes
// through unchanged.
QByteArray toBytes(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::QByteArray:
        return v.toByteArray();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toUtf8();
    case QMetaType::Bool:
        return v.toBool() ? QByteArrayLiteral("TRUE") : QByteArrayLiteral("FALSE");
    default:
        if (isDecimalVariant(v))
            return v.value<Decimal>().toString().toUtf8();
        return v.toString().toUtf8();
    }
}

// Accepts a date (taken as midnight), a date with time, or text. Text is tried as ISO first and
// then in two blank-separated patterns, with and without milliseconds; the first valid reading is
// used.
ISC_TIMESTAMP toTimestamp(const QVariant &v)
{
    QDateTime dt;
    if (v.metaType().id() == QMetaType::QDate)
        dt = QDateTime(v.toDate(), QTime(0, 0));
    else if (v.metaType().id() == QMetaType::QDateTime)
        dt = v.toDateTime();
    else {
        dt = QDateTime::fromString(v.toString().trimmed(), Qt::ISODateWithMs);
        if (!dt.isValid())
            dt = QDateTime::fromString(v.toString().trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        if (!dt.isValid())
            dt = QDateTime::fromString(v.toString().trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (!dt.isValid())
        throw Error(QStringLiteral("参数值不是有效的日期时间: %1").arg(v.toString()));
    ISC_TIMESTAMP ts;
    // Days are counted from Firebird's day 0: 1970-01-01 is Julian day 2440588, which gives 40587.
    ts.timestamp_date = static_cast<ISC_DATE>(dt.date().toJulianDay() - FbEpochJulianDay);
    // Firebird counts ten-thousandths of a second, so milliseconds are multiplied by 10:
    // 00:00:01.500 is 1500 ms and becomes 15000.
    ts.timestamp_time = static_cast<ISC_TIME>(dt.time().msecsSinceStartOfDay()) * 10;
    return ts;
}

// A date with time loses its time part. Of a text only the first ten characters count, so
// "2024-03-05 10:20:30" is read as 2024-03-05.
ISC_DATE toDate(const QVariant &v)
{
    QDate d;
    if (v.metaType().id() == QMetaType::QDateTime)
        d = v.toDateTime().date();
    else if (v.metaType().id() == QMetaType::QDate)
        d = v.toDate();
    else
        d = QDate::fromString(v.toString().trimmed().left(10), Qt::ISODate);
    if (!d.isValid())
        throw Error(QStringLiteral("参数值不是有效的日期: %1").arg(v.toString()));
    return static_cast<ISC_DATE>(d.toJulianDay() - FbEpochJulianDay);
}

// Takes the time part of a date with time, a plain time, or ISO text, in the same ten-thousandths
// as toTimestamp().
ISC_TIME toTime(const QVariant &v)
{
    QTime t;
    if (v.metaType().id() == QMetaType::QDateTime)
        t = v.toDateTime().time();
    else if (v.metaType().id() == QMetaType::QTime)
        t = v.toTime();
    else
        t = QTime::fromString(v.toString().trimmed(), Qt::ISODateWithMs);
    if (!t.isValid())
        throw Error(QStringLiteral("参数值不是有效的时间: %1").arg(v.toString()));
    return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10;
}

// Reverse of toTimestamp(). The division by 10 drops what is finer than a millisecond: 15007
// becomes 1500 ms.
QDateTime fromTimestamp(const ISC_TIMESTAMP &ts)
{
    QDate d = QDate::fromJulianDay(ts.timestamp_date + FbEpochJulianDay);
    QTime t = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ts.timestamp_time / 10));
    return QDateTime(d, t);
}

// Exact numerics arrive as integers with a scale of zero or below, so the scale decides between
// Decimal and a whole number: SQL_LONG with scale -2 is a Decimal. Types not listed become Null,
// and decodeRow() leaves their values invalid.
FieldType fieldTypeOf(unsigned type, int scale, int subType, unsigned charSet)
{
    switch (type) {
    case SQL_SHORT:
    case SQL_LONG:
        return scale < 0 ? FieldType::Decimal : FieldType::Integer;
    case SQL_INT64:
        return scale < 0 ? FieldType::Decimal : FieldType::BigInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Double;
    case SQL_TEXT:
    case SQL_VARYING:
        return charSet == CharsetOctets ? FieldType::Bytes : FieldType::String;
    case SQL_TIMESTAMP:
        return FieldType::Timestamp;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
        return FieldType::Time;
    case SQL_BOOLEAN:
        return FieldType::Boolean;
    case SQL_BLOB:
        return subType == 1 ? FieldType::Text : FieldType::Blob;
    default:
        return FieldType::Null;
    }
}

} // namespace

// Server handles, column descriptions and buffers of one statement. After construction in, values
// and names have the same length, and one index means the same parameter in all three.
struct Statement::Impl {
    Status status;
    IStatement *stmt = nullptr;
    unsigned type = 0;
    QStringList names;
    QVector<QVariant> values;
    QVector<Slot> in;
    // Layout of the message as sent. It may be the very object in nativeIn, but it holds a
    // reference of its own, so each pointer is released separately.
    IMessageMetadata *inMeta = nullptr;
    IMessageMetadata *nativeIn = nullptr;
    std::vector<unsigned char> inBuf;
    // True when the input layout must be rebuilt: before the first run, and when a text has
    // outgrown its slot.
    bool inDirty = true;
    QVector<Slot> out;
    QVector<Field> outFields;
    IMessageMetadata *outMeta = nullptr;
    std::vector<unsigned char> outBuf;
    // the open cursor of openCursor() and its own transaction
    IResultSet *cursor = nullptr;
    ITransaction *cursorTra = nullptr;

    // Ends the cursor and its transaction without letting a database error out, so it can run
    // inside error handling. The cursor goes first because it lives in that transaction. Where a
    // call fails, release() gives up our reference instead. Calling it with nothing open does
    // nothing.
    void closeCursorQuietly()
    {
        Status st;
        if (cursor) {
            try {
                cursor->close(&st.w);
            } catch (const FbException &) {
                cursor->release();
            }
            cursor = nullptr;
        }
        if (cursorTra) {
            try {
                cursorTra->commit(&st.w); // read-only: nothing to keep or undo
            } catch (const FbException &) {
                try {
                    cursorTra->rollback(&st.w);
                } catch (const FbException &) {
                    cursorTra->release();
                }
            }
            cursorTra = nullptr;
        }
    }

    // Frees everything held on the server. The pointers are cleared, so a second call is harmless:
    // release() may run it first and the destructor again later.
    void releaseAll()
    {
        // An open cursor belongs to the statement, so it is closed before the statement is freed.
        closeCursorQuietly();
        if (inMeta)
            inMeta->release();
        if (nativeIn)
            nativeIn->release();
        if (outMeta)
            outMeta->release();
        inMeta = nativeIn = outMeta = nullptr;
        if (stmt) {
            Status st;
            try {
                stmt->free(&st.w);
            } catch (const FbException &) {
                stmt->release();
            }
            stmt = nullptr;
        }
    }

    // Text parameters as sent and NULL flags, computed once per execution.
    QVector<QByteArray> textBytes;
    QVector<bool> isNull;
    // A single-row INSERT ... VALUES changes exactly one row when it succeeds; asking the
    // server costs a round of its own for every row of a batch.
    bool singleRowInsert = false;

    // Length a text parameter needs for the current values.
    unsigned neededLength(int i) const
    {
        return i < textBytes.size() ? static_cast<unsigned>(textBytes[i].size()) : 0;
    }

    // Chooses the type and length of every parameter, has the layout made and sizes the buffer to
    // match. It reads textBytes through neededLength(), so encode() must have filled them for the
    // current values first.
    void buildInput(Status &st)
    {
        if (inMeta) {
            inMeta->release();
            inMeta = nullptr;
        }
        const int n = in.size();
        bool asDeclared = true;
        IMetadataBuilder *b = nativeIn->getBuilder(&st.w);
        try {
            for (int i = 0; i < n; ++i) {
                Slot &s = in[i];
                // the statement's own types wherever they can carry the value, so the
                // engine has nothing to convert
                switch (s.nativeType) {
                case SQL_D_FLOAT:
                    s.type = SQL_DOUBLE;
                    s.length = 8;
                    break;
                case SQL_TEXT:
                case SQL_VARYING:
                case SQL_NULL:
                    // texts travel as VARCHAR; a value longer than the column is still sent,
                    // so the database reports the truncation in its own words
                    s.type = SQL_VARYING;
                    // The largest of the declared length, the current value's bytes and 1. A
                    // column of 40 bytes given a text of 55 gets a slot of 55.
                    s.length = std::max({s.nativeType == SQL_NULL ? 32u : s.nativeLength, neededLength(i), 1u});
                    break;
                default:
                    s.type = s.nativeType;
                    s.length = s.nativeLength;
                }
                if (s.type != s.nativeType || s.length != s.nativeLength)
                    asDeclared = false;
                // The low bit of a Firebird type means nullable; with it set, NULL can be sent for
                // any parameter.
                b->setType(&st.w, i, s.type | 1);
                b->setLength(&st.w, i, s.length);
                // Without the scale the engine would take the 1250 sent for 12.50 as the whole
                // number 1250.
                if (s.type == SQL_INT64 || s.type == SQL_LONG || s.type == SQL_SHORT)
                    b->setScale(&st.w, i, s.scale);
                // A parameter without a type of its own, as in "? IS NULL", has no character set
                // to take over and is sent as UTF-8.
                if (s.type == SQL_VARYING)
                    b->setCharSet(&st.w, i, s.nativeType == SQL_NULL ? CharsetUtf8 : s.charSet);
            }
            // When nothing differs from the declaration, the server's own layout is shared. The
            // extra reference pays for the later release of inMeta.
            if (asDeclared) {
                nativeIn->addRef();
                inMeta = nativeIn;
            } else {
                inMeta = b->getMetadata(&st.w);
            }
            b->release();
        } catch (const FbException &) {
            b->release();
            throw;
        }
        // The offsets belong to the layout just made, so they are read again after every rebuild,
        // and the zeroed buffer takes its new length.
        for (int i = 0; i < n; ++i) {
            in[i].offset = inMeta->getOffset(&st.w, i);
            in[i].nullOffset = inMeta->getNullOffset(&st.w, i);
        }
        inBuf.assign(inMeta->getMessageLength(&st.w), 0);
        inDirty = false;
    }

    // Fills inBuf from the stored values in two passes. The first works out NULL flags and text
    // bytes and finds out whether the layout still fits; the second writes. Blobs are created on
    // the way, so the transaction passed in has to be the one the statement then runs in.
    void encode(Status &st, IAttachment *att, ITransaction *tra)
    {
        const int n = in.size();
        textBytes.resize(n);
        isNull.resize(n);
        for (int i = 0; i < n; ++i) {
            isNull[i] = isNullVariant(values[i]);
            // Before the first layout is built type is still 0, so the native types are tested as
            // well.
            const bool text = in[i].type == SQL_VARYING || in[i].nativeType == SQL_TEXT || in[i].nativeType == SQL_VARYING
                || in[i].nativeType == SQL_NULL;
            if (text && !isNull[i])
            {
                // Plain strings are converted straight into the kept buffer, which spares an
                // allocation for each row of a batch.
                if (values[i].metaType().id() == QMetaType::QString)
                    utf8Into(textBytes[i], *static_cast<const QString *>(values[i].constData()));
                else
                    textBytes[i] = isTValue(values[i]) ? toBytes(unwrap(values[i])) : toBytes(values[i]);
            }
            else
                textBytes[i].clear();
            // A text longer than its slot would be written past it, so the layout is rebuilt
            // before the second pass.
            if (in[i].type == SQL_VARYING && neededLength(i) > in[i].length)
                inDirty = true;
        }
        if (inDirty)
            buildInput(st);
        for (int i = 0; i < in.size(); ++i) {
            const Slot &s = in[i];
            unsigned char *p = inBuf.data() + s.offset;
            auto *nullInd = reinterpret_cast<short *>(inBuf.data() + s.nullOffset);
            // Firebird's indicator is -1 for NULL and 0 for a value; the value bytes of a NULL
            // stay as they are and are not looked at.
            if (isNull[i]) {
                *nullInd = -1;
                continue;
            }
            *nullInd = 0;
            QVariant unwrapped;
            if (isTValue(values[i]))
                unwrapped = unwrap(values[i]);
            const QVariant &v = isTValue(values[i]) ? unwrapped : values[i];
            switch (s.type) {
            case SQL_SHORT:
            case SQL_LONG: {
                const qint64 x = toScaled(v, -s.scale);
                const qint64 limit = s.type == SQL_SHORT ? 32767 : 2147483647;
                // Checked on the scaled number. For SQL_SHORT with scale -2, 327.67 is 32767 and
                // fits, while 327.68 is 32768 and is refused instead of wrapping in the cast.
                if (x > limit || x < -limit - 1)
                    throw Error(QStringLiteral("参数值超出范围: %1").arg(describe(v)));
                if (s.type == SQL_SHORT) {
                    const auto y = static_cast<short>(x);
                    std::memcpy(p, &y, 2);
                } else {
                    const auto y = static_cast<ISC_LONG>(x);
                    std::memcpy(p, &y, 4);
                }
                break;
            }
            case SQL_INT64: {
                qint64 x = toScaled(v, -s.scale);
                std::memcpy(p, &x, 8);
                break;
            }
            case SQL_FLOAT: {
                const float x = static_cast<float>(isDecimalVariant(v) ? v.value<Decimal>().toDouble() : v.toDouble());
                std::memcpy(p, &x, 4);
                break;
            }
            case SQL_DOUBLE: {
                double x = isDecimalVariant(v) ? v.value<Decimal>().toDouble() : v.toDouble();
                std::memcpy(p, &x, 8);
                break;
            }
            case SQL_VARYING: {
                const QByteArray &bytes = textBytes[i];
                // A VARCHAR slot starts with its length in two bytes and the text follows: "abc"
                // is the number 3 and then three bytes.
                auto len = static_cast<ISC_USHORT>(bytes.size());
                std::memcpy(p, &len, 2);
                std::memcpy(p + 2, bytes.constData(), bytes.size());
                break;
            }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP ts = toTimestamp(v);
                std::memcpy(p, &ts, sizeof ts);
                break;
            }
            case SQL_TYPE_DATE: {
                ISC_DATE d = toDate(v);
                std::memcpy(p, &d, sizeof d);
                break;
            }
            case SQL_TYPE_TIME: {
                ISC_TIME t = toTime(v);
                std::memcpy(p, &t, sizeof t);
                break;
            }
            case SQL_BOOLEAN: {
                FB_BOOLEAN b = v.toBool() ? FB_TRUE : FB_FALSE;
                // QVariant would take nearly any non-empty string for true. Here only TRUE and 1
                // count, in any case and with blanks around them, so "no" is false.
                if (v.metaType().id() == QMetaType::QString) {
                    const QString t = v.toString().trimmed().toUpper();
                    b = (t == QLatin1String("TRUE") || t == QLatin1String("1")) ? FB_TRUE : FB_FALSE;
                }
                *p = b;
                break;
            }
            case SQL_BLOB: {
                QByteArray bytes = v.metaType().id() == QMetaType::QByteArray ? v.toByteArray() : toBytes(v);
                ISC_QUAD id;
                // The content goes to the server now, in the statement's transaction; the message
                // carries only the blob's id.
                IBlob *blob = att->createBlob(&st.w, tra, &id, 0, nullptr);
                try {
                    const int chunk = 32 * 1024;
                    // 70000 bytes go out as 32768, 32768 and 4464. Empty bytes write no segment
                    // and give an empty blob, which is not NULL.
                    for (int off = 0; off < bytes.size(); off += chunk) {
                        const int n = std::min(chunk, int(bytes.size()) - off);
                        blob->putSegment(&st.w, static_cast<unsigned>(n), bytes.constData() + off);
                    }
                    blob->close(&st.w);
                } catch (const FbException &) {
                    // close() would have given up the handle, so after a failure it is released by
                    // hand before the error goes on to the caller.
                    blob->release();
                    throw;
                }
                std::memcpy(p, &id, sizeof id);
                break;
            }
            default:
                throw Error(QStringLiteral("不支持的参数类型: %1").arg(s.type));
            }
        }
    }

    // Reads a whole blob into memory. The id is good only within a transaction that can see the
    // row, so rows are decoded before their transaction ends.
    QVariant decodeBlob(Status &st, IAttachment *att, ITransaction *tra, ISC_QUAD id, bool text)
    {
        IBlob *blob = att->openBlob(&st.w, tra, &id, 0, nullptr);
        QByteArray data;
        try {
            char chunk[32 * 1024];
            for (;;) {
                unsigned got = 0;
                int r = blob->getSegment(&st.w, sizeof chunk, chunk, &got);
                // RESULT_SEGMENT means the chunk was filled before the segment ended, so its bytes
                // count just like those of RESULT_OK. Any other result ends the reading.
                if (r != IStatus::RESULT_OK && r != IStatus::RESULT_SEGMENT)
                    break;
                data.append(chunk, static_cast<int>(got));
            }
            blob->close(&st.w);
        } catch (const FbException &) {
            blob->release();
            throw;
        }
        if (text)
            return QString::fromUtf8(data);
        return data;
    }

    // Turns the row in outBuf into variants. Values are copied out with memcpy, so the alignment
    // of a slot does not matter.
    QVector<QVariant> decodeRow(Status &st, IAttachment *att, ITransaction *tra)
    {
        QVector<QVariant> row(out.size());
        for (int i = 0; i < out.size(); ++i) {
            const Slot &s = out[i];
            // A set NULL flag leaves the variant invalid, the same form isNullVariant() takes for
            // NULL when the value is sent back as a parameter.
            if (*reinterpret_cast<const short *>(outBuf.data() + s.nullOffset) != 0)
                continue;
            const unsigned char *p = outBuf.data() + s.offset;
            switch (s.nativeType) {
            case SQL_SHORT: {
                short x;
                std::memcpy(&x, p, 2);
                // The stored integer and the digits after the point make the Decimal: 1250 with
                // scale -2 is 12.50. With scale 0 it stays a whole number.
                row[i] = s.scale < 0 ? QVariant::fromValue(Decimal::fromScaled(x, -s.scale)) : QVariant(int(x));
                break;
            }
            case SQL_LONG: {
                ISC_LONG x;
                std::memcpy(&x, p, 4);
                row[i] = s.scale < 0 ? QVariant::fromValue(Decimal::fromScaled(x, -s.scale)) : QVariant(int(x));
                break;
            }
            case SQL_INT64: {
                qint64 x;
                std::memcpy(&x, p, 8);
                row[i] = s.scale < 0 ? QVariant::fromValue(Decimal::fromScaled(x, -s.scale)) : QVariant(qlonglong(x));
                break;
            }
            case SQL_FLOAT: {
                float x;
                std::memcpy(&x, p, 4);
                row[i] = double(x);
                break;
            }
            case SQL_DOUBLE:
            case SQL_D_FLOAT: {
                double x;
                std::memcpy(&x, p, 8);
                row[i] = x;
                break;
            }
            case SQL_TEXT: {
                QByteArray bytes(reinterpret_cast<const char *>(p), static_cast<int>(s.nativeLength));
                // Binary CHAR keeps its full declared length, since a trailing 0x20 may be data
                // there.
                if (s.charSet == CharsetOctets) {
                    row[i] = bytes;
                } else {
                    // CHAR(n) comes padded with blanks up to its byte width
                    int end = bytes.size();
                    while (end > 0 && bytes[end - 1] == ' ')
                        --end;
                    row[i] = QString::fromUtf8(bytes.constData(), end);
                }
                break;
            }
            case SQL_VARYING: {
                ISC_USHORT len;
                std::memcpy(&len, p, 2);
                const char *data = reinterpret_cast<const char *>(p + 2);
                row[i] = s.charSet == CharsetOctets ? QVariant(QByteArray(data, len)) : QVariant(QString::fromUtf8(data, len));
                break;
            }
            case SQL_TIMESTAMP: {
                ISC_TIMESTAMP ts;
                std::memcpy(&ts, p, sizeof ts);
                row[i] = fromTimestamp(ts);
                break;
            }
            case SQL_TYPE_DATE: {
                ISC_DATE d;
                std::memcpy(&d, p, sizeof d);
                row[i] = QDate::fromJulianDay(d + FbEpochJulianDay);
                break;
            }
            case SQL_TYPE_TIME: {
                ISC_TIME t;
                std::memcpy(&t, p, sizeof t);
                row[i] = QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10));
                break;
            }
            case SQL_BOOLEAN:
                row[i] = *p != 0;
                break;
            case SQL_BLOB: {
                ISC_QUAD id;
                std::memcpy(&id, p, sizeof id);
                row[i] = decodeBlob(st, att, tra, id, s.subType == 1);
                break;
            }
            default:
                break;
            }
        }
        return row;
    }
};

// Prepares the text inside the connection's current or an automatic transaction and copies the
// column descriptions, so later runs need not ask for them. It registers itself only after
// success; when the server refuses, the handles are released here, because no destructor runs for
// an object whose constructor threw.
Statement::Statement(Connection *connection, const QString &sql, bool namedParams)
    : d(new Impl), m_connection(connection)
{
    ParsedSql parsed;
    if (namedParams) {
        parsed = parseNamedParams(sql);
    } else {
        parsed.sql = sql;
        for (int i = 0; i < sql.count(QLatin1Char('?')); ++i)
            parsed.names << QString(); // positions only; a count that differs falls back below
    }
    d->names = parsed.names;
    bool automatic = false;
    ITransaction *tra = connection->beginWork(automatic);
    Status st;
    try {
        d->stmt = connection->attachment()->prepare(&st.w, tra, 0, parsed.sql.toUtf8().constData(), SQL_DIALECT_V6,
                                                    IStatement::PREPARE_PREFETCH_METADATA);
        d->type = d->stmt->getType(&st.w);
        // Both the server's statement type and our reading of the text must agree before execute()
        // reports one row without asking.
        d->singleRowInsert = d->type == isc_info_sql_stmt_insert && parsed.singleRowInsert;
        d->nativeIn = d->stmt->getInputMetadata(&st.w);
        const unsigned nIn = d->nativeIn->getCount(&st.w);
        d->in.resize(static_cast<int>(nIn));
        d->values.resize(static_cast<int>(nIn));
        for (unsigned i = 0; i < nIn; ++i) {
            Slot &s = d->in[static_cast<int>(i)];
            // The nullable bit is cleared so that the type compares equal to the SQL_ constants.
            s.nativeType = d->nativeIn->getType(&st.w, i) & ~1u;
            s.nativeLength = d->nativeIn->getLength(&st.w, i);
            s.scale = d->nativeIn->getScale(&st.w, i);
            s.subType = d->nativeIn->getSubType(&st.w, i);
            s.charSet = d->nativeIn->getCharSet(&st.w, i);
        }
        // Names are usable only if they line up one to one with the server's parameters. On a
        // different count all names become empty and values are set by index, so that none lands
        // in the wrong place.
        if (d->names.size() != static_cast<int>(nIn)) {
            // a parameter marker inside something we did not parse; fall back to positions
            d->names.clear();
            for (unsigned i = 0; i < nIn; ++i)
                d->names << QString();
        }
        d->outMeta = d->stmt->getOutputMetadata(&st.w);
        const unsigned nOut = d->outMeta->getCount(&st.w);
        d->out.resize(static_cast<int>(nOut));
        d->outFields.resize(static_cast<int>(nOut));
        for (unsigned i = 0; i < nOut; ++i) {
            Slot &s = d->out[static_cast<int>(i)];
            s.nativeType = d->outMeta->getType(&st.w, i) & ~1u;
            s.nativeLength = d->outMeta->getLength(&st.w, i);
            s.scale = d->outMeta->getScale(&st.w, i);
            s.subType = d->outMeta->getSubType(&st.w, i);
            s.charSet = d->outMeta->getCharSet(&st.w, i);
            s.offset = d->outMeta->getOffset(&st.w, i);
            s.nullOffset = d->outMeta->getNullOffset(&st.w, i);
            Field &f = d->outFields[static_cast<int>(i)];
            // The alias is what the query calls the column; the underlying field name is used only
            // when there is none.
            f.name = QString::fromUtf8(d->outMeta->getAlias(&st.w, i));
            if (f.name.isEmpty())
                f.name = QString::fromUtf8(d->outMeta->getField(&st.w, i));
            f.relation = QString::fromUtf8(d->outMeta->getRelation(&st.w, i));
            f.type = fieldTypeOf(s.nativeType, s.scale, s.subType, s.charSet);
            f.scale = s.scale < 0 ? -s.scale : 0;
            f.length = static_cast<int>(s.nativeLength);
            f.nullable = d->outMeta->isNullable(&st.w, i);
            f.fixedOrSingle = s.nativeType == SQL_TEXT || s.nativeType == SQL_FLOAT;
        }
        d->outBuf.assign(d->outMeta->getMessageLength(&st.w), 0);
    } catch (const FbException &e) {
        // The work is ended as failed before the handles go; fail() then throws, so nothing after
        // it in this block would run.
        connection->endWork(automatic, false);
        d->releaseAll();
        connection->fail(e);
    }
    connection->endWork(automatic, true);
    connection->registerStatement(this);
}

// Leaves the connection's list first, so that the connection holds no pointer to a destroyed
// statement. After release() there is no connection to tell.
Statement::~Statement()
{
    if (m_connection)
        m_connection->unregisterStatement(this);
    d->releaseAll();
}

// Cuts the statement off from its connection while the object lives on. Later runs then throw, and
// the destructor no longer touches the connection.
void Statement::release()
{
    d->releaseAll();
    m_connection = nullptr;
}

// The names were upper-cased when parsed, so the key is too. A name used twice in the text fills
// both positions.
void Statement::setParam(const QString &name, const QVariant &value)
{
    const QString key = name.trimmed().toUpper();
    bool found = false;
    for (int i = 0; i < d->names.size(); ++i) {
        if (d->names[i] == key) {
            d->values[i] = value;
            found = true;
        }
    }
    if (!found)
        throw Error(QStringLiteral("语句中没有参数 :%1").arg(name));
}

void Statement::setParam(int index, const QVariant &value)
{
    if (index < 0 || index >= d->values.size())
        throw Error(QStringLiteral("参数序号越界: %1").arg(index));
    d->values[index] = value;
}

// Sets only the names given; other parameters keep their values from before. An unknown name
// throws, and values set ahead of it stay set.
void Statement::setParams(const Params &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        setParam(it.key(), it.value());
}

// Makes every parameter NULL for the next run. Values otherwise last from one run to the next.
void Statement::clearParams()
{
    for (QVariant &v : d->values)
        v = QVariant();
}

int Statement::paramCount() const
{
    return d->values.size();
}

bool Statement::hasParam(const QString &name) const
{
    return d->names.contains(name.trimmed().toUpper());
}

bool Statement::isSelect() const
{
    return d->type == isc_info_sql_stmt_select || d->type == isc_info_sql_stmt_select_for_upd;
}

qint64 Statement::execute()
{
    // With the gate active, the call hands itself to the database thread and waits. It reaches the
    // work below only where gateActive() is false, and the reference captures are sound because
    // the caller stays until the job is done.
    if (detail::gateActive() && m_connection) {
        qint64 r = 0;
        m_connection->runGated([&] { r = execute(); });
        return r;
    }
    if (!d->stmt || !m_connection)
        throw Error(QStringLiteral("语句已失效(连接已关闭)"));
    // A SELECT run this way leaves all its rows in returned() and gives their number as the
    // result.
    if (isSelect()) {
        m_returned = executeQuery();
        return m_returned.rowCount();
    }
    bool automatic = false;
    ITransaction *tra = m_connection->beginWork(automatic);
    Status &st = d->status; // one status object for every run of the statement
    qint64 affected = 0;
    try {
        d->encode(st, m_connection->attachment(), tra);
        const bool hasOut = !d->out.isEmpty();
        // Empty message sides are passed as null: no buffer without parameters, no layout or
        // buffer without output columns.
        d->stmt->execute(&st.w, tra, d->inMeta, d->in.isEmpty() ? nullptr : d->inBuf.data(),
                         hasOut ? d->outMeta : nullptr, hasOut ? d->outBuf.data() : nullptr);
        if (hasOut) {
            m_returned = DataSet(d->outFields);
            // Decoded while the transaction is still open, as a returned blob has to be read
            // within it.
            m_returned.appendRow(d->decodeRow(st, m_connection->attachment(), tra));
        }
        affected = d->singleRowInsert ? 1 : static_cast<qint64>(d->stmt->getAffectedRecords(&st.w));
    } catch (const FbException &e) {
        m_connection->endWork(automatic, false);
        // The failed work is ended first, since fail() does not return. The second handler serves
        // errors of this layer, such as a parameter that does not convert, and passes them on
        // unchanged.
        m_connection->fail(e);
    } catch (...) {
        m_connection->endWork(automatic, false);
        throw;
    }
    m_connection->endWork(automatic, true);
    return affected;
}

// Keeps the transaction open over the whole fetch and ends it only after the last row is decoded.
// The rows are complete in memory when the result is returned.
DataSet Statement::executeQuery()
{
    if (detail::gateActive() && m_connection) {
        DataSet r;
        m_connection->runGated([&] { r = executeQuery(); });
        return r;
    }
    if (!d->stmt || !m_connection)
        throw Error(QStringLiteral("语句已失效(连接已关闭)"));
    bool automatic = false;
    ITransaction *tra = m_connection->beginWork(automatic);
    Status &st = d->status;
    DataSet result(d->outFields);
    IResultSet *rs = nullptr;
    try {
        d->encode(st, m_connection->attachment(), tra);
        rs = d->stmt->openCursor(&st.w, tra, d->inMeta, d->in.isEmpty() ? nullptr : d->inBuf.data(), d->outMeta, 0);
        while (rs->fetchNext(&st.w, d->outBuf.data()) == IStatus::RESULT_OK)
            result.appendRow(d->decodeRow(st, m_connection->attachment(), tra));
        rs->close(&st.w);
        // After a good close() the handle is gone, so the pointer is cleared and the handlers
        // cannot release it again. If close() throws, it is still set and gets released there.
        rs = nullptr;
    } catch (const FbException &e) {
        if (rs)
            rs->release();
        m_connection->endWork(automatic, false);
        m_connection->fail(e);
    } catch (...) {
        if (rs)
            rs->release();
        m_connection->endWork(automatic, false);
        throw;
    }
    m_connection->endWork(automatic, true);
    return result;
}

DataSet Statement::openCursor()
{
    if (detail::gateActive() && m_connection) {
        DataSet r;
        m_connection->runGated([&] { r = openCursor(); });
        return r;
    }
    if (!d->stmt || !m_connection)
        throw Error(QStringLiteral("语句已失效(连接已关闭)"));
    // There is room for one cursor only, so an earlier one is ended before its pointers are
    // overwritten.
    d->closeCursorQuietly();
    Status &st = d->status;
    // Stands before the try block: if the start throws, cursorTra is still null and there is
    // nothing to clean up.
    d->cursorTra = m_connection->startRaw(true);
    try {
        d->encode(st, m_connection->attachment(), d->cursorTra);
        d->cursor = d->stmt->openCursor(&st.w, d->cursorTra, d->inMeta, d->in.isEmpty() ? nullptr : d->inBuf.data(),
                                        d->outMeta, 0);
    } catch (const FbException &e) {
        d->closeCursorQuietly();
        m_connection->fail(e);
    } catch (...) {
        d->closeCursorQuietly();
        throw;
    }
    return DataSet(d->outFields);
}

// Returns 0 when no cursor is open. The end shows only when a fetch finds no row: with 100 rows
// and portions of 50, two calls return 50 each and leave the cursor open, and the third returns 0
// and closes it.
int Statement::fetchCursor(DataSet &into, int maxRows)
{
    if (detail::gateActive() && m_connection) {
        int r = 0;
        m_connection->runGated([&] { r = fetchCursor(into, maxRows); });
        return r;
    }
    if (!d->cursor || !m_connection)
        return 0;
    Status &st = d->status;
    int fetched = 0;
    try {
        while (fetched < maxRows) {
            if (d->cursor->fetchNext(&st.w, d->outBuf.data()) != IStatus::RESULT_OK) {
                d->closeCursorQuietly();
                break;
            }
            // Blobs are read in the cursor's own transaction, the one in which the row was
            // fetched.
            into.appendRow(d->decodeRow(st, m_connection->attachment(), d->cursorTra));
            ++fetched;
        }
    } catch (const FbException &e) {
        // An error in the middle ends the cursor, so the fetch cannot be continued; rows already
        // appended stay in the caller's set.
        d->closeCursorQuietly();
        m_connection->fail(e);
    } catch (...) {
        d->closeCursorQuietly();
        throw;
    }
    return fetched;
}

bool Statement::cursorOpen() const
{
    return d->cursor != nullptr;
}

void Statement::closeCursor()
{
    // Without an open cursor there is nothing to ask the server, so the trip to the database
    // thread is spared.
    if (detail::gateActive() && m_connection && d->cursor) {
        m_connection->runGated([&] { closeCursor(); });
        return;
    }
    d->closeCursorQuietly();
}

// Goes through the text once, copying it and replacing names. "a = :id and b = ':x'" becomes "a =
// ? and b = ':x'" with the one name ID. In each branch that takes several characters, i ends on
// the last one, because the loop adds one more.
ParsedSql parseNamedParams(const QString &sql)
{
    ParsedSql r;
    QStringList words;
    r.sql.reserve(sql.size());
    const int n = sql.size();
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // copy a quoted literal or identifier whole ('' and "" escape themselves)
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote is part of the text: in 'it''s' both are skipped and the
                    // literal ends at the last quote.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // For an unclosed quote j is n, mid() stops at the end of the text and the loop ends.
            r.sql += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The line break is copied with the comment; without it the following SQL would become
            // part of the comment. A comment on the last line runs to the end of the text.
            int j = sql.indexOf(u'\n', i);
            if (j < 0)
                j = n - 1;
            r.sql += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            int j = sql.indexOf(QStringLiteral("*/"), i + 2);
            // Points j at the closing slash, or at the last character when the comment is never
            // closed.
            j = j < 0 ? n - 1 : j + 1;
            r.sql += sql.mid(i, j - i + 1);
            i = j;
        } else if (c == u'?') {
            r.names << QString();
            r.sql += c;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')
                   && (i == 0 || !isNameChar(sql[i - 1]))) {
            // A name must start with a letter or underscore and must not follow a name character,
            // so the colon in "a:b" or ":1" is copied as it is.
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            r.names << sql.mid(i + 1, j - i - 1).toUpper();
            r.sql += u'?';
            i = j - 1;
        } else if (c.isLetter() && (i == 0 || !isNameChar(sql[i - 1]))) {
            // Whole words outside quotes and comments are collected for the INSERT test below, so
            // a 'SELECT' inside a string value does not count.
            int j = i;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString word = sql.mid(i, j - i).toUpper();
            words << word;
            r.sql += sql.mid(i, j - i);
            i = j - 1;
        } else {
            r.sql += c;
        }
    }
    // INSERT INTO ... VALUES (...) with no SELECT anywhere inserts exactly one row
    r.singleRowInsert = !words.isEmpty() && words.first() == QLatin1String("INSERT")
        && words.contains(QLatin1String("VALUES")) && !words.contains(QLatin1String("SELECT"));
    // The names are in the order of the "?" markers, which is what lets the constructor match them
    // to the server's parameters by index.
    return r;
}

} // namespace fb
