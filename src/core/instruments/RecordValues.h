#pragma once
// The value rules the record lines of the KVT3 and WQN share: ISO codes
// computed from counts, missing marks of stored and mirrored values, and the
// time of a record line.

#include <QDateTime>

#include <array>
#include <cstdint>
#include <optional>

namespace corvane::RecordValues {

// ISO 4406 codes of the 4, 6 and 14 µm(c) counts.
std::array<int, 3> isoCodes(const std::array<std::uint32_t, 8>& counts);

// A value × 100 as a log record stores it in 32 bits: none for the
// missing marks 0x8000 and 0xFFFF8000 and, when `negativeMissing`, for any
// negative value.
std::optional<double> storedHundredths(std::uint32_t stored, bool negativeMissing);

// A mirrored r100 value: none for the program's missing-value real and,
// when `negativeMissing`, for a negative value.
std::optional<double> mirrored(double value, bool negativeMissing);

// The local time of a log record, or the current time in UTC when the
// record's time cannot be converted.
QDateTime logRecordTime(std::uint32_t seconds);

} // namespace corvane::RecordValues
