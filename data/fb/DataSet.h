#pragma once
// Rows with field metadata: the result of a query, and also our in-memory table.

#include "core/TValue.h"

#include <QHash>
#include <QJsonArray>
#include <QString>
#include <QVariant>
#include <QVector>

namespace fb {

enum class FieldType { Integer, BigInt, Decimal, Double, String, Bytes, Date, Time, Timestamp, Boolean, Text, Blob, Null };

struct Field {
    QString name;          // alias as the statement gives it
    FieldType type = FieldType::String;
    int scale = 0;         // decimals of a Decimal field
    int length = 0;        // bytes for strings
    bool nullable = true;
    QString relation;      // table the column comes from, when known
    // CHAR(n) among the strings, single precision among the doubles: kinds some callers treat
    // apart from their wider relatives.
    bool fixedOrSingle = false;
};

class DataSet {
public:
    DataSet() = default;
    explicit DataSet(QVector<Field> fields);

    int fieldCount() const { return m_fields.size(); }
    int rowCount() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const Field &field(int col) const
    {
        checkColumn(col);
        return m_fields.at(col);
    }
    const QVector<Field> &fields() const { return m_fields; }
    // Case-insensitive; -1 when there is no such field.
    int fieldIndex(const QString &name) const;

    // A NULL reads as an invalid QVariant. A row or column that is not there (a row another
    // workstation removed between two statements) throws fb::Error, never reads past the end.
    QVariant value(int row, int col) const
    {
        checkCell(row, col);
        return m_rows.at(row).at(col);
    }
    QVariant value(int row, const QString &name) const;
    // Dates come back as a date-time at midnight, the kind TValue carries.
    TValue tvalue(int row, const QString &name) const;
    bool isNull(int row, int col) const
    {
        checkCell(row, col);
        return !m_rows.at(row).at(col).isValid();
    }

    // In-memory table use.
    int addField(const Field &field);
    int appendRow();
    int appendRow(const QVector<QVariant> &values);
    void setValue(int row, int col, const QVariant &value);
    void setValue(int row, const QString &name, const QVariant &value);
    void removeRow(int row) { m_rows.removeAt(row); }
    void clearRows() { m_rows.clear(); }
    const QVector<QVariant> &row(int row) const
    {
        checkCell(row, 0, false);
        return m_rows.at(row);
    }

    // Each row an object keyed by field name; decimals as exact text, times in ISO form,
    // binary data in base64.
    QJsonArray toJson() const;

private:
    int requireField(const QString &name) const;
    void checkCell(int row, int col, bool withColumn = true) const
    {
        if (row < 0 || row >= m_rows.size())
            rowMissing(row);
        if (withColumn)
            checkColumn(col);
    }
    void checkColumn(int col) const
    {
        if (col < 0 || col >= m_fields.size())
            columnMissing(col);
    }
    [[noreturn]] void rowMissing(int row) const;
    [[noreturn]] void columnMissing(int col) const;

    QVector<Field> m_fields;
    QHash<QString, int> m_index; // upper-cased name -> column
    QVector<QVector<QVariant>> m_rows;
};

} // namespace fb
