#pragma once
// Reversing (2601) or cancelling (2208) a recorded settlement: the local side as data-module
// operations, and the cancellation's whole exchange with the platform. Each local side marks
// the settlement and turns its charge bill into a cash bill paid in full by the patient, in one
// transaction: the mark is guarded (the row must still stand), so a second workstation acting
// on the same settlement changes nothing and is told so, and a failure anywhere leaves the row
// and the bill as they were.

#include "core/UmyUserSecurityData.h"

class THuNanYB;
class TMyDataModule;

enum class TJieSuanDanZhuangTai { BuCunZai, ZhengChang, YiChongZheng, YiCheXiao };

// The state of settlement `setl_id` as stored now.
TJieSuanDanZhuangTai YiBaoJieSuanDan_ZhuangTai(TMyDataModule &dm, const QString &setl_id);

// Why the settlement may not be reversed (or cancelled) now; empty when it may. Read before any
// platform call, from the database rather than from a grid that may be stale.
QString YiBaoJieSuanDan_ChongZhengJuJue(TMyDataModule &dm, const QString &setl_id);
QString YiBaoJieSuanDan_CheXiaoJuJue(TMyDataModule &dm, const QString &setl_id);

// After the platform accepted the reversal: marks the standing settlement reversed by `usd`
// at the server's time and resets its bill. False with `error` when it no longer stands, `usd`
// lacks the reversal right or the database failed; nothing changed then.
bool YiBaoJieSuanDan_ChongZheng(TMyDataModule &dm, const TmyUserSecurityData &usd, const QString &setl_id,
                                QString &error);

// After the platform accepted the cancellation: marks the standing settlement cancelled with
// the cancellation's id `chexiao_setl_id` (from the platform's answer; it reaches the database
// only as a bound value) and resets its bill. False with `error` as above.
bool YiBaoJieSuanDan_CheXiao(TMyDataModule &dm, const TmyUserSecurityData &usd, const QString &setl_id,
                             const QString &chexiao_setl_id, QString &error);

// The whole cancellation (2208) of standing settlement `setl_id` by `usd` (who needs the
// reversal right), guarded like the
// settlement itself: a pending row is committed before the 2208 leaves and deleted with the
// recording. When the answer is lost the platform is asked (5203) whether the settlement is
// cancelled: if so the cancellation is recorded (without the cancellation's own id, which only
// the lost answer carried), if not nothing changed; if it cannot tell, the row stays and the
// next attempt asks first. True when the cancellation stands at the platform and here (the
// bill reset once); false with `error` to show otherwise.
bool YiBaoJieSuanDan_CheXiaoJieSuan(THuNanYB &yb, TMyDataModule &dm, const TmyUserSecurityData &usd,
                                    const QString &setl_id, QString &error);
