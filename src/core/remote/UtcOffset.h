#pragma once
// The computer's offset from UTC as the instruments are given it on opening
// a remote-control window: signed seconds in a 16-bit register, which not
// every zone's offset fits (UTC+14 is 50,400 s). An offset that does not fit
// is not written, since it would arrive as another one.

#include <QString>

#include <optional>

namespace corvane::UtcOffset {

// The offset now, when a 16-bit register can hold it.
std::optional<int> forRegister();
// What the user is told when it could not be written.
QString notWritten();

} // namespace corvane::UtcOffset
