/*
 * Drives a WQN unit as a CalibrationProcedure through noise measurement, the clean check,
 * calibration runs with a threshold search, verification runs and completion. Events reach act,
 * and progress moves the current step on. Each tick, housekeeping reads the unit and queues
 * Evaluate on each newly completed result. evaluate either counts a run or does one stage of
 * bisectionStep. Changes to the unit's settings are followed by writeConfirmed, and waits are made
 * by queueing Evaluate again.
 */
#include "calibration/WqnCalibration.h"

#include "calibration/CalibrationStamp.h"
#include "calibration/CalibrationTargets.h"
#include "calibration/ConfirmedWrite.h"
#include "instruments/ServiceAccess.h"
#include "remote/UtcOffset.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <algorithm>

namespace corvane::cal {

namespace {

QString text(Str id) {
    return builtinText(id);
}

// Test times in seconds at CAL START, for the noise measurement and the
// clean check, before the verification tests, and for the unit's own use
// afterwards.
struct TestTimes {
    int calStart, noiseOrClean, beforeVerification, inUse;
    int at(WqnCalibration::Moment m) const {
        switch (m) {
        case WqnCalibration::Moment::CalStart:
            return calStart;
        case WqnCalibration::Moment::NoiseOrClean:
            return noiseOrClean;
        case WqnCalibration::Moment::BeforeVerification:
            return beforeVerification;
        case WqnCalibration::Moment::InUse:
            return inUse;
        }
        // Reached only for a Moment outside the enum; the in-use time is used then.
        return inUse;
    }
};
constexpr TestTimes simulatedTimes{3, 3, 3, 3};
constexpr TestTimes oldHwuTimes{600, 20, 300, 120};
constexpr TestTimes yfeTimes{60, 20, 20, 120};
constexpr TestTimes otherTimes{300, 20, 300, 120};

} // namespace

WqnCalibration::WqnCalibration(std::shared_ptr<wqnmb> unit, RigParameters& rig,
                               const CalibrationClock& clock)
    : CalibrationProcedure(clock, channels), w_(std::move(unit)), rig_(rig) {
    setStatus(text(Str::CalibrationEnterRig));
}

// A set simulatedCalibrations bit in factory_options takes precedence over the OldHwu and Yfe
// checks, which are tried in that order.
int WqnCalibration::testTime(Moment moment) const {
    if ((w_->factory_options & simulatedCalibrations) != 0)
        return simulatedTimes.at(moment);
    if (w_->supports(OldHwu))
        return oldHwuTimes.at(moment);
    if (w_->supports(Yfe))
        return yfeTimes.at(moment);
    return otherTimes.at(moment);
}

// Copies the dust targets for the eight calibration sizes into a fixed array.
std::array<double, 8> WqnCalibration::targets() const {
    const std::vector<double> t = CalibrationTargets::fromDust(rig_, calibrationSizes);
    std::array<double, 8> out{};
    std::copy(t.begin(), t.end(), out.begin());
    return out;
}

std::array<double, 8> WqnCalibration::counts() const {
    std::array<double, 8> c{};
    std::copy(w_->counts.begin(), w_->counts.end(), c.begin());
    return c;
}

bool WqnCalibration::linkUp() {
    return w_->isConnected();
}

// Reads every register afresh, then writes back only if the time-zone offset or the service access
// code had to change; the document keeps a copy of the unit's fields taken afterwards.
bool WqnCalibration::attach() {
    w_->forget();
    w_->sync(wqn::Read);
    bool changed = false;
    if (w_->supports(wqn::TimeZoneOffset)) {
        if (const auto offset = UtcOffset::forRegister()) {
            w_->tz_offset_seconds = *offset;
            changed = true;
        }
    }
    const int access = ServiceAccess::configured();
    if (w_->settings_access_code != access) {
        w_->settings_access_code = access;
        changed = true;
    }
    if (changed)
        w_->sync(wqn::Write);
    document_.unit = DetachedFields<wqn>(*w_);
    // A result already there when the window connects is not taken.
    primeResultEdge((w_->result_flags & wqn::ResultComplete) != 0);
    return true;
}

void WqnCalibration::takeSnapshot() {
    snapshot_ = WqnSnapshot::of(*w_);
}

void WqnCalibration::writeSnapshot() {
    snapshot_.putInto(*w_);
    writeConfirmed();
}

void WqnCalibration::writeConfirmed() {
    ConfirmedWrite::write(*w_);
}

bool WqnCalibration::pauseOnOldHwu() {
    if (!w_->supports(OldHwu))
        return false;
    // Returns whether a pause was started; only an OldHwu unit waits oldHwuPause after a write or
    // a command.
    pauseEnd_ = clock().steady() + oldHwuPause;
    return true;
}

bool WqnCalibration::pausing() const {
    return clock().steady() < pauseEnd_;
}

void WqnCalibration::setTestTime(Moment moment) {
    w_->test_time = testTime(moment);
}

void WqnCalibration::setSingleTests() {
    // Clears cycleContinuous and sets lowFlowCleanDisabled, keeping every other bit of test_mode.
    w_->test_mode = (w_->test_mode & ~cycleContinuous) | lowFlowCleanDisabled;
}

// Most events send one command to the unit or start a step; Apply computes into the rig record
// held by reference.
void WqnCalibration::act(int event) {
    switch (event) {
    case Stop:
        stop(Completed);
        // The procedure is marked completed before the unit is told to stop its test.
        w_->command(StopTest);
        break;
    case CalStart:
        startCalibration();
        break;
    case PerformTest:
        w_->command(StartTest);
        break;
    case Apply:
        rig_.apply();
        break;
    case Output1On:
        w_->command(Output1);
        break;
    case Output2On:
        w_->command(Output2);
        break;
    case TimedOutputOn:
        w_->command(TimedOn);
        break;
    case TimedOutputOff:
        w_->command(TimedOff);
        break;
    case SetTime:
        // Sets the unit's clock to the current time in seconds since 1970 and writes it at once.
        w_->time = clock().now().toSecsSinceEpoch();
        w_->sync(wqn::Write);
        break;
    case Evaluate:
        evaluate();
        break;
    case MeasureNoise:
        beginProcedure();
        enter(NoiseTest);
        break;
    case CheckClean:
        beginProcedure();
        enter(CleanTest);
        break;
    default: // ResultGone, InputTest: nothing to do
        break;
    }
}

void WqnCalibration::startCalibration() {
    // Unusable targets end the start here, before anything is written to the unit.
    if (!targetsUsable(rig_, targets(), calibrationSizes))
        return;
    beginProcedure();
    log().add(text(Str::CalibrationAutoStart));
    setStatus(printfFormat(text(Str::CalibrationPerformingTests), {calibrationRuns}));
    // The counter starts from 0, so the first evaluated test counts as run 1.
    runCounter() = 0;
    setTestTime(Moment::CalStart);
    setSingleTests();
    writeConfirmed();
    // From here progress polls the unit and enters CalibrationTest once the unit reports
    // readyState.
    setStep(AwaitCalibration);
}

void WqnCalibration::progress(int event) {
    switch (step()) {
    case NoiseTest:
        if (event != Evaluated)
            return;
        // The unit's noise threshold is read back and kept, because the clean check sets its
        // thresholds from it.
        w_->sync(wqn::Read);
        document_.no_noise_threshold = w_->no_noise_threshold;
        setTestTime(Moment::InUse);
        measureInitialLed();
        writeConfirmed();
        endNoiseMeasurement();
        return;
    case CleanTest:
        if (event != Evaluated)
            return;
        endCleanCheck(rig_, w_->counts[0]);
        return;
    case CalibrationTest:
        if (event != Evaluated)
            return;
        // Runs before the last one wait for the next run; after the last run, Evaluated comes only
        // once the threshold search has ended, and verification follows.
        if (runCount() < calibrationRuns) {
            setStep(AwaitCalibration);
            return;
        }
        // Verification runs count from 1 again, which matches the rows of verification_count_.
        runCounter() = 0;
        setTestTime(Moment::BeforeVerification);
        writeConfirmed();
        setStep(AwaitVerification);
        return;
    case AwaitCalibration:
        // Polled on each progress call until the unit reports readyState.
        w_->sync(wqn::Read);
        if (w_->state == readyState)
            enter(CalibrationTest);
        return;
    case VerificationTest:
        // After the last verification run, the procedure completes.
        if (event == Evaluated)
            enter(runCount() < verificationRuns ? AwaitVerification : Completed);
        return;
    case AwaitVerification:
        w_->sync(wqn::Read);
        if (w_->state == readyState)
            enter(VerificationTest);
        return;
    default:
        return;
    }
}

void WqnCalibration::measureInitialLed() {
    int& initial = w_->calibration_led_level_initial;
    // An initial LED level that is already recorded and plausible is kept.
    if (!CalibrationStamp::missing(initial) && initial >= plausibleInitialLed)
        return;
    const int now = w_->led_photocurrent_na;
    // Otherwise the present photocurrent is taken, or assumedInitialLed when that too is below
    // plausibleInitialLed.
    initial = now < plausibleInitialLed ? assumedInitialLed : now;
}

void WqnCalibration::housekeeping() {
    w_->sync(wqn::Read);
    document_.unit = DetachedFields<wqn>(*w_);
    // Only a change of the complete flag matters; a result that stays complete across ticks
    // triggers nothing more.
    switch (resultEdge((w_->result_flags & wqn::ResultComplete) != 0)) {
    case Edge::Rising:
        // Only a test the unit ran by itself or by "Perform Test" goes into
        // the database: the procedure's own tests are evaluated only.
        if (step() == Idle && (w_->result_flags & wqn::LogThisResult) != 0)
            record(w_->header() + w_->currentResultLine(clock().now().toSecsSinceEpoch()));
        // Every new result is evaluated, whether or not it was recorded.
        queue(Evaluate);
        break;
    case Edge::Falling:
        queue(ResultGone);
        break;
    case Edge::None:
        break;
    }
}

void WqnCalibration::enter(int s) {
    switch (s) {
    case NoiseTest:
        setTestTime(Moment::NoiseOrClean);
        setSingleTests();
        writeConfirmed();
        w_->command(StartTest);
        w_->sync(wqn::Read);
        log().clear();
        log().add(text(Str::CalibrationNoiseMeasurement));
        break;
    case CleanTest:
        setTestTime(Moment::NoiseOrClean);
        setSingleTests();
        // The clean check's thresholds are set from the noise threshold before the write, and the
        // test is stopped and started again so that it runs with them.
        setCleanCheckThresholds(w_->level, calibrationSizes, document_.no_noise_threshold);
        writeConfirmed();
        w_->command(StopTest);
        w_->command(StartTest);
        w_->sync(wqn::Read);
        log().add(text(Str::CalibrationCheckingClean));
        break;
    case CalibrationTest:
        announceRun(true, calibrationRuns);
        w_->command(StartTest);
        break;
    case VerificationTest:
        announceRun(false, verificationRuns);
        w_->command(StartTest);
        break;
    case Completed:
        complete();
        break;
    default:
        break;
    }
    // The step is set after the entry actions, including complete() for Completed.
    setStep(s);
}

void WqnCalibration::complete() {
    const QDateTime now = clock().now();
    document_.header = CalibrationHeader::madeAt(now, static_cast<qint32>(w_->serial_number));
    announceCompletion();
    // A false return is only logged, and the completion goes on.
    if (!CalibrationStamp::put(*w_, now))
        log().add(text(Str::CalibrationLedLevelMissing));
    // The unit's reference is set to the calibrated mark, and its test time goes back to in use
    // before the final write.
    w_->ref = std::string(CalibrationStamp::calibratedReference);
    setTestTime(Moment::InUse);
    writeConfirmed();
    endProcedure();
}

bool WqnCalibration::calibrationTargetsUsable() {
    // Targets matter only during the search or the calibration and verification runs; noise, clean
    // and idle results are evaluated without them.
    const bool calibrating = adjusting() || step() == CalibrationTest || step() == VerificationTest;
    return !calibrating || targetsUsable(rig_, targets(), calibrationSizes);
}

void WqnCalibration::evaluate() {
    w_->sync(wqn::Read);
    // Unusable targets end the evaluation here without queueing a further event.
    if (!calibrationTargetsUsable())
        return;
    // While the search runs, each Evaluate does one search stage instead of counting a run.
    if (adjusting()) {
        bisectionStep();
        return;
    }
    ++runCounter();
    document_.led_level = w_->led_photocurrent_na;
    log().add(text(Str::CalibrationCountsRow), std::span<const std::uint32_t>(w_->counts));
    if (step() == NoiseTest || step() == CleanTest) {
        queue(Evaluated);
        return;
    }
    // The last calibration run starts the threshold search instead of ending the run; queueing
    // Evaluate drives the first stage of the search.
    if (step() == CalibrationTest && runCount() == calibrationRuns) {
        log().add(text(Str::CalibrationAdjustingRow));
        setStatus(text(Str::CalibrationAdjustingStatus));
        setAdjusting(true);
        search().start();
        stage_ = SearchStage::Move;
        queue(Evaluate);
        return;
    }
    // The k-th run's counts go to row k - 1: the three rows hold runs 1 to 3.
    document_.verification_count_.record(runCount(), w_->counts);
    logTargetErrors(counts(), targets());
    queue(Evaluated);
}

// One step of the search, or the part of it the unit is ready for: the
// recount must see the thresholds just chosen, so the write is confirmed
// before the command goes out, and an old HWU is given its time after the
// write and after the command, one tick after another.
void WqnCalibration::bisectionStep() {
    switch (stage_) {
    case SearchStage::Move:
        // searchMove returns false when the search has nothing left to try; the run then ends and
        // the summary is logged, and Evaluate is not queued again.
        if (!searchMove(w_->level, step() == CalibrationTest)) {
            queue(Evaluated);
            summary();
            return;
        }
        writeConfirmed();
        stage_ = SearchStage::Written;
        // On an OldHwu unit, the stage stops here and resumes on a later Evaluate once the pause
        // is over; otherwise it falls through.
        if (pauseOnOldHwu())
            break;
        [[fallthrough]];
    case SearchStage::Written:
        if (pausing())
            break;
        w_->command(Recount);
        stage_ = SearchStage::Recounted;
        if (pauseOnOldHwu())
            break;
        [[fallthrough]];
    case SearchStage::Recounted:
        if (pausing())
            break;
        // The counts are read afresh before narrowing, so the ranges narrow by the recount of the
        // thresholds just written.
        w_->sync(wqn::Read);
        searchNarrow(counts(), targets());
        stage_ = SearchStage::Move;
        break;
    }
    // Queued on every path that does not end the search, so the next stage runs on a later tick.
    queue(Evaluate);
}

void WqnCalibration::summary() {
    const std::array<double, 8> t = targets();
    std::array<double, 8> deduced{};
    // Each channel's size is deduced from its last count and the concentration the rig reached.
    for (std::size_t i = 0; i < deduced.size(); ++i)
        deduced[i] = CalibrationTargets::deducedSize(w_->counts[i], rig_.calc_concentration);
    log().add(text(Str::CalibrationSummaryStart));
    log().add(text(Str::CalibrationThresholdsRow), std::span<const std::uint32_t>(w_->level));
    log().add(text(Str::CalibrationCountsObtainedRow), std::span<const std::uint32_t>(w_->counts));
    log().add(text(Str::CalibrationTargetCountsRow), std::span<const double>(t));
    log().add(text(Str::CalibrationDeducedSizeRow), std::span<const double>(deduced));
    log().add(text(Str::CalibrationSizeWantedRow), std::span<const double>(calibrationSizes));
    log().add(text(Str::CalibrationSummaryEnd));
}

} // namespace corvane::cal
