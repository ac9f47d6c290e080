/*
 * Holds the table of standard graphs in a function-local static that is built on the first call
 * and then shared by every caller. Each entry pairs a display text with its Y field names, in
 * drawing order, and a logarithmic-axis flag.
 */
#include "viewdoc/StandardGraph.h"

namespace corvane {

const std::vector<StandardGraph>& StandardGraph::all() {
    // The position in this list is the graph's index: entry 0 is the one defaultGraph names, and
    // its Y field list is empty. Only the three count graphs (ISO, NAS and AS4059E1 total counts)
    // set the logarithmic flag; the code, class and RH/temperature graphs draw on a linear axis.
    static const std::vector<StandardGraph> graphs{
        {Str::StandardGraphDefault, {}, false},
        {Str::StandardGraphIsoCodes, {"ISO14", "ISO6", "ISO4"}, false},
        {Str::StandardGraphNasClasses,
         {"NAS_CLASS_5_15", "NAS_CLASS_15_25", "NAS_CLASS_25_50", "NAS_CLASS_50_100", "NAS_CLASS_100"},
         false},
        {Str::StandardGraphAs4059E2Classes,
         {"AS4059_A", "AS4059_B", "AS4059_C", "AS4059_D", "AS4059_E", "AS4059_F"},
         false},
        {Str::StandardGraphIsoCounts,
         {"TotalCount4", "TotalCount6", "TotalCount14", "TotalCount21", "TotalCount25", "TotalCount38",
          "TotalCount50", "TotalCount68"},
         true},
        {Str::StandardGraphNasCounts,
         {"NASTotalCount5_15", "NASTotalCount15_25", "NASTotalCount25_50", "NASTotalCount50_100",
          "NASTotalCount100"},
         true},
        {Str::StandardGraphRhTemperature, {"RH", "Temperature"}, false},
        {Str::StandardGraphAs4059E1Classes,
         {"AS4059E1_CLASS_6_14", "AS4059E1_CLASS_14_21", "AS4059E1_CLASS_21_38", "AS4059E1_CLASS_38_70",
          "AS4059E1_CLASS_70"},
         false},
        {Str::StandardGraphAs4059E1Counts,
         {"AS4059E1_TotalCount6_14", "AS4059E1_TotalCount14_21", "AS4059E1_TotalCount21_38",
          "AS4059E1_TotalCount38_70", "AS4059E1_TotalCount70"},
         true},
    };
    return graphs;
}

} // namespace corvane
