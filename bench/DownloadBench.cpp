// Downloading a KVT3 log of 1,000 records from the simulator through RTU
// frames over TCP on loopback, into a test database, against what the same
// page transfers need at least on a 460,800-baud serial line (the KVT3's own
// USB interface): request and reply frames, ten bits a byte.

#include "comms/Crmb.h"
#include "exchange/RecordImporter.h"
#include "instruments/LogDownload.h"
#include "instruments/kvt3mb.h"
#include "sim/Simulator.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabase.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace corvane;
using namespace std::chrono_literals;

namespace {

constexpr int records = 1000;
constexpr int recordsPerPage = 12;
// A page read: 8 request bytes; the reply has address, function, byte
// count, 4,096 data bytes and the CRC.
constexpr double bytesPerPage = 8 + 3 + 4096 + 2;
constexpr double bitsPerByte = 10;
constexpr double lineBaud = 460800;

double wireSeconds() {
    // The page holding the end-of-log record is read too.
    const int pages = records / recordsPerPage + 1;
    return pages * bytesPerPage * bitsPerByte / lineBaud;
}

Crmb::Timing benchTiming() {
    Crmb::Timing t;
    t.idlePause = 0ms;
    t.singleWritePause = 0ms;
    t.tcpSendPause = 0ms;
    t.tcpPollInterval = 20ms;
    return t;
}

double measured = 0;

void kvt3Download(benchmark::State& state) {
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    const QString dbPath = dir.filePath(QStringLiteral("db5.sqlite"));
    createTestDatabase(dbPath);
    TestDatabase db;
    db.open(dbPath);
    RecordImporter importer(db);

    sim::FamilyOptions options;
    options.records = records;
    sim::SimulatorConfig config;
    config.rtu = true;
    sim::Simulator simulator(sim::FamilyModel::create("kvt3", options), config);
    simulator.start();
    const auto mb = std::make_shared<Crmb>(benchTiming());
    mb->openTcp(QStringLiteral("127.0.0.1"), 3, simulator.port());
    while (mb->identify().modelCode == 0)
        std::this_thread::sleep_for(1ms);
    kvt3mb instrument(mb);
    instrument.sync(Instrument::Read);
    LogDownload download(instrument, importer);

    for (auto _ : state) {
        download.start(false);
        while (download.running())
            download.tick();
        if (download.recordCount() != records)
            state.SkipWithError("not every record came");
    }
    simulator.stop();
}

BENCHMARK(kvt3Download)->Unit(benchmark::kMillisecond)->UseRealTime();

class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                measured = run.real_accumulated_time / static_cast<double>(run.iterations);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double limit = wireSeconds();
    if (measured > 0)
        std::printf("KVT3 log of %d records: %.3f s through RTU over TCP on loopback; the same pages "
                    "need at least %.3f s on a 460,800-baud line: %.2f x the line's limit\n",
                    records, measured, limit, measured / limit);
    benchmark::Shutdown();
    return 0;
}
