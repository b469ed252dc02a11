#pragma once
// A grid model that shows the coded insurance columns of its dataset as their dictionary
// labels (the key is the column name in lower case, "|" and the trimmed code); the stored
// value stays as it is. What the grid shows is also what the local filter and the export see.

#include "insurance/gateway/UYBJK_JiXianBan.h"
#include "widgets/UCheckColumnModel.h"

#include <QSet>

class TYiBaoZiDianLieModel : public TCheckColumnModel {
public:
    TYiBaoZiDianLieModel(const QStringList &codedColumns, QObject *parent)
        : TCheckColumnModel(parent), m_coded(codedColumns.begin(), codedColumns.end())
    {
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (role == Qt::DisplayRole && index.isValid()) {
            const QString name = dataSet().field(index.column()).name.toUpper();
            if (m_coded.contains(name)) {
                const QVariant v = dataSet().value(index.row(), index.column());
                if (v.isNull())
                    return QVariant();
                return TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(name.toLower() + u'|' + v.toString().trimmed());
            }
        }
        return TCheckColumnModel::data(index, role);
    }

private:
    QSet<QString> m_coded;
};
