/*
 * Builds the floating pick list and handles its geometry and row stepping. The caller creates it
 * once, places it under the search box and forwards Up and Down, because the grid itself takes no
 * focus.
 */
#include "UCataloguePopup.h"

#include <QFrame>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

CataloguePopup makeCataloguePopup(QWidget *window, QAbstractItemModel *model)
{
    auto *frame = new QFrame(window);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *grid = new QTableView(frame);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->verticalHeader()->hide();
    grid->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(grid, 1);
    frame->hide();
    return {frame, layout, grid};
}

void placeCataloguePopup(QWidget *popup, const QWidget *searchBox, const QWidget *window, int maxWidth,
                         int maxHeight, int leftShift)
{
    // Converts the box's lower left corner to window coordinates, which are also the popup's
    // parent coordinates.
    const QPoint at = searchBox->mapTo(window, QPoint(0, searchBox->height()));
    const int w = qMax(0, qMin(window->width() - 8, maxWidth));
    // In a window 800 wide with w = 600, a wanted x of 250 becomes 196, leaving 4 pixels at the
    // right.
    const int x = qBound(0, at.x() - leftShift, qMax(0, window->width() - 4 - w));
    const int h = qMax(0, qMin(maxHeight, window->height() - at.y() - 8));
    popup->setGeometry(x, at.y() + 2, w, h);
}

void stepCataloguePopup(QTableView *grid, int rows, bool down)
{
    if (rows <= 0)
        return;
    // Without a current row the index is -1, so Down and Up both select row 0.
    grid->selectRow(qBound(0, grid->currentIndex().row() + (down ? 1 : -1), rows - 1));
}
