#pragma once
// The log an older instrument without Modbus sends over the legacy upload:
// exchange text in the KVT2 layout, made repeatable from a seed.

#include <QByteArray>

#include <cstdint>

namespace corvane::sim {

QByteArray legacyLogText(int records, std::uint32_t seed);

} // namespace corvane::sim
