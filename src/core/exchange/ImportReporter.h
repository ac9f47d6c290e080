#pragma once
// Shows the import's per-test problems to the user (a transfer window, the
// command line). Callers without one pass none and nothing is reported.

#include <QString>

namespace corvane {

class ImportReporter {
public:
    virtual ~ImportReporter() = default;
    virtual void report_line(const QString& text) = 0;
};

} // namespace corvane
