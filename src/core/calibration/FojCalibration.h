#pragma once
// The calibration of an FOJ2 portable counter's sixteen thresholds against
// the test dust on the rig, driven by the calibration window's 100 ms tick.
// It does not search thresholds on a recounted sample: it runs sets of
// tests of one kind (spot, line or user mode), averages their counts, turns
// them into the particle sizes the current thresholds stand for, and moves
// each threshold to where the straight line through its neighbouring
// (size, threshold) points reaches the wanted size:
//
//   Calibration Start: one spot test (spot thresholds adjusted), one line
//   test (line thresholds adjusted), three line tests averaged (line
//   thresholds again), one user-mode test (the user-mode thresholds), then
//   completed. "Repeat Step" runs the user-mode test and its adjustment
//   again, as often as wanted.
//
// A test of a set is finished when the counter's state returns to ready.
// The rig's concentration must be a finite number above 0 before
// Calibration Start writes anything, and every size deduced from a set's
// counts must be one before its thresholds are moved; otherwise the
// calibration stops with a message and the thresholds it changed are
// written back. A threshold that interpolates to no finite number is not
// written and is logged; the others are held to 0 … 65535. Settings writes
// are confirmed before the next test starts. Stop, Calibration Stop or a
// Calibration Start over a running calibration writes back the thresholds
// as the counter held them before it began.
//
// The window opens the settings dialogs; the procedure drives the counter
// through the Kvt2mb it is given, on the line it was opened on or on the
// serial line the window's Connect names. Only an FOJ2 is read and
// calibrated: on first contact on a line the procedure asks what answers.

#include "calibration/CalibrationProcedure.h"
#include "calibration/FojCalibrationDocument.h"
#include "calibration/FojRunSet.h"
#include "calibration/FojSnapshot.h"
#include "calibration/Kvt2ResultLines.h"
#include "instruments/Kvt2mb.h"

#include <chrono>
#include <memory>

namespace corvane::cal {

class FojCalibration final : public CalibrationProcedure {
public:
    // The events of the window's controls.
    enum Event : int {
        Stop = 1,      // "Stop": stops the counter's test and the calibration
        Flush = 2,
        UserStart = 3,
        DiagStart = 4,
        Line = 5,
        Spot = 6,
        Reboot = 7,
        CalStart = 8,  // "Calibration Start"
        CalStop = 9,   // "Calibration Stop"
        RepeatStep = 10,
        Apply = 11,    // the rig fields were entered
    };
    enum Step : int {
        Idle = 0,
        SpotSet = 1,
        LineSet = 2,
        AveragedLineSet = 3,
        UserSet = 4,
        Completed = 5,
    };
    // What a call of the procedure is asked to do, or what a poll of the
    // running set answers.
    enum Code : int { Poll = 0, Start = 1, Halt = 2, SetFinished = 3, Repeat = 8 };
    // Commands of the buttons beside the tests' own (FojRunMode::Command).
    enum Command : int { StopTest = 1, FlushLine = 2, Restart = 10 };
    static constexpr unsigned readyState = 0;
    static constexpr int averagedRuns = 3;
    // The counters' serial line (with the line settings of Kvt2mb::openSerial).
    static constexpr unsigned serialBaud = 115200;

    FojCalibration(std::shared_ptr<Kvt2mb> counter, RigParameters& rig,
                   const CalibrationClock& clock = CalibrationClock::system());

    const kvt2& counter() const { return *k_; }

    // The window's Connect: the counter is looked for on the serial line
    // `port` from now on. A running calibration stops first and writes back
    // what it changed while the old line still answers; what it could not
    // write back is told, never written to what answers on the new line.
    // PortError when the line cannot be opened: no line is open until a
    // Connect succeeds. While nothing answers on the line, the unit address
    // asked alternates between 204 and 4 every `quietBound` (early FOJ2s
    // answer only at 4), and the first change is told.
    void openSerial(const QString& port);
    static constexpr std::chrono::milliseconds quietBound{3000};
    // The document the window saves: the no-noise thresholds the user
    // entered (the spot one starts the first threshold), the counter's
    // settings as last read, and the serial number and date of a completed
    // calibration.
    FojCalibrationDocument& document() { return document_; }
    const FojCalibrationDocument& document() const { return document_; }
    const FojRunSet& runSet() const { return runSet_; }
    // The result lines of the last completed test (code, climate).
    const QString& codeLine() const { return resultLines_.code(); }
    const QString& climateLine() const { return resultLines_.climate(); }

    // The thresholds Calibration Start writes: fixed ones, the first from
    // the spot no-noise threshold when that is a finite number.
    static std::array<unsigned, 16> initialThresholds(double spotNoNoise);
    // The counter's thresholds `mode` adjusts, in its channel order.
    std::array<unsigned, FojRunMode::channels> thresholds(FojRunMode::Mode mode) const;

protected:
    bool linkUp() override;
    bool attach() override;
    void act(int event) override;
    void progress(int event) override;
    void housekeeping() override;
    void takeSnapshot() override;
    void writeSnapshot() override;

private:
    void procedure(int code);
    void start();
    void halt();
    void startSet(FojRunMode::Mode mode, int runs);
    void startTest();
    int poll();
    // The set's last test is in: the thresholds are moved. False when the
    // deduced sizes were refused and the calibration stopped.
    bool adjust();
    void complete();
    void setThreshold(int index, unsigned value);

    std::shared_ptr<Kvt2mb> k_;
    RigParameters& rig_;
    FojCalibrationDocument document_;
    FojSnapshot snapshot_;
    FojRunSet runSet_;
    unsigned lastState_ = readyState;
    // What answered on this line when it was no FOJ2, told once.
    int refusedModel_ = 0;
    // The line the window's Connect opened, while nothing has answered on
    // it yet, and since when the unit address asked has had no answer: in
    // the computer's time, which a line's silence takes whatever the
    // procedure's clock says.
    QString quietLine_;
    std::chrono::steady_clock::time_point quietSince_;
    bool quietTold_ = false;
    Kvt2ResultLines resultLines_;
};

} // namespace corvane::cal
