#pragma once
// The calibration of a KVT3's eight size channels against a reference
// suspension on the rig, driven by the calibration window's 100 ms tick:
// N calibration tests (one on an instrument with the NOQ4 pump, three
// otherwise), the search of every channel's threshold on the last test's
// sample, three verification tests, and the stamp of a calibrated
// instrument (calibration dates, LED levels, the test reference
// "CALIBRATED"). A noise measurement and a clean check run on their own.
//
// The targets are the rig record's reference counts: those of the last
// Apply of the rig or of the last custom entry. CAL START and every
// evaluation of a calibration or verification test refuse targets that are
// not finite numbers above 0, before anything is written. Every setting
// write is confirmed before the instrument is told to count (a test start,
// a recount of the sample), so that no count is made with the thresholds of
// an earlier step; a write the instrument refuses stops the calibration.
// The settings and rig dialogs are the window's: it opens them between
// ticks.

#include "calibration/CalibrationProcedure.h"
#include "calibration/CalibrationStamp.h"
#include "calibration/Kvt3CalibrationDocument.h"
#include "calibration/Kvt3Snapshot.h"
#include "instruments/kvt3mb.h"

#include <array>
#include <memory>
#include <string>

namespace corvane::cal {

class Kvt3Calibration final : public CalibrationProcedure {
public:
    // The events the window's controls and the procedure queue.
    enum Event : int {
        Stop = 1,
        Flush = 4,
        TestStart = 5,
        CalStart = 6,
        Apply = 7,
        Evaluated = 10, // the running step's test has been evaluated
        Evaluate = 12,  // a result is ready, or the next bisection step is due
        MeasureNoise = 14,
        CheckClean = 15,
    };
    enum Step : int {
        Idle = idleStep,
        NoiseTest = 1,
        CleanTest = 2,
        CalibrationTest = 3, // also the threshold search
        AwaitCalibration = 4,
        VerificationTest = 5,
        AwaitVerification = 6,
        Completed = 7,
    };
    // Instrument commands of the procedure.
    enum Command : int { StartTest = 1, Recount = 2, StopTest = 9, BeginCalibration = 26,
                         EndCalibrationTests = 27, FlushLine = 102 };
    // Test kinds of `test_sequence`.
    enum TestKind : unsigned { Normal = 0, Bottle = 2, NoiseMeasurement = 3 };
    static constexpr std::size_t channels = 8;
    static constexpr int verificationRuns = 3;
    static constexpr int readyState = 1;
    static inline const std::string calibratedReference{CalibrationStamp::calibratedReference};

    Kvt3Calibration(std::shared_ptr<kvt3mb> instrument, RigParameters& rig,
                    const CalibrationClock& clock = CalibrationClock::system());

    const kvt3& instrument() const { return *k_; }
    // What the calibration measured and, once it completed, its serial
    // number and date: the document the window exports and whose header is
    // the calibration file.
    const Kvt3CalibrationDocument& document() const { return document_; }
    // The result lines of the last completed test (code, climate).
    const QString& codeLine() const { return codeLine_; }
    const QString& climateLine() const { return climateLine_; }

    // Calibration tests of a run: one with the NOQ4 pump, three otherwise.
    int calibrationRuns() const;
    // The test kind of calibration tests: bottled reference fluid only
    // without the NOQ4 pump.
    unsigned testKind() const;
    // The targets: the rig record's reference counts.
    std::array<double, 8> targets() const;

    // The custom distribution was entered: its counts go into the log.
    void customCountsEntered();

protected:
    bool linkUp() override;
    bool attach() override;
    void act(int event) override;
    void progress(int event) override;
    void housekeeping() override;
    void takeSnapshot() override;
    void writeSnapshot() override;

private:
    void startCalibration();
    void applyRig();
    void enter(int step);
    void complete();
    void evaluate();
    void bisectionStep();
    void summary();
    void recordResult();
    // Writes the settings and returns once the instrument has taken them;
    // WriteRefused when it refused one.
    void writeConfirmed();
    void setPump(const std::array<int, 4>& volumesAndFlows);
    bool hasNoq4() const;
    std::array<double, 8> counts() const;
    // Whether the targets may be used by the step running.
    bool calibrationTargetsUsable();

    std::shared_ptr<kvt3mb> k_;
    RigParameters& rig_;
    Kvt3CalibrationDocument document_;
    Kvt3Snapshot snapshot_;
    QString codeLine_;
    QString climateLine_;
};

} // namespace corvane::cal
