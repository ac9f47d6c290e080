#pragma once
// Modbus over a TCP connection, in either framing: Modbus TCP (MBAP header,
// transaction ids) or RTU frames as an Ethernet-to-serial adaptor passes
// them. A connection that fails or that the peer closes is made again with
// the same non-blocking connect, which is given up after a while.

#include "comms/ModbusLink.h"
#include "comms/TcpSocket.h"

#include <netinet/in.h>

#include <chrono>
#include <cstdint>

namespace corvane {

class TcpModbusLink : public ModbusLink {
public:
    enum class Framing { Mbap, Rtu };

    struct Settings {
        sockaddr_in peer{};
        Framing framing = Framing::Mbap;
        std::chrono::microseconds replyTimeout{1000250};
        // Modbus TCP: pause after each request, for slow gateways.
        std::chrono::milliseconds sendPause{150};
        std::chrono::milliseconds reconnectInterval{1000};
        // A connect not completed in this time has failed.
        std::chrono::milliseconds connectTimeout{3000};
        // Longest wait for room in the send buffer.
        std::chrono::milliseconds sendTimeout{2000};
        // The transaction id of the request before the first.
        std::uint16_t lastTransaction = 0;
    };

    // Starts connecting at once.
    explicit TcpModbusLink(Settings settings);

    bool isReady() const override { return socket_.isConnected(); }
    bool isConnecting() const override { return socket_.exists() && !socket_.isConnected(); }
    Event maintain() override;
    ModbusOutcome transact(const ModbusRequest& request, std::vector<std::uint8_t>& reply) override;

    std::uint16_t lastTransaction() const { return transaction_; }

private:
    Event startConnect();
    ModbusOutcome transactMbap(const ModbusRequest& request, std::vector<std::uint8_t>& reply);
    ModbusOutcome transactRtu(const ModbusRequest& request, std::vector<std::uint8_t>& reply);
    // Reads exactly `into.size()` bytes; a broken connection is closed so
    // that `maintain` makes it again.
    bool read(std::span<std::uint8_t> into);

    Settings settings_;
    TcpSocket socket_;
    std::uint16_t transaction_;
    std::chrono::steady_clock::time_point lastConnectAttempt_;
};

} // namespace corvane
