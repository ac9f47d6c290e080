#include "codes/As4059Text.h"

#include "QtPrinters.h"

#include <QTextStream>
#include <gtest/gtest.h>

using namespace corvane::codes;

namespace {

constexpr int N = ClassNotSet;

struct ParseCase {
    const char* input;
    As4059ClassSet classes;
    const char* text;
};

} // namespace

TEST(As4059ClassText, EveryRangeOfTheEncoding) {
    const struct {
        int cls;
        const char* text;
    } cases[] = {{-128, "000"}, {-5, "000"}, {-2, "000"}, {-1, "00"}, {0, "0"},  {7, "7"},
                 {12, "12"},    {13, "*"},   {14, "*"},   {15, "*"},  {127, "*"}};
    for (const auto& c : cases)
        EXPECT_EQ(as4059_class_text(c.cls), QString::fromLatin1(c.text)) << "class " << c.cls;
}

TEST(As4059CodesText, StringAndStreamFormsAgree) {
    const As4059ClassSet set{-5, -1, 1, 2, 3, 13};
    EXPECT_EQ(as4059_codes_text(set), QStringLiteral("000A/00B/1C/2D/3E/*F"));
    EXPECT_EQ(as4059_max_class_text(set), QStringLiteral("*"));
    EXPECT_EQ(as4059_max_class_text({6, 7, 8, 9, 10, 11}), QStringLiteral("11"));

    QString written;
    QTextStream out(&written);
    out << "target ";
    EXPECT_EQ(as4059_codes_text({6, 7, 8, 9, 10, 11}, out), 19);
    out.flush();
    EXPECT_EQ(written, QStringLiteral("target 6A/7B/8C/9D/10E/11F"));
}

TEST(As4059Parse, OperatorInputTable) {
    const ParseCase cases[] = {
        {"000A/000B/000C/000D/000E/000F", {-2, -2, -2, -2, -1, 0}, "000A/000B/000C/000D/00E/0F"},
        {"000A/00B/1C/2D/3E/4F", {-2, -1, 1, 2, 3, 4}, "000A/00B/1C/2D/3E/4F"},
        {"6A/7B/8C/9D/10E/11F", {6, 7, 8, 9, 10, 11}, "6A/7B/8C/9D/10E/11F"},
        {"12A/13B/14C/15/16E/17F", {12, 13, N, N, N, N}, "12A/*B/*C/*D/*E/*F"},
        {"7B/8C/9D", {N, 7, 8, 9, N, N}, "*A/7B/8C/9D/*E/*F"},
        {"8A/9B/10C/11D", {8, 9, 10, 11, N, N}, "8A/9B/10C/11D/*E/*F"},
        {"000E/000F", {N, N, N, N, -1, 0}, "*A/*B/*C/*D/00E/0F"},
        {"11D/11F/11G", {N, N, N, 11, N, 11}, "*A/*B/*C/11D/*E/11F"},
        {"10C/11B/12A/3F", {12, 11, 10, N, N, 3}, "12A/11B/10C/*D/*E/3F"},
        {"00E/00F", {N, N, N, N, -1, 0}, "*A/*B/*C/*D/00E/0F"},
        {"1E/1F", {N, N, N, N, 1, 2}, "*A/*B/*C/*D/1E/2F"},
        {"0", {N, N, N, N, N, N}, "*A/*B/*C/*D/*E/*F"},
    };
    for (const auto& c : cases) {
        const As4059ClassSet set = as4059_parse(QString::fromLatin1(c.input));
        EXPECT_EQ(set, c.classes) << c.input;
        EXPECT_EQ(as4059_codes_text(set), QString::fromLatin1(c.text)) << c.input;
    }
}

TEST(As4059Parse, SpellingAndItemRules) {
    const ParseCase cases[] = {
        // Lower case and blanks anywhere in an item.
        {"7 b", {N, 7, N, N, N, N}, nullptr},
        {" 1 2 a / 0 0 0 c\t", {12, N, -2, N, N, N}, nullptr},
        // Empty items, at either end or in the middle, are skipped.
        {"7B/8C/", {N, 7, 8, N, N, N}, nullptr},
        {"/7B//8C", {N, 7, 8, N, N, N}, nullptr},
        {"", {N, N, N, N, N, N}, nullptr},
        {"/", {N, N, N, N, N, N}, nullptr},
        {"0/", {N, N, N, N, N, N}, nullptr},
        // Only four characters count: the fifth and later are ignored ...
        {"000AXYZ/5B", {-2, 5, N, N, N, N}, nullptr},
        // ... so a class with four digits has no letter and the item is ignored.
        {"1234A/5B", {N, 5, N, N, N, N}, nullptr},
        // Later items overwrite earlier ones for the same size code.
        {"3A/4A", {4, N, N, N, N, N}, nullptr},
        // Class text that is no number reads as 0; a letter alone is class 0.
        {"xA/B", {0, 0, N, N, N, N}, nullptr},
        // Below 000 is 000, above 13 is 15; 13 itself stays.
        {"-7A/-1B/13C/99D", {-2, -1, 13, N, N, N}, nullptr},
        // "*" is how a class that is not set is printed and reads back as not set.
        {"*A/7B/*C", {N, 7, N, N, N, N}, nullptr},
        {"*A/*B/*C/*D/*E/*F", {N, N, N, N, N, N}, nullptr},
        // Letters past F or other characters at the end are ignored.
        {"5G/5é/5", {N, N, N, N, N, N}, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(as4059_parse(QString::fromUtf8(c.input)), c.classes) << c.input;
}

TEST(As4059Parse, ReadsBackEveryPrintedClass) {
    for (int cls = Class000; cls <= HighestClass; ++cls) {
        const As4059ClassSet set = as4059_parse(QStringLiteral("%1A").arg(as4059_class_text(cls)));
        EXPECT_EQ(set[0], cls);
        EXPECT_EQ(as4059_parse(as4059_codes_text(set)), set);
    }
}

TEST(AS4059Text, StoredTestClasses) {
    const struct {
        StoredAs4059Classes classes;
        const char* text;
    } cases[] = {
        {{7, 6, 5, 4, 3, 2}, "7A/6B/5C/4D/3E/2F"},
        {{-2, -1, 0, 12, 13, 15}, "000A/00B/0C/12D/*E/*F"},
        {{7, 6, 20, 4, 3, 2}, "NULL"},
        {{7, 6, 5, 4, 3, -3}, "NULL"},
        {{7, std::nullopt, 5, 4, 3, 2}, "NULL"},
        {{}, "NULL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AS4059Text(c.classes), QString::fromLatin1(c.text));
}
