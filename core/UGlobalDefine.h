#pragma once
// Small value types passed between windows, frames, the data module and the print service,
// and the process-wide objects that exist for the whole run.

#include "TValue.h"
#include "UGlo_Object.h"

#include <QFlags>
#include <QString>
#include <functional>

// The parameter block: mailbox of choosers and input dialogs. Inputs of a dialog sit in the
// low slots before it is shown; its outputs replace them in slot order after OK. Object
// references held in a slot are not owned by the block.
class TzqkParam : public GLO_Object_JiLei {
public:
    TzqkParam() = default;

    void EmptyValue();

    TValue val1;
    TValue val2;
    TValue val3;
    TValue val4;
    TValue val5;
    TValue val6;
    TValue val7;
    TValue val8;
};

// Snapshot of one patient as read from the patient master file; passed by value. An empty
// aac001 means "no patient".
struct TPatientData {
    TValue aac001;                // patient number (integer)
    TValue aac002;                // resident ID number
    TValue aac003;                // name
    TValue xb;                    // sex
    TValue csrq;                  // birth date (date-time)
    TValue lxdz_txdz;             // postal address
    TValue lxdz_hjdz;             // registered household address
    TValue lxdh;                  // phone
    TValue bm1;                   // custom code 1
    TValue bm2;                   // custom code 2
    TValue jsm;                   // pinyin search code
    TValue card_sbk;              // social-security card number
    TValue card_hyk;              // member card number
    TValue card_qt;               // other card number
    TValue Professional;          // occupation
    TValue WorkPlace;             // workplace
    TValue ContactPerson;         // contact person
    TValue ContactPersonRelation; // relation of the contact person
    TValue ContactPersonTel;      // contact person's phone
    TValue AllergyDrug;           // drug allergies
    TValue PastIllness;           // past illnesses
    TValue MinZu;                 // ethnic group
    TValue TiZhong;               // weight (float)
    TValue ShenGao;               // height (float)
    TValue ABOXueXing;            // ABO blood group
    TValue RHXueXing;             // Rh blood group
    TValue JianKangWenTi;         // health problems

    void EmptyAllValues();
};

// Business rules (GLO_: the first row of the clinic database's rules table) and this
// workstation's display and print settings (LOCAL_). The defaults hold until the rules are
// read at sign-in; they are the safe ones (rights control on, nothing revocable after the day).
struct _TXiTongGuiZeCanShuRecord {
    bool GLO_QIYONGQUANXIANKONGZHI = true;
    QString GLO_JIGOUDIZHI;
    QString GLO_JIGOUDIANHUA;
    QString GLO_JIGOUXINYONGDAIMA;
    QString GLO_JIGOUZHIYEXUKEZHENGHAOMA;
    int GLO_TS_CHEXIAOSHOUFEIDAN = 0;
    int GLO_TS_CHEXIAOCHUKUDAN = 0;
    int GLO_TS_CHEXIAORUKUDAN = 0;
    int GLO_TS_CHEXIAOPANDIAN = 0;
    int GLO_TS_CHEXIAOMENZHENRIZHISHENQIAN = 0;
    int GLO_CAOYAOCHUFANG_HANGSHULIANG = 4;
    int GLO_CAOYAOCHUFANG_DUIQIHANZISHU = 4;
    bool GLO_CAOYAOCHUFANG_BAIFANGWEIZHI = false;
    bool GLO_DANYAOCHUFANG_BAIFANGWEIZHI = false;
    bool GLO_CHUFANGJIEWEITISHIKONGBAI = false;
    bool GLO_CHUFANGSHIYONGBIEMING = false;
    bool GLO_ZUYAOCHUFANG_XINPAIBAN = false;
    QString GLO_DAYIN_DANWEI_KUOHAO_ZUO;
    QString GLO_DAYIN_DANWEI_KUOHAO_YOU;
    bool LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = true;
    bool LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = true;
    bool LOCAL_ZHUJIEMIAN3DDAOHANG = true;
    QString LOCAL_BEIJINGTUPIANLUJING;
    QString LOCAL_ShouFeiDanMoRenChuKuFangShi = QStringLiteral("同步出库");
};

// Sections a prescription print contains; 3 = both drug kinds, 7 = all.
enum TChuFangDaYinNeiRongXiangMu {
    eDaYinNeiRong_XiYaoChengYao = 1, // Western and patent drugs, single and grouped
    eDaYinNeiRong_ZhongYao = 2,      // herbs
    eDaYinNeiRong_ZhenLiao = 4       // treatments
};
Q_DECLARE_FLAGS(TChuFangDaYinNeiRong, TChuFangDaYinNeiRongXiangMu)
Q_DECLARE_OPERATORS_FOR_FLAGS(TChuFangDaYinNeiRong)

// Value kinds of the typed input dialog.
enum TUsualInputFrmType {
    eIT_Text = 0,
    eIT_Date = 1,
    eIT_Time = 2,
    eIT_DateTime = 3,
    eIT_Integer = 4,
    eIT_Float = 5,
    eIT_SingleList = 6,
    eIT_Boolean = 7
};

// Receives the modal result of the typed input dialog and the value entered.
using TUsualInputFrmCloseProc = std::function<void(int modalResult, const TValue &value)>;

// Process-wide objects that live for the whole run:
//   1. the signed-in operator (TmyUserSecurityData, kept with its own class; created first),
//   2. the helper pack (all its helpers are static; no instance is needed),
//   3. the parameter mailbox below: all eight slots empty at start, created on first use,
//      freed when the program exits. GUI thread only.
TzqkParam &GlobalZqkParam();
