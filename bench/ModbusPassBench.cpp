// The Modbus master on loopback against libmodbus talking to the same fake
// slave: a full read pass over 1,000 registers, and the single round trips
// (writeNow, readBlock). Each runs twice: with the bench timing (no pauses,
// so that the master's own cost shows) and with the default timing, against
// libmodbus doing the same transactions with the protocol's pauses added.
//
// With the bench timing a call takes tens of microseconds, and on a shared
// machine the load changes more than that between two benchmarks run one
// after the other: the master and libmodbus take turns instead, in batches,
// and the best batch of each counts. The default timing's pauses dwarf the
// load; those run as ordinary benchmarks.

#include "comms/Crmb.h"

#include "FakeModbusSlave.h"

#include <benchmark/benchmark.h>
#include <modbus.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

using namespace corvane;
using corvane::test::FakeModbusSlave;
using namespace std::chrono_literals;

namespace {

constexpr std::uint16_t registers = 1000;
constexpr int readCount = 125;  // registers per read request
constexpr int blockCount = 125; // registers of the readBlock round trip
// Keeps the worker's own poll passes out of the measurements: every pass
// measured is one the benchmark asked for.
constexpr auto noPoll = std::chrono::hours(1);

Crmb::Timing benchTiming() {
    Crmb::Timing t;
    t.idlePause = 0ms;
    t.singleWritePause = 0ms;
    t.tcpSendPause = 0ms;
    t.tcpPollInterval = noPoll;
    return t;
}

Crmb::Timing defaultTiming() {
    Crmb::Timing t;
    t.tcpPollInterval = noPoll;
    return t;
}

enum class Pauses { Bench, Default };

// The pauses the protocol itself asks for, added to libmodbus's transactions
// for the comparison with the default timing (Modbus TCP only).
const Crmb::Timing protocol{};

struct Master {
    Master(FakeModbusSlave::Wire wire, Pauses pauses) : slave(wire) {
        for (std::uint16_t a = 0; a < registers; ++a)
            slave.setRegister(a, a);
        mb = std::make_shared<Crmb>(pauses == Pauses::Bench ? benchTiming() : defaultTiming());
        mb->openTcp("127.0.0.1", wire == FakeModbusSlave::Wire::Mbap ? 1 : 2, slave.port());
        while (!mb->isConnected())
            std::this_thread::sleep_for(1ms);
    }
    FakeModbusSlave slave;
    std::shared_ptr<Crmb> mb;
};

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One call of each measured operation, on a master or on libmodbus already
// connected. Each returns the seconds the call took, leaving out what it
// prepares (emptying the mirror before a pass).
double crmbPassCall(Crmb& mb) {
    mb.forget();
    const Clock::time_point start = Clock::now();
    mb.fetch({0, registers - 1}); // the range 0..999, read now
    benchmark::DoNotOptimize(mb.readRegister(registers - 1));
    return secondsSince(start);
}

double crmbWriteNowCall(Crmb& mb, std::uint16_t& value) {
    // The write and the read pass that confirms it; the polled range is
    // register 0 alone.
    value ^= 1;
    const Clock::time_point start = Clock::now();
    mb.writeNow(0, value, false);
    return secondsSince(start);
}

double crmbReadBlockCall(Crmb& mb) {
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(mb.readBlock(0, blockCount));
    return secondsSince(start);
}

void crmbPass(benchmark::State& state, FakeModbusSlave::Wire wire, Pauses pauses) {
    Master m(wire, pauses);
    for (auto _ : state)
        state.SetIterationTime(crmbPassCall(*m.mb));
}

void crmbWriteNow(benchmark::State& state, Pauses pauses) {
    Master m(FakeModbusSlave::Wire::Mbap, pauses);
    m.mb->forget();
    m.mb->fetch({0});
    std::uint16_t value = 1;
    for (auto _ : state)
        state.SetIterationTime(crmbWriteNowCall(*m.mb, value));
}

void crmbReadBlock(benchmark::State& state, Pauses pauses) {
    Master m(FakeModbusSlave::Wire::Mbap, pauses);
    for (auto _ : state)
        state.SetIterationTime(crmbReadBlockCall(*m.mb));
}

// libmodbus over Modbus TCP; `pause` after each request stands for the
// master's pause before it reads the reply.
class Libmodbus {
public:
    explicit Libmodbus(Pauses pauses)
        : slave_(FakeModbusSlave::Wire::Mbap), ctx_(modbus_new_tcp("127.0.0.1", slave_.port())),
          pause_(pauses == Pauses::Default ? protocol.tcpSendPause : 0ms) {
        for (std::uint16_t a = 0; a < registers; ++a)
            slave_.setRegister(a, a);
        modbus_set_slave(ctx_, Crmb::defaultSlaveAddress);
        if (modbus_connect(ctx_) != 0)
            throw std::runtime_error("libmodbus cannot connect");
    }
    ~Libmodbus() {
        modbus_close(ctx_);
        modbus_free(ctx_);
    }
    void read(int start, int count, std::uint16_t* into) {
        modbus_read_input_registers(ctx_, start, count, into);
        std::this_thread::sleep_for(pause_);
    }
    void write(int address, std::uint16_t value) {
        modbus_write_register(ctx_, address, value);
        std::this_thread::sleep_for(pause_);
    }

private:
    FakeModbusSlave slave_;
    modbus_t* ctx_;
    std::chrono::milliseconds pause_;
};

double libmodbusPassCall(Libmodbus& lib) {
    std::uint16_t values[registers];
    const Clock::time_point start = Clock::now();
    for (int at = 0; at < registers; at += readCount)
        lib.read(at, std::min(readCount, registers - at), values + at);
    benchmark::DoNotOptimize(values[registers - 1]);
    return secondsSince(start);
}

double libmodbusWriteReadCall(Libmodbus& lib, Pauses pauses, std::uint16_t& value) {
    std::uint16_t back = 0;
    value ^= 1;
    const Clock::time_point start = Clock::now();
    lib.write(0, value);
    if (pauses == Pauses::Default)
        std::this_thread::sleep_for(protocol.singleWritePause);
    lib.read(0, 1, &back);
    return secondsSince(start);
}

double libmodbusReadCall(Libmodbus& lib) {
    std::uint16_t values[blockCount];
    const Clock::time_point start = Clock::now();
    lib.read(0, blockCount, values);
    benchmark::DoNotOptimize(values[0]);
    return secondsSince(start);
}

void libmodbusPass(benchmark::State& state, Pauses pauses) {
    Libmodbus lib(pauses);
    for (auto _ : state)
        state.SetIterationTime(libmodbusPassCall(lib));
}

void libmodbusWriteRead(benchmark::State& state, Pauses pauses) {
    Libmodbus lib(pauses);
    std::uint16_t value = 1;
    for (auto _ : state)
        state.SetIterationTime(libmodbusWriteReadCall(lib, pauses, value));
}

void libmodbusRead(benchmark::State& state, Pauses pauses) {
    Libmodbus lib(pauses);
    for (auto _ : state)
        state.SetIterationTime(libmodbusReadCall(lib));
}

using W = FakeModbusSlave::Wire;
// With the default pauses an iteration takes up to a second and a half.
BENCHMARK_CAPTURE(crmbPass, ModbusTcp/default, W::Mbap, Pauses::Default)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(libmodbusPass, default, Pauses::Default)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(crmbWriteNow, default, Pauses::Default)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(libmodbusWriteRead, default, Pauses::Default)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(crmbReadBlock, default, Pauses::Default)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(libmodbusRead, default, Pauses::Default)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The master's call and libmodbus's take turns, `rounds` batches of `calls`
// each; returns the mean call of the best batch of each.
struct Turns {
    double measured = std::numeric_limits<double>::infinity();
    double reference = std::numeric_limits<double>::infinity();
};

Turns inTurns(const std::function<double()>& measured, const std::function<double()>& reference) {
    constexpr int rounds = 20;
    constexpr int calls = 100;
    const auto batch = [](const std::function<double()>& call) {
        double sum = 0;
        for (int i = 0; i < calls; ++i)
            sum += call();
        return sum / calls;
    };
    Turns best;
    for (int r = 0; r < rounds; ++r) {
        best.measured = std::min(best.measured, batch(measured));
        best.reference = std::min(best.reference, batch(reference));
    }
    return best;
}

struct TurnsResult {
    const char* what;
    Turns turns;
};

// The bench timing's comparisons, and the RTU pass with the default timing
// (RTU frames have no pause after a request, so it is as quick).
std::vector<TurnsResult> measureInTurns() {
    std::vector<TurnsResult> results;
    {
        Master rtu(W::RtuOverTcp, Pauses::Bench);
        Master rtuDefault(W::RtuOverTcp, Pauses::Default);
        Master tcp(W::Mbap, Pauses::Bench);
        Libmodbus lib(Pauses::Bench);
        const auto reference = [&] { return libmodbusPassCall(lib); };
        results.push_back({"pass over 1,000 registers, RTU over TCP, bench timing",
                           inTurns([&] { return crmbPassCall(*rtu.mb); }, reference)});
        results.push_back({"pass over 1,000 registers, Modbus TCP, bench timing",
                           inTurns([&] { return crmbPassCall(*tcp.mb); }, reference)});
        results.push_back({"pass over 1,000 registers, RTU over TCP, default timing",
                           inTurns([&] { return crmbPassCall(*rtuDefault.mb); }, reference)});
    }
    {
        Master m(W::Mbap, Pauses::Bench);
        m.mb->forget();
        m.mb->fetch({0});
        Libmodbus lib(Pauses::Bench);
        std::uint16_t value = 1;
        std::uint16_t libValue = 1;
        results.push_back({"writeNow (write + confirming read), bench timing",
                           inTurns([&] { return crmbWriteNowCall(*m.mb, value); },
                                   [&] { return libmodbusWriteReadCall(lib, Pauses::Bench, libValue); })});
        results.push_back({"readBlock of 125 registers, bench timing",
                           inTurns([&] { return crmbReadBlockCall(*m.mb); },
                                   [&] { return libmodbusReadCall(lib); })});
    }
    return results;
}

// Keeps each benchmark's time per iteration for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                seconds_[run.run_name.str()] = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
    double time(const std::string& name) const {
        for (const auto& [key, value] : seconds_)
            if (key.rfind(name, 0) == 0)
                return value;
        return 0.0;
    }

private:
    std::map<std::string, double> seconds_;
};

void printRatio(const char* what, double seconds, double reference) {
    if (seconds > 0 && reference > 0)
        std::printf("  %-60s %9.3f ms vs %9.3f ms: %.2f x\n", what, seconds * 1e3, reference * 1e3,
                    seconds / reference);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::vector<TurnsResult> turns = measureInTurns();
    struct Pair {
        const char* measured;
        const char* reference;
        const char* what;
    };
    const Pair pairs[] = {
        {"crmbPass/ModbusTcp/default", "libmodbusPass/default", "pass over 1,000 registers, Modbus TCP, default timing"},
        {"crmbWriteNow/default", "libmodbusWriteRead/default", "writeNow, Modbus TCP, default timing"},
        {"crmbReadBlock/default", "libmodbusRead/default", "readBlock of 125 registers, Modbus TCP, default timing"},
    };
    std::printf("\nRatios against libmodbus doing the same transactions (with the protocol's "
                "pauses where the timing is the default one); the first five in turns, the best "
                "batch of each:\n");
    for (const TurnsResult& t : turns)
        printRatio(t.what, t.turns.measured, t.turns.reference);
    for (const Pair& p : pairs)
        printRatio(p.what, reporter.time(p.measured), reporter.time(p.reference));
    benchmark::Shutdown();
    return 0;
}
