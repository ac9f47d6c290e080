/*
 * Does the page arithmetic of a printed test list with 64-bit whole-number division.
 */
#include "views/ListPrintLayout.h"

#include <algorithm>

namespace corvane::ListPrintLayout {

int rowsPerPage(bool wide, bool firstPageWithGraph) {
    const int rows = wide ? 25 : 50;
    if (!firstPageWithGraph)
        return rows;
    return wide ? 0 : rows / 2;
}

int fontHeight(int width, int height, int columnsWidth, int rows, int dotsPerInch) {
    if (width <= 0 || height <= 0 || columnsWidth <= 0 || rows <= 0)
        return 1;
    const long long w = width, h = height, s = columnsWidth, r = rows;
    // For width 4800, height 6000, columnsWidth 24000 and 50 rows: 7500/6000 is 1 and 24000/4800
    // is 5, so fitted is 4800000/24000 = 200. The cap at 600 dpi then limits it to 80.
    const long long fitted = (r * 150) / h < s / w ? w * 1000 / s : h * 1000 / (r * 150);
    const long long cap = 80LL * std::max(dotsPerInch, 1) / 600;
    return static_cast<int>(std::clamp<long long>(fitted, 1, std::max<long long>(cap, 1)));
}

} // namespace corvane::ListPrintLayout
