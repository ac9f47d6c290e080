#pragma once
// Shared by the simulator's tests: starting a simulator on a free port or a
// pty in a private folder, a raw byte client for what libmodbus cannot send
// (RTU over TCP, reads beyond 125 registers), and libmodbus contexts.

#include "sim/Simulator.h"
#include "sim/UniqueFd.h"

#include <QTemporaryDir>

#include <modbus.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvane::sim::test {

// A running simulator and the folder its pty link lives in.
struct RunningSimulator {
    QTemporaryDir dir;
    std::unique_ptr<Simulator> simulator;
    std::string link; // pty link, for Transport::Pty
};

// Starts `family` on 127.0.0.1 port 0 (TCP) or on a pty linked in a
// temporary folder; fails the test when it cannot start.
std::unique_ptr<RunningSimulator> startSimulator(const std::string& family, SimulatorConfig config,
                                                 const FamilyOptions& options = {});

struct ModbusDeleter {
    void operator()(modbus_t* ctx) const {
        modbus_close(ctx);
        modbus_free(ctx);
    }
};
using ModbusPtr = std::unique_ptr<modbus_t, ModbusDeleter>;

// A connected libmodbus client for the simulator (TCP or RTU on the pty)
// with a short response time-out, addressed to `unit`.
ModbusPtr libmodbusClient(const RunningSimulator& sim, int unit);

class RawClient {
public:
    static RawClient tcp(std::uint16_t port);
    static RawClient device(const std::string& path);

    bool send(const std::vector<std::uint8_t>& bytes) const;
    // Reads until `expected` bytes have come or `timeout` passed.
    std::vector<std::uint8_t> receive(std::size_t expected,
                                      std::chrono::milliseconds timeout = std::chrono::milliseconds(1000)) const;

private:
    explicit RawClient(UniqueFd fd) : fd_(std::move(fd)) {}
    UniqueFd fd_;
};

// PDU of a register read (function 4).
std::vector<std::uint8_t> readPdu(std::uint16_t start, std::uint16_t count);

} // namespace corvane::sim::test
