#pragma once
// The calibration of a WQN unit's eight channel thresholds (`level`) against
// the test dust on the rig, driven by the calibration window's 100 ms tick:
// one calibration test, the search of every channel's threshold on its
// sample, three verification tests, and the stamp of a calibrated unit
// (calibration dates, LED levels, the reference "CALIBRATED"). A noise
// measurement and a clean check run on their own.
//
// The targets are the test dust's counts at the rig's concentration, made
// anew at every evaluation. CAL START and every evaluation of a calibration
// or verification test refuse targets that are not finite numbers above 0,
// before anything is written. Every setting write is confirmed before the
// unit is told to count (a test start, a recount of the sample); a write the
// unit refuses stops the calibration. An old HWU is given its time after
// each write and recount of the threshold search; the search waits for it
// over ticks, so that the window never blocks. STOP (which the window adds
// to the unit's controls) or a procedure started over a running one writes
// back what the running one changed. Tests the procedure runs are evaluated but
// never added to the database; a test the unit flags for its log while no
// procedure step runs is. The settings and rig dialogs and the preset list
// are the window's: it acts on them between ticks.

#include "calibration/CalibrationProcedure.h"
#include "calibration/WqnCalibrationDocument.h"
#include "calibration/WqnSnapshot.h"
#include "instruments/wqnmb.h"

#include <array>
#include <chrono>
#include <memory>

namespace corvane::cal {

class WqnCalibration final : public CalibrationProcedure {
public:
    // The events the window's controls and the procedure queue.
    enum Event : int {
        Evaluate = 1,   // a result is complete, or the next bisection step is due
        Evaluated = 2,  // the running step's test has been evaluated
        ResultGone = 3, // the result flag went off
        CalStart = 4,
        PerformTest = 5,
        Apply = 6,
        Output1On = 7,
        Output2On = 8,
        InputTest = 9,
        TimedOutputOn = 10,
        TimedOutputOff = 11,
        SetTime = 12,
        MeasureNoise = 15,
        CheckClean = 16,
        Stop = 18,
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
    // Unit commands of the procedure and of the window's buttons.
    enum Command : int {
        StartTest = 1,
        Recount = 2,
        Output1 = 3,
        Output2 = 4,
        TimedOn = 7,
        TimedOff = 8,
        StopTest = 9
    };
    // Test mode bits the calibration sets: single tests, and no clean-flow
    // check while the rig runs slowly.
    static constexpr unsigned cycleContinuous = 1u << 0;
    static constexpr unsigned lowFlowCleanDisabled = 1u << 8;
    // Factory option: the unit simulates its calibration tests.
    static constexpr unsigned simulatedCalibrations = 1u << 11;
    // Features (`supports`) that decide the test times and the pauses.
    enum Feature : int { OldHwu = 24, Yfe = 27 };
    static constexpr std::size_t channels = 8;
    static constexpr int calibrationRuns = 1;
    static constexpr int verificationRuns = 3;
    static constexpr int readyState = 1;
    // An old HWU needs this long after a settings write and after the recount
    // command before it counts and reports.
    static constexpr std::chrono::milliseconds oldHwuPause{500};
    // Below this photocurrent (nA) a new LED's initial level is not believed.
    static constexpr int plausibleInitialLed = 2000;
    static constexpr int assumedInitialLed = 7000;

    // The moments the procedure sets the unit's test time.
    enum class Moment { CalStart, NoiseOrClean, BeforeVerification, InUse };

    WqnCalibration(std::shared_ptr<wqnmb> unit, RigParameters& rig,
                   const CalibrationClock& clock = CalibrationClock::system());

    const wqn& unit() const { return *w_; }
    // What the calibration measured, the unit's fields as last read and,
    // once it completed, its serial number and date: the document the
    // window exports and saves as the calibration file.
    const WqnCalibrationDocument& document() const { return document_; }

    // The test time (seconds) the unit gets at `moment`: a unit that
    // simulates its calibration tests 3 s throughout; otherwise by model.
    int testTime(Moment moment) const;
    // The test dust's counts per 100 ml at the rig's concentration.
    std::array<double, 8> targets() const;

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
    void setTestTime(Moment moment);
    // One test per start, and no clean-flow check while the rig runs slowly.
    void setSingleTests();
    void enter(int step);
    void complete();
    void evaluate();
    void bisectionStep();
    void summary();
    void measureInitialLed();
    void writeConfirmed();
    // Whether the search step waits for the unit to take what it was just
    // sent before it goes on; the wait starts now.
    bool pauseOnOldHwu();
    bool pausing() const;
    std::array<double, 8> counts() const;
    bool calibrationTargetsUsable();

    std::shared_ptr<wqnmb> w_;
    RigParameters& rig_;
    // Where the search step stands: the thresholds are to be moved, they
    // were written, or the sample recounted; and until when the unit is
    // given time (on the clock's steady time).
    enum class SearchStage { Move, Written, Recounted };
    SearchStage stage_ = SearchStage::Move;
    std::chrono::milliseconds pauseEnd_{};
    WqnCalibrationDocument document_;
    WqnSnapshot snapshot_;
};

} // namespace corvane::cal
