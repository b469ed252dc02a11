#pragma once
// The charge bill being priced at the counter: its lines, their quantities and prices, the
// total and the split between an outside payer and the patient, and what the save hands to the
// data module. The counter pricing window and the order frame's one-click charge only show and
// edit this class; every rule of pricing lives here, so it is tested without a screen.

#include "core/Decimal.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "data/fb/DataSet.h"

#include <QString>
#include <QStringList>
#include <QVector>

class TMyDataModule;

struct T3MLItem;

// One charge line (one catalogue item).
struct ChargeLine {
    qint64 MINGXIJILUSN = -1; // line id, becomes the bill line's id
    qint64 MLSN = -1;
    QString MC;
    QString GG;
    QString DW;
    qint64 SL = 0;
    Decimal DJ_K1; // list unit price, three decimals
    Decimal DJ_K2; // executed unit price, three decimals
    Decimal XJ_K2; // line subtotal as shown; the total never reads it
    bool SHIFOUTEJIA = false; // special price: never discounted
    QString LB_3MDLB;
    QString LBMC;
    bool YPSFJY = false;
    QString YBLB;
    Decimal JJ;
    qint64 YIZHUJILUSN = -1; // order of an order line, -1 for a counter line
    qint64 YISHENGSN = -1;
    qint64 KESHISN = -1;
    QString RE_CHUKUSHIBAIYUANYIN; // stock feedback after a failed issue
};

// The amounts of a bill as the cashier settles them.
struct ChargeAmounts {
    Decimal K1;      // list-price total
    Decimal K2;      // payable total
    Decimal outside; // outside payer's payable (XJ_A1K2)
    Decimal payable; // personal payable (XJ_A2K2)
    Decimal paid;    // personal paid now (XJ_A2K3)
    Decimal A1K1;    // outside payer's share of K1
    Decimal A2K1;    // patient's share of K1
};

class ChargeDraft {
public:
    static const QString kSavedRefusal;    // "这个单据已存盘，不允许修改"
    static const QString kSpecialRefusal;  // "< %s > 当前属于特价品目,不能进行折扣操作"
    static const QStringList &OutsidePayers(); // "无第三方支付" first
    static const QStringList &PersonalMethods(); // "现金" first
    static const QStringList &StockModes();
    static bool IsStockClass(const QString &lb);
    // SimpleRoundTo(x, -3): a price to three decimals, halves away from zero.
    static Decimal Price3(const Decimal &x) { return x.rounded(3); }

    // ---- state ----
    const QVector<ChargeLine> &Lines() const { return m_lines; }
    int size() const { return int(m_lines.size()); }
    bool IsSaved() const { return m_billNumber >= 1; }
    qint64 BillNumber() const { return m_billNumber; }
    void SetBillNumber(qint64 djh) { m_billNumber = djh; }
    // Empties the lines and starts pricing a new bill.
    void Clear();

    // ---- lines ----
    // The refusal of a quantity, or empty.
    static QString QuantityRefusal(qint64 quantity, const QString &name);
    // A counter line from a catalogue item; an item already on the bill is replaced (the new
    // quantity does not add to the old one). A special price >= 0 (0 counts) marks it special.
    void AddCounterLine(const T3MLItem &item, qint64 id, qint64 quantity, const Decimal &special, bool hasSpecial);
    // Appends a line as given (order lines, scan-list lines); prices are kept to three decimals.
    void AppendLine(ChargeLine line);
    // Counter lines only (an order line is never removed nor changed); false when nothing changed.
    bool RemoveLine(int row);
    bool SetQuantity(int row, qint64 quantity);
    void SetFeedback(const TWuPinChuKuDict &shortages);
    void ClearFeedback();

    // ---- prices: each returns the refusal to show, or empty; special lines are skipped ----
    // ratio in percent of the list price; row -1: every line
    QString ApplyRatio(int row, int percent);
    QString RestoreListPrice(int row); // row -1: every line (not refused on a saved bill)
    QString TypedPriceRefusal(int row) const;
    QString SetTypedPrice(int row, const Decimal &value);
    void ApplyMemberRatio(const Decimal &percent);
    // S: special lines at their price; B: the others at list price.
    void TargetBasis(Decimal &S, Decimal &B) const;
    QString TargetTotalPrecheck() const;
    QString ApplyTargetTotal(const Decimal &T);

    // ---- totals ----
    // The window total: the running sum cut to cents after every line.
    Decimal Total() const;
    // K1 and K2 of the bill, as the save sums them.
    ShouFeiHeJi Totals() const;
    // The outside payer's amount when the personal payable is typed: empty when P is refused
    // (below 0, above the total, not a number).
    static std::optional<Decimal> OutsideFor(const Decimal &total, const QString &payableText);
    // The save's checks of the three amount texts (an empty text reads as 0, anything else not
    // a number as -1). Returns the refusal and the field it belongs to (0 outside, 1 payable,
    // 2 paid), or an empty text with the settled amounts.
    struct Check {
        QString refusal;
        int field = -1;
        ChargeAmounts amounts;
    };
    Check CheckAmounts(bool noOutsidePayer, const QString &outsideText, const QString &payableText,
                       const QString &paidText) const;
    // The shares of the list-price total; a bill of payable total 0 gives the patient the whole
    // list-price total (there is no ratio to apportion by).
    static void ShareListTotal(ChargeAmounts &a);
    // "存盘后不允许修改,确认要存盘吗?..." filled for this bill.
    static QString ConfirmText(int lines, const ChargeAmounts &a, const QString &stockMode);

    // ---- what the save hands to the data module ----
    TShouFeiDanJuMingXiList BillLines() const;
    TWuPinChuKuDict IssueRequests() const; // keyed by line id
    // The order the lines came from, -1 for a counter bill.
    qint64 Order() const;

    // ---- order lines ----
    // Groups the lines of an order (rows of TMyDataModule::MenZhenYiZhu_DuQuMingXi) by item,
    // self-supplied lines left out, in the order of their smallest kind and position: quantity
    // Σ dose × times × days, list and executed prices weighted by quantity (three decimals),
    // each order line priced by the order's own money rule.
    static QVector<ChargeLine> GroupOrderLines(const fb::DataSet &ds);

private:
    ChargeLine *lineAt(int row);
    static void setPrice(ChargeLine &l, const Decimal &price);

    QVector<ChargeLine> m_lines;
    qint64 m_billNumber = -1;
};
