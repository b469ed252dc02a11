#pragma once
// The statements the choosers list: SQL text built from fixed pieces, and every value from the
// person (search text, scanned code, the caller's category) as a bound parameter. Typed text
// is cleaned here (TzqkFunPack::CleanSearchText), so callers pass the box's text as it is.

#include "data/fb/FbConnection.h"

#include <QString>

class TMyDataModule;

struct TXuanZeChaXun {
    QString sql;
    fb::Params params;
};

// Catalogue items (TF3MLXuanZeDlg): G_3MMX with its sub-category name.
class TF3MLXuanZeChaXun {
public:
    bool includeWithdrawn = false; // also items taken off the list (ISLOCKED)
    QString category;              // big category LB_3MDLB; empty = every category

    // The items whose name contains the text, or whose search code contains it upper-cased;
    // every item for an empty (or cleaned-to-empty) text.
    TXuanZeChaXun List(const QString &typed = QString()) const;
    // The one item a scan found (the withdrawn and category conditions still apply).
    TXuanZeChaXun Item(qint64 mlsn) const;
    // The item carrying the scanned barcode (the cleaned text), -1 when none does.
    static qint64 LookupBarcode(TMyDataModule &dm, const QString &typed);

private:
    TXuanZeChaXun base() const;
};

// Suppliers still in use (TGongHuoShangXuanZeDlg).
class TGongHuoShangXuanZeChaXun {
public:
    TXuanZeChaXun List(const QString &typed = QString()) const;
};

// Operators with their department (TCaoZuoYuanXuanZeDlg). The password column is never read.
class TCaoZuoYuanXuanZeChaXun {
public:
    bool includeClosed = false; // also closed accounts
    TXuanZeChaXun List() const;
};

// Departments (TKeShiXuanZeDlg).
class TKeShiXuanZeChaXun {
public:
    bool includeClosed = false; // also closed departments
    TXuanZeChaXun List() const;
};

// Proven recipes a doctor may reuse (TYanFangXuanZeDlg): his own and the shared ones, with
// their owner's name, in category order.
class TYanFangXuanZeChaXun {
public:
    qint64 userSN = -1;
    TXuanZeChaXun List(const QString &typed = QString()) const;
    // The herbs of a recipe with their catalogue's withdrawn flag, in their order.
    static TXuanZeChaXun Lines(qint64 liushuisn);
};

// Past outpatient orders (TYiZhuXuanZeDlg), never those parked in the backlog nor those of a
// sealed patient archive; the newest 200.
class TYiZhuXuanZeChaXun {
public:
    static constexpr int kMaxRows = 200;
    qint64 bingRenSN = -1;         // > 0: that patient only
    bool zhiXianShiWeiShouFei = false; // uncharged orders only
    TXuanZeChaXun List(const QString &typed = QString()) const;
    // The lines of an order with their catalogue's withdrawn flag, by kind, group and place.
    static TXuanZeChaXun Lines(qint64 yizhujilusn);
};

// Favourite whole orders (TShouCangZhengDanYiZhuXuanZeDlg): own and shared, with the owner.
class TShouCangZhengDanXuanZeChaXun {
public:
    qint64 userSN = -1;
    TXuanZeChaXun List(const QString &typed = QString()) const;
    static TXuanZeChaXun Lines(qint64 yizhujilusn);
};

// Log templates (TMenZhenRiZhiMuBanXuanZeDlg): the user's own and the shared ones of one kind
// (Western or Chinese), with the owner's name and the kind as text (ZHONGXI).
class TMenZhenRiZhiMuBanXuanZeChaXun {
public:
    qint64 userSn = -1;
    bool zhongYi = false;
    static constexpr int Cap = 300;
    // Name contains the text, or a category contains it upper-cased.
    TXuanZeChaXun List(const QString &typed = QString()) const;
};

// Outpatient logs with their patient (TMenZhenRiZhiXuanZeDlg); backlog logs and sealed
// patients are never listed.
class TMenZhenRiZhiXuanZeChaXun {
public:
    qint64 bingRenSn = -1;   // > 0: only this patient's logs
    qint64 shuXieZheSn = -1; // > 0: only this writer's logs
    static constexpr int Cap = 300;
    // Patient name contains the text, or search code, chief complaint or diagnosis contains it
    // upper-cased.
    TXuanZeChaXun List(const QString &typed = QString()) const;
};

// ICD-10 codes (TICDBianMaXuanZeDlg).
class TICDBianMaXuanZeChaXun {
public:
    static constexpr int FirstCap = 200;
    static constexpr int SearchCap = 500;
    // The first list: some codes, unsorted.
    TXuanZeChaXun First() const;
    // A search (also of an empty text): name contains the text, or pinyin or code contains it
    // upper-cased; sorted by name.
    TXuanZeChaXun List(const QString &typed) const;
};
