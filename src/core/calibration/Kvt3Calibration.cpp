/*
 * Runs a KVT3 calibration as a step machine. act turns window events into instrument commands or
 * procedure starts, and progress advances the running step on Evaluated events, or by polling the
 * instrument's state in the two await steps. On each call, housekeeping keeps the service access
 * and UTC offset in place and turns a rising result flag into a recorded result and an Evaluate
 * event. evaluate logs each test, hands the last calibration test to the threshold search in
 * bisectionStep, and records verification counts; enter(Completed) then stamps the instrument.
 * Every settings change passes through writeConfirmed before any counting command.
 */
#include "calibration/Kvt3Calibration.h"

#include "calibration/CalibrationStamp.h"
#include "calibration/CalibrationTargets.h"
#include "calibration/ConfirmedWrite.h"
#include "instruments/ServiceAccess.h"
#include "remote/UtcOffset.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <limits>
#include <optional>

namespace corvane::cal {

namespace {

// startCalibration clears this bit of test_mode for the calibration. Kvt3Snapshot keeps test_mode,
// so the bit can be put back.
constexpr unsigned bubbleMitigation = 0x400;

// The NOQ4 pump's flush volume, flush flow, sample volume and sample flow
// for each part of a calibration.
constexpr std::array<int, 4> pumpForCalibration{15, 50, 250, 50};
constexpr std::array<int, 4> pumpForCleanCheck{12, 25, 12, 25};
constexpr std::array<int, 4> pumpForVerification{10, 50, 100, 50};
// complete leaves these volumes on the pump, not the snapshot's values. setPump applies any of
// these arrays only on an instrument with the NOQ4 pump.
constexpr std::array<int, 4> pumpForUse{100, 50, 100, 50};

QString text(Str id) { return builtinText(id); }

// Widens each element to int64 so log().add gets one span type, whatever the element type is.
template <class T, std::size_t N>
std::array<std::int64_t, N> whole(const std::array<T, N>& values) {
    std::array<std::int64_t, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = static_cast<std::int64_t>(values[i]);
    return out;
}

} // namespace

Kvt3Calibration::Kvt3Calibration(std::shared_ptr<kvt3mb> instrument, RigParameters& rig,
                                 const CalibrationClock& clock)
    : CalibrationProcedure(clock, channels), k_(std::move(instrument)), rig_(rig) {
    setStatus(text(Str::CalibrationEnterRig));
}

// Reads option_flags on every call, so calibrationRuns and testKind follow the instrument's last
// read.
bool Kvt3Calibration::hasNoq4() const { return (k_->option_flags & kvt3::Noq4Pump) != 0; }

int Kvt3Calibration::calibrationRuns() const { return hasNoq4() ? 1 : 3; }

unsigned Kvt3Calibration::testKind() const {
    // With the NOQ4 pump the result is always Normal (0). Without it, bottled fluid on the rig
    // gives Bottle (2).
    return hasNoq4() || !rig_.bottled_reference_fluid ? Normal : Bottle;
}

std::array<double, 8> Kvt3Calibration::targets() const { return rig_.reference_counts; }

std::array<double, 8> Kvt3Calibration::counts() const {
    std::array<double, 8> c{};
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = k_->counts[i];
    return c;
}

void Kvt3Calibration::customCountsEntered() {
    log().add(text(Str::CalibrationReferenceCountsRow), std::span<const double>(rig_.reference_counts));
}

bool Kvt3Calibration::linkUp() { return k_->isConnected(); }

bool Kvt3Calibration::attach() {
    // Always read, never write, on first contact: a KVT3 calibration file
    // holds no settings that could be written to the instrument.
    k_->forget();
    k_->sync(kvt3::Read);
    // Priming the edge with the flag as just read keeps a result that was already complete at
    // attach from counting as a new one.
    primeResultEdge((k_->result_flags & kvt3::ResultComplete) != 0);
    return true;
}

void Kvt3Calibration::takeSnapshot() { snapshot_ = Kvt3Snapshot::of(*k_); }

void Kvt3Calibration::writeSnapshot() {
    snapshot_.putInto(*k_);
    writeConfirmed();
}

void Kvt3Calibration::writeConfirmed() { ConfirmedWrite::write(*k_); }

// Without the NOQ4 pump the array is left untouched, so the writeConfirmed that follows sends the
// pump settings unchanged.
void Kvt3Calibration::setPump(const std::array<int, 4>& volumesAndFlows) {
    if (hasNoq4())
        k_->second_pump_online = volumesAndFlows;
}

void Kvt3Calibration::act(int event) {
    switch (event) {
    case Stop:
        stop(Completed);
        k_->command(StopTest);
        break;
    case Flush:
        k_->command(FlushLine);
        break;
    case TestStart:
        k_->command(StartTest);
        break;
    case CalStart:
        startCalibration();
        break;
    case Apply:
        applyRig();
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
    default:
        break;
    }
}

// Unusable targets return here before beginProcedure, so nothing is written to the instrument. The
// instrument is then told to begin, and the procedure waits in AwaitCalibration until the state
// reads readyState.
void Kvt3Calibration::startCalibration() {
    const std::array<double, 8> t = targets();
    if (!targetsUsable(rig_, t, calibrationSizes))
        return;
    beginProcedure();
    log().add(text(Str::CalibrationAutoStart));
    setStatus(printfFormat(text(Str::CalibrationPerformingTests), {calibrationRuns()}));
    runCounter() = 0;
    k_->test_mode &= ~bubbleMitigation;
    k_->test_sequence = testKind();
    setPump(pumpForCalibration);
    writeConfirmed();
    k_->command(BeginCalibration);
    setStep(AwaitCalibration);
}

void Kvt3Calibration::applyRig() {
    rig_.apply();
    // The reference counts go into the log only when makeReferenceCounts reports that it made
    // them.
    if (CalibrationTargets::makeReferenceCounts(rig_))
        customCountsEntered();
}

// Test steps react only to Evaluated, while the await steps poll the instrument on every call,
// whatever the event.
void Kvt3Calibration::progress(int event) {
    switch (step()) {
    case NoiseTest:
        if (event != Evaluated)
            return;
        k_->sync(kvt3::Read);
        document_.no_noise_threshold = k_->no_noise_level;
        k_->test_sequence = testKind();
        writeConfirmed();
        endNoiseMeasurement();
        return;
    case CleanTest:
        if (event != Evaluated)
            return;
        endCleanCheck(rig_, k_->counts[0]);
        return;
    case CalibrationTest:
        if (event != Evaluated)
            return;
        // Without NOQ4, calibrationRuns is 3, so after runs 1 and 2 the procedure waits for the
        // next test. The third run first goes through the search, which then queues Evaluated with
        // runCount 3.
        if (runCount() < calibrationRuns()) {
            setStep(AwaitCalibration);
            return;
        }
        // Resetting the counter makes verification runs count from 1, not from 4.
        runCounter() = 0;
        k_->command(EndCalibrationTests);
        setPump(pumpForVerification);
        writeConfirmed();
        setStep(AwaitVerification);
        return;
    case AwaitCalibration:
        k_->sync(kvt3::Read);
        if (k_->state == readyState)
            enter(CalibrationTest);
        return;
    case VerificationTest:
        // Example: after the third verification, runCount is 3 >= 3, so the procedure completes;
        // after the first or second it awaits the next test.
        if (event == Evaluated)
            enter(runCount() >= verificationRuns ? Completed : AwaitVerification);
        return;
    case AwaitVerification:
        k_->sync(kvt3::Read);
        if (k_->state == readyState)
            enter(VerificationTest);
        return;
    default:
        return;
    }
}

void Kvt3Calibration::housekeeping() {
    k_->sync(kvt3::Read);
    // The instrument takes calibration values only with the access value in
    // place, and stamps its tests with the computer's offset from UTC.
    const int access = ServiceAccess::configured();
    const std::optional<int> offset = UtcOffset::forRegister();
    // A write happens only on a difference, so a matching instrument gets no write on each call.
    // When no offset is available, only the access value can trigger one, and the register keeps
    // its offset.
    if (k_->service_access != access || (offset && k_->utc_offset_s != *offset)) {
        k_->service_access = access;
        k_->utc_offset_s = offset.value_or(k_->utc_offset_s);
        k_->sync(kvt3::Write);
    }
    switch (resultEdge((k_->result_flags & kvt3::ResultComplete) != 0)) {
    case Edge::Rising:
        recordResult();
        queue(Evaluate);
        break;
    case Edge::Falling:
        climateLine_.clear();
        if (k_->test_sequence != 1) // a continuous test keeps its code shown
            codeLine_.clear();
        break;
    case Edge::None:
        break;
    }
}

void Kvt3Calibration::recordResult() {
    codeLine_ = k_->codeText();
    climateLine_ = k_->climateText();
    record(kvt3::header() + k_->currentResultLine());
}

void Kvt3Calibration::enter(int s) {
    switch (s) {
    case NoiseTest:
        // The log is cleared only here, so a noise measurement starts a fresh log while the other
        // steps append.
        k_->test_sequence = NoiseMeasurement;
        writeConfirmed();
        k_->command(StartTest);
        k_->sync(kvt3::Read);
        log().clear();
        log().add(text(Str::CalibrationNoiseMeasurement));
        break;
    case CleanTest:
        k_->test_sequence = testKind();
        // no_noise_threshold stays NaN until a noise measurement has set it.
        setCleanCheckThresholds(k_->threshold, calibrationSizes, document_.no_noise_threshold);
        setPump(pumpForCleanCheck);
        writeConfirmed();
        k_->command(StartTest);
        k_->sync(kvt3::Read);
        log().add(text(Str::CalibrationCheckingClean));
        break;
    case CalibrationTest:
        announceRun(true, calibrationRuns());
        k_->command(StartTest);
        break;
    case VerificationTest:
        announceRun(false, verificationRuns);
        k_->command(StartTest);
        break;
    case Completed:
        complete();
        break;
    default:
        break;
    }
    // The step changes only after its actions, so during complete() step() still returns the
    // previous step.
    setStep(s);
}

// The header takes the current time and serial number. The initial LED level is filled from the
// present photocurrent only when it is missing, and a failed stamp is only logged. The reference
// and the pump for use are then sent in one confirmed write before the procedure ends.
void Kvt3Calibration::complete() {
    const QDateTime now = clock().now();
    document_.header = CalibrationHeader::madeAt(now, static_cast<qint32>(k_->serial_number));
    announceCompletion();
    if (CalibrationStamp::missing(k_->calibration_led_level_initial))
        k_->calibration_led_level_initial = k_->led_photocurrent_na;
    if (!CalibrationStamp::put(*k_, now))
        log().add(text(Str::CalibrationLedLevelMissing));
    k_->test_reference = calibratedReference;
    setPump(pumpForUse);
    writeConfirmed();
    endProcedure();
}

bool Kvt3Calibration::calibrationTargetsUsable() {
    // Noise measurements and clean checks use no targets, so they always pass this check.
    const bool calibrating = adjusting() || step() == CalibrationTest || step() == VerificationTest;
    if (!calibrating)
        return true;
    const std::array<double, 8> t = targets();
    return targetsUsable(rig_, t, calibrationSizes);
}

void Kvt3Calibration::evaluate() {
    k_->sync(kvt3::Read);
    if (!calibrationTargetsUsable())
        return;
    // While the threshold search runs, a result only drives the search; no run is counted and no
    // values are taken.
    if (adjusting()) {
        bisectionStep();
        return;
    }
    ++runCounter();
    document_.pump_current_sampling = k_->pump_current_sampling_ma;
    document_.pump_current_emptying = k_->pump_current_emptying_ma;
    document_.led_level = k_->led_photocurrent_na;
    log().add(text(Str::CalibrationCountsRow), std::span<const std::int64_t>(whole(k_->counts)));
    if (step() == NoiseTest || step() == CleanTest) {
        queue(Evaluated);
        return;
    }
    // With NOQ4, the first calibration test has runCount 1 == 1 and starts the search. The queued
    // Evaluate sends the next evaluate call into bisectionStep.
    if (step() == CalibrationTest && runCount() == calibrationRuns()) {
        log().add(text(Str::CalibrationAdjustingRow));
        setStatus(text(Str::CalibrationAdjustingStatus));
        setAdjusting(true);
        search().start();
        queue(Evaluate);
        return;
    }
    // Every calibration test except the last, and each verification test, reaches this line,
    // filling the row given by runCount.
    document_.verification_count_.record(runCount(), k_->counts);
    logTargetErrors(counts(), targets());
    queue(Evaluated);
}

void Kvt3Calibration::bisectionStep() {
    // searchStep adjusts k_->threshold and calls the lambda for fresh counts. true means another
    // step is due.
    const bool stepped = searchStep(k_->threshold, step() == CalibrationTest, [this] {
        // The recount must see the thresholds just chosen: the write is
        // confirmed before the command goes out.
        writeConfirmed();
        k_->command(Recount);
        k_->sync(kvt3::Read);
        const std::array<double, 8> c = counts();
        return std::vector<double>(c.begin(), c.end());
    }, targets());
    if (stepped) {
        queue(Evaluate);
        return;
    }
    // Evaluated is queued before the summary is logged, so progress ends the calibration tests on
    // a later event.
    queue(Evaluated);
    summary();
}

void Kvt3Calibration::summary() {
    log().add(text(Str::CalibrationSummaryStart));
    log().add(text(Str::CalibrationThresholdsRow), std::span<const std::int64_t>(whole(k_->threshold)));
    log().add(text(Str::CalibrationCountsObtainedRow), std::span<const std::int64_t>(whole(k_->counts)));
    // Target counts and wanted sizes are logged only for the standard distribution, not for a
    // custom one.
    if (!rig_.use_custom_distribution) {
        const std::array<double, 8> t = targets();
        log().add(text(Str::CalibrationTargetCountsRow), std::span<const double>(t));
        log().add(text(Str::CalibrationSizeWantedRow), std::span<const double>(calibrationSizes));
    }
    log().add(text(Str::CalibrationSummaryEnd));
}

} // namespace corvane::cal
