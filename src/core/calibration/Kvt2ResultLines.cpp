#include "calibration/Kvt2ResultLines.h"

namespace corvane::cal {

namespace {
constexpr int continuousRecord = 3;
}

QString Kvt2ResultLines::take(const kvt2& counter) {
    // A result format the counter does not have leaves the code line as it was.
    if (const auto code = counter.codeText())
        code_ = *code;
    climate_ = counter.climateText();
    return kvt2::header() + counter.recordLine();
}

void Kvt2ResultLines::clear(const kvt2& counter) {
    climate_.clear();
    if (counter.record_type != continuousRecord)
        code_.clear();
}

} // namespace corvane::cal
