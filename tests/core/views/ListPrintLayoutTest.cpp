#include "views/ListPrintLayout.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace corvane;

TEST(ListPrintLayoutTest, RowsPerPageByOrientationAndGraph) {
    EXPECT_EQ(ListPrintLayout::rowsPerPage(false, false), 50);
    EXPECT_EQ(ListPrintLayout::rowsPerPage(true, false), 25);
    EXPECT_EQ(ListPrintLayout::rowsPerPage(false, true), 25);
    EXPECT_EQ(ListPrintLayout::rowsPerPage(true, true), 0);
}

struct FontCase {
    int width, height, columns, rows, dpi, expected;
};

void PrintTo(const FontCase& c, std::ostream* os) {
    *os << c.width << 'x' << c.height << " columns " << c.columns << " rows " << c.rows << " at "
        << c.dpi << " dpi";
}

class ListPrintFontTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(ListPrintFontTest, FitsTheWidthOrTheHeightWithinTheCap) {
    const FontCase& c = GetParam();
    EXPECT_EQ(ListPrintLayout::fontHeight(c.width, c.height, c.columns, c.rows, c.dpi), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ListPrintFontTest,
    ::testing::Values(
        // A4 upright at 600 dpi less margins; many wide columns: the width decides.
        FontCase{4360, 6416, 120000, 50, 600, 4360 * 1000 / 120000},
        // Few columns: the cap of 80 px at 600 dpi decides.
        FontCase{4360, 6416, 20000, 50, 600, 80},
        // The same paper at 300 dpi: half the pixels, the same size on paper.
        FontCase{2180, 3208, 20000, 50, 300, 40},
        // Many rows on a low page: the height decides ((25*150)/1000 = 3 >= 8000/4000 = 2).
        FontCase{4000, 1000, 8000, 25, 2400, 1000 * 1000 / (25 * 150)},
        FontCase{0, 100, 100, 10, 600, 1}));
