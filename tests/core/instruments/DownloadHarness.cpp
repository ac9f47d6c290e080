/*
 * Runs an instrument simulator and a Modbus client against it, with a fresh test database and
 * importer, so download tests can drive a whole transfer. The constructor starts the simulator,
 * opens the client on the chosen line, then creates and opens the database; the destructor drops
 * the client before it stops the simulator. quickTiming shortens the client's pauses and timeouts
 * for tests, and modelCode polls identify until the instrument answers.
 */
#include "DownloadHarness.h"

#include "testdb/DatabaseTemplate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace corvane::test {

Crmb::Timing DownloadHarness::quickTiming() {
    Crmb::Timing t;
    t.idlePause = std::chrono::milliseconds(5);
    t.singleWritePause = std::chrono::milliseconds(1);
    t.failurePause = std::chrono::milliseconds(20);
    t.reopenInterval = std::chrono::milliseconds(50);
    // 200000 µs, that is 200 ms.
    t.tcpReplyTimeout = std::chrono::microseconds(200000);
    t.tcpSendPause = std::chrono::milliseconds(0);
    t.tcpPollInterval = std::chrono::milliseconds(20);
    return t;
}

std::unique_ptr<sim::FamilyModel> DownloadHarness::family(const std::string& name, int records,
                                                          std::optional<int> firmware) {
    sim::FamilyOptions options;
    options.records = records;
    options.seed = 7;
    options.firmware = firmware;
    return sim::FamilyModel::create(name, options);
}

DownloadHarness::DownloadHarness(std::unique_ptr<sim::FamilyModel> model, Line line,
                                 sim::FaultPlan faults, Crmb::Timing timing)
    : mb_(std::make_shared<Crmb>(timing)), importer_(db_) {
    sim::SimulatorConfig config;
    config.faults = faults;
    // Every line except Modbus TCP uses RTU framing.
    config.rtu = line != Line::ModbusTcp;
    if (line == Line::Pty) {
        config.transport = sim::SimulatorConfig::Transport::Pty;
        config.ptyLink = simDir_.filePath(QStringLiteral("instrument")).toStdString();
    }
    sim_ = std::make_unique<sim::Simulator>(std::move(model), config);
    // The client is opened only after start, on the pty link or on the port the simulator reports.
    sim_->start();
    if (line == Line::Pty)
        mb_->openSerial(QString::fromStdString(config.ptyLink), 115200, 2, 20, 300, 20);
    else
        mb_->openTcp(QStringLiteral("127.0.0.1"), line == Line::ModbusTcp ? 1 : 3, sim_->port());

    const QString dbPath = env_.path(QStringLiteral("db5.sqlite"));
    createTestDatabase(dbPath);
    db_.open(dbPath);
}

DownloadHarness::~DownloadHarness() {
    // The client goes first, while the simulator still runs.
    mb_.reset();
    sim_->stop();
}

int DownloadHarness::logRows() const {
    return db_.scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt();
}

int DownloadHarness::modelCode() {
    // Retries every 10 ms for up to 10 seconds; 0 means no nonzero model code arrived in that
    // time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (const int code = mb_->identify().modelCode; code != 0)
            return code;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

} // namespace corvane::test
