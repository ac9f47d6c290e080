/*
 * Builds the one-line code string of a test result. For `wqn` results, a table of eleven layouts
 * indexed by reporting format gives a printf pattern, the kind of text its placeholders take, and
 * the result positions that fill them. The `kvt3` path answers some formats with fixed texts and
 * otherwise reuses that table. `kvt2` results are worded directly from their own fields.
 */
#include "codes/CodeStrings.h"

#include "codes/As4059Text.h"
#include "text/PrintfFormat.h"

#include <QVariant>
#include <array>

namespace corvane::codes {
namespace {

// How the placeholders of a code string are filled from the result values:
// %d with the value as a number (ISO codes), %s with its class text.
enum class Fill { Number, ClassText };

// Only the first valueCount entries of values are read; the rest are ignored.
struct CodeLayout {
    const char* pattern; // nullptr: the format has no code string
    Fill fill;
    int valueCount;
    std::array<int, 7> values; // result positions, in placeholder order
};

constexpr std::array<int, 7> IsoCodes{0, 1, 2};
// Position 0 and then 2 to 6; position 1 is not used by these layouts.
constexpr std::array<int, 7> OverallAndFive{0, 2, 3, 4, 5, 6};
constexpr std::array<int, 7> OverallAndSix{0, 2, 3, 4, 5, 6, 7};

// Code strings of the formats 0 to 10, as the inline counters word them.
constexpr std::array<CodeLayout, 11> layouts{{
    {"ISO %d/%d/%d", Fill::Number, 3, IsoCodes},
    {"NAS %s   (%s-%s-%s-%s-%s)", Fill::ClassText, 6, OverallAndFive},
    {"AS4059 Class %sA-F - %sA/%sB/%sC/%sD/%sE/%sF", Fill::ClassText, 7, OverallAndSix},
    {"AS4059E Class %s (%s-%s-%s-%s-%s)", Fill::ClassText, 6, OverallAndFive},
    {"ISO(%s) - ISO(%s-%s-%s-%s-%s)", Fill::ClassText, 6, OverallAndFive},
    {"AS4059 cpc Class %s - [%s/%s/%s/%s/%s/%s]", Fill::ClassText, 7, OverallAndSix},
    {"AS4059 Class %s [%s/%s/%s/%s/%s]", Fill::ClassText, 6, OverallAndFive},
    {"GBT14039 %d/%d/%d", Fill::Number, 3, IsoCodes},
    {"GJB420B Class %sA-F - %sA/%sB/%sC/%sD/%sE/%sF", Fill::ClassText, 7, OverallAndSix},
    {nullptr, Fill::Number, 0, {}}, // GOST 17216 is not classified
    {"ISO4406:1987 %d/%d", Fill::Number, 2, {1, 2}},
}};

// Collects one argument per placeholder, then always passes seven to printfFormat; arguments past
// valueCount stay empty QVariants. Example: format 10 takes positions 1 and 2 as numbers for
// "ISO4406:1987 %d/%d".
QString fillLayout(const CodeLayout& layout, const ClassificationResult& values) {
    std::array<QVariant, 7> args;
    for (int i = 0; i < layout.valueCount; ++i) {
        const std::int32_t v =
            values[static_cast<std::size_t>(layout.values[static_cast<std::size_t>(i)])];
        // ClassText goes through result_class_text, so a value above HighestClass prints as "15".
        args[static_cast<std::size_t>(i)] =
            layout.fill == Fill::Number ? QVariant(v) : QVariant(result_class_text(v));
    }
    return printfFormat(QString::fromLatin1(layout.pattern),
                        {args[0], args[1], args[2], args[3], args[4], args[5], args[6]});
}

QString wqnCodeString(const InstrumentResult& result) {
    const int f = result.reportingFormat;
    // Both an out-of-range format and format 9, whose pattern is null, give an empty string.
    if (f < 0 || f >= static_cast<int>(layouts.size()))
        return {};
    const CodeLayout& layout = layouts[static_cast<std::size_t>(f)];
    return layout.pattern ? fillLayout(layout, result.values) : QString();
}

// The portable KVT3 shares the inline counters' strings except for the
// formats its firmware does not classify.
QString kvt3CodeString(const InstrumentResult& result) {
    switch (result.reportingFormat) {
    case format::Gbt14039:
        return QStringLiteral("GBT14039 format not yet supported");
    case format::Gost17216:
        return QStringLiteral("GOST format not yet implemented");
    default:
        // Format 10 is above Gost17216, so a KVT3 result in it is reported as unrecognised,
        // although the table has a layout for it.
        if (result.reportingFormat < 0 || result.reportingFormat > format::Gost17216)
            return QStringLiteral("SET REPORTING FORMAT NOT RECOGNIZED");
        return wqnCodeString(result);
    }
}

} // namespace

// The checks run in order: Class000 and anything below it first, then Class00, then the clamp
// above HighestClass; every other value prints as its number.
QString result_class_text(int cls) {
    if (cls <= Class000)
        return QStringLiteral("000");
    if (cls == Class00)
        return QStringLiteral("00");
    if (cls > HighestClass)
        return QStringLiteral("15");
    return QString::number(cls);
}

QString result_code_string(ResultSource source, const InstrumentResult& result) {
    // An invalid result gives the dashes whatever its format.
    if (!result.valid)
        return QStringLiteral("------");
    return source == ResultSource::Kvt3 ? kvt3CodeString(result) : wqnCodeString(result);
}

std::optional<QString> kvt2_code_string(Kvt2Window window, const Kvt2Result& result) {
    const bool remote = window == Kvt2Window::RemoteControl;
    switch (result.reportingFormat) {
    case format::Iso4406:
        return printfFormat(QStringLiteral("ISO %d/%d/%d"),
                            {result.isoCodes[0], result.isoCodes[1], result.isoCodes[2]});
    case format::Nas1638:
        return printfFormat(QStringLiteral("NAS %d"), {result.classValue});
    // The classes are computed here from the counts. The calibration window shows them bare, and
    // the remote-control window adds the "AS4059E-2: " prefix.
    case format::As4059ETable2: {
        const QString codes = as4059_codes_text(as4059_classify(result.counts));
        return remote ? printfFormat(QStringLiteral("AS4059E-2: %s"), {codes}) : codes;
    }
    case format::As4059ETable1:
        if (remote)
            return printfFormat(QStringLiteral("AS4059E-1: %d"), {result.classValue});
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace corvane::codes
