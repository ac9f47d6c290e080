#pragma once
// A setting bound to a field of a family's instrument object: its
// description and how its value is taken from and put into the field.
// The helpers below build rows for plain members, elements of array members
// and single bits, so that a family lists its settings as one table.

#include "instsettings/SettingInfo.h"
#include "instsettings/SettingValue.h"

#include <climits>
#include <cstddef>
#include <limits>
#include <string>
#include <type_traits>

namespace corvane {

template <class F>
struct SettingRow {
    SettingInfo info;
    SettingValue (*get)(const F&, SettingType);
    void (*set)(F&, SettingType, const SettingValue&);
};

namespace settingrows {

template <class>
struct MemberOf;
template <class F, class T>
struct MemberOf<T F::*> {
    using Owner = F;
    using Type = T;
};

// The missing-value mark of a real in the program.
inline constexpr double missingReal = std::numeric_limits<double>::min();

template <class V>
SettingValue toValue(const V& v, SettingType type) {
    if constexpr (std::is_same_v<V, std::string>) {
        return v;
    } else if constexpr (std::is_floating_point_v<V>) {
        return v == missingReal ? SettingValue{} : SettingValue{double(v)};
    } else {
        // An i16 read as the mark arrives as the smallest int; one set by
        // the program's presets holds the mark's unsigned value.
        if (type == SettingType::I16 && (std::int64_t(v) == INT_MIN || std::int64_t(v) == 32768))
            return {};
        return std::int64_t(v);
    }
}

template <class V>
void fromValue(V& v, SettingType type, const SettingValue& value) {
    if constexpr (std::is_same_v<V, std::string>) {
        if (const auto* s = std::get_if<std::string>(&value))
            v = *s;
    } else if constexpr (std::is_floating_point_v<V>) {
        if (const auto* d = std::get_if<double>(&value))
            v = *d;
        else if (const auto* i = std::get_if<std::int64_t>(&value))
            v = double(*i);
        else
            v = missingReal;
    } else {
        if (const auto* i = std::get_if<std::int64_t>(&value))
            v = static_cast<V>(*i);
        else if (std::holds_alternative<std::monostate>(value) && type == SettingType::I16)
            v = static_cast<V>(INT_MIN);
    }
}

template <auto M, int Index>
auto& fieldOf(typename MemberOf<decltype(M)>::Owner& f) {
    if constexpr (Index < 0)
        return f.*M;
    else
        return (f.*M)[Index];
}

template <auto M, int Index>
const auto& fieldOf(const typename MemberOf<decltype(M)>::Owner& f) {
    if constexpr (Index < 0)
        return f.*M;
    else
        return (f.*M)[Index];
}

// A row for member M (element Index of an array member).
template <auto M, int Index = -1>
constexpr SettingRow<typename MemberOf<decltype(M)>::Owner> row(SettingInfo info) {
    using F = typename MemberOf<decltype(M)>::Owner;
    return {info,
            [](const F& f, SettingType t) { return toValue(fieldOf<M, Index>(f), t); },
            [](F& f, SettingType t, const SettingValue& v) { fromValue(fieldOf<M, Index>(f), t, v); }};
}

// A row for bit Bit of member M.
template <auto M, unsigned Bit>
constexpr SettingRow<typename MemberOf<decltype(M)>::Owner> bit(SettingInfo info) {
    using F = typename MemberOf<decltype(M)>::Owner;
    return {info,
            [](const F& f, SettingType) { return SettingValue{std::int64_t((f.*M >> Bit) & 1u)}; },
            [](F& f, SettingType, const SettingValue& v) {
                const auto* i = std::get_if<std::int64_t>(&v);
                if (i && *i)
                    f.*M |= (1u << Bit);
                else
                    f.*M &= ~(1u << Bit);
            }};
}

// A row for a text the model computes (SettingsModel::displayText); it
// holds no value of its own.
template <class F>
constexpr SettingRow<F> display(SettingInfo info) {
    return {info, [](const F&, SettingType) { return SettingValue{}; }, [](F&, SettingType, const SettingValue&) {}};
}

} // namespace settingrows
} // namespace corvane
