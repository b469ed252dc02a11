/*
 * Packs the description of a backup into one block of fixed size and reads it back.
 * PutObjectToBuffer() lays down a format flag, the payload's length, the payload and, where set, a
 * digest record and a clinic record, then scrambles the whole of MsgGlobalBuffer.
 * GetObjectFromBuffer() undoes this on a copy and takes the values over only if the parts parse
 * and the rest is zero. Payload() and the reading calls must keep the same field order, since the
 * values carry no names. BackupPassword makes and checks the text for the password field.
 */
#include "UBackupFileHeadBlock.h"
#include "core/UmyUserSecurityData.h"

#include <QtEndian>
#include <cmath>
#include <cstring>
#include <openssl/crypto.h>

namespace {
// The scrambling: the position reduced by the modulus, and a mask for even and odd positions.
constexpr int kScrambleModulus = 251;
constexpr quint8 kEvenMask = 0x5A;
constexpr quint8 kOddMask = 0xC3;

// Older backups kept the password itself, cut to this many characters.
constexpr int kOldFormLength = 8;

// Day 0 of the date count, as in OLE Automation dates: 1900-01-01 is day 2.
const QDate kZeroDay(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000;

// Gives the days since kZeroDay with the time of day as the fraction. Local clock time is used and
// the zone is not stored.
double toDays(const QDateTime &dt)
{
    const QDateTime local = dt.toLocalTime();
    const qint64 days = kZeroDay.daysTo(local.date());
    const double fraction = double(local.time().msecsSinceStartOfDay()) / double(kMsPerDay);
    // Before day 0 the time of day still counts forward from midnight but is subtracted:
    // 1899-12-29 06:00 is -1.25, not -0.75.
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime fromDays(double value)
{
    // Inverse of toDays(): -1.25 splits into day -1 and fraction 0.25, so 06:00 on 1899-12-29.
    // Rounding down instead of truncating would land on day -2.
    const double whole = std::trunc(value);
    const double fraction = std::fabs(value - whole);
    const QDate date = kZeroDay.addDays(qint64(whole));
    // Rounding to whole milliseconds absorbs the inexact double; 0.25 gives 21600000. The modulo
    // keeps the number in the range QTime accepts.
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(std::llround(fraction * double(kMsPerDay)) % kMsPerDay));
    return QDateTime(date, time);
}

// Also true for empty text, which is why EncodeString() tests for that separately.
bool isAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0x7F)
            return false;
    return true;
}

// Appends exactly sizeof(T) bytes, low byte first on any machine. Callers name T, so the stored
// width does not depend on the argument's type.
template <typename T> void putLE(QByteArray &out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// Reads the payload's values with bounds checks; any read past the end marks it failed.
class Reader {
public:
    // Only a view is kept, so the data must outlive the Reader.
    explicit Reader(QByteArrayView data) : m_data(data) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos == m_data.size(); }
    qint64 left() const { return m_data.size() - m_pos; }

    // Gives zero once a read has failed, so a caller can read all fields in a row and ask ok()
    // once at the end.
    template <typename T> T get()
    {
        if (!need(sizeof(T)))
            return T{};
        const T v = qFromLittleEndian<T>(m_data.data() + m_pos);
        m_pos += sizeof(T);
        return v;
    }
    QByteArrayView bytes(qint64 n)
    {
        if (n < 0 || !need(n))
            return {};
        const QByteArrayView v = m_data.sliced(m_pos, n);
        m_pos += n;
        return v;
    }
    // The tag decides how wide the length is and how the bytes are decoded. A length that cannot
    // be read comes back as 0, and bytes() then fails as well and yields an empty string.
    QString string()
    {
        switch (get<quint8>()) {
        case TBackupFileHeadBlock::TagShortAscii:
            return QString::fromLatin1(bytes(get<quint8>()));
        case TBackupFileHeadBlock::TagLongAscii:
            return QString::fromLatin1(bytes(get<quint32>()));
        case TBackupFileHeadBlock::TagUtf8:
            return QString::fromUtf8(bytes(get<quint32>()));
        case TBackupFileHeadBlock::TagUtf16: {
            const quint32 units = get<quint32>();
            // Widened before doubling, since a large count would wrap in 32 bits. The string is
            // sized from the bytes obtained, so an oversized count allocates nothing.
            const QByteArrayView raw = bytes(qint64(units) * 2);
            QString s(raw.size() / 2, Qt::Uninitialized);
            for (qsizetype i = 0; i < s.size(); ++i)
                s[i] = QChar(qFromLittleEndian<quint16>(raw.data() + 2 * i));
            return s;
        }
        default:
            m_ok = false;
            return QString();
        }
    }
    bool boolean()
    {
        const quint8 b = get<quint8>();
        if (b != TBackupFileHeadBlock::ByteTrue && b != TBackupFileHeadBlock::ByteFalse)
            m_ok = false;
        return b == TBackupFileHeadBlock::ByteTrue;
    }
    QDateTime dateTime()
    {
        if (get<quint8>() != TBackupFileHeadBlock::TagDateTime)
            m_ok = false;
        const quint64 bits = get<quint64>();
        double value = 0;
        // The double is stored as its raw 64 bits. NaN and huge values are possible here and must
        // be refused before fromDays() converts to an integer.
        std::memcpy(&value, &bits, sizeof value);
        // about the years 1 to 9999 only: anything else is no date of ours
        if (!std::isfinite(value) || value < -693593.0 || value > 2958466.0) {
            m_ok = false;
            return QDateTime();
        }
        return fromDays(value);
    }

private:
    // Failure sticks: after the first short read even a request for 0 bytes is refused, and the
    // position no longer moves.
    bool need(qint64 n)
    {
        if (!m_ok || m_data.size() - m_pos < n) {
            m_ok = false;
            return false;
        }
        return true;
    }
    QByteArrayView m_data;
    qint64 m_pos = 0;
    bool m_ok = true;
};
} // namespace

TBackupFileHeadBlock::TBackupFileHeadBlock()
{
    // Set here because ClearContent() leaves the flag alone; writing stores it and reading
    // compares against it.
    m_nFormatVerifyFlag = FormatFlag;
    ClearContent();
}

// The buffer becomes a full block of zeros, so a caller that still needs its content must save it
// first. The date becomes the present moment, not an invalid one.
void TBackupFileHeadBlock::ClearContent()
{
    MsgGlobalBuffer = QByteArray(BlockSize, '\0');
    m_strUserName.clear();
    m_nUserSN = -1;
    m_nVersion1 = 0;
    m_nVersion2 = 0;
    m_bNeedPassword = false;
    m_strPassword.clear();
    m_dDateTime = QDateTime::currentDateTime();
    m_OSVersion.clear();
    m_FireBirdVersion.clear();
    m_FireBirdODS_V1.clear();
    m_FireBirdODS_V2.clear();
    m_bYouJiaoYan = false;
    m_nCopyLength = 0;
    m_CopySha256.clear();
    m_strClinicGuid.clear();
    m_strClinicName.clear();
}

// XOR is its own inverse, so the same call scrambles and restores. The mask follows the parity of
// the full position, not the reduced one: a zero byte becomes 5A at position 0, C2 at position 1
// (1 ^ C3) and C3 at position 251, which reduces to 0 but is odd.
void TBackupFileHeadBlock::Scramble(QByteArray &block)
{
    char *p = block.data();
    for (qsizetype i = 0; i < block.size(); ++i)
        p[i] = char(quint8(p[i]) ^ quint8(i % kScrambleModulus) ^ ((i % 2) == 0 ? kEvenMask : kOddMask));
}

// Writes a tag, a length and the characters, in a form Reader::string() can take back. ASCII of up
// to 255 characters has a one-byte length, so "abc" takes 5 bytes; from 256 on the length takes
// four.
QByteArray TBackupFileHeadBlock::EncodeString(const QString &text)
{
    QByteArray out;
    if (!text.isEmpty() && isAscii(text)) {
        const QByteArray bytes = text.toLatin1();
        if (bytes.size() <= 255) {
            out.append(char(TagShortAscii));
            out.append(char(bytes.size()));
        } else {
            out.append(char(TagLongAscii));
            putLE<quint32>(out, quint32(bytes.size()));
        }
        return out + bytes;
    }
    const QByteArray utf8 = text.toUtf8();
    // UTF-8 is used only where it is shorter than UTF-16: "aé" takes 3 bytes against 4, but 黄芪
    // takes 6 against 4 and goes on to UTF-16.
    if (!text.isEmpty() && utf8.size() < 2 * text.size()) {
        out.append(char(TagUtf8));
        putLE<quint32>(out, quint32(utf8.size()));
        return out + utf8;
    }
    // Empty text ends up here too, as a tag and a count of 0.
    out.append(char(TagUtf16));
    putLE<quint32>(out, quint32(text.size()));
    for (QChar c : text)
        putLE<quint16>(out, c.unicode());
    return out;
}

QByteArray TBackupFileHeadBlock::Payload() const
{
    QByteArray p;
    p += EncodeString(m_strUserName);
    putLE<qint64>(p, m_nUserSN);
    putLE<quint16>(p, m_nVersion1);
    putLE<quint16>(p, m_nVersion2);
    p.append(char(m_bNeedPassword ? ByteTrue : ByteFalse));
    p += EncodeString(m_strPassword);
    p.append(char(TagDateTime));
    // An invalid date has no day count, so the present moment stands in for it.
    const double days = toDays(m_dDateTime.isValid() ? m_dDateTime : QDateTime::currentDateTime());
    quint64 bits = 0;
    std::memcpy(&bits, &days, sizeof bits);
    putLE<quint64>(p, bits);
    p += EncodeString(m_OSVersion);
    p += EncodeString(m_FireBirdVersion);
    p += EncodeString(m_FireBirdODS_V1);
    p += EncodeString(m_FireBirdODS_V2);
    return p;
}

// Returns false if the parts do not fit or the digest data is unusable. The buffer is then all
// zeros, not its earlier content.
bool TBackupFileHeadBlock::PutObjectToBuffer()
{
    MsgGlobalBuffer = QByteArray(BlockSize, '\0');
    const QByteArray payload = Payload();
    QByteArray clinic;
    // The clinic record exists only behind a digest record and only with a GUID; a name alone is
    // not written.
    if (m_bYouJiaoYan && !m_strClinicGuid.isEmpty()) {
        putLE<quint32>(clinic, ClinicFlag);
        clinic += EncodeString(m_strClinicGuid) + EncodeString(m_strClinicName);
    }
    if (payload.size() + (m_bYouJiaoYan ? DigestRecordSize : 0) + clinic.size() > MaxPayload
        || (m_bYouJiaoYan && (m_CopySha256.size() != DigestSize || m_nCopyLength < 0)))
        return false;
    char *p = MsgGlobalBuffer.data();
    qToLittleEndian<quint32>(m_nFormatVerifyFlag, p);
    // The length covers the payload alone. The reader finds the records behind it at 8 + length.
    qToLittleEndian<quint32>(quint32(payload.size()), p + 4);
    std::memcpy(p + 8, payload.constData(), size_t(payload.size()));
    if (m_bYouJiaoYan) {
        char *d = p + 8 + payload.size();
        qToLittleEndian<quint32>(DigestFlag, d);
        qToLittleEndian<qint64>(m_nCopyLength, d + 4);
        std::memcpy(d + 12, m_CopySha256.constData(), size_t(DigestSize));
        std::memcpy(d + DigestRecordSize, clinic.constData(), size_t(clinic.size()));
    }
    // Last, because it covers the zero filling as well; the reader expects those zeros back after
    // unscrambling.
    Scramble(MsgGlobalBuffer);
    return true;
}

// On failure the fields are left cleared, while MsgGlobalBuffer keeps its scrambled input, except
// that a block of the wrong size changes nothing.
bool TBackupFileHeadBlock::GetObjectFromBuffer()
{
    if (MsgGlobalBuffer.size() != BlockSize)
        return false;
    QByteArray block = MsgGlobalBuffer;
    Scramble(block);
    const quint32 flag = qFromLittleEndian<quint32>(block.constData());
    const quint32 length = qFromLittleEndian<quint32>(block.constData() + 4);
    const QByteArray keep = MsgGlobalBuffer;
    ClearContent();
    MsgGlobalBuffer = keep;
    // The length comes from the block, so it is bounded before it is used to slice.
    if (flag != m_nFormatVerifyFlag || length > quint32(MaxPayload))
        return false;
    Reader r(QByteArrayView(block).sliced(8, length));
    // Values are gathered in a separate object, so a block that fails halfway leaves no partial
    // result.
    TBackupFileHeadBlock f;
    f.m_strUserName = r.string();
    f.m_nUserSN = r.get<qint64>();
    f.m_nVersion1 = r.get<quint16>();
    f.m_nVersion2 = r.get<quint16>();
    f.m_bNeedPassword = r.boolean();
    f.m_strPassword = r.string();
    f.m_dDateTime = r.dateTime();
    f.m_OSVersion = r.string();
    f.m_FireBirdVersion = r.string();
    f.m_FireBirdODS_V1 = r.string();
    f.m_FireBirdODS_V2 = r.string();
    // Bytes left over inside the payload count as damage, just like missing ones.
    if (!r.ok() || !r.atEnd())
        return false;
    // behind the payload: nothing (a backup of a program before digests), or the digest
    // record, maybe followed by the clinic record, and then nothing. A flag flipped to hide the
    // digest leaves bytes that fit neither: the header is damaged, not old.
    const auto zerosFrom = [&block](qsizetype from) {
        for (qsizetype i = from; i < block.size(); ++i)
            if (block.at(i) != '\0')
                return false;
        return true;
    };
    const qsizetype d = 8 + qsizetype(length);
    if (!zerosFrom(d)) {
        if (d + DigestRecordSize > BlockSize || qFromLittleEndian<quint32>(block.constData() + d) != DigestFlag)
            return false;
        f.m_bYouJiaoYan = true;
        f.m_nCopyLength = qFromLittleEndian<qint64>(block.constData() + d + 4);
        f.m_CopySha256 = block.mid(d + 12, DigestSize);
        if (f.m_nCopyLength < 0)
            return false;
        qsizetype rest = d + DigestRecordSize;
        if (!zerosFrom(rest)) {
            if (rest + 4 > BlockSize || qFromLittleEndian<quint32>(block.constData() + rest) != ClinicFlag)
                return false;
            // This reader runs to the end of the block, since the clinic record has no length of
            // its own. What it leaves unread gives the record's end: with 100 bytes left, the
            // record ends at BlockSize - 100.
            Reader c(QByteArrayView(block).sliced(rest + 4));
            f.m_strClinicGuid = c.string();
            f.m_strClinicName = c.string();
            // PutObjectToBuffer() writes no clinic record without a GUID, so an empty one means
            // damage.
            if (!c.ok() || f.m_strClinicGuid.isEmpty())
                return false;
            rest = BlockSize - c.left();
            if (!zerosFrom(rest))
                return false;
        }
    }
    // Copied field by field because f holds a blank buffer; assigning the whole object would
    // overwrite the input kept in MsgGlobalBuffer.
    m_strUserName = f.m_strUserName;
    m_nUserSN = f.m_nUserSN;
    m_nVersion1 = f.m_nVersion1;
    m_nVersion2 = f.m_nVersion2;
    m_bNeedPassword = f.m_bNeedPassword;
    m_strPassword = f.m_strPassword;
    m_dDateTime = f.m_dDateTime;
    m_OSVersion = f.m_OSVersion;
    m_FireBirdVersion = f.m_FireBirdVersion;
    m_FireBirdODS_V1 = f.m_FireBirdODS_V1;
    m_FireBirdODS_V2 = f.m_FireBirdODS_V2;
    m_bYouJiaoYan = f.m_bYouJiaoYan;
    m_nCopyLength = f.m_nCopyLength;
    m_CopySha256 = f.m_CopySha256;
    m_strClinicGuid = f.m_strClinicGuid;
    m_strClinicName = f.m_strClinicName;
    return true;
}

namespace BackupPassword {

// Blank input gives an empty field, which Matches() takes as no password. Both trim, so outer
// spaces never decide a match.
QString Field(const QString &typed)
{
    const QString p = typed.trimmed();
    return p.isEmpty() ? QString() : TmyUserSecurityData::MiMa_BianMa(p);
}

bool Matches(const QString &typed, const QString &field)
{
    if (field.isEmpty())
        return true;
    const QString p = typed.trimmed();
    if (p.isEmpty())
        return false;
    // Only the first 8 typed characters count here: "abcdefghij" matches the field "abcdefgh", but
    // "abcd" does not match "abc".
    if (field.size() <= kOldFormLength) {
        const QByteArray a = p.left(kOldFormLength).toUtf8();
        const QByteArray b = field.toUtf8();
        // CRYPTO_memcmp takes one length for both sides, so the sizes must be equal first; its
        // running time does not depend on where the bytes differ.
        return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
    }
    // a long field is a hash or nothing: never compared as an older reversible form
    if (TmyUserSecurityData::MiMa_ShiJiuGeShi(field))
        return false;
    return TmyUserSecurityData::MiMa_HeYan(p, field);
}

} // namespace BackupPassword
