/*
 * Seals and opens short byte strings with AES-256-GCM through OpenSSL's EVP interface. The
 * encrypting side draws a random nonce and returns nonce, cipher text and tag as one array; the
 * decrypting side splits that layout by fixed offsets and hands the text back only after the tag
 * check has passed. Both need the same key and associated data, and nothing is kept between calls.
 */
#include "UAesGcm.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace AesGcm {

namespace {
constexpr int kNonceBytes = NonceBytes;
constexpr int kTagBytes = TagBytes;
// Frees the context on every early return, so the long condition chains need no cleanup of their
// own.
struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter>;

} // namespace

std::optional<QByteArray> encrypt(const QByteArray &key, const QByteArray &plain,
                                        const QByteArray &aad)
{
    // GCM cipher text is as long as its plain text: 5 bytes of text need 12 + 5 + 16 = 33 bytes.
    QByteArray out(kNonceBytes + plain.size() + kTagBytes, Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    // A nonce must not repeat under one key, so a failing random source ends the call.
    if (RAND_bytes(nonce, kNonceBytes) != 1)
        return std::nullopt;
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    // The order matters: cipher, nonce length, then key and nonce, because the length must be
    // known before the nonce is read. The null output pointer marks the last call's input as
    // associated data, which is authenticated but not stored in the result.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()), nonce) != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &len,
                             reinterpret_cast<const unsigned char *>(aad.constData()), aad.size()) != 1)
        return std::nullopt;
    auto *cipher = nonce + kNonceBytes;
    int total = 0;
    if (EVP_EncryptUpdate(ctx.get(), cipher, &len,
                          reinterpret_cast<const unsigned char *>(plain.constData()), plain.size()) != 1)
        return std::nullopt;
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), cipher + total, &len) != 1)
        return std::nullopt;
    total += len;
    // The tag can be fetched only after the final call; it goes right behind the cipher text.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, cipher + total) != 1)
        return std::nullopt;
    out.truncate(kNonceBytes + total + kTagBytes);
    return out;
}

std::optional<QByteArray> decrypt(const QByteArray &key, const QByteArray &sealed,
                                        const QByteArray &aad)
{
    // Less than 28 bytes cannot hold nonce and tag; exactly 28 is a sealed empty text.
    if (sealed.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    const int cipherLen = sealed.size() - kNonceBytes - kTagBytes;
    const unsigned char *cipher = nonce + kNonceBytes;
    QByteArray tag = sealed.right(kTagBytes);
    QByteArray plain(cipherLen, Qt::Uninitialized);
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    int len = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()), nonce) != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &len,
                             reinterpret_cast<const unsigned char *>(aad.constData()), aad.size()) != 1)
        return std::nullopt;
    int total = 0;
    if (cipherLen > 0) {
        if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &len,
                              cipher, cipherLen) != 1)
            return std::nullopt;
        total = len;
    }
    // Must precede the final call, which does the comparison. Until that succeeds the bytes in
    // plain are unverified and must not leave the function.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1)
        return std::nullopt;
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + total, &len) != 1)
        return std::nullopt; // wrong key or altered text
    plain.truncate(total + len);
    return plain;
}


} // namespace AesGcm
