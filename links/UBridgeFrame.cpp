/*
 * Turns JSON messages into length-prefixed frames and reads them back from a byte stream.
 * encodeFrame compresses long texts and puts the header in front; on the other side, append
 * collects bytes in whatever pieces they arrive and next cuts off one frame at a time. One append
 * can complete several frames, so next has to be called until it no longer returns Frame.
 * parseObject then turns the frame's text into an object.
 */
#include "UBridgeFrame.h"

#include "core/UzqkFunPack_Text.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QtEndian>

namespace bridge {

QByteArray zlibCompress(const QByteArray &data)
{
    // QBuffer needs a non-const array to work on, hence the local copy, which shares its data with
    // the original.
    QByteArray src = data;
    QBuffer in(&src);
    QByteArray out;
    QBuffer outBuf(&out);
    if (!in.open(QIODevice::ReadOnly) || !outBuf.open(QIODevice::WriteOnly))
        return {};
    if (!TzqkFunPack_Text::CompressionStream_ZLib(&in, &outBuf))
        return {};
    outBuf.close();
    return out;
}

bool zlibInflate(const QByteArray &data, qint64 maxOutput, QByteArray &out)
{
    QByteArray src = data;
    QBuffer in(&src);
    out.clear();
    QBuffer outBuf(&out);
    if (!in.open(QIODevice::ReadOnly) || !outBuf.open(QIODevice::WriteOnly))
        return false;
    const bool ok = TzqkFunPack_Text::DecompressionStream_ZLib(&in, &outBuf, maxOutput);
    outBuf.close();
    // Drops what was inflated before the failure, so a caller never sees part of a text.
    if (!ok)
        out.clear();
    return ok;
}

QByteArray encodeFrame(const QByteArray &json)
{
    QByteArray payload = json;
    quint8 flags = 0;
    if (json.size() > CompressAbove) {
        const QByteArray z = zlibCompress(json);
        // An empty result means the compression failed; the text then goes out uncompressed with
        // flags 0, which a reader accepts at any length within its limits.
        if (!z.isEmpty()) {
            payload = z;
            flags = FlagZlib;
        }
    }
    // The array starts uninitialized, so all five bytes must be set: a payload of 300 bytes gives
    // 00 00 01 2C, then the flags.
    QByteArray frame(HeaderSize, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), frame.data());
    frame[4] = char(flags);
    frame.append(payload);
    return frame;
}

QByteArray encodeFrame(const QJsonObject &message)
{
    return encodeFrame(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

FrameReader::Status FrameReader::next(QByteArray &json)
{
    if (m_buffer.size() < HeaderSize)
        return Status::NeedMore;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
    const quint8 flags = quint8(m_buffer.at(4));
    // Checked before the payload has arrived, so an overlong length is refused from the header
    // alone and not waited for.
    if (qint64(length) > m_maxPayload || (flags != 0 && flags != FlagZlib))
        return Status::Bad;
    if (m_buffer.size() < HeaderSize + qint64(length))
        return Status::NeedMore;
    QByteArray payload = m_buffer.mid(HeaderSize, length);
    if (flags == FlagZlib) {
        QByteArray text;
        if (!zlibInflate(payload, m_maxText, text))
            return Status::Bad;
        payload = text;
    } else if (payload.size() > m_maxText) {
        return Status::Bad;
    }
    // Taken off only once the frame has passed every check, which is what leaves the buffer
    // unchanged on Bad and NeedMore.
    m_buffer.remove(0, HeaderSize + length);
    json = payload;
    return Status::Frame;
}

bool parseObject(const QByteArray &json, QJsonObject &out)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    // Valid JSON that is an array is refused too, and out keeps its former value.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    out = doc.object();
    return true;
}

} // namespace bridge
