/*
 * Feeds a view from a table that is either handed over whole or grows piece by piece from an open
 * cursor. The view's own requests, a background timer and fetchAll all read through fetchPortion,
 * and each then checks the row limit. A second timer closes a cursor that nobody reads from. A set
 * m_cursor means that more rows may come; endCursor clears it and stops both timers, while
 * closeCursor also tells listeners.
 */
#include "DataSetModel.h"
#include "FbConnection.h"
#include "core/Decimal.h"
#include "core/UzqkFunPack_Text.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimer>
#include <ibase.h>

namespace fb {

namespace {
// Rows a background step fetches: a moment's work, so what the person does waits no longer.
constexpr int BackgroundPortion = 1000;
// How soon a step is tried again while the connection runs another call.
constexpr int BusyRetryMs = 50;
} // namespace

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void DataSetModel::setDataSet(DataSet data)
{
    beginResetModel();
    // Stops the timers along with the cursor, so no late step can append rows of the old statement
    // to the new table.
    endCursor();
    m_cut = false;
    m_data = std::move(data);
    endResetModel();
}

void DataSetModel::setCursor(std::unique_ptr<Statement> statement, int batch)
{
    beginResetModel();
    endCursor();
    m_cut = false;
    m_data = DataSet();
    m_batch = std::max(1, batch);
    // Fixed for the life of this cursor: a filler set later could add other fields than the first
    // piece has.
    m_cursorFill = m_fill;
    // Keeps the first portion within the limit: batch 200 and limit 50 read 50 rows. A limit of 0
    // or -1 leaves the batch as it is.
    const int first = m_backgroundLimit > 0 ? std::min(m_batch, m_backgroundLimit) : m_batch;
    try {
        DataSet rows = statement->openCursor();
        statement->fetchCursor(rows, first);
        if (m_cursorFill)
            m_cursorFill(rows);
        // Taken over only after the fetch and the filler are through, so a throw from either
        // leaves the model empty.
        m_data = std::move(rows);
        // A statement whose cursor ended within the first portion is not kept; m_cursor stays null
        // and the end is told right after the reset.
        if (statement->cursorOpen())
            m_cursor = std::move(statement);
    } catch (...) {
        // The reset has to be closed on this path too, or the views would stay in the middle of
        // it.
        endResetModel();
        throw;
    }
    endResetModel();
    if (!m_cursor) {
        emit fetchFinished();
        return;
    }
    if (!m_idle) {
        m_idle = new QTimer(this);
        m_idle->setSingleShot(true);
        connect(m_idle, &QTimer::timeout, this, [this] {
            // Set before closeCursor, so that a slot of fetchFinished already reads the right
            // isCut.
            m_cut = true;
            closeCursor();
        });
    }
    m_idle->start(m_idleCloseMs);
    if (m_backgroundLimit > 0 && m_data.rowCount() >= m_backgroundLimit) {
        m_cut = true;
        closeCursor();
        return;
    }
    // 0 passes here and means no limit; -1 leaves the rest to the view's requests.
    if (m_backgroundLimit >= 0) {
        if (!m_background) {
            m_background = new QTimer(this);
            m_background->setSingleShot(true);
            connect(m_background, &QTimer::timeout, this, &DataSetModel::backgroundStep);
        }
        m_background->start(0);
    }
}

void DataSetModel::setBackgroundFetch(int maxRows)
{
    m_backgroundLimit = maxRows;
}

void DataSetModel::setPieceFiller(std::function<void(DataSet &piece)> fill)
{
    m_fill = std::move(fill);
}

void DataSetModel::setIdleClose(int ms)
{
    m_idleCloseMs = std::max(1, ms);
    // A running countdown starts afresh with the new time; otherwise the value counts from the
    // next start.
    if (m_idle && m_idle->isActive())
        m_idle->start(m_idleCloseMs);
}

void DataSetModel::endCursor()
{
    if (m_background)
        m_background->stop();
    if (m_idle)
        m_idle->stop();
    m_cursor.reset();
}

void DataSetModel::closeCursor()
{
    // Remembered so that closing twice emits fetchFinished only once.
    const bool was = m_cursor != nullptr;
    endCursor();
    if (was)
        emit fetchFinished();
}

bool DataSetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_cursor && m_cursor->cursorOpen();
}

bool DataSetModel::fetchPortion(int rows)
{
    // fetched into a table of the same fields first: the view learns of the rows only once
    // they are there
    DataSet more(m_data.fields());
    // Held back until the rows read before the error are in the model, so a listener of
    // fetchFailed finds them there.
    QString failure;
    try {
        m_cursor->fetchCursor(more, rows);
    } catch (const Error &e) {
        // a timer or a paint came while another call of the connection was waited for: the
        // cursor is untouched, the portion comes later
        if (e.gdsCode() == isc_async_active && m_cursor->cursorOpen())
            return false;
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // The piece was made with m_data's fields, so those the filler added to the first piece exist
    // here already.
    if (m_cursorFill && !more.isEmpty())
        m_cursorFill(more);
    // Kept in a local because endCursor clears m_cursor, and the answer is needed again for the
    // signal at the end.
    const bool ended = !m_cursor->cursorOpen();
    if (ended)
        endCursor();
    else if (m_idle)
        m_idle->start(m_idleCloseMs);
    if (!more.isEmpty()) {
        const int first = m_data.rowCount();
        // The last row is inclusive: with 200 rows held and 50 new ones the range is 200 to 249.
        beginInsertRows(QModelIndex(), first, first + more.rowCount() - 1);
        for (int r = 0; r < more.rowCount(); ++r)
            m_data.appendRow(more.row(r));
        endInsertRows();
    }
    if (!failure.isEmpty())
        emit fetchFailed(failure);
    // Emitted last, after the rows are in and any failure is told; a failure that ended the cursor
    // gives both signals.
    if (ended)
        emit fetchFinished();
    return true;
}

void DataSetModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    int rows = m_batch;
    if (m_backgroundLimit > 0)
        rows = std::min(rows, m_backgroundLimit - m_data.rowCount());
    if (!fetchPortion(rows)) {
        // The view may not ask again by itself, so the background timer takes over the retry.
        // Without that timer the next request of the view is the retry.
        if (m_background)
            m_background->start(BusyRetryMs);
        return;
    }
    // m_cursor is tested again because the portion may have ended it; a result that ends by itself
    // exactly at the limit is not cut.
    if (m_cursor && m_backgroundLimit > 0 && m_data.rowCount() >= m_backgroundLimit) {
        m_cut = true;
        closeCursor();
    }
}

void DataSetModel::backgroundStep()
{
    if (!m_cursor)
        return;
    // With a first batch of 200 and a limit of 2500, the steps read 1000, 1000 and 300 rows.
    int rows = BackgroundPortion;
    if (m_backgroundLimit > 0)
        rows = std::min(rows, m_backgroundLimit - m_data.rowCount());
    if (!fetchPortion(rows)) {
        m_background->start(BusyRetryMs);
        return;
    }
    if (!m_cursor)
        return;
    if (m_backgroundLimit > 0 && m_data.rowCount() >= m_backgroundLimit) {
        m_cut = true;
        closeCursor();
        return;
    }
    // Starting the timer again instead of looping lets the event loop handle input and painting
    // between portions.
    m_background->start(0);
}

bool DataSetModel::fetchAll(const std::function<bool(int rows)> &progress)
{
    // Reaching the row limit also ends the loop and gives true; isCut tells that case from a
    // complete result.
    while (m_cursor) {
        int rows = BackgroundPortion;
        if (m_backgroundLimit > 0)
            rows = std::min(rows, m_backgroundLimit - m_data.rowCount());
        bool failed = false;
        // The return value of fetchPortion tells only whether the connection was busy; an error
        // shows only as a signal. The connection is dropped straight after, since the lambda
        // refers to a local variable.
        const auto conn = connect(this, &DataSetModel::fetchFailed, this, [&failed] { failed = true; });
        const bool done = fetchPortion(rows);
        disconnect(conn);
        if (!done || failed)
            return false;
        if (m_cursor && m_backgroundLimit > 0 && m_data.rowCount() >= m_backgroundLimit) {
            m_cut = true;
            closeCursor();
        }
        if (progress && !progress(m_data.rowCount()))
            return false;
    }
    return true;
}

void DataSetModel::setHeader(const QString &field, const QString &caption)
{
    m_headers.insert(field.toUpper(), caption);
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

void DataSetModel::setDecimals(const QString &field, int decimals)
{
    m_decimals.insert(field.toUpper(), decimals);
    // An empty table has no valid last index to announce.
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
        // Without set decimals, number() keeps six significant digits: 0.1234567 shows as
        // 0.123457.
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
    // Gives the stored value, not the text, so a Decimal or a date keeps its type and full
    // precision.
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
    // Dates, times and binary fields end up here too and are exported as text.
    default:
        return TExcelCellKind::Text;
    }
}

} // namespace

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Both special roles must be answered before the test for DisplayRole, which turns other roles
    // away.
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
