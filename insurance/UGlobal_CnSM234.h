#pragma once
// SM2 signatures (GB/T 32918, SM3 digest over the signer's id and the message) on OpenSSL.
// Keys are hexadecimal text: the private key as 64 digits, the public key as the uncompressed
// point, with or without its leading "04" (130 or 128 digits).
// A signature is written as the Base64 text of the 64-byte r || s (each 32 bytes, big-endian),
// the plain form of GM/T 0009.

#include <QByteArray>
#include <QString>

// The signer's id used when none is configured (GM/T 0009's default).
inline constexpr const char *SM2_DefaultUserId = "1234567812345678";

// Signs `message`; false (and `signature` empty) when a key is unusable or the pair does not
// match. `error` tells why.
bool SM2_QianMing(const QString &userid, const QByteArray &message, const QString &privatekey_hex,
                  const QString &publickey_hex, QString &signature, QString *error = nullptr);
// Whether the signature (in the text form above) of `message` verifies under the public key.
bool SM2_YanQian(const QString &userid, const QByteArray &message, const QString &publickey_hex,
                 const QString &signature);
// Whether the public key belongs to the private key.
bool SM2_KeysMatched(const QString &privatekey_hex, const QString &publickey_hex);
// A new key pair, for tests and the setup dialog.
bool SM2_ShengChengMiYaoDui(QString &privatekey_hex, QString &publickey_hex);
