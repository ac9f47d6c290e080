/*
 * Maps a reporting format number to its classification family and to its standard's name, each
 * falling back for values it does not list.
 */
#include "codes/ReportingFormat.h"

#include <array>

namespace corvane::codes {

FormatFamily format_family(ReportingFormat format) {
    switch (format) {
    case format::Iso4406:
    case format::Gbt14039:
    case format::Iso4406_1987:
        return FormatFamily::IsoCodes;
    case format::Nas1638:
    case format::As4059ETable1:
    case format::Iso11218:
    case format::As4059GTable1:
        return FormatFamily::NasClasses;
    case format::As4059ETable2:
    case format::As4059GTable2:
    case format::Gjb420B:
        return FormatFamily::As4059Classes;
    // Format 9 reaches this default as well.
    default:
        return FormatFamily::NotClassified;
    }
}

QString standard_name(ReportingFormat format) {
    static constexpr std::array<const char*, 10> names{
        "ISO 4406",        "NAS 1638",        "AS4059E Table 2", "AS4059E Table 1", "ISO 11218",
        "AS4059G Table 2", "AS4059G Table 1", "GBT 14039",       "GJB 420 B",       "GOST 17216",
    };
    // The name table holds formats 0 to 9 only, so format 10 and any other value outside it get
    // "ISO 4406".
    if (format < 0 || format >= static_cast<int>(names.size()))
        return QString::fromLatin1(names[format::Iso4406]);
    return QString::fromLatin1(names[static_cast<std::size_t>(format)]);
}

} // namespace corvane::codes
