// One automatic KVT3 calibration against the simulator on a rig of test
// dust, over Modbus TCP with the protocol's real pauses, driven as the
// calibration window drives it: a tick every 100 ms. The procedure waits
// only inside a tick, for the master's hand-shakes (a flush of the settings
// written, a command's single write, a read pass); between ticks it waits
// for the instrument's tests. The bench prints the Modbus transactions and
// the time spent in the hand-shakes, for the whole calibration and for the
// threshold search alone, against the pauses the protocol asks for after
// each of those transactions: the rest is the cost of handing requests over
// to the master's worker.

#include "calibration/Kvt3Calibration.h"
#include "calibration/RigParameters.h"
#include "comms/Crmb.h"
#include "instruments/kvt3mb.h"
#include "sim/Kvt3Model.h"
#include "sim/Simulator.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace corvane;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto tickInterval = 100ms;
constexpr auto bound = 10min;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Share {
    Clock::duration inTicks{};
    std::uint64_t transactions = 0;
    int ticks = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());

    sim::FamilyOptions options;
    options.rigConcentration = 16;
    sim::Simulator simulator(std::make_unique<sim::Kvt3Model>(options), {});
    simulator.start();
    const Crmb::Timing protocol{};
    auto mb = std::make_shared<Crmb>(protocol);
    mb->openTcp(QStringLiteral("127.0.0.1"), 1, simulator.port());

    cal::RigParameters rig;
    rig.rig_param_volume_mult = -1;
    rig.meas_init_level = 10;
    rig.meas_qty_add = 160;
    rig.meas_final_level = 10;
    cal::Kvt3Calibration calibration(std::make_shared<kvt3mb>(mb), rig);
    const auto end = Clock::now() + bound;
    while (!calibration.dataValid() && Clock::now() < end) {
        calibration.tick();
        std::this_thread::sleep_for(tickInterval);
    }
    calibration.post(cal::Kvt3Calibration::Apply);
    calibration.post(cal::Kvt3Calibration::CalStart);

    Share all;
    Share search;
    const auto started = Clock::now();
    while (calibration.step() != cal::Kvt3Calibration::Completed && !calibration.failed() && Clock::now() < end) {
        const bool searching = calibration.adjusting();
        const std::uint64_t before = simulator.requestCount();
        const auto tickStart = Clock::now();
        calibration.tick();
        const auto inTick = Clock::now() - tickStart;
        const std::uint64_t transactions = simulator.requestCount() - before;
        for (Share* s : {&all, searching ? &search : nullptr}) {
            if (!s)
                continue;
            s->inTicks += inTick;
            s->transactions += transactions;
            ++s->ticks;
        }
        if (inTick < tickInterval)
            std::this_thread::sleep_for(tickInterval - inTick);
    }
    const auto total = Clock::now() - started;
    if (calibration.step() != cal::Kvt3Calibration::Completed) {
        std::printf("the calibration did not complete\n");
        return 1;
    }
    // Only the transactions made while a tick waited are counted: the
    // worker's own polls between ticks cost the procedure nothing.
    const double pause = seconds(protocol.tcpSendPause);
    for (const auto& [name, s] : {std::pair{"whole calibration", all}, std::pair{"threshold search", search}}) {
        const double waited = seconds(s.inTicks);
        const double pauses = double(s.transactions) * pause;
        std::printf("%s: %d ticks, %llu Modbus transactions, %.3f s waiting in hand-shakes; the %.0f ms pause "
                    "after each transaction makes %.3f s: %.2f x the pauses\n",
                    name, s.ticks, static_cast<unsigned long long>(s.transactions), waited, pause * 1e3, pauses,
                    pauses > 0 ? waited / pauses : 0.0);
    }
    std::printf("calibration completed in %.3f s (6 tests of the instrument included)\n", seconds(total));
    simulator.stop();
    return 0;
}
