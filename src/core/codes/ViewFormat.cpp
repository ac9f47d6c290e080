/*
 * Maps a view format to the default test-list column positions and to the code field names of the
 * test table.
 */
#include "codes/ViewFormat.h"

#include "codes/ReportingFormat.h"

#include <array>

namespace corvane::codes {
namespace {

// The four lists differ only in which of the positions 6, 7 and 8 they hold.
constexpr std::array isoFields{0, 1, 2, 4, 5, 6, 9, 10};
constexpr std::array nasFields{0, 1, 2, 4, 5, 7, 9, 10};
constexpr std::array as4059Fields{0, 1, 2, 4, 5, 8, 9, 10};
constexpr std::array allFields{0, 1, 2, 4, 5, 6, 7, 8, 9, 10};

} // namespace

std::optional<std::span<const int>> default_list_fields(int viewFormat) {
    switch (viewFormat) {
    case format::Iso4406:
    case format::Gbt14039:
        return isoFields;
    case format::Nas1638:
    case format::As4059ETable1:
    case format::Iso11218:
    case format::As4059GTable1:
        return nasFields;
    case format::As4059ETable2:
    case format::As4059GTable2:
    case format::Gjb420B:
        return as4059Fields;
    case format::ViewAll:
        return allFields;
    // Format 10 and other unknown values give nothing, so the field choice is left unchanged.
    default:
        return std::nullopt;
    }
}

QStringList view_code_fields(int viewFormat) {
    switch (format_family(viewFormat)) {
    case FormatFamily::NasClasses:
        return {QStringLiteral("ID"), QStringLiteral("NAS_Class")};
    case FormatFamily::As4059Classes:
        return {QStringLiteral("ID"),       QStringLiteral("AS4059_A"), QStringLiteral("AS4059_B"),
                QStringLiteral("AS4059_C"), QStringLiteral("AS4059_E"), QStringLiteral("AS4059_D"),
                QStringLiteral("AS4059_F")};
    // Goes by format_family, so IsoCodes formats, 9 (NotClassified) and unknown values all get the
    // ISO fields.
    default:
        return {QStringLiteral("ID"), QStringLiteral("ISO14"), QStringLiteral("ISO6"),
                QStringLiteral("ISO4")};
    }
}

} // namespace corvane::codes
