#pragma once
// What a document tells its views has changed. The numbers are the ones the
// views and other documents agree on; 2 and 12 go to every document.

namespace corvane {

enum class Hint : int {
    Update = 0,                // full refresh
    Repaint = 1,
    TestsChanged = 2,          // re-query (sent to every document)
    TestsDeleted = 3,
    FilterChanged = 4,
    GraphSettingsChanged = 5,
    CurrentTestChanging = 6,
    CurrentTestChanged = 7,
    DetailsWindowClosed = 8,
    ViewFormatChanged = 10,
    ChosenFieldsChanged = 11,
    RigRecordChanged = 12,     // calibration rig record (sent to every document)
};

} // namespace corvane
