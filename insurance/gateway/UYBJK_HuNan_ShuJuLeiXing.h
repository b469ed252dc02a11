#pragma once
// Records of the insurance platform's messages. Plain values; each field is named after the
// platform's JSON member as it travels on the wire. An empty string stands for an absent
// value, a null QDateTime/QDate for "no date", amounts are exact decimals.

#include "core/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// The common answer head.
struct _Rec_Output_Head {
    int infcode = 0;       // 0 = the platform accepted the request
    QString inf_refmsgid;  // the platform's reference message id
    QDateTime refmsg_time; // the platform's receive time
    QDateTime respond_time;
    QString err_msg;
};

// Result of a file upload (9101).
struct _Rec_9101Out {
    QString file_qury_no;
    QString filename;
    QString fixmedins_code; // not filled by the parser
    QString dld_endtime;
};

// One designated institution (1201).
struct _Rec_1201_Out_item {
    QString fixmedins_code;
    QString fixmedins_name;
    QString uscc;
    QString fixmedins_type;
    QString hosp_lv;
};

// One department as registered with the platform (5101).
struct _Rec_5101_Out_item {
    QString hosp_dept_codg;
    QString hosp_dept_name;
    QDateTime begntime;
    QDateTime endtime;
    QString itro;
    QString dept_resper_name;
    QString dept_resper_tel;
    QString dept_med_serv_scp;
    QString caty;
    QDateTime dept_estbdat;
    int aprv_bed_cnt = 0;
    int hi_crtf_bed_cnt = 0;
    QString poolarea_no;
    int dr_psncnt = 0;
    int phar_psncnt = 0;
    int nurs_psncnt = 0;
    int tecn_psncnt = 0;
    QString memo;
};

// One practitioner registered for the clinic (5102).
struct _Rec_5102_Out_item {
    QString psn_cert_type;
    QString certno;
    QString prac_psn_no;
    QString prac_psn_code;
    QString prac_psn_name;
    QString prac_psn_type;
    QString prac_psn_cert;
    QString prac_cert_no;
    QString hi_dr_flag;
    QDateTime begntime;
    QDateTime endtime;
    QString chg_rea;
};

// One dictionary entry of a 1901 answer.
struct _Rec_1901Out_listitem {
    QString f_type;
    QString f_label;
    QString f_value;
    QString f_parent_value;
    int f_sort = 0;
    QString f_vali_flag;
    QString f_create_user;
    QDate f_create_date; // the answer's creation date is not read
    int f_version = 0;
};

// One entry of the insurance dictionary cache.
struct _Rec_ZiDianBiao {
    QString f_type;
    QString f_lable;
    QString f_value;
    int f_sort = 0;
    QString f_vali_flag; // "1" = valid
};

// What reading a card or an identity yields. An empty mdtrt_cert_type: nothing read yet.
struct _Rec_DuKaXinXi {
    QString cardNo;          // social-security card number
    QString certNo;          // certificate (ID) number
    QString psn_name;
    QString insuplc_admdvs;  // insured area code
    QString card_sn;         // card identification code
    QString psn_cert_type;   // "01" or the e-voucher's idType
    QString mdtrt_cert_no;   // the document presented: card number, ID number or e-voucher token
    QString mdtrt_cert_type; // "03" card, "02" ID number, "01" e-voucher
};

// A decoded national e-voucher.
struct _Rec_DZPZ_JieMa {
    QString userName;
    QString idNo;
    QString idType;
    QString ecToken; // a credential: never logged or shown
    QString insuOrg;
    QString authNo;
    QString ecIndexNo;
    QString gender;
    QString birthday;
    QString nationality;
    QString email;
};

// ---- person enquiries

struct _Rec_1101In {
    QString mdtrt_cert_type;
    QString mdtrt_cert_no;
    QString card_sn;
    QDateTime begntime; // null: sent as ""
    QString psn_cert_type;
    QString certno;
    QString psn_name;
};

struct _Rec_1101Out_baseinfo {
    QString psn_no;
    QString psn_cert_type;
    QString certno;
    QString psn_name;
    QString gend;
    QString naty;
    QDate brdy;
    Decimal age;
    QString exp_content;
};

// One insurance enrolment of the person.
struct _Rec_1101Out_insuinfo_listitem {
    Decimal balc; // account balance
    QString insutype;
    QString psn_type;
    QString psn_insu_stas;
    QDate psn_insu_date;
    QDate paus_insu_date;
    QString cvlserv_flag;
    QString insuplc_admdvs;
    QString emp_name;
};

struct _Rec_2001_In {
    QString psn_no;
    QString insutype;
    QString fixmedins_code; // not sent: the configured institution code is
    QString med_type;
    QDateTime begntime;
    QDateTime endtime; // null: sent as ""
    QString dise_codg;
    QString dise_name;
    QString oprn_oprt_code;
    QString oprn_oprt_name;
    QString matn_type;
    QString birctrl_type;
    QString exp_content;
};

struct _Rec_2001_Out_item {
    QString psn_no;
    QString trt_chk_type;
    QString fund_pay_type;
    QString trt_enjymnt_flag;
    QDateTime begndate;
    QDateTime enddate;
    QString trt_chk_rslt;
    QString exp_content;
};

// One chronic-disease medication record (33 members in the platform's order).
struct _Rec_5205_Out_item {
    QString feedetl_sn, rx_drord_no, fixmedins_code, fixmedins_name, psn_no, med_type;
    QDateTime fee_ocur_time;
    Decimal cnt, pric;
    QString chrgitm_lv, hilist_code, hilist_name, list_type, med_list_codg, medins_list_codg, medins_list_name,
        med_chrgitm_type, prodname, spec, dosform_name, lmt_used_flag, hosp_prep_flag, hosp_appr_flag,
        tcmdrug_used_way, prodplac_type, bas_medn_flag, hi_nego_drug_flag, chld_medc_flag, etip_flag,
        etip_hosp_code, dscg_tkdrug_flag, list_sp_item_flag, matn_fee_flag;
};

struct _Rec5206Out_item {
    QString insutype;
    QString year;
    QString cum_ym;
    QString cum_type_code;
    Decimal cum;
};

struct _Rec_5301_Out_item {
    QString opsp_dise_code;
    QString opsp_dise_name;
    QDate begndate;
    QDate enddate;
};

struct _Rec5302_Out_item {
    QString psn_no;
    QString insutype;
    QString fix_srt_no;
    QString fixmedins_code;
    QString fixmedins_name;
    QDate begndate;
    QDate enddate;
    QString memo;
};
