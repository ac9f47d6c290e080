#include "sim/DemoInstruments.h"

#include "sim/FamilyModel.h"
#include "sim/Simulator.h"

#include <QString>

#include <string_view>

namespace corvane::sim {

namespace {
struct Demo {
    std::string_view family;
    const char* name;
};
// One instrument of each family, each with a few tests in its log.
constexpr Demo demos[] = {{"kvt3", "Demo KVT3"}, {"hwu", "Demo WQN"}, {"kvt2", "Demo KVT2"}};
constexpr int demoRecords = 5;
} // namespace

DemoInstruments::DemoInstruments() {
    for (const Demo& d : demos) {
        FamilyOptions options;
        options.records = demoRecords;
        SimulatorConfig config; // Modbus TCP on an ephemeral loopback port
        auto simulator = std::make_unique<Simulator>(FamilyModel::create(d.family, options), config);
        simulator->start();
        ModbusServer server;
        server.name = QString::fromLatin1(d.name);
        server.address = QStringLiteral("127.0.0.1");
        server.kind = ModbusServer::ModbusTcp;
        server.port = simulator->port();
        servers_.push_back(std::move(server));
        simulators_.push_back(std::move(simulator));
    }
}

DemoInstruments::~DemoInstruments() {
    for (auto& s : simulators_)
        s->stop();
}

} // namespace corvane::sim
