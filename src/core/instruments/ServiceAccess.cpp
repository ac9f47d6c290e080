/*
 * Reads the service access value from the local-machine registry and falls back to builtinValue
 * when the setting is absent.
 */
#include "instruments/ServiceAccess.h"

#include "settings/AppSettings.h"
#include "settings/CRegistry.h"

#include <limits>

namespace corvane {

std::int16_t ServiceAccess::configured() {
    const CRegistry machine(CRegistry::Root::LocalMachine);
    if (!machine.has_number(SettingName::ServiceAccessValue))
        return builtinValue;
    const int value = machine.read_number(SettingName::ServiceAccessValue);
    // A stored number outside the int16 range, such as 40000, also gives builtinValue instead of
    // being truncated.
    return value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max()
               ? static_cast<std::int16_t>(value)
               : builtinValue;
}

} // namespace corvane
