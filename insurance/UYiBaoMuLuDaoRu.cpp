/*
 * Loads a catalogue's text file into its database table, and reads such a file out of a zip
 * archive. DaoRu checks the user's right, then takes lines from LineReader, splits them at TABs,
 * trims and shortens the fields and runs one prepared upsert per line inside a single transaction.
 * Rows the database refuses are counted and passed over, while a short line ends the reading but
 * keeps what came before it. TZipDiYiGeWenJian is a QIODevice, so it can serve as DaoRu's input
 * once its own open has succeeded.
 */
#include "UYiBaoMuLuDaoRu.h"

#include "core/URightsCatalogue.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "data/fb/FbConnection.h"

#include <set>
#include <zip.h>

namespace {

// Splits the bytes read from a device into lines ended by CR, LF or CR LF (an empty line
// between CR and LF is dropped by the caller like any blank line). A UTF-8 byte-order mark at
// the very start is skipped.
class LineReader {
public:
    explicit LineReader(QIODevice &in) : m_in(in) {}

    // False at the end of the data; `error` is set when the device failed.
    bool next(QByteArray &line, QString &error)
    {
        // Each pass first looks for a line end in the buffered bytes and reads another chunk only
        // when there is none. A line longer than a chunk therefore makes the buffer grow until its
        // end turns up.
        for (;;) {
            const char *b = m_buf.constData() + m_pos;
            const char *e = m_buf.constData() + m_buf.size();
            for (const char *p = b; p < e; ++p) {
                if (*p == '\r' || *p == '\n') {
                    line = QByteArray(b, p - b);
                    m_pos += (p - b) + 1;
                    return true;
                }
            }
            if (m_eof) {
                // A last line without a line end is still delivered; the next call then finds
                // nothing left and returns false.
                if (b == e)
                    return false;
                line = QByteArray(b, e - b);
                m_pos = m_buf.size();
                return true;
            }
            // Used bytes are dropped here rather than after each line, so the remainder is moved
            // once per chunk.
            m_buf.remove(0, m_pos);
            m_pos = 0;
            const qsizetype had = m_buf.size();
            m_buf.resize(had + ChunkBytes);
            const qint64 got = m_in.read(m_buf.data() + had, ChunkBytes);
            if (got < 0) {
                error = m_in.errorString();
                m_buf.resize(had);
                return false;
            }
            m_buf.resize(had + got);
            m_eof = got == 0; // the devices read here hold all their data: nothing comes later
            if (m_first && m_buf.size() >= 3) {
                m_first = false;
                if (m_buf.startsWith("\xEF\xBB\xBF"))
                    m_pos = 3;
            } else if (m_first && m_eof) {
                m_first = false;
            }
        }
    }

private:
    static constexpr qint64 ChunkBytes = 1 << 20;
    QIODevice &m_in;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    bool m_eof = false;
    bool m_first = true;
};

QString cut100(QString s)
{
    if (s.size() <= 100)
        return s;
    s.truncate(100);
    // The length counts UTF-16 units. If unit 100 is the first half of a surrogate pair, its
    // partner has just been cut off, so it goes too and 99 units remain.
    if (s.at(99).isHighSurrogate())
        s.chop(1);
    return s;
}

} // namespace

// Only units up to 0x20 are removed, so an ideographic space (U+3000) at either end stays, which
// QString::trimmed would strip. TAB is among them: a line of nothing but TABs comes out empty and
// DaoRu skips it as blank.
QString TYiBaoMuLuDaoRu::XiuJian(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b).toString();
}

QString TYiBaoMuLuDaoRu::DuanHangWenBen(const QString &infno, int minFields, int found, int lineNo, const QString &line)
{
    // The raw line is inserted last, because a %2 or %3 inside it would be replaced by a later arg
    // call.
    return QStringLiteral("%1 交易下载的文件经TAB分割后不是规定的 %2 列(解析得到%3列)，解析失败。发生错误的第 %4 行原文:\r\n%5")
        .arg(infno)
        .arg(minFields)
        .arg(found)
        .arg(lineNo)
        .arg(line);
}

QString TYiBaoMuLuDaoRuJieGuo::problemText(const QString &infno) const
{
    if (!error.isEmpty())
        return QStringLiteral("%1 交易的目录文件导入失败，本文件的数据均未保存:\r\n%2").arg(infno, error);
    QStringList parts;
    if (!shortLineText.isEmpty())
        parts << shortLineText;
    // The failed line and its error go in through one two-argument arg call, so a %5 inside the
    // line is not taken for the place of the error.
    if (failed > 0)
        parts << QStringLiteral("%1 交易的目录文件中有 %2 行无法保存到数据库(未计入导入条数)。第一行是第 %3 行:\r\n%4\r\n错误信息:\r\n%5")
                     .arg(infno)
                     .arg(failed)
                     .arg(firstFailedLineNo)
                     .arg(firstFailedLine, firstFailedError);
    return parts.join(QStringLiteral("\r\n\r\n"));
}

TYiBaoMuLuDaoRuJieGuo TYiBaoMuLuDaoRu::DaoRu(const TmyUserSecurityData &usd, const TYiBaoMuLu &mulu, QIODevice &in,
                                              fb::Connection &conn, const Progress &progress)
{
    TYiBaoMuLuDaoRuJieGuo r;
    // the import writes on a connection of its own, so the right is checked here, before it
    // opens its transaction (a tool without the program's data module has only the operator's)
    const TMyDataModule *dm = MyDataModule();
    if (!(dm ? dm->HoldsRight(usd, Right::InsuranceCatalogueDownload) : usd.HasRight(Right::InsuranceCatalogueDownload))) {
        r.error = usd.NoPermitWarning(Right::InsuranceCatalogueDownload);
        return r;
    }
    std::set<QString> stored; // distinct versions of the stored lines
    // The smallest version among the refused lines, valid only while anyFailed is set. Emptiness
    // cannot stand for "none", since a version field may itself be empty.
    QString minFailed;
    bool anyFailed = false;
    // True only while the transaction is open, so the outer handler knows whether there is
    // something to roll back.
    bool started = false;
    try {
        std::unique_ptr<fb::Statement> st = conn.prepare(mulu.upsertSql());
        conn.startTransaction();
        started = true;
        LineReader reader(in);
        QByteArray bytes;
        int lineNo = 0;
        // The loop ends both at the end of the data and on a device failure; r.error, tested after
        // the loop, tells them apart.
        while (reader.next(bytes, r.error)) {
            const QString line = QString::fromUtf8(bytes);
            if (XiuJian(line).isEmpty())
                continue;
            // The untrimmed line is split, so empty fields at its end still count: "A" followed by
            // two TABs gives 3 fields.
            const QList<QStringView> fields = QStringView(line).split(u'\t');
            if (fields.size() < mulu.minFields) {
                r.shortLineText = DuanHangWenBen(mulu.infno, mulu.minFields, int(fields.size()), lineNo + 1, line);
                break;
            }
            ++lineNo;
            if (lineNo % ProgressStep == 0 && progress && !progress(lineNo)) {
                r.cancelled = true;
                break;
            }
            // versionPos must lie between 1 and minFields, as only that many fields are known to
            // exist here.
            const QString version = fields[mulu.versionPos - 1].toString();
            for (int p = 1; p <= mulu.minFields; ++p) {
                QString v = XiuJian(fields[p - 1]);
                // File positions start at 1 and parameters at 0. Each parameter is set again for
                // every line, so nothing of the previous line is left in the statement.
                st->setParam(p - 1, mulu.cuts(p) ? cut100(std::move(v)) : v);
            }
            try {
                st->execute();
                ++r.rows;
                stored.insert(version);
            } catch (const std::exception &e) {
                // A refused row lets the loop go on, but a lost connection has to reach the outer
                // handler, because the whole transaction is gone with it.
                if (conn.isLost())
                    throw;
                if (++r.failed == 1) {
                    r.firstFailedLineNo = lineNo;
                    r.firstFailedLine = line;
                    r.firstFailedError = TMyDataModule::UserErrorText(e);
                }
                if (!anyFailed || version < minFailed)
                    minFailed = version;
                anyFailed = true;
            }
        }
        // A short line does not take this exit: the lines stored before it are committed below.
        if (r.cancelled || !r.error.isEmpty()) {
            conn.rollback();
            started = false;
            r.rows = 0;
            r.maxVersion.clear();
            return r;
        }
        conn.commit();
        started = false;
    } catch (const std::exception &e) {
        if (started) {
            try {
                conn.rollback();
            } catch (const std::exception &) {
                // the connection is gone: the server drops the transaction with it
            }
        }
        r.error = TMyDataModule::UserErrorText(e);
        r.rows = 0;
        r.maxVersion.clear();
        return r;
    }
    if (!r.shortLineText.isEmpty() || stored.empty())
        r.maxVersion.clear();
    else if (!anyFailed)
        r.maxVersion = *stored.rbegin();
    else {
        // Versions compare as text. With "A1", "A3" and "A5" stored and "A3" the smallest refused,
        // lower_bound lands on "A3" and the result is "A1"; with "A1" refused it lands on the
        // first element and the result is empty.
        const auto it = stored.lower_bound(minFailed);
        r.maxVersion = it == stored.begin() ? QString() : *std::prev(it);
    }
    return r;
}

TYiBaoMuLuDaoRuJieGuo TYiBaoMuLuDaoRu::DaoRu(const TmyUserSecurityData &usd, const TYiBaoMuLu &mulu, QIODevice &in,
                                              const Progress &progress)
{
    fb::Connection conn;
    try {
        conn.open(MyDataModule()->FDConnection_MainFireBird().params());
    } catch (const std::exception &e) {
        TYiBaoMuLuDaoRuJieGuo r;
        r.error = TMyDataModule::UserErrorText(e);
        return r;
    }
    TYiBaoMuLuDaoRuJieGuo r = DaoRu(usd, mulu, in, conn, progress);
    try {
        conn.close();
    } catch (const std::exception &) {
        // what was committed stays committed
    }
    return r;
}

// ---------------------------------------------------------------- first zip entry as a stream

struct TZipDiYiGeWenJian::Impl {
    // Has to live as long as src: libzip reads from this buffer without copying it and is told not
    // to free it.
    QByteArray archive;
    zip_source_t *src = nullptr;
    zip_t *za = nullptr;
    zip_file_t *file = nullptr;
    // The entry is closed before its archive. A successful zip_open_from_source hands src over to
    // za, so src is freed separately only when no archive was opened.
    ~Impl()
    {
        if (file)
            zip_fclose(file);
        if (za)
            zip_discard(za);
        else if (src)
            zip_source_free(src);
    }
};

TZipDiYiGeWenJian::TZipDiYiGeWenJian(const QByteArray &archive, qint64 maxBytes)
    : d(std::make_unique<Impl>()), m_max(maxBytes)
{
    d->archive = archive;
}

TZipDiYiGeWenJian::~TZipDiYiGeWenJian() = default;

bool TZipDiYiGeWenJian::open(QString &errormsg)
{
    const QString invalid = QStringLiteral("数据不是有效的Zip数据格式，无法解压缩");
    zip_error_t err;
    zip_error_init(&err);
    d->src = zip_source_buffer_create(d->archive.isEmpty() ? nullptr : d->archive.constData(),
                                      zip_uint64_t(d->archive.size()), 0, &err);
    if (d->src)
        d->za = zip_open_from_source(d->src, ZIP_RDONLY, &err);
    zip_error_fini(&err);
    if (!d->za) {
        errormsg = invalid;
        return false;
    }
    if (zip_get_num_entries(d->za, 0) < 1) {
        errormsg = QStringLiteral("Zip压缩包内没有文件");
        return false;
    }
    d->file = zip_fopen_index(d->za, 0, 0);
    if (!d->file) {
        errormsg = invalid + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(d->za));
        return false;
    }
    errormsg.clear();
    // The base class is opened last, because QIODevice::read refuses a device that is not open; a
    // failed open thus leaves nothing readable.
    return QIODevice::open(QIODevice::ReadOnly);
}

qint64 TZipDiYiGeWenJian::readData(char *data, qint64 maxlen)
{
    if (!d->file)
        return -1;
    const zip_int64_t got = zip_fread(d->file, data, zip_uint64_t(maxlen));
    if (got < 0) {
        m_error = QStringLiteral("Zip压缩包内的文件已损坏: ") + QString::fromUtf8(zip_file_strerror(d->file));
        setErrorString(m_error);
        return -1;
    }
    m_read += got;
    // Exactly m_max bytes still pass; the block that goes beyond is withheld as an error. m_read
    // never shrinks, so later reads fail as well.
    if (m_read > m_max) {
        m_error = QStringLiteral("Zip压缩包内的文件超过%1字节,不予解压缩").arg(m_max);
        setErrorString(m_error);
        return -1;
    }
    return got;
}
