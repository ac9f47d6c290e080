#pragma once
// What identification found: all zeros when no instrument was recognised.

#include <cstdint>

namespace corvane {

struct InstrumentIdentity {
    std::uint32_t serialNumber = 0;
    int modelCode = 0;
    int identityWord1 = 0;
    int identityWord2 = 0;

    bool operator==(const InstrumentIdentity&) const = default;
};

// Model codes of the instrument families.
namespace model {
inline constexpr int FOJ2 = 54235;
inline constexpr int KVT2 = 54236;
inline constexpr int HWU = 54237;
inline constexpr int YFE = 54238;
inline constexpr int KVT3 = 54239;
inline constexpr int YFE2 = 54240;
} // namespace model

} // namespace corvane
