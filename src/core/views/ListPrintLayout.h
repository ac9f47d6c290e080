#pragma once
// The arithmetic of a printed test list, in the printer's own pixels: how
// many rows a page takes and how high the print font is, from the page area,
// the column widths measured with a font 1000 pixels high, and the printer's
// resolution. Whole-number divisions, as the layout has always been done.

namespace corvane::ListPrintLayout {

// Rows per page: 25 on a page wider than high, 50 otherwise. A first page
// that carries the graph takes half of that when upright, none when wide.
int rowsPerPage(bool wide, bool firstPageWithGraph);

// Font height h for a page area of `width` x `height`, columns that sum to
// `columnsWidth` at height 1000, and `rows` rows per page. Fits the widest
// of the two limits; at most 80 pixels of a 600 dpi printer, scaled to
// `dotsPerInch` so that the paper looks the same on every printer.
int fontHeight(int width, int height, int columnsWidth, int rows, int dotsPerInch);

// The header block above the rows is five font heights.
inline int headerHeight(int fontHeight) { return 5 * fontHeight; }

} // namespace corvane::ListPrintLayout
