#pragma once
// The value of one setting while a dialog edits it: no value (the register's
// missing-value mark), a whole number, a real number or a text.

#include <cstdint>
#include <string>
#include <variant>

namespace corvane {

using SettingValue = std::variant<std::monostate, std::int64_t, double, std::string>;

} // namespace corvane
