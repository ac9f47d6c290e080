#pragma once
// The size distribution of one test: its counts per 100 ml over the eight
// size channels (4 .. 70 µm(c)) on a logarithmic axis, and, when the test is
// tied to a reference system, the system's upper and lower limits around
// it. Counts of 0 and missing counts or limits are gaps. The printed report
// draws the same data as the size-distribution pane.

#include "graphs/GraphData.h"
#include "viewdoc/Hint.h"

namespace corvane {

class CKVTDoc;
class TestDatabase;
class TextTable;

class SizeDistributionData {
public:
    // Test `testId` of the Log table, its series titled `label`. Empty when
    // the test does not exist. Throws DatabaseError when the database
    // refuses the query.
    static GraphData forTest(const TestDatabase& db, qint64 testId, const QString& label,
                             const TextTable& texts);
    // The same on page 3 of the printed laboratory report: the legend in a
    // row under the chart, and of the upper limits only those of 4, 6 and
    // 14 µm(c), the channels of the ISO 4406 code that a cleanliness
    // target names.
    static GraphData forPrintedReport(const TestDatabase& db, qint64 testId, const QString& label,
                                      const TextTable& texts);
    // It is drawn again on every hint but repaint (1), a changed or
    // filtered list (2, 3, 4), the current test about to change (6) and 9:
    // the current test changing (7) brings it up to date.
    static bool redrawsOn(Hint hint);

    // The current test of a view document, titled with its X field's value;
    // empty without a current test.
    static GraphData of(const CKVTDoc& doc, const TestDatabase& db, const TextTable& texts);
};

} // namespace corvane
