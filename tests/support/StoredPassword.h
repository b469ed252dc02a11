#pragma once
// The stored form of a test password, hashed once per text for the whole test program:
// a full-strength hash takes about half a second, and tests add many operators. The hash is
// the one the program itself makes; nothing about it is weakened.

#include "core/UmyUserSecurityData.h"

#include <QHash>
#include <QString>

namespace testsupport {

inline QString StoredPassword(const QString &plain)
{
    static QHash<QString, QString> made;
    auto it = made.find(plain);
    if (it == made.end())
        it = made.insert(plain, TmyUserSecurityData::MiMa_BianMa(plain));
    return *it;
}

} // namespace testsupport
