#pragma once
// A TCP client socket for the Modbus master: no-delay, connected without
// blocking, every read bounded by a readiness wait. Owned by one thread.

#include <netinet/in.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace corvane {

class TcpSocket {
public:
    enum class ConnectState { Connected, Pending, Failed };
    enum class ReadStatus { Ok, TimedOut, Broken };

    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Starts connecting to `peer` (closing any socket first).
    ConnectState connect(const sockaddr_in& peer);
    // Follows a pending connect without waiting.
    ConnectState checkConnect();
    void close();

    bool exists() const { return fd_ >= 0; }
    bool isConnected() const { return fd_ >= 0 && connected_; }

    // Sends every byte, waiting at most `timeout` each time the send buffer
    // is full; false when the connection failed or the peer stopped reading.
    bool sendAll(std::span<const std::uint8_t> bytes, std::chrono::microseconds timeout);
    // Reads exactly `into.size()` bytes, waiting at most `timeout` for each
    // part. Broken when the peer closed the connection or it failed.
    ReadStatus readExact(std::span<std::uint8_t> into, std::chrono::microseconds timeout);
    // Throws away whatever has been received and not read yet.
    void discardPending();

private:
    int fd_ = -1;
    bool connected_ = false;
};

} // namespace corvane
