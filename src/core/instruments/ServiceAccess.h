#pragma once
// The service access value: the number a KVT3 or WQN must hold in register
// 124 before it accepts protected changes (factory options, calibration).
// It is a machine setting (ServiceAccessValue, -32768 to 32767) so that a
// site can follow a change of the instruments' firmware; without the setting
// the value the instruments ship with is used.

#include <cstdint>

namespace corvane {

class ServiceAccess {
public:
    static constexpr std::int16_t builtinValue = 20813;
    static std::int16_t configured();
};

} // namespace corvane
