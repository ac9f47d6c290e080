/*
 * Implements the simulator test helpers. startSimulator builds a family model and starts a
 * Simulator, either on TCP or on a pty linked inside the RunningSimulator's temporary folder; link
 * stays empty for TCP. libmodbusClient uses that emptiness to choose a TCP or RTU context.
 * RawClient owns a socket or tty descriptor for sending raw bytes and reading them back under a
 * deadline, and readPdu builds the function 4 read request.
 */
#include "SimTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>

#include <stdexcept>

namespace corvane::sim::test {

std::unique_ptr<RunningSimulator> startSimulator(const std::string& family, SimulatorConfig config,
                                                 const FamilyOptions& options) {
    auto running = std::make_unique<RunningSimulator>();
    if (config.transport == SimulatorConfig::Transport::Pty) {
        // The pty link path must be in the config before the Simulator is built, so that it
        // creates the link there.
        running->link = running->dir.filePath(QStringLiteral("instrument")).toStdString();
        config.ptyLink = running->link;
    }
    auto model = FamilyModel::create(family, options);
    // An unknown family throws invalid_argument before any simulator starts.
    if (!model)
        throw std::invalid_argument("unknown family " + family);
    running->simulator = std::make_unique<Simulator>(std::move(model), config);
    running->simulator->start();
    return running;
}

ModbusPtr libmodbusClient(const RunningSimulator& sim, int unit) {
    // RTU runs at 115200 baud, even parity, 8 data bits and 1 stop bit; TCP uses the port the
    // running simulator reports.
    modbus_t* ctx = sim.link.empty()
                        ? modbus_new_tcp("127.0.0.1", sim.simulator->port())
                        : modbus_new_rtu(sim.link.c_str(), 115200, 'E', 8, 1);
    if (!ctx)
        throw std::runtime_error("libmodbus context");
    // The context is owned before the calls that can throw, so ModbusDeleter closes and frees it
    // on every path.
    ModbusPtr client(ctx);
    modbus_set_slave(ctx, unit);
    // 0 seconds and 300000 microseconds: a 0.3 s response time-out.
    modbus_set_response_timeout(ctx, 0, 300000);
    if (modbus_connect(ctx) != 0)
        throw std::runtime_error(std::string("libmodbus connect: ") + modbus_strerror(errno));
    return client;
}

RawClient RawClient::tcp(std::uint16_t port) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed socket() and a failed connect both end in the same error.
    if (!fd.valid() || ::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot connect to the simulator");
    return RawClient(std::move(fd));
}

RawClient RawClient::device(const std::string& path) {
    // O_NOCTTY keeps the pty from becoming the process's controlling terminal.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios tio{};
    if (!fd.valid() || ::tcgetattr(fd.get(), &tio) != 0)
        throw std::runtime_error("cannot open " + path);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd.get(), TCSANOW, &tio);
    return RawClient(std::move(fd));
}

bool RawClient::send(const std::vector<std::uint8_t>& bytes) const {
    // True only when one write takes every byte; a partial write counts as failure.
    return ::write(fd_.get(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

std::vector<std::uint8_t> RawClient::receive(std::size_t expected, std::chrono::milliseconds timeout) const {
    std::vector<std::uint8_t> bytes;
    // One deadline covers the whole receive, so each poll waits only the time still left.
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (bytes.size() < expected) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{fd_.get(), POLLIN, 0};
        // Stops on time-out, on a poll error or when no data arrives, and returns whatever came,
        // which may be fewer than expected bytes.
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        std::uint8_t buffer[8192];
        // Reads no more than is still expected, so the bytes of a following reply stay unread in
        // the descriptor.
        const ssize_t n = ::read(fd_.get(), buffer, std::min(sizeof buffer, expected - bytes.size()));
        // 0 means the peer closed and a negative value is a read error; both end the receive.
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

std::vector<std::uint8_t> readPdu(std::uint16_t start, std::uint16_t count) {
    return {4, static_cast<std::uint8_t>(start >> 8), static_cast<std::uint8_t>(start & 0xFF),
            static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count & 0xFF)};
}

} // namespace corvane::sim::test
