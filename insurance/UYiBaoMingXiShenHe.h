#pragma once
// The detail audit of one charge bill before its settlement: the audit request built from the
// bill, its lines and the last pre-settlement, sent as 3101 (before the event) or 3102 (during
// the event); every rule violation of the answer turned into readable text, and the platform
// told (3103) that the warnings were seen. Advisory: the settlement does not look at it.

#include "insurance/gateway/UYBJK_HuNan.h"
#include "insurance/gateway/UYBJK_HuNan_ShenHe.h"

class TYiBaoMingXiShenHe {
public:
    // The request records of the bill. False with the refusal when the bill or its lines are
    // missing. Database errors propagate.
    struct QingQiu {
        _Rec_3101In_patient_dtos patient;
        _Rec_3101In_fsi_encounter_dtos encounter;
        QList<_Rec_3101IN_fsi_diagnose_dtos_item> diagnoses;
        QList<_Rec3101In_fsi_order_dtos_item> orders;
    };
    static bool GouZaoQingQiu(THuNanYB &yb, qint64 shoufeidanjuhao, const _Rec_2206_Out &pre,
                              const QString &poolarea, QingQiu &q, QString &text);

    // One audit run (`infno` "3101" or "3102"). True when the platform reported no violation
    // (text empty); false with the reason or the violation list otherwise. Database errors
    // while reading the bill propagate.
    static bool ShenHe(THuNanYB &yb, const QString &infno, qint64 shoufeidanjuhao, const _Rec_2206_Out &pre,
                       const QString &poolarea, QString &text);

    // The readable text of the violations (trimmed; empty when there are none).
    static QString WeiGuiWenBen(const QString &infno, const QList<_Rec3101Out_result> &list);
};
