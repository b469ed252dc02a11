/*
 * Seals configuration texts with AES-GCM and opens them again. The key is read from the local
 * settings on every call, so a key set through SheZhiMiYao counts from the next call on. JiaMi and
 * MiYao create a missing key, while JieMi only looks for one, and an empty optional tells the
 * caller that the step failed.
 */
#include "UYBJK_HangMiWen.h"

#include "UYBJK_JiXianBan.h"
#include "core/UAesGcm.h"
#include "core/UIniCfgDataModule.h"

#include <openssl/rand.h>

namespace {

const QString kPrefix = QStringLiteral("ybk1:");

QByteArray aad(const QString &column)
{
    return QByteArrayLiteral("G_AC01_A2:") + column.toUtf8();
}

std::optional<QByteArray> key(bool create)
{
    if (!IniCfgDataModule)
        return std::nullopt;
    const QByteArray k = QByteArray::fromBase64(
        IniCfgDataModule->ReadParamEntryString(YBJK_BenDiPeiZhi::HangMiYao).asString().toLatin1());
    // A setting that decodes to any other length counts as no key.
    if (k.size() == AesGcm::KeyBytes)
        return k;
    // A fresh key could not open text sealed under an earlier one, so decryption stops here.
    if (!create)
        return std::nullopt;
    QByteArray fresh(AesGcm::KeyBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(fresh.data()), AesGcm::KeyBytes) != 1)
        return std::nullopt;
    // The key is handed out only once it is stored; text sealed under a lost key could never be
    // opened.
    try {
        IniCfgDataModule->WriteParamEntryString(YBJK_BenDiPeiZhi::HangMiYao, QString::fromLatin1(fresh.toBase64()));
    } catch (const TIniCfgError &) {
        return std::nullopt;
    }
    return fresh;
}

} // namespace

namespace YBJK_HangMiWen {

bool ShiMiWen(const QString &stored)
{
    return stored.startsWith(kPrefix);
}

std::optional<QString> JiaMi(const QString &column, const QString &plain)
{
    // Empty text stays empty and needs no key; without the prefix, JieMi gives it back unchanged.
    if (plain.isEmpty())
        return QString();
    const auto k = key(true);
    if (!k)
        return std::nullopt;
    const auto sealed = AesGcm::encrypt(*k, plain.toUtf8(), aad(column));
    if (!sealed)
        return std::nullopt;
    return kPrefix + QString::fromLatin1(sealed->toBase64());
}

std::optional<QString> JieMi(const QString &column, const QString &stored)
{
    if (!ShiMiWen(stored))
        return stored;
    const auto k = key(false);
    if (!k)
        return std::nullopt;
    const auto plain = AesGcm::decrypt(*k, QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1()), aad(column));
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}

QString MiYao()
{
    const auto k = key(true);
    return k ? QString::fromLatin1(k->toBase64()) : QString();
}

void SheZhiMiYao(const QString &base64Key)
{
    if (IniCfgDataModule)
        IniCfgDataModule->WriteParamEntryString(YBJK_BenDiPeiZhi::HangMiYao, base64Key.trimmed());
}

} // namespace YBJK_HangMiWen
