#pragma once
// Small texts the instrument classes share: the fault text of a state code
// without a name, firmware versions, and the value columns of the settings
// listings.

#include "codes/CodeStrings.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace corvane::InstrumentTexts {

// "FAULT# %d" of a state code the family has no text for.
QString faultText(int state);
// "%d.%d" of version / 1000 and version modulo 1000.
QString versionText(unsigned version);
// "RH %g%% - Temperature %g 'C" (string 194).
QString climateText(double rh, double temperature);
// One line of a settings listing: the name, a comma and the value.
QString listingLine(const QString& name, const QString& value);
QString listingLine(const QString& name, std::int64_t value);
QString listingLine(const QString& name, double value);

// The code string of a live result (empty while the result flags show
// none); a code at the missing-value mark counts as no value.
QString resultCodeText(codes::ResultSource family, bool resultPresent, int reportingFormat,
                       const std::array<int, 8>& codes);

// A time of the instruments (unsigned 32-bit seconds since 1970, UTC) as a
// local date and time; none for 0 or the missing mark 0x80000000.
std::optional<QDateTime> instrumentTime(std::int64_t seconds);

} // namespace corvane::InstrumentTexts
