// `corvane classify C4 C6 C14 C21 C25 C38 C50 C70`: the ISO 4406 code and the
// AS4059 Table 2 classes of eight cumulative counts per 100 ml.

#include "Commands.h"
#include "codes/As4059Text.h"
#include "codes/Iso4406.h"

#include <QCommandLineParser>
#include <limits>
#include <optional>

namespace corvane::cli {
namespace {

using codes::ChannelCount;
using codes::ChannelCounts;

// A count as typed: decimal digits only. Counts beyond 32 bits are far above
// every limit of both tables, so they are held at the largest 32-bit value,
// which classifies the same.
std::optional<std::uint32_t> parseCount(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    std::uint64_t value = 0;
    constexpr std::uint64_t max = std::numeric_limits<std::uint32_t>::max();
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = std::min(value * 10 + static_cast<std::uint64_t>(c.unicode() - u'0'), max + 1);
    }
    return static_cast<std::uint32_t>(std::min(value, max));
}

// A negative number would otherwise reach the option parser as an unknown option.
bool looksLikeNegativeNumber(const QString& arg) {
    return arg.size() > 1 && arg[0] == u'-' && (arg[1].isDigit() || arg[1] == u'.');
}

int badCount(CommandContext& ctx, const QString& arg) {
    return ctx.fail(QStringLiteral("classify: '%1' is not a count: counts are whole "
                                   "non-negative numbers of particles per 100 ml")
                        .arg(arg),
                    ExitUsage);
}

} // namespace

int runClassify(CommandContext& ctx, const QStringList& args) {
    for (const QString& arg : args) {
        if (looksLikeNegativeNumber(arg))
            return badCount(ctx, arg);
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prints the ISO 4406 code (4/6/14 µm(c)), the AS4059 Table 2 classes "
                       "A to F and the overall AS4059 class of eight cumulative counts "
                       "per 100 ml."));
    parser.addPositionalArgument(QStringLiteral("counts"),
                                 QStringLiteral("Eight counts of particles per 100 ml larger "
                                                "than 4, 6, 14, 21, 25, 38, 50 and 70 µm(c)."),
                                 QStringLiteral("C4 C6 C14 C21 C25 C38 C50 C70"));
    if (const auto exit = ctx.parse(parser, QStringLiteral("classify"), args))
        return *exit;

    const QStringList values = parser.positionalArguments();
    if (values.size() != ChannelCount)
        return ctx.fail(QStringLiteral("classify: expected %1 counts (4, 6, 14, 21, 25, 38, 50 "
                                       "and 70 µm(c)), got %2")
                            .arg(ChannelCount)
                            .arg(values.size()),
                        ExitUsage);
    ChannelCounts counts{};
    for (int i = 0; i < ChannelCount; ++i) {
        const auto count = parseCount(values[i]);
        if (!count)
            return badCount(ctx, values[i]);
        counts[static_cast<std::size_t>(i)] = *count;
    }

    const codes::As4059ClassSet classes = codes::as4059_classify(counts);
    ctx.out << "ISO 4406: " << codes::iso_code(counts[0]) << '/' << codes::iso_code(counts[1])
            << '/' << codes::iso_code(counts[2]) << '\n'
            << "AS4059: " << codes::as4059_codes_text(classes) << '\n'
            << "AS4059 class: " << codes::as4059_max_class_text(classes) << '\n';
    ctx.out.flush();
    return ExitOk;
}

} // namespace corvane::cli
