#pragma once
// One row of an instrument's register map: the register, how the value is
// coded there (the typed access of Crmb), whether `sync` reads it only, reads
// and writes it, or reads it with the settings but never writes it, and the
// field of the instrument object it fills. The families keep their maps as
// tables of these rows and `sync` walks the table in register order.

#include "comms/Crmb.h"
#include "instruments/Instrument.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

namespace corvane {

enum class RegType : std::uint8_t { S8, Byte, U16, I16, U32, S32, Time, R100, Text, Text2 };

enum class RegDir : std::uint8_t {
    R,    // status: read by every sync
    RW,   // setting: read by sync (read), written by sync (write)
    Cmd,  // command register: read with the settings, never written by sync
};

template <class F>
struct RegisterRow {
    using Transfer = void (*)(Crmb&, Crmb::Direction, std::uint16_t, F&);
    std::uint16_t reg;
    RegType type;
    RegDir dir;
    Transfer transfer;
    // A feature number of the family's `supports` that must hold for the row
    // to be transferred; -1 for always.
    int feature = -1;
    // Registers the field spans, from `reg` on.
    std::uint16_t width = 1;
};

namespace registers {

template <class>
struct MemberOf;
template <class F, class T>
struct MemberOf<T F::*> {
    using Owner = F;
    using Type = T;
};

// Registers one element of a type occupies.
constexpr std::uint16_t elementWidth(RegType type, int length) {
    switch (type) {
    case RegType::U32:
    case RegType::S32:
    case RegType::Time:
        return 2;
    case RegType::Text:
        return static_cast<std::uint16_t>(length);
    case RegType::Text2:
        return static_cast<std::uint16_t>((length + 1) / 2);
    default:
        return 1;
    }
}

template <RegType Type, int Length, class V>
void transferValue(Crmb& mb, Crmb::Direction d, std::uint16_t reg, V& value) {
    if constexpr (Type == RegType::Text)
        mb.exchangeText(d, reg, value, Length);
    else if constexpr (Type == RegType::Text2)
        mb.exchangeText(d, reg, value, -Length);
    else if constexpr (Type == RegType::Time)
        mb.exchangeTime(d, reg, value);
    else if constexpr (Type == RegType::U32 || Type == RegType::S32)
        mb.exchange32(d, reg, value);
    else
        mb.exchange(d, reg, value);
}

template <auto Member, RegType Type, int Length>
void transferMember(Crmb& mb, Crmb::Direction d, std::uint16_t reg,
                    typename MemberOf<decltype(Member)>::Owner& fields) {
    auto& value = fields.*Member;
    using V = std::remove_cvref_t<decltype(value)>;
    if constexpr (requires { std::tuple_size<V>::value; }) {
        for (std::size_t i = 0; i < value.size(); ++i)
            transferValue<Type, Length>(
                mb, d, static_cast<std::uint16_t>(reg + i * elementWidth(Type, Length)), value[i]);
    } else {
        transferValue<Type, Length>(mb, d, reg, value);
    }
}

// Registers `Member` spans: an array member one element after the other.
template <auto Member, RegType Type, int Length>
constexpr std::uint16_t memberWidth() {
    using V = typename MemberOf<decltype(Member)>::Type;
    if constexpr (requires { std::tuple_size<V>::value; })
        return static_cast<std::uint16_t>(std::tuple_size<V>::value * elementWidth(Type, Length));
    else
        return elementWidth(Type, Length);
}

// A row for `Member`; array members cover one element after the other.
// Length is the number of characters of a text.
template <auto Member, RegType Type, int Length = 1>
constexpr RegisterRow<typename MemberOf<decltype(Member)>::Owner> row(std::uint16_t reg, RegDir dir,
                                                                      int feature = -1) {
    return {reg, Type, dir, &transferMember<Member, Type, Length>, feature,
            memberWidth<Member, Type, Length>()};
}

// What one sync pass moves: which rows are read and which written.
enum class Pass { ReadAll, ReadStatus, WriteSettings };

// Walks `rows` in table order. ReadAll reads every row; ReadStatus reads the
// R rows only; WriteSettings reads the R rows and writes the RW rows.
// `supports` decides the rows bound to a feature.
template <class F, class Supports>
void walk(std::span<const RegisterRow<F>> rows, Crmb& mb, F& fields, Pass pass,
          Supports&& supports) {
    const auto included = [&](const RegisterRow<F>& r) { return r.feature < 0 || supports(r.feature); };
    // The mirror polls from register 0 up to the highest register asked for.
    // Fetching the last register still to come first has one read pass, at
    // once rather than at the next poll, bring in the rest of the table,
    // instead of one pass for each register met on the way; registers
    // already in the mirror cost nothing. It is fetched again when a row
    // beyond it comes into play (a feature known only from registers read on
    // the way).
    const auto lastOf = [](const RegisterRow<F>& r) { return long{r.reg} + r.width - 1; };
    long fetched = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const RegisterRow<F>& r = rows[i];
        if (!included(r))
            continue;
        if (lastOf(r) > fetched) {
            for (std::size_t j = rows.size(); j-- > i;) {
                if (included(rows[j])) {
                    fetched = lastOf(rows[j]);
                    mb.fetch({static_cast<std::uint16_t>(fetched)});
                    break;
                }
            }
        }
        if (r.dir == RegDir::R || pass == Pass::ReadAll)
            r.transfer(mb, Crmb::Direction::Read, r.reg, fields);
        else if (pass == Pass::WriteSettings && r.dir == RegDir::RW)
            r.transfer(mb, Crmb::Direction::Write, r.reg, fields);
    }
}

} // namespace registers
} // namespace corvane

namespace corvane::registers {

// Runs `f`, turning the master's link loss into the family's own error E
// and a refused write into WriteRefused.
template <class E, class F>
decltype(auto) guarded(F&& f) {
    try {
        return f();
    } catch (const Crmb::e_refused&) {
        throw WriteRefused();
    } catch (const Crmb::e_disconn&) {
        throw E();
    }
}

// The longest an instrument class waits to learn what answers. On a healthy
// link identification takes a few transactions; an instrument that has
// stopped answering would otherwise hold the caller until the master calls
// the link lost, many reply time-outs later.
inline constexpr std::chrono::seconds identifyBound{3};

// The model code of what answers, 0 when nothing was recognised in time.
inline int answeringModel(Crmb& mb) {
    return mb.identify(std::chrono::steady_clock::now() + identifyBound).modelCode;
}

} // namespace corvane::registers
