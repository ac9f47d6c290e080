/*
 * Keeps the in-memory calibration grant. enter checks the last confirmed entry against the code in
 * the machine store and mirrors the result into CalibrationEnabled through AppSettings. It emits
 * grantedChanged only when the grant changes from off to on or back.
 */
#include "settings/CalibrationAccess.h"

#include "settings/AppSettings.h"

namespace corvane {

CalibrationAccess::CalibrationAccess(AppSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings) {}

bool CalibrationAccess::codeConfigured() const {
    return CalibrationCode::stored(settings_.machine()).has_value();
}

bool CalibrationAccess::enter(const std::optional<QString>& entry) {
    if (entry)
        lastConfirmed_ = *entry;
    // Read again on every entry: the code may have been changed meanwhile.
    const auto code = CalibrationCode::stored(settings_.machine());
    // Without a stored code, every entry is refused.
    const bool accepted = code && code->matches(lastConfirmed_);
    // Written on every close of the dialog, even when the grant stays the same.
    settings_.setCalibrationEnabled(accepted);
    if (accepted != granted_) {
        granted_ = accepted;
        Q_EMIT grantedChanged(granted_);
    }
    return granted_;
}

} // namespace corvane
