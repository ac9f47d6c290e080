// The KVT2's entry of `corvane calibrate`: its targets are always the rig's
// test dust over sixteen channels, and its calibration file keeps the
// counter's settings record with the measured pump currents and laser
// powers.

#include "CalibrationFamily.h"

#include "calibration/Kvt2Calibration.h"
#include "comms/InstrumentIdentity.h"
#include "instruments/Kvt2mb.h"

namespace corvane::cli {

namespace {

class Kvt2CalibrationRun final : public CalibrationRun {
public:
    Kvt2CalibrationRun(std::shared_ptr<Crmb> mb, cal::RigParameters& rig)
        : procedure_(std::make_shared<Kvt2mb>(std::move(mb), Kvt2mb::configuredWriteCode()), rig) {}

    cal::CalibrationProcedure& procedure() override { return procedure_; }
    qint64 serialNumber() const override { return procedure_.counter().set.serial_number; }

    void start() override {
        procedure_.post(cal::Kvt2Calibration::Apply);
        procedure_.post(cal::Kvt2Calibration::CalStart);
    }
    void stop() override { procedure_.post(cal::Kvt2Calibration::Stop); }
    bool completed() const override { return procedure_.step() == cal::Kvt2Calibration::Completed; }

    QStringList thresholds() const override {
        QStringList list;
        for (const unsigned t : procedure_.thresholds())
            list << QString::number(t);
        return list;
    }

    std::optional<QString> save(const QString& path) const override { return procedure_.document().save(path); }

private:
    cal::Kvt2Calibration procedure_;
};

bool isKvt2(int modelCode) { return modelCode == model::KVT2; }

} // namespace

CalibrationFamily kvt2CalibrationFamily() {
    return {.name = QStringLiteral("kvt2"),
            .title = QStringLiteral("KVT2"),
            .identifies = isKvt2,
            .takesDistribution = false,
            .ownRigVolumes = false,
            .make = [](std::shared_ptr<Crmb> mb, cal::RigParameters& rig) -> std::unique_ptr<CalibrationRun> {
                return std::make_unique<Kvt2CalibrationRun>(std::move(mb), rig);
            }};
}

} // namespace corvane::cli
