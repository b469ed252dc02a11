/*
 * Turns per-column choices of condition and sort order into a parameterised SQL query, and runs
 * the count, the statistics and the grid's statement from it. setColumns gives each column one
 * slot in four parallel lists; setCondition and setOrder fill slots, and the cancel methods put
 * None back. build joins the filled slots behind a base query into a Query, whose filteredSql
 * feeds count and statistic and whose sql feeds prepare, all with the same params. Slots can only
 * be filled after setColumns, because column indexes are checked against m_columns. The subject
 * table stands apart from this: it is built once and looked up by name.
 */
#include "UWanNengChaXunModel.h"

#include <QLocale>

namespace {

// The included list is pasted into the initializer of raw, so its entries must follow the member
// order of Raw: name, SQL lines, column definitions. The SQL lines are joined with CR LF into one
// text.
QVector<TWanNengKeMu> makeSubjects()
{
    struct Raw {
        QString name;
        QStringList lines;
        QVector<_TZiDuanDingYi> defs;
    };
    const QVector<Raw> raw = {
#include "UWanNengChaXunKeMu.inc"
    };
    QVector<TWanNengKeMu> subjects;
    for (const Raw &r : raw)
        subjects.push_back({r.name, r.lines.join(QStringLiteral("\r\n")), r.defs});
    return subjects;
}

// Doubles the inner quotes before adding the outer pair; the other way round would double the
// outer ones too. O'Neil becomes 'O''Neil'. The result goes into descriptions only, as typed text
// reaches the SQL as a parameter.
QString quoted(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString dayText(const QDate &d)
{
    return quoted(d.toString(QStringLiteral("yyyy-MM-dd")));
}

// The value as the description shows it.
QString describe(TZiDuanZhongLei kind, const TValue &v)
{
    // Text is trimmed here just as in bound, so the description shows the text that is really
    // compared.
    switch (kind) {
    case TZiDuanZhongLei::Text:
        return quoted(v.asString().trimmed());
    case TZiDuanZhongLei::Integer:
        return QString::number(v.asInt64());
    case TZiDuanZhongLei::Decimal:
        return v.asDecimal().normalized().toString();
    case TZiDuanZhongLei::Boolean:
        return v.asBoolean() ? QStringLiteral("是") : QStringLiteral("否");
    case TZiDuanZhongLei::DateTime:
        return dayText(v.asDateTime().date());
    case TZiDuanZhongLei::Other:
        break;
    }
    return QString();
}

// The value as it is bound.
QVariant bound(TZiDuanZhongLei kind, const TValue &v)
{
    switch (kind) {
    case TZiDuanZhongLei::Text:
        return v.asString().trimmed();
    case TZiDuanZhongLei::Integer:
        return QVariant(qlonglong(v.asInt64()));
    case TZiDuanZhongLei::Decimal:
        return QVariant::fromValue(v.asDecimal());
    // Boolean and DateTime do not come here: setCondition writes Boolean values as literals and
    // binds the day boundaries of dates itself.
    default:
        return QVariant();
    }
}

} // namespace

// Built on the first call and constant afterwards, so this reference and the pointers handed out
// by the lookup below stay valid while the program runs.
const QVector<TWanNengKeMu> &WanNengChaXunKeMu()
{
    static const QVector<TWanNengKeMu> subjects = makeSubjects();
    return subjects;
}

// The name must match exactly, including case. The pointer leads into the static table, so the
// caller must not delete it.
const TWanNengKeMu *WanNengChaXunKeMu(const QString &name)
{
    for (const TWanNengKeMu &s : WanNengChaXunKeMu())
        if (s.MingCheng == name)
            return &s;
    return nullptr;
}

// Both names are upper-cased, so case does not matter. With duplicates the first definition wins.
// On no match out keeps its old content, so test the result before using it.
bool ChaZhaoZiDuanDingYi(const QVector<_TZiDuanDingYi> &list, const QString &name, _TZiDuanDingYi &out)
{
    const QLocale locale;
    const QString wanted = locale.toUpper(name);
    for (const _TZiDuanDingYi &d : list) {
        if (locale.toUpper(d.FieldName) == wanted) {
            out = d;
            return true;
        }
    }
    return false;
}

// A result of Other shuts the column out of conditions, since accepts refuses each command for it.
// fixedOrSingle decides this for String and Double columns: with the flag set they become Other,
// without it Text and Decimal.
TZiDuanZhongLei ZiDuanZhongLei(const fb::Field &field)
{
    switch (field.type) {
    case fb::FieldType::String:
        return field.fixedOrSingle ? TZiDuanZhongLei::Other : TZiDuanZhongLei::Text;
    case fb::FieldType::Text:
        return TZiDuanZhongLei::Text;
    case fb::FieldType::Integer:
    case fb::FieldType::BigInt:
        return TZiDuanZhongLei::Integer;
    case fb::FieldType::Decimal:
        return TZiDuanZhongLei::Decimal;
    case fb::FieldType::Double:
        return field.fixedOrSingle ? TZiDuanZhongLei::Other : TZiDuanZhongLei::Decimal;
    case fb::FieldType::Boolean:
        return TZiDuanZhongLei::Boolean;
    case fb::FieldType::Date:
    case fb::FieldType::Time:
    case fb::FieldType::Timestamp:
        return TZiDuanZhongLei::DateTime;
    default:
        return TZiDuanZhongLei::Other;
    }
}

// Slots are tested by comparing with this text. An empty string would count as a filled slot, and
// build would write it into the SQL.
const QString TWanNengChaXunModel::None = QStringLiteral("_NONE_");

// m_linkAnd is left alone, so the chosen connector outlives a change of columns.
void TWanNengChaXunModel::clear()
{
    m_columns.clear();
    m_ConditionStrings.clear();
    m_ConditionDescription.clear();
    m_OrderStrings.clear();
    m_ConditionParams.clear();
}

// The order matters: the two cancel calls size the slot lists from m_columns, so the new columns
// must be in place first. With three columns, each text list ends up with three None entries and
// m_ConditionParams with three empty sets.
void TWanNengChaXunModel::setColumns(const QVector<Column> &columns)
{
    clear();
    m_columns = columns;
    cancelAllConditions();
    cancelAllOrders();
}

// setCondition relies on this check: its Boolean branch treats a command other than DengYu as "not
// equal", which is right only because nothing but DengYu and BuDengYu gets through.
bool TWanNengChaXunModel::accepts(TZiDuanZhongLei kind, TTiaoJianMingLing cmd)
{
    switch (kind) {
    case TZiDuanZhongLei::Text:
    case TZiDuanZhongLei::Integer:
    case TZiDuanZhongLei::Decimal:
        return true;
    case TZiDuanZhongLei::Boolean:
        return cmd == TTiaoJianMingLing::DengYu || cmd == TTiaoJianMingLing::BuDengYu;
    case TZiDuanZhongLei::DateTime:
        return cmd != TTiaoJianMingLing::BaoHan;
    case TZiDuanZhongLei::Other:
        break;
    }
    return false;
}

TUsualInputFrmType TWanNengChaXunModel::inputKind(TZiDuanZhongLei kind, TTiaoJianMingLing cmd)
{
    // Tested before the kind, because "contains" looks for a piece of text even in a number
    // column.
    if (cmd == TTiaoJianMingLing::BaoHan)
        return eIT_Text;
    switch (kind) {
    case TZiDuanZhongLei::Integer:
        return eIT_Integer;
    case TZiDuanZhongLei::Decimal:
        return eIT_Float;
    case TZiDuanZhongLei::Boolean:
        return eIT_Boolean;
    case TZiDuanZhongLei::DateTime:
        return eIT_Date;
    default:
        return eIT_Text;
    }
}

TValue TWanNengChaXunModel::initialValue(TZiDuanZhongLei kind, const QDate &today)
{
    switch (kind) {
    case TZiDuanZhongLei::Integer:
    case TZiDuanZhongLei::Decimal:
        return TValue(0);
    case TZiDuanZhongLei::Boolean:
        return TValue(true);
    case TZiDuanZhongLei::DateTime:
        return TValue(today.startOfDay());
    default:
        return TValue(QString());
    }
}

// Differs from initialValue only for Boolean, which takes no "between" and so gets an empty
// string.
TValue TWanNengChaXunModel::initialExtra(TZiDuanZhongLei kind, const QDate &today)
{
    switch (kind) {
    case TZiDuanZhongLei::Integer:
    case TZiDuanZhongLei::Decimal:
        return TValue(0);
    case TZiDuanZhongLei::DateTime:
        return TValue(today.startOfDay());
    default:
        return TValue(QString());
    }
}

QString TWanNengChaXunModel::prompt(TTiaoJianMingLing cmd, const QString &label, bool second)
{
    switch (cmd) {
    case TTiaoJianMingLing::DaYu:
        return QStringLiteral("查询 [%1] 栏目大于的指定值").arg(label);
    case TTiaoJianMingLing::XiaoYu:
        return QStringLiteral("查询 [%1] 栏目小于的指定值").arg(label);
    case TTiaoJianMingLing::JieYu:
        return second ? QStringLiteral("查询 [%1] 栏目右边界值").arg(label) : QStringLiteral("查询 [%1] 栏目左边界值").arg(label);
    case TTiaoJianMingLing::DengYu:
        return QStringLiteral("查询 [%1] 栏目等于的指定值").arg(label);
    case TTiaoJianMingLing::BuDengYu:
        return QStringLiteral("查询 [%1] 栏目不等于的指定值").arg(label);
    case TTiaoJianMingLing::BaoHan:
        return QStringLiteral("查询 [%1] 栏目包含指定值").arg(label);
    }
    return QString();
}

// The checks come first and the three lists are written last, so a refused command leaves the slot
// as it was. The field name goes into the SQL as it stands, so it must be a valid column reference
// in the base query. A row whose column is NULL matches none of the conditions built here, not
// even "not equal", since SQL comparisons with NULL are never true.
bool TWanNengChaXunModel::setCondition(int col, TTiaoJianMingLing cmd, const TValue &v1, const TValue &v2)
{
    if (col < 0 || col >= m_columns.size())
        return false;
    const Column &c = m_columns.at(col);
    if (!accepts(c.Kind, cmd))
        return false;
    const QString f = c.FieldName;
    const QString h = c.DisplayLabel;
    // parameter names unique per slot
    const QString p1 = QStringLiteral("WNCX%1_1").arg(col);
    // The column index keeps the names apart, so build can merge the parameters of all slots into
    // one set. Column 3 uses WNCX3_1 and, where two values are needed, WNCX3_2.
    const QString p2 = QStringLiteral("WNCX%1_2").arg(col);
    const QString m1 = QLatin1Char(':') + p1;
    const QString m2 = QLatin1Char(':') + p2;
    QString cond, desc;
    fb::Params params;

    // Written as a literal, so params stays empty. v1 only picks between two fixed words, and no
    // entered text gets into the SQL.
    if (c.Kind == TZiDuanZhongLei::Boolean) {
        const QString lit = v1.asBoolean() ? QStringLiteral(" TRUE ") : QStringLiteral(" FALSE ");
        cond = f + (cmd == TTiaoJianMingLing::DengYu ? QStringLiteral(" =") : QStringLiteral(" <>")) + lit;
        desc = h + (cmd == TTiaoJianMingLing::DengYu ? QStringLiteral(" = ") : QStringLiteral(" 不等于 "))
            + describe(c.Kind, v1);
    } else if (c.Kind == TZiDuanZhongLei::DateTime) {
        // whole days as half-open ranges, so a row stamped in the day's last minute still
        // belongs to its day
        const QDate day = v1.asDateTime().date();
        const QDateTime start = day.startOfDay();
        // The day is advanced before startOfDay is taken; adding 24 hours to start would miss the
        // boundary on days made shorter or longer by a clock change.
        const QDateTime next = day.addDays(1).startOfDay();
        switch (cmd) {
        // Later than 2024-03-05 means from 2024-03-06 00:00 on, so the next day's start is bound
        // with >= while the description keeps the entered day.
        case TTiaoJianMingLing::DaYu:
            cond = f + QStringLiteral(" >= ") + m1;
            params.insert(p1, next);
            desc = h + QStringLiteral(" 大于 ") + dayText(day);
            break;
        case TTiaoJianMingLing::XiaoYu:
            cond = f + QStringLiteral(" < ") + m1;
            params.insert(p1, start);
            desc = h + QStringLiteral(" 小于 ") + dayText(day);
            break;
        case TTiaoJianMingLing::JieYu: {
            // The right day is included by binding the start of the day after it: 2024-03-01 to
            // 2024-03-03 becomes >= 03-01 00:00 and < 03-04 00:00. The bounds are not swapped, so
            // a left day later than the right one finds nothing.
            const QDate right = v2.asDateTime().date();
            cond = QStringLiteral(" ( ") + f + QStringLiteral(" >= ") + m1 + QStringLiteral(" AND ") + f
                + QStringLiteral(" < ") + m2 + QStringLiteral(" ) ");
            params.insert(p1, start);
            params.insert(p2, right.addDays(1).startOfDay());
            desc = h + QStringLiteral(" 介于 %1 至 %2 之间 ").arg(dayText(day), dayText(right));
            break;
        }
        case TTiaoJianMingLing::DengYu:
            cond = QStringLiteral(" ( ") + f + QStringLiteral(" >= ") + m1 + QStringLiteral(" AND ") + f
                + QStringLiteral(" < ") + m2 + QStringLiteral(" ) ");
            params.insert(p1, start);
            params.insert(p2, next);
            desc = h + QStringLiteral(" = ") + dayText(day);
            break;
        // The complement of the day's range, hence OR: for 2024-03-05, rows before 03-05 00:00 or
        // from 03-06 00:00 on.
        case TTiaoJianMingLing::BuDengYu:
            cond = QStringLiteral(" ( ") + f + QStringLiteral(" < ") + m1 + QStringLiteral(" OR ") + f
                + QStringLiteral(" >= ") + m2 + QStringLiteral(" ) ");
            params.insert(p1, start);
            params.insert(p2, next);
            desc = h + QStringLiteral(" 不等于 ") + dayText(day);
            break;
        // accepts has already refused this command for dates; returning here also keeps an empty
        // condition out of the slot.
        case TTiaoJianMingLing::BaoHan:
            return false;
        }
    } else {
        switch (cmd) {
        case TTiaoJianMingLing::DaYu:
            cond = f + QStringLiteral(" > ") + m1;
            desc = h + QStringLiteral(" 大于 ") + describe(c.Kind, v1);
            params.insert(p1, bound(c.Kind, v1));
            break;
        case TTiaoJianMingLing::XiaoYu:
            cond = f + QStringLiteral(" < ") + m1;
            desc = h + QStringLiteral(" 小于 ") + describe(c.Kind, v1);
            params.insert(p1, bound(c.Kind, v1));
            break;
        // Both ends are included as entered: between 10 and 20 also takes 10 and 20 themselves.
        case TTiaoJianMingLing::JieYu:
            cond = QStringLiteral(" ( ") + f + QStringLiteral(" >= ") + m1 + QStringLiteral(" AND ") + f
                + QStringLiteral(" <= ") + m2 + QStringLiteral(" ) ");
            desc = h + QStringLiteral(" 介于 %1 至 %2 之间 ").arg(describe(c.Kind, v1), describe(c.Kind, v2));
            params.insert(p1, bound(c.Kind, v1));
            params.insert(p2, bound(c.Kind, v2));
            break;
        case TTiaoJianMingLing::DengYu:
            cond = f + QStringLiteral(" = ") + m1;
            desc = h + QStringLiteral(" = ") + describe(c.Kind, v1);
            params.insert(p1, bound(c.Kind, v1));
            break;
        case TTiaoJianMingLing::BuDengYu:
            cond = f + QStringLiteral(" <> ") + m1;
            desc = h + QStringLiteral(" 不等于 ") + describe(c.Kind, v1);
            params.insert(p1, bound(c.Kind, v1));
            break;
        // For 12 the pattern is %12%, which finds 112 and 125. Empty text gives %%, which matches
        // any value that is not NULL.
        case TTiaoJianMingLing::BaoHan: {
            // the operator's own % and _ stay wildcards; numbers are compared in their text form
            const QString text = v1.asString().trimmed();
            cond = f + QStringLiteral(" LIKE ") + m1;
            desc = h + QStringLiteral(" 包含 ") + quoted(text);
            params.insert(p1, QLatin1Char('%') + text + QLatin1Char('%'));
            break;
        }
        }
    }
    m_ConditionStrings[col] = cond;
    m_ConditionDescription[col] = desc;
    m_ConditionParams[col] = params;
    return true;
}

// Text, description and parameters are reset together, so the three lists keep describing the same
// state. An index outside the columns is ignored.
void TWanNengChaXunModel::cancelCondition(int col)
{
    if (col < 0 || col >= m_columns.size())
        return;
    m_ConditionStrings[col] = None;
    m_ConditionDescription[col] = None;
    m_ConditionParams[col].clear();
}

// Priority follows the column position, not the order of calls: sorting column 3 and afterwards
// column 1 still gives ORDER BY column 1, then column 3. A second call for a column replaces its
// direction.
void TWanNengChaXunModel::setOrder(int col, bool ascending)
{
    if (col >= 0 && col < m_columns.size())
        m_OrderStrings[col] = m_columns.at(col).FieldName + (ascending ? QStringLiteral(" ASC ") : QStringLiteral(" DESC "));
}

void TWanNengChaXunModel::cancelOrder(int col)
{
    if (col >= 0 && col < m_columns.size())
        m_OrderStrings[col] = None;
}

// Rebuilds the lists instead of overwriting entries, so their length fits m_columns even when they
// were just emptied.
void TWanNengChaXunModel::cancelAllConditions()
{
    m_ConditionStrings.clear();
    m_ConditionDescription.clear();
    m_ConditionParams.clear();
    for (int i = 0; i < m_columns.size(); ++i) {
        m_ConditionStrings << None;
        m_ConditionDescription << None;
        m_ConditionParams << fb::Params();
    }
}

void TWanNengChaXunModel::cancelAllOrders()
{
    m_OrderStrings.clear();
    for (int i = 0; i < m_columns.size(); ++i)
        m_OrderStrings << None;
}

bool TWanNengChaXunModel::hasConditionsOrOrders() const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_ConditionStrings.value(i) != None || m_OrderStrings.value(i) != None)
            return true;
    return false;
}

// Each condition gets its own parentheses, so one that holds an OR inside keeps its meaning next
// to the connector. With columns 0 and 2 set, the base query is followed by a WHERE line for
// column 0 and an AND or OR line for column 2. The base query must therefore end where a WHERE may
// follow. With no filled slot the SQL is the base query alone and the description just its
// heading.
TWanNengChaXunModel::Query TWanNengChaXunModel::build(const QString &baseSql) const
{
    Query q;
    QStringList lines{baseSql};
    QString description = QStringLiteral("查询条件:");
    bool first = true;
    for (int i = 0; i < m_ConditionStrings.size(); ++i) {
        if (m_ConditionStrings.at(i) == None)
            continue;
        if (first) {
            lines << QStringLiteral(" WHERE ( ") + m_ConditionStrings.at(i) + QStringLiteral(" ) ");
            description += QStringLiteral(" [") + m_ConditionDescription.value(i) + QStringLiteral(" ]");
        } else {
            lines << (m_linkAnd ? QStringLiteral(" AND ( ") : QStringLiteral(" OR ( ")) + m_ConditionStrings.at(i)
                    + QStringLiteral(" ) ");
            description += (m_linkAnd ? QStringLiteral(" 并且 ") : QStringLiteral(" 或者 ")) + QLatin1Char('[')
                + m_ConditionDescription.value(i) + QLatin1Char(']');
        }
        first = false;
        // Only filled slots add their values, so the merged set matches the placeholders written
        // into the text.
        const fb::Params &p = m_ConditionParams.at(i);
        for (auto it = p.cbegin(); it != p.cend(); ++it)
            q.params.insert(it.key(), it.value());
    }
    // Taken before the sort terms are added, because count and statistic wrap this text in a
    // subquery, where sorting would not change the result. Both texts hold the same placeholders,
    // so q.params fits either.
    q.filteredSql = lines.join(QStringLiteral("\r\n"));
    first = true;
    for (const QString &term : m_OrderStrings) {
        if (term == None)
            continue;
        lines << (first ? QStringLiteral(" ORDER BY ") : QStringLiteral(" , ")) + term;
        first = false;
    }
    q.sql = lines.join(QStringLiteral("\r\n"));
    q.description = description;
    return q;
}

QString TWanNengChaXunModel::countSql(const QString &filteredSql)
{
    return QStringLiteral("SELECT COUNT(*) FROM (\r\n") + filteredSql + QStringLiteral("\r\n) AS WanNengJiShu");
}

QString TWanNengChaXunModel::statisticSql(const QString &filteredSql, const QString &field, TTongJiMingLing cmd)
{
    // a NULL counts as 0, and as a row for the average
    QString agg;
    // The average asks for the sum too, and statistic divides it by COUNT(*). For the values 4,
    // NULL and 8 the query returns 3 and 12, so the average is 4, while MIN returns 0 because of
    // the NULL.
    switch (cmd) {
    case TTongJiMingLing::PingJun:
    case TTongJiMingLing::LeiJia:
        agg = QStringLiteral("SUM");
        break;
    case TTongJiMingLing::ZuiDa:
        agg = QStringLiteral("MAX");
        break;
    case TTongJiMingLing::ZuiXiao:
        agg = QStringLiteral("MIN");
        break;
    }
    // The names are filled in before filteredSql is joined on, so a % with a digit in the query
    // text is not taken for a placeholder.
    return QStringLiteral("SELECT COUNT(*), %1(COALESCE(%2, 0)) FROM (\r\n").arg(agg, field) + filteredSql
        + QStringLiteral("\r\n) AS WanNengTongJi");
}

QString TWanNengChaXunModel::statisticText(TTongJiMingLing cmd, const QString &label, const Decimal &value)
{
    QString what;
    switch (cmd) {
    case TTongJiMingLing::PingJun:
        what = QStringLiteral("平均值");
        break;
    case TTongJiMingLing::LeiJia:
        what = QStringLiteral("累加值");
        break;
    case TTongJiMingLing::ZuiDa:
        what = QStringLiteral("最大值");
        break;
    case TTongJiMingLing::ZuiXiao:
        what = QStringLiteral("最小值");
        break;
    }
    // The three texts are filled in by one call, so a %2 inside a label stays as it is. The number
    // is padded on the left to 8 characters: 123.450 gets one space, and a longer number is not
    // cut.
    return QStringLiteral(" [%1] %2 %3").arg(label, what, value.toString(3).rightJustified(8));
}

namespace {

// A statistic's value as an exact decimal; throws when it cannot be read as one.
Decimal toDecimal(const QVariant &v)
{
    // An invalid variant counts as 0 and does not run into the "not a number" error below.
    if (!v.isValid())
        return Decimal::fromInt(0);
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    // Goes through the shortest text that reads back as the same double, so 0.1 becomes 0.1 and
    // not its long binary expansion. The f format keeps exponents out of the text to parse.
    if (v.metaType().id() == QMetaType::Double) {
        const std::optional<Decimal> d
            = Decimal::parse(QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest));
        if (d)
            return d->normalized();
        throw fb::Error(QStringLiteral("统计结果超出可表示的范围: %1").arg(v.toDouble()));
    }
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok)
        throw fb::Error(QStringLiteral("统计结果不是数字: %1").arg(v.toString()));
    return Decimal::fromInt(n);
}

} // namespace

// One query delivers both row count and aggregate, so an average divides figures taken from the
// same rows. value is written only when the result is true.
bool TWanNengChaXunModel::statistic(fb::Connection &conn, const Query &q, const QString &field, TTongJiMingLing cmd,
                                    Decimal &value)
{
    const fb::DataSet r = conn.query(statisticSql(q.filteredSql, field, cmd), q.params);
    if (r.rowCount() != 1)
        throw fb::Error(QStringLiteral("统计查询没有返回结果"));
    const qint64 rows = r.value(0, 0).toLongLong();
    const Decimal total = toDecimal(r.value(0, 1));
    if (cmd != TTongJiMingLing::PingJun) {
        value = total;
        return true;
    }
    // Reached only for the average, where no rows would mean dividing by zero.
    if (rows == 0)
        return false;
    value = total.divided(Decimal::fromInt(rows), 3);
    return true;
}

// A result without exactly one row gives 0 here, whereas statistic throws.
qint64 TWanNengChaXunModel::count(fb::Connection &conn, const Query &q)
{
    const fb::DataSet r = conn.query(countSql(q.filteredSql), q.params);
    return r.rowCount() == 1 ? r.value(0, 0).toLongLong() : 0;
}

// Uses sql, not filteredSql, so the rows come in the chosen order. The caller receives ownership
// of the statement.
std::unique_ptr<fb::Statement> TWanNengChaXunModel::prepare(fb::Connection &conn, const Query &q)
{
    std::unique_ptr<fb::Statement> s = conn.prepare(q.sql);
    s->setParams(q.params);
    return s;
}
