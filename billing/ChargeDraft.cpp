/*
 * Keeps the working lines of one charge bill and turns them into totals, payment shares and the
 * records for saving and stock issue. Lines enter from the counter or, grouped by item, from an
 * order's rows, and AppendLine keeps them sorted by MINGXIJILUSN. Each has a list price DJ_K1 and
 * a charged price DJ_K2; discounts start from DJ_K1, pass over special-price lines and write
 * through setPrice, which keeps XJ_K2 in step. Operations that can be refused return a message,
 * where an empty string means no objection. Totals and CheckAmounts read the same records that
 * BillLines produces.
 */
#include "ChargeDraft.h"

#include "data/CatalogueSnapshot.h"
#include "data/OrderLine.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "core/TValue.h"

#include <QMap>
#include <algorithm>

const QString ChargeDraft::kSavedRefusal = QStringLiteral("这个单据已存盘，不允许修改");
const QString ChargeDraft::kSpecialRefusal = QStringLiteral("< %1 > 当前属于特价品目,不能进行折扣操作");

const QStringList &ChargeDraft::OutsidePayers()
{
    static const QStringList l{QStringLiteral("无第三方支付"), QStringLiteral("城镇职工基本医疗保险"),
                               QStringLiteral("城乡居民基本医疗保险"), QStringLiteral("医疗救助"),
                               QStringLiteral("商业保险"), QStringLiteral("其他第三方支付")};
    return l;
}

const QStringList &ChargeDraft::PersonalMethods()
{
    static const QStringList l{QStringLiteral("现金"), QStringLiteral("银行卡"), QStringLiteral("支付宝"),
                               QStringLiteral("微信"), QStringLiteral("其他移动支付"), QStringLiteral("预付费抵扣"),
                               QStringLiteral("其他")};
    return l;
}

const QStringList &ChargeDraft::StockModes()
{
    static const QStringList l{ShouFeiText::TongBuChuKu, ShouFeiText::JinShouFeiBuChuKu};
    return l;
}

// The class text is trimmed before an exact match, so padded database values still match, while an
// empty or unlisted class gives false.
bool ChargeDraft::IsStockClass(const QString &lb)
{
    static const QStringList classes{QStringLiteral("西药"), QStringLiteral("草药"), QStringLiteral("成药"),
                                     QStringLiteral("卫材")};
    return classes.contains(lb.trimmed());
}

void ChargeDraft::Clear()
{
    // The bill number goes back to -1 along with the lines, so BillLines called on a cleared draft
    // can't carry the previous number.
    m_lines.clear();
    m_billNumber = -1;
}

// ---------------------------------------------------------------- lines

QString ChargeDraft::QuantityRefusal(qint64 quantity, const QString &name)
{
    return ChargeRefusal::Quantity(quantity, name);
}

// SL must already hold the final quantity, because XJ_K2 is multiplied out here from the price
// after Price3. Writing DJ_K2 or SL directly would leave a stale XJ_K2.
void ChargeDraft::setPrice(ChargeLine &l, const Decimal &price)
{
    l.DJ_K2 = Price3(price);
    l.XJ_K2 = Decimal::fromInt(l.SL) * l.DJ_K2;
}

void ChargeDraft::AddCounterLine(const T3MLItem &item, qint64 id, qint64 quantity, const Decimal &special,
                                 bool hasSpecial)
{
    // Adding an item that is already listed replaces its line instead of summing: 2 of an item
    // followed by 3 of it leaves one line of 3, under the new id.
    m_lines.erase(std::remove_if(m_lines.begin(), m_lines.end(),
                                 [&](const ChargeLine &l) { return l.MLSN == item.MLSN; }),
                  m_lines.end());
    ChargeLine l;
    l.MINGXIJILUSN = id;
    l.MLSN = item.MLSN;
    l.MC = item.MC.trimmed();
    l.GG = item.GG.trimmed();
    l.DW = item.DW.trimmed();
    l.LB_3MDLB = item.LB_3MDLB.trimmed();
    l.LBMC = item.LBMC.trimmed();
    l.YPSFJY = item.YPSFJY;
    l.YBLB = item.YBLB.trimmed();
    l.SL = quantity;
    l.DJ_K1 = Price3(item.DJ_SJ);
    l.JJ = item.DJ_JJ;
    // A special price of 0 is valid and makes the line special; a negative one is ignored and the
    // catalogue price is charged. The flag then shields the line from the discount methods.
    l.SHIFOUTEJIA = hasSpecial && !special.isNegative();
    setPrice(l, l.SHIFOUTEJIA ? special : item.DJ_SJ);
    AppendLine(l);
}

// Takes the line by value and works out its prices again, so an XJ_K2 supplied by the caller is
// discarded. The binary search relies on m_lines already being in id order; a line with an equal
// id goes after the existing one.
void ChargeDraft::AppendLine(ChargeLine line)
{
    line.DJ_K1 = Price3(line.DJ_K1);
    setPrice(line, line.DJ_K2);
    // lines show in the order they were added, which is the order of their ids
    auto at = std::upper_bound(m_lines.begin(), m_lines.end(), line.MINGXIJILUSN,
                               [](qint64 id, const ChargeLine &l) { return id < l.MINGXIJILUSN; });
    m_lines.insert(at, line);
}

// Gives null for a row outside the list, so callers test the pointer instead of the index. The
// pointer aims into m_lines and must not be kept across an insert or removal.
ChargeLine *ChargeDraft::lineAt(int row)
{
    return row >= 0 && row < m_lines.size() ? &m_lines[row] : nullptr;
}

bool ChargeDraft::RemoveLine(int row)
{
    const ChargeLine *l = lineAt(row);
    // A line with YIZHUJILUSN of 1 or more came from an order and can't be removed at the counter;
    // SetQuantity applies the same rule.
    if (IsSaved() || !l || l->YIZHUJILUSN >= 1)
        return false;
    m_lines.removeAt(row);
    return true;
}

bool ChargeDraft::SetQuantity(int row, qint64 quantity)
{
    ChargeLine *l = lineAt(row);
    if (IsSaved() || !l || l->YIZHUJILUSN >= 1 || quantity <= 0)
        return false;
    l->SL = quantity;
    // Reuses the current charged price, so a discount already given survives a change of quantity
    // and only XJ_K2 moves.
    setPrice(*l, l->DJ_K2);
    return true;
}

void ChargeDraft::SetFeedback(const TWuPinChuKuDict &shortages)
{
    // Old messages are wiped first, so a line whose shortage has been resolved doesn't keep its
    // earlier text. Shortages are then matched by MLSN, which marks all lines of that item.
    for (ChargeLine &l : m_lines)
        l.RE_CHUKUSHIBAIYUANYIN.clear();
    for (const _TWuPinChuKuTempRec &q : shortages) {
        if (q.FH_IsEnough)
            continue;
        for (ChargeLine &l : m_lines)
            if (l.MLSN == q.MLSN)
                l.RE_CHUKUSHIBAIYUANYIN = q.FH_CuoWuXinXi;
    }
}

void ChargeDraft::ClearFeedback()
{
    for (ChargeLine &l : m_lines)
        l.RE_CHUKUSHIBAIYUANYIN.clear();
}

// ---------------------------------------------------------------- prices

QString ChargeDraft::ApplyRatio(int row, int percent)
{
    // A negative row means the whole bill. Special-price lines are passed over without a message,
    // even when one is the row asked for.
    if (IsSaved())
        return kSavedRefusal;
    const Decimal ratio = Decimal::fromInt(percent);
    for (int i = 0; i < m_lines.size(); ++i) {
        ChargeLine &l = m_lines[i];
        if ((row >= 0 && i != row) || l.SHIFOUTEJIA)
            continue;
        // The ratio applies to the list price, not the current one, so repeated discounts don't
        // compound: list 10.000 at 90 gives 9.000, and a following 80 gives 8.000, not 7.200. Six
        // decimals are kept until Price3 reduces the result.
        setPrice(l, (ratio * l.DJ_K1).divided(Decimal::fromInt(100), 6));
    }
    return QString();
}

QString ChargeDraft::RestoreListPrice(int row)
{
    if (row >= 0) {
        ChargeLine *l = lineAt(row);
        if (!l)
            return QString();
        // Only a request for a single row reports the special-price refusal; the whole-bill path
        // below leaves such lines as they are.
        if (l->SHIFOUTEJIA)
            return kSpecialRefusal.arg(l->MC);
        setPrice(*l, l->DJ_K1);
        return QString();
    }
    for (ChargeLine &l : m_lines)
        if (!l.SHIFOUTEJIA)
            setPrice(l, l.DJ_K1);
    return QString();
}

// Lets a caller ask whether a price may be typed before any value exists. A row outside the list
// returns an empty string too, which is why SetTypedPrice still looks the line up itself.
QString ChargeDraft::TypedPriceRefusal(int row) const
{
    if (IsSaved())
        return kSavedRefusal;
    if (row < 0 || row >= m_lines.size())
        return QString();
    return m_lines[row].SHIFOUTEJIA ? kSpecialRefusal.arg(m_lines[row].MC) : QString();
}

QString ChargeDraft::SetTypedPrice(int row, const Decimal &value)
{
    const QString refusal = TypedPriceRefusal(row);
    if (!refusal.isEmpty())
        return refusal;
    ChargeLine *l = lineAt(row);
    if (!l)
        return QString();
    if (value.isNegative())
        return QStringLiteral("输入< %1 >价格错误,必须大于或等于 0 ").arg(l->MC);
    setPrice(*l, value);
    return QString();
}

void ChargeDraft::ApplyMemberRatio(const Decimal &percent)
{
    if (IsSaved())
        return;
    for (ChargeLine &l : m_lines)
        if (!l.SHIFOUTEJIA)
            setPrice(l, (l.DJ_K1 * percent).divided(Decimal::fromInt(100), 6));
}

// Splits the bill into S, the special lines at their charged price, and B, the other lines at list
// price. Using DJ_K1 for B makes the result independent of discounts given earlier.
void ChargeDraft::TargetBasis(Decimal &S, Decimal &B) const
{
    S = Decimal();
    B = Decimal();
    for (const ChargeLine &l : m_lines)
        (l.SHIFOUTEJIA ? S : B) += Decimal::fromInt(l.SL) * (l.SHIFOUTEJIA ? l.DJ_K2 : l.DJ_K1);
}

QString ChargeDraft::TargetTotalPrecheck() const
{
    if (IsSaved())
        return kSavedRefusal;
    Decimal S, B;
    TargetBasis(S, B);
    // B is the divisor in ApplyTargetTotal, so zero has to stop here. It is also zero for an empty
    // bill and for one holding only special-price lines.
    return B.isZero() ? QStringLiteral("本张收费单项目原始单价为0,无法按比例整单折扣处理") : QString();
}

QString ChargeDraft::ApplyTargetTotal(const Decimal &T)
{
    const QString pre = TargetTotalPrecheck();
    if (!pre.isEmpty())
        return pre;
    Decimal S, B;
    TargetBasis(S, B);
    if (T.isNegative())
        return QStringLiteral("输入错误,优惠后的总金额必须大于或等于0");
    // The special lines can't shrink, so their sum S is the floor for the target. T equal to S
    // passes and brings the other lines down to 0.
    if (T < S)
        return QStringLiteral("输入错误,因本单含特价品目(不能折扣),所以优惠后的总金额必须大于 %1元")
            .arg(S.toString(3).rightJustified(8, QLatin1Char(' ')));
    // Each ordinary list price is scaled by (T - S) / B. With one special line at 20 and two units
    // listed at 40, S is 20 and B is 80; a target of 60 gives 40 * 40 / 80 = 20 per unit, and 20 +
    // 2 * 20 makes 60. Multiplying before dividing avoids rounding the ratio itself.
    for (ChargeLine &l : m_lines)
        if (!l.SHIFOUTEJIA)
            setPrice(l, (l.DJ_K1 * (T - S)).divided(B, 6));
    return QString();
}

// ---------------------------------------------------------------- totals

Decimal ChargeDraft::Total() const
{
    Decimal total = Decimal::fromScaled(0, 2);
    for (const ChargeLine &l : m_lines)
        total = ShouFeiHeJi_JiaYiHang(total, l.SL, Price3(l.DJ_K2));
    return total;
}

ShouFeiHeJi ChargeDraft::Totals() const
{
    // Built from BillLines, so the sums are taken over the same records that go into the save.
    return ShouFeiHeJi_HeJi(BillLines());
}

namespace {
// An empty edit reads as 0, text that is not a number as -1.
Decimal amountOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Decimal::fromInt(0);
    // The -1 lets unreadable text fall into the callers' checks for negative amounts, so they need
    // no separate parse error.
    const std::optional<Decimal> d = Decimal::parse(t);
    return d ? *d : Decimal::fromInt(-1);
}
} // namespace

// Works out the outside share from the typed personal share: a total of 100 with "30" gives 70,
// and an empty text gives the full 100. Unreadable, negative or excessive input yields no value.
std::optional<Decimal> ChargeDraft::OutsideFor(const Decimal &total, const QString &payableText)
{
    const Decimal P = amountOf(payableText);
    if (P.isNegative() || P > total)
        return std::nullopt;
    return total - P;
}

// The first failing test decides the message and the field: 0 for the outside share, 1 for the
// payable, 2 for the paid amount. The amounts are filled in even on refusal, but A1K1 and A2K1 are
// computed only when all tests pass.
ChargeDraft::Check ChargeDraft::CheckAmounts(bool noOutsidePayer, const QString &outsideText,
                                             const QString &payableText, const QString &paidText) const
{
    Check c;
    const ShouFeiHeJi t = Totals();
    c.amounts.K1 = t.K1;
    c.amounts.K2 = t.K2;
    // Without an outside payer both share texts are ignored and the person owes the whole K2, so
    // leftover text in those edits can't cause a refusal.
    c.amounts.outside = noOutsidePayer ? Decimal::fromInt(0) : amountOf(outsideText);
    c.amounts.payable = noOutsidePayer ? t.K2 : amountOf(payableText);
    c.amounts.paid = amountOf(paidText);
    if (c.amounts.outside.isNegative()) {
        c.refusal = ChargeRefusal::OutsideNegative;
        c.field = 0;
    } else if (c.amounts.payable.isNegative()) {
        c.refusal = ChargeRefusal::PayableNegative;
        c.field = 1;
    } else if (c.amounts.paid.isNegative() || c.amounts.paid > c.amounts.payable) {
        c.refusal = ChargeRefusal::PaidOutOfRange;
        // Paying less than the payable is accepted; ConfirmText shows the difference as the amount
        // owed.
        c.field = 2;
    } else if (c.amounts.outside + c.amounts.payable != t.K2) {
        c.refusal = ChargeRefusal::SharesDoNotAddUp;
        c.field = 1;
    } else {
        ShareListTotal(c.amounts);
    }
    return c;
}

// Spreads the list total K1 over the two payers in proportion to their parts of K2. With K1 120,
// K2 100, payable 30 and outside 70, A2K1 is 36 and A1K1 is 84.
void ChargeDraft::ShareListTotal(ChargeAmounts &a)
{
    // A zero K2 gives no proportion and would divide by zero, so the whole list total goes to the
    // personal share.
    if (a.K2.isZero()) {
        a.A2K1 = ShouFeiHeJi_QieFen(a.K1);
        a.A1K1 = Decimal::fromScaled(0, 2);
        return;
    }
    a.A2K1 = ShouFeiHeJi_QieFen((a.payable * a.K1).divided(a.K2, 8, Decimal::Rounding::Truncate));
    a.A1K1 = ShouFeiHeJi_QieFen((a.outside * a.K1).divided(a.K2, 8, Decimal::Rounding::Truncate));
}

QString ChargeDraft::ConfirmText(int lines, const ChargeAmounts &a, const QString &stockMode)
{
    auto m = [](const Decimal &d) { return d.toString(2).rightJustified(6, QLatin1Char(' ')); };
    // The four texts go into one arg call, which fills %2 to %5 in a single pass, so a percent
    // sign inside stockMode is not taken for a placeholder.
    return QStringLiteral("存盘后不允许修改,确认要存盘吗?\r\n收费项目共 %1 项\r\n合计共 %2 元\r\n\r\n"
                          "其中个人应支付 %3 元\r\n其中个人欠费 %4 元\r\n\r\n本单药材是否出库: %5")
        .arg(lines)
        .arg(m(a.K2), m(a.payable), m(a.payable - a.paid), stockMode);
}

// ---------------------------------------------------------------- the save's records

TShouFeiDanJuMingXiList ChargeDraft::BillLines() const
{
    TShouFeiDanJuMingXiList out;
    for (const ChargeLine &l : m_lines) {
        _TShouFeiDanJuMingXiTempRec r;
        r.SHOUFEIDANJUHAO = m_billNumber;
        r.MINGXIJILUSN = l.MINGXIJILUSN;
        r.MLSN = l.MLSN;
        r.MC = l.MC.trimmed();
        r.GG = l.GG.trimmed();
        r.DW = l.DW.trimmed();
        r.SL = l.SL;
        r.DJ_K1 = l.DJ_K1;
        r.DJ_K2 = l.DJ_K2;
        r.YPSFJY = l.YPSFJY;
        r.YBLB = l.YBLB.trimmed();
        out << r;
    }
    return out;
}

TWuPinChuKuDict ChargeDraft::IssueRequests() const
{
    TWuPinChuKuDict out;
    for (const ChargeLine &l : m_lines) {
        _TWuPinChuKuTempRec q;
        q.MLSN = l.MLSN;
        q.MC = l.MC.trimmed();
        q.GG = l.GG.trimmed();
        q.DW = l.DW.trimmed();
        q.SL = l.SL;
        q.JJ = Decimal::fromInt(0);
        q.SJ = l.DJ_K2;
        q.LB_3MDLB = l.LB_3MDLB.trimmed();
        q.YBLB = l.YBLB.trimmed();
        q.YPSFJY = l.YPSFJY;
        // Keyed by line id, not by item, so two lines of the same item stay separate requests.
        // Lines of all classes are included; nothing is filtered by IsStockClass here.
        out.insert(l.MINGXIJILUSN, q);
    }
    return out;
}

// Takes the order number from the first line that has one; -1 means no line came from an order.
qint64 ChargeDraft::Order() const
{
    for (const ChargeLine &l : m_lines)
        if (l.YIZHUJILUSN >= 1)
            return l.YIZHUJILUSN;
    return -1;
}

// ---------------------------------------------------------------- order lines

QVector<ChargeLine> ChargeDraft::GroupOrderLines(const fb::DataSet &ds)
{
    struct Group {
        ChargeLine line;
        QString minKind;
        qint64 minPos = 0;
        Decimal k1, k2;
        bool any = false;
    };
    QMap<qint64, Group> groups;
    auto text = [&](int r, const char *f) { return ds.value(r, f).toString().trimmed(); };
    auto num = [&](int r, const char *f) { return ds.value(r, f).toLongLong(); };
    auto money = [&](int r, const char *f) { return ds.tvalue(r, f).asDecimal(); };
    for (int r = 0; r < ds.rowCount(); ++r) {
        // Rows flagged SHIFOUZIBEI are left out before any sum, so an item with only such rows
        // gets no line.
        if (ds.value(r, "SHIFOUZIBEI").toBool())
            continue;
        TYiZhuHang h;
        h.YONGLIANG = int(num(r, "YONGLIANG"));
        h.PINDU = int(num(r, "PINDU"));
        h.TIANSHU = int(num(r, "TIANSHU"));
        h.DANJIA_K2 = money(r, "DANJIA_K2");
        const Decimal amount2 = OrderLineAmount(h);
        // The same record is priced a second time with the list price in the DANJIA_K2 slot, so
        // both amounts come from the same OrderLineAmount calculation.
        h.DANJIA_K2 = money(r, "DANJIA_K1");
        const Decimal amount1 = OrderLineAmount(h);

        const qint64 mlsn = num(r, "MLSN");
        Group &g = groups[mlsn];
        const QString kind = text(r, "FENLEI");
        const qint64 pos = num(r, "ZUNEIPAIXUHAO");
        ChargeLine &l = g.line;
        // The first row seeds the minimums; against the default empty kind and position 0,
        // std::min would keep the defaults. YIZHUJILUSN is also taken from this row alone.
        if (!g.any) {
            l.MLSN = mlsn;
            l.YIZHUJILUSN = num(r, "YIZHUJILUSN");
            g.minKind = kind;
            g.minPos = pos;
        }
        // the texts and flags are the greatest over the group, as the grouped read takes them
        l.MC = std::max(l.MC, text(r, "MC"));
        l.GG = std::max(l.GG, text(r, "GG"));
        l.DW = std::max(l.DW, text(r, "DW"));
        l.YBLB = std::max(l.YBLB, text(r, "YBLB"));
        l.LB_3MDLB = std::max(l.LB_3MDLB, text(r, "LB_3MDLB"));
        l.YPSFJY = l.YPSFJY || ds.value(r, "YPSFJY").toBool();
        g.minKind = std::min(g.minKind, kind);
        g.minPos = std::min(g.minPos, pos);
        // Widening the first factor makes the whole product 64-bit, so large doses, frequencies
        // and days don't overflow int.
        l.SL += qint64(h.YONGLIANG) * h.PINDU * h.TIANSHU;
        g.k1 += amount1;
        g.k2 += amount2;
        g.any = true;
    }
    QVector<Group> ordered;
    for (const Group &g : groups)
        ordered << g;
    // Orders by the smallest FENLEI, then the smallest ZUNEIPAIXUHAO. The groups arrive from the
    // QMap in ascending MLSN and the sort is stable, so ties stay in MLSN order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Group &a, const Group &b) {
        if (a.minKind != b.minKind)
            return a.minKind < b.minKind;
        return a.minPos < b.minPos;
    });
    QVector<ChargeLine> out;
    for (Group &g : ordered) {
        ChargeLine &l = g.line;
        const Decimal sl = Decimal::fromInt(l.SL);
        // The unit price is the group's amount spread over its quantity: 2 units for 10 and 1 unit
        // for 8 give 18 / 3 = 6.000. A quantity of 0 or less gets price 0 instead of a division.
        l.DJ_K1 = l.SL > 0 ? g.k1.divided(sl, 3) : Decimal::fromScaled(0, 3);
        l.DJ_K2 = l.SL > 0 ? g.k2.divided(sl, 3) : Decimal::fromScaled(0, 3);
        // Multiplied from the rounded unit price, not copied from the summed amount: an amount of
        // 10 over 3 units gives 3.333 and then 9.999.
        l.XJ_K2 = sl * l.DJ_K2;
        out << l;
    }
    return out;
}
