#pragma once
// Where the catalogue pick list floats: the order writer, the counter pricing window and the
// damaged-supplies register show it under their search box.

class QAbstractItemModel;
class QFrame;
class QTableView;
class QVBoxLayout;
class QWidget;

// The pick list's frame over the window's other parts and its grid of `model` (in the frame's
// layout, which takes more parts below it): one whole row is chosen, and the grid never takes
// the focus from the search box. Hidden until placed.
struct CataloguePopup {
    QFrame *frame;
    QVBoxLayout *layout;
    QTableView *grid;
};
CataloguePopup makeCataloguePopup(QWidget *window, QAbstractItemModel *model);

// Places `popup` (a child of `window`) under `searchBox`, `leftShift` to the left of the box
// when there is room, up to `maxWidth` wide and `maxHeight` tall: moved left as far as needed
// to stay inside the window and cut off above the window's bottom.
void placeCataloguePopup(QWidget *popup, const QWidget *searchBox, const QWidget *window, int maxWidth,
                         int maxHeight, int leftShift = 0);

// Up or Down in the search box of a shown pick list: the chosen row of `grid` (showing `rows`
// rows) moves by one, kept inside the list.
void stepCataloguePopup(QTableView *grid, int rows, bool down);
