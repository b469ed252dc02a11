#include "UGridColumns.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace {

// The rows a fit lays out beside those on screen. Qt's default of a thousand lays out a
// thousand long texts per column for a list of a year, a good part of a second each time the
// list is filled; the widths of the first screens of rows are what a person reads.
constexpr int kFitRows = 100;

const QString kFitterName = QStringLiteral("TGridColumnsFitter");

// Lives as a child of the grid; refits on the next turn of the event loop after a change, so
// a grid filled cell by cell is fitted once.
class TColumnFitter : public QObject {
public:
    TColumnFitter(QTableView *view, int maxContentWidth)
        : QObject(view), m_view(view), m_max(maxContentWidth)
    {
        setObjectName(kFitterName);
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (m_view)
                TGridColumns::Fit(m_view, m_max);
        });
        view->horizontalHeader()->installEventFilter(this);
        if (QAbstractItemModel *m = view->model()) {
            connect(m, &QAbstractItemModel::modelReset, this, &TColumnFitter::later);
            connect(m, &QAbstractItemModel::layoutChanged, this, &TColumnFitter::later);
            connect(m, &QAbstractItemModel::rowsInserted, this, &TColumnFitter::later);
            connect(m, &QAbstractItemModel::dataChanged, this, &TColumnFitter::later);
            connect(m, &QAbstractItemModel::headerDataChanged, this, &TColumnFitter::later);
        }
    }
    // A fit made now makes the one waiting for the next turn needless (a list filled and its
    // columns shown would otherwise be fitted twice).
    void cancel() { m_timer.stop(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // a skin exchange changes the font and the padding of the captions
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
            later();
        return QObject::eventFilter(watched, event);
    }

private:
    void later() { m_timer.start(); }

    QPointer<QTableView> m_view;
    int m_max;
    QTimer m_timer;
};

} // namespace

void TGridColumns::Fit(QTableView *view, int maxContentWidth)
{
    if (!view || !view->model())
        return;
    if (auto *fitter = view->findChild<QObject *>(kFitterName, Qt::FindDirectChildrenOnly))
        static_cast<TColumnFitter *>(fitter)->cancel();
    view->ensurePolished();
    QHeaderView *header = view->horizontalHeader();
    header->setResizeContentsPrecision(kFitRows); // the rows sizeHintForColumn looks at
    header->ensurePolished();
    const QAbstractItemView *items = view; // the contents' size hint is public on the base
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const int caption = header->sectionSizeHint(c);
        const int contents = std::min(items->sizeHintForColumn(c), maxContentWidth);
        view->setColumnWidth(c, std::max(caption, contents));
    }
}

void TGridColumns::KeepFitted(QTableView *view, int maxContentWidth)
{
    if (!view)
        return;
    new TColumnFitter(view, maxContentWidth);
    Fit(view, maxContentWidth);
}
