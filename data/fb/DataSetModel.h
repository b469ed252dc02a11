#pragma once
// A read-only table model over a DataSet, for grids. Money and prices are shown with the
// decimals their column carries (or the format set for the column), dates as yyyy-MM-dd. Each
// column names its field through GridMemberNameRole.

#include "DataSet.h"

#include <QAbstractTableModel>
#include <QHash>

namespace fb {

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(QObject *parent = nullptr);

    void setDataSet(DataSet data);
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

    // The text a cell shows; also what the local filter box and exports see.
    QString displayText(int row, int col) const;

private:
    DataSet m_data;
    QHash<QString, QString> m_headers;
    QHash<QString, int> m_decimals;
    QHash<QString, QString> m_dateFormats;
};

} // namespace fb
