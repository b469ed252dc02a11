#pragma once
// Records of the platform's detail audit: 3101 (before the event) and 3102 (during the event)
// share one layout, so the 3102 records are the 3101 ones under their own names; 3103 tells the
// platform how the warnings were handled. Each record's members are listed once, in the
// platform's order; the struct, the request writer and the answer reader follow that list.
//
// Field kinds:
//   S   text
//   N   a number (exact decimal), sent as a JSON number
//   D   QDate "yyyy-MM-dd"
//   DT  QDateTime "yyyy-MM-dd HH:mm:ss", always written (an empty one as the zero date-time)

#include "UYBJK_HuNan_ShuJuLeiXing.h"

#include <QList>

#define YBJK_3101IN_PATIENT(S, N, D, DT) S(patn_id) S(patn_name) S(gend) D(brdy) S(poolarea) S(curr_mdtrt_id)

#define YBJK_3101IN_ENCOUNTER(S, N, D, DT)                                                                       \
    S(mdtrt_id) S(medins_id) S(medins_name) S(medins_admdvs) S(medins_type) S(medins_lv) S(wardarea_codg)       \
    S(wardno) S(bedno) DT(adm_date) DT(dscg_date) S(dscg_main_dise_codg) S(dscg_main_dise_name) S(dr_codg)     \
    S(adm_dept_codg) S(adm_dept_name) S(dscg_dept_codg) S(dscg_dept_name) S(med_mdtrt_type) S(med_type)        \
    S(matn_stas) N(medfee_sumamt) N(ownpay_amt) N(selfpay_amt) N(acct_payamt) N(ma_amt) N(hifp_payamt)         \
    N(setl_totlnum) S(insutype) S(reim_flag) S(out_setl_flag)

#define YBJK_3101IN_DIAGNOSE(S, N, D, DT)                                                                        \
    S(dise_id) S(inout_dise_type) S(maindise_flag) S(dias_srt_no) S(dise_codg) S(dise_name) DT(dise_date)

#define YBJK_3101IN_ORDER(S, N, D, DT)                                                                           \
    S(rx_id) S(rxno) S(grpno) S(long_drord_flag) S(hilist_type) S(chrg_type) S(drord_bhvr) S(hilist_code)       \
    S(hilist_name) S(hilist_dosform) S(hilist_lv) N(hilist_pric) N(lv1_hosp_item_pric) N(lv2_hosp_item_pric)   \
    N(lv3_hosp_item_pric) S(hilist_memo) S(hosplist_code) S(hosplist_name) S(hosplist_dosform) N(cnt) N(pric)  \
    N(sumamt) N(ownpay_amt) N(selfpay_amt) S(spec) S(spec_unt) DT(drord_begn_date) DT(drord_stop_date)         \
    S(drord_dept_codg) S(drord_dept_name) S(drord_dr_codg) S(drord_dr_name) S(drord_dr_profttl)                \
    S(curr_drord_flag)

// `vola_amt` is nullable (empty or null reads as 0); every other member is text as it stands.
#define YBJK_3101OUT_RESULT(S, N)                                                                                \
    S(jr_id) S(rule_id) S(rule_name) S(vola_cont) S(patn_id) S(mdtrt_id) N(vola_amt) S(vola_amt_stas)          \
    S(sev_deg) S(vola_evid) S(vola_bhvr_type) S(task_id)

#define YBJK_SH_S(n) QString n;
#define YBJK_SH_N(n) Decimal n;
#define YBJK_SH_D(n) QDate n;
#define YBJK_SH_DT(n) QDateTime n;

struct _Rec_3101In_patient_dtos {
    YBJK_3101IN_PATIENT(YBJK_SH_S, YBJK_SH_N, YBJK_SH_D, YBJK_SH_DT)
};
struct _Rec_3101In_fsi_encounter_dtos {
    YBJK_3101IN_ENCOUNTER(YBJK_SH_S, YBJK_SH_N, YBJK_SH_D, YBJK_SH_DT)
};
struct _Rec_3101IN_fsi_diagnose_dtos_item {
    YBJK_3101IN_DIAGNOSE(YBJK_SH_S, YBJK_SH_N, YBJK_SH_D, YBJK_SH_DT)
};
struct _Rec3101In_fsi_order_dtos_item {
    YBJK_3101IN_ORDER(YBJK_SH_S, YBJK_SH_N, YBJK_SH_D, YBJK_SH_DT)
};
// One rule violation the audit found; `jr_id` is what 3103 answers as `warn_rslt_id`.
struct _Rec3101Out_result {
    YBJK_3101OUT_RESULT(YBJK_SH_S, YBJK_SH_N)
};

#undef YBJK_SH_S
#undef YBJK_SH_N
#undef YBJK_SH_D
#undef YBJK_SH_DT

using _Rec_3102In_patient_dtos = _Rec_3101In_patient_dtos;
using _Rec_3102In_fsi_encounter_dtos = _Rec_3101In_fsi_encounter_dtos;
using _Rec_3102IN_fsi_diagnose_dtos_item = _Rec_3101IN_fsi_diagnose_dtos_item;
using _Rec3102In_fsi_order_dtos_item = _Rec3101In_fsi_order_dtos_item;
using _Rec3102Out_result = _Rec3101Out_result;

// How the institution handled one warning.
struct _Rec3103In_warns_item {
    QString warn_rslt_id, dspo_way, dspo_way_rea;
};
