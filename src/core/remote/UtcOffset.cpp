/*
 * Gives the computer's current UTC offset in seconds when a signed 16-bit register can carry it,
 * and the user's notice when it cannot.
 */
#include "remote/UtcOffset.h"

#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QDateTime>

#include <cstdint>
#include <limits>

namespace corvane::UtcOffset {

namespace {
int now() { return QDateTime::currentDateTime().offsetFromUtc(); }
} // namespace

// Both ends are refused: -32768 and anything above 32767. For example, UTC-5 (-18000) is returned,
// while UTC+14 (50400) gives nullopt.
std::optional<int> forRegister() {
    const int offset = now();
    // The register's lowest value is the missing-value mark.
    if (offset <= std::numeric_limits<std::int16_t>::min() || offset > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return offset;
}

// The notice reads the offset again rather than reusing the one refused.
QString notWritten() { return printfFormat(builtinText(Str::UtcOffsetNotWritten), {now()}); }

} // namespace corvane::UtcOffset
