#pragma once
// A read-only table model over a DataSet, for grids. Money and prices are shown with the
// decimals their column carries (or the format set for the column), dates as yyyy-MM-dd. Each
// column names its field through GridMemberNameRole.

#include "DataSet.h"

#include <QAbstractTableModel>
#include <QHash>
#include <functional>
#include <memory>

class QTimer;

namespace fb {

class Statement;

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(QObject *parent = nullptr);

    void setDataSet(DataSet data);
    // Shows the rows of a SELECT as the grid scrolls: opens the statement's cursor, fetches the
    // first `batch` rows at once and `batch` more whenever the view asks (canFetchMore /
    // fetchMore), so a large result is never read whole to show a page. The cursor before
    // ends first. Throws when the statement cannot be opened (the model is then empty). A
    // failed later fetch ends the fetching and is told through fetchFailed.
    void setCursor(std::unique_ptr<Statement> statement, int batch = DefaultBatch);
    // Ends the fetching (the rows fetched so far stay).
    void closeCursor();
    static constexpr int DefaultBatch = 200;
    // From the next setCursor on, the rest of a cursor is fetched in the background too, a
    // portion whenever the event loop is idle, up to `maxRows` rows in all (0: no limit), so
    // the cursor and its read transaction end within moments of the first screen and memory
    // stays bounded; at the limit the cursor is closed (isCut). -1 turns it off (the rest
    // comes only as the view asks).
    void setBackgroundFetch(int maxRows);
    // Texts the statement does not give, worked out from a row's fields (an age, a shown
    // flag): `fill` adds them to each piece of rows as it is fetched, before the view sees it,
    // so a list that streams needs no pass over all of its rows. It adds its fields to the
    // first piece and fills the same fields in every later one. Applies from the next
    // setCursor on; empty turns it off.
    void setPieceFiller(std::function<void(DataSet &piece)> fill);
    bool isFetching() const { return m_cursor != nullptr; }
    // The cursor was closed at the background limit or for idleness, with rows maybe left unread.
    bool isCut() const { return m_cut; }
    // A cursor nobody fetched from for this long is closed, so a window left open never holds
    // the server's cursor and its transaction for hours.
    static constexpr int DefaultIdleCloseMs = 10 * 60 * 1000;
    void setIdleClose(int ms);
    // Fetches whatever is still to come now (for an export or a print), telling `progress`
    // the rows so far after each portion; progress returning false stops early. False when it
    // stopped early or a fetch failed.
    bool fetchAll(const std::function<bool(int rows)> &progress = {});
    const DataSet &dataSet() const { return m_data; }
    // Header text for a field (the field name when not set).
    void setHeader(const QString &field, const QString &caption);
    // Decimals shown for a numeric field ("#0.00" = 2, "#0.000" = 3).
    void setDecimals(const QString &field, int decimals);
    // Display format of a date or time field ("yyyy-MM-dd HH:mm"); the type's default when not set.
    void setDateTimeFormat(const QString &field, const QString &format);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // The text a cell shows; also what the local filter box and exports see.
    QString displayText(int row, int col) const;

signals:
    void fetchFailed(const QString &message);
    // The cursor has ended: all rows are there, or the background limit was reached.
    void fetchFinished();

private:
    // Fetches one portion; false when the connection was busy with another call (try later).
    bool fetchPortion(int rows);
    void endCursor();
    void backgroundStep();

    DataSet m_data;
    std::shared_ptr<Statement> m_cursor; // shared: Statement is incomplete here
    int m_batch = DefaultBatch;
    int m_backgroundLimit = -1;
    std::function<void(DataSet &)> m_fill;
    std::function<void(DataSet &)> m_cursorFill; // that of the open cursor
    bool m_cut = false;
    QTimer *m_background = nullptr;
    QTimer *m_idle = nullptr;
    int m_idleCloseMs = DefaultIdleCloseMs;
    QHash<QString, QString> m_headers;
    QHash<QString, int> m_decimals;
    QHash<QString, QString> m_dateFormats;
};

} // namespace fb
