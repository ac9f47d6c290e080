#pragma once
// Reporting formats: the small integers that name a cleanliness standard. The
// instruments use the same numbers in their reporting-format setting and
// deliver one with every test, the program's view setting uses them, and the
// code strings are chosen by them. Values outside the list arrive from
// instruments and old records, so every function here accepts any int.

#include <QString>

namespace corvane::codes {

using ReportingFormat = int;

namespace format {
inline constexpr ReportingFormat Iso4406 = 0;
inline constexpr ReportingFormat Nas1638 = 1;
inline constexpr ReportingFormat As4059ETable2 = 2;
inline constexpr ReportingFormat As4059ETable1 = 3;
inline constexpr ReportingFormat Iso11218 = 4;
inline constexpr ReportingFormat As4059GTable2 = 5;
inline constexpr ReportingFormat As4059GTable1 = 6;
inline constexpr ReportingFormat Gbt14039 = 7;
inline constexpr ReportingFormat Gjb420B = 8;
inline constexpr ReportingFormat Gost17216 = 9;
// Two ISO codes (6 and 14 µm(c)); only found in results of the inline counters.
inline constexpr ReportingFormat Iso4406_1987 = 10;
// In the program's view setting 9 does not mean GOST 17216 but "show all codes".
inline constexpr ReportingFormat ViewAll = 9;
} // namespace format

// How a format classifies a sample; decides the layout of a classification
// result (see ClassValue.h) and which channel labels apply.
enum class FormatFamily {
    IsoCodes,      // 0, 7 (and 10): ISO codes per cumulative channel
    NasClasses,    // 1, 3, 4, 6: classes of the five differential NAS ranges
    As4059Classes, // 2, 5, 8: AS4059 cumulative classes A to F
    NotClassified, // 9 and every value the program does not know
};

FormatFamily format_family(ReportingFormat format);

// "ISO 4406", "NAS 1638", ... "GOST 17216"; "ISO 4406" for any other value.
QString standard_name(ReportingFormat format);

} // namespace corvane::codes
