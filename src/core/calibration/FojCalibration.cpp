/*
 * Runs the FOJ2 calibration as the overrides the common procedure calls each tick. `act` turns
 * window events into procedure codes or counter commands. `progress` polls, and `procedure` moves
 * the steps SpotSet, LineSet, AveragedLineSet, UserSet and Completed. `poll` finds the counter's
 * return to ready, feeds each test's counts to the run set, and when a set is done `adjust` turns
 * the averaged counts into sizes and interpolates new thresholds. `k_->set` is the working copy of
 * all sixteen thresholds; every change goes there before a write.
 */
#include "calibration/FojCalibration.h"

#include "calibration/DustDistribution.h"
#include "calibration/FojRig.h"
#include "calibration/ThresholdInterpolation.h"
#include "calibration/ThresholdValue.h"
#include "comms/IdentificationCycle.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <cmath>

namespace corvane::cal {

namespace {

QString text(Str id) { return builtinText(id); }

// The thresholds Calibration Start writes: the spot ones from the smallest
// size up, then the line ones.
constexpr std::array<unsigned, 16> startingThresholds{30,  150, 200, 400, 500, 600, 800,  1000,
                                                      22,  100, 150, 200, 500, 800, 1000, 1200};
// The size the first spot threshold stands for, named when it cannot be set.
constexpr double firstSpotSize = 3;

// Indices 0 to 7 are the spot thresholds in threshold0, and 8 to 15 the line ones in threshold8.
// For example, index 10 is threshold8[2]. The reference lets callers change the counter's set,
// which the next Write sync sends.
unsigned& thresholdOf(kvt2::Set& set, int index) {
    return index < 8 ? set.threshold0[std::size_t(index)] : set.threshold8[std::size_t(index - 8)];
}

// Rejects not-a-number, infinities, 0 and negatives.
bool usable(double value) { return std::isfinite(value) && value > 0; }

} // namespace

FojCalibration::FojCalibration(std::shared_ptr<Kvt2mb> counter, RigParameters& rig, const CalibrationClock& clock)
    : CalibrationProcedure(clock, FojRunMode::channels), k_(std::move(counter)), rig_(rig) {
    setStatus(text(Str::CalibrationEnterRig));
}

// When the spot no-noise value gives no threshold (for example, not a number), the fixed 30 stays
// first.
std::array<unsigned, 16> FojCalibration::initialThresholds(double spotNoNoise) {
    std::array<unsigned, 16> t = startingThresholds;
    if (const auto first = ThresholdValue::fromMeasured(spotNoNoise))
        t[0] = *first;
    return t;
}

// `m.thresholds` maps each channel of the mode to its index among the sixteen.
std::array<unsigned, FojRunMode::channels> FojCalibration::thresholds(FojRunMode::Mode mode) const {
    std::array<unsigned, FojRunMode::channels> t{};
    const FojRunMode& m = FojRunMode::of(mode);
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = thresholdOf(k_->set, m.thresholds[i]);
    return t;
}

void FojCalibration::setThreshold(int index, unsigned value) { thresholdOf(k_->set, index) = value; }

void FojCalibration::openSerial(const QString& port) {
    if (leaveLine(Stop))
        tell(text(Str::FojChangesLeftOnOldLine));
    // Cleared so that a non-FOJ2 answering on the new line is told again.
    refusedModel_ = 0;
    // Cleared before opening, so a PortError leaves no quiet line behind. It is set only after the
    // open succeeded.
    quietLine_.clear();
    k_->openSerial(port, serialBaud);
    quietLine_ = port;
    quietSince_ = std::chrono::steady_clock::now();
    quietTold_ = false;
}

bool FojCalibration::linkUp() {
    const bool up = k_->isConnected();
    // Once something answers, or no Connect is pending, the quiet line is dropped and the address
    // stops alternating.
    if (up || quietLine_.isEmpty()) {
        quietLine_.clear();
        return up;
    }
    const auto now = std::chrono::steady_clock::now();
    // Each `quietBound` of silence switches the address. Starting at 204, it becomes 4 after 3 s
    // and 204 again after 6 s.
    if (now - quietSince_ >= quietBound) {
        k_->setSlaveAddress(k_->slaveAddress() == IdentificationCycle::primaryAddress
                                ? IdentificationCycle::legacyAddress
                                : IdentificationCycle::primaryAddress);
        quietSince_ = now;
        // Told only on the first switch after a Connect.
        if (!quietTold_)
            tell(printfFormat(text(Str::NoInstrumentAnswers), {quietLine_, k_->slaveAddress()}));
        quietTold_ = true;
    }
    return false;
}

bool FojCalibration::attach() {
    // The line may lead to another instrument than the one the calibration
    // was opened on: the thresholds of anything but an FOJ2 are not ours to
    // move.
    const int model = k_->answeringModel();
    if (model != kvt2::foj2Model) {
        // A model of 0 and a model already refused are not told again.
        if (model != 0 && model != refusedModel_)
            tell(printfFormat(text(Str::FojNotAnFoj2), {model}));
        refusedModel_ = model;
        return false;
    }
    refusedModel_ = 0;
    // Always read, never write, on first contact: a calibration file reaches
    // a counter only after it was read and compared (CalibrationWriteBack).
    k_->forget();
    k_->sync(kvt2::ReadWithSettings);
    document_.settings.set = k_->set;
    // The counter's current state becomes the baseline, so a test already running is not taken as
    // one of ours finishing.
    lastState_ = k_->state;
    // The present result state is the baseline, so a result already present is not recorded as a
    // new one.
    primeResultEdge(k_->result_present != 0);
    return true;
}

void FojCalibration::takeSnapshot() { snapshot_ = FojSnapshot::of(k_->set); }

void FojCalibration::writeSnapshot() {
    snapshot_.putInto(k_->set);
    // The counter's write returns once every setting was taken, and raises
    // WriteRefused when one was refused.
    k_->sync(kvt2::Write);
}

void FojCalibration::act(int event) {
    switch (event) {
    // Both stops halt the calibration, and the halt also sends StopTest.
    case Stop:     // the counter's test is stopped by the halt as well
    case CalStop:
        procedure(Halt);
        break;
    case CalStart:
        procedure(Start);
        break;
    case RepeatStep:
        procedure(Repeat);
        break;
    case Apply:
        // The rig's entered fields are worked into the record here. The counter is not touched.
        FojRig::apply(rig_);
        break;
    case Flush:
        k_->command(FlushLine);
        break;
    case UserStart:
        k_->command(FojRunMode::UserTest);
        break;
    case DiagStart:
        k_->command(FojRunMode::DiagnosticTest);
        break;
    case Line:
        k_->command(FojRunMode::LineLaser);
        break;
    case Spot:
        k_->command(FojRunMode::SpotLaser);
        break;
    case Reboot:
        k_->command(Restart);
        break;
    default:
        break;
    }
}

// Every tick polls, whatever the event, so a running set moves on without a button.
void FojCalibration::progress(int) { procedure(Poll); }

void FojCalibration::housekeeping() {
    // Each call reads the counter. `poll` and `thresholds` use the state and set this read leaves.
    k_->sync(kvt2::ReadWithSettings);
    document_.settings.set = k_->set;
    switch (resultEdge(k_->result_present != 0)) {
    // A result appearing is recorded once; its disappearance clears the shown lines.
    case Edge::Rising:
        record(resultLines_.take(*k_));
        break;
    case Edge::Falling:
        resultLines_.clear(*k_);
        break;
    case Edge::None:
        break;
    }
}

void FojCalibration::procedure(int code) {
    switch (code) {
    case Start:
        start();
        return;
    case Halt:
        halt();
        return;
    case Poll:
        // A poll is replaced by what the running set answers; a Repeat from `act` passes through
        // unchanged.
        code = poll();
        break;
    default:
        break;
    }
    // Repeat acts only after completion: it reruns the user-mode set, whose SetFinished leads back
    // to Completed. In any other step it is ignored.
    if (code == Repeat && step() == Completed) {
        beginProcedure();
        setStep(UserSet);
        startSet(FojRunMode::User, 1);
        return;
    }
    // Only a finished set advances the step; Poll answers leave everything as it is.
    if (code != SetFinished)
        return;
    switch (step()) {
    case SpotSet:
        setStep(LineSet);
        startSet(FojRunMode::Line, 1);
        break;
    case LineSet:
        setStep(AveragedLineSet);
        startSet(FojRunMode::Line, averagedRuns);
        break;
    case AveragedLineSet:
        setStep(UserSet);
        startSet(FojRunMode::User, 1);
        break;
    case UserSet:
        setStep(Completed);
        complete();
        break;
    default:
        break;
    }
}

void FojCalibration::start() {
    // Every size is deduced from the concentration: without one above 0 the
    // thresholds would be placed at sizes that are not numbers.
    if (!usable(rig_.calc_concentration)) {
        // The run set is stopped before abandoning, so no later poll moves thresholds.
        runSet_.stop();
        abandon(printfFormat(text(Str::FojConcentrationUnusable), {QString::number(rig_.calc_concentration)}), true);
        return;
    }
    beginProcedure();
    const double spotNoNoise = document_.values[FojCalibrationDocument::spotNoNoise];
    const std::array<unsigned, 16> t = initialThresholds(spotNoNoise);
    for (std::size_t i = 0; i < t.size(); ++i)
        setThreshold(int(i), t[i]);
    // All sixteen starting thresholds go out in one write before the first test starts.
    k_->sync(kvt2::Write);
    log().clear();
    // The first spot threshold stays at its fixed value, and that is logged against size 3.
    if (!ThresholdValue::fromMeasured(spotNoNoise))
        log().add(printfFormat(text(Str::CalibrationThresholdNotWritten), {firstSpotSize, QString::number(spotNoNoise)}));
    startSet(FojRunMode::Spot, 1);
    setStep(SpotSet);
}

void FojCalibration::halt() {
    // The set stops first, so no test finishing afterwards adjusts anything.
    runSet_.stop();
    stop(Completed);
    k_->command(StopTest);
}

void FojCalibration::startSet(FojRunMode::Mode mode, int runs) {
    runSet_.start(mode, runs);
    log().add(text(FojRunMode::of(mode).name));
    const auto t = thresholds(mode);
    // The thresholds the set starts from are logged before its first test.
    log().add(text(Str::FojInitialThresholdRow), std::span<const std::uint32_t>(t));
    startTest();
}

void FojCalibration::startTest() {
    const FojRunMode& m = FojRunMode::of(runSet_.mode());
    setStatus(text(m.status));
    for (const int command : m.startCommands)
        k_->command(command);
    // The test is over when the state comes back to ready from the state the
    // counter is in now, not from one it left before the test started.
    k_->sync(kvt2::Read);
    lastState_ = k_->state;
}

int FojCalibration::poll() {
    // A calibration the common machinery abandoned (a refused write) leaves
    // no set behind whose tests would still move thresholds.
    if (step() == Idle)
        runSet_.stop();
    const unsigned state = k_->state;
    // Only the change into ready counts as a finish. With lastState_ 2 and state 0 the test is
    // finished; on the next tick, 0 and 0, it is not.
    const bool finished = state == readyState && lastState_ != readyState;
    lastState_ = state;
    if (!runSet_.running() || !finished)
        return Poll;
    log().add(text(Str::CalibrationCountsRow), std::span<const std::uint32_t>(k_->total_counts));
    // While runs of the set remain, another test starts. In the averaged set of three, the third
    // call lets the adjustment run.
    if (!runSet_.add(k_->total_counts)) {
        startTest();
        return Poll;
    }
    return adjust() ? SetFinished : Poll;
}

bool FojCalibration::adjust() {
    const FojRunMode& m = FojRunMode::of(runSet_.mode());
    const std::array<double, FojRunMode::channels> particles = runSet_.particles(rig_.calc_concentration);
    std::array<double, FojRunMode::channels> sizes{};
    for (std::size_t i = 0; i < sizes.size(); ++i)
        sizes[i] = DustDistribution::sizeForCounts(particles[i]);
    log().add(text(Str::FojParticlesRow), std::span<const double>(particles));
    log().add(text(Str::CalibrationDeducedSizeRow), std::span<const double>(sizes));
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // A single unusable size abandons the whole set, so no threshold of it moves.
        if (!usable(sizes[i])) {
            runSet_.stop();
            abandon(printfFormat(text(Str::FojSizeUnusable),
                                 {int(i + 1), QString::number(particles[i]), QString::number(sizes[i])}),
                    true);
            return false;
        }
    }
    log().add(text(Str::CalibrationSizeWantedRow), std::span<const double>(m.wantedSizes));

    const std::array<unsigned, FojRunMode::channels> current = thresholds(runSet_.mode());
    std::array<double, FojRunMode::channels> points{};
    // The current thresholds are the y values of the line points, and the deduced sizes are the x
    // values.
    std::copy(current.begin(), current.end(), points.begin());
    std::array<unsigned, FojRunMode::channels> adjusted = current;
    for (std::size_t i = 0; i < adjusted.size(); ++i) {
        // If the line runs through (2.5, 30) and (4.1, 150), a wanted size of 3 gives 67.5 and the
        // value 68.
        const double value = ThresholdInterpolation::at(sizes, points, m.wantedSizes[i]) + 0.5;
        if (const auto t = ThresholdValue::fromMeasured(value))
            adjusted[i] = *t;
        else
            log().add(printfFormat(text(Str::CalibrationThresholdNotWritten),
                                   {m.wantedSizes[i], QString::number(value)}));
    }
    // The thresholds are placed only after every channel was interpolated, then sent in one write.
    for (std::size_t i = 0; i < adjusted.size(); ++i)
        setThreshold(m.thresholds[i], adjusted[i]);
    k_->sync(kvt2::Write);
    log().add(text(Str::FojAdjustedThresholdsRow), std::span<const std::uint32_t>(adjusted));
    return true;
}

void FojCalibration::complete() {
    // Stamps the document with the clock's time and the counter's serial number, so saving stores
    // which instrument this calibration belongs to. It also stores the thresholds it ended with.
    document_.header = CalibrationHeader::madeAt(clock().now(), k_->set.serial_number);
    document_.settings.set = k_->set;
    tell(text(Str::CalibrationCompleted));
    setStatus(text(Str::CalibrationCompletedStatus));
    endProcedure();
}

} // namespace corvane::cal
