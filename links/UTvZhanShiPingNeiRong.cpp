/*
 * Loads the TV display's settings and content lists, and checks files chosen for upload. Load,
 * WenZi and TuPian only read, through m_dm. CheckPicture and PreparePackage use no database and
 * share one convention: the output is cleared first, a refusal returns the message to show, and an
 * empty text means the output is filled and every check has passed.
 */
#include "UTvZhanShiPingNeiRong.h"

#include "UBridgeFrame.h"
#include "core/UTuPianGeShi.h"
#include "data/UDataAccess.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <zip.h>

const QString TTvZhanShiPingNeiRong::GeShiCuoWu =
    QStringLiteral("软件支持JPG(JPEG)),PNG两种格式图片,不提供其他格式图片导入!");
const QString TTvZhanShiPingNeiRong::JieMaCuoWu = QStringLiteral("保存选择的图片文件错误，可能是不支持的图片格式.\r\n%1");
const QString TTvZhanShiPingNeiRong::QingXianXuanZe = QStringLiteral("请先选择安卓端文件，再上传");

TTvZhanShiPingSheZhi TTvZhanShiPingNeiRong::Load()
{
    TTvZhanShiPingSheZhi s;
    const fb::DataSet ds = dataaccess::query(m_dm, QStringLiteral(
        "SELECT LIUSHUISN, AM01A3_ZHANSHIPING_FANGSHI, AM01A3_ZHANSHIPING_JIAOHAO_1, AM01A3_ZHANSHIPING_JIAOHAO_2, "
        "AM01A3_ZHANSHIPING_JIAOHAO_XM, AM01A3_ZHANSHIPING_JIAOHAO_ZH, AM01A3_ZHANSHIPING_JIAOHAO_YS, "
        "AM01A3_ZHANSHIPING_JIAOHAO_ZJ, AM01A3_JIAOHAOBIAO_XINGMING, AM01A3_JIAOHAOBIAO_YISHENGKESHI, "
        "AM01A3_JIAOHAOBIAO_ZHENDUANSHI, AM01A3_JIAOHAOBIAO_TOUXIANG, AM01A3_JIAOHAOBIAO_DISEJIAOTI, "
        "AM01A3_ZHANSHIPING_WENZI_ZIHAO, AM01A3_ZHANSHIPING_WENZI_YANSE1, AM01A3_ZHANSHIPING_WENZI_YANSE2, "
        "AM01A3_ZHANSHIPING_ZUOKONGBAI, AM01A3_ZHANSHIPING_YOUKONGBAI FROM G_AM01 ORDER BY LIUSHUISN "
        "FETCH FIRST 1 ROWS ONLY"));
    if (ds.rowCount() == 0)
        return s;
    // The column numbers below follow the SELECT list, so a column inserted there shifts all later
    // ones. Column 0, LIUSHUISN, serves only the ordering.
    const auto str = [&](int c) { return ds.value(0, c).toString(); };
    const auto num = [&](int c) { return ds.value(0, c).toInt(); };
    // A colour stored as a signed 32-bit number arrives negative; the mask keeps the low 32 bits,
    // so -16777216 becomes 0xFF000000.
    const auto colour = [&](int c) { return quint32(ds.value(0, c).toLongLong() & 0xFFFFFFFFLL); };
    const auto flag = [&](int c) { return ds.value(0, c).toBool(); };
    s.found = true;
    s.fangshi = str(1).trimmed();
    s.jiaohao_1 = str(2);
    s.jiaohao_2 = str(3);
    s.jiaohao_xm = str(4).trimmed();
    s.jiaohao_zihao = num(5);
    s.jiaohao_yanse = colour(6);
    s.jiaohao_zuijinshuliang = num(7);
    s.xingming = flag(8);
    s.yishengkeshi = flag(9);
    s.zhenduanshi = flag(10);
    s.touxiang = flag(11);
    s.disejiaoti = flag(12);
    s.wenzi_zihao = num(13);
    s.wenzi_yanse1 = colour(14);
    s.wenzi_yanse2 = colour(15);
    s.zuokongbai = num(16);
    s.youkongbai = num(17);
    return s;
}

// Positions are numbered afresh by each query, so gaps in MINGXIJILUSN do not show: 3, 7 and 9
// come out as 1, 2 and 3.
fb::DataSet TTvZhanShiPingNeiRong::WenZi()
{
    return dataaccess::query(m_dm, QStringLiteral("SELECT R_GUID, R_LASTMODIFYTIME, MINGXIJILUSN, ZHANSHIPING_WENZI, "
                                     "ROW_NUMBER() OVER (ORDER BY MINGXIJILUSN ASC) AS SHUNXUHAO "
                                     "FROM G_AM01_A2 ORDER BY MINGXIJILUSN ASC"));
}

fb::DataSet TTvZhanShiPingNeiRong::TuPian()
{
    return dataaccess::query(m_dm, QStringLiteral("SELECT R_GUID, R_LASTMODIFYTIME, MINGXIJILUSN, ZHANSHIPING_TUPIAN, "
                                     "ROW_NUMBER() OVER (ORDER BY MINGXIJILUSN ASC) AS SHUNXUHAO "
                                     "FROM G_AM01_A1 ORDER BY MINGXIJILUSN ASC"));
}

namespace {

// Signatures of picture kinds the display does not take: known, so the name cannot turn them
// into a JPEG or PNG.
bool otherPictureKind(const QByteArray &b)
{
    // Signatures with a zero byte need an explicit length, because a plain C string would end at
    // that byte. WEBP is told by its tag at offset 8, since other kinds of file also begin with
    // RIFF.
    return b.startsWith("GIF8") || b.startsWith("BM") || b.startsWith("II*") || b.startsWith(QByteArray("MM\0*", 4)) ||
           (b.startsWith("RIFF") && b.mid(8, 4) == "WEBP") || b.startsWith(QByteArray("\0\0\1\0", 4));
}

} // namespace

QString TTvZhanShiPingNeiRong::CheckPicture(const QString &path, QByteArray &bytes)
{
    bytes.clear();
    QFile f(path);
    // Tested before reading, so that an oversized file is not loaded into memory. A missing file
    // has size 0 here and is refused by open() below.
    if (QFileInfo(path).size() > MaxPictureBytes)
        return JieMaCuoWu.arg(QStringLiteral("图片文件超过20MB"));
    if (!f.open(QIODevice::ReadOnly))
        return JieMaCuoWu.arg(f.errorString());
    const QByteArray data = f.readAll();
    const char *format = nullptr;
    switch (TuPianGeShi_AnNeiRong(data)) {
    case TTuPianGeShi::JPG: format = "JPG"; break;
    case TTuPianGeShi::PNG: format = "PNG"; break;
    case TTuPianGeShi::WeiZhi: {
        // The name counts only when no signature is known: a GIF renamed to x.png is refused here,
        // while unknown bytes named x.png must still decode as PNG.
        if (otherPictureKind(data))
            return GeShiCuoWu;
        const QString ext = QFileInfo(path).suffix().toLower();
        if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
            format = "JPG";
        else if (ext == QLatin1String("png"))
            format = "PNG";
        else
            return GeShiCuoWu;
    }
    }
    QByteArray copy = data;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, format);
    reader.setDecideFormatFromContent(false);
    // Decoding is only a test, held to the format chosen above; the image is dropped and the
    // file's original bytes are returned.
    const QImage img = reader.read();
    if (img.isNull())
        return JieMaCuoWu.arg(reader.errorString());
    bytes = data;
    return QString();
}

QString TTvZhanShiPingNeiRong::PreparePackage(const QString &path, QByteArray &compressed)
{
    compressed.clear();
    const QFileInfo info(path);
    if (path.trimmed().isEmpty() || !info.isFile() || info.size() <= 0)
        return QingXianXuanZe;
    if (info.size() > MaxPackageBytes)
        return QStringLiteral("升级包超过%1MB，不能上传!").arg(MaxPackageBytes / 1024 / 1024);
    const QString ext = info.suffix().toLower();
    if (ext != QLatin1String("apk") && ext != QLatin1String("aab"))
        return QStringLiteral("升级包必须是安卓软件包(APK或AAB文件)!");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("操作失败!\r\n") + f.errorString();
    const QByteArray data = f.readAll();
    // an Android package is a zip archive that holds its manifest
    bool valid = false;
    zip_error_t err;
    zip_error_init(&err);
    // The zip source reads from data without copying it, so data must outlive the archive.
    if (zip_source_t *src = zip_source_buffer_create(data.constData(), zip_uint64_t(data.size()), 0, &err)) {
        if (zip_t *za = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &err)) {
            // An APK keeps its manifest at the root, an AAB under base/manifest; zip_name_locate
            // gives -1 for a name that is absent.
            valid = zip_name_locate(za, "AndroidManifest.xml", 0) >= 0 ||
                    zip_name_locate(za, "base/manifest/AndroidManifest.xml", 0) >= 0;
            // Discarding closes the archive without writing and releases src too; only after a
            // failed open does src still belong to this function.
            zip_discard(za);
        } else {
            zip_source_free(src);
        }
    }
    zip_error_fini(&err);
    if (!valid)
        return QStringLiteral("所选文件不是有效的安卓软件包，不能上传!");
    compressed = bridge::zlibCompress(data);
    // data holds a valid archive at this point, so an empty stream means that compression failed.
    if (compressed.isEmpty())
        return QStringLiteral("操作失败!");
    return QString();
}
