// The KVT3's entry of `corvane calibrate`: its targets are the rig's test
// dust or a certified fluid's counts, and its calibration file keeps the
// header alone, since the instrument keeps everything else itself.

#include "CalibrationFamily.h"

#include "calibration/Kvt3Calibration.h"
#include "calibration/Kvt3CalibrationFile.h"
#include "comms/InstrumentIdentity.h"
#include "instruments/kvt3mb.h"

namespace corvane::cli {

namespace {

// Wraps a Kvt3Calibration procedure for the calibrate command. The procedure drives a kvt3mb built
// on the shared Crmb. start posts the procedure's steps, or announces entered counts when the rig
// uses a custom distribution. thresholds and serialNumber read the instrument record the procedure
// holds, and save writes only the document's header.
class Kvt3CalibrationRun final : public CalibrationRun {
public:
    Kvt3CalibrationRun(std::shared_ptr<Crmb> mb, cal::RigParameters& rig)
        : rig_(rig), procedure_(std::make_shared<kvt3mb>(std::move(mb)), rig) {}

    cal::CalibrationProcedure& procedure() override { return procedure_; }
    qint64 serialNumber() const override { return procedure_.instrument().serial_number; }

    void start() override {
        // The rig's flag chooses the target source: entered fluid counts replace the Apply step,
        // and CalStart follows in both cases.
        if (rig_.use_custom_distribution)
            procedure_.customCountsEntered();
        else
            procedure_.post(cal::Kvt3Calibration::Apply);
        procedure_.post(cal::Kvt3Calibration::CalStart);
    }
    void stop() override { procedure_.post(cal::Kvt3Calibration::Stop); }
    bool completed() const override { return procedure_.step() == cal::Kvt3Calibration::Completed; }

    QStringList thresholds() const override {
        QStringList list;
        for (const unsigned t : procedure_.instrument().threshold)
            list << QString::number(t);
        return list;
    }

    std::optional<QString> save(const QString& path) const override {
        // Only the header is passed on, so any other part of the procedure's document is not
        // written to the file.
        return cal::Kvt3CalibrationFile::save(path, procedure_.document().header);
    }

private:
    // Held by reference: the RigParameters given to make must outlive this run, since start reads
    // its flag later.
    const cal::RigParameters& rig_;
    cal::Kvt3Calibration procedure_;
};

bool isKvt3(int modelCode) { return modelCode == model::KVT3; }

} // namespace

CalibrationFamily kvt3CalibrationFamily() {
    return {.name = QStringLiteral("kvt3"),
            .title = QStringLiteral("KVT3"),
            .identifies = isKvt3,
            .takesDistribution = true,
            .ownRigVolumes = false,
            .make = [](std::shared_ptr<Crmb> mb, cal::RigParameters& rig) -> std::unique_ptr<CalibrationRun> {
                return std::make_unique<Kvt3CalibrationRun>(std::move(mb), rig);
            }};
}

} // namespace corvane::cli
