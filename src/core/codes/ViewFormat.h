#pragma once
// The program's view reporting format: which code fields the test list and
// the default trend graph show. Its values are the reporting formats 0 to 8,
// plus 9 (format::ViewAll) for all code fields.

#include <QStringList>
#include <optional>
#include <span>

namespace corvane::codes {

// Default fields of the test list for a view format, as positions in the
// column order of the test query: 0, 1, 2, 4, 5, 9 and 10 always, and of
// 6 (ISO codes), 7 (NAS class) and 8 (AS4059 Table 2 class) the ones of the
// format's family, all three for "ALL". Nothing for a value outside 0..9:
// the chosen fields then stay as they are.
std::optional<std::span<const int>> default_list_fields(int viewFormat);

// The fields of the test table that represent a result under a view format,
// the key `ID` first. AS4059 runs A, B, C, E, D, F and ISO from the largest
// size down; a graph drawn from the list shows its series in this order.
QStringList view_code_fields(int viewFormat);

} // namespace corvane::codes
