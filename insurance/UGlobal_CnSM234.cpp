/*
 * Signs and verifies messages with SM2 on OpenSSL, converting between the text forms callers use
 * and the structures the library wants. Hexadecimal keys pass through hexBytes and publicPoint
 * into makeKey, which builds the EVP_PKEY. OpenSSL produces and expects DER signatures, so
 * SM2_QianMing unpacks DER into r || s and SM2_YanQian packs it again. Both set the signer's id
 * through setId before the digest starts, and a signature verifies only if both sides used the
 * same id. The functions share no state and report failure by returning false.
 */
#include "UGlobal_CnSM234.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>

#include <memory>
#include <optional>

namespace {

// Turns an OpenSSL free function into a deleter type, so each alias below releases its object on
// every return path. unique_ptr does not call it for a null pointer.
template <typename T, void (*F)(T *)>
struct Del {
    void operator()(T *p) const { F(p); }
};
using PKey = std::unique_ptr<EVP_PKEY, Del<EVP_PKEY, EVP_PKEY_free>>;
using PKeyCtx = std::unique_ptr<EVP_PKEY_CTX, Del<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, Del<EVP_MD_CTX, EVP_MD_CTX_free>>;
using Bn = std::unique_ptr<BIGNUM, Del<BIGNUM, BN_free>>;
using Group = std::unique_ptr<EC_GROUP, Del<EC_GROUP, EC_GROUP_free>>;
using Point = std::unique_ptr<EC_POINT, Del<EC_POINT, EC_POINT_free>>;
using Bld = std::unique_ptr<OSSL_PARAM_BLD, Del<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Del<OSSL_PARAM, OSSL_PARAM_free>>;
using Sig = std::unique_ptr<ECDSA_SIG, Del<ECDSA_SIG, ECDSA_SIG_free>>;

// Decodes strictly: empty text, an odd number of digits or a stray letter such as the z in "1z34"
// gives nullopt. The check is needed because QByteArray::fromHex skips characters it cannot read
// and would return different bytes.
std::optional<QByteArray> hexBytes(const QString &hex)
{
    const QString t = hex.trimmed();
    if (t.isEmpty() || t.size() % 2 != 0)
        return std::nullopt;
    for (const QChar c : t)
        if (!c.isDigit() && !QStringLiteral("abcdefABCDEF").contains(c))
            return std::nullopt;
    return QByteArray::fromHex(t.toLatin1());
}

// The public point as 65 bytes 04 | X | Y.
std::optional<QByteArray> publicPoint(const QString &hex)
{
    auto b = hexBytes(hex);
    if (!b)
        return std::nullopt;
    // 128 digits decode to 64 bytes and get the 04 prefix; 130 digits must already start with it.
    // A compressed point (33 bytes, 02 or 03 first) is refused. Whether the point lies on the
    // curve is not tested here.
    if (b->size() == 64)
        b->prepend('\x04');
    if (b->size() != 65 || b->at(0) != '\x04')
        return std::nullopt;
    return b;
}

// An SM2 key from the hexadecimal texts (private part optional).
PKey makeKey(const QString &privHex, const QString &pubHex)
{
    const auto pub = publicPoint(pubHex);
    if (!pub)
        return nullptr;
    Bld bld(OSSL_PARAM_BLD_new());
    // Declared outside the branch that fills it because the builder keeps only a pointer to the
    // number until OSSL_PARAM_BLD_to_param runs. The bytes of pub must live that long too.
    Bn priv;
    if (!bld || !OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, "SM2", 0)
        || !OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, pub->constData(), size_t(pub->size())))
        return nullptr;
    int selection = EVP_PKEY_PUBLIC_KEY;
    // Null, not empty, means "public key only", which is how SM2_YanQian calls this. An empty but
    // non-null text reaches hexBytes and makes the whole key fail.
    if (!privHex.isNull()) {
        const auto pb = hexBytes(privHex);
        if (!pb || pb->size() != 32)
            return nullptr;
        priv.reset(BN_bin2bn(reinterpret_cast<const unsigned char *>(pb->constData()), int(pb->size()), nullptr));
        if (!priv || !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_PRIV_KEY, priv.get()))
            return nullptr;
        selection = EVP_PKEY_KEYPAIR;
    }
    Params params(OSSL_PARAM_BLD_to_param(bld.get()));
    PKeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "SM2", nullptr));
    EVP_PKEY *raw = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1
        || EVP_PKEY_fromdata(ctx.get(), &raw, selection, params.get()) != 1)
        return nullptr;
    return PKey(raw);
}

// Computes d * G from the private number d and compares it with the given public point.
bool pointOnCurveAndMatches(const QString &privHex, const QString &pubHex)
{
    const auto pb = hexBytes(privHex);
    const auto pub = publicPoint(pubHex);
    if (!pb || pb->size() != 32 || !pub)
        return false;
    Group g(EC_GROUP_new_by_curve_name(NID_sm2));
    Bn d(BN_bin2bn(reinterpret_cast<const unsigned char *>(pb->constData()), 32, nullptr));
    // d must lie between 1 and the group order n minus 1. Zero and n lead to the point at
    // infinity, and n + 1 would give the same point as 1.
    if (!g || !d || BN_is_zero(d.get()) || BN_cmp(d.get(), EC_GROUP_get0_order(g.get())) >= 0)
        return false;
    Point given(EC_POINT_new(g.get()));
    Point derived(EC_POINT_new(g.get()));
    if (!given || !derived
        || EC_POINT_oct2point(g.get(), given.get(), reinterpret_cast<const unsigned char *>(pub->constData()),
                              size_t(pub->size()), nullptr) != 1
        || EC_POINT_mul(g.get(), derived.get(), d.get(), nullptr, nullptr, nullptr) != 1)
        return false;
    // 0 means equal, 1 different and -1 an error, so only 0 counts as a match.
    return EC_POINT_cmp(g.get(), given.get(), derived.get(), nullptr) == 0;
}

bool setId(EVP_PKEY_CTX *pctx, const QString &userid)
{
    // An id of blanks counts as not configured and is replaced by the default. Others are trimmed
    // and hashed as UTF-8, so the length is in bytes.
    const QByteArray id = userid.trimmed().isEmpty() ? QByteArray(SM2_DefaultUserId) : userid.trimmed().toUtf8();
    return EVP_PKEY_CTX_set1_id(pctx, id.constData(), size_t(id.size())) == 1;
}

} // namespace

bool SM2_KeysMatched(const QString &privatekey_hex, const QString &publickey_hex)
{
    return pointOnCurveAndMatches(privatekey_hex, publickey_hex);
}

bool SM2_QianMing(const QString &userid, const QByteArray &message, const QString &privatekey_hex,
                  const QString &publickey_hex, QString &signature, QString *error)
{
    // Cleared first so that no failure leaves an earlier signature behind. `error` is written only
    // on failure.
    signature.clear();
    auto failWith = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The digest includes the public key while the signature uses the private one, so a mixed pair
    // would yield a signature that verifies under neither key.
    if (!SM2_KeysMatched(privatekey_hex, publickey_hex))
        return failWith(QStringLiteral("SM2私钥或公钥无效，或二者不是一对密钥"));
    PKey key = makeKey(privatekey_hex, publickey_hex);
    if (!key)
        return failWith(QStringLiteral("SM2密钥无法载入"));
    PKeyCtx pctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    MdCtx md(EVP_MD_CTX_new());
    if (!pctx || !md || !setId(pctx.get(), userid))
        return failWith(QStringLiteral("SM2签名初始化失败"));
    // Makes the digest use the context that already carries the id, so this has to precede
    // EVP_DigestSignInit. md does not take ownership; being declared after pctx, it is destroyed
    // first.
    EVP_MD_CTX_set_pkey_ctx(md.get(), pctx.get());
    size_t len = 0;
    // The call without a buffer yields only the largest possible length.
    if (EVP_DigestSignInit(md.get(), nullptr, EVP_sm3(), nullptr, key.get()) != 1
        || EVP_DigestSign(md.get(), nullptr, &len, reinterpret_cast<const unsigned char *>(message.constData()),
                          size_t(message.size())) != 1)
        return failWith(QStringLiteral("SM2签名失败"));
    QByteArray der(int(len), Qt::Uninitialized);
    if (EVP_DigestSign(md.get(), reinterpret_cast<unsigned char *>(der.data()), &len,
                       reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size())) != 1)
        return failWith(QStringLiteral("SM2签名失败"));
    // The DER length varies with the numbers: 72 bytes when r and s both need a sign byte, 70 when
    // both fill 32 bytes without one.
    der.truncate(int(len));
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    Sig sig(d2i_ECDSA_SIG(nullptr, &p, long(der.size())));
    if (!sig)
        return failWith(QStringLiteral("SM2签名格式错误"));
    // Each number is padded on the left to 32 bytes; otherwise a leading zero byte would be lost
    // and s would shift. The 64 bytes become 88 Base64 characters.
    QByteArray rs(64, '\0');
    if (BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), reinterpret_cast<unsigned char *>(rs.data()), 32) != 32
        || BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), reinterpret_cast<unsigned char *>(rs.data()) + 32, 32) != 32)
        return failWith(QStringLiteral("SM2签名格式错误"));
    signature = QString::fromLatin1(rs.toBase64());
    return true;
}

bool SM2_YanQian(const QString &userid, const QByteArray &message, const QString &publickey_hex,
                 const QString &signature)
{
    const QByteArray rs = QByteArray::fromBase64(signature.toLatin1());
    // A signature in DER form fails here unless it happens to be 64 bytes long.
    if (rs.size() != 64)
        return false;
    PKey key = makeKey(QString(), publickey_hex);
    if (!key)
        return false;
    Sig sig(ECDSA_SIG_new());
    BIGNUM *r = BN_bin2bn(reinterpret_cast<const unsigned char *>(rs.constData()), 32, nullptr);
    BIGNUM *s = BN_bin2bn(reinterpret_cast<const unsigned char *>(rs.constData()) + 32, 32, nullptr);
    // ECDSA_SIG_set0 takes over r and s only on success, so the failure path must free them.
    // BN_free accepts null.
    if (!sig || !r || !s || ECDSA_SIG_set0(sig.get(), r, s) != 1) {
        BN_free(r);
        BN_free(s);
        return false;
    }
    unsigned char *der = nullptr;
    // With a null pointer OpenSSL allocates the buffer itself, and derHold returns it through
    // OPENSSL_free.
    const int derLen = i2d_ECDSA_SIG(sig.get(), &der);
    if (derLen <= 0)
        return false;
    std::unique_ptr<unsigned char, void (*)(unsigned char *)> derHold(der, [](unsigned char *q) { OPENSSL_free(q); });
    PKeyCtx pctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    MdCtx md(EVP_MD_CTX_new());
    if (!pctx || !md || !setId(pctx.get(), userid))
        return false;
    EVP_MD_CTX_set_pkey_ctx(md.get(), pctx.get());
    // Only 1 means verified; a wrong signature gives 0 and other errors may be negative, so the
    // result must not be tested as a plain truth value.
    return EVP_DigestVerifyInit(md.get(), nullptr, EVP_sm3(), nullptr, key.get()) == 1
        && EVP_DigestVerify(md.get(), der, size_t(derLen), reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size())) == 1;
}

// Writes the two output texts only after every step that can return false, so a failed call leaves
// them unchanged.
bool SM2_ShengChengMiYaoDui(QString &privatekey_hex, QString &publickey_hex)
{
    PKeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "SM2", nullptr));
    EVP_PKEY *raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_generate(ctx.get(), &raw) != 1)
        return false;
    PKey key(raw);
    BIGNUM *d = nullptr;
    unsigned char pub[65];
    size_t pubLen = 0;
    if (EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_PRIV_KEY, &d) != 1
        || EVP_PKEY_get_octet_string_param(key.get(), OSSL_PKEY_PARAM_PUB_KEY, pub, sizeof pub, &pubLen) != 1
        || pubLen != 65) {
        BN_free(d);
        return false;
    }
    QByteArray priv(32, '\0');
    // Padding keeps the private key at 64 digits even when its first byte is zero; makeKey and the
    // pair check refuse anything but 32 bytes.
    BN_bn2binpad(d, reinterpret_cast<unsigned char *>(priv.data()), 32);
    // Overwrites the private number in memory before releasing it.
    BN_clear_free(d);
    privatekey_hex = QString::fromLatin1(priv.toHex().toUpper());
    publickey_hex = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(pub), 65).toHex().toUpper());
    return true;
}
