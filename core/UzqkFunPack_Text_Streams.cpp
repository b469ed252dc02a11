// Trace-code lists, zlib streams, single-entry zip archives in memory, the shell and the
// calling notice of the TV display app.
#include "UzqkFunPack_Text.h"
#include "UmyUserSecurityData.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDevice>
#include <QMutex>
#include <QStringDecoder>
#include <QUrl>
#include <optional>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <zlib.h>

// ---------------------------------------------------------------- trace-code lists

QString TzqkFunPack_Text::_StrArrToBase64Str(const QStringList &_arr)
{
    // "|" is not in the Base64 alphabet, so it can separate the codes without any escaping. Going
    // through UTF-8 keeps characters outside Latin-1.
    QStringList parts;
    parts.reserve(_arr.size());
    for (const QString &code : _arr)
        parts << QString::fromLatin1(code.toUtf8().toBase64());
    return parts.join(QLatin1Char('|'));
}

namespace {

// One code of a list exactly as the encoder writes it: padded Base64 of UTF-8. A list cut off
// inside a code fails here (a length that is no multiple of four, stray low bits, a character
// cut in half) instead of decoding to a shorter code that was never scanned.
std::optional<QString> decodeTraceCode(const QString &piece)
{
    if (piece.size() % 4 != 0)
        return std::nullopt;
    const QByteArray text = piece.toLatin1();
    const auto bytes = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // Encoding the result again must reproduce the input. "QR==" decodes to "A" just as "QQ=="
    // does, but "A" encodes to "QQ==", so the stray bit is noticed.
    if (!bytes || bytes.decoded.toBase64() != text)
        return std::nullopt;
    // Stateless makes a character cut off at the end an error; otherwise the decoder would hold
    // its bytes back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() does its work only on conversion to QString, so the text must be stored before
    // hasError() is asked.
    QString code = utf8.decode(*bytes);
    if (utf8.hasError())
        return std::nullopt;
    return code;
}

} // namespace

int TzqkFunPack_Text::_Base64StrToStrArr(const QString &_str, QStringList &_arr)
{
    _arr.clear();
    const QString s = _str.trimmed();
    // A blank text is a valid list of no codes and returns 0, which keeps it apart from the -1 of
    // a damaged one.
    if (s.isEmpty())
        return 0;
    const QStringList parts = s.split(QLatin1Char('|'));
    for (const QString &p : parts) {
        const std::optional<QString> code = decodeTraceCode(p.trimmed());
        if (!code) {
            // a damaged list yields nothing rather than codes that were never scanned
            _arr.clear();
            return -1;
        }
        _arr << *code;
    }
    return int(_arr.size());
}

// ---------------------------------------------------------------- stream helpers

namespace {

// Size of each input and output buffer, so large streams pass through in pieces; it must also fit
// zlib's 32-bit counters.
constexpr int BlockSize = 1024 * 1024;

// Empties a memory or file stream; false for streams that cannot be emptied.
bool emptyDevice(QIODevice *dev)
{
    if (auto *buf = qobject_cast<QBuffer *>(dev)) {
        // The bytes are cleared behind the QBuffer's back, so its position has to be reset
        // separately.
        buf->buffer().clear();
        return buf->seek(0);
    }
    if (auto *file = qobject_cast<QFileDevice *>(dev))
        return file->resize(0) && file->seek(0);
    return false;
}

QByteArray readAllFromStart(QIODevice *dev)
{
    // Sequential devices cannot seek, so they are read from where they stand.
    if (!dev->isSequential())
        dev->seek(0);
    return dev->readAll();
}

} // namespace

bool TzqkFunPack_Text::CompressionStream_ZLib(QIODevice *in_stream, QIODevice *out_stream)
{
    // An empty input counts as a failure, not as an empty result. The input must be seekable,
    // since the seek below fails on a sequential device.
    if (!in_stream || !out_stream || in_stream->size() <= 0)
        return false;
    // The output is emptied before anything is read, so the two streams must not be the same
    // device, and after a later failure the old content is gone.
    if (!emptyDevice(out_stream) || !in_stream->seek(0))
        return false;
    // Zeroed fields select zlib's own allocation functions; deflateInit reads them.
    z_stream zs{};
    if (deflateInit(&zs, Z_BEST_SPEED) != Z_OK)
        return false;
    QByteArray inBuf(BlockSize, Qt::Uninitialized), outBuf(BlockSize, Qt::Uninitialized);
    bool ok = true;
    int flush = Z_NO_FLUSH;
    do {
        const qint64 got = in_stream->read(inBuf.data(), BlockSize);
        if (got < 0) {
            ok = false;
            break;
        }
        // The last block must go in with Z_FINISH, or the stream would lack its end and checksum.
        // A read of 0 bytes also counts as the end, so the loop cannot spin on a device that gives
        // nothing more.
        flush = in_stream->atEnd() || got == 0 ? Z_FINISH : Z_NO_FLUSH;
        zs.next_in = reinterpret_cast<Bytef *>(inBuf.data());
        zs.avail_in = uInt(got);
        // A completely filled output buffer means deflate may hold more, so it is called again
        // with the same flush value until some room is left over. By then the whole input block
        // has been consumed.
        do {
            zs.next_out = reinterpret_cast<Bytef *>(outBuf.data());
            zs.avail_out = BlockSize;
            // Only Z_STREAM_ERROR is fatal. Z_BUF_ERROR just means there was nothing left to do,
            // as when the previous call filled the buffer exactly.
            if (deflate(&zs, flush) == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            const qint64 have = BlockSize - zs.avail_out;
            if (have > 0 && out_stream->write(outBuf.constData(), have) != have)
                ok = false;
        } while (ok && zs.avail_out == 0);
    } while (ok && flush != Z_FINISH);
    // Reached on success and on failure alike, because the loops leave by break and not by return;
    // otherwise zlib's state would leak.
    deflateEnd(&zs);
    return ok;
}

bool TzqkFunPack_Text::DecompressionStream_ZLib(QIODevice *in_stream, QIODevice *out_stream, qint64 maxOutput)
{
    // Unlike the compressing side, this does not empty out_stream: the data is written at its
    // current position, and blocks written before a failure stay there.
    if (!in_stream || !out_stream || in_stream->size() <= 0 || !in_stream->seek(0))
        return false;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return false;
    QByteArray inBuf(BlockSize, Qt::Uninitialized), outBuf(BlockSize, Qt::Uninitialized);
    qint64 total = 0;
    int ret = Z_OK;
    bool ok = true;
    // Only zlib's end marker finishes the loop successfully; bytes following it in the input are
    // ignored.
    while (ok && ret != Z_STREAM_END) {
        const qint64 got = in_stream->read(inBuf.data(), BlockSize);
        if (got <= 0) {
            ok = false; // the stream ended before the compressed data did
            break;
        }
        zs.next_in = reinterpret_cast<Bytef *>(inBuf.data());
        zs.avail_in = uInt(got);
        do {
            zs.next_out = reinterpret_cast<Bytef *>(outBuf.data());
            zs.avail_out = BlockSize;
            ret = inflate(&zs, Z_NO_FLUSH);
            // Z_BUF_ERROR is let through because it only says that more input is needed, which the
            // outer loop then reads. Damaged data or a missing dictionary stops the unpacking.
            if (ret != Z_OK && ret != Z_STREAM_END && ret != Z_BUF_ERROR) {
                ok = false;
                break;
            }
            const qint64 have = BlockSize - zs.avail_out;
            total += have;
            // The running total is tested before the write, so no more than maxOutput bytes ever
            // reach the stream; exactly maxOutput is still accepted.
            if (total > maxOutput || (have > 0 && out_stream->write(outBuf.constData(), have) != have)) {
                ok = false;
                break;
            }
        } while (zs.avail_out == 0 && ret != Z_STREAM_END);
    }
    inflateEnd(&zs);
    return ok;
}

// ---------------------------------------------------------------- zip archives in memory

namespace {

// A libzip archive opened on a copy of bytes held in memory. libzip owns that copy (malloc'd,
// freed by libzip): when an archive is written back into its buffer source, libzip replaces and
// frees the source's first buffer, which therefore must never be memory libzip does not own
// (a QByteArray's data is not the start of its allocation; freeing it corrupted the heap).
struct MemZip {
    zip_source_t *src = nullptr;
    zip_t *za = nullptr;

    // Call once per object, since a second call would overwrite src and za without releasing them.
    // Empty bytes give a null buffer of length 0, from which ZIP_CREATE starts a new archive.
    bool open(const QByteArray &bytes, int flags)
    {
        void *copy = nullptr;
        if (!bytes.isEmpty()) {
            copy = std::malloc(size_t(bytes.size()));
            if (!copy)
                return false;
            std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
        }
        zip_error_t err;
        zip_error_init(&err);
        // The third argument hands the malloc'd copy over to libzip. If no source is created,
        // nothing was handed over and the copy is freed below.
        src = zip_source_buffer_create(copy, zip_uint64_t(bytes.size()), copy ? 1 : 0, &err);
        if (src) {
            // an archive that opens takes the source's one reference; a failed open leaves it to
            // us. The archive's own reference is added only once it holds the source, so the
            // destructor frees exactly what is ours in both cases.
            za = zip_open_from_source(src, flags, &err);
            if (za)
                zip_source_keep(src);
        } else {
            std::free(copy);
        }
        zip_error_fini(&err);
        return za != nullptr;
    }
    // Writes the archive and returns its new bytes.
    bool closeInto(QByteArray &out)
    {
        // zip_close writes the archive into src and releases the archive's own reference; the one
        // added in open() keeps src readable afterwards. If closing fails, za stays set and the
        // destructor discards it.
        if (zip_close(za) != 0)
            return false;
        // The archive no longer exists after a successful close, so the destructor must not
        // discard it again.
        za = nullptr;
        if (zip_source_open(src) != 0)
            return false;
        // The source has no call here for its length: seeking to the end and asking the position
        // gives it, then the position goes back to the start for reading.
        bool ok = zip_source_seek(src, 0, SEEK_END) == 0;
        const zip_int64_t size = ok ? zip_source_tell(src) : -1;
        ok = ok && size >= 0 && zip_source_seek(src, 0, SEEK_SET) == 0;
        if (ok) {
            out.resize(qsizetype(size));
            ok = zip_source_read(src, out.data(), zip_uint64_t(size)) == size;
        }
        zip_source_close(src);
        return ok;
    }
    ~MemZip()
    {
        // The archive goes first and drops its own reference, then ours is released. After
        // closeInto, or after a failed open, only ours is left.
        if (za)
            zip_discard(za);
        if (src)
            zip_source_free(src);
    }
};

} // namespace

bool TzqkFunPack_Text::UnzipSingleFromStream(QIODevice *ms_zip, QIODevice *ms_file, const QString &filename_in_archieve,
                                             QString &errormsg, qint64 maxOutput)
{
    // Several failures below return false and leave this empty, so callers must go by the return
    // value and not by the message.
    errormsg.clear();
    if (!ms_zip || !ms_file)
        return false;
    MemZip z;
    if (!z.open(readAllFromStart(ms_zip), ZIP_RDONLY)) {
        errormsg = QStringLiteral("数据不是有效的Zip数据格式，无法解压缩");
        return false;
    }
    const QString name = filename_in_archieve.trimmed();
    // Without a name the first entry is unpacked.
    zip_int64_t index = 0;
    if (!name.isEmpty())
        index = zip_name_locate(z.za, name.toUtf8().constData(), 0);
    // Covers both a name that was not found (-1) and an archive without entries, where index 0 is
    // not below the count of 0.
    if (index < 0 || zip_get_num_entries(z.za, 0) <= index) {
        errormsg = QStringLiteral("Zip压缩包内找不到需要解压缩的文件,文件名: %1").arg(name);
        return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z.za, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return false;
    // Tested against the size the archive states, before that much memory is allocated.
    if (qint64(st.size) > maxOutput) {
        errormsg = QStringLiteral("Zip压缩包内的文件超过%1字节,不予解压缩").arg(maxOutput);
        return false;
    }
    zip_file_t *f = zip_fopen_index(z.za, zip_uint64_t(index), 0);
    if (!f)
        return false;
    QByteArray content(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_fread(f, content.data(), st.size);
    zip_fclose(f);
    if (got != zip_int64_t(st.size))
        return false;
    // The target is emptied only once the whole entry has been unpacked, so a missing or damaged
    // entry leaves its old content in place.
    if (!emptyDevice(ms_file) || ms_file->write(content) != content.size())
        return false;
    return ms_file->seek(0);
}

bool TzqkFunPack_Text::ZipSingleIntoStream(QIODevice *ms_zip, QIODevice *ms_file, const QString &filename_in_archieve,
                                           QString &errormsg)
{
    errormsg.clear();
    if (!ms_zip || !ms_file)
        return false;
    const QByteArray archive = readAllFromStart(ms_zip);
    MemZip z;
    // An empty ms_zip is no error: it means a new archive, which is opened further down once the
    // name has been checked.
    if (!archive.isEmpty() && !z.open(archive, 0)) {
        errormsg = QStringLiteral("传入数据不是有效的Zip数据格式，无法添加到压缩文件");
        return false;
    }
    if (filename_in_archieve.isEmpty()) {
        errormsg = QStringLiteral("必须指定添加到Zip压缩内的文件名");
        return false;
    }
    if (archive.isEmpty() && !z.open(QByteArray(), ZIP_CREATE | ZIP_TRUNCATE))
        return false;
    // the file source needs its bytes until the archive is written
    const QByteArray content = readAllFromStart(ms_file);
    zip_source_t *fs = zip_source_buffer(z.za, content.isEmpty() ? "" : content.constData(),
                                         zip_uint64_t(content.size()), 0);
    if (!fs)
        return false;
    // An entry of the same name is replaced and the others stay. On success the archive owns fs,
    // so it is freed by hand only when adding fails and on no later return.
    const zip_int64_t idx = zip_file_add(z.za, filename_in_archieve.toUtf8().constData(), fs,
                                         ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (idx < 0) {
        zip_source_free(fs);
        return false;
    }
    if (zip_set_file_compression(z.za, zip_uint64_t(idx), ZIP_CM_DEFLATE, 0) != 0)
        return false;
    // The new archive is built completely in result before ms_zip is touched, so a failure up to
    // that point leaves the caller's archive as it was.
    QByteArray result;
    if (!z.closeInto(result))
        return false;
    return emptyDevice(ms_zip) && ms_zip->write(result) == result.size() && ms_zip->seek(0);
}

// ---------------------------------------------------------------- shell

namespace {
QMutex g_tlsMutex;
QString g_tlsFolder;
} // namespace

bool TzqkFunPack_Text::Desktop_ShellExecute(const QString &lpOperation, const QString &lpFile,
                                            const QString &lpParameters, const QString &lpDirectory)
{
    Q_UNUSED(lpParameters);
    Q_UNUSED(lpDirectory);
    const QString op = lpOperation.trimmed();
    // An empty operation counts as "open".
    if (!op.isEmpty() && op.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
        return false;
    const QString target = lpFile.trimmed();
    if (target.isEmpty())
        return false;
    const QUrl asUrl(target, QUrl::StrictMode);
    // Only these schemes are opened as addresses. A path such as "C:\a.txt" can look like a URL
    // with the one-letter scheme "c", so it is treated, like everything else, as a local file.
    const bool isWebAddress = asUrl.isValid() && asUrl.scheme().size() > 1
        && (asUrl.scheme() == QLatin1String("http") || asUrl.scheme() == QLatin1String("https")
            || asUrl.scheme() == QLatin1String("mailto") || asUrl.scheme() == QLatin1String("file"));
    return QDesktopServices::openUrl(isWebAddress ? asUrl : QUrl::fromLocalFile(target));
}

void TzqkFunPack_Text::_SetIndyOpenSSLLibPath()
{
    // applicationDirPath() needs the application object, so call this after it was created.
    // Whether the folder exists is not checked.
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("openssl4indy"));
    QMutexLocker lock(&g_tlsMutex);
    g_tlsFolder = folder;
}

QString TzqkFunPack_Text::TlsLibraryFolder()
{
    // Returns a copy taken under the lock; the text is empty until _SetIndyOpenSSLLibPath has run.
    QMutexLocker lock(&g_tlsMutex);
    return g_tlsFolder;
}

// ---------------------------------------------------------------- calling notice

namespace {
QMutex g_senderMutex;
TzqkFunPack_Text::JiaoHaoSender g_jiaoHaoSender;

QString cleanField(const QString &s)
{
    QString r = s;
    for (QChar &c : r) {
        if (c == QLatin1Char('|'))
            c = QChar(0xFF5C); // fullwidth bar: reads the same, splits nothing
        else if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return r;
}
} // namespace

QString TzqkFunPack_Text::JiaoHaoTongZhiText(const QString &room, const QString &msg, bool bQing, bool bJiuZhen,
                                             bool bZhunBei, bool bQuYao, bool bJiaoFei, bool bZhiLiao)
{
    auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
    // The receiver can tell the fields apart only by position, so their order must not change.
    // Room "3", message " A12 " and only bQing set give "jiaohao_tvapp_4devaze|1|A12|0|0|0|0|0|3".
    const QStringList fields = {QStringLiteral("jiaohao_tvapp_4devaze"),
                                flag(bQing),
                                cleanField(msg.trimmed()),
                                flag(bJiuZhen),
                                flag(bZhunBei),
                                flag(bQuYao),
                                flag(bJiaoFei),
                                flag(bZhiLiao),
                                cleanField(room)};
    return fields.join(QLatin1Char('|'));
}

void TzqkFunPack_Text::SetJiaoHaoSender(JiaoHaoSender sender)
{
    QMutexLocker lock(&g_senderMutex);
    g_jiaoHaoSender = std::move(sender);
}

bool TzqkFunPack_Text::TongZhiJiaoHao_TVAPP(const QString &room, const QString &msg, bool bQing, bool bJiuZhen,
                                            bool bZhunBei, bool bQuYao, bool bJiaoFei, bool bZhiLiao,
                                            QString *errorMsg)
{
    // As with the pinyin lookup, the sender is copied under the lock and called outside it; QMutex
    // is not recursive, so a sender that calls SetJiaoHaoSender would otherwise block itself.
    JiaoHaoSender sender;
    {
        QMutexLocker lock(&g_senderMutex);
        sender = g_jiaoHaoSender;
    }
    if (!sender) {
        // errorMsg may be null, and it is written only here: on success it keeps whatever the
        // caller had in it.
        if (errorMsg)
            *errorMsg = QStringLiteral("叫号通知发送失败:网络服务模块未创建");
        return false;
    }
    sender(JiaoHaoTongZhiText(room, msg, bQing, bJiuZhen, bZhunBei, bQuYao, bJiaoFei, bZhiLiao).toUtf8(),
           JiaoHaoPort);
    // True means the notice was handed to the sender, not that it arrived.
    return true;
}

bool TzqkFunPack_Text::TongZhiJiaoHao_TVAPP(const TmyUserSecurityData *pusd, const QString &msg, bool bQing,
                                            bool bJiuZhen, bool bZhunBei, bool bQuYao, bool bJiaoFei,
                                            bool bZhiLiao, QString *errorMsg)
{
    // pusd is only read during this call, and a null one gives an empty last field instead of a
    // failure.
    return TongZhiJiaoHao_TVAPP(pusd ? pusd->ZhenDuanShi : QString(), msg, bQing, bJiuZhen, bZhunBei, bQuYao,
                                bJiaoFei, bZhiLiao, errorMsg);
}
