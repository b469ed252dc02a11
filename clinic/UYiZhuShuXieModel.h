#pragma once
// The order being written: its lines (single drugs, grouped drugs, the herbal prescription,
// treatments, examinations, laboratory tests), their groups, prices and totals. The order
// writer window only shows and edits this model; every rule of the order lives here, so it is
// tested without a screen. Nothing is written to the database until the window saves.

#include "core/Decimal.h"
#include "data/CatalogueSnapshot.h"
#include "data/OrderLine.h"
#include "data/UMainDataModule_Records_Clinical.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "data/fb/DataSet.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class TMyDataModule;

class TYiZhuShuXieModel {
public:
    using SequenceSource = std::function<qint64()>;
    // Special price of a catalogue item now, or <= 0 when it has none.
    using SpecialPriceSource = std::function<Decimal(qint64 mlsn)>;

    static const QStringList &Kinds(); // in display order
    static int Rank(const QString &fenlei);
    static QStringList CategoriesOfKind(const QString &kind);
    // Indices of the snapshot's items offered for the checked kind, within the checked
    // sub-categories (none checked: all) whose name or search code contains the trimmed text.
    static QVector<int> FilterSnapshot(const T3MLSnapshot &s, const QString &kind, const QSet<qint64> &lbsn,
                                       const QString &text);
    // The kind a catalogue item of `category` becomes when `kind` is checked; empty when the
    // item is not offered for that kind.
    static QString KindOfItem(const QString &category, const QString &kind);
    static QString QuantityPrompt(const QString &category, const QString &kind, const QString &name,
                                  const QString &unit);
    // The refusal of a quantity, or empty when it is accepted.
    static QString QuantityRefusal(int quantity, const QString &name);
    // Money as the totals show it: two decimals, half away from zero, right-aligned to `width`.
    static QString MoneyText(const Decimal &d, int width = 6);

    explicit TYiZhuShuXieModel(SequenceSource seq);

    // ---- the order ----
    // A new order: its number and six fresh group numbers.
    void StartNew(qint64 yizhujilusn);
    qint64 YiZhuJiLuSN() const { return m_YiZhuJiLuSN; }
    void SetYiZhuJiLuSN(qint64 sn) { m_YiZhuJiLuSN = sn; }
    bool IsReadOnly() const { return m_IfBrowseMode; }
    void SetReadOnly(bool ro) { m_IfBrowseMode = ro; }
    const QVector<TYiZhuHang> &Lines() const { return m_lines; }
    int IndexOf(qint64 mingxijilusn) const;
    const TYiZhuHang *Line(qint64 mingxijilusn) const;
    qint64 GroupOfKind(const QString &fenlei) const;
    void Clear();

    // ---- adding from the catalogue ----
    // The refusal of a duplicate single drug or herb (and its line), or empty.
    QString DuplicateRefusal(const T3MLItem &item, const QString &kind, qint64 *existing = nullptr) const;
    // Appends the item as a line (the caller has checked duplicate and quantity); returns its id.
    qint64 AppendItem(const T3MLItem &item, const QString &kind, int quantity, const Decimal &specialPrice,
                      bool newGroup);

    // ---- editing a line or a group in place ----
    void SetQuantity(qint64 id, int v);
    void SetLineText(qint64 id, const QString &text); // usage of a single drug, clinical dose or processing note
    void SetSelfSupplied(qint64 id, bool on);
    // The shared values of a group (usage, times per day, days), into every line of it.
    void SetGroupValues(qint64 group, const QString &yongfa, int pindu, int tianshu);
    // Makes every line consistent: the fixed 1s of its kind, and each group's shared values
    // taken from its first line.
    void Normalize();

    // ---- totals ----
    QString TotalsText() const;
    Decimal Total() const; // self-supplied lines not counted

    // ---- prices (the window checks the rights first) ----
    void ApplySlider(int percent);
    void RestoreListPrices();
    void ApplyMemberRatio(const Decimal &ratio);
    // S: special-priced lines at their price; B: the others at list price; self-supplied out.
    void TargetBasis(Decimal &S, Decimal &B) const;
    QString TargetTotalPrecheck() const;
    QString ApplyTargetTotal(const Decimal &T);
    QString LinePriceRefusal(qint64 id) const;
    QString SetLinePrice(qint64 id, const Decimal &value);

    // ---- structure ----
    bool CanDrop(qint64 dragged, qint64 target) const;
    bool Drop(qint64 dragged, qint64 target);
    // The refusal of a split (whole set), or empty after splitting the line into a new group.
    QString Split(qint64 id);
    // Deletes the line; a whole-set line takes its whole group with it.
    void DeleteLine(qint64 id);
    void DeleteGroup(qint64 group);
    QString DeleteQuestion(qint64 id) const;

    // ---- loading, templates, saving ----
    // Replaces the lines with those read by TMyDataModule::MenZhenYiZhu_DuQuMingXi. With
    // `dangqianjiage` an item's current special price stays in force.
    void LoadLines(const fb::DataSet &ds, bool dangqianjiage);
    // Applies a proven recipe or a common order item (rows of YanFangChangYongYiZhu_DuQuMingXi);
    // returns the id of the last line added, or -1.
    qint64 ApplyTemplate(const fb::DataSet &ds, const SpecialPriceSource &special, bool newGroup);
    TYiZhuMingXiList ToSaveList() const;
    // What the stock check asks for: every line not self-supplied, keyed by line id.
    TWuPinChuKuDict StockRequest() const;

private:
    qint64 next() { return m_seq(); }
    qint64 &currentGroup(const QString &fenlei);
    void sort();
    TYiZhuHang *line(qint64 id);
    TYiZhuHang newLine(const QString &fenlei) ;

    SequenceSource m_seq;
    QVector<TYiZhuHang> m_lines;
    qint64 m_YiZhuJiLuSN = -1;
    bool m_IfBrowseMode = false;
    qint64 m_DanYaoFenZuDaDanHao = -1;
    qint64 m_CaoYaoFenZuDaDanHao = -1;
    qint64 m_ZuiJinZuYaoFenZuDaDanHao = -1;
    qint64 m_ZuiJinZhenLiaoFenZuDaDanHao = -1;
    qint64 m_ZuiJinJianChaFenZuDaDanHao = -1;
    qint64 m_ZuiJinJianYanFenZuDaDanHao = -1;
};
