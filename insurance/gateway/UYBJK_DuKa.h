#pragma once
// The vendor libraries of card reading, behind one seam. The provincial card reader (reads the
// social-security card and the resident ID card) and the national e-voucher library are
// vendor libraries; the program calls their exports with the buffers and 8-bit texts they
// expect. The program's loader opens them with QLibrary from an absolute path only; tests
// install a loader of their own (a fake) or point the loader at a stand-in library.

#include <QByteArray>
#include <QString>
#include <memory>

#if defined(_WIN32)
#define YBJK_STDCALL __stdcall
#else
#define YBJK_STDCALL
#endif

// The card reader's exports. Texts are in the workstation's ANSI code page.
class TYiBaoDuKaKu {
public:
    virtual ~TYiBaoDuKaKu() = default;
    // Whether the library has the export `name` ("Init", "ReadSFZ", "ReadCardBas",
    // "ChangeYBPZPass", "VerifyYBPZPass"); a missing one is never called.
    virtual bool YouDaoChu(const char *name) = 0;
    virtual int Init(const QByteArray &address, const QByteArray &area) = 0;
    virtual int ReadSFZ(char *buf1, int len1, char *buf2, int len2) = 0;
    virtual int ReadCardBas(char *buf1, int len1, char *buf2, int len2) = 0;
    virtual int ChangeYBPZPass(const QByteArray &code, const QByteArray &certno, const QByteArray &name,
                               const QByteArray &area, char *buf, int len) = 0;
    virtual int VerifyYBPZPass(const QByteArray &code, const QByteArray &certno, const QByteArray &area, char *buf,
                               int len) = 0;
};

// The e-voucher library's one export: service address and request as UTF-8, an output buffer;
// the return code comes back as text.
class TYiBaoDianZiPingZhengKu {
public:
    virtual ~TYiBaoDianZiPingZhengKu() = default;
    virtual bool YouDaoChu(const char *name) = 0;
    virtual QByteArray NationEcTrans(const QByteArray &url, const QByteArray &request, char *output) = 0;
};

class TYiBaoDongTaiKuJiaZaiQi {
public:
    virtual ~TYiBaoDongTaiKuJiaZaiQi() = default;
    // Nothing and `error` filled when the file cannot be loaded.
    virtual std::unique_ptr<TYiBaoDuKaKu> JiaZaiDuKaKu(const QString &absolutePath, QString &error) = 0;
    virtual std::unique_ptr<TYiBaoDianZiPingZhengKu> JiaZaiDianZiPingZhengKu(const QString &absolutePath,
                                                                           QString &error) = 0;
};

namespace YBJK_DuKa {
// Bytes announced for each reader buffer (one more, zeroed, is allocated).
constexpr int BufferSize = 4096;
// Output buffer of the e-voucher library.
constexpr int DianZiPingZhengBufferSize = 921600;
// The e-voucher library's name in the program's folder.
inline QString DianZiPingZhengKuMing() { return QStringLiteral("NationECCode.dll"); }

// The loader in use: the QLibrary one unless a test installed another (null puts it back).
TYiBaoDongTaiKuJiaZaiQi &JiaZaiQi();
void SheZhiJiaZaiQi(TYiBaoDongTaiKuJiaZaiQi *loader);

// The program's folder (tests set another; empty puts the real one back).
QString ChengXuWenJianJia();
void SheZhiChengXuWenJianJia(const QString &folder);
// The absolute path of a configured library: a relative path means the program's folder;
// empty when nothing is configured.
QString JueDuiLuJing(const QString &configured);
// The file of the e-voucher library in the program's folder. Off Windows the library is a
// shared object of the same base name (NationECCode.so or libNationECCode.so).
QString DianZiPingZhengKuLuJing();
} // namespace YBJK_DuKa
