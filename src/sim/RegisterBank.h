#pragma once
// The 65,536 registers of a simulated instrument, with the map that says which
// of them are fields and how each field is coded. Registers outside the map
// read 0 and refuse writes, so a master's scan over gaps still gets answers.

#include "RegisterField.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace corvane::sim {

class RegisterBank {
public:
    enum class Access : std::uint8_t { None, ReadOnly, Writable };

    explicit RegisterBank(std::span<const RegisterField> map);

    std::uint16_t get(std::uint16_t address) const { return regs_[address]; }
    void put(std::uint16_t address, std::uint16_t value) { regs_[address] = value; }
    Access access(std::uint16_t address) const { return access_[address]; }

    // True when every register of [start, start + count) may be written by a master.
    bool writable(std::uint16_t start, std::uint16_t count) const;

    std::span<const RegisterField> map() const { return map_; }
    // The field of that name; throws std::out_of_range for a name not in the map.
    const RegisterField& field(std::string_view name) const;

    // Typed access by field name (and element of an array field), coded as
    // the field's type says. Numbers out of the field's range are truncated
    // to its registers, as an instrument's firmware would store them.
    void setNumber(std::string_view name, std::int64_t value, int index = 0);
    std::int64_t number(std::string_view name, int index = 0) const;
    void setText(std::string_view name, std::string_view text);
    std::string text(std::string_view name) const;

private:
    static std::uint16_t elementAddress(const RegisterField& f, int index);

    std::span<const RegisterField> map_;
    std::array<std::uint16_t, 65536> regs_{};
    std::array<Access, 65536> access_{};
};

} // namespace corvane::sim
