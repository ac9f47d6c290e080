#pragma once
// How a Simulator is reached and which faults it plays.

#include <chrono>
#include <cstdint>
#include <string>

namespace corvane::sim {

// Each fault is off at 0 (or false). Counts start at 1: "every 1st" is every one.
struct FaultPlan {
    int dropAfter = 0;       // drop the link after this many requests of a connection
    int badCrcEvery = 0;     // spoil every n-th reply's check (RTU: CRC, MBAP: transaction id)
    bool leadingZeros = false; // line noise: zero bytes ahead of every RTU reply
    int silentAfter = 0;     // answer nothing after this many requests in all
    int hangUpEvery = 0;     // TCP: close every n-th connection as soon as it is accepted
    int refuseWritesEvery = 0; // refuse every n-th write request with exception 6 (busy)
    // A dropped pty line cannot be closed under the master's feet: it stays
    // quiet this long instead, then answers again.
    std::chrono::milliseconds dropOutage{2000};
};

struct SimulatorConfig {
    enum class Transport { Tcp, Pty };
    static constexpr std::uint16_t modbusTcpPort = 502;
    static constexpr std::uint16_t rtuOverTcpPort = 10001;

    Transport transport = Transport::Tcp;
    std::string host = "127.0.0.1"; // IPv4 address or name to listen on
    std::uint16_t port = 0;         // 0: an ephemeral port
    bool rtu = false;               // RTU frames over TCP instead of Modbus TCP
    std::string ptyLink;            // symlink made to the pty's device
    FaultPlan faults;
};

} // namespace corvane::sim
