#pragma once
// The last test result of a `kvt3` or `wqn` instrument, as its instrument
// class reads it from the register mirror; the input of result_code_string.

#include "codes/ClassValue.h"
#include "codes/ReportingFormat.h"

#include <cstdint>

namespace corvane::codes {

struct InstrumentResult {
    // The instrument has a result to show; otherwise the code string is "------".
    bool valid = false;
    // The format under which the instrument classified the sample.
    ReportingFormat reportingFormat = format::Iso4406;
    // Codes or classes in the layout of ClassificationResult for that format.
    ClassificationResult values{NoResultValue, NoResultValue, NoResultValue, NoResultValue,
                                NoResultValue, NoResultValue, NoResultValue, NoResultValue};
};

} // namespace corvane::codes
