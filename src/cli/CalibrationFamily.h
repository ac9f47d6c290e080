#pragma once
// The families `corvane calibrate` calibrates: for each, the name --family
// takes, the name the instruments go by, which identified models belong to
// it, whether a custom reference distribution can stand for the test dust,
// and how its procedure is made on a connection.

#include "CalibrationRun.h"

#include "calibration/RigParameters.h"
#include "comms/Crmb.h"

#include <QString>

#include <functional>
#include <memory>
#include <span>

namespace corvane::cli {

struct CalibrationFamily {
    using Make = std::function<std::unique_ptr<CalibrationRun>(std::shared_ptr<Crmb>, cal::RigParameters&)>;

    QString name;  // "kvt3"
    QString title; // "KVT3"
    bool (*identifies)(int modelCode);
    bool takesDistribution;
    Make make;

    // Every family, in the order the help lists them.
    static std::span<const CalibrationFamily> all();
    static const CalibrationFamily* named(const QString& name);
    // "kvt3, wqn"
    static QString names();
};

// The families' entries, each defined with its run.
CalibrationFamily kvt3CalibrationFamily();
CalibrationFamily wqnCalibrationFamily();

} // namespace corvane::cli
