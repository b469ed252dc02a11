/*
 * Loads the card-reader and electronic-voucher libraries at run time and wraps their C exports in
 * C++ interfaces. A configured path is made absolute by JueDuiLuJing, the current loader opens it,
 * and the wrapper looks up its entry points once in its constructor. Callers ask YouDaoChu before
 * a call, because the forwarding methods do not test the pointers. The loader and the program
 * folder are file-wide settings that can be replaced, and both fall back to a default.
 */
#include "UYBJK_DuKa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

// Resolves once; a missing export stays null and is reported by the caller.
class TQLibraryDuKaKu : public TYiBaoDuKaKu {
public:
    // Takes over a library that openAbsolute has already loaded. Each name must match the export
    // exactly, and each cast must match its signature and calling convention, since the compiler
    // cannot check either.
    explicit TQLibraryDuKaKu(std::unique_ptr<QLibrary> lib) : m_lib(std::move(lib))
    {
        m_init = reinterpret_cast<InitFn>(m_lib->resolve("Init"));
        m_readSfz = reinterpret_cast<ReadFn>(m_lib->resolve("ReadSFZ"));
        m_readCard = reinterpret_cast<ReadFn>(m_lib->resolve("ReadCardBas"));
        m_change = reinterpret_cast<ChangeFn>(m_lib->resolve("ChangeYBPZPass"));
        m_verify = reinterpret_cast<VerifyFn>(m_lib->resolve("VerifyYBPZPass"));
    }
    // Forgetting the handle leaves the file mapped: a vendor library may keep threads or
    // callbacks alive, and unmapping it under them would crash the program.
    ~TQLibraryDuKaKu() override = default;
    bool YouDaoChu(const char *name) override
    {
        // Wrapping the name makes the comparisons below go by content; comparing two char pointers
        // would compare addresses.
        const QByteArray n(name);
        if (n == "Init")
            return m_init;
        if (n == "ReadSFZ")
            return m_readSfz;
        if (n == "ReadCardBas")
            return m_readCard;
        if (n == "ChangeYBPZPass")
            return m_change;
        if (n == "VerifyYBPZPass")
            return m_verify;
        // A name outside these five is reported as absent, even if the library exports it.
        return false;
    }
    int Init(const QByteArray &address, const QByteArray &area) override
    {
        // QByteArray data ends with a zero byte, as the C function expects. The pointers stay
        // valid for the duration of this call.
        return m_init(address.constData(), area.constData());
    }
    // Both buffers belong to the caller, and the lengths go to the library unchanged, so each must
    // be the real size of its buffer.
    int ReadSFZ(char *b1, int l1, char *b2, int l2) override { return m_readSfz(b1, l1, b2, l2); }
    int ReadCardBas(char *b1, int l1, char *b2, int l2) override { return m_readCard(b1, l1, b2, l2); }
    int ChangeYBPZPass(const QByteArray &code, const QByteArray &certno, const QByteArray &name,
                       const QByteArray &area, char *buf, int len) override
    {
        return m_change(code.constData(), certno.constData(), name.constData(), area.constData(), buf, len);
    }
    int VerifyYBPZPass(const QByteArray &code, const QByteArray &certno, const QByteArray &area, char *buf,
                       int len) override
    {
        return m_verify(code.constData(), certno.constData(), area.constData(), buf, len);
    }

private:
    using InitFn = int(YBJK_STDCALL *)(const char *, const char *);
    using ReadFn = int(YBJK_STDCALL *)(char *, int, char *, int);
    using ChangeFn = int(YBJK_STDCALL *)(const char *, const char *, const char *, const char *, char *, int);
    using VerifyFn = int(YBJK_STDCALL *)(const char *, const char *, const char *, char *, int);
    std::unique_ptr<QLibrary> m_lib;
    InitFn m_init = nullptr;
    ReadFn m_readSfz = nullptr;
    ReadFn m_readCard = nullptr;
    ChangeFn m_change = nullptr;
    VerifyFn m_verify = nullptr;
};

class TQLibraryDianZiPingZhengKu : public TYiBaoDianZiPingZhengKu {
public:
    explicit TQLibraryDianZiPingZhengKu(std::unique_ptr<QLibrary> lib) : m_lib(std::move(lib))
    {
        m_trans = reinterpret_cast<TransFn>(m_lib->resolve("NationEcTrans"));
    }
    // True only when the name matches and the export was found, so a library without it answers
    // false for its own name as well.
    bool YouDaoChu(const char *name) override { return QByteArray(name) == "NationEcTrans" && m_trans; }
    QByteArray NationEcTrans(const QByteArray &url, const QByteArray &request, char *output) override
    {
        // No length is passed for `output`, so the caller must supply a buffer large enough for
        // the longest answer.
        const char *code = m_trans(url.constData(), request.constData(), output);
        // The returned text is copied, so the caller does not depend on the library's memory. A
        // null return becomes an empty array.
        return code ? QByteArray(code) : QByteArray();
    }

private:
    using TransFn = const char *(YBJK_STDCALL *)(const char *, const char *, char *);
    std::unique_ptr<QLibrary> m_lib;
    TransFn m_trans = nullptr;
};

// Opens a library by its absolute path only: a bare name would let the system's search order
// pick a file from anywhere.
std::unique_ptr<QLibrary> openAbsolute(const QString &path, QString &error)
{
    // A bare file name such as "reader.dll" is refused here, before the system gets a chance to
    // search for it.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute()) {
        error = QStringLiteral("未配置动态库的完整路径");
        return nullptr;
    }
    auto lib = std::make_unique<QLibrary>(path);
    // Loading explicitly at this point lets a missing file or dependency be reported through
    // errorString() instead of showing up later as unresolved exports.
    if (!lib->load()) {
        error = lib->errorString();
        return nullptr;
    }
    return lib;
}

class TQLibraryJiaZaiQi : public TYiBaoDongTaiKuJiaZaiQi {
public:
    std::unique_ptr<TYiBaoDuKaKu> JiaZaiDuKaKu(const QString &absolutePath, QString &error) override
    {
        auto lib = openAbsolute(absolutePath, error);
        // A null result means the file did not open and `error` says why. A library that opens but
        // lacks exports still gives a wrapper, whose YouDaoChu then answers false.
        return lib ? std::make_unique<TQLibraryDuKaKu>(std::move(lib)) : nullptr;
    }
    std::unique_ptr<TYiBaoDianZiPingZhengKu> JiaZaiDianZiPingZhengKu(const QString &absolutePath,
                                                                   QString &error) override
    {
        auto lib = openAbsolute(absolutePath, error);
        return lib ? std::make_unique<TQLibraryDianZiPingZhengKu>(std::move(lib)) : nullptr;
    }
};

TQLibraryJiaZaiQi g_qlibraryLoader;
// Null selects the built-in loader above. The pointer is not owned.
TYiBaoDongTaiKuJiaZaiQi *g_loader = nullptr;
QString g_programFolder;

} // namespace

namespace YBJK_DuKa {

TYiBaoDongTaiKuJiaZaiQi &JiaZaiQi()
{
    return g_loader ? *g_loader : g_qlibraryLoader;
}

// Replaces the loader for all later calls of JiaZaiQi(); null restores the built-in one. The
// object must outlive its use here, as only its address is kept.
void SheZhiJiaZaiQi(TYiBaoDongTaiKuJiaZaiQi *loader)
{
    g_loader = loader;
}

QString ChengXuWenJianJia()
{
    // An empty folder means no override, so the directory of the running program is used.
    return g_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : g_programFolder;
}

void SheZhiChengXuWenJianJia(const QString &folder)
{
    g_programFolder = folder;
}

QString JueDuiLuJing(const QString &configured)
{
    const QString p = configured.trimmed();
    // An empty setting stays empty so that openAbsolute refuses it; resolving it would yield the
    // program folder itself.
    if (p.isEmpty())
        return QString();
    // A relative path is taken from the program folder and an absolute one is kept. With the
    // folder "C:/app", "../drv/a.dll" becomes "C:/app/../drv/a.dll" and, once cleaned,
    // "C:/drv/a.dll".
    return QDir::cleanPath(QDir(ChengXuWenJianJia()).absoluteFilePath(p));
}

QString DianZiPingZhengKuLuJing()
{
#if defined(_WIN32)
    // The result is absolute when the program folder is, which openAbsolute requires; an override
    // folder should therefore be a full path.
    return QDir(ChengXuWenJianJia()).absoluteFilePath(DianZiPingZhengKuMing());
#else
    // QLibrary adds the platform's prefix and suffix to the base name
    return QDir(ChengXuWenJianJia()).absoluteFilePath(QStringLiteral("NationECCode"));
#endif
}

} // namespace YBJK_DuKa
