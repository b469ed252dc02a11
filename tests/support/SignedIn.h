#pragma once
// Operators as the data operations receive them: under rights control with exactly the rights
// granted, or with rights control off (everyone may do everything).

#include "core/URightsCatalogue.h"
#include "core/UmyUserSecurityData.h"

#include <algorithm>
#include <initializer_list>

namespace testsupport {

// An operator who may do everything: rights control off (a fresh operator has it on, with no
// right, until the rules are read).
inline TmyUserSecurityData withEveryRight()
{
    TmyUserSecurityData usd;
    usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false;
    return usd;
}

// Operator `sn` with rights control off.
inline TmyUserSecurityData signedIn(qint64 sn)
{
    TmyUserSecurityData usd = withEveryRight();
    usd.UserSN = sn;
    return usd;
}

// Operator `sn` under rights control: every right of the catalogue listed, only `granted` given.
inline TmyUserSecurityData signedInWithRights(qint64 sn, std::initializer_list<int> granted)
{
    TmyUserSecurityData usd = signedIn(sn);
    usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
    for (const TQuanXianMuLuXiang &r : QuanXianMuLu())
        usd.AppendRightItem(r.QUANXIANSN, {r.QUANXIANSN, r.QUANXIANMINGCHENG,
                                           std::find(granted.begin(), granted.end(), r.QUANXIANSN) != granted.end()});
    return usd;
}

} // namespace testsupport
