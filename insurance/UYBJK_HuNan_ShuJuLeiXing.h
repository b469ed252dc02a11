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

// One entry of the insurance dictionary cache.
struct _Rec_ZiDianBiao {
    QString f_type;
    QString f_lable;
    QString f_value;
    int f_sort = 0;
    QString f_vali_flag; // "1" = valid
};

// What card reading yields; its members are defined with card reading.
struct _Rec_DuKaXinXi;
