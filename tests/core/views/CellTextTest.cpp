/*
 * Checks CellText::format for each column type under a German default locale: numbers keep C
 * formatting, null values give empty text, and a Boolean column shows the stored number.
 */
#include "QtPrinters.h"
#include "views/CellText.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <ostream>

using namespace corvane;

struct CellCase {
    ColumnType type;
    QVariant value;
    const char* text;
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class CellTextTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellTextTest, FormatsTheStoredValue) {
    // German would write a decimal comma, so this shows that format ignores the default locale;
    // the C locale is restored afterwards so that later tests are unaffected.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(CellText::format(GetParam().type, GetParam().value), QString::fromUtf8(GetParam().text));
    QLocale::setDefault(QLocale::c());
}

// Large doubles keep six significant digits with an exponent, so 1234567 rounds to 1.23457e+06,
// and a typed but null double gives empty text.
INSTANTIATE_TEST_SUITE_P(
    Types, CellTextTest,
    ::testing::Values(CellCase{ColumnType::Long, qlonglong(123456789), "123456789"},
                      CellCase{ColumnType::Long, QVariant(), ""},
                      CellCase{ColumnType::Double, 45.5, "45.5"},       // C locale, not 45,5
                      CellCase{ColumnType::Double, 1234567.0, "1.23457e+06"},
                      CellCase{ColumnType::Double, QVariant(QMetaType::fromType<double>()), ""},
                      CellCase{ColumnType::Date, QStringLiteral("2026-03-01 08:05:09"),
                               "2026-03-01 08:05:09"},
                      CellCase{ColumnType::Text, QStringLiteral("Pump 3"), "Pump 3"},
                      CellCase{ColumnType::Boolean, qlonglong(-1), "-1"}));
