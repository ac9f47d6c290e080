/*
 * Checks how integer reporting-format codes map to standard names, format families, size-channel
 * labels and sizes, NAS range counts and the fields a view lists. Each test walks a table of codes
 * that includes out-of-range ones such as -1, 11, 12 or 42, so the fallback of every function is
 * pinned down along with its normal results.
 */
#include "codes/ReportingFormat.h"

#include "QtPrinters.h"
#include "codes/SizeChannels.h"
#include "codes/ViewFormat.h"

#include <gtest/gtest.h>
#include <vector>

using namespace corvane::codes;

// Codes 10, 12 and -1 all fall back to the name "ISO 4406", but only 10 keeps the IsoCodes family.
// The name fallback and the family fallback are therefore separate rules.
TEST(ReportingFormat, NamesAndFamilies) {
    const struct {
        ReportingFormat format;
        const char* name;
        FormatFamily family;
    } cases[] = {
        {0, "ISO 4406", FormatFamily::IsoCodes},
        {1, "NAS 1638", FormatFamily::NasClasses},
        {2, "AS4059E Table 2", FormatFamily::As4059Classes},
        {3, "AS4059E Table 1", FormatFamily::NasClasses},
        {4, "ISO 11218", FormatFamily::NasClasses},
        {5, "AS4059G Table 2", FormatFamily::As4059Classes},
        {6, "AS4059G Table 1", FormatFamily::NasClasses},
        {7, "GBT 14039", FormatFamily::IsoCodes},
        {8, "GJB 420 B", FormatFamily::As4059Classes},
        {9, "GOST 17216", FormatFamily::NotClassified},
        {10, "ISO 4406", FormatFamily::IsoCodes},
        {12, "ISO 4406", FormatFamily::NotClassified},
        {-1, "ISO 4406", FormatFamily::NotClassified},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(standard_name(c.format), QString::fromLatin1(c.name)) << c.format;
        EXPECT_EQ(format_family(c.format), c.family) << c.format;
    }
}

TEST(SizeChannels, LabelsBySizeFamily) {
    const QStringList iso{">4", ">6", ">14", ">21", ">25", ">38", ">50", ">70"};
    const QStringList nas{"5-15", "15-25", "25-50", "50-100", ">100"};
    // These codes use the eight ISO size labels. They include 9, which is NotClassified. Index 8
    // is one past the last channel and -1 is below the first, so both give an empty string.
    for (const int format : {0, 2, 5, 7, 8, 9}) {
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(channel_label(format, i), iso[i]) << format << ' ' << i;
        EXPECT_EQ(channel_label(format, 8), QString());
        EXPECT_EQ(channel_label(format, -1), QString());
    }
    // These codes use the five NAS range labels. They include 10, whose family is IsoCodes, and
    // the unknown code -3.
    for (const int format : {1, 3, 4, 6, 10, -3}) {
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(channel_label(format, i), nas[i]) << format << ' ' << i;
        EXPECT_EQ(channel_label(format, 5), QString());
        EXPECT_EQ(channel_label(format, -1), QString());
    }
}

TEST(SizeChannels, Sizes) {
    const std::vector<float> sizes{4, 6, 14, 21, 25, 38, 50, 70};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(channel_size(i), sizes[static_cast<std::size_t>(i)]);
    EXPECT_EQ(channel_size(8), 0.0f);
    EXPECT_EQ(channel_size(-1), 0.0f);
}

TEST(SizeChannels, NasRangesFromCumulativeCounts) {
    // Cumulative counts per channel (>4 … >70) become NAS ranges by subtraction. For example, 5-15
    // is >6 minus >14, so 40000 - 9000 = 31000. Then 9000 - 3000 = 6000, 3000 - 700 = 2300, 700 -
    // 60 = 640, and >100 is the >70 count itself, 60.
    const ChannelCounts counts{90'000, 40'000, 9'000, 3'000, 2'000, 700, 300, 60};
    EXPECT_EQ(nas_range_counts(counts), (NasRangeCounts{31'000, 6'000, 2'300, 640, 60}));
    // A count larger than the one below it (noise) gives 0, not a wrapped value.
    const ChannelCounts noisy{10, 5, 6, 6, 0, 9, 0, 1};
    // Traced with the same subtractions: 5-6 and 6-9 go negative and become 0, 6-6 is 0, 9-1 is 8,
    // and the last range is 1.
    EXPECT_EQ(nas_range_counts(noisy), (NasRangeCounts{0, 0, 0, 8, 1}));
}

TEST(ViewFormat, DefaultListFields) {
    // Each family lists the same base fields and differs only in field 6, 7 or 8. Code 9 gets all
    // three, while 10 and unknown codes get no default list at all.
    const std::vector<int> iso{0, 1, 2, 4, 5, 6, 9, 10};
    const std::vector<int> nas{0, 1, 2, 4, 5, 7, 9, 10};
    const std::vector<int> as{0, 1, 2, 4, 5, 8, 9, 10};
    const std::vector<int> all{0, 1, 2, 4, 5, 6, 7, 8, 9, 10};
    const struct {
        int format;
        std::optional<std::vector<int>> fields;
    } cases[] = {
        {0, iso},          {7, iso}, {1, nas}, {3, nas}, {4, nas},           {6, nas},
        {2, as},           {5, as},  {8, as},  {9, all}, {10, std::nullopt}, {-1, std::nullopt},
        {11, std::nullopt}};
    for (const auto& c : cases) {
        const auto fields = default_list_fields(c.format);
        // ASSERT rather than EXPECT, so that a missing value is never dereferenced below.
        ASSERT_EQ(fields.has_value(), c.fields.has_value()) << c.format;
        if (fields) {
            EXPECT_EQ(std::vector<int>(fields->begin(), fields->end()), *c.fields) << c.format;
        }
    }
}

TEST(ViewFormat, CodeFields) {
    const QStringList nas{"ID", "NAS_Class"};
    const QStringList as{"ID",       "AS4059_A", "AS4059_B", "AS4059_C",
                         "AS4059_E", "AS4059_D", "AS4059_F"};
    const QStringList iso{"ID", "ISO14", "ISO6", "ISO4"};
    const struct {
        int format;
        QStringList fields;
    } cases[] = {{0, iso}, {1, nas}, {2, as},  {3, nas},  {4, nas},  {5, as},  {6, nas},
                 {7, iso}, {8, as},  {9, iso}, {10, iso}, {-1, iso}, {42, iso}};
    for (const auto& c : cases)
        EXPECT_EQ(view_code_fields(c.format), c.fields) << c.format;
}
