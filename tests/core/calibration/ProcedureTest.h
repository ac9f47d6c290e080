#pragma once
// What the tests of the calibration procedures share: an instrument of the
// family simulated on a rig of test dust over loopback, the procedure on it
// with a clock the test moves, and the procedure driven as the calibration
// window's timer drives it but at full speed.

#include "DownloadHarness.h"

#include "calibration/CalibrationClock.h"
#include "calibration/CalibrationProcedure.h"
#include "calibration/RigParameters.h"
#include "sim/ModbusSlave.h"
#include "text/Str.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace corvane::cal::test {

using namespace std::chrono_literals;

inline QString text(Str id) { return builtinText(id); }

// The window's clock as a test runs it: a fixed date, moved on by the
// test, so that a procedure's waits end when the test says. The date is
// whole seconds, as the stamps on the instrument are, so that what a
// calibration stamps can be compared with it.
class TestClock final : public CalibrationClock {
public:
    QDateTime now() const override {
        return start_.addSecs(std::chrono::duration_cast<std::chrono::seconds>(elapsed_).count());
    }
    std::chrono::milliseconds steady() const override { return elapsed_; }
    void advance(std::chrono::milliseconds by) { elapsed_ += by; }

private:
    const QDateTime start_{QDate(2026, 3, 5), QTime(10, 30)};
    std::chrono::milliseconds elapsed_{0};
};

// The settings a calibration may touch, as the simulated instrument holds
// them, register by register.
using Settings = std::map<std::string, std::vector<std::uint16_t>>;

template <class Procedure, class Instrument>
class ProcedureTest : public ::testing::Test {
protected:
    // `keptUpToDate`: the writable fields left out of settings(): those the
    // window keeps up to date whatever runs (clock, access value, offset from
    // UTC) and the test number, which the instrument counts on by itself.
    ProcedureTest(std::unique_ptr<sim::FamilyModel> model, std::vector<std::string_view> keptUpToDate)
        : h(std::move(model), corvane::test::DownloadHarness::Line::ModbusTcp),
          unit(std::make_shared<Instrument>(h.mb())), cal(unit, rig, clock),
          keptUpToDate_(std::move(keptUpToDate)) {}

    // A rig with a volume output: 10 litres and 160 mg of dust, 16 mg/l.
    void prepareRig() {
        rig.rig_param_volume_mult = -1;
        rig.rig_param_volume_constant = 0;
        rig.meas_init_level = 10;
        rig.meas_qty_add = 160;
        rig.meas_final_level = 10;
        cal.post(Procedure::Apply);
    }

    // Ticks until `done`, the clock moving on by `tickPeriod` before each
    // tick as the window's timer period would.
    bool tickUntil(const std::function<bool()>& done, std::chrono::seconds bound = 20s) {
        for (const auto end = std::chrono::steady_clock::now() + bound; std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(2ms)) {
            clock.advance(tickPeriod);
            cal.tick();
            if (done())
                return true;
        }
        return false;
    }
    // Ticks `n` times, the clock standing still.
    void tickStill(int n) {
        for (int i = 0; i < n; ++i)
            cal.tick();
    }

    bool connect() {
        return tickUntil([&] { return cal.dataValid(); });
    }

    Settings settings() {
        return h.simulator().inspect([this](sim::ModbusSlave& s) {
            Settings out;
            for (const sim::RegisterField& f : s.bank().map()) {
                if (f.dir != sim::RegDir::RW
                    || std::find(keptUpToDate_.begin(), keptUpToDate_.end(), f.name) != keptUpToDate_.end())
                    continue;
                std::vector<std::uint16_t>& regs = out[std::string(f.name)];
                for (std::uint16_t i = 0; i < f.width(); ++i)
                    regs.push_back(s.bank().get(static_cast<std::uint16_t>(f.address + i)));
            }
            return out;
        });
    }

    std::int64_t simNumber(const char* name, int index = 0) {
        return h.simulator().inspect([&](sim::ModbusSlave& s) { return s.bank().number(name, index); });
    }
    void setSimNumber(const char* name, std::int64_t value) {
        h.simulator().inspect([&](sim::ModbusSlave& s) { return s.bank().setNumber(name, value), 0; });
    }

    QStringList labels() const {
        QStringList l;
        for (const auto& row : cal.log().rows())
            l.push_back(row.label);
        return l;
    }

    QStringList messages() {
        QStringList m;
        while (auto message = cal.takeMessage())
            m.push_back(*message);
        return m;
    }

    // `stopEvent` where a procedure runs: it is aborted with its message,
    // everything it changed is written back exactly (`before`), nothing is
    // left queued, and later ticks change nothing more.
    void expectStopRestores(int stopEvent, const Settings& before) {
        cal.post(stopEvent);
        ASSERT_TRUE(tickUntil([&] { return cal.step() == int(Procedure::Idle); }));
        EXPECT_FALSE(cal.adjusting());
        EXPECT_FALSE(cal.changesHeld());
        EXPECT_FALSE(cal.failed());
        EXPECT_EQ(cal.pendingEvents(), 0u);
        EXPECT_EQ(settings(), before);
        EXPECT_EQ(labels().constLast(), text(Str::CalibrationAborted));
        EXPECT_EQ(messages(), QStringList{text(Str::CalibrationStopped)});
        tickStill(20);
        EXPECT_EQ(settings(), before) << "ticks after the stop change nothing more";
    }

    // CAL START on the rig as it comes (M = C = 0: no volume, so no
    // targets) is refused with its message before anything is written, and
    // no test is started: the counter's state stays `idleState`.
    void expectARigOfZerosRefused(std::int64_t idleState) {
        const Settings before = settings();
        cal.post(Procedure::Apply);
        cal.post(Procedure::CalStart);
        ASSERT_TRUE(tickUntil([&] { return cal.pendingEvents() == 0; }));
        tickStill(20);
        EXPECT_EQ(messages(), QStringList{text(Str::RigWithoutVolume)});
        EXPECT_TRUE(cal.failed());
        EXPECT_EQ(cal.step(), int(Procedure::Idle));
        EXPECT_FALSE(cal.changesHeld());
        EXPECT_TRUE(labels().isEmpty());
        EXPECT_EQ(settings(), before);
        EXPECT_EQ(simNumber("state"), idleState) << "no test was started";
    }

    corvane::test::DownloadHarness h;
    std::shared_ptr<Instrument> unit;
    RigParameters rig;
    TestClock clock;
    Procedure cal;
    std::chrono::milliseconds tickPeriod{100};

private:
    std::vector<std::string_view> keptUpToDate_;
};

} // namespace corvane::cal::test
