#include "calibration/Kvt2Calibration.h"

#include "calibration/CalibrationTargets.h"
#include "calibration/ThresholdValue.h"
#include "text/Str.h"

#include <algorithm>

namespace corvane::cal {

namespace {

// The command registers 200 (start a test) and 215 (the noise measurement)
// among those read with the settings; each reads 1 until the counter has
// finished acting on its command.
constexpr std::size_t startTestRegister = 0;   // of 200 … 206
constexpr std::size_t noNoiseRegister = 5;     // of 210 … 215
// The noise levels, laser powers and pump currents: spot or emptying first.
constexpr std::size_t spot = 0;
constexpr std::size_t line = 1;
constexpr std::size_t emptying = 0;
constexpr std::size_t sampling = 1;

QString text(Str id) { return builtinText(id); }

template <class T, std::size_t N>
std::array<std::int64_t, N> whole(const std::array<T, N>& values) {
    std::array<std::int64_t, N> out{};
    std::copy(values.begin(), values.end(), out.begin());
    return out;
}

} // namespace

Kvt2Calibration::Kvt2Calibration(std::shared_ptr<Kvt2mb> counter, RigParameters& rig,
                                 const CalibrationClock& clock)
    : CalibrationProcedure(clock, channels), k_(std::move(counter)), rig_(rig) {
    // The document is dated when it is made; a completed KVT2 calibration
    // changes neither its date nor its serial number.
    document_.header = CalibrationHeader::madeAt(clock.now());
    setStatus(text(Str::CalibrationEnterRig));
}

Kvt2Calibration::Evaluation Kvt2Calibration::evaluation() const {
    switch (step()) {
    case CleanCheck:
        return Evaluation::CleanCheck;
    case CalibrationTest:
        return Evaluation::Calibration;
    case VerificationTest:
        return Evaluation::Verification;
    default:
        return Evaluation::None;
    }
}

Kvt2Calibration::Values Kvt2Calibration::targets() const {
    const std::vector<double> t = CalibrationTargets::fromDust(rig_, channelSizes);
    Values out{};
    std::copy(t.begin(), t.end(), out.begin());
    return out;
}

std::array<unsigned, Kvt2Calibration::channels> Kvt2Calibration::thresholds() const {
    std::array<unsigned, channels> t{};
    std::copy(k_->set.threshold0.begin(), k_->set.threshold0.end(), t.begin());
    std::copy(k_->set.threshold8.begin(), k_->set.threshold8.end(), t.begin() + 8);
    return t;
}

void Kvt2Calibration::setThresholds(const std::array<unsigned, channels>& t) {
    std::copy(t.begin(), t.begin() + 8, k_->set.threshold0.begin());
    std::copy(t.begin() + 8, t.end(), k_->set.threshold8.begin());
}

Kvt2Calibration::Values Kvt2Calibration::counts() const {
    Values c{};
    std::copy(k_->calibration_counts.begin(), k_->calibration_counts.end(), c.begin());
    return c;
}

void Kvt2Calibration::read(Freshness freshness) {
    if (freshness == Freshness::Afresh)
        k_->readAfresh();
    else
        k_->sync(kvt2::ReadWithSettings);
    document_.settings.set = k_->set;
}

bool Kvt2Calibration::linkUp() { return k_->isConnected(); }

bool Kvt2Calibration::attach() {
    k_->forget();
    read();
    // A result already there when the window connects is not taken.
    primeResultEdge(k_->result_present != 0);
    return true;
}

void Kvt2Calibration::takeSnapshot() { snapshot_ = Kvt2Snapshot::of(k_->set); }

void Kvt2Calibration::writeSnapshot() {
    snapshot_.putInto(k_->set);
    k_->sync(kvt2::Write);
}

void Kvt2Calibration::act(int event) {
    switch (event) {
    case Stop:
        stopRun();
        break;
    case Flush:
        k_->command(FlushLine);
        break;
    case UserStart:
        k_->command(UserTest);
        break;
    case DiagStart:
        k_->command(DiagTest);
        break;
    case Line:
        k_->command(LineTest);
        break;
    case Spot:
        k_->command(SpotTest);
        break;
    case Reboot:
        k_->command(RebootCounter);
        break;
    case CalStart:
        startCalibration();
        break;
    case Apply:
        rig_.apply();
        break;
    case Evaluate:
        evaluate();
        break;
    case MeasureNoise:
        beginProcedure();
        enter(NoiseMeasurement);
        break;
    case CheckClean:
        beginProcedure();
        enter(CleanCheck);
        break;
    default:
        break;
    }
}

void Kvt2Calibration::stopRun() {
    CalibrationProcedure::stop(Completed);
    k_->command(StopTest);
}

void Kvt2Calibration::startCalibration() {
    if (!targetsUsable(rig_, targets(), channelSizes))
        return;
    beginProcedure();
    log().clear();
    log().add(text(Str::CalibrationAutoStart));
    // The search runs on the counter's own counts: the count correction is
    // switched on only once the calibration completed.
    k_->set.correct_counts = 0;
    k_->set.test_type = 0;
    k_->set.option_set |= calibrationOption;
    k_->sync(kvt2::Write);
    enter(CalibrationTest);
}

void Kvt2Calibration::progress(int event) {
    switch (step()) {
    case NoiseMeasurement:
        read();
        if (k_->commands_7[noNoiseRegister] != 0)
            return;
        // The levels and powers lie far from register 215: read them anew.
        read(Freshness::Afresh);
        k_->set.spot_noise_threshold = ThresholdValue::fromWhole(k_->noise_levels[spot]);
        k_->set.line_noise_threshold = ThresholdValue::fromWhole(k_->noise_levels[line]);
        k_->sync(kvt2::Write);
        document_.spot_laser_power = k_->laser_power[spot];
        document_.line_laser_power = k_->laser_power[line];
        endNoiseMeasurement();
        return;
    case CleanCheck:
        if (event != Evaluated)
            return;
        // Everything the check changed goes back, not the first threshold
        // alone: the test type and option bit would otherwise stay.
        endCleanCheck(rig_, k_->calibration_counts[0], text(Str::Kvt2CleanCheckCompleted));
        return;
    case CalibrationTest:
        if (event != Evaluated)
            return;
        runCounter() = 0;
        setStep(AwaitReady);
        return;
    case AwaitReady:
        read();
        if (k_->commands_0[startTestRegister] == 0)
            enter(VerificationTest);
        return;
    case VerificationTest:
        if (event != Evaluated)
            return;
        ++runCounter();
        if (runCount() >= verificationRuns)
            enter(Completed);
        else
            setStep(AwaitReady);
        return;
    default:
        return;
    }
}

void Kvt2Calibration::housekeeping() {
    read();
    switch (resultEdge(k_->result_present != 0)) {
    case Edge::Rising:
        // The calibration counts lie far from the result flag: read them anew.
        read(Freshness::Afresh);
        record(resultLines_.take(*k_));
        queue(Evaluate);
        break;
    case Edge::Falling:
        resultLines_.clear(*k_);
        break;
    case Edge::None:
        break;
    }
}

void Kvt2Calibration::enter(int s) {
    switch (s) {
    case NoiseMeasurement:
        k_->set.spot_noise_threshold = measuringNoiseThreshold;
        k_->set.line_noise_threshold = measuringNoiseThreshold;
        k_->sync(kvt2::Write);
        k_->command(MeasureNoNoise);
        read();
        log().clear();
        log().add(text(Str::Kvt2NoNoiseStart));
        break;
    case CleanCheck:
        k_->set.threshold0[0] = ThresholdValue::fromWhole(2 * std::int64_t(k_->set.spot_noise_threshold));
        k_->set.test_type = 0;
        k_->set.option_set |= calibrationOption;
        k_->sync(kvt2::Write);
        k_->command(UserTest);
        read();
        log().add(text(Str::CalibrationCheckingClean));
        break;
    case CalibrationTest:
        setStatus(text(Str::Kvt2PerformingCalibrationRun));
        k_->command(DiagTest);
        break;
    case VerificationTest:
        log().add(text(Str::Kvt2VerificationTestRow));
        setStatus(text(Str::Kvt2PerformingUserModeRun));
        k_->command(UserTest);
        break;
    case Completed:
        complete();
        break;
    default:
        break;
    }
    setStep(s);
}

void Kvt2Calibration::complete() {
    // The counter corrects its counts from now on. It is told before the
    // calibration is called completed, so that a refused write is never
    // announced as a completed calibration.
    k_->set.correct_counts = 1;
    k_->sync(kvt2::Write);
    announceCompletion();
    endProcedure();
}

bool Kvt2Calibration::calibrationTargetsUsable() {
    const bool calibrating = adjusting() || evaluation() == Evaluation::Calibration
                             || evaluation() == Evaluation::Verification;
    return !calibrating || targetsUsable(rig_, targets(), channelSizes);
}

void Kvt2Calibration::evaluate() {
    read();
    if (!calibrationTargetsUsable())
        return;
    if (adjusting()) {
        bisectionStep();
        return;
    }
    log().add(text(Str::CalibrationCountsRow), std::span<const std::int64_t>(whole(k_->calibration_counts)));
    document_.pump_current_sampling = k_->pump_currents[sampling];
    document_.pump_current_emptying = k_->pump_currents[emptying];
    switch (evaluation()) {
    case Evaluation::CleanCheck:
        queue(Evaluated);
        return;
    case Evaluation::Calibration:
        log().add(text(Str::CalibrationAdjustingRow));
        setStatus(text(Str::CalibrationAdjustingStatus));
        setAdjusting(true);
        search().start();
        queue(Evaluate);
        return;
    case Evaluation::Verification:
        document_.verification_count_.record(runCount() + 1, k_->calibration_counts);
        logTargetErrors(counts(), targets());
        queue(Evaluated);
        return;
    case Evaluation::None:
        return;
    }
}

void Kvt2Calibration::bisectionStep() {
    std::array<unsigned, channels> t = thresholds();
    const Values wanted = targets();
    const bool stepped = searchStep(t, step() == CalibrationTest, [&] {
        // The settings write returns once the counter has taken the
        // thresholds just chosen, so the recount counts with them.
        setThresholds(t);
        k_->sync(kvt2::Write);
        k_->command(Recount);
        read();
        const Values c = counts();
        return std::vector<double>(c.begin(), c.end());
    }, wanted);
    if (stepped) {
        queue(Evaluate);
        return;
    }
    queue(Evaluated);
    logDustSearchSummary(whole(thresholds()), whole(k_->calibration_counts), wanted, channelSizes,
                         rig_.calc_concentration);
}

} // namespace corvane::cal
