#pragma once
// A read-only table model over a DataSet, for grids. Money and prices are shown with the
// decimals their column carries (or the format set for the column), dates as yyyy-MM-dd. Each
// column names its field through GridMemberNameRole.

#include "DataSet.h"

#include <QAbstractTableModel>
#include <QHash>
#include <memory>

namespace fb {

class Statement;

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(QObject *parent = nullptr);

    void setDataSet(DataSet data);
    // Shows the rows of a SELECT as the grid scrolls: opens the statement's cursor, fetches the
    // first `batch` rows at once and `batch` more whenever the view asks (canFetchMore /
    // fetchMore), so a large result is never read whole to show a page. Throws when the
    // statement cannot be opened (the model is then empty). A failed later fetch ends the
    // fetching and is told through fetchFailed.
    void setCursor(std::unique_ptr<Statement> statement, int batch = DefaultBatch);
    // Ends the fetching (the rows fetched so far stay).
    void closeCursor();
    static constexpr int DefaultBatch = 200;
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

private:
    DataSet m_data;
    std::shared_ptr<Statement> m_cursor; // shared: Statement is incomplete here
    int m_batch = DefaultBatch;
    QHash<QString, QString> m_headers;
    QHash<QString, int> m_decimals;
    QHash<QString, QString> m_dateFormats;
};

} // namespace fb
