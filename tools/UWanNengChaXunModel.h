#pragma once
// The universal query without a screen: the nine subjects (each a fixed read-only query and the
// definitions of its columns), and the per-column slots of conditions and sort terms from
// which the window's query is rebuilt.
//
// Only names from the subjects' definitions, the operators, the connectors and the Boolean
// literals are written into the SQL text; every value the operator types is a bound parameter.

#include "core/Decimal.h"
#include "core/TValue.h"
#include "core/UGlobalDefine.h"
#include "data/fb/FbConnection.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

// One column's definition: name as the database returns it, header, width in characters
// (below 1: the grid's default), display format, shown as a check box.
struct _TZiDuanDingYi {
    QString FieldName;
    QString DisplayLabel;
    int DisplayWidth = 0;
    QString DisplayFormat;
    bool bUseCheckBox = false;

    _TZiDuanDingYi() = default;
    _TZiDuanDingYi(const QString &_name, const QString &_label, int _width, const QString &_format, bool _usecheckbox)
        : FieldName(_name), DisplayLabel(_label), DisplayWidth(_width), DisplayFormat(_format), bUseCheckBox(_usecheckbox)
    {
    }
};

struct TWanNengKeMu {
    QString MingCheng;  // the subject's name in the subject list
    QString SQL;        // its base query, "SELECT * FROM (…) AS TempLib"
    QVector<_TZiDuanDingYi> ZiDuan;
};

// The nine subjects, in the order of the subject list.
const QVector<TWanNengKeMu> &WanNengChaXunKeMu();
// The subject of that name; null for "(无)" or an unknown name.
const TWanNengKeMu *WanNengChaXunKeMu(const QString &name);

// The first definition whose name equals `name` upper-cased the way the workstation's language
// does it.
bool ChaZhaoZiDuanDingYi(const QVector<_TZiDuanDingYi> &list, const QString &name, _TZiDuanDingYi &out);

// What conditions and statistics a result column takes, by its database type.
enum class TZiDuanZhongLei { Text, Integer, Decimal, Boolean, DateTime, Other };
TZiDuanZhongLei ZiDuanZhongLei(const fb::Field &field);

enum class TTiaoJianMingLing { DaYu, XiaoYu, JieYu, DengYu, BuDengYu, BaoHan };
enum class TTongJiMingLing { PingJun, LeiJia, ZuiDa, ZuiXiao };

class TWanNengChaXunModel {
public:
    static const QString None; // "_NONE_": an empty slot

    struct Column {
        QString FieldName;
        QString DisplayLabel;
        TZiDuanZhongLei Kind = TZiDuanZhongLei::Other;
    };

    // The query of the current slots: the full statement (conditions and sort terms), the same
    // without sort terms (for counting and statistics), the values to bind, the description.
    struct Query {
        QString sql;
        QString filteredSql;
        fb::Params params;
        QString description;
    };

    // Empties every list ("no subject").
    void clear();
    // One empty slot per column, in grid-column order.
    void setColumns(const QVector<Column> &columns);
    int columnCount() const { return m_columns.size(); }
    const Column &column(int i) const { return m_columns.at(i); }

    // Whether a column of this kind takes the command; the input box it asks with.
    static bool accepts(TZiDuanZhongLei kind, TTiaoJianMingLing cmd);
    static TUsualInputFrmType inputKind(TZiDuanZhongLei kind, TTiaoJianMingLing cmd);
    // The initial value (and extra value) of that input box; `today` for dates.
    static TValue initialValue(TZiDuanZhongLei kind, const QDate &today);
    static TValue initialExtra(TZiDuanZhongLei kind, const QDate &today);
    // The box's prompt; `second` for the right bound of "between".
    static QString prompt(TTiaoJianMingLing cmd, const QString &label, bool second = false);

    // Sets the column's condition from the entered values (v2 only for "between"), replacing
    // its previous one. False, with nothing changed, when the column's kind does not take the
    // command.
    bool setCondition(int col, TTiaoJianMingLing cmd, const TValue &v1, const TValue &v2 = TValue());
    void cancelCondition(int col);
    void setOrder(int col, bool ascending);
    void cancelOrder(int col);
    void cancelAllConditions();
    void cancelAllOrders();
    bool hasConditionsOrOrders() const;

    // AND (the default) or OR between all conditions; takes effect at the next build.
    void setLinkAnd(bool andLink) { m_linkAnd = andLink; }
    bool linkAnd() const { return m_linkAnd; }

    // The query from the base query and the slots, in grid-column order.
    Query build(const QString &baseSql) const;

    // Counting and statistics over the filtered query, done by the database.
    static QString countSql(const QString &filteredSql);
    static QString statisticSql(const QString &filteredSql, const QString &field, TTongJiMingLing cmd);
    // What is appended to "统计结果:", e.g. " [金额] 累加值  123.450".
    static QString statisticText(TTongJiMingLing cmd, const QString &label, const Decimal &value);
    // Reads the statistic of one column: false (nothing to append) for an average of no rows.
    // Throws when the database cannot compute it.
    static bool statistic(fb::Connection &conn, const Query &q, const QString &field, TTongJiMingLing cmd,
                          Decimal &value);
    static qint64 count(fb::Connection &conn, const Query &q);
    // The grid's statement, prepared with its values bound.
    static std::unique_ptr<fb::Statement> prepare(fb::Connection &conn, const Query &q);

    // One slot per column.
    QStringList m_ConditionStrings;
    QStringList m_ConditionDescription;
    QStringList m_OrderStrings;
    QVector<fb::Params> m_ConditionParams;

private:
    QVector<Column> m_columns;
    bool m_linkAnd = true;
};
