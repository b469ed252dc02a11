/*
 * Prints a single picture with a title and a signature line from one row of FR_MT_A. The picture
 * travels as PNG bytes in a blob column, next to the institution's fields.
 */
#include "UFrame_PRN_TuPianDaYin.h"

#include <QBuffer>
#include <QImage>

namespace {

const QVector<TFrame_PRN::TZiDuan> &tuPian()
{
    static const QVector<TFrame_PRN::TZiDuan> fields{
        {"TuPian", fb::FieldType::Blob, 0, "TuPian=图片"},
        {"BiaoTi", fb::FieldType::String, 200, "BiaoTi=标题文字"},
        {"LuoKuan", fb::FieldType::String, 200, "LuoKuan=落款文字"},
    };
    return fields;
}

// Encodes the image in memory. A null image returns empty bytes at once, which DaYinShuJu takes as
// its sign for no picture.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TFrame_PRN_TuPianDaYin::TFrame_PRN_TuPianDaYin(QWidget *owner) : TFrame_PRN(owner) {}

QString TFrame_PRN_TuPianDaYin::DaYinLeiBie() const
{
    return QStringLiteral("通用图片打印");
}

void TFrame_PRN_TuPianDaYin::BangDingShuJuJi()
{
    BangDing(JiGouBieMing() + BieMingLieBiao(tuPian()));
}

void TFrame_PRN_TuPianDaYin::ChongJianBiaoGe()
{
    ChongJianBiao(FR_MT_A, JiGouZiDuan() + ZiDuanLieBiao(tuPian()));
}

bool TFrame_PRN_TuPianDaYin::DaYinShuJu(const TmyUserSecurityData *usd, qint64, const QList<TValue> &ext_val)
{
    // The three extras are read before the tables are rebuilt, so an exception from a missing or
    // mistyped one leaves FR_MT_A untouched.
    const QString title = CanShu(ext_val, 0).asString().trimmed();
    const QString signature = CanShu(ext_val, 1).asString().trimmed();
    const QByteArray picture = png(CanShu(ext_val, 2).asRecord<QImage>());

    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(usd);
    // Empty bytes are stored as a null value, not as a zero-length blob, so the column then holds
    // no picture at all.
    TianZhi(FR_MT_A, 0, tuPian(),
            {{"BiaoTi", title}, {"LuoKuan", signature}, {"TuPian", picture.isEmpty() ? QVariant() : QVariant(picture)}});
    return YunXingDaYin(usd);
}

bool TFrame_PRN_TuPianDaYin::SheJiDaYinMuBan(const TmyUserSecurityData *usd)
{
    ChongJianBiaoGe();
    FR_MT_A.appendRow();
    TianJiGouXinXi(nullptr); // the name only
    return YunXingSheJi(usd);
}
