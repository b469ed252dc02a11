#pragma once
// Records of the two trace-code enquiries: the codes the platform holds for goods the clinic
// received (3512) and for goods it sold (3513). Each record's members are listed once, in the
// platform's order; the struct, the request writer and the answer reader follow that list.
//
// Request field kinds: T text as it stands; D QDate "yyyy-MM-dd", always written (an empty date
// as 1899-12-30).
// Answer field kinds (every member must be present): T text as it stands; NDT QDateTime,
// nullable: exactly "yyyy-MM-dd HH:mm:ss", anything else (empty, NULL, a bare date) gives none.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#define YBJK_3512IN(T, D)                                                                                          \
    T(fixmedins_code) T(medins_list_codg) T(fixmedins_bchno) D(begndate) D(enddate) T(med_list_codg)            \
    T(drug_trac_codg)

#define YBJK_3513IN(T, D)                                                                                          \
    T(fixmedins_code) T(medins_list_codg) T(fixmedins_bchno) D(begndate) D(enddate) T(med_list_codg) T(mdtrt_id) \
    T(psn_no) T(psn_cert_type) T(certno) T(psn_name) T(drug_trac_codg)

#define YBJK_3512OUT(T, NDT)                                                                                       \
    T(fixmedinsCode) T(medinsListCodg) T(fixmedinsBchno) T(medListCodg) T(medinsListName) T(drugTracCodg)       \
    T(valiFlag) T(opterId) T(crterName) T(crterId) T(optinsNo)

#define YBJK_3513OUT(T, NDT)                                                                                       \
    T(fixmedinsCode) T(medListCodg) T(medinsListCodg) T(medinsListName) T(fixmedinsBchno) T(mdtrtId)            \
    T(mdtrtSetlType) T(bkkpSn) T(drugTracCodg) T(psnNo) T(psnCertType) T(certno) T(psnName) T(memo) T(trdnFlag) \
    NDT(updtTime) T(opterName) T(rid) NDT(crteTime) NDT(optTime) T(opterId) T(crterName) T(crterId) T(optinsNo)

#define YBJK_ZSM_T(n) QString n;
#define YBJK_ZSM_D(n) QDate n;
#define YBJK_ZSM_DT(n) QDateTime n;
struct _Rec_3512_In {
    YBJK_3512IN(YBJK_ZSM_T, YBJK_ZSM_D)
};
struct _Rec_3513_In {
    YBJK_3513IN(YBJK_ZSM_T, YBJK_ZSM_D)
};
struct _Rec_3512_Out {
    YBJK_3512OUT(YBJK_ZSM_T, YBJK_ZSM_DT)
};
struct _Rec_3513_Out {
    YBJK_3513OUT(YBJK_ZSM_T, YBJK_ZSM_DT)
};
#undef YBJK_ZSM_T
#undef YBJK_ZSM_D
#undef YBJK_ZSM_DT
