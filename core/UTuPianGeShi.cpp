/*
 * Classifies picture bytes as JPG or PNG by their leading signature and loads an import file on
 * that basis. The reader takes the whole file into memory, classifies it, and only then has Qt
 * decode it with the format the signature named, so the file's extension plays no part. Any
 * failure shows one message box and returns false.
 */
#include "UTuPianGeShi.h"
#include "UzqkFunPack.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace {
const QString kNotJpgPng = QStringLiteral("软件支持JPG(JPEG)),PNG两种格式图片,不提供其他格式图片导入!");
const QString kNotLoaded = QStringLiteral("保存选择的图片文件错误，可能是不支持的图片格式.\r\n%1");
} // namespace

TTuPianGeShi TuPianGeShi_AnNeiRong(const QByteArray &bytes)
{
    static const QByteArray jpg("\xFF\xD8\xFF", 3);
    static const QByteArray png("\x89PNG\r\n\x1A\n", 8);
    if (bytes.startsWith(jpg))
        return TTuPianGeShi::JPG;
    if (bytes.startsWith(png))
        return TTuPianGeShi::PNG;
    return TTuPianGeShi::WeiZhi;
}

const char *TuPianGeShi_MingCheng(TTuPianGeShi geshi)
{
    switch (geshi) {
    case TTuPianGeShi::JPG:
        return "JPG";
    case TTuPianGeShi::PNG:
        return "PNG";
    case TTuPianGeShi::WeiZhi:
        break;
    }
    return "";
}

bool TuPianWenJian_DuQu(const QString &path, QByteArray &bytes, QImage &img)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        TzqkFunPack::MessageBox_Error(kNotLoaded.arg(file.errorString()));
        return false;
    }
    // Filled before the checks, so after a refusal the caller's array can still hold the rejected
    // file's content.
    bytes = file.readAll();
    const TTuPianGeShi geshi = TuPianGeShi_AnNeiRong(bytes);
    if (geshi == TTuPianGeShi::WeiZhi) {
        TzqkFunPack::MessageBox_Error(kNotJpgPng);
        return false;
    }
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, TuPianGeShi_MingCheng(geshi));
    img = reader.read();
    if (img.isNull()) {
        TzqkFunPack::MessageBox_Error(kNotLoaded.arg(reader.errorString()));
        return false;
    }
    return true;
}
