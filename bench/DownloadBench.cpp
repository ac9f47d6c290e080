// Log downloads from the simulator on loopback into a test database.
//
// A KVT3 log of 1,000 records, over Modbus TCP and over RTU frames over TCP,
// against what the same page transfers need at least on a 460,800-baud
// serial line (the KVT3's own USB interface): request and reply frames, ten
// bits a byte. With the default timing the difference is the protocol's
// pauses; the bench timing shows the master's own cost.
//
// A KVT2 log, one test per command, with the default timing: the time per
// test and how much of it the protocol's pauses explain.

#include "comms/Crmb.h"
#include "exchange/RecordImporter.h"
#include "instruments/Kvt2mb.h"
#include "instruments/LogDownload.h"
#include "instruments/kvt3mb.h"
#include "sim/Simulator.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabase.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

using namespace corvane;
using namespace std::chrono_literals;

namespace {

constexpr int kvt3Records = 1000;
constexpr int kvt2Records = 20;
constexpr int recordsPerPage = 12;
// A page read: 8 request bytes; the reply has address, function, byte
// count, 4,096 data bytes and the CRC.
constexpr double bytesPerPage = 8 + 3 + 4096 + 2;
constexpr double bitsPerByte = 10;
constexpr double lineBaud = 460800;

double wireSeconds() {
    // The page holding the end-of-log record is read too.
    const int pages = kvt3Records / recordsPerPage + 1;
    return pages * bytesPerPage * bitsPerByte / lineBaud;
}

enum class Line { ModbusTcp, RtuOverTcp };
enum class Pauses { Bench, Default };

Crmb::Timing timingOf(Pauses pauses) {
    Crmb::Timing t;
    if (pauses == Pauses::Bench) {
        t.idlePause = 0ms;
        t.singleWritePause = 0ms;
        t.tcpSendPause = 0ms;
        t.tcpPollInterval = 20ms;
    }
    return t;
}

// What a run leaves for the summary, by benchmark name.
struct Result {
    double seconds = 0;   // per download
    double requests = 0;  // transactions per download
};
std::map<std::string, Result> results;

// A simulator of `family` and a master connected to it, identified.
class Rig {
public:
    Rig(const std::string& family, int records, Line line, Pauses pauses) {
        qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data")).toLocal8Bit());
        const QString dbPath = dir_.filePath(QStringLiteral("db5.sqlite"));
        createTestDatabase(dbPath);
        db_.open(dbPath);
        sim::FamilyOptions options;
        options.records = records;
        sim::SimulatorConfig config;
        config.rtu = line == Line::RtuOverTcp;
        simulator_ = std::make_unique<sim::Simulator>(sim::FamilyModel::create(family, options), config);
        simulator_->start();
        mb_ = std::make_shared<Crmb>(timingOf(pauses));
        mb_->openTcp(QStringLiteral("127.0.0.1"), line == Line::ModbusTcp ? 1 : 3, simulator_->port());
        while (mb_->identify().modelCode == 0)
            std::this_thread::sleep_for(1ms);
    }
    ~Rig() {
        mb_.reset();
        simulator_->stop();
    }

    // Downloads the whole log once per iteration and keeps the means.
    void measure(benchmark::State& state, LogDownload& download, int records, const char* name) {
        const std::uint64_t requestsBefore = simulator_->requestCount();
        std::int64_t runs = 0;
        for (auto _ : state) {
            download.start(false);
            while (download.running())
                download.tick();
            if (download.recordCount() != records)
                state.SkipWithError("not every record came");
            ++runs;
        }
        Result& r = results[name];
        r.requests = static_cast<double>(simulator_->requestCount() - requestsBefore) / static_cast<double>(runs);
    }

    std::shared_ptr<Crmb> master() const { return mb_; }
    RecordImporter& importer() { return importer_; }

private:
    QTemporaryDir dir_;
    TestDatabase db_;
    RecordImporter importer_{db_};
    std::unique_ptr<sim::Simulator> simulator_;
    std::shared_ptr<Crmb> mb_;
};

void kvt3Download(benchmark::State& state, Line line, Pauses pauses, const char* name) {
    Rig rig("kvt3", kvt3Records, line, pauses);
    kvt3mb instrument(rig.master());
    instrument.sync(Instrument::Read);
    LogDownload download(instrument, rig.importer());
    rig.measure(state, download, kvt3Records, name);
}

void kvt2Download(benchmark::State& state, Line line, const char* name) {
    Rig rig("kvt2", kvt2Records, line, Pauses::Default);
    Kvt2mb instrument(rig.master(), Kvt2mb::configuredWriteCode());
    LogDownload download(instrument, rig.importer());
    rig.measure(state, download, kvt2Records, name);
}

BENCHMARK_CAPTURE(kvt3Download, RtuOverTcp/bench, Line::RtuOverTcp, Pauses::Bench,
                  "kvt3Download/RtuOverTcp/bench")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(kvt3Download, RtuOverTcp/default, Line::RtuOverTcp, Pauses::Default,
                  "kvt3Download/RtuOverTcp/default")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(kvt3Download, ModbusTcp/default, Line::ModbusTcp, Pauses::Default,
                  "kvt3Download/ModbusTcp/default")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(kvt2Download, ModbusTcp/default, Line::ModbusTcp, "kvt2Download/ModbusTcp/default")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(kvt2Download, RtuOverTcp/default, Line::RtuOverTcp, "kvt2Download/RtuOverTcp/default")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The run's name carries suffixes ("/iterations:1/real_time") that the
// benchmark's own name lacks.
Result& resultOf(const std::string& runName) {
    for (auto& [name, result] : results)
        if (runName.rfind(name, 0) == 0)
            return result;
    return results[runName];
}

class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                resultOf(run.run_name.str()).seconds =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double limit = wireSeconds();
    const Crmb::Timing protocol{};
    const double tcpPause = std::chrono::duration<double>(protocol.tcpSendPause).count();
    const double writePause = std::chrono::duration<double>(protocol.singleWritePause).count();
    std::printf("\n");
    for (const auto& [name, r] : results) {
        if (r.seconds <= 0)
            continue;
        const bool modbusTcp = name.find("ModbusTcp") != std::string::npos;
        const bool defaults = name.find("default") != std::string::npos;
        const double pauses = defaults && modbusTcp ? r.requests * tcpPause : 0.0;
        if (name.rfind("kvt3Download", 0) == 0) {
            std::printf("%s: KVT3 log of %d records in %.3f s, %.0f transactions (%.3f s of them "
                        "pauses after Modbus TCP requests); a 460,800-baud line needs at least "
                        "%.3f s: %.2f x the line's limit\n",
                        name.c_str(), kvt3Records, r.seconds, r.requests, pauses, limit, r.seconds / limit);
        } else {
            const double perTest = r.seconds / kvt2Records;
            const double requestsPerTest = r.requests / kvt2Records;
            // Each test: one command, a single write with its pause, in
            // which the unit puts the next test into its result registers.
            const double protocolPerTest = requestsPerTest * (modbusTcp ? tcpPause : 0.0) + writePause;
            std::printf("%s: %.3f s per KVT2 test, %.1f transactions per test; the protocol's pauses "
                        "(%.0f ms after each Modbus TCP request, %.0f ms after the command's write) "
                        "make %.3f s of it, the rest %.3f s: %.2f x the pauses\n",
                        name.c_str(), perTest, requestsPerTest, modbusTcp ? tcpPause * 1e3 : 0.0,
                        writePause * 1e3, protocolPerTest, perTest - protocolPerTest,
                        perTest / protocolPerTest);
        }
    }
    benchmark::Shutdown();
    return 0;
}
