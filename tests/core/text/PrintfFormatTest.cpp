/*
 * Tests printfFormat, which fills printf-style conversions from a list of QVariants: flags,
 * widths, precisions and length modifiers, missing or mismatched arguments, and a process locale
 * with a decimal comma. The last test checks builtinText for two Str keys.
 */
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <clocale>

using corvane::printfFormat;

TEST(PrintfFormat, FillsConversionsInOrder) {
    struct Case {
        const char* format;
        std::initializer_list<QVariant> args;
        const char* expected;
    };
    // Each case is a format, its arguments in order, and the expected text; "%g%%" gives a literal
    // percent sign.
    const Case cases[] = {
        {"%d Test Records were downloaded.", {42}, "42 Test Records were downloaded."},
        {"Unable to add <%s> <%s>: ", {"TestRef", "x"}, "Unable to add <TestRef> <x>: "},
        {"RH %g%% - Temperature %g 'C", {45.5, 21.0}, "RH 45.5% - Temperature 21 'C"},
        {"%02d/%02d/%04d", {3, 7, 2026}, "03/07/2026"},
        {"%5.1f|%-4s|", {2.04, "ab"}, "  2.0|ab  |"},
        {"%ld and %lu", {-5, 7}, "-5 and 7"},
        {"%f", {45.5}, "45.500000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printfFormat(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected))
            << c.format;
}

TEST(PrintfFormat, MissingOrMismatchedArgumentsNeverCrash) {
    // Missing arguments give empty text for %s and 0 for %d.
    EXPECT_EQ(printfFormat(QStringLiteral("%s and %d"), {}), QStringLiteral(" and 0"));
    // Text that is not a number gives 0 for %d.
    EXPECT_EQ(printfFormat(QStringLiteral("%d"), {QStringLiteral("abc")}), QStringLiteral("0"));
    EXPECT_EQ(printfFormat(QStringLiteral("100%"), {}), QStringLiteral("100%"));
    // An unknown conversion and a trailing percent sign are kept as written, and the argument goes
    // unused.
    EXPECT_EQ(printfFormat(QStringLiteral("%y%"), {1}), QStringLiteral("%y%"));
}

TEST(PrintfFormat, NumbersIgnoreTheProcessLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    // Under de_DE.UTF-8 the C library writes a decimal comma; printfFormat must still write a
    // point.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    EXPECT_EQ(printfFormat(QStringLiteral("%f"), {45.5}), QStringLiteral("45.500000"));
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Str, QuotesTheProgramTexts) {
    using corvane::Str;
    EXPECT_EQ(corvane::builtinText(Str::UnableToOpenTestsDatabase),
              QStringLiteral("Unable to open tests database: "));
    EXPECT_EQ(corvane::builtinText(Str::SettingsPath),
              QStringLiteral("Software\\Haldrin\\Corvane-View"));
}
