#pragma once
// AES-256-GCM sealing of small secrets: out = nonce (12) | cipher text | tag (16). The
// associated data binds a sealed value to its place (a setting key, a column), so a value
// copied elsewhere does not open.

#include <QByteArray>
#include <optional>

namespace AesGcm {
constexpr int KeyBytes = 32;
constexpr int NonceBytes = 12;
constexpr int TagBytes = 16;

// Nothing on a failure of the crypto library.
std::optional<QByteArray> encrypt(const QByteArray &key, const QByteArray &plain, const QByteArray &aad);
// Nothing when the key is wrong or the text was altered.
std::optional<QByteArray> decrypt(const QByteArray &key, const QByteArray &sealed, const QByteArray &aad);
} // namespace AesGcm
