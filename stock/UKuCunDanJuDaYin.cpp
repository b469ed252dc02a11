/*
 * Finds the print frame for a document category and prints with it or opens its template. The
 * frame lives for one call, so its work must be finished when that call returns.
 */
#include "UKuCunDanJuDaYin.h"

#include "core/UzqkFunPack.h"
#include "printing/UFrame_PRN.h"

#include <memory>

namespace KuCunDanJuDaYin {

static std::unique_ptr<TFrame_PRN> frame(QWidget *owner, const QString &leibie)
{
    std::unique_ptr<TFrame_PRN> f(TFrame_PRN::GouZaoDaYinDuiXiang(owner, leibie));
    if (!f)
        TzqkFunPack::MessageBox_Error(QStringLiteral("本程序没有%1的打印格式,无法打印!").arg(leibie));
    else
        f->hide();
    return f;
}

bool DaYin(QWidget *owner, const TmyUserSecurityData *usd, const QString &leibie, qint64 danjuhao)
{
    // A missing format has already been reported by frame(), so callers get false without a second
    // message from here.
    auto f = frame(owner, leibie);
    return f && f->DaYinShuJu(usd, danjuhao, {});
}

void SheJi(QWidget *owner, const TmyUserSecurityData *usd, const QString &leibie)
{
    if (auto f = frame(owner, leibie))
        f->SheJiDaYinMuBan(usd);
}

} // namespace KuCunDanJuDaYin
