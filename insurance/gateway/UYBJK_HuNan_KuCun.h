#pragma once
// Records of the inventory reports (3501 stock, 3502 stock change, 3503 purchase, 3504
// purchase return, 3505 sale, 3506 sale return) and the withdrawal 3507. Each record's members
// are listed once, in the platform's order, in a field list below; the struct and the request
// writer both follow that list, so the order on the wire cannot drift from the record.
//
// Field kinds:
//   T   text, sent as it stands (an empty one as "")
//   D   QDate "yyyy-MM-dd", always written (an empty date as 1899-12-30)
//   DT  QDateTime "yyyy-MM-dd HH:mm:ss", always written (an empty one as 1899-12-30 00:00:00)
//   N   exact decimal, sent as a JSON number
// 3501, 3502 and 3505 also carry the trace codes of the line as "drugtracinfo" (see
// THuNanYB::JSON_3501_InputMakeString).

#include "UYBJK_HuNan_ShuJuLeiXing.h"

#include <QStringList>

// The code sent in "drugtracinfo" when a line has no trace code at all.
inline constexpr const char *YBJK_ZHUISUMA_KONG = "MTSY_99999";

#define YBJK_3501IN(T, D, DT, N)                                                                                 \
    T(med_list_codg) T(fixmedins_hilist_id) T(fixmedins_hilist_name) T(rx_flag) DT(invdate) N(inv_cnt)          \
    T(manu_lotnum) T(fixmedins_bchno) D(manu_date) D(expy_end) T(memo)

#define YBJK_3502IN(T, D, DT, N)                                                                                 \
    T(med_list_codg) T(inv_chg_type) T(fixmedins_hilist_id) T(fixmedins_hilist_name) T(fixmedins_bchno)         \
    N(pric) N(cnt) T(rx_flag) DT(inv_chg_time) T(inv_chg_opter_name) T(memo) T(trdn_flag)

#define YBJK_3503IN(T, D, DT, N)                                                                                 \
    T(med_list_codg) T(fixmedins_hilist_id) T(fixmedins_hilist_name) T(dynt_no) T(fixmedins_bchno)              \
    T(spler_name) T(spler_pmtno) T(manu_lotnum) T(prodentp_name) T(aprvno) D(manu_date) D(expy_end)             \
    N(finl_trns_pric) N(purc_retn_cnt) T(purc_invo_codg) T(purc_invo_no) T(rx_flag) DT(purc_retn_stoin_time)    \
    T(purc_retn_opter_name) T(prod_geay_flag) T(memo)

#define YBJK_3504IN(T, D, DT, N)                                                                                 \
    T(med_list_codg) T(fixmedins_hilist_id) T(fixmedins_hilist_name) T(fixmedins_bchno) T(spler_name)           \
    T(spler_pmtno) DT(manu_date) DT(expy_end) N(finl_trns_pric) N(purc_retn_cnt) T(purc_invo_codg)              \
    T(purc_invo_no) T(rx_flag) DT(purc_retn_stoin_time) T(purc_retn_opter_name) T(memo) T(medins_prod_purc_no)

#define YBJK_3505IN(T, D, DT, N)                                                                                 \
    T(med_list_codg) T(fixmedins_hilist_id) T(fixmedins_hilist_name) T(fixmedins_bchno) T(prsc_dr_cert_type)    \
    T(prsc_dr_certno) T(prsc_dr_name) T(phar_cert_type) T(phar_certno) T(phar_name) T(phar_prac_cert_no)        \
    T(hi_feesetl_type) T(setl_id) T(mdtrt_sn) T(psn_no) T(psn_cert_type) T(certno) T(psn_name) T(manu_lotnum)   \
    DT(manu_date) DT(expy_end) T(rx_flag) T(trdn_flag) N(finl_trns_pric) T(rxno) T(rx_circ_flag)                \
    T(rtal_docno) T(stoout_no) T(bchno) T(drug_prod_barc) T(shelf_posi) N(sel_retn_cnt) DT(sel_retn_time)       \
    T(sel_retn_opter_name) T(memo) T(MDTRT_SETL_TYPE)

#define YBJK_3506IN(T, D, DT, N)                                                                                 \
    T(med_list_codg) T(fixmedins_hilist_id) T(fixmedins_hilist_name) T(fixmedins_bchno) T(setl_id) T(psn_no)    \
    T(psn_cert_type) T(certno) T(psn_name) T(manu_lotnum) DT(manu_date) DT(expy_end) T(rx_flag) T(trdn_flag)    \
    N(finl_trns_pric) N(sel_retn_cnt) DT(sel_retn_time) T(sel_retn_opter_name) T(memo) T(medins_prod_sel_no)    \
    T(_no)

#define YBJK_KC_STR(n) QString n;
#define YBJK_KC_DATE(n) QDate n;
#define YBJK_KC_DT(n) QDateTime n;
#define YBJK_KC_DEC(n) Decimal n;
#define YBJK_KC_STRUCT(name, list)                                                                                \
    struct name {                                                                                                 \
        list(YBJK_KC_STR, YBJK_KC_DATE, YBJK_KC_DT, YBJK_KC_DEC)                                                  \
    };

YBJK_KC_STRUCT(_Rec_3501_In, YBJK_3501IN)
YBJK_KC_STRUCT(_Rec_3502_In, YBJK_3502IN)
YBJK_KC_STRUCT(_Rec_3503_In, YBJK_3503IN)
YBJK_KC_STRUCT(_Rec_3504_In, YBJK_3504IN)
YBJK_KC_STRUCT(_Rec_3505_In, YBJK_3505IN)
YBJK_KC_STRUCT(_Rec_3506_In, YBJK_3506IN)

#undef YBJK_KC_STRUCT
#undef YBJK_KC_STR
#undef YBJK_KC_DATE
#undef YBJK_KC_DT
#undef YBJK_KC_DEC
