#pragma once
// The graph settings of a view document: the fields drawn (by position in
// `qryLog`) and the look of the chart. They are saved at the head of the
// view settings file: the series as a counted list of 32-bit positions,
// then series count, three_d, area, bar and log as 32-bit integers.

#include <array>
#include <cstdint>
#include <vector>

namespace corvane {

class KvtReader;
class KvtWriter;

struct CKVTGraph {
    // The chart types the four flags give, numbered as view files and
    // older charts number them.
    enum class ChartType : int {
        Bar3D = 0,
        Bar2D = 1,
        Line3D = 2,
        Line2D = 3,
        Area3D = 4,
        Area2D = 5,
        Step3D = 6,
        Step2D = 7,
    };
    // The kind of drawing without the depth.
    enum class Style { Bar, Line, Area, Step };

    std::vector<std::int32_t> series;   // field positions; the first is the X field
    std::int32_t seriesCount = 0;
    bool three_d = false;
    bool area = false;
    bool bar = false;
    bool log = false;

    ChartType chartType() const;
    static Style style(ChartType type);
    static bool hasDepth(ChartType type);

    // The settings the graph properties window gives: `entries` are the
    // choices of its lists X, Y1 .. Y8, each 0 for the empty entry or a
    // field position + 1; lists left empty are skipped.
    static CKVTGraph fromEntries(const std::array<int, 9>& entries, bool three_d, bool area, bool bar,
                                 bool log);
    // The list entry of series `index` (0 for X) as the window shows it:
    // position + 1, or 0 when there is no such series.
    int entry(std::size_t index) const;

    void write(KvtWriter& w) const;
    // Throws KvtFileError when the bytes end early.
    static CKVTGraph read(KvtReader& r);

    bool operator==(const CKVTGraph&) const = default;
};

} // namespace corvane
