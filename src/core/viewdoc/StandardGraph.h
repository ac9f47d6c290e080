#pragma once
// The standard graphs the graph properties window offers: each names the Y
// fields it draws, in order, and whether its Y axis is logarithmic. The
// first, "Default", draws the code fields of the view format against ID.

#include "text/Str.h"

#include <QStringList>

#include <vector>

namespace corvane {

struct StandardGraph {
    Str name;
    QStringList yFields;   // empty for "Default": the view format's code fields
    bool log = false;

    static constexpr int defaultGraph = 0;
    // The nine standard graphs, in the order the window lists them.
    static const std::vector<StandardGraph>& all();
};

} // namespace corvane
