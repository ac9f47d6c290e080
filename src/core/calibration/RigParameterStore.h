#pragma once
// Keeps the rig's identifier and its constants M and C in the user's
// settings, so that the rig entered once serves every later calibration on
// this computer. The values are kept as text ("%g" numbers), as older
// installations wrote them.

#include "calibration/RigParameters.h"
#include "settings/CRegistry.h"

#include <QString>

#include <optional>
#include <utility>

namespace corvane::cal {

class RigParameterStore {
public:
    explicit RigParameterStore(CRegistry store) : store_(std::move(store)) {}

    // Reads the stored rig into `rig`. A computer that never had a rig
    // keeps the record as it is and marks the settings "NOT SET"; a stored
    // number that does not read as a finite number reads as 0. Returns
    // false when that mark could not be written.
    bool load(RigParameters& rig) const;

    // Stores the rig of `rig` unless its constants cannot describe a rig
    // (RigParameters::checkRig) or a write fails; says why it did not.
    std::optional<QString> save(const RigParameters& rig) const;

    // The OK of the rig dialog: stores the new rig and only then puts it
    // into the shared record, so that a refused or unsaved rig changes
    // neither; says why it did not.
    std::optional<QString> change(RigParameters& rig, double mult, double constant,
                                  const QString& identifier) const;

    // The leading number of `text` as the C library reads it ("12.5 mm"
    // is 12.5), 0 when there is none or it is not finite.
    static double readNumber(const QString& text);

private:
    CRegistry store_;
};

} // namespace corvane::cal
