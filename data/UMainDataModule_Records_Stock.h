#pragma once
// Records exchanged with the stock operations of the data module.

#include "core/Decimal.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

// One issue request and, after the call, one result line. Callers fill the request fields
// (FH_IsEnough true, FH_CuoWuXinXi empty, the three numbers -1) and read the results back
// from the same dictionary.
struct _TWuPinChuKuTempRec {
    qint64 MLSN = -1;
    QString MC;
    QString GG;
    QString DW;
    qint64 SL = 0;                 // wanted; on return the quantity of this result line
    Decimal JJ;                    // on return the purchase price of the batch
    Decimal SJ;                    // sale price recorded on the issue line
    QString LB_3MDLB;
    bool YPSFJY = false;
    QString YBLB;
    qint64 RUKU_MINGXIJILUSN = -1; // the batch: named by the caller or chosen by the issue
    bool FH_IsEnough = true;
    QString FH_CuoWuXinXi;
    qint64 FH_ChuKuDanJuHao = -1;
    qint64 FH_ChuKuPiCiHao = -1;
};

// Requests keyed by the caller's line number (or batch id for named batches); results keyed
// by issue line id. Ordered, so merging and allocation walk the requests in key order.
using TWuPinChuKuDict = QMap<qint64, _TWuPinChuKuTempRec>;

// One receipt line = one batch.
struct _PinMuRuKuMingXiRec {
    qint64 MINGXIJILUSN = -1;
    qint64 MLSN = -1;
    QString MC;
    QString GG;
    QString DW;
    qint64 RUKUSHULIANG = 0;
    qint64 SHENGYUSHULIANG = 0;
    Decimal JJ_before; // the catalogue's prices when the line was entered
    Decimal JJ_now;
    Decimal SJ_before;
    Decimal SJ_now;
    QString CHANPINPIHAO;
    QDate SHENGCHANRIQI; // a null date is stored as NULL
    QDate YOUXIAORIQI;   // a null date is stored as NULL (an undated batch)
};

// One line of a sale-price change document.
struct _PinMuShouJiaTiaoZhengRec {
    qint64 MINGXIJILUSN = -1;
    qint64 MLSN = -1;
    QString MC;
    QString GG;
    QString DW;
    Decimal DJ1; // sale price before
    Decimal DJ2; // sale price after
    QString BZXX;
};

// One line of a drug maintenance document.
struct _YaoPinYangHuMingXiRec {
    qint64 MINGXIJILUHAO = -1;
    QString MC;
    QString GG;
    QString DW;
    QString CUNFANGWEIZHI;
    QString WAIGUAN;
    QString BAOZHUANG;
    QString CHUCUNQINGKUANG;
    QString YANGHUJIELUN;
    Decimal WENDU; // degrees Celsius
    Decimal SHIDU; // percent
    qint64 MLSN = -1;
};

// The full trace-code list of one batch, in the list encoding (each code's UTF-8 bytes in
// Base64, joined by "|").
struct _ZhuiSuMaRuKuMingXiRec {
    qint64 RUKU_MINGXIJILUSN = -1;
    qint64 MLSN = -1;
    QString ZHUISUMA_BASE64;
};

// One trace code issued with an issue line.
struct _ZhuiSuMaChuKuMingXiRec {
    bool SHIFOUCHUKUDAN = true;
    qint64 CHUKU_MINGXIJILUSN = -1;
    qint64 CHUKU_DANJUHAO = -1;
    qint64 SHOUFEI_MINGXIJILUSN = -1;
    qint64 SHOUFEI_DANJUHAO = -1;
    qint64 MLSN = -1;
    QString ZHUISUMA;
    bool SHIFOUCHAILING = false;
};
