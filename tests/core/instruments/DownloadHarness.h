#pragma once
// A simulated instrument, a Modbus master connected to it, and a fresh test
// database in a private home, for download tests end to end.

#include "TestEnvironment.h"
#include "comms/Crmb.h"
#include "exchange/RecordImporter.h"
#include "sim/Simulator.h"
#include "testdb/TestDatabase.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>

namespace corvane::test {

class DownloadHarness {
public:
    enum class Line { RtuOverTcp, ModbusTcp, Pty };

    DownloadHarness(std::unique_ptr<sim::FamilyModel> model, Line line,
                    sim::FaultPlan faults = {}, Crmb::Timing timing = quickTiming());
    ~DownloadHarness();

    // The master's pauses cut short, polling every 20 ms.
    static Crmb::Timing quickTiming();
    static std::unique_ptr<sim::FamilyModel> family(const std::string& name, int records,
                                                    std::optional<int> firmware = {});

    std::shared_ptr<Crmb> mb() const { return mb_; }
    sim::Simulator& simulator() { return *sim_; }
    TestDatabase& db() { return db_; }
    RecordImporter& importer() { return importer_; }
    TestEnvironment& env() { return env_; }
    int logRows() const;
    // Identifies the instrument, waiting for the link.
    int modelCode();

private:
    TestEnvironment env_;
    QTemporaryDir simDir_;
    std::unique_ptr<sim::Simulator> sim_;
    std::shared_ptr<Crmb> mb_;
    TestDatabase db_;
    RecordImporter importer_;
};

} // namespace corvane::test
