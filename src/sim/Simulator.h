#pragma once
// A simulated instrument on a TCP port (Modbus TCP or RTU frames) or on a
// pseudo-terminal (RTU, as on a serial line), served from a thread of its
// own until stop(). Tests run it in-process; `corvane simulate` wraps it.

#include "FamilyModel.h"
#include "ModbusRequest.h"
#include "ModbusSlave.h"
#include "SimulatorConfig.h"
#include "UniqueFd.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace corvane::sim {

class Simulator {
public:
    Simulator(std::unique_ptr<FamilyModel> model, SimulatorConfig config);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Opens the port or pty and starts serving; throws std::runtime_error
    // with a readable reason when that fails.
    void start();
    // Stops serving, closes every connection and removes the pty link.
    void stop();

    // TCP: the address and port listened on ("127.0.0.1:40312").
    std::string endpoint() const;
    std::uint16_t port() const { return boundPort_; }
    // Pty: the device the link points to.
    const std::string& ptyDevice() const { return ptyDevice_; }
    // Requests taken off the line so far, answered or not.
    std::uint64_t requestCount() const { return requests_.load(std::memory_order_acquire); }
    // TCP connections accepted so far, hung up at once or not.
    std::uint64_t connectionCount() const { return connections_.load(std::memory_order_acquire); }
    // Write requests refused by the fault plan so far.
    std::uint64_t refusedWriteCount() const { return refusedWrites_.load(std::memory_order_acquire); }

    // Changes the faults played from the next request or connection on.
    void setFaults(const FaultPlan& faults);

    // Runs `f` on the instrument with its registers locked against the server thread.
    template <class F>
    auto inspect(F&& f) {
        const std::lock_guard lock(mutex_);
        return f(slave_);
    }

private:
    struct Session;

    void openTcp();
    void openPty();
    void run(std::stop_token stop);
    void serve(Session& session, std::stop_token stop);
    // What to do with one request: the reply bytes to send, if any; false
    // when the link is to be dropped.
    bool answer(Session& session, const ModbusRequest& request, std::vector<std::uint8_t>& out);

    void acceptClient();
    FaultPlan faults();

    const SimulatorConfig config_;
    std::mutex mutex_; // guards the instrument and the fault plan
    ModbusSlave slave_;
    FaultPlan faults_;

    UniqueFd listener_;
    UniqueFd wake_;
    UniqueFd ptyMaster_;
    UniqueFd ptySlaveHold_; // keeps the line open while no client has it
    std::string ptyDevice_;
    std::uint16_t boundPort_ = 0;
    std::string boundHost_;
    std::vector<std::unique_ptr<Session>> sessions_;
    std::chrono::steady_clock::time_point outageUntil_{};
    std::atomic<std::uint64_t> requests_{0};
    std::atomic<std::uint64_t> connections_{0};
    std::atomic<std::uint64_t> refusedWrites_{0};
    std::uint64_t replies_ = 0;
    std::uint64_t writes_ = 0;
    std::jthread thread_;
};

} // namespace corvane::sim
