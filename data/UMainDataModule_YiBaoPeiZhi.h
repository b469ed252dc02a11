#pragma once
// Writes of the insurance interface setup dialog: the shared interface row, the staff and
// department codes, the department's upload mark and the medical types the clinic may settle.
// Kept in a header of its own (and not in UMainDataModule.h) because only that dialog calls
// them. Each checks the right of the setup (10511) itself; columns come from fixed lists here.

#include "core/UmyUserSecurityData.h"

#include <QStringList>
#include <QVariantMap>

class TMyDataModule;

namespace YiBaoPeiZhi {
// The columns of the shared interface row the dialog edits (the two secrets in their stored,
// encrypted form).
const QStringList &JiGouLie();
// The staff and department columns the dialog edits.
const QStringList &RenYuanLie();
const QStringList &KeShiLie();
} // namespace YiBaoPeiZhi

// The first interface row as column -> value (an empty map when there is none).
QVariantMap YiBaoPeiZhi_DuQuJiGou(TMyDataModule &dm);
// Writes the columns of `values` that are in JiGouLie() to the first interface row (it is made
// when the table is empty). False with LastErrorText() on refusal or a database error.
bool YiBaoPeiZhi_BaoCunJiGou(TMyDataModule &dm, const TmyUserSecurityData &usd, const QVariantMap &values);
bool YiBaoPeiZhi_BaoCunRenYuan(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 usersn,
                               const QVariantMap &values);
bool YiBaoPeiZhi_BaoCunKeShi(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 deptsn,
                             const QVariantMap &values);
// Marks the department uploaded (only an open one not yet uploaded) or no longer uploaded.
bool YiBaoPeiZhi_KeShiShangChuanBiaoJi(TMyDataModule &dm, const TmyUserSecurityData &usd, qint64 deptsn,
                                       bool uploaded);
// Opens a medical type; refused with "这个医疗类别 [label] 已经开通,不能重复开通!" when it is open.
bool YiBaoPeiZhi_KaiTongYiLiaoLeiBie(TMyDataModule &dm, const TmyUserSecurityData &usd, const QString &value,
                                     const QString &label);
bool YiBaoPeiZhi_TingZhiYiLiaoLeiBie(TMyDataModule &dm, const TmyUserSecurityData &usd, const QString &value);
