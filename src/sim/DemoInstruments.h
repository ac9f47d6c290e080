#pragma once
// The simulated instruments of the desktop program's demo mode: one of each
// family, served as Modbus TCP on loopback for as long as this object lives,
// so that a new user can try every window without hardware.

#include "comms/ModbusServerList.h"

#include <memory>
#include <vector>

namespace corvane::sim {

class Simulator;

class DemoInstruments {
public:
    // Starts the simulators; throws std::runtime_error when one cannot listen.
    DemoInstruments();
    ~DemoInstruments();
    DemoInstruments(const DemoInstruments&) = delete;
    DemoInstruments& operator=(const DemoInstruments&) = delete;

    // The entries the Connect dialog lists for them.
    const std::vector<ModbusServer>& servers() const { return servers_; }

private:
    std::vector<std::unique_ptr<Simulator>> simulators_;
    std::vector<ModbusServer> servers_;
};

} // namespace corvane::sim
