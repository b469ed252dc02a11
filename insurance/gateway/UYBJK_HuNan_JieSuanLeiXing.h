#pragma once
// Records of the outpatient settlement messages: registration (2201) to settlement (2207),
// their undoing (2202, 2205, 2208), the reversal (2601) and the settlement's fee details
// (5204), and the settlement queries (5202, 5203, 100001). Field names are the platform's members; amounts are exact decimals, a null
// QDateTime/QDate is "no date".

#include "UYBJK_HuNan_ShuJuLeiXing.h"

struct _Rec_2201In {
    QString psn_no, insutype;
    QDateTime begntime;
    QString mdtrt_cert_type, mdtrt_cert_no, ipt_otp_no, atddr_no, dr_name, dept_code, dept_name, caty, exp_content;
};

struct _Rec_2201Out {
    QString mdtrt_id, psn_no, ipt_otp_no, exp_content;
};

struct _Rec_2202In {
    QString mdtrt_id, psn_no, ipt_otp_no, exp_content;
};

struct _Rec_2203In {
    QString mdtrt_id, psn_no, med_type;
    QDateTime begntime;
    QString main_cond_dscr, dise_codg, dise_name, birctrl_type;
    QDate birctrl_matn_date; // null: sent as ""
    QString exp_content;
};

struct _Rec_2203In_diseinfo {
    QString diag_type;
    int diag_srt_no = 0;
    QString diag_code, diag_name, diag_dept, dise_dor_no, dise_dor_name;
    QDateTime diag_time;
    QString vali_flag;
};

// One fee line of 2204.
struct _Rec_2204In_listitem {
    QString feedetl_sn, mdtrt_id, psn_no, chrg_bchno, dise_codg, rxno, rx_circ_flag;
    QDateTime fee_ocur_time;
    QString med_list_codg, medins_list_codg;
    Decimal det_item_fee_sumamt;
    int cnt = 0;
    Decimal pric;
    QString sin_dos_dscr, used_frqu_dscr;
    int prd_days = 0;
    QString medc_way_dscr, bilg_dept_codg, bilg_dept_name, bilg_dr_codg, bilg_dr_name, acord_dept_codg,
        acord_dept_name, orders_dr_code, orders_dr_name, hosp_appr_flag, tcmdrug_used_way, etip_flag, etip_hosp_code,
        dscg_tkdrug_flag, matn_fee_flag, comb_no, exp_content;
};

struct _Rec_2205In {
    QString mdtrt_id, chrg_bchno, psn_no, exp_content;
};

struct _Rec_2206_In {
    QString psn_no, mdtrt_cert_type, mdtrt_cert_no, med_type;
    Decimal medfee_sumamt; // sent rounded to cents
    QString psn_setlway, mdtrt_id, chrg_bchno, acct_used_flag, insutype, exp_content, pub_hosp_rfom_flag;
};

struct _Rec_2207_In {
    QString psn_no, mdtrt_cert_type, mdtrt_cert_no, med_type;
    Decimal medfee_sumamt; // sent rounded to cents
    QString psn_setlway, mdtrt_id, chrg_bchno, insutype, acct_used_flag, invono;
    Decimal fulamt_ownpay_amt, overlmt_selfpay, preselfpay_amt, inscp_scp_amt;
    QString exp_content, pub_hosp_rfom_flag;
    int minpacunt_drug_trac_cnt = -1; // negative: not given (sent as null)
    int mcs_trac_cnt = -1;
};

struct _Rec_2208_In {
    QString setl_id, mdtrt_id, psn_no, exp_content;
};

// The result of a pre-settlement (2206); a settlement (2207) adds its setl_id.
struct _Rec_2206_Out {
    QString mdtrt_id, psn_no, psn_name, psn_cert_type, certno, gend, naty;
    QDate brdy;
    Decimal age;
    QString insutype, psn_type, cvlserv_flag;
    QDateTime setl_time;
    QString mdtrt_cert_type, med_type;
    Decimal medfee_sumamt, fulamt_ownpay_amt, overlmt_selfpay, preselfpay_amt, inscp_scp_amt, act_pay_dedc, hifp_pay,
        pool_prop_selfpay, cvlserv_pay, hifes_pay, hifmi_pay, hifob_pay, maf_pay, oth_pay, fund_pay_sumamt,
        psn_part_amt, acct_pay, psn_cash_pay, hosp_part_amt, balc, acct_mulaid_pay;
    QString medins_setl_id, clr_optins, clr_way, clr_type;
    Decimal hifdm_pay;
    QString exp_content;
};

struct _Rec_2207_Out : _Rec_2206_Out {
    QString setl_id;
};

struct _Rec_2208_Out {
    QString mdtrt_id, setl_id, clr_optins;
    QDateTime setl_time;
    Decimal medfee_sumamt, fulamt_ownpay_amt, overlmt_selfpay, preselfpay_amt, inscp_scp_amt, act_pay_dedc, hifp_pay,
        pool_prop_selfpay, cvlserv_pay, hifes_pay, hifmi_pay, hifob_pay, maf_pay, oth_pay, fund_pay_sumamt,
        psn_part_amt, acct_pay, balc, acct_mulaid_pay, hosp_part_amt;
    QString medins_setl_id;
    Decimal psn_cash_pay, hifdm_pay;
};

// One fund payment line of 2206, 2207 and 2208.
struct _Rec_2206_Out_setldetail {
    QString fund_pay_type;
    Decimal inscp_scp_amt, crt_payb_lmt_amt, fund_payamt;
    QString fund_pay_type_name, setl_proc_info;
};
using _Rec_2207_Out_setldetail = _Rec_2206_Out_setldetail;
using _Rec_2208_Out_setldetail = _Rec_2206_Out_setldetail;

// One fee detail line of a settlement as the platform holds it (5204).
struct _Rec5204Out_item {
    QString mdtrt_id, setl_id, feedetl_sn, rx_drord_no, med_type;
    QDateTime fee_ocur_time;
    Decimal cnt, pric;
    QString sin_dos_dscr, used_frqu_dscr;
    Decimal prd_days;
    QString medc_way_dscr;
    Decimal det_item_fee_sumamt, pric_uplmt_amt, selfpay_prop, fulamt_ownpay_amt, overlmt_amt, preselfpay_amt,
        inscp_scp_amt;
    QString chrgitm_lv, hilist_code, hilist_name, list_type, med_list_codg, medins_list_codg, medins_list_name,
        med_chrgitm_type, prodname, spec, dosform_name, bilg_dept_codg, bilg_dept_name, bilg_dr_codg, bilg_dr_name,
        acord_dept_codg, acord_dept_name, orders_dr_code, orders_dr_name, lmt_used_flag, hosp_prep_flag,
        hosp_appr_flag, tcmdrug_used_way, prodplac_type, bas_medn_flag, hi_nego_drug_flag, chld_medc_flag, etip_flag,
        etip_hosp_code, dscg_tkdrug_flag, list_sp_item_flag, matn_fee_flag, drt_reim_flag, memo, opter_id,
        opter_name;
    QDateTime opt_time;
};

// One diagnosis of a visit as the platform holds it (5202).
struct _Rec_5202_Out_diseinfo_item {
    QString diag_info_id, mdtrt_id, psn_no, inout_diag_type, diag_type, maindiag_flag, diag_srt_no, diag_code,
        diag_name, adm_cond, diag_dept, dise_dor_no, dise_dor_name;
    QDateTime diag_time;
    QString opter_id, opter_name;
    QDateTime opt_time;
};

// One settlement as the platform holds it (5203).
struct _Rec_5203_Out_setlinfo {
    QString setl_id, mdtrt_id, psn_no, psn_name, psn_cert_type, certno, gend, naty;
    QDate brdy;
    Decimal age;
    QString insutype, psn_type, cvlserv_flag, flxempe_flag, nwb_flag, insu_optins, emp_name, pay_loc;
    QString fixmedins_code, fixmedins_name, hosp_lv, fixmedins_poolarea, lmtpric_hosp_lv, dedc_hosp_lv;
    QDate begndate, enddate;
    QDateTime setl_time;
    QString mdtrt_cert_type, med_type, clr_type, clr_way, clr_optins;
    Decimal medfee_sumamt, fulamt_ownpay_amt, overlmt_selfpay, preselfpay_amt, inscp_scp_amt, act_pay_dedc, hifp_pay,
        pool_prop_selfpay, cvlserv_pay, hifes_pay, hifmi_pay, hifob_pay, maf_pay, oth_pay, fund_pay_sumamt, psn_pay,
        acct_pay, cash_payamt, balc, acct_mulaid_pay;
    QString medins_setl_id, refd_setl_flag, year, dise_codg, dise_name, invono, opter_id, opter_name;
    QDateTime opt_time;
};

// One provincial policy item applied to a settlement (100001).
struct _Rec_100001Out_item {
    QString setlId, mdtrtId, psnNo, polItemCode, polItemName;
    Decimal selfPayAmt;
    QString selfPayProp;
    Decimal fundPayAmt;
    QString fundPayProp;
    Decimal polItemPaySum;
};

// What a settlement (2207) is sent with and recorded with: the bill, the operator, the
// pre-settled total and the choices of the pre-settlement.
struct TMenZhenJieSuanCanShu {
    qint64 shoufeidanjuhao = -1;
    qint64 usersn = 0;
    qint64 bingrensn = 0;
    Decimal zje; // the pre-settled total, as the platform answered it
    QString psn_no, insuplc_admdvs, mdtrt_cert_type, mdtrt_cert_no;
    QString xianzhong, yiliaoleibie, mantebingbianma, mantebingmingcheng; // insutype, med_type, chronic disease
    QString gerenjiesuanfangshi, gerenzhanghushiyongbiaozhi, yiyuanshenpibiaozhi; // psn_setlway, acct_used_flag, hosp_appr_flag
    QString mdtrt_id, ipt_otp_no; // the visit opened by the pre-settlement
    QString xm, xb;               // the bill's patient
    QString exp_content;          // the visit-extension text
    QString emp_name;             // the employer shown for the insurance type
};
