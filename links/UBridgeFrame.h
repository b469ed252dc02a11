#pragma once
// The device bridge's wire: every message is one frame,
//
//   4 bytes  payload length L (unsigned, big-endian)
//   1 byte   flags: 0 = the payload is UTF-8 JSON text, 1 = it is that text zlib-compressed
//            (RFC 1950 stream); every other value is a bad frame
//   L bytes  payload
//
// A sender compresses every text longer than CompressAbove bytes. A reader refuses a frame
// whose payload, or whose inflated text, is longer than its limits, without reading it whole.

#include <QByteArray>
#include <QJsonObject>

namespace bridge {

constexpr int CompressAbove = 1024;
constexpr int HeaderSize = 5;
constexpr quint8 FlagZlib = 1;

// The frame carrying `json`, compressed when it is longer than CompressAbove.
QByteArray encodeFrame(const QByteArray &json);
QByteArray encodeFrame(const QJsonObject &message);

// zlib stream of `data` (fastest level); empty on failure.
QByteArray zlibCompress(const QByteArray &data);
// The inflated bytes; false when the stream is bad or grows beyond maxOutput.
bool zlibInflate(const QByteArray &data, qint64 maxOutput, QByteArray &out);

class FrameReader {
public:
    enum class Status { NeedMore, Frame, Bad };

    // maxPayload: longest payload on the wire; maxText: longest text after inflating.
    FrameReader(qint64 maxPayload, qint64 maxText) : m_maxPayload(maxPayload), m_maxText(maxText) {}

    // The limits of the frames from here on.
    void setLimits(qint64 maxPayload, qint64 maxText)
    {
        m_maxPayload = maxPayload;
        m_maxText = maxText;
    }
    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    // Takes the next whole frame off the buffer: Frame with its text in `json`, NeedMore, or
    // Bad (the connection is to be closed; the buffer is left as it is).
    Status next(QByteArray &json);
    // Bytes a caller may still read before the buffer holds more than one frame can need.
    qint64 room() const { return HeaderSize + m_maxPayload - m_buffer.size(); }
    qint64 buffered() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
    qint64 m_maxPayload;
    qint64 m_maxText;
};

// Parses a frame's text as a JSON object; false when it is not one.
bool parseObject(const QByteArray &json, QJsonObject &out);

} // namespace bridge
