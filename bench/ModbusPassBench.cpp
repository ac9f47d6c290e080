// The Modbus master on loopback against libmodbus talking to the same fake
// slave: a full read pass over 1,000 registers, and the single round trips
// (writeNow, readBlock). Each runs twice: with the bench timing (no pauses,
// so that the master's own cost shows) and with the default timing, against
// libmodbus doing the same transactions with the protocol's pauses added.

#include "comms/Crmb.h"

#include "FakeModbusSlave.h"

#include <benchmark/benchmark.h>
#include <modbus.h>

#include <cstdio>
#include <map>
#include <memory>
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

void crmbPass(benchmark::State& state, FakeModbusSlave::Wire wire, Pauses pauses) {
    Master m(wire, pauses);
    for (auto _ : state) {
        state.PauseTiming(); // emptying the mirror is not part of the pass
        m.mb->forget();
        state.ResumeTiming();
        m.mb->fetch({0, registers - 1}); // the range 0..999, read now
        benchmark::DoNotOptimize(m.mb->readRegister(registers - 1));
    }
}

void crmbWriteNow(benchmark::State& state, Pauses pauses) {
    Master m(FakeModbusSlave::Wire::Mbap, pauses);
    m.mb->forget();
    m.mb->fetch({0}); // the polled range is register 0 alone
    std::uint16_t value = 1;
    for (auto _ : state) {
        // The write and the read pass that confirms it.
        m.mb->writeNow(0, value, false);
        value ^= 1;
    }
}

void crmbReadBlock(benchmark::State& state, Pauses pauses) {
    Master m(FakeModbusSlave::Wire::Mbap, pauses);
    for (auto _ : state)
        benchmark::DoNotOptimize(m.mb->readBlock(0, blockCount));
}

// libmodbus over Modbus TCP; `pause` after each request stands for the
// master's pause before it reads the reply.
class Libmodbus {
public:
    explicit Libmodbus(benchmark::State& state, Pauses pauses)
        : slave_(FakeModbusSlave::Wire::Mbap), ctx_(modbus_new_tcp("127.0.0.1", slave_.port())),
          pause_(pauses == Pauses::Default ? protocol.tcpSendPause : 0ms) {
        for (std::uint16_t a = 0; a < registers; ++a)
            slave_.setRegister(a, a);
        modbus_set_slave(ctx_, Crmb::defaultSlaveAddress);
        if (modbus_connect(ctx_) != 0)
            state.SkipWithError("libmodbus cannot connect");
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

void libmodbusPass(benchmark::State& state, Pauses pauses) {
    Libmodbus lib(state, pauses);
    std::uint16_t values[registers];
    for (auto _ : state) {
        for (int start = 0; start < registers; start += readCount)
            lib.read(start, std::min(readCount, registers - start), values + start);
        benchmark::DoNotOptimize(values[registers - 1]);
    }
}

void libmodbusWriteRead(benchmark::State& state, Pauses pauses) {
    Libmodbus lib(state, pauses);
    std::uint16_t value = 1;
    std::uint16_t back = 0;
    for (auto _ : state) {
        lib.write(0, value);
        if (pauses == Pauses::Default)
            std::this_thread::sleep_for(protocol.singleWritePause);
        lib.read(0, 1, &back);
        value ^= 1;
    }
}

void libmodbusRead(benchmark::State& state, Pauses pauses) {
    Libmodbus lib(state, pauses);
    std::uint16_t values[blockCount];
    for (auto _ : state) {
        lib.read(0, blockCount, values);
        benchmark::DoNotOptimize(values[0]);
    }
}

using W = FakeModbusSlave::Wire;
BENCHMARK_CAPTURE(crmbPass, RtuOverTcp/bench, W::RtuOverTcp, Pauses::Bench)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(crmbPass, ModbusTcp/bench, W::Mbap, Pauses::Bench)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(libmodbusPass, bench, Pauses::Bench)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(crmbWriteNow, bench, Pauses::Bench)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(libmodbusWriteRead, bench, Pauses::Bench)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(crmbReadBlock, bench, Pauses::Bench)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(libmodbusRead, bench, Pauses::Bench)->UseRealTime()->Unit(benchmark::kMicrosecond);
// With the default pauses an iteration takes up to a second and a half.
BENCHMARK_CAPTURE(crmbPass, RtuOverTcp/default, W::RtuOverTcp, Pauses::Default)->UseRealTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(crmbPass, ModbusTcp/default, W::Mbap, Pauses::Default)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(libmodbusPass, default, Pauses::Default)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(crmbWriteNow, default, Pauses::Default)->UseRealTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(libmodbusWriteRead, default, Pauses::Default)->UseRealTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(crmbReadBlock, default, Pauses::Default)->UseRealTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(libmodbusRead, default, Pauses::Default)->UseRealTime()->Iterations(5)->Unit(benchmark::kMillisecond);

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

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    struct Pair {
        const char* measured;
        const char* reference;
        const char* what;
    };
    const Pair pairs[] = {
        {"crmbPass/RtuOverTcp/bench", "libmodbusPass/bench", "pass over 1,000 registers, RTU over TCP, bench timing"},
        {"crmbPass/ModbusTcp/bench", "libmodbusPass/bench", "pass over 1,000 registers, Modbus TCP, bench timing"},
        {"crmbWriteNow/bench", "libmodbusWriteRead/bench", "writeNow (write + confirming read), bench timing"},
        {"crmbReadBlock/bench", "libmodbusRead/bench", "readBlock of 125 registers, bench timing"},
        {"crmbPass/RtuOverTcp/default", "libmodbusPass/bench", "pass over 1,000 registers, RTU over TCP, default timing"},
        {"crmbPass/ModbusTcp/default", "libmodbusPass/default", "pass over 1,000 registers, Modbus TCP, default timing"},
        {"crmbWriteNow/default", "libmodbusWriteRead/default", "writeNow, Modbus TCP, default timing"},
        {"crmbReadBlock/default", "libmodbusRead/default", "readBlock of 125 registers, Modbus TCP, default timing"},
    };
    std::printf("\nRatios against libmodbus doing the same transactions (with the protocol's "
                "pauses where the timing is the default one):\n");
    for (const Pair& p : pairs) {
        const double t = reporter.time(p.measured);
        const double reference = reporter.time(p.reference);
        if (t > 0 && reference > 0)
            std::printf("  %-60s %9.3f ms vs %9.3f ms: %.2f x\n", p.what, t * 1e3, reference * 1e3,
                        t / reference);
    }
    benchmark::Shutdown();
    return 0;
}
