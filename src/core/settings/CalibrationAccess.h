#pragma once
// Calibration access for one run of the desktop program: the calibration
// windows and the WQN's "System Settings..." are offered only while it is
// granted.
//
// The grant lives in memory and is given only by checking an entry of the
// password dialog against the stored access code (CalibrationCode). The
// setting CalibrationEnabled is still kept as before (1 after an accepted
// code, 0 after any other entry and at every exit), but a 1 left behind by a
// run that ended abnormally, or written by hand, grants nothing: every run
// starts without access.
//
// Each close of the password dialog checks the last confirmed entry: OK
// makes the text typed the last confirmed entry, Cancel keeps the one before
// (so Cancel after an accepted code accepts it again). An empty or wrong
// entry withdraws the grant from what is offered from then on and writes 0,
// so that new runs start without access; calibration windows already open
// stay as they are. Without a code set on this machine access can never be
// granted.

#include "settings/CalibrationCode.h"

#include <QObject>
#include <QString>

#include <optional>

namespace corvane {

class AppSettings;

class CalibrationAccess : public QObject {
    Q_OBJECT
public:
    explicit CalibrationAccess(AppSettings& settings, QObject* parent = nullptr);

    bool granted() const { return granted_; }
    // Whether an access code is set on this machine at all.
    bool codeConfigured() const;

    // The password dialog was closed: with OK, `entry` is what was typed;
    // with Cancel, none. Returns whether access is granted now. A failed
    // write of CalibrationEnabled is left in the settings' error report.
    bool enter(const std::optional<QString>& entry);

Q_SIGNALS:
    void grantedChanged(bool granted);

private:
    AppSettings& settings_;
    QString lastConfirmed_;
    bool granted_ = false;
};

} // namespace corvane
