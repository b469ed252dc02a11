#include "DataSetModel.h"
#include "FbConnection.h"
#include "core/Decimal.h"
#include "core/UzqkFunPack_Text.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace fb {

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void DataSetModel::setDataSet(DataSet data)
{
    beginResetModel();
    m_cursor.reset();
    m_data = std::move(data);
    endResetModel();
}

void DataSetModel::setCursor(std::unique_ptr<Statement> statement, int batch)
{
    beginResetModel();
    m_cursor.reset();
    m_data = DataSet();
    m_batch = std::max(1, batch);
    try {
        DataSet first = statement->openCursor();
        statement->fetchCursor(first, m_batch);
        m_data = std::move(first);
        if (statement->cursorOpen())
            m_cursor = std::move(statement);
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void DataSetModel::closeCursor()
{
    m_cursor.reset();
}

bool DataSetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_cursor && m_cursor->cursorOpen();
}

void DataSetModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // fetched into a table of the same fields first: the view learns of the rows only once
    // they are there
    DataSet more(m_data.fields());
    QString failure;
    try {
        m_cursor->fetchCursor(more, m_batch);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!m_cursor->cursorOpen())
        m_cursor.reset();
    if (!more.isEmpty()) {
        const int first = m_data.rowCount();
        beginInsertRows(QModelIndex(), first, first + more.rowCount() - 1);
        for (int r = 0; r < more.rowCount(); ++r)
            m_data.appendRow(more.row(r));
        endInsertRows();
    }
    if (!failure.isEmpty())
        emit fetchFailed(failure);
}

void DataSetModel::setHeader(const QString &field, const QString &caption)
{
    m_headers.insert(field.toUpper(), caption);
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

void DataSetModel::setDecimals(const QString &field, int decimals)
{
    m_decimals.insert(field.toUpper(), decimals);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void DataSetModel::setDateTimeFormat(const QString &field, const QString &format)
{
    m_dateFormats.insert(field.toUpper(), format);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_data.rowCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_data.fieldCount();
}

QString DataSetModel::displayText(int row, int col) const
{
    const QVariant v = m_data.value(row, col);
    if (!v.isValid())
        return QString();
    const Field &f = m_data.field(col);
    switch (f.type) {
    case FieldType::Decimal: {
        const int decimals = m_decimals.value(f.name.toUpper(), f.scale);
        return v.value<Decimal>().toString(decimals);
    }
    case FieldType::Double: {
        auto it = m_decimals.constFind(f.name.toUpper());
        return it == m_decimals.cend() ? QString::number(v.toDouble()) : QString::number(v.toDouble(), 'f', *it);
    }
    case FieldType::Date:
        return v.toDate().toString(m_dateFormats.value(f.name.toUpper(), QStringLiteral("yyyy-MM-dd")));
    case FieldType::Timestamp:
        return v.toDateTime().toString(m_dateFormats.value(f.name.toUpper(), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::Boolean:
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case FieldType::Blob:
    case FieldType::Bytes:
        return QStringLiteral("(二进制数据)");
    default:
        return v.toString();
    }
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Field &f = m_data.field(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(index.row(), index.column());
    case Qt::EditRole:
        return m_data.value(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (f.type == FieldType::Decimal || f.type == FieldType::Double || f.type == FieldType::Integer
            || f.type == FieldType::BigInt)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

namespace {

// How the spreadsheet export writes a field of this type.
TExcelCellKind excelKind(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::BigInt:
        return TExcelCellKind::Integer;
    case FieldType::Decimal:
    case FieldType::Double:
        return TExcelCellKind::Number;
    case FieldType::Boolean:
        return TExcelCellKind::Boolean;
    default:
        return TExcelCellKind::Text;
    }
}

} // namespace

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == ExcelCellKindRole && orientation == Qt::Horizontal && section >= 0 && section < m_data.fieldCount())
        return int(excelKind(m_data.field(section).type));
    if (role == GridMemberNameRole && orientation == Qt::Horizontal && section >= 0 && section < m_data.fieldCount())
        return m_data.field(section).name;
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_data.fieldCount())
        return {};
    const QString name = m_data.field(section).name;
    return m_headers.value(name.toUpper(), name);
}

} // namespace fb
