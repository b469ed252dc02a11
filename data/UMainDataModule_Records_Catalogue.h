#pragma once
// The catalogue item handed to the catalogue write; each field is stored in the G_3MMX
// column of the same name.

#include "core/Decimal.h"

#include <QString>

struct _T3MLRec {
    qint64 MLSN = 0;          // item id (the caller draws a new one from SEQ_G_3MMXSN)
    QString LB_3MDLB;         // big category; "西药", "草药", "成药", "卫材" carry stock
    qint64 LBSN = -1;         // sub-category (G_3MLB)
    QString MC;               // name
    QString MC_K1;            // alternative name
    QString GG;               // strength and pack size (规格)
    QString DW;               // smallest unit sold or prescribed
    Decimal DJ_JJ;            // purchase price per unit
    Decimal DJ_SJ;            // sale price per unit
    QString YBLB;             // insurance category
    QString JSM;              // search code
    QString SCDWDZ;           // manufacturer and origin
    QString PZWH;             // approval number
    QString YPCFYF1;          // default usage
    QString YPCFYF2;          // quick-pick usage
    int YPSLBJ = 0;           // low-stock alert quantity (<= 0: no alert)
    QString BZXX;             // remark
    bool ISLOCKED = false;    // withdrawn
    bool YPSFCFY = false;     // prescription-only
    bool YPSFJY = false;      // essential drug
    bool SHIFOUXITONGGUANLI = false; // kept by the system, never deleted
    QString JX;               // dosage form
    QString BAIFANGWEIZHI;    // storage place
    int MRYL = 1;             // default quantity
    bool YPSFJK = false;      // imported drug
};

// What a catalogue save does with the item's barcode (G_3MMX_A2) besides the item row.
struct _T3MLTiaoMaRec {
    enum class DongZuo { BuBian, XieRu, ShanChu }; // keep as it is, write code and quantity, remove
    DongZuo dongzuo = DongZuo::BuBian;
    QString TIAOXINGMA;
    int SHULIANG = 1;
};

// The editable fields of a supplier (its name never changes after it was created).
struct _TGongHuoShangRec {
    qint64 GONGHUOSHANGSN = -1;
    QString DIZHI, DIANHUA, LIANXIREN, LIANXIRENDIANHUA, KAIHUYINHANG, KAIHUMINGCHENG, KAIHUZHANGHAO;
    bool ISLOCKED = false;
    QString CHUANZHENHAOMA, DIANZIYOUJIAN, BEIZHUXINXI, JSM;
};
