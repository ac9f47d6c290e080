/*
 * Holds the rig dialog's typed M, C and identifier as text and turns them into numbers only when
 * asked. volumeText previews with a throwaway record, and accept passes the numbers to
 * RigParameterStore::change, which checks and stores them and then updates the record.
 */
#include "calibration/RigEntry.h"

#include "text/PrintfFormat.h"
#include "text/Str.h"

namespace corvane::cal {

// M and C start as the record's values with up to six significant digits; the two fluid readings
// for the preview are fixed here.
RigEntry::RigEntry(const RigParameters& rig)
    : mult(QString::number(rig.rig_param_volume_mult, 'g', 6)),
      constant(QString::number(rig.rig_param_volume_constant, 'g', 6)), identifier(rig.rig_param_identifier),
      initialLevel_(rig.meas_init_level), finalLevel_(rig.meas_final_level) {}

std::optional<double> RigEntry::number(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString RigEntry::volumeText() const {
    const std::optional<double> m = number(mult);
    const std::optional<double> c = number(constant);
    if (!m || !c)
        return builtinText(Str::RigVolumeNeedsNumbers);
    // A local record carrying only the typed M and C, so a preview never touches the record passed
    // to the constructor.
    RigParameters typed;
    typed.rig_param_volume_mult = *m;
    typed.rig_param_volume_constant = *c;
    return printfFormat(builtinText(Str::RigVolumePreview),
                        {initialLevel_, typed.volume_for_level(initialLevel_), finalLevel_,
                         typed.volume_for_level(finalLevel_)});
}

std::optional<QString> RigEntry::accept(RigParameters& rig, const RigParameterStore& store) const {
    const std::optional<double> m = number(mult);
    // Text that is no number gets the range message; the range itself is checked by checkRig
    // inside store.change.
    if (!m)
        return printfFormat(builtinText(Str::RigMultOutOfRange), {-RigParameters::multLimit, RigParameters::multLimit});
    const std::optional<double> c = number(constant);
    if (!c)
        return printfFormat(builtinText(Str::RigConstantOutOfRange),
                            {-RigParameters::constantLimit, RigParameters::constantLimit});
    return store.change(rig, *m, *c, identifier.trimmed());
}

} // namespace corvane::cal
