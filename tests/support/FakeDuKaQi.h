#pragma once
// A fake of the card-reading vendor libraries for window tests: installed as the loader, it
// "loads" any path and answers reads from what the test set. `kaYongDe` false makes every load
// fail, as on a workstation without a reader.
//
//   testsupport::FakeDuKaQi reader;                 // installs itself, puts the QLibrary loader back
//   reader.duKaDaAn = "430102|430105198005060012|C123|SN9|张三|...";   // 11 parts
//   reader.sfzDaAn = "430105198005060012^张三^...";                   // 9 parts

#include "core/UzqkFunPack_Text.h"
#include "insurance/gateway/UYBJK_DuKa.h"

#include <cstring>

namespace testsupport {

class FakeDuKaQi : public TYiBaoDongTaiKuJiaZaiQi {
public:
    bool kaYongDe = true;
    int initJieGuo = 0;
    int initCiShu = 0;
    int duJieGuo = 0;
    QString duKaDaAn;
    QString sfzDaAn;
    QString ecFanHuiMa = QStringLiteral("0000");
    QString ecShuChu;
    QString ecQingQiu; // the last e-voucher request

    FakeDuKaQi() { YBJK_DuKa::SheZhiJiaZaiQi(this); }
    ~FakeDuKaQi() override { YBJK_DuKa::SheZhiJiaZaiQi(nullptr); }

    std::unique_ptr<TYiBaoDuKaKu> JiaZaiDuKaKu(const QString &path, QString &error) override
    {
        if (!kaYongDe) {
            error = QStringLiteral("找不到文件 %1").arg(path);
            return nullptr;
        }
        return std::make_unique<Reader>(*this);
    }
    std::unique_ptr<TYiBaoDianZiPingZhengKu> JiaZaiDianZiPingZhengKu(const QString &path, QString &error) override
    {
        if (!kaYongDe) {
            error = QStringLiteral("找不到文件 %1").arg(path);
            return nullptr;
        }
        return std::make_unique<Voucher>(*this);
    }

private:
    static int fill(char *buf, int len, const QString &text)
    {
        const QByteArray b = TzqkFunPack_Text::_StrToAnsiBytes(text).left(len);
        std::memcpy(buf, b.constData(), size_t(b.size()));
        return 0;
    }
    struct Reader : TYiBaoDuKaKu {
        FakeDuKaQi &f;
        explicit Reader(FakeDuKaQi &fake) : f(fake) {}
        bool YouDaoChu(const char *) override { return true; }
        int Init(const QByteArray &, const QByteArray &) override
        {
            ++f.initCiShu;
            return f.initJieGuo;
        }
        int ReadSFZ(char *b, int l, char *, int) override { return fill(b, l, f.sfzDaAn) + f.duJieGuo; }
        int ReadCardBas(char *b, int l, char *, int) override { return fill(b, l, f.duKaDaAn) + f.duJieGuo; }
        int ChangeYBPZPass(const QByteArray &, const QByteArray &, const QByteArray &, const QByteArray &, char *,
                           int) override
        {
            return f.duJieGuo;
        }
        int VerifyYBPZPass(const QByteArray &, const QByteArray &, const QByteArray &, char *, int) override
        {
            return f.duJieGuo;
        }
    };
    struct Voucher : TYiBaoDianZiPingZhengKu {
        FakeDuKaQi &f;
        QByteArray code;
        explicit Voucher(FakeDuKaQi &fake) : f(fake) {}
        bool YouDaoChu(const char *) override { return true; }
        QByteArray NationEcTrans(const QByteArray &, const QByteArray &request, char *output) override
        {
            f.ecQingQiu = QString::fromUtf8(request);
            fill(output, YBJK_DuKa::DianZiPingZhengBufferSize, f.ecShuChu);
            code = f.ecFanHuiMa.toLatin1();
            return code;
        }
    };
};

} // namespace testsupport
