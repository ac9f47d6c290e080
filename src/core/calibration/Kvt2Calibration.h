#pragma once
// The calibration of a KVT2's sixteen threshold channels (the first eight
// behind its spot laser, the others behind its line laser) against the test
// dust on the rig, driven by the calibration window's 100 ms tick: one
// calibration ("Diag") test run by the counter, the search of every
// channel's threshold on its sample, three user-mode verification tests, and
// then the counter's count correction switched on. A noise measurement (which
// sets the two noise thresholds) and a clean check run on their own.
//
// The targets are the test dust's counts at the rig's concentration, made
// anew at every evaluation. CAL START and every evaluation of a calibration
// or verification test refuse targets that are not finite numbers above 0,
// before anything is written. The counter's settings write returns only once
// the counter has taken every setting (or raises WriteRefused), so each
// recount and each test start counts with the thresholds just written; a
// refused write stops the calibration. STOP, a failure, or a procedure
// started over a running one writes back what the running one changed.
// Every result the counter shows goes to the test database. The settings
// and rig dialogs are the window's: it opens them between ticks.

#include "calibration/CalibrationProcedure.h"
#include "calibration/Kvt2CalibrationDocument.h"
#include "calibration/Kvt2Snapshot.h"
#include "calibration/Kvt2ResultLines.h"
#include "instruments/Kvt2mb.h"

#include <array>
#include <memory>

namespace corvane::cal {

class Kvt2Calibration final : public CalibrationProcedure {
public:
    static constexpr std::size_t channels = 16;
    // The sizes in µm(c) the sixteen channels stand for.
    static constexpr std::array<double, channels> channelSizes{3,  4,  6,  7,  8,  9,  10, 11,
                                                               12, 13, 14, 21, 25, 38, 50, 70};
    using Values = std::array<double, channels>;

    // The events the window's controls and the procedure queue.
    enum Event : int {
        Stop = 1,
        Flush = 4,
        UserStart = 5,
        DiagStart = 6,
        Line = 7,
        Spot = 8,
        CalStart = 9,
        Apply = 10,
        Reboot = 11,
        Evaluated = 13, // the running step's test has been evaluated
        Evaluate = 15,  // a result is ready, or the next bisection step is due
        MeasureNoise = 17,
        CheckClean = 18,
    };
    enum Step : int {
        Idle = 0,
        NoiseMeasurement = 1,
        CleanCheck = 2,
        CalibrationTest = 3, // also the threshold search
        AwaitReady = 4,      // until the counter is no longer busy with a test
        VerificationTest = 5,
        Completed = 6,
    };
    // What an evaluated result is taken for. It follows from the step that
    // runs, so that a procedure that was stopped, failed or completed
    // takes a later result (a user's own test) for nothing.
    enum class Evaluation { None, CleanCheck, Calibration, Verification };
    // Counter commands of the procedure and of the window's buttons.
    enum Command : int {
        UserTest = 0,
        StopTest = 1,
        FlushLine = 2,
        DiagTest = 7,
        SpotTest = 8,
        LineTest = 9,
        RebootCounter = 10,
        Recount = 11,
        MeasureNoNoise = 12,
    };
    static constexpr int verificationRuns = 3;
    // The noise thresholds during the noise measurement.
    static constexpr unsigned measuringNoiseThreshold = 100;
    // Bit 0 of `option_set`, set for the calibration and the clean check.
    static constexpr unsigned calibrationOption = 1u << 0;

    Kvt2Calibration(std::shared_ptr<Kvt2mb> counter, RigParameters& rig,
                    const CalibrationClock& clock = CalibrationClock::system());

    const kvt2& counter() const { return *k_; }
    // The calibration's document: the counter's settings as last read, the
    // verification counts and the measured currents and powers.
    Kvt2CalibrationDocument& document() { return document_; }
    const Kvt2CalibrationDocument& document() const { return document_; }
    Evaluation evaluation() const;
    // The result lines of the last completed test (code, climate).
    const QString& codeLine() const { return resultLines_.code(); }
    const QString& climateLine() const { return resultLines_.climate(); }

    // The test dust's counts per 100 ml at the rig's concentration.
    Values targets() const;
    // threshold0 … threshold15 as the counter's settings hold them.
    std::array<unsigned, channels> thresholds() const;

protected:
    bool linkUp() override;
    bool attach() override;
    void act(int event) override;
    void progress(int event) override;
    void housekeeping() override;
    void takeSnapshot() override;
    void writeSnapshot() override;

private:
    void stopRun();
    void startCalibration();
    void enter(int step);
    void complete();
    void evaluate();
    void bisectionStep();
    // Reads the counter's status and settings, which the document keeps:
    // as last polled, or afresh where a decision taken on one register uses
    // values the poll reads in a later block.
    enum class Freshness { Polled, Afresh };
    void read(Freshness freshness = Freshness::Polled);
    void setThresholds(const std::array<unsigned, channels>& t);
    Values counts() const;
    // Whether the targets may be used by the evaluation running.
    bool calibrationTargetsUsable();

    std::shared_ptr<Kvt2mb> k_;
    RigParameters& rig_;
    Kvt2CalibrationDocument document_;
    Kvt2Snapshot snapshot_;
    Kvt2ResultLines resultLines_;
};

} // namespace corvane::cal
