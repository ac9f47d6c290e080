// The WQN family's entry of `corvane calibrate` (the HWU monitor and the YFE
// units): its targets are always the rig's test dust, and its calibration
// file keeps the unit's reference, thresholds, flow cell and test time.

#include "CalibrationFamily.h"

#include "calibration/WqnCalibration.h"
#include "comms/InstrumentIdentity.h"
#include "instruments/wqnmb.h"

namespace corvane::cli {

namespace {

class WqnCalibrationRun final : public CalibrationRun {
public:
    WqnCalibrationRun(std::shared_ptr<Crmb> mb, cal::RigParameters& rig)
        : procedure_(std::make_shared<wqnmb>(std::move(mb)), rig) {}

    cal::CalibrationProcedure& procedure() override { return procedure_; }
    qint64 serialNumber() const override { return procedure_.unit().serial_number; }

    void start() override {
        procedure_.post(cal::WqnCalibration::Apply);
        procedure_.post(cal::WqnCalibration::CalStart);
    }
    void stop() override { procedure_.post(cal::WqnCalibration::Stop); }
    bool completed() const override { return procedure_.step() == cal::WqnCalibration::Completed; }

    QStringList thresholds() const override {
        QStringList list;
        for (const unsigned t : procedure_.unit().level)
            list << QString::number(t);
        return list;
    }

    std::optional<QString> save(const QString& path) const override { return procedure_.document().save(path); }

private:
    cal::WqnCalibration procedure_;
};

bool isWqn(int modelCode) {
    return modelCode == model::HWU || modelCode == model::YFE || modelCode == model::YFE2;
}

} // namespace

CalibrationFamily wqnCalibrationFamily() {
    return {.name = QStringLiteral("wqn"),
            .title = QStringLiteral("WQN"),
            .identifies = isWqn,
            .takesDistribution = false,
            .ownRigVolumes = false,
            .make = [](std::shared_ptr<Crmb> mb, cal::RigParameters& rig) -> std::unique_ptr<CalibrationRun> {
                return std::make_unique<WqnCalibrationRun>(std::move(mb), rig);
            }};
}

} // namespace corvane::cli
