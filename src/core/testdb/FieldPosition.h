#pragma once
// Three kinds of index that the test list mixes easily: a field position (a
// column of qryLog), a column of a list control, and an entry (row) of a
// list. Each is its own type so that one can never be passed for another.

#include <compare>

namespace corvane {

template <class Tag>
struct StrongIndex {
    int value = -1;

    constexpr StrongIndex() = default;
    constexpr explicit StrongIndex(int v) : value(v) {}
    constexpr bool valid() const { return value >= 0; }
    constexpr auto operator<=>(const StrongIndex&) const = default;
};

using FieldPosition = StrongIndex<struct FieldPositionTag>;
using ListColumn = StrongIndex<struct ListColumnTag>;
using ListEntry = StrongIndex<struct ListEntryTag>;

} // namespace corvane
