#pragma once
// The catalogue search grid shared by the order writer and the counter pricing window.

#include "UYiZhuShuXieModel.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>

// The popup grid over the filtered catalogue: rows are indices into the snapshot, so a
// keystroke costs a filter pass and a reset, never a copy of the rows.
class T3MLResultModel : public QAbstractTableModel {
public:
    T3MLResultModel(const T3MLSnapshot &s, const QVector<int> &rows, QObject *parent)
        : QAbstractTableModel(parent), m_s(s), m_rows(rows)
    {
    }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
    // a header click sorts through the frame, which keeps the order for later keystrokes
    std::function<void(int, Qt::SortOrder)> sorter;
    void sort(int column, Qt::SortOrder order) override
    {
        if (sorter)
            sorter(column, order);
    }
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : 13; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        static const QStringList h = {"大类", "目录ID", "项目名称", "剂型", "规格", "单位", "进价",
                                      "售价", "库存量", "生产单位地址", "医保", "基药", "处方药"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return h.value(section);
        return {};
    }
    QVariant data(const QModelIndex &i, int role) const override
    {
        if (!i.isValid())
            return {};
        const T3MLItem &it = m_s.at(m_rows.at(i.row()));
        if (role == Qt::TextAlignmentRole && (i.column() == 1 || (i.column() >= 6 && i.column() <= 8)))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        switch (i.column()) {
        case 0: return it.LB_3MDLB;
        case 1: return it.MLSN;
        case 2: return it.MC;
        case 3: return it.JX;
        case 4: return it.GG;
        case 5: return it.DW;
        case 6: return it.DJ_JJ.toString(3);
        case 7: return it.DJ_SJ.toString(3);
        case 8: return it.KCSL;
        case 9: return it.SCDWDZ;
        case 10: return it.YBLB;
        case 11: return it.YPSFJY ? "v" : "-";
        case 12: return it.YPSFCFY ? "v" : "-";
        }
        return {};
    }

private:
    const T3MLSnapshot &m_s;
    const QVector<int> &m_rows;
};
