#pragma once
// Class values and classification results, shared by the NAS 1638 and
// AS4059 families and by the instruments, which deliver results in this form.
//
// A class is a signed integer:
//   below -2   out of range, shown as class 000
//   -2         class 000
//   -1         class 00
//   0 .. 12    classes 0 to 12
//   13 or more above class 12 or not set; the program itself only stores 15,
//              13 and 14 are accepted and shown like 15.

#include <array>
#include <cstdint>

namespace corvane::codes {

inline constexpr int Class000 = -2;
inline constexpr int Class00 = -1;
inline constexpr int HighestClass = 12;
inline constexpr int ClassNotSet = 15; // also "above class 12"

// A classification result: eight values whose meaning depends on the family
// of the reporting format under which it was made (see FormatFamily):
//
//   family          [0]             [1]         [2..6]                  [7]
//   ISO codes       code of ch. 0   code ch. 1  codes of channels 2..6  code of ch. 7
//   NAS classes     overall class   no value    classes of NAS ranges   no value
//   AS4059 classes  overall class   no value    classes of A..E         class of F
//   not classified  no value        no value    no value                no value
//
// So the three-part ISO code is [0], [1], [2]; for the class families the
// overall class is [0] and the size classes start at [2].
using ClassificationResult = std::array<std::int32_t, 8>;
inline constexpr std::int32_t NoResultValue = 32768; // 0x8000 on the wire

} // namespace corvane::codes
