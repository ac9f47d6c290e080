/*
 * Applies the value rules the KVT3 and WQN record lines share.
 */
#include "instruments/RecordValues.h"

#include "codes/Iso4406.h"

#include <limits>

namespace corvane::RecordValues {

std::array<int, 3> isoCodes(const std::array<std::uint32_t, 8>& counts) {
    return {codes::iso_code(counts[0]), codes::iso_code(counts[1]), codes::iso_code(counts[2])};
}

std::optional<double> storedHundredths(std::uint32_t stored, bool negativeMissing) {
    if (stored == 0x8000u || stored == 0xFFFF8000u)
        return std::nullopt;
    // Read as signed: 0xFFFFFF9C gives -100, so -1.0, or none when negativeMissing.
    const auto value = static_cast<std::int32_t>(stored);
    if (negativeMissing && value < 0)
        return std::nullopt;
    return value / 100.0;
}

std::optional<double> mirrored(double value, bool negativeMissing) {
    // The missing-value real is compared exactly with the smallest positive normal double.
    if (value == std::numeric_limits<double>::min() || (negativeMissing && value < 0))
        return std::nullopt;
    return value;
}

QDateTime logRecordTime(std::uint32_t seconds) {
    const QDateTime t = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime);
    return t.isValid() ? t : QDateTime::currentDateTimeUtc();
}

} // namespace corvane::RecordValues
