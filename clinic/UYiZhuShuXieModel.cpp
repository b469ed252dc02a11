/*
 * Keeps one order in memory as a list of lines and applies the rules for adding, grouping,
 * pricing, moving and deleting them. A created line takes its id and its place from the sequence
 * source and its group from the current group number held for its kind, so StartNew or LoadLines
 * has to come before AppendItem or ApplyTemplate. Edits find a line by id, since sorting shifts
 * the indices. DANJIA_K1 stays the list price while the price methods write DANJIA_K2, and
 * ToSaveList and StockRequest turn the lines into records for saving and for the stock check.
 */
#include "clinic/UYiZhuShuXieModel.h"
#include "data/UMainDataModule_Records_Clinical.h"
#include "data/UMainDataModule_Records_Stock.h"

#include <algorithm>

namespace {

// These texts are data as well as labels: they are compared exactly with FENLEI as loaded, and 草药,
// 诊疗, 检查 and 检验 serve both as a kind and as a catalogue category. Changing one breaks the match
// with stored lines.
const QString kDanYao = QStringLiteral("单药");
const QString kZuYao = QStringLiteral("组药");
const QString kCaoYao = QStringLiteral("草药");
const QString kZhenLiao = QStringLiteral("诊疗");
const QString kJianCha = QStringLiteral("检查");
const QString kJianYan = QStringLiteral("检验");

const QString kXiYao = QStringLiteral("西药");
const QString kChengYao = QStringLiteral("成药");

bool isDrug(const QString &category) { return category == kXiYao || category == kChengYao; }

// A column the reading query does not give reads as empty.
QVariant value(const fb::DataSet &ds, int r, const QString &f)
{
    const int c = ds.fieldIndex(f);
    return c < 0 ? QVariant() : ds.value(r, c);
}
QString text(const fb::DataSet &ds, int r, const QString &f) { return value(ds, r, f).toString().trimmed(); }
// An absent column comes out as 0 here and as empty text in text(). A caller for whom 0 is a real
// value has to ask value() first, as LoadLines does for ZHENGDANLEIXINGSN.
qint64 num(const fb::DataSet &ds, int r, const QString &f) { return value(ds, r, f).toLongLong(); }
Decimal money(const fb::DataSet &ds, int r, const QString &f) { return TValue::fromVariant(value(ds, r, f)).asDecimal(); }

} // namespace

// ---------------------------------------------------------------- kinds

QVector<int> TYiZhuShuXieModel::FilterSnapshot(const T3MLSnapshot &s, const QString &kind, const QSet<qint64> &lbsn,
                                               const QString &text)
{
    return s.FilterCategories(CategoriesOfKind(kind), lbsn, text);
}

const QStringList &TYiZhuShuXieModel::Kinds()
{
    static const QStringList k = {kDanYao, kZuYao, kCaoYao, kZhenLiao, kJianCha, kJianYan};
    return k;
}

// The place in Kinds() gives the odd numbers 1, 3, 5 and so on: 单药 is 1, 草药 is 5, 检验 is 11. An
// unknown kind gets 99 and so sorts behind all of them.
int TYiZhuShuXieModel::Rank(const QString &fenlei)
{
    const int i = int(Kinds().indexOf(fenlei));
    return i < 0 ? 99 : i * 2 + 1;
}

QStringList TYiZhuShuXieModel::CategoriesOfKind(const QString &kind)
{
    if (kind == kDanYao || kind == kZuYao)
        return {kXiYao, kChengYao};
    if (kind == kCaoYao)
        return {kCaoYao};
    // 诊疗 also takes in drugs and herbs, so that what is used up in a treatment can stand in the
    // treatment's group. KindOfItem then files those lines under 诊疗.
    if (kind == kZhenLiao)
        return {kZhenLiao, QStringLiteral("卫材"), QStringLiteral("挂号"), QStringLiteral("服务"),
                QStringLiteral("其他"), kXiYao, kCaoYao, kChengYao};
    if (kind == kJianCha)
        return {kJianCha};
    if (kind == kJianYan)
        return {kJianYan};
    return {};
}

// The checked kind decides, not the category alone: 西药 becomes 组药 when 组药 is checked but 诊疗 when
// 诊疗 is checked. The membership test comes first, so the later steps can take it that the item is
// offered, and whatever they do not name falls through to 诊疗.
QString TYiZhuShuXieModel::KindOfItem(const QString &category, const QString &kind)
{
    if (!CategoriesOfKind(kind).contains(category))
        return QString();
    if (isDrug(category) && (kind == kDanYao || kind == kZuYao))
        return kind;
    if (category == kCaoYao && kind == kCaoYao)
        return kCaoYao;
    if (category == kJianCha || category == kJianYan)
        return category;
    return kZhenLiao;
}

// The wording tells the user what the number will mean: the whole amount for a single drug, one
// dose for a drug in a group or a treatment, one 副 for a herb in a prescription. The line's other
// factors, PINDU and TIANSHU, multiply it later.
QString TYiZhuShuXieModel::QuantityPrompt(const QString &category, const QString &kind, const QString &name,
                                          const QString &unit)
{
    QString f = QStringLiteral("输入< %1 >数量,单位< %2 >");
    if (isDrug(category) && kind == kDanYao)
        f = QStringLiteral("输入< %1 >总用量,单位< %2 >");
    else if (isDrug(category) && (kind == kZuYao || kind == kZhenLiao))
        f = QStringLiteral("输入< %1 >组内单次用量,单位< %2 >");
    else if (category == kCaoYao && kind == kCaoYao)
        f = QStringLiteral("输入< %1 >单副用量,单位< %2 >");
    else if (category == kCaoYao && kind == kZhenLiao)
        f = QStringLiteral("输入< %1 >组内单次用量,单位< %2 >");
    // Both texts go in with one call, so a percent sign followed by a digit inside an item name is
    // not taken for a placeholder.
    return f.arg(name, unit);
}

QString TYiZhuShuXieModel::QuantityRefusal(int quantity, const QString &name)
{
    return quantity <= 0 ? QStringLiteral("输入< %1 >数量错误,必须大于 0 ").arg(name) : QString();
}

// The width pads but does not cut: 12.5 becomes 12.50 with one space before it at width 6, while
// 1234.5 keeps all seven characters.
QString TYiZhuShuXieModel::MoneyText(const Decimal &d, int width)
{
    return d.toString(2).rightJustified(width, QLatin1Char(' '));
}

// ---------------------------------------------------------------- the order

TYiZhuShuXieModel::TYiZhuShuXieModel(SequenceSource seq) : m_seq(std::move(seq)) {}

// Draws six numbers from the sequence, one current group for each kind, even if a kind is not used
// later. The read-only flag is left as it was.
void TYiZhuShuXieModel::StartNew(qint64 yizhujilusn)
{
    m_lines.clear();
    m_YiZhuJiLuSN = yizhujilusn;
    m_DanYaoFenZuDaDanHao = next();
    m_CaoYaoFenZuDaDanHao = next();
    m_ZuiJinZhenLiaoFenZuDaDanHao = next();
    m_ZuiJinZuYaoFenZuDaDanHao = next();
    m_ZuiJinJianChaFenZuDaDanHao = next();
    m_ZuiJinJianYanFenZuDaDanHao = next();
}

// Drops the lines alone; the order number and the current groups stay, so lines added afterwards
// go on in the same groups.
void TYiZhuShuXieModel::Clear() { m_lines.clear(); }

int TYiZhuShuXieModel::IndexOf(qint64 id) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].MINGXIJILUSN == id)
            return i;
    return -1;
}

// The pointer leads into m_lines, so it holds only until a line is added, removed or sorted. Keep
// the id, not the pointer, across such calls.
const TYiZhuHang *TYiZhuShuXieModel::Line(qint64 id) const
{
    const int i = IndexOf(id);
    return i < 0 ? nullptr : &m_lines[i];
}

TYiZhuHang *TYiZhuShuXieModel::line(qint64 id)
{
    const int i = IndexOf(id);
    return i < 0 ? nullptr : &m_lines[i];
}

// Returns a reference so that callers can put a new group number in place of the current one. A
// kind not named here shares the group of 诊疗.
qint64 &TYiZhuShuXieModel::currentGroup(const QString &fenlei)
{
    if (fenlei == kDanYao)
        return m_DanYaoFenZuDaDanHao;
    if (fenlei == kCaoYao)
        return m_CaoYaoFenZuDaDanHao;
    if (fenlei == kZuYao)
        return m_ZuiJinZuYaoFenZuDaDanHao;
    if (fenlei == kJianCha)
        return m_ZuiJinJianChaFenZuDaDanHao;
    if (fenlei == kJianYan)
        return m_ZuiJinJianYanFenZuDaDanHao;
    return m_ZuiJinZhenLiaoFenZuDaDanHao;
}

qint64 TYiZhuShuXieModel::GroupOfKind(const QString &fenlei) const
{
    // currentGroup picks a field and changes nothing itself, so the cast merely lets a const
    // method share the lookup. The number is returned as a copy.
    return const_cast<TYiZhuShuXieModel *>(this)->currentGroup(fenlei);
}

void TYiZhuShuXieModel::sort()
{
    // Kind first, then group, then place within the group, which makes the lines of one group
    // neighbours; Normalize depends on that. Lines equal in all three keep their present order.
    std::stable_sort(m_lines.begin(), m_lines.end(), [](const TYiZhuHang &a, const TYiZhuHang &b) {
        if (a.QT_FENLEIXIANSHISHUNXU != b.QT_FENLEIXIANSHISHUNXU)
            return a.QT_FENLEIXIANSHISHUNXU < b.QT_FENLEIXIANSHISHUNXU;
        if (a.FENZUDADANHAO != b.FENZUDADANHAO)
            return a.FENZUDADANHAO < b.FENZUDADANHAO;
        return a.ZUNEIPAIXUHAO < b.ZUNEIPAIXUHAO;
    });
}

// ---------------------------------------------------------------- adding

QString TYiZhuShuXieModel::DuplicateRefusal(const T3MLItem &item, const QString &kind, qint64 *existing) const
{
    // Stays empty for grouped drugs and treatments, where the same item may appear again. A drug
    // already present as 组药 does not block it as 单药, because the line's kind has to match too.
    QString lineKind;
    if (isDrug(item.LB_3MDLB) && kind == kDanYao)
        lineKind = kDanYao;
    else if (item.LB_3MDLB == kCaoYao && kind == kCaoYao)
        lineKind = kCaoYao;
    if (lineKind.isEmpty())
        return QString();
    for (const TYiZhuHang &l : m_lines)
        if (l.FENLEI == lineKind && l.MLSN == item.MLSN) {
            // The id is written only when a duplicate is found; otherwise the caller's variable
            // keeps its value.
            if (existing)
                *existing = l.MINGXIJILUSN;
            return QStringLiteral("医嘱中已经有< %1 >项目,不能重复。你可以修改它或者删除上次录入后再重新录入")
                .arg(item.MC.trimmed());
        }
    return QString();
}

// Leaves FENZUDADANHAO for the caller to set, since the choice of group depends on whether a new
// one was asked for. The id and the place are two separate draws from the sequence.
TYiZhuHang TYiZhuShuXieModel::newLine(const QString &fenlei)
{
    TYiZhuHang l;
    l.FENLEI = fenlei;
    l.QT_FENLEIXIANSHISHUNXU = Rank(fenlei);
    l.MINGXIJILUSN = next();
    l.ZUNEIPAIXUHAO = next();
    l.YIZHUJILUSN = m_YiZhuJiLuSN;
    return l;
}

qint64 TYiZhuShuXieModel::AppendItem(const T3MLItem &item, const QString &kind, int quantity,
                                     const Decimal &specialPrice, bool newGroup)
{
    const QString fenlei = KindOfItem(item.LB_3MDLB, kind);
    // Refused before anything is drawn from the sequence or changed, so -1 means the order is as
    // it was.
    if (fenlei.isEmpty() || quantity <= 0)
        return -1;
    TYiZhuHang l = newLine(fenlei);
    l.LB_3MDLB = item.LB_3MDLB.trimmed();
    l.MC = item.MC.trimmed();
    l.GG = item.GG.trimmed();
    l.DW = item.DW.trimmed();
    l.YONGLIANG = quantity;
    l.DANJIA_K1 = item.DJ_SJ;
    // a special price of 0 is no special price
    l.SHIFOUTEJIA = specialPrice > Decimal();
    // The charged price starts equal to the list price unless a special price applies. SHIFOUTEJIA
    // then shields the line from the later discounts.
    l.DANJIA_K2 = l.SHIFOUTEJIA ? specialPrice : item.DJ_SJ;
    l.MLSN = item.MLSN;
    l.QT_YONGFA1 = item.YPCFYF1;
    l.QT_YONGFA2 = item.YPCFYF2;
    l.YPSFJY = item.YPSFJY;
    l.YBLB = item.YBLB;
    if (fenlei == kDanYao)
        l.YONGFA = item.YPCFYF1;
    // Taken by reference: the assignment below changes the model's current group, so later items
    // of this kind follow into the new group.
    qint64 &group = currentGroup(fenlei);
    // Single drugs and herbs stay in the one current group of their kind, so a request for a new
    // group is ignored for them.
    if (newGroup && fenlei != kDanYao && fenlei != kCaoYao)
        group = next();
    l.FENZUDADANHAO = group;
    // a new line of an existing group shares the group's values
    for (const TYiZhuHang &o : m_lines)
        if (o.FENZUDADANHAO == group && fenlei != kDanYao) {
            l.YONGFA = o.YONGFA;
            l.PINDU = o.PINDU;
            l.TIANSHU = o.TIANSHU;
            break;
        }
    // Sorting moves the stored copy, while the local l still holds the id to return.
    m_lines.append(l);
    sort();
    return l.MINGXIJILUSN;
}

// ---------------------------------------------------------------- in-place edits

void TYiZhuShuXieModel::SetQuantity(qint64 id, int v)
{
    if (TYiZhuHang *l = line(id))
        l->YONGLIANG = v;
}

// One text box serves several fields, and the line's kind picks which one. For 检查 and 检验 the text
// is dropped, as no field is chosen for them.
void TYiZhuShuXieModel::SetLineText(qint64 id, const QString &t)
{
    TYiZhuHang *l = line(id);
    if (!l)
        return;
    if (l->FENLEI == kDanYao)
        l->YONGFA = t.trimmed();
    else if (l->FENLEI == kCaoYao)
        l->CAOYAOPAOZHI = t.trimmed();
    else if (l->FENLEI == kZuYao || l->FENLEI == kZhenLiao)
        l->LINCHUANGYONGLIANG = t.trimmed();
}

// The line stays in the order and in the item counts, but Total, TargetBasis and StockRequest pass
// over it while the flag is on.
void TYiZhuShuXieModel::SetSelfSupplied(qint64 id, bool on)
{
    if (TYiZhuHang *l = line(id))
        l->SHIFOUZIBEI = on;
}

void TYiZhuShuXieModel::SetGroupValues(qint64 group, const QString &yongfa, int pindu, int tianshu)
{
    for (TYiZhuHang &l : m_lines)
        if (l.FENZUDADANHAO == group && l.FENLEI != kDanYao) {
            l.YONGFA = yongfa.trimmed();
            l.PINDU = pindu;
            l.TIANSHU = tianshu;
        }
    // Puts back the values that the kind fixes: a herb group given 2 times and 7 days ends with
    // PINDU 1 and TIANSHU 7.
    Normalize();
}

void TYiZhuShuXieModel::Normalize()
{
    // Has to come first: the loop recognises a group by neighbouring lines and takes the first of
    // them as the model for the rest.
    sort();
    qint64 lastGroup = 0;
    const TYiZhuHang *first = nullptr;
    for (TYiZhuHang &l : m_lines) {
        if (l.FENLEI != kDanYao) {
            // The null test marks the start of a group even when its number is 0, the starting
            // value of lastGroup.
            if (!first || l.FENZUDADANHAO != lastGroup) {
                first = &l;
                lastGroup = l.FENZUDADANHAO;
            } else {
                l.YONGFA = first->YONGFA;
                l.PINDU = first->PINDU;
                l.TIANSHU = first->TIANSHU;
            }
        } else {
            // Single drugs keep their own usage, so nothing is copied between them, and the next
            // line of another kind opens a group afresh.
            first = nullptr;
        }
        // Only grouped drugs have a free PINDU, while herbs and treatments keep a free TIANSHU.
        // With these fixed at 1, the same product serves every kind: 组药 of 2 units, 3 times, 5
        // days is 30, and a single drug of 30 is 30 × 1 × 1.
        if (l.FENLEI != kZuYao)
            l.PINDU = 1;
        if (l.FENLEI == kDanYao || l.FENLEI == kJianCha || l.FENLEI == kJianYan)
            l.TIANSHU = 1;
    }
}

// ---------------------------------------------------------------- totals

Decimal TYiZhuShuXieModel::Total() const
{
    Decimal t;
    for (const TYiZhuHang &l : m_lines)
        if (!l.SHIFOUZIBEI)
            t += OrderLineAmount(l);
    return t;
}

QString TYiZhuShuXieModel::TotalsText() const
{
    if (m_lines.isEmpty())
        return QString();
    // Both arrays run parallel to Kinds(); a seventh kind would need the size here and the bounds
    // of the loops below changed too.
    int counts[6] = {};
    Decimal sums[6];
    for (const TYiZhuHang &l : m_lines) {
        const int k = int(Kinds().indexOf(l.FENLEI));
        // An unknown kind has no slot, and its index of -1 would fall outside the arrays.
        if (k < 0)
            continue;
        // Counted before the self-supplied test, so such a line shows in the number of items but
        // adds nothing to the money.
        ++counts[k];
        if (!l.SHIFOUZIBEI)
            sums[k] += OrderLineAmount(l);
    }
    Decimal all;
    int n = 0;
    for (int k = 0; k < 6; ++k) {
        all += sums[k];
        n += counts[k];
    }
    QString out;
    for (int k = 0; k < 6; ++k) {
        out += QStringLiteral("%1%2项,小计%3元").arg(Kinds()[k]).arg(counts[k]).arg(MoneyText(sums[k]));
        // Breaks the text after the third kind, which leaves three kinds on the first row and
        // three with the grand total on the second.
        out += k == 2 ? QStringLiteral("\r\n") : QStringLiteral("; ");
    }
    out += QStringLiteral("合计%1项,共%2元(不计自备)").arg(n).arg(MoneyText(all));
    return out;
}

// ---------------------------------------------------------------- prices

void TYiZhuShuXieModel::ApplySlider(int percent)
{
    // Starts from DANJIA_K1, so settings do not pile up: 80 and then 90 percent of a list price of
    // 10 gives 9, not 7.2.
    for (TYiZhuHang &l : m_lines)
        if (!l.SHIFOUTEJIA)
            l.DANJIA_K2 = (l.DANJIA_K1 * Decimal::fromInt(percent) * Decimal::fromScaled(1, 2)).normalized();
}

void TYiZhuShuXieModel::RestoreListPrices()
{
    // Undoes the slider, the member ratio, a target total and a price typed by hand alike, because
    // all of them wrote to DANJIA_K2 and left DANJIA_K1 alone.
    for (TYiZhuHang &l : m_lines)
        if (!l.SHIFOUTEJIA)
            l.DANJIA_K2 = l.DANJIA_K1;
}

void TYiZhuShuXieModel::ApplyMemberRatio(const Decimal &ratio)
{
    // Also worked out from the list price, so it replaces an earlier slider or target price
    // instead of reducing it further.
    for (TYiZhuHang &l : m_lines)
        if (!l.SHIFOUTEJIA)
            l.DANJIA_K2 = MemberUnitPrice(l.DANJIA_K1, ratio);
}

void TYiZhuShuXieModel::TargetBasis(Decimal &S, Decimal &B) const
{
    S = Decimal();
    B = Decimal();
    for (const TYiZhuHang &l : m_lines) {
        if (l.SHIFOUZIBEI)
            continue;
        // The cast makes the whole product run in 64 bits; three int factors could overflow before
        // the conversion.
        const Decimal n = Decimal::fromInt(qint64(l.YONGLIANG) * l.PINDU * l.TIANSHU);
        if (l.SHIFOUTEJIA)
            S += n * l.DANJIA_K2;
        else
            B += n * l.DANJIA_K1;
    }
}

QString TYiZhuShuXieModel::TargetTotalPrecheck() const
{
    Decimal S, B;
    TargetBasis(S, B);
    // B is zero for an empty order too, and when all lines are self-supplied or special-priced.
    // There is then nothing to scale, and ApplyTargetTotal would divide by zero.
    return B.isZero() ? QStringLiteral("本张医嘱单项目原始单价为0,无法按比例整单折扣处理") : QString();
}

QString TYiZhuShuXieModel::ApplyTargetTotal(const Decimal &T)
{
    Decimal S, B;
    TargetBasis(S, B);
    if (B.isZero())
        return TargetTotalPrecheck();
    if (T.isNegative())
        return QStringLiteral("输入错误,优惠后的总金额必须大于或等于0");
    // Special-priced lines cannot go down, so their sum S is the floor. T equal to S passes and
    // brings the other lines to 0.
    if (T < S)
        return QStringLiteral("输入错误,因本医嘱含特价品目(不能折扣),所以优惠后的总金额必须大于 %1元")
            .arg(S.toString(3).rightJustified(8, QLatin1Char(' ')));
    // The other lines share what S leaves, in proportion to their list prices. With S 10, B 60 and
    // T 40, a list price of 20 becomes 20 × 30 / 60 = 10. Multiplying before dividing leaves one
    // rounding, to three decimals, so the new total can miss T slightly: 3 units listed at 5 with
    // T 10 get 3.333 and come to 9.999. Self-supplied lines are repriced as well, though B leaves
    // them out.
    for (TYiZhuHang &l : m_lines)
        if (!l.SHIFOUTEJIA)
            l.DANJIA_K2 = (l.DANJIA_K1 * (T - S)).divided(B, 3);
    return QString();
}

QString TYiZhuShuXieModel::LinePriceRefusal(qint64 id) const
{
    const TYiZhuHang *l = Line(id);
    if (l && l->SHIFOUTEJIA)
        return QStringLiteral("< %1 > 当前属于特价品目,不能进行折扣操作").arg(l->MC.trimmed());
    return QString();
}

// Changes the charged price alone and keeps the list price, so a later slider, member ratio or
// target total overwrites the typed value. An unknown id gives no refusal and changes nothing.
QString TYiZhuShuXieModel::SetLinePrice(qint64 id, const Decimal &value)
{
    const QString refusal = LinePriceRefusal(id);
    if (!refusal.isEmpty())
        return refusal;
    if (value.isNegative())
        return QStringLiteral("输入新的价格错误,必须大于或等于0");
    if (TYiZhuHang *l = line(id))
        l->DANJIA_K2 = value.rounded(3);
    return QString();
}

// ---------------------------------------------------------------- structure

bool TYiZhuShuXieModel::CanDrop(qint64 dragged, qint64 target) const
{
    const TYiZhuHang *a = Line(dragged);
    const TYiZhuHang *b = Line(target);
    // A line may move only among lines of its own kind, as the kind decides which fields it uses.
    // Whole-set lines stay put because DeleteLine removes them by group.
    return a && b && dragged != target && a->FENLEI == b->FENLEI && !a->SHIFOUZHENGDAN && !b->SHIFOUZHENGDAN;
}

bool TYiZhuShuXieModel::Drop(qint64 dragged, qint64 target)
{
    if (!CanDrop(dragged, target))
        return false;
    TYiZhuHang *a = line(dragged);
    TYiZhuHang *b = line(target);
    if (a->FENLEI == kDanYao || a->FENLEI == kCaoYao) {
        // Herbs or single drugs just trade places; their groups and their own usage stay as they
        // are.
        std::swap(a->ZUNEIPAIXUHAO, b->ZUNEIPAIXUHAO);
    } else {
        // the dragged line joins the target's group at the target's place
        const qint64 oldRank = a->ZUNEIPAIXUHAO;
        // With the dragged line at place 9 of group 10 and the target at place 5 of group 20, the
        // dragged line ends at place 5 of group 20 and the target at place 9 of the same group.
        a->ZUNEIPAIXUHAO = b->ZUNEIPAIXUHAO;
        a->FENZUDADANHAO = b->FENZUDADANHAO;
        // These must be copied before Normalize: if the dragged line ends up first in its new
        // group, its old values would otherwise be spread over all the others.
        a->PINDU = b->PINDU;
        a->TIANSHU = b->TIANSHU;
        a->YONGFA = b->YONGFA;
        b->ZUNEIPAIXUHAO = oldRank;
    }
    Normalize();
    return true;
}

QString TYiZhuShuXieModel::Split(qint64 id)
{
    TYiZhuHang *l = line(id);
    // An empty answer here means nothing was done, the same text as after a successful split. A
    // caller that must tell them apart compares the line's group.
    if (!l || l->FENLEI == kDanYao || l->FENLEI == kCaoYao)
        return QString();
    if (l->SHIFOUZHENGDAN)
        return QStringLiteral("< %1 >所在的分组是整单,不允许拆散!").arg(l->MC.trimmed());
    const qint64 g = next();
    l->FENZUDADANHAO = g;
    // The new group becomes the current one, so the next item of this kind added without a new
    // group joins the split line and not the group it left.
    currentGroup(l->FENLEI) = g;
    sort();
    return QString();
}

// An unknown id gives an empty question. For a whole-set line the text warns about the group,
// matching what DeleteLine will do.
QString TYiZhuShuXieModel::DeleteQuestion(qint64 id) const
{
    const TYiZhuHang *l = Line(id);
    if (!l)
        return QString();
    if (l->SHIFOUZHENGDAN)
        return QStringLiteral("将删除这个分组的所有项目,确认删除吗?");
    return QStringLiteral("确认删除该医嘱项目吗?\r\n名称: %1\r\n数量: %2\r\n单位: %3")
        .arg(l->MC.trimmed())
        .arg(l->YONGLIANG)
        .arg(l->DW.trimmed());
}

void TYiZhuShuXieModel::DeleteLine(qint64 id)
{
    const TYiZhuHang *l = Line(id);
    if (!l)
        return;
    if (l->SHIFOUZHENGDAN) {
        // The group number goes in by value, so it survives the erasing of the very line l points
        // to; l must not be used after this call.
        DeleteGroup(l->FENZUDADANHAO);
        return;
    }
    m_lines.removeAt(IndexOf(id));
}

void TYiZhuShuXieModel::DeleteGroup(qint64 group)
{
    // Goes by group number alone, whatever the kind, and keeps the order of the remaining lines,
    // so no sort is needed.
    m_lines.erase(std::remove_if(m_lines.begin(), m_lines.end(),
                                 [group](const TYiZhuHang &l) { return l.FENZUDADANHAO == group; }),
                  m_lines.end());
}

// ---------------------------------------------------------------- loading, templates, saving

void TYiZhuShuXieModel::LoadLines(const fb::DataSet &ds, bool dangqianjiage)
{
    // The order number and the read-only flag are not touched here. Lines created later are
    // stamped with m_YiZhuJiLuSN, so that has to be set separately.
    m_lines.clear();
    // -1 stands for "no such line read yet" and is tested after the loop.
    m_DanYaoFenZuDaDanHao = -1;
    m_CaoYaoFenZuDaDanHao = -1;
    for (int r = 0; r < ds.rowCount(); ++r) {
        TYiZhuHang l;
        l.YIZHUJILUSN = num(ds, r, "YIZHUJILUSN");
        l.MINGXIJILUSN = num(ds, r, "MINGXIJILUSN");
        l.MLSN = num(ds, r, "MLSN");
        l.MC = text(ds, r, "MC");
        l.GG = text(ds, r, "GG");
        l.DW = text(ds, r, "DW");
        l.FENLEI = text(ds, r, "FENLEI");
        l.YONGLIANG = int(num(ds, r, "YONGLIANG"));
        l.PINDU = int(num(ds, r, "PINDU"));
        l.TIANSHU = int(num(ds, r, "TIANSHU"));
        l.LINCHUANGYONGLIANG = text(ds, r, "LINCHUANGYONGLIANG");
        l.YONGFA = text(ds, r, "YONGFA");
        l.FENZUDADANHAO = num(ds, r, "FENZUDADANHAO");
        l.ZUNEIPAIXUHAO = num(ds, r, "ZUNEIPAIXUHAO");
        l.SHIFOUZIBEI = value(ds, r, "SHIFOUZIBEI").toBool();
        l.CAOYAOPAOZHI = text(ds, r, "CAOYAOPAOZHI");
        l.SHIFOUZHENGDAN = value(ds, r, "SHIFOUZHENGDAN").toBool();
        // An absent value must become -1; num() alone would turn it into 0.
        l.ZHENGDANLEIXINGSN = value(ds, r, "ZHENGDANLEIXINGSN").isValid() ? num(ds, r, "ZHENGDANLEIXINGSN") : -1;
        l.DANJIA_K1 = money(ds, r, "DANJIA_K1");
        l.DANJIA_K2 = money(ds, r, "DANJIA_K2");
        l.YPSFJY = value(ds, r, "YPSFJY").toBool();
        l.YBLB = text(ds, r, "YBLB");
        l.LB_3MDLB = text(ds, r, "LB_3MDLB");
        l.QT_YONGFA1 = text(ds, r, "QT_YONGFA1");
        l.QT_YONGFA2 = text(ds, r, "QT_YONGFA2");
        l.SHIFOUTEJIA = value(ds, r, "SHIFOUTEJIA").toBool();
        // Worked out from the kind instead of read, so the sort order follows Kinds().
        l.QT_FENLEIXIANSHISHUNXU = Rank(l.FENLEI);
        // a reused order at today's prices keeps an item's special price in force
        const Decimal special = money(ds, r, "TEJIA_DANGQIAN");
        if (dangqianjiage && special > Decimal()) {
            l.DANJIA_K2 = special;
            l.SHIFOUTEJIA = true;
        }
        // Remembers the group of the last row of these two kinds, so that drugs or herbs added
        // later join the loaded ones.
        if (l.FENLEI == kDanYao)
            m_DanYaoFenZuDaDanHao = l.FENZUDADANHAO;
        else if (l.FENLEI == kCaoYao)
            m_CaoYaoFenZuDaDanHao = l.FENZUDADANHAO;
        m_lines.append(l);
    }
    // lines added after loading start new groups of the grouped kinds
    m_ZuiJinZhenLiaoFenZuDaDanHao = next();
    m_ZuiJinZuYaoFenZuDaDanHao = next();
    m_ZuiJinJianChaFenZuDaDanHao = next();
    m_ZuiJinJianYanFenZuDaDanHao = next();
    if (m_DanYaoFenZuDaDanHao == -1)
        m_DanYaoFenZuDaDanHao = next();
    if (m_CaoYaoFenZuDaDanHao == -1)
        m_CaoYaoFenZuDaDanHao = next();
    // The rows may come in any order and with uneven group values; sorting and evening them out
    // here gives the later edits a consistent list.
    Normalize();
}

qint64 TYiZhuShuXieModel::ApplyTemplate(const fb::DataSet &ds, const SpecialPriceSource &special, bool newGroup)
{
    // An empty template changes nothing and draws no numbers.
    if (ds.rowCount() == 0)
        return -1;
    const QString headerKind = text(ds, 0, "YIZHUFENLEI");
    const bool recipe = headerKind == kCaoYao;
    // A header kind not named below, 组药 among them, is filed as 诊疗.
    QString fenlei = kZhenLiao;
    if (recipe || headerKind == kDanYao || headerKind == kJianCha || headerKind == kJianYan)
        fenlei = headerKind;
    // Done once before the loop, and before the group is read for the new line. Herbs and single
    // drugs go on in their current group.
    if (!recipe && fenlei != kDanYao && fenlei != kCaoYao && newGroup)
        currentGroup(fenlei) = next();
    qint64 last = -1;
    // A herbal recipe brings in all its rows; for any other kind the first row alone is used.
    const int rows = recipe ? ds.rowCount() : 1;
    for (int r = 0; r < rows; ++r) {
        const qint64 mlsn = num(ds, r, "MLSN");
        // Replaces an equal herb or single drug where the catalogue path refuses it. The new line
        // has a new id, so an id held from before no longer finds anything. If a recipe lists one
        // herb twice, the later row wins.
        if (fenlei == kCaoYao || fenlei == kDanYao)
            m_lines.erase(std::remove_if(m_lines.begin(), m_lines.end(),
                                         [&](const TYiZhuHang &l) { return l.FENLEI == fenlei && l.MLSN == mlsn; }),
                          m_lines.end());
        TYiZhuHang l = newLine(fenlei);
        l.LB_3MDLB = text(ds, r, "LB_3MDLB");
        l.MC = text(ds, r, "MC");
        l.GG = text(ds, r, "GG");
        l.DW = text(ds, r, "DW");
        l.YONGLIANG = int(num(ds, r, "YONGLIANG"));
        l.DANJIA_K1 = money(ds, r, "DJ_SJ");
        // The source may be an empty function, which would throw if called; the item then has no
        // special price.
        const Decimal sp = special ? special(mlsn) : Decimal();
        l.SHIFOUTEJIA = sp > Decimal();
        l.DANJIA_K2 = l.SHIFOUTEJIA ? sp : l.DANJIA_K1;
        l.MLSN = mlsn;
        l.YPSFJY = value(ds, r, "YPSFJY").toBool();
        l.YBLB = text(ds, r, "YBLB");
        l.YONGFA = text(ds, r, "YONGFA");
        if (recipe) {
            l.CAOYAOPAOZHI = text(ds, r, "CAOYAOPAOZHI");
        } else {
            l.QT_YONGFA1 = text(ds, r, "YPCFYF1");
            l.QT_YONGFA2 = text(ds, r, "YPCFYF2");
        }
        l.FENZUDADANHAO = currentGroup(fenlei);
        m_lines.append(l);
        last = l.MINGXIJILUSN;
    }
    // A line that sorts behind others in its group takes their usage, PINDU and TIANSHU here, in
    // place of the usage read from the template.
    Normalize();
    return last;
}

// Self-supplied lines are saved too, with their flag. The records follow the present order of
// m_lines, and nothing is evened out here.
TYiZhuMingXiList TYiZhuShuXieModel::ToSaveList() const
{
    TYiZhuMingXiList out;
    for (const TYiZhuHang &l : m_lines) {
        _YiZhuMingXiRec r;
        r.MINGXIJILUSN = l.MINGXIJILUSN;
        r.MLSN = l.MLSN;
        r.MC = l.MC.trimmed();
        r.GG = l.GG.trimmed();
        r.DW = l.DW.trimmed();
        r.FENLEI = l.FENLEI;
        r.YONGLIANG = l.YONGLIANG;
        r.PINDU = l.PINDU;
        r.TIANSHU = l.TIANSHU;
        r.LINCHUANGYONGLIANG = l.LINCHUANGYONGLIANG.trimmed();
        r.YONGFA = l.YONGFA.trimmed();
        r.FENZUDADANHAO = l.FENZUDADANHAO;
        r.ZUNEIPAIXUHAO = l.ZUNEIPAIXUHAO;
        r.SHIFOUZIBEI = l.SHIFOUZIBEI;
        r.CAOYAOPAOZHI = l.CAOYAOPAOZHI.trimmed();
        r.SHIFOUZHENGDAN = l.SHIFOUZHENGDAN;
        r.ZHENGDANLEIXINGSN = l.ZHENGDANLEIXINGSN;
        r.YPSFJY = l.YPSFJY;
        r.YBLB = l.YBLB.trimmed();
        r.DANJIA_K1 = l.DANJIA_K1;
        r.DANJIA_K2 = l.DANJIA_K2;
        r.SHIFOUTEJIA = l.SHIFOUTEJIA;
        out.append(r);
    }
    return out;
}

TWuPinChuKuDict TYiZhuShuXieModel::StockRequest() const
{
    TWuPinChuKuDict out;
    for (const TYiZhuHang &l : m_lines) {
        if (l.SHIFOUZIBEI)
            continue;
        _TWuPinChuKuTempRec r;
        r.MLSN = l.MLSN;
        r.MC = l.MC.trimmed();
        r.GG = l.GG.trimmed();
        r.DW = l.DW.trimmed();
        // The full amount for the whole course: 2 units, 3 times, 5 days ask for 30. The cast
        // keeps the product in 64 bits.
        r.SL = qint64(l.YONGLIANG) * l.PINDU * l.TIANSHU;
        r.SJ = l.DANJIA_K2;
        r.LB_3MDLB = l.LB_3MDLB;
        r.YPSFJY = l.YPSFJY;
        r.YBLB = l.YBLB;
        // Keyed by line, not by item, so one drug on two lines makes two entries that are not
        // added up.
        out.insert(l.MINGXIJILUSN, r);
    }
    return out;
}
