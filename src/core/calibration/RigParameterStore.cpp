/*
 * Moves the rig's identifier, M and C between a RigParameters record and CRegistry text settings,
 * and checks M and C with RigParameters::checkRig before any write.
 */
#include "calibration/RigParameterStore.h"

#include "settings/AppSettings.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <charconv>
#include <cmath>

namespace corvane::cal {

namespace {
const QString notSet = QStringLiteral("NOT SET");

QString formatNumber(double value) {
    return QString::number(value, 'g', 6);
}
} // namespace

double RigParameterStore::readNumber(const QString& text) {
    // from_chars skips no blanks and takes no leading '+', so both are removed first; " +3 " reads
    // as 3.
    QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    double value = 0;
    const std::from_chars_result read =
        std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // An out-of-range value, "inf" or "nan" all read as 0.
    return read.ec == std::errc() && std::isfinite(value) ? value : 0;
}

bool RigParameterStore::load(RigParameters& rig) const {
    // Without a stored identifier, only the mark is written; the record keeps its values, and the
    // result is whether that write succeeded.
    if (!store_.has_text(SettingName::RigIdentifier))
        return store_.write_text(SettingName::RigIdentifier, notSet);
    rig.rig_param_identifier = store_.read_text(SettingName::RigIdentifier);
    rig.rig_param_volume_constant = readNumber(store_.read_text(SettingName::RigVolumeConstant));
    rig.rig_param_volume_mult = readNumber(store_.read_text(SettingName::RigVolumeMult));
    return true;
}

std::optional<QString> RigParameterStore::save(const RigParameters& rig) const {
    if (auto fault = RigParameters::checkRig(rig.rig_param_volume_mult, rig.rig_param_volume_constant))
        return fault;
    // The writes stop at the first failure; settings written before it keep their new text.
    const bool written =
        store_.write_text(SettingName::RigIdentifier, rig.rig_param_identifier) &&
        store_.write_text(SettingName::RigVolumeConstant, formatNumber(rig.rig_param_volume_constant)) &&
        store_.write_text(SettingName::RigVolumeMult, formatNumber(rig.rig_param_volume_mult));
    if (!written)
        return printfFormat(builtinText(Str::RigNotSaved), {store_.lastError()});
    return std::nullopt;
}

std::optional<QString> RigParameterStore::change(RigParameters& rig, double mult, double constant,
                                                const QString& identifier) const {
    // Working on a copy keeps the record unchanged when save refuses or fails.
    RigParameters changed = rig;
    changed.rig_param_volume_mult = mult;
    changed.rig_param_volume_constant = constant;
    changed.rig_param_identifier = identifier;
    if (auto fault = save(changed))
        return fault;
    rig = changed;
    return std::nullopt;
}

} // namespace corvane::cal
