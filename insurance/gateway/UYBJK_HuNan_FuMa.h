#pragma once
// Records of the online catalogue queries (1304, 1312, 1318, 1319) and of the institution's
// code matchings as the platform keeps them (1317). Each record's members are listed once, in
// the platform's order, in a field list below; the struct, the request writer and the answer
// reader all follow that list, so the order on the wire cannot drift from the record.
//
// Field kinds of the request records:
//   T   text                      I   integer
//   DE  QDate "yyyy-MM-dd", an empty date sent as ""
//   DA  QDate "yyyy-MM-dd", always written (an empty date as 1899-12-30)
//   TE  QDateTime "yyyy-MM-dd HH:mm:ss", an empty one sent as ""
//   TA  QDateTime "yyyy-MM-dd HH:mm:ss", always written (an empty one as 1899-12-30 00:00:00)
//   TDE QDateTime sent as its date "yyyy-MM-dd", an empty one as ""
// Field kinds of the answer rows (every member must be present):
//   T   text as it stands (a JSON null reads as "null")
//   ND  QDate, nullable: empty or NULL gives no date, else the first 10 characters
//   SD  QDate from the first 10 characters; shorter gives no date, a date that does not read
//       fails the answer
//   SI  integer, strict: anything else fails the answer
//   NDT QDateTime, nullable: exactly "yyyy-MM-dd HH:mm:ss", anything else gives no time
//   F   a number (exact decimal); anything else fails the answer

#include "UYBJK_HuNan_ShuJuLeiXing.h"

#include <QList>

#define YBJK_1304IN(T, I, DE, DA, TE, TA, TDE)                                                                   \
    T(med_list_codg) T(genname_codg) T(drug_genname) T(drug_prodname) T(tcmherb_name) T(cpnd_flag) T(vali_flag) \
    T(rid) T(ver) TE(opt_begn_time) TE(opt_end_time) TA(updt_time) I(page_num) I(page_size)

#define YBJK_1312IN(T, I, DE, DA, TE, TA, TDE)                                                                   \
    DE(query_date) T(hilist_code) T(insu_admdvs) TE(begndate) T(hilist_name) T(wubi) T(pinyin)                  \
    T(med_chrgitm_type) T(chrgitm_lv) T(lmt_used_flag) T(list_type) T(med_use_flag) T(matn_used_flag)          \
    T(hilist_use_type) T(lmt_cpnd_type) T(vali_flag) TA(updt_time) I(page_num) I(page_size)

#define YBJK_1317IN(T, I, DE, DA, TE, TA, TDE)                                                                   \
    DA(query_date) T(fixmedins_code) T(medins_list_codg) T(medins_list_name) T(insu_admdvs) T(list_type)        \
    T(med_list_codg) DE(begndate) T(vali_flag) DA(updt_time) I(page_num) I(page_size)

#define YBJK_1318IN(T, I, DE, DA, TE, TA, TDE)                                                                   \
    DE(query_date) T(hilist_code) T(hilist_lmtpric_type) T(overlmt_dspo_way) T(insu_admdvs) TDE(begndate)       \
    TDE(enddate) T(vali_flag) T(rid) T(tabname) T(poolarea_no) DA(updt_time) I(page_num) I(page_size)

#define YBJK_1319IN(T, I, DE, DA, TE, TA, TDE)                                                                   \
    DE(query_date) T(hilist_code) T(selfpay_prop_psn_type) T(selfpay_prop_type) T(insu_admdvs) TDE(begndate)    \
    TDE(enddate) T(vali_flag) T(rid) T(tabname) T(poolarea_no) DA(updt_time) I(page_num) I(page_size)

#define YBJK_1304OUT(T, ND, SD, SI, NDT, F)                                                                      \
    T(med_list_codg) T(drug_prodname) T(genname_codg) T(drug_genname) T(ethdrug_type) T(chemname) T(alis)       \
    T(eng_name) T(dosform) T(each_dos) T(used_frqu) T(nat_drug_no) T(used_mtd) T(ing) T(chrt) T(defs) T(tabo)  \
    T(mnan) T(stog) T(drug_spec) T(prcunt_type) T(otc_flag) T(pacmatl) T(pacspec) T(min_useunt) T(min_salunt) \
    T(manl) T(rute) ND(begndate) ND(enddate) T(pham_type) T(memo) T(pac_cnt) T(min_unt) SI(min_pac_cnt)        \
    T(min_pacunt) T(min_prepunt) T(drug_expy) T(efcc_atd) T(min_prcunt) T(wubi) T(pinyin) T(vali_flag) T(rid) \
    SD(crte_time) SD(updt_time) T(crter_id) T(crter_name) T(crte_optins_no) T(opter_id) T(opter_name)         \
    SD(opt_time) T(optins_no) T(ver)

#define YBJK_1312OUT(T, ND, SD, SI, NDT, F)                                                                      \
    T(hilist_code) T(hilist_name) T(insu_admdvs) SD(begndate) ND(enddate) T(med_chrgitm_type) T(chrgitm_lv)     \
    T(lmt_used_flag) T(list_type) T(med_use_flag) T(matn_used_flag) T(hilist_use_type) T(lmt_cpnd_type)        \
    T(wubi) T(pinyin) T(memo) T(vali_flag) T(rid) SD(updt_time) T(crter_id) T(crter_name) SD(crte_time)        \
    T(crte_optins_no) T(opter_id) T(opter_name) ND(opt_time) T(optins_no) T(poolarea_no)

#define YBJK_1317OUT(T, ND, SD, SI, NDT, F)                                                                      \
    T(fixmedins_code) T(medins_list_codg) T(medins_list_name) T(insu_admdvs) T(list_type) T(med_list_codg)      \
    NDT(begndate) NDT(enddate) T(aprvno) T(dosform) T(exct_cont) T(item_cont) T(prcunt) T(spec) T(pacspec)     \
    T(memo) T(vali_flag) T(rid) NDT(updt_time) T(crter_id) T(crter_name) NDT(crte_time) T(crte_optins_no)      \
    T(opter_id) T(opter_name) NDT(opt_time) T(optins_no) T(poolarea_no)

#define YBJK_1318OUT(T, ND, SD, SI, NDT, F)                                                                      \
    T(hilist_code) T(hilist_lmtpric_type) T(overlmt_dspo_way) T(insu_admdvs) SD(begndate) SD(enddate)           \
    F(hilist_pric_uplmt_amt) T(vali_flag) T(rid) SD(updt_time) T(crter_id) T(crter_name) SD(crte_time)         \
    T(crte_optins_no) T(opter_id) T(opter_name) SD(opt_time) T(optins_no) T(tabname) T(poolarea_no)

#define YBJK_1319OUT(T, ND, SD, SI, NDT, F)                                                                      \
    T(hilist_code) T(selfpay_prop_psn_type) T(selfpay_prop_type) T(insu_admdvs) SD(begndate) SD(enddate)        \
    F(selfpay_prop) T(vali_flag) T(rid) SD(updt_time) T(crter_id) T(crter_name) SD(crte_time)                  \
    T(crte_optins_no) T(opter_id) T(opter_name) SD(opt_time) T(optins_no) T(tabname) T(poolarea_no)

#define YBJK_FM_STR(n) QString n;
#define YBJK_FM_INT(n) int n = 0;
#define YBJK_FM_DATE(n) QDate n;
#define YBJK_FM_DT(n) QDateTime n;
#define YBJK_FM_DEC(n) Decimal n;
#define YBJK_FM_IN_STRUCT(name, list)                                                                             \
    struct name {                                                                                                 \
        list(YBJK_FM_STR, YBJK_FM_INT, YBJK_FM_DATE, YBJK_FM_DATE, YBJK_FM_DT, YBJK_FM_DT, YBJK_FM_DT)            \
    };
#define YBJK_FM_OUT_STRUCT(name, list)                                                                            \
    struct name {                                                                                                 \
        list(YBJK_FM_STR, YBJK_FM_DATE, YBJK_FM_DATE, YBJK_FM_INT, YBJK_FM_DT, YBJK_FM_DEC)                       \
    };

YBJK_FM_IN_STRUCT(_Rec_1304In, YBJK_1304IN)
YBJK_FM_IN_STRUCT(_Rec_1312In, YBJK_1312IN)
YBJK_FM_IN_STRUCT(_Rec_1317In, YBJK_1317IN)
YBJK_FM_IN_STRUCT(_Rec_1318In, YBJK_1318IN)
YBJK_FM_IN_STRUCT(_Rec_1319In, YBJK_1319IN)
YBJK_FM_OUT_STRUCT(_Rec_1304Out_listitem, YBJK_1304OUT)
YBJK_FM_OUT_STRUCT(_Rec_1312Out_listitem, YBJK_1312OUT)
YBJK_FM_OUT_STRUCT(_Rec_1317Out_item, YBJK_1317OUT)
YBJK_FM_OUT_STRUCT(_Rec_1318Out_listitem, YBJK_1318OUT)
YBJK_FM_OUT_STRUCT(_Rec_1319Out_listitem, YBJK_1319OUT)

#undef YBJK_FM_IN_STRUCT
#undef YBJK_FM_OUT_STRUCT
#undef YBJK_FM_STR
#undef YBJK_FM_INT
#undef YBJK_FM_DATE
#undef YBJK_FM_DT
#undef YBJK_FM_DEC
