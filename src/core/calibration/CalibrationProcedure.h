#pragma once
// What the calibration procedures of every family share: the window's
// 100 ms tick with its connection watch, the queue of events, the step and
// the run count, the threshold search, the calibration log, the status text
// and the messages for the user, and the care for the instrument's own
// settings while a procedure changes them.
//
// A family supplies how it reaches its instrument (the hooks below) and what
// each event and step does. Every tick takes one event; while the
// instrument's data are not yet valid the tick makes first contact instead.
// A link lost anywhere in a tick ends that tick silently: the step stays, so
// that a waiting step goes on when the instrument answers again.
//
// Before a procedure (noise measurement, clean check, calibration) changes
// anything, the family takes a snapshot of every field it may change. STOP,
// a failure, or another procedure started over a running one write that
// snapshot back, clear the threshold search and drop the queued events; a
// procedure started over a running one takes its snapshot only after that,
// so that temporary values are never kept as the ones to restore. A write
// back that the link interrupts is made again on the next tick that reaches
// the instrument. A procedure that ends normally drops its snapshot.

#include "calibration/CalibrationClock.h"
#include "calibration/CalibrationLog.h"
#include "calibration/EventQueue.h"
#include "calibration/RigParameters.h"
#include "calibration/ThresholdBisection.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace corvane::cal {

class CalibrationProcedure {
public:
    // Takes the exchange text of a finished test (record header and line)
    // into the test database.
    using Recorder = std::function<void(const QString& exchangeText)>;
    // The step in which no procedure runs, in every family.
    static constexpr int idleStep = 0;

    virtual ~CalibrationProcedure() = default;
    CalibrationProcedure(const CalibrationProcedure&) = delete;
    CalibrationProcedure& operator=(const CalibrationProcedure&) = delete;

    // A control's event, carried out on a later tick.
    void post(int event) { events_.push(event); }
    // The window's timer, every 100 ms.
    void tick();
    // The window closes: `stopEvent` (the family's STOP) is carried out at
    // once, ahead of the events queued, which it drops anyway, so that a
    // running procedure writes back what it changed before the window goes.
    void stopAtOnce(int stopEvent);
    // The instrument is to be reached on another line, where another one
    // may answer: `stopEvent` stops a running procedure at once, so that it
    // writes back what it changed while the old line still answers. What
    // could not be written back is dropped rather than written to whatever
    // answers on the new line (true when something was), and the next tick
    // that reaches an instrument makes first contact again.
    bool leaveLine(int stopEvent);

    int step() const { return step_; }
    int runCount() const { return runCount_; }
    bool adjusting() const { return adjusting_; }
    bool connected() const { return connected_; }
    // Whether the instrument's data have been read since the window opened.
    bool dataValid() const { return dataValid_; }
    // Whether a procedure runs whose changes are written back when it stops.
    bool changesHeld() const { return snapshotHeld_; }
    std::size_t pendingEvents() const { return events_.size(); }
    const ThresholdBisection& bisection() const { return bisection_; }

    CalibrationLog& log() { return log_; }
    const CalibrationLog& log() const { return log_; }
    const QString& statusText() const { return status_; }
    // The messages for the user (the windows show them in a message box),
    // each taken once.
    std::optional<QString> takeMessage();
    // Whether the last procedure ended in a failure (refused targets, a
    // refused write) rather than by its end or a STOP.
    bool failed() const { return failed_; }

    void setRecorder(Recorder recorder) { recorder_ = std::move(recorder); }

protected:
    CalibrationProcedure(const CalibrationClock& clock, std::size_t channels);

    // Whether the instrument answers as the family's instrument.
    virtual bool linkUp() = 0;
    // First contact: reads the instrument; true once its data are valid.
    virtual bool attach() = 0;
    // One tick of the family's procedure: the event (EventQueue::none on a
    // tick without one) is carried out, the running step moves on, then the
    // housekeeping of the tick.
    void dispatch(int event) {
        act(event);
        progress(event);
        housekeeping();
    }
    virtual void act(int event) = 0;
    virtual void progress(int event) = 0;
    virtual void housekeeping() = 0;
    // Keeps every field the family's procedures change, as the instrument
    // holds them now.
    virtual void takeSnapshot() = 0;
    // Puts the kept fields back and writes them to the instrument.
    virtual void writeSnapshot() = 0;

    // A procedure is about to change the instrument: a running one is
    // stopped and written back first, then the snapshot is taken.
    void beginProcedure();
    // The procedure reached its end: its changes stay.
    void endProcedure();
    // Stops the running procedure, writes its snapshot back and says `why`
    // (an empty text says nothing); `failure` marks a failure.
    void abandon(const QString& why, bool failure);
    // STOP: a procedure step that runs (any but idle and the family's
    // `completedStep`) is logged as aborted and stopped with the message;
    // whatever the step, what a procedure changed is written back and the
    // queued events dropped. The family stops the instrument's test after.
    void stop(int completedStep);
    // The noise measurement's test was evaluated, the level it found kept
    // and the instrument set for use by the family: the procedure ends,
    // keeping what it set.
    void endNoiseMeasurement();
    // The clean check's test was evaluated: the rig's cleanliness is the
    // first channel's count, and everything the check changed goes back,
    // not the thresholds alone (a family's test time or pump volumes would
    // otherwise stay as the check set them).
    void endCleanCheck(RigParameters& rig, double firstChannelCount);
    // The same with the family's own log row for the end of the check.
    void endCleanCheck(RigParameters& rig, double firstChannelCount, const QString& doneRow);

    // Whether `targets` may be used; otherwise the running procedure is
    // abandoned as a failure with the reason.
    bool targetsUsable(const RigParameters& rig, std::span<const double> targets,
                       std::span<const double> sizes);

    // CAL START: false, with the calibration refused, unless the targets
    // may be used; otherwise a running procedure is written back first, the
    // snapshot taken, and the start of `runs` calibration tests logged.
    bool beginCalibration(const RigParameters& rig, std::span<const double> targets,
                          std::span<const double> sizes, int runs);
    // A calibration or verification run starts: "CALIBRATION RUN n of
    // `runs`" (or "VERIFICATION RUN"), n the run count's next, is logged and
    // becomes the status text.
    void announceRun(bool calibration, int runs);
    // A calibration completed: the message, the status text and the log row.
    void announceCompletion();
    // The clean check's thresholds, each twice the noise threshold. Without
    // one that can be written (no noise measurement yet) they stay as they
    // are, and the log says so for each channel of `sizes`.
    void setCleanCheckThresholds(std::span<unsigned> thresholds, std::span<const double> sizes,
                                 double noiseThreshold);

    // One step of the threshold search on the last test's sample. The open
    // channels' `thresholds` move to their midpoints (only while `move`: a
    // search that runs on after its step ended changes nothing), `recount`
    // has the instrument count the sample again with them and gives the
    // counts, and every channel's range is narrowed by them. Returns false,
    // with the search ended and nothing recounted, once every channel has
    // closed.
    bool searchStep(std::span<unsigned> thresholds, bool move,
                    const std::function<std::vector<double>()>& recount, std::span<const double> targets);
    // The same step in two halves, for an instrument that needs time
    // between the write and the recount: `searchMove` moves the open
    // channels' thresholds (false, with the search ended, once every
    // channel has closed), `searchNarrow` narrows the ranges by the recount
    // made with them.
    bool searchMove(std::span<unsigned> thresholds, bool move);
    void searchNarrow(std::span<const double> counts, std::span<const double> targets) {
        bisection_.narrow(counts, targets);
    }
    // The rows "  Target Counts" and "  %ERROR" of an evaluated test: each
    // channel's deviation from its target in per cent. They are shown only;
    // no tolerance stops a calibration.
    void logTargetErrors(std::span<const double> counts, std::span<const double> targets);

    // The rows that close a threshold search on targets made from the test
    // dust: the thresholds found and the counts they gave, the targets, the
    // size each count stands for at the rig's `concentration`, and the sizes
    // wanted.
    void logDustSearchSummary(std::span<const std::int64_t> thresholds, std::span<const std::int64_t> counts,
                              std::span<const double> targets, std::span<const double> sizes,
                              double concentration);

    // The result-complete bit as read this tick: true on its rising edge
    // (a new result to take), and the edge is remembered.
    enum class Edge { None, Rising, Falling };
    Edge resultEdge(bool complete);
    // On first contact: a result already there is not taken.
    void primeResultEdge(bool complete) { testInProgress_ = complete; }
    void record(const QString& exchangeText) const;

    void setStep(int step) { step_ = step; }
    int& runCounter() { return runCount_; }
    void setAdjusting(bool on) { adjusting_ = on; }
    void queue(int event) { events_.push(event); }
    ThresholdBisection& search() { return bisection_; }
    void setStatus(const QString& text) { status_ = text; }
    void tell(const QString& message) { messages_.push_back(message); }
    const CalibrationClock& clock() const { return clock_; }

private:
    const CalibrationClock& clock_;
    EventQueue events_;
    ThresholdBisection bisection_;
    CalibrationLog log_;
    QString status_;
    std::deque<QString> messages_;
    Recorder recorder_;
    int step_ = 0;
    int runCount_ = 0;
    bool adjusting_ = false;
    bool connected_ = false;
    bool dataValid_ = false;
    bool ticking_ = false;
    bool testInProgress_ = false;
    bool snapshotHeld_ = false;
    bool writeBackDue_ = false;
    bool failed_ = false;
};

} // namespace corvane::cal
