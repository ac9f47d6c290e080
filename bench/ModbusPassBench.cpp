// A full read pass of the Modbus master over 1,000 registers on loopback,
// RTU frames over TCP (the transport of Ethernet-to-serial adaptors) and
// Modbus TCP, against the same 1,000 registers read with libmodbus over
// Modbus TCP in requests of 125, all from the same fake slave.

#include "comms/Crmb.h"

#include "FakeModbusSlave.h"

#include <benchmark/benchmark.h>
#include <modbus.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace corvane;
using corvane::test::FakeModbusSlave;
using namespace std::chrono_literals;

namespace {

constexpr std::uint16_t registers = 1000;

// No poll interval and 1 ms pauses (instead of the protocol's 10 ms) for the
// worker and the waiting caller: the pass itself is measured, with the cost of
// the hand-over between the caller and the worker, but without spinning
// threads that would steal the processor from the slave.
Crmb::Timing benchTiming() {
    Crmb::Timing t;
    t.idlePause = 0ms;
    t.tcpSendPause = 0ms;
    t.tcpPollInterval = 0ms;
    return t;
}

void crmbPass(benchmark::State& state, FakeModbusSlave::Wire wire, int kind) {
    FakeModbusSlave slave(wire);
    for (std::uint16_t a = 0; a < registers; ++a)
        slave.setRegister(a, a);
    const auto master = std::make_shared<Crmb>(benchTiming());
    master->openTcp("127.0.0.1", kind, slave.port());
    while (!master->isConnected())
        std::this_thread::sleep_for(1ms);
    for (auto _ : state) {
        master->forget();
        // The last register of the range is valid once the whole pass is done.
        benchmark::DoNotOptimize(master->readRegister(registers - 1));
    }
}

void libmodbusPass(benchmark::State& state) {
    FakeModbusSlave slave(FakeModbusSlave::Wire::Mbap);
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", slave.port());
    modbus_set_slave(ctx, 204);
    if (modbus_connect(ctx) != 0) {
        state.SkipWithError("libmodbus cannot connect");
        modbus_free(ctx);
        return;
    }
    std::uint16_t values[registers];
    for (auto _ : state) {
        for (int start = 0; start < registers; start += 125)
            modbus_read_input_registers(ctx, start, std::min(125, registers - start), values + start);
        benchmark::DoNotOptimize(values[registers - 1]);
    }
    modbus_close(ctx);
    modbus_free(ctx);
}

BENCHMARK_CAPTURE(crmbPass, RtuOverTcp, FakeModbusSlave::Wire::RtuOverTcp, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(crmbPass, ModbusTcp, FakeModbusSlave::Wire::Mbap, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(libmodbusPass)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per pass for the ratio printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    double time(const std::string& name) const {
        const auto it = seconds_.find(name);
        return it == seconds_.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> seconds_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double reference = reporter.time("libmodbusPass");
    for (const char* name : {"crmbPass/RtuOverTcp", "crmbPass/ModbusTcp"}) {
        const double t = reporter.time(name);
        if (reference > 0 && t > 0)
            std::printf("%s: %.2f x the libmodbus pass over Modbus TCP\n", name, t / reference);
    }
    benchmark::Shutdown();
    return 0;
}
