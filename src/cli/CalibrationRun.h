#pragma once
// One family's calibration procedure as `corvane calibrate` runs it: what the
// command needs beyond the procedure's common machinery (the ticks, the log,
// the messages) to start it, stop it, tell that it completed, print what it
// found and keep its result. Each family adds one of these and one entry in
// the table of CalibrationFamily.

#include "calibration/CalibrationProcedure.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::cli {

class CalibrationRun {
public:
    virtual ~CalibrationRun() = default;

    virtual cal::CalibrationProcedure& procedure() = 0;
    // The serial number of the instrument, once the procedure has read it.
    virtual qint64 serialNumber() const = 0;
    // Queues what a window's user does for an automatic calibration: the
    // rig's targets made (or the custom counts shown), then CAL START.
    virtual void start() = 0;
    // Queues STOP.
    virtual void stop() = 0;
    virtual bool completed() const = 0;
    // The thresholds the instrument holds now, in channel order.
    virtual QStringList thresholds() const = 0;
    // Writes the family's calibration file; says why it could not.
    virtual std::optional<QString> save(const QString& path) const = 0;
};

} // namespace corvane::cli
