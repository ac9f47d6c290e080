/*
 * Holds the instrument's registers as one flat array of 16-bit words, with an access flag per
 * register taken from the field map. It converts named fields to and from numbers and texts. Each
 * named access looks the field up by name in the map, then works from its address, type and
 * length. 32-bit numbers are kept high word first, and packed texts keep their even characters in
 * the high byte.
 */
#include "RegisterBank.h"

#include <algorithm>
#include <stdexcept>

namespace corvane::sim {

RegisterBank::RegisterBank(std::span<const RegisterField> map) : map_(map) {
    for (const RegisterField& f : map_) {
        const Access a = f.dir == RegDir::R ? Access::ReadOnly : Access::Writable;
        // Registers past the end of the array are skipped, so a field reaching beyond it is
        // clipped rather than written out of range.
        for (unsigned i = 0; i < f.width() && f.address + i < regs_.size(); ++i) {
            // Where two fields share a register (a text meeting the next one),
            // the more permissive access wins.
            Access& slot = access_[f.address + i];
            if (slot != Access::Writable)
                slot = a;
        }
    }
}

bool RegisterBank::writable(std::uint16_t start, std::uint16_t count) const {
    // A range that runs past the array, or over any register that is not writable, is refused; a
    // count of 0 passes.
    for (unsigned i = 0; i < count; ++i) {
        const unsigned a = start + i;
        if (a >= access_.size() || access_[a] != Access::Writable)
            return false;
    }
    return true;
}

const RegisterField& RegisterBank::field(std::string_view name) const {
    // The search is linear by name, and a name missing from the map throws, so a family must
    // declare every field its code names.
    for (const RegisterField& f : map_) {
        if (f.name == name)
            return f;
    }
    throw std::out_of_range("no register field " + std::string(name));
}

std::uint16_t RegisterBank::elementAddress(const RegisterField& f, int index) {
    if (f.isText())
        throw std::invalid_argument("text field " + std::string(f.name) + " used as a number");
    // The index counts elements, not registers: with an element width of 2, index 3 is at the
    // field's address + 6.
    if (index < 0 || index >= f.length)
        throw std::out_of_range("index out of field " + std::string(f.name));
    return static_cast<std::uint16_t>(f.address + index * f.elementWidth());
}

void RegisterBank::setNumber(std::string_view name, std::int64_t value, int index) {
    const RegisterField& f = field(name);
    const std::uint16_t a = elementAddress(f, index);
    const auto low16 = static_cast<std::uint16_t>(value & 0xFFFF);
    switch (f.type) {
    case RegType::U32:
    case RegType::S32:
    case RegType::Time:
        // 32-bit values go high word first: 0x12345678 leaves 0x1234 at a and 0x5678 at a + 1.
        // Bits beyond the field's width are dropped without error.
        regs_[a] = static_cast<std::uint16_t>((value >> 16) & 0xFFFF);
        // The address a + 1 wraps to 0 at the last address instead of leaving the 16-bit range.
        regs_[static_cast<std::uint16_t>(a + 1)] = low16;
        break;
    case RegType::Byte:
    case RegType::S8:
        regs_[a] = static_cast<std::uint16_t>(value & 0xFF);
        break;
    default:
        regs_[a] = low16;
        break;
    }
}

std::int64_t RegisterBank::number(std::string_view name, int index) const {
    const RegisterField& f = field(name);
    const std::uint16_t a = elementAddress(f, index);
    const std::uint16_t r = regs_[a];
    // The next register is read for every type, but only the 32-bit types use it.
    const std::uint16_t next = regs_[static_cast<std::uint16_t>(a + 1)];
    switch (f.type) {
    case RegType::U32:
    case RegType::Time:
        return (std::int64_t{r} << 16) | next;
    case RegType::S32:
        // Signed 32-bit: 0xFFFF followed by 0xFFFE reads as -2.
        return static_cast<std::int32_t>((std::uint32_t{r} << 16) | next);
    case RegType::I16:
    case RegType::R100:
        return static_cast<std::int16_t>(r);
    case RegType::Byte:
        return r & 0xFF;
    case RegType::S8:
        // Only the low byte is taken, as signed: 0x00FF reads as -1.
        return static_cast<std::int8_t>(r & 0xFF);
    default:
        return r;
    }
}

void RegisterBank::setText(std::string_view name, std::string_view text) {
    const RegisterField& f = field(name);
    if (!f.isText())
        throw std::invalid_argument("number field " + std::string(name) + " set as a text");
    // At most length characters are stored, and a text that fills the field has no terminating
    // zero.
    const std::size_t n = std::min<std::size_t>(text.size(), f.length);
    // The whole field is cleared first, so a shorter text leaves no trace of a longer one written
    // before it.
    for (unsigned i = 0; i < f.width(); ++i)
        regs_[static_cast<std::uint16_t>(f.address + i)] = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        // Text keeps one character per register, in its low byte. The other text type packs two,
        // the even one in the high byte: "ABC" gives 0x4142 and 0x4300.
        if (f.type == RegType::Text) {
            regs_[static_cast<std::uint16_t>(f.address + i)] = c;
        } else {
            std::uint16_t& r = regs_[static_cast<std::uint16_t>(f.address + i / 2)];
            r = static_cast<std::uint16_t>(i % 2 == 0 ? (c << 8) | (r & 0xFF) : (r & 0xFF00) | c);
        }
    }
}

std::string RegisterBank::text(std::string_view name) const {
    const RegisterField& f = field(name);
    if (!f.isText())
        throw std::invalid_argument("number field " + std::string(name) + " read as a text");
    std::string out;
    for (unsigned i = 0; i < f.length; ++i) {
        char c = 0;
        if (f.type == RegType::Text) {
            c = static_cast<char>(regs_[static_cast<std::uint16_t>(f.address + i)] & 0xFF);
        } else {
            const std::uint16_t r = regs_[static_cast<std::uint16_t>(f.address + i / 2)];
            c = static_cast<char>(i % 2 == 0 ? r >> 8 : r & 0xFF);
        }
        // Reading stops at the first zero byte or after length characters, whichever comes first.
        if (c == 0)
            break;
        out.push_back(c);
    }
    return out;
}

} // namespace corvane::sim
