/*
 * Tests how instrument results are turned into text: result_class_text for a single class, and
 * result_code_string and kvt2_code_string for whole results. Each row of cases gives a reporting
 * format, a set of class values and the expected text for both the Wqn and the Kvt3 source, so
 * both families are checked from one table. The edge sets feed every format values below 000, at
 * 000, 00, 0 and 12, and above 12.
 */
#include "codes/CodeStrings.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace corvane::codes;

namespace {

constexpr std::int32_t X = NoResultValue;

// Builds a valid result. The invalid-result test clears valid on its own copy.
InstrumentResult result(ReportingFormat format, ClassificationResult values) {
    return InstrumentResult{true, format, values};
}

struct Case {
    ReportingFormat format;
    ClassificationResult values;
    const char* wqn;
    const char* kvt3;
};

// NAS-style result (overall class, then five range classes) and AS4059 Table 2
// result (overall class, then A..F), both with the encoding's edge values.
constexpr ClassificationResult nas{7, X, 7, 6, 5, 4, 3, X};
// An overall class of 13 prints as 15 and -5 prints as 000, following result_class_text. X marks
// the slots a NAS-style result does not print.
constexpr ClassificationResult edges5{13, X, -5, -2, -1, 0, 12, X};
constexpr ClassificationResult as{9, X, 9, 8, 7, 6, 5, 15};
constexpr ClassificationResult edges6{13, X, -5, -2, -1, 0, 12, 13};
constexpr ClassificationResult iso{18, 17, 16, 15, 14, 13, 12, 11};

// Formats 0 to 8 read the same from both sources except format 7, where Kvt3 prints a
// not-supported message. Format 10 is known only to Wqn, which prints the second and third values.
// Format 9 and numbers outside 0 to 10 give an empty Wqn string and a message from Kvt3.
const Case cases[] = {
    {0, iso, "ISO 18/17/16", "ISO 18/17/16"},
    {1, nas, "NAS 7   (7-6-5-4-3)", "NAS 7   (7-6-5-4-3)"},
    {1, edges5, "NAS 15   (000-000-00-0-12)", "NAS 15   (000-000-00-0-12)"},
    {2, as, "AS4059 Class 9A-F - 9A/8B/7C/6D/5E/15F", "AS4059 Class 9A-F - 9A/8B/7C/6D/5E/15F"},
    {2, edges6, "AS4059 Class 15A-F - 000A/000B/00C/0D/12E/15F",
     "AS4059 Class 15A-F - 000A/000B/00C/0D/12E/15F"},
    {3, nas, "AS4059E Class 7 (7-6-5-4-3)", "AS4059E Class 7 (7-6-5-4-3)"},
    {3, edges5, "AS4059E Class 15 (000-000-00-0-12)", "AS4059E Class 15 (000-000-00-0-12)"},
    {4, nas, "ISO(7) - ISO(7-6-5-4-3)", "ISO(7) - ISO(7-6-5-4-3)"},
    {4, edges5, "ISO(15) - ISO(000-000-00-0-12)", "ISO(15) - ISO(000-000-00-0-12)"},
    {5, as, "AS4059 cpc Class 9 - [9/8/7/6/5/15]", "AS4059 cpc Class 9 - [9/8/7/6/5/15]"},
    {5, edges6, "AS4059 cpc Class 15 - [000/000/00/0/12/15]",
     "AS4059 cpc Class 15 - [000/000/00/0/12/15]"},
    {6, nas, "AS4059 Class 7 [7/6/5/4/3]", "AS4059 Class 7 [7/6/5/4/3]"},
    {6, edges5, "AS4059 Class 15 [000/000/00/0/12]", "AS4059 Class 15 [000/000/00/0/12]"},
    {7, iso, "GBT14039 18/17/16", "GBT14039 format not yet supported"},
    {8, as, "GJB420B Class 9A-F - 9A/8B/7C/6D/5E/15F", "GJB420B Class 9A-F - 9A/8B/7C/6D/5E/15F"},
    {8, edges6, "GJB420B Class 15A-F - 000A/000B/00C/0D/12E/15F",
     "GJB420B Class 15A-F - 000A/000B/00C/0D/12E/15F"},
    {9, {X, X, X, X, X, X, X, X}, "", "GOST format not yet implemented"},
    {10, {18, 17, 16, X, X, X, X, X}, "ISO4406:1987 17/16", "SET REPORTING FORMAT NOT RECOGNIZED"},
    {11, iso, "", "SET REPORTING FORMAT NOT RECOGNIZED"},
    {-1, iso, "", "SET REPORTING FORMAT NOT RECOGNIZED"},
    {32768, iso, "", "SET REPORTING FORMAT NOT RECOGNIZED"},
};

} // namespace

// Anything below -2 reads as 000 and anything above 12 as 15, out to -32768 and 32768.
TEST(ResultClassText, EveryRangeOfTheEncoding) {
    const struct {
        int cls;
        const char* text;
    } cases[] = {{-32768, "000"}, {-5, "000"}, {-2, "000"}, {-1, "00"},   {0, "0"},
                 {12, "12"},      {13, "15"},  {15, "15"},  {32768, "15"}};
    for (const auto& c : cases)
        EXPECT_EQ(result_class_text(c.cls), QString::fromLatin1(c.text)) << "class " << c.cls;
}

TEST(ResultCodeString, EveryFormatOfBothFamilies) {
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        EXPECT_EQ(result_code_string(ResultSource::Wqn, result(c.format, c.values)),
                  QString::fromLatin1(c.wqn));
        EXPECT_EQ(result_code_string(ResultSource::Kvt3, result(c.format, c.values)),
                  QString::fromLatin1(c.kvt3));
    }
}

// An invalid result gives six hyphens for every format in the table, recognised or not, and from
// both sources.
TEST(ResultCodeString, InvalidResultShowsHyphensWhateverItsFormat) {
    for (const Case& c : cases) {
        InstrumentResult r = result(c.format, c.values);
        r.valid = false;
        EXPECT_EQ(result_code_string(ResultSource::Wqn, r), QStringLiteral("------"));
        EXPECT_EQ(result_code_string(ResultSource::Kvt3, r), QStringLiteral("------"));
    }
}

// Format 2 shows the classes these counts give, 6A to 11F, which are the same as the matching
// as4059_classify case and not classValue. Format 3 prints classValue 7. Only the remote-control
// window adds the format name. The calibration window has text only for formats 0, 1 and 2, and
// formats 4 and -1 give none in either window.
TEST(Kvt2CodeString, BothWindowsForEveryFormat) {
    Kvt2Result r;
    r.isoCodes = {18, 16, 13};
    r.classValue = 7;
    r.counts = {50'000, 38'924, 13'849, 4'898, 3'000, 1'696, 900, 512};
    const struct {
        ReportingFormat format;
        std::optional<QString> remote;
        std::optional<QString> calibration;
    } cases[] = {
        {0, QStringLiteral("ISO 18/16/13"), QStringLiteral("ISO 18/16/13")},
        {1, QStringLiteral("NAS 7"), QStringLiteral("NAS 7")},
        {2, QStringLiteral("AS4059E-2: 6A/7B/8C/9D/10E/11F"),
         QStringLiteral("6A/7B/8C/9D/10E/11F")},
        {3, QStringLiteral("AS4059E-1: 7"), std::nullopt},
        {4, std::nullopt, std::nullopt},
        {-1, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        // One result is reused, so only the format changes from case to case.
        r.reportingFormat = c.format;
        EXPECT_EQ(kvt2_code_string(Kvt2Window::RemoteControl, r), c.remote);
        EXPECT_EQ(kvt2_code_string(Kvt2Window::Calibration, r), c.calibration);
    }
}
