#pragma once
// A grid model that shows the Boolean fields of its dataset as check boxes (the flags of the
// staff, rights and department lists) instead of the text "是"/"否".

#include "core/UGridColumns.h"
#include "data/fb/DataSetModel.h"

class TCheckColumnModel : public fb::DataSetModel {
    Q_OBJECT
public:
    using fb::DataSetModel::DataSetModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (index.isValid() && dataSet().field(index.column()).type == fb::FieldType::Boolean) {
            if (role == Qt::CheckStateRole)
                return dataSet().value(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
            if (role == Qt::DisplayRole)
                return QVariant();
        }
        return fb::DataSetModel::data(index, role);
    }
};

#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

// A list grid with its local filter box above it: typing narrows the rows to those with the
// text in any column.
struct TFilteredGrid {
    QLineEdit *filter = nullptr;
    QTableView *view = nullptr;
    TCheckColumnModel *model = nullptr;
    QSortFilterProxyModel *proxy = nullptr;
    int maxContentWidth = TGridColumns::DefaultMaxContentWidth;

    void build(QWidget *parent, QVBoxLayout *into, int maxColumnWidth = TGridColumns::DefaultMaxContentWidth)
    {
        maxContentWidth = maxColumnWidth;
        filter = new QLineEdit(parent);
        filter->setPlaceholderText(QStringLiteral("输入文字过滤列表"));
        filter->setClearButtonEnabled(true);
        model = new TCheckColumnModel(parent);
        proxy = new QSortFilterProxyModel(parent);
        proxy->setSourceModel(model);
        proxy->setFilterKeyColumn(-1);
        proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
        QObject::connect(filter, &QLineEdit::textChanged, proxy, &QSortFilterProxyModel::setFilterFixedString);
        view = new QTableView(parent);
        view->setModel(proxy);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->verticalHeader()->setDefaultSectionSize(24);
        TGridColumns::KeepFitted(view, maxContentWidth);
        into->addWidget(filter);
        into->addWidget(view, 1);
    }

    // Source row of the selected grid row, -1 when none is selected.
    int currentRow() const
    {
        const QModelIndex i = view->currentIndex();
        if (!i.isValid() || !view->selectionModel()->isRowSelected(i.row(), i.parent()))
            return -1;
        return proxy->mapToSource(i).row();
    }

    // The trimmed text of a field in a source row.
    QString text(int row, const char *field) const
    {
        return model->dataSet().value(row, QLatin1String(field)).toString().trimmed();
    }
    // Selects the row whose field `key` holds `value`; false when no visible row has it.
    bool locate(const QString &key, const QVariant &value)
    {
        const int col = model->dataSet().fieldIndex(key);
        for (int r = 0; col >= 0 && r < model->rowCount(); ++r) {
            if (model->dataSet().value(r, col) == value) {
                const QModelIndex i = proxy->mapFromSource(model->index(r, 0));
                if (!i.isValid())
                    return false;
                view->selectRow(i.row());
                view->scrollTo(i);
                return true;
            }
        }
        return false;
    }

    // Shows only the named fields, in the given order, with their captions.
    void showColumns(const QVector<QPair<QString, QString>> &columns)
    {
        const fb::DataSet &ds = model->dataSet();
        for (int c = 0; c < ds.fieldCount(); ++c)
            view->setColumnHidden(c, true);
        for (int i = 0; i < columns.size(); ++i) {
            const int c = ds.fieldIndex(columns[i].first);
            if (c < 0)
                continue;
            model->setHeader(columns[i].first, columns[i].second);
            view->setColumnHidden(c, false);
            const int visual = view->horizontalHeader()->visualIndex(c);
            view->horizontalHeader()->moveSection(visual, i);
        }
        TGridColumns::Fit(view, maxContentWidth);
    }
};
