/*
 * Keeps a table as a field list, a hash from upper-cased name to column number, and rows of
 * variants. Access by name turns the name into a column number first and then passes the same
 * bounds check as access by number. The field list sets the width of a row: appended rows are
 * fitted to it, and a new field widens the rows already there.
 */
#include "DataSet.h"
#include "FbError.h"
#include "core/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QTime>

namespace fb {

DataSet::DataSet(QVector<Field> fields) : m_fields(std::move(fields))
{
    // When two fields share a name the later insert replaces the earlier, so the name finds the
    // last of them; the others are reached by number only.
    for (int i = 0; i < m_fields.size(); ++i)
        m_index.insert(m_fields[i].name.toUpper(), i);
}

int DataSet::fieldIndex(const QString &name) const
{
    return m_index.value(name.trimmed().toUpper(), -1);
}

int DataSet::requireField(const QString &name) const
{
    const int col = fieldIndex(name);
    if (col < 0)
        throw Error(QStringLiteral("数据集中没有字段 %1").arg(name));
    return col;
}

QVariant DataSet::value(int row, const QString &name) const
{
    const int col = requireField(name);
    checkCell(row, col);
    return m_rows.at(row).at(col);
}

void DataSet::rowMissing(int row) const
{
    // Indexes count from 0 but the message counts from 1: index 4 in a table of 4 rows reads as
    // row 5 of 4.
    throw Error(QStringLiteral("要读取的数据记录不存在(可能已被其他工作站删除或修改)，请刷新后重试。(第%1行，共%2行)")
                    .arg(row + 1)
                    .arg(m_rows.size()));
}

void DataSet::columnMissing(int col) const
{
    throw Error(QStringLiteral("读取数据时列号超出范围(第%1列，共%2列)").arg(col + 1).arg(m_fields.size()));
}

int DataSet::addField(const Field &field)
{
    m_fields.append(field);
    m_index.insert(field.name.toUpper(), m_fields.size() - 1);
    // each row grows by exactly one: a plain append leaves room for many more in every row
    for (auto &r : m_rows) {
        r.reserve(r.size() + 1);
        // Existing rows read as NULL in the new field until setValue fills it.
        r.append(QVariant());
    }
    return m_fields.size() - 1;
}

int DataSet::appendRow()
{
    m_rows.append(QVector<QVariant>(m_fields.size()));
    return m_rows.size() - 1;
}

int DataSet::appendRow(const QVector<QVariant> &values)
{
    QVector<QVariant> r = values;
    // Fits the row to the fields: with 3 fields, 2 values get a NULL third, and of 5 values the
    // last two are dropped.
    r.resize(m_fields.size());
    m_rows.append(std::move(r));
    return m_rows.size() - 1;
}

void DataSet::setValue(int row, int col, const QVariant &value)
{
    // The row must exist already; appendRow returns the number to pass here.
    m_rows[row][col] = value;
}

void DataSet::setValue(int row, const QString &name, const QVariant &value)
{
    m_rows[row][requireField(name)] = value;
}

QJsonArray DataSet::toJson() const
{
    QJsonArray rows;
    for (const auto &r : m_rows) {
        QJsonObject o;
        for (int c = 0; c < m_fields.size(); ++c) {
            const QVariant &v = r[c];
            QJsonValue j;
            // Tested ahead of the switch, because the conversions below would turn a NULL integer
            // into 0 and a NULL boolean into false.
            if (!v.isValid()) {
                j = QJsonValue::Null;
            } else {
                switch (m_fields[c].type) {
                case FieldType::Decimal:
                    // Written as a string, since a JSON reader that takes numbers as doubles would
                    // lose exact decimals.
                    j = v.value<Decimal>().toString();
                    break;
                case FieldType::Integer:
                case FieldType::BigInt:
                    j = v.toLongLong();
                    break;
                case FieldType::Double:
                    j = v.toDouble();
                    break;
                case FieldType::Boolean:
                    j = v.toBool();
                    break;
                case FieldType::Timestamp:
                    j = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
                    break;
                case FieldType::Date:
                    j = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
                    break;
                case FieldType::Time:
                    j = v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
                    break;
                case FieldType::Bytes:
                case FieldType::Blob:
                    j = QString::fromLatin1(v.toByteArray().toBase64());
                    break;
                default:
                    j = v.toString();
                }
            }
            o.insert(m_fields[c].name, j);
        }
        rows.append(o);
    }
    return rows;
}

} // namespace fb

namespace fb {

TValue DataSet::tvalue(int row, const QString &name) const
{
    const QVariant v = value(row, name);
    // Looks at the type of the value, not of the field, so a NULL in a date field is no QDate and
    // goes on to fromVariant.
    if (v.metaType().id() == QMetaType::QDate)
        return TValue(QDateTime(v.toDate(), QTime(0, 0)));
    return TValue::fromVariant(v);
}

} // namespace fb
