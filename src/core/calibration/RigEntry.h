#pragma once
// The rig dialog's entries while they are typed: M, C and the identifier,
// starting with the shared record's values, the volumes the rig as typed
// gives at the record's two fluid readings (so that the user sees what the
// constants do before they affect every calibration), and the OK that
// stores them. Nothing reaches the record or the settings before OK, and a
// refused OK leaves both as they were.

#include "calibration/RigParameterStore.h"
#include "calibration/RigParameters.h"

#include <QString>

#include <optional>

namespace corvane::cal {

class RigEntry {
public:
    explicit RigEntry(const RigParameters& rig);

    QString mult;       // "M" as typed
    QString constant;   // "C" as typed
    QString identifier;

    // What the rig as typed makes of the record's initial and final
    // readings, or how to get there while M or C is no number.
    QString volumeText() const;

    // The OK: refuses what is not a number or out of its range with the
    // reason (the dialog stays open); otherwise stores the rig and puts it
    // into the shared record.
    std::optional<QString> accept(RigParameters& rig, const RigParameterStore& store) const;

private:
    // The number `text` holds in the C locale, blanks around it allowed.
    static std::optional<double> number(const QString& text);

    double initialLevel_;
    double finalLevel_;
};

} // namespace corvane::cal
