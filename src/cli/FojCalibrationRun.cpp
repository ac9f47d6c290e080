// The FOJ2's entry of `corvane calibrate`: its targets are the sizes each
// kind of test is to count above, found through the test dust at the
// concentration of the FOJ rig, and its calibration file keeps the
// counter's settings with the no-noise thresholds the calibration started
// from. Without a window to type them into, those are the ones the counter
// holds.

#include "CalibrationFamily.h"

#include "calibration/FojCalibration.h"
#include "comms/InstrumentIdentity.h"
#include "instruments/Kvt2mb.h"

namespace corvane::cli {

namespace {

class FojCalibrationRun final : public CalibrationRun {
public:
    FojCalibrationRun(std::shared_ptr<Crmb> mb, cal::RigParameters& rig)
        : procedure_(std::make_shared<Kvt2mb>(std::move(mb), Kvt2mb::configuredWriteCode()), rig) {}

    cal::CalibrationProcedure& procedure() override { return procedure_; }
    qint64 serialNumber() const override { return procedure_.counter().set.serial_number; }

    void start() override {
        const kvt2::Set& set = procedure_.counter().set;
        cal::FojCalibrationDocument& document = procedure_.document();
        document.values[cal::FojCalibrationDocument::spotNoNoise] = set.spot_noise_threshold;
        document.values[cal::FojCalibrationDocument::lineNoNoise] = set.line_noise_threshold;
        procedure_.post(cal::FojCalibration::Apply);
        procedure_.post(cal::FojCalibration::CalStart);
    }
    void stop() override { procedure_.post(cal::FojCalibration::Stop); }
    bool completed() const override { return procedure_.step() == cal::FojCalibration::Completed; }

    QStringList thresholds() const override {
        const kvt2::Set& set = procedure_.counter().set;
        QStringList list;
        for (const auto* half : {&set.threshold0, &set.threshold8})
            for (const unsigned t : *half)
                list << QString::number(t);
        return list;
    }

    std::optional<QString> save(const QString& path) const override { return procedure_.document().save(path); }

private:
    cal::FojCalibration procedure_;
};

bool isFoj2(int modelCode) { return modelCode == model::FOJ2; }

} // namespace

CalibrationFamily fojCalibrationFamily() {
    return {.name = QStringLiteral("foj"),
            .title = QStringLiteral("FOJ2"),
            .identifies = isFoj2,
            .takesDistribution = false,
            .ownRigVolumes = true,
            .make = [](std::shared_ptr<Crmb> mb, cal::RigParameters& rig) -> std::unique_ptr<CalibrationRun> {
                return std::make_unique<FojCalibrationRun>(std::move(mb), rig);
            }};
}

} // namespace corvane::cli
