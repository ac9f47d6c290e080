/*
 * Turns the four chart flags into a numbered chart type, and turns that number back into a drawing
 * style and a depth. It builds graph settings from the list choices of the properties window and
 * reads them back out. It also moves the settings to and from the view settings stream. write and
 * read must keep the same order: the counted series list, then seriesCount, then three_d, area,
 * bar and log.
 */
#include "viewdoc/CKVTGraph.h"

#include "viewdoc/KvtReader.h"
#include "viewdoc/KvtWriter.h"

namespace corvane {

CKVTGraph::ChartType CKVTGraph::chartType() const {
    // Bar and area together are the step chart; each style's 3D type comes
    // just before its 2D one.
    const int style2D = bar && area ? 7 : bar ? 1 : area ? 5 : 3;
    return static_cast<ChartType>(three_d ? style2D - 1 : style2D);
}

CKVTGraph::Style CKVTGraph::style(ChartType type) {
    // Each style owns two neighbouring numbers, so halving the type finds it. Area3D = 4 gives
    // index 2, Area.
    static constexpr std::array styles{Style::Bar, Style::Line, Style::Area, Style::Step};
    return styles[static_cast<std::size_t>(type) / 2];
}

// The 3D types carry the even numbers.
bool CKVTGraph::hasDepth(ChartType type) { return static_cast<int>(type) % 2 == 0; }

CKVTGraph CKVTGraph::fromEntries(const std::array<int, 9>& entries, bool three_d, bool area, bool bar,
                                 bool log) {
    CKVTGraph g;
    for (const int entry : entries) {
        // Entries of 0 are dropped. Entry 3 stores position 2. Later lists move up, so the
        // window's Y5 can become the graph's second series.
        if (entry > 0)
            g.series.push_back(entry - 1);
    }
    g.seriesCount = static_cast<std::int32_t>(g.series.size());
    g.three_d = three_d;
    g.area = area;
    g.bar = bar;
    g.log = log;
    return g;
}

int CKVTGraph::entry(std::size_t index) const {
    // series[0] = 4 shows as entry 5. An index past the end shows as the empty entry.
    return index < series.size() ? series[index] + 1 : 0;
}

void CKVTGraph::write(KvtWriter& w) const {
    w.count(static_cast<quint32>(series.size()));
    for (const std::int32_t s : series)
        w.i32(s);
    w.i32(seriesCount);
    w.flag(three_d);
    w.flag(area);
    w.flag(bar);
    w.flag(log);
}

CKVTGraph CKVTGraph::read(KvtReader& r) {
    CKVTGraph g;
    const quint32 n = r.count(4, "graph series");
    g.series.reserve(n);
    for (quint32 i = 0; i < n; ++i)
        g.series.push_back(r.i32());
    // The stored count is taken as it is. Unlike fromEntries, it is not recomputed from the number
    // of series read.
    g.seriesCount = r.i32();
    g.three_d = r.flag();
    g.area = r.flag();
    g.bar = r.flag();
    g.log = r.flag();
    return g;
}

} // namespace corvane
