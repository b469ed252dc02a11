#pragma once
// Text to and from the workstation's ANSI code page (GBK, code page 936). One codec keeps its
// converters open, so a long run of texts (an export, a pinyin pass over a catalogue) opens
// them once. A codec belongs to one thread at a time.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <vector>

class TAnsiCodec {
public:
    static constexpr quint16 CodePage = 936;

    TAnsiCodec();
    ~TAnsiCodec();
    TAnsiCodec(const TAnsiCodec &) = delete;
    TAnsiCodec &operator=(const TAnsiCodec &) = delete;

    // Appends the GBK bytes of s to out; a character GBK cannot hold becomes "?".
    void encode(QStringView s, QByteArray &out);
    QByteArray encode(QStringView s);
    // The text of GBK bytes; a byte sequence that is not GBK becomes U+FFFD.
    QString decode(QByteArrayView bytes);

    // Bytes of the GBK character that begins with this byte: 2 for a lead byte (0x81-0xFE),
    // 1 otherwise (ASCII, and 0x80, the euro sign).
    static int CharBytes(unsigned char first) { return first >= 0x81 && first <= 0xFE ? 2 : 1; }

    // The codec of the calling thread, for one-off conversions.
    static TAnsiCodec &ForThisThread();

private:
    void *m_toAnsi;
    void *m_fromAnsi;
    std::vector<wchar_t> m_wide;
};
