#pragma once
// The two secrets of the shared configuration row (SM2 private key, SM4 password) are kept
// encrypted in the clinic database, under a key that lives only in each workstation's local
// settings (50018, itself sealed there). A workstation without that key cannot open them;
// the setup dialog hands the key to the other workstations.
//
// Stored form: "ybk1:" + Base64(nonce | cipher text | tag), AES-256-GCM, bound to the column.
// A value without the prefix was stored in the clear by an earlier version: it reads as it is
// and is encrypted at the next save.

#include <QString>
#include <optional>

namespace YBJK_HangMiWen {
bool ShiMiWen(const QString &stored);
// The stored form; makes the workstation's key when it has none. Nothing when no key can be
// made or kept (no local settings store).
std::optional<QString> JiaMi(const QString &column, const QString &plain);
// The plain text; nothing when it cannot be opened (no key, another key, altered).
std::optional<QString> JieMi(const QString &column, const QString &stored);
// The workstation's key as Base64 text (for the setup dialog to copy), and setting it.
QString MiYao();
void SheZhiMiYao(const QString &base64Key);
} // namespace YBJK_HangMiWen
