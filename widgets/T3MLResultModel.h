#pragma once
// The catalogue pick list's grid, shared by the order writer, the counter pricing window and the
// damaged-supplies register.

#include "data/CatalogueSnapshot.h"

#include <QAbstractTableModel>
#include <QString>
#include <QVector>
#include <functional>

// The popup grid over the filtered catalogue: rows are indices into the snapshot, so a
// keystroke costs a filter pass and a reset, never a copy of the rows.
class T3MLResultModel : public QAbstractTableModel {
public:
    // What a column shows; the standard order is this one.
    enum Field { Category, Id, Name, Form, Spec, Unit, CostPrice, SalePrice, Stock, Maker, Insurance, Essential,
                 Prescription };
    struct Column {
        Field field;
        QString title;
    };
    static QVector<Column> standardColumns()
    {
        return {{Category, "大类"}, {Id, "目录ID"},      {Name, "项目名称"},     {Form, "剂型"},
                {Spec, "规格"},     {Unit, "单位"},      {CostPrice, "进价"},    {SalePrice, "售价"},
                {Stock, "库存量"},  {Maker, "生产单位地址"}, {Insurance, "医保"}, {Essential, "基药"},
                {Prescription, "处方药"}};
    }

    T3MLResultModel(const T3MLSnapshot &s, const QVector<int> &rows, QObject *parent,
                    QVector<Column> columns = standardColumns())
        : QAbstractTableModel(parent), m_s(s), m_rows(rows), m_columns(std::move(columns))
    {
    }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    // a header click sorts through the frame, which keeps the order for later keystrokes; it
    // is told the column's field (T3MLSnapshot::Sort's column number)
    std::function<void(int, Qt::SortOrder)> sorter;
    void sort(int column, Qt::SortOrder order) override
    {
        if (sorter && column >= 0 && column < m_columns.size())
            sorter(m_columns.at(column).field, order);
    }
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(m_columns.size()); }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
            return m_columns.at(section).title;
        return {};
    }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (!i.isValid() || i.column() >= m_columns.size())
            return {};
        const T3MLItem &it = m_s.at(m_rows.at(i.row()));
        const Field f = m_columns.at(i.column()).field;
        if (role == Qt::TextAlignmentRole && (f == Id || (f >= CostPrice && f <= Stock)))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        switch (f) {
        case Category: return it.LB_3MDLB;
        case Id: return it.MLSN;
        case Name: return it.MC;
        case Form: return it.JX;
        case Spec: return it.GG;
        case Unit: return it.DW;
        case CostPrice: return it.DJ_JJ.toString(3);
        case SalePrice: return it.DJ_SJ.toString(3);
        case Stock: return it.KCSL;
        case Maker: return it.SCDWDZ;
        case Insurance: return it.YBLB;
        case Essential: return it.YPSFJY ? "v" : "-";
        case Prescription: return it.YPSFCFY ? "v" : "-";
        }
        return {};
    }

private:
    const T3MLSnapshot &m_s;
    const QVector<int> &m_rows;
    QVector<Column> m_columns;
};
