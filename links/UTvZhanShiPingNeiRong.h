#pragma once
// What the TV content window works with, without its screen: the display settings row, the
// checks a picture and an upgrade package must pass before they are stored, and the lists of
// scrolling texts and pictures.

#include "data/fb/DataSet.h"

#include <QByteArray>
#include <QColor>
#include <QString>

class TMyDataModule;

struct TTvZhanShiPingSheZhi {
    bool found = false;
    QString fangshi;   // "排队叫号", "宣传文字", "宣传图片" (trimmed)
    QString jiaohao_1; // notices above and below the queue table
    QString jiaohao_2;
    QString jiaohao_xm; // "显示" or "模糊" (trimmed)
    int jiaohao_zihao = 0;
    quint32 jiaohao_yanse = 0;
    int jiaohao_zuijinshuliang = 0;
    bool xingming = false, yishengkeshi = false, zhenduanshi = false, touxiang = false, disejiaoti = false;
    int wenzi_zihao = 0;
    quint32 wenzi_yanse1 = 0;
    quint32 wenzi_yanse2 = 0;
    int zuokongbai = 0;
    int youkongbai = 0;
};

class TTvZhanShiPingNeiRong {
public:
    // The upgrade package may be this large at most (the file as chosen).
    static constexpr qint64 MaxPackageBytes = 200LL * 1024 * 1024;
    // A picture file may be this large at most.
    static constexpr qint64 MaxPictureBytes = 20LL * 1024 * 1024;

    static const QString GeShiCuoWu;      // a picture of another format
    static const QString JieMaCuoWu;      // "保存选择的图片文件错误，可能是不支持的图片格式.\r\n%s"
    static const QString QingXianXuanZe;  // "请先选择安卓端文件，再上传"

    explicit TTvZhanShiPingNeiRong(TMyDataModule &dm) : m_dm(dm) {}

    // The first settings row; `found` false (zeros, empty texts, black) when there is none.
    TTvZhanShiPingSheZhi Load();
    fb::DataSet WenZi();  // scrolling texts, in display order, numbered SHUNXUHAO
    fb::DataSet TuPian(); // scrolling pictures, the same

    // A stored colour as a colour box shows it: always opaque.
    static QColor OpaqueColor(quint32 argb) { return QColor::fromRgba(argb | 0xFF000000u); }

    // Reads a picture file for the display: its type from its first bytes (FF D8 FF is a JPEG
    // and 89 "PNG" a PNG whatever the name; the name's extension only when no signature is
    // known), only JPEG and PNG, and it must decode. Empty text and the bytes on success,
    // otherwise the message to show.
    static QString CheckPicture(const QString &path, QByteArray &bytes);
    // Reads an upgrade package: an Android package (APK or AAB, a zip archive with its
    // manifest) within the size limit. On success (empty text) `compressed` holds the zlib
    // stream to store.
    static QString PreparePackage(const QString &path, QByteArray &compressed);

private:
    TMyDataModule &m_dm;
};
