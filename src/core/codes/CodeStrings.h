#pragma once
// Code strings: the one-line text of a test result in the live result line of
// the remote-control and calibration windows, shaped by the reporting format
// under which the instrument classified the sample (ISO 18/17/16, NAS 7   (7-6-5-4-3), ...).

#include "codes/InstrumentResult.h"
#include "codes/Kvt2Result.h"

#include <QString>
#include <optional>

namespace corvane::codes {

// The instrument family whose result is shown; the families differ in the
// formats they support and in the text for the formats they do not.
enum class ResultSource { Wqn, Kvt3 };

// Class text inside code strings: "000" for class 000 and below, "00",
// "0" .. "12", and "15" for 13 and above (the AS4059 texts print "*" instead).
QString result_class_text(int cls);

// The code string of a `wqn` or `kvt3` result; "------" when it is not valid.
// A format the family does not know gives "" (wqn) or
// "SET REPORTING FORMAT NOT RECOGNIZED" (kvt3).
QString result_code_string(ResultSource source, const InstrumentResult& result);

// Where a `kvt2` family result is shown: the two windows word it differently.
enum class Kvt2Window { RemoteControl, Calibration };

// The code string of a `kvt2` family result. Empty (std::nullopt) where the
// window keeps its previous text: AS4059E Table 1 in a calibration window and
// every format other than 0 to 3.
std::optional<QString> kvt2_code_string(Kvt2Window window, const Kvt2Result& result);

} // namespace corvane::codes
