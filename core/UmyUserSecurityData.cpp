/*
 * Keeps the rights of the signed-in operator and handles the stored form of operator passwords. A
 * new password becomes a salted hash string that carries its own round count; checking splits that
 * string, repeats the derivation with the stored salt and rounds, and compares the results. Stored
 * values without the hash prefix are compared in the older masked form instead.
 */
#include "UmyUserSecurityData.h"
#include "UIniCfgDataModule.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {
const QString kHashPrefix = QStringLiteral("$pbkdf2-sha256$");
constexpr int kRounds = TmyUserSecurityData::MiMaHashRounds;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

// Gives an empty array when OpenSSL reports failure; callers test for that, since a real result
// has 32 bytes.
QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int rounds)
{
    QByteArray out(kHashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), password.size(), reinterpret_cast<const unsigned char *>(salt.constData()),
                          salt.size(), rounds, EVP_sha256(), out.size(), reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return QByteArray();
    return out;
}

QString legacyForm(const QString &plain)
{
    // XOR works on the UTF-8 bytes: 0x41 under mask 0x0F becomes 0x4E. Base64 then makes the
    // result printable.
    QByteArray bytes = plain.toUtf8();
    const char mask = static_cast<char>(TmyUserSecurityData::LegacyMask());
    for (char &c : bytes)
        c = static_cast<char>(c ^ mask);
    return QString::fromLatin1(bytes.toBase64());
}
} // namespace

TmyUserSecurityData::TmyUserSecurityData() = default;

void TmyUserSecurityData::AppendRightItem(int sn, const _TQuanXianRecord &rec)
{
    RightsList.insert(sn, rec);
}

void TmyUserSecurityData::ClearRightList()
{
    RightsList.clear();
}

bool TmyUserSecurityData::HasRight(int nRightSN) const
{
    // With rights control switched off, every right counts as granted; otherwise a right missing
    // from the list counts as refused.
    if (!XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI)
        return true;
    auto it = RightsList.constFind(nRightSN);
    return it != RightsList.cend() && it->SHIFOUSHOUQUAN;
}

QString TmyUserSecurityData::NoPermitWarning(int nRightSN) const
{
    return QStringLiteral("你没有执行 < %1 > 的授权,请联系管理员获取该操作权限")
        .arg(RightsList.value(nRightSN).QUANXIANMINGCHENG);
}

QString TmyUserSecurityData::MiMa_BianMa(const QString &_mingwen)
{
    if (_mingwen.isEmpty())
        return QString();
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), salt.size()) != 1)
        throw std::runtime_error("no random bytes for the password salt");
    const QByteArray hash = pbkdf2(_mingwen.toUtf8(), salt, kRounds);
    if (hash.isEmpty())
        throw std::runtime_error("password hashing failed");
    return kHashPrefix + QString::number(kRounds) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64())
        + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

namespace {
// Rounds of a stored hash; 0 when the text is no well-formed hash.
int hashRounds(const QString &stored, QStringList *parts = nullptr)
{
    if (!stored.startsWith(kHashPrefix))
        return 0;
    const QStringList p = stored.mid(kHashPrefix.size()).split(QLatin1Char('$'));
    // Rounds, salt and hash; Base64 never contains '$', so the split is unambiguous.
    if (p.size() != 3)
        return 0;
    bool ok = false;
    const int rounds = p[0].toInt(&ok);
    // The upper bound keeps a corrupt round count from tying up the check with endless hashing.
    if (!ok || rounds < 1000 || rounds > 10000000)
        return 0;
    if (parts)
        *parts = p;
    return rounds;
}
} // namespace

bool TmyUserSecurityData::MiMa_HeYan(const QString &_mingwen, const QString &_stored)
{
    // Two empty values match; an empty one never matches a non-empty one.
    if (_stored.isEmpty() || _mingwen.isEmpty())
        return _stored.isEmpty() && _mingwen.isEmpty();
    if (_stored.startsWith(kHashPrefix)) {
        QStringList parts;
        const int rounds = hashRounds(_stored, &parts);
        if (rounds == 0)
            return false;
        const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
        const QByteArray expected = QByteArray::fromBase64(parts[2].toLatin1());
        const QByteArray got = pbkdf2(_mingwen.toUtf8(), salt, rounds);
        // CRYPTO_memcmp takes the same time wherever the bytes differ, but needs equal lengths,
        // hence the size test before it.
        return !got.isEmpty() && got.size() == expected.size()
            && CRYPTO_memcmp(got.constData(), expected.constData(), got.size()) == 0;
    }
    const QByteArray a = legacyForm(_mingwen).toLatin1();
    const QByteArray b = _stored.toLatin1();
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), a.size()) == 0;
}

bool TmyUserSecurityData::MiMa_ShiJiuGeShi(const QString &_stored)
{
    return !_stored.isEmpty() && !_stored.startsWith(kHashPrefix);
}

bool TmyUserSecurityData::MiMa_XuYaoGengXin(const QString &_stored)
{
    if (_stored.isEmpty())
        return false;
    // A malformed hash reports 0 rounds and so also counts as due for renewal.
    return MiMa_ShiJiuGeShi(_stored) || hashRounds(_stored) < kRounds;
}

int TmyUserSecurityData::LegacyMask()
{
    if (!IniCfgDataModule)
        return 0;
    // Keeps one byte of the setting: 300 becomes 44.
    return IniCfgDataModule->ReadParamEntryInteger(LegacyMaskSetting).asInteger() & 0xFF;
}

TmyUserSecurityData &UserSecurityData()
{
    static TmyUserSecurityData instance;
    return instance;
}
