#include "AnsiCodec.h"

#include <cstring>
#include <iconv.h>

// glibc converts between its wide characters and GBK in one step. Through UTF-8 it takes two,
// and then every unconvertible character makes it convert the whole rest of the input again:
// a text full of such characters took quadratic time.
static_assert(sizeof(wchar_t) == 4, "wide characters hold whole code points");

namespace {

iconv_t cdOf(void *p) { return static_cast<iconv_t>(p); }
bool isOpen(void *p) { return p != reinterpret_cast<void *>(-1); }

} // namespace

TAnsiCodec::TAnsiCodec()
    : m_toAnsi(iconv_open("GBK", "WCHAR_T")), m_fromAnsi(iconv_open("WCHAR_T", "GBK"))
{
}

TAnsiCodec::~TAnsiCodec()
{
    if (isOpen(m_toAnsi))
        iconv_close(cdOf(m_toAnsi));
    if (isOpen(m_fromAnsi))
        iconv_close(cdOf(m_fromAnsi));
}

TAnsiCodec &TAnsiCodec::ForThisThread()
{
    thread_local TAnsiCodec codec;
    return codec;
}

void TAnsiCodec::encode(QStringView s, QByteArray &out)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        // plain ASCII goes straight through
        while (i < n && s[i].unicode() < 0x80)
            out.append(char(s[i++].unicode()));
        if (i == n)
            break;
        // the run of other characters, as whole code points
        m_wide.clear();
        while (i < n && s[i].unicode() >= 0x80) {
            char32_t c = s[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(s[i], s[i + 1]);
                ++i;
            } else if (QChar::isSurrogate(c)) {
                c = 0xFFFD; // a lone half of a pair
            }
            m_wide.push_back(wchar_t(c));
            ++i;
        }
        if (!isOpen(m_toAnsi)) {
            out.append(QByteArray(qsizetype(m_wide.size()), '?'));
            continue;
        }
        // at most two bytes per character
        const qsizetype start = out.size();
        out.resize(start + 2 * qsizetype(m_wide.size()));
        char *src = reinterpret_cast<char *>(m_wide.data());
        size_t srcLeft = m_wide.size() * sizeof(wchar_t);
        char *dst = out.data() + start;
        size_t dstLeft = size_t(out.size() - start);
        while (srcLeft > 0) {
            if (iconv(cdOf(m_toAnsi), &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
                break;
            // EILSEQ: a character GBK cannot hold
            if (srcLeft < sizeof(wchar_t) || dstLeft == 0)
                break;
            *dst++ = '?';
            --dstLeft;
            src += sizeof(wchar_t);
            srcLeft -= sizeof(wchar_t);
            iconv(cdOf(m_toAnsi), nullptr, nullptr, nullptr, nullptr);
        }
        out.truncate(dst - out.constData());
    }
}

QByteArray TAnsiCodec::encode(QStringView s)
{
    QByteArray out;
    out.reserve(s.size() * 2);
    encode(s, out);
    return out;
}

QString TAnsiCodec::decode(QByteArrayView bytes)
{
    bool ascii = true;
    for (char b : bytes)
        if (static_cast<unsigned char>(b) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes.data(), bytes.size());
    if (!isOpen(m_fromAnsi))
        return QString(bytes.size(), QChar::ReplacementCharacter);
    m_wide.resize(size_t(bytes.size()) + 1); // never more characters than bytes
    char *src = const_cast<char *>(bytes.data());
    size_t srcLeft = size_t(bytes.size());
    char *dst = reinterpret_cast<char *>(m_wide.data());
    size_t dstLeft = m_wide.size() * sizeof(wchar_t);
    while (srcLeft > 0) {
        if (iconv(cdOf(m_fromAnsi), &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        // EILSEQ or EINVAL (a lead byte cut off at the end): replace one byte and go on
        const wchar_t replacement = 0xFFFD;
        std::memcpy(dst, &replacement, sizeof replacement);
        dst += sizeof(wchar_t);
        dstLeft -= sizeof(wchar_t);
        ++src;
        --srcLeft;
        iconv(cdOf(m_fromAnsi), nullptr, nullptr, nullptr, nullptr);
    }
    const qsizetype chars = qsizetype((dst - reinterpret_cast<char *>(m_wide.data())) / sizeof(wchar_t));
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(m_wide.data()), chars);
}
