#pragma once
// The graph settings of a view document: the fields drawn (by position in
// `qryLog`) and the look of the chart.

#include <cstdint>
#include <vector>

namespace corvane {

struct CKVTGraph {
    std::vector<std::int32_t> series;   // field positions; the first is the X field
    std::int32_t seriesCount = 0;
    bool three_d = false;
    bool area = false;
    bool bar = false;
    bool log = false;

    bool operator==(const CKVTGraph&) const = default;
};

} // namespace corvane
