/*
 * Carries out the part of a calibration procedure that every family shares. tick runs the
 * connection watch, then first contact or any write back that is due, then the family's dispatch
 * of one event, and catches link loss and refused writes. beginProcedure, abandon and the end
 * methods keep snapshotHeld_ and writeBackDue_ in step, so that a held snapshot is written back
 * after a STOP or a failure and tried again by tick while the link fails. The remaining methods
 * log rows and drive the threshold bisection.
 */
#include "calibration/CalibrationProcedure.h"

#include "calibration/CalibrationTargets.h"
#include "calibration/ThresholdValue.h"
#include "instruments/Instrument.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <algorithm>

namespace corvane::cal {

CalibrationProcedure::CalibrationProcedure(const CalibrationClock& clock, std::size_t channels)
    : clock_(clock), bisection_(channels) {}

std::optional<QString> CalibrationProcedure::takeMessage() {
    if (messages_.empty())
        return std::nullopt;
    QString message = std::move(messages_.front());
    messages_.pop_front();
    return message;
}

void CalibrationProcedure::tick() {
    // A tick that comes while a message of the previous one is still open
    // (a modal loop runs the timer) returns at once.
    if (ticking_)
        return;
    // Release clears ticking_ on every way out of tick, including the early returns and any
    // exception, so the guard never stays set.
    ticking_ = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{ticking_};

    connected_ = linkUp();
    // Events wait while the instrument is away: a STOP pressed then still
    // stops when it answers again.
    if (!connected_)
        return;
    try {
        // A tick that makes first contact carries out no event; queued events wait for the
        // following tick.
        if (!dataValid_) {
            dataValid_ = attach();
            return;
        }
        // A pending write back finishes before any event runs. The flags are cleared only after
        // writeSnapshot returns, so a LinkLost leaves them set for the next tick.
        if (writeBackDue_) {
            writeSnapshot();
            writeBackDue_ = false;
            snapshotHeld_ = false;
        }
    } catch (const LinkLost&) {
        return; // the write back is made again on the next tick
    }
    try {
        dispatch(events_.take());
    } catch (const WriteRefused&) {
        // A refused write ends the procedure as a failure, and abandon writes the snapshot back.
        abandon(builtinText(Str::CalibrationWriteRefused), true);
    } catch (const LinkLost&) {
        // The next tick's connection watch tells; the step stays.
    }
}

// The STOP becomes the only queued event. If a tick is already running, or the instrument does not
// answer, the nested tick returns at once and the STOP stays queued.
void CalibrationProcedure::stopAtOnce(int stopEvent) {
    events_.clear();
    events_.push(stopEvent);
    tick();
}

bool CalibrationProcedure::leaveLine(int stopEvent) {
    if (snapshotHeld_)
        stopAtOnce(stopEvent);
    // If the STOP could not write back (for example, the link dropped during it), snapshotHeld_ or
    // writeBackDue_ is still set, and that is reported before both are cleared.
    const bool dropped = snapshotHeld_ || writeBackDue_;
    events_.clear();
    step_ = idleStep;
    runCount_ = 0;
    adjusting_ = false;
    snapshotHeld_ = false;
    writeBackDue_ = false;
    connected_ = false;
    // With dataValid_ false, the next tick that reaches an instrument calls attach again.
    dataValid_ = false;
    return dropped;
}

void CalibrationProcedure::beginProcedure() {
    // A running procedure's snapshot is written back before the new one is taken. If writeSnapshot
    // throws, the flags stay set and no new snapshot is taken.
    if (snapshotHeld_) {
        writeSnapshot();
        snapshotHeld_ = false;
        writeBackDue_ = false;
    }
    adjusting_ = false;
    events_.clear();
    takeSnapshot();
    snapshotHeld_ = true;
    // failed_ is reset only here, so failed() describes the last procedure until another one
    // begins.
    failed_ = false;
}

void CalibrationProcedure::endProcedure() { snapshotHeld_ = false; }

void CalibrationProcedure::abandon(const QString& why, bool failure) {
    // Step 0 is idleStep.
    step_ = 0;
    runCount_ = 0;
    adjusting_ = false;
    events_.clear();
    failed_ = failure;
    if (!why.isEmpty())
        tell(why);
    if (!snapshotHeld_)
        return;
    // writeBackDue_ is set before the attempt, so that a LinkLost leaves it set and tick retries
    // the write.
    writeBackDue_ = true;
    try {
        writeSnapshot();
        writeBackDue_ = false;
        snapshotHeld_ = false;
    } catch (const LinkLost&) {
        // Made again on the next tick that reaches the instrument.
    }
}

// A STOP while idle, or after the family's completedStep, abandons silently; any held snapshot is
// still written back.
void CalibrationProcedure::stop(int completedStep) {
    if (step_ != idleStep && step_ != completedStep) {
        log_.add(builtinText(Str::CalibrationAborted));
        abandon(builtinText(Str::CalibrationStopped), false);
    } else {
        abandon({}, false);
    }
}

void CalibrationProcedure::endNoiseMeasurement() {
    log_.add(builtinText(Str::CalibrationNoNoiseCompleted));
    // endProcedure drops the snapshot, so the level found and the settings made stay on the
    // instrument.
    step_ = idleStep;
    endProcedure();
}

void CalibrationProcedure::endCleanCheck(RigParameters& rig, double firstChannelCount) {
    endCleanCheck(rig, firstChannelCount, builtinText(Str::CalibrationCleanCheckDone));
}

void CalibrationProcedure::endCleanCheck(RigParameters& rig, double firstChannelCount, const QString& doneRow) {
    log_.add(doneRow);
    rig.rig_cleanliness_count = firstChannelCount;
    // The snapshot is written directly rather than through abandon. A LinkLost here leaves the
    // step and the snapshot as they were, and tick catches it.
    writeSnapshot();
    step_ = idleStep;
    endProcedure();
}

bool CalibrationProcedure::targetsUsable(const RigParameters& rig, std::span<const double> targets,
                                         std::span<const double> sizes) {
    const std::optional<QString> fault = CalibrationTargets::check(rig, targets, sizes);
    if (!fault)
        return true;
    abandon(*fault, true);
    return false;
}

bool CalibrationProcedure::beginCalibration(const RigParameters& rig, std::span<const double> targets,
                                            std::span<const double> sizes, int runs) {
    if (!targetsUsable(rig, targets, sizes))
        return false;
    beginProcedure();
    log_.add(builtinText(Str::CalibrationAutoStart));
    // The run count starts from zero, and announceRun numbers the first run 1.
    status_ = printfFormat(builtinText(Str::CalibrationPerformingTests), {runs});
    runCount_ = 0;
    return true;
}

// The run count is not advanced here: with runCount_ 0 and runs 3 the row reads run 1 of 3, and
// the family moves runCounter on.
void CalibrationProcedure::announceRun(bool calibration, int runs) {
    const QString line = printfFormat(
        builtinText(calibration ? Str::CalibrationRun : Str::CalibrationVerificationRun), {runCount_ + 1, runs});
    log_.add(line);
    status_ = line;
}

void CalibrationProcedure::setCleanCheckThresholds(std::span<unsigned> thresholds, std::span<const double> sizes,
                                                   double noiseThreshold) {
    // A noise threshold of 12.5 asks for 25. If fromMeasured gives no value, the thresholds are
    // left as they are and one row is logged for each size.
    const double wanted = 2 * noiseThreshold;
    if (const auto threshold = ThresholdValue::fromMeasured(wanted)) {
        std::fill(thresholds.begin(), thresholds.end(), *threshold);
        return;
    }
    for (const double size : sizes)
        log_.add(printfFormat(builtinText(Str::CalibrationThresholdNotWritten), {size, QString::number(wanted)}));
}

void CalibrationProcedure::announceCompletion() {
    tell(builtinText(Str::CalibrationCompleted));
    setStatus(builtinText(Str::CalibrationCompletedStatus));
    log_.add(builtinText(Str::CalibrationCompletedRow));
}

bool CalibrationProcedure::searchStep(std::span<unsigned> thresholds, bool move,
                                      const std::function<std::vector<double>()>& recount,
                                      std::span<const double> targets) {
    // Once every channel is closed, recount is never called.
    if (!searchMove(thresholds, move))
        return false;
    searchNarrow(recount(), targets);
    return true;
}

bool CalibrationProcedure::searchMove(std::span<unsigned> thresholds, bool move) {
    // thresholds is indexed by channel up to bisection_.channels(). Only open channels move, and
    // only when move is set; closed channels keep their value.
    for (std::size_t i = 0; i < bisection_.channels(); ++i) {
        if (bisection_.open(i) && move)
            thresholds[i] = static_cast<unsigned>(bisection_.midpoint(i));
    }
    if (!bisection_.anyOpen()) {
        // adjusting_ is cleared once the search has closed on every channel.
        adjusting_ = false;
        return false;
    }
    return true;
}

void CalibrationProcedure::logTargetErrors(std::span<const double> counts, std::span<const double> targets) {
    std::vector<double> errors(counts.size());
    for (std::size_t i = 0; i < errors.size(); ++i)
        errors[i] = (counts[i] - targets[i]) * 100 / targets[i];
    log_.add(builtinText(Str::CalibrationTargetCountsRow), targets);
    log_.add(builtinText(Str::CalibrationErrorRow), std::span<const double>(errors));
}

void CalibrationProcedure::logDustSearchSummary(std::span<const std::int64_t> thresholds,
                                                std::span<const std::int64_t> counts,
                                                std::span<const double> targets, std::span<const double> sizes,
                                                double concentration) {
    std::vector<double> deduced;
    deduced.reserve(counts.size());
    // Each count is turned into a size at the given concentration; sizes are capped as deducedSize
    // decides.
    for (const std::int64_t count : counts)
        deduced.push_back(CalibrationTargets::deducedSize(double(count), concentration));
    log_.add(builtinText(Str::CalibrationSummaryStart));
    // Thresholds and counts go through the int64 overload, so they are shown as whole numbers.
    log_.add(builtinText(Str::CalibrationThresholdsRow), thresholds);
    log_.add(builtinText(Str::CalibrationCountsObtainedRow), counts);
    log_.add(builtinText(Str::CalibrationTargetCountsRow), targets);
    log_.add(builtinText(Str::CalibrationDeducedSizeRow), std::span<const double>(deduced));
    log_.add(builtinText(Str::CalibrationSizeWantedRow), sizes);
    log_.add(builtinText(Str::CalibrationSummaryEnd));
}

// Reading false, true, true, false gives None, Rising, None, Falling; only the change of the bit
// is reported.
CalibrationProcedure::Edge CalibrationProcedure::resultEdge(bool complete) {
    if (!testInProgress_ && complete) {
        testInProgress_ = true;
        return Edge::Rising;
    }
    if (testInProgress_ && !complete) {
        testInProgress_ = false;
        return Edge::Falling;
    }
    return Edge::None;
}

// Without a recorder the exchange text is dropped.
void CalibrationProcedure::record(const QString& exchangeText) const {
    if (recorder_)
        recorder_(exchangeText);
}

} // namespace corvane::cal
