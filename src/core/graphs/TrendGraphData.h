#pragma once
// The trend graph of a view: the chosen Y fields of the listed tests
// against the X field. At most the first `maxRows` tests of the list are
// drawn, the first right-most, so that with the list's newest-first order
// the oldest shown test is at the left. Empty values are gaps; on a
// logarithmic axis so are 0 and negative values. Series titles are the
// fields' translated names; the X axis title is the X field's name with a
// note when ISO codes (valid up to 24) or classes (up to 12) are drawn.

#include "graphs/GraphData.h"
#include "viewdoc/FieldDescription.h"
#include "viewdoc/FilterQuery.h"
#include "viewdoc/Hint.h"

#include <vector>

namespace corvane {

class CKVTDoc;
class TestDatabase;
class TextTable;

class TrendGraphData {
public:
    static constexpr int maxRows = 200;

    // The tests `filter` selects over the fields `fields` of qryLog. Fewer
    // than two series, or no tests, give an empty graph. Throws
    // DatabaseError when the database refuses the query.
    static GraphData read(const TestDatabase& db, const std::vector<FieldDescription>& fields,
                          const FilterQuery& filter, const CKVTGraph& graph, const TextTable& texts);
    // The same for the tests and graph settings of a view document.
    static GraphData of(const CKVTDoc& doc, const TestDatabase& db, const TextTable& texts);

    // The trend graph is drawn again on every hint but a change of the
    // current test (7) and the closing of the details window (8).
    static bool redrawsOn(Hint hint) { return hint != Hint::CurrentTestChanged && hint != Hint::DetailsWindowClosed; }

    // The X axis title for the X field's title and the Y fields' names.
    static QString xAxisTitle(const QString& xTitle, const QStringList& yFieldNames);
};

} // namespace corvane
