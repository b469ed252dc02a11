#pragma once
// Column widths of the list grids: every caption shows whole, and a column is as wide as its
// contents up to a limit (a very long text is elided rather than pushing the rest away); the
// contents are those of the rows on screen and the first hundred, so a long list costs no more.
// A grid kept fitted refits itself when its rows change and when the skin changes its font.

class QTableView;

namespace TGridColumns {
constexpr int DefaultMaxContentWidth = 320;
// Sizes the visible columns once, now.
void Fit(QTableView *view, int maxContentWidth = DefaultMaxContentWidth);
// Fits now and again whenever the rows, the captions or the skin change.
void KeepFitted(QTableView *view, int maxContentWidth = DefaultMaxContentWidth);
} // namespace TGridColumns
