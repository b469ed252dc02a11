#pragma once
// Writes of the insurance code-matching window that only it makes. Kept in a header of its own
// (and not in UMainDataModule.h) because only that window calls them.

#include "core/UmyUserSecurityData.h"

#include <QList>

class TMyDataModule;

// Marks the matchings of `mlsns` as uploaded to the platform, in one transaction. Called only
// after the platform accepted the upload; items without a matching are passed over. False with
// LastErrorText() on a refusal (the code-matching right) or a database error (the matchings then stay pending and go again next time).
bool SanDaMulu_YiBaoFuMaBiaoJiShangChuan(TMyDataModule &dm, const TmyUserSecurityData &usd, const QList<qint64> &mlsns);
