#pragma once
// The local side of reversing (2601) or cancelling (2208) a recorded settlement, as data-module
// operations. Each marks the settlement and turns its charge bill into a cash bill paid in full
// by the patient, in one transaction: the mark is guarded (the row must still stand), so a
// second workstation acting on the same settlement changes nothing and is told so, and a
// failure anywhere leaves the row and the bill as they were.

#include "data/UMainDataModule.h"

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
