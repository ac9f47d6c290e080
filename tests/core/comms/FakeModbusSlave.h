#pragma once
// A Modbus slave for tests: serves 65,536 registers (function 4 reads them,
// functions 6 and 16 write them) over Modbus TCP, RTU frames over TCP, or RTU
// on the master side of a pty. Each test sets its registers, long pages, the
// unit it answers to and the faults of its next replies, and can look at the
// requests that came.

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace corvane::test {

class FakeModbusSlave {
public:
    enum class Wire { Mbap, RtuOverTcp, SerialRtu };
    enum class Fault {
        Silence,          // no reply at all
        Exception,        // exception code 4
        BadCrc,           // RTU framings: last CRC byte wrong
        LeadingZeros,     // RTU framings: zero bytes of line noise first
        FourByteReply,    // RTU framings: unit, function and a right CRC
        SplitReply,       // the reply in two parts a few ms apart
        CloseConnection,  // TCP: hang up instead of replying
        WrongTransaction, // Modbus TCP: another transaction id
    };
    struct Request {
        std::uint8_t unit = 0;
        std::uint8_t function = 0;
        std::uint16_t start = 0;
        std::uint16_t count = 0;
        std::uint16_t transaction = 0; // Modbus TCP only
    };

    // Listens on 127.0.0.1, on `port` or an ephemeral one when 0.
    explicit FakeModbusSlave(Wire wire, std::uint16_t port = 0);
    // Speaks RTU on the master side of a pty (which the caller keeps open).
    explicit FakeModbusSlave(int ptyMaster);
    ~FakeModbusSlave();
    FakeModbusSlave(const FakeModbusSlave&) = delete;
    FakeModbusSlave& operator=(const FakeModbusSlave&) = delete;

    std::uint16_t port() const { return port_; }
    // RTU framings answer only this unit (default 204); Modbus TCP any.
    void setUnit(std::uint8_t unit) { unit_.store(unit); }
    void setRegister(std::uint16_t address, std::uint16_t value);
    void setRegisters(std::uint16_t start, const std::vector<std::uint16_t>& values);
    std::uint16_t reg(std::uint16_t address) const;
    // A read of `address` answers with `words` (as page registers do), however
    // many registers that is.
    void setPage(std::uint16_t address, std::vector<std::uint16_t> words);

    void inject(Fault fault, int times = 1);
    void clearFaults();
    int faultsLeft() const;
    std::vector<Request> requests() const;
    void clearRequests();
    int connections() const { return connections_.load(); }
    // Times the master closed the line (TCP connection or pty).
    int hangUps() const { return hangUps_.load(); }

private:
    void serve(std::stop_token stop);
    void acceptClient();
    void takeBytes(const std::uint8_t* bytes, std::size_t count);
    // Length of the first whole request in `in_`, 0 while it is incomplete.
    std::size_t requestLength() const;
    void answer(const std::vector<std::uint8_t>& request);
    std::vector<std::uint8_t> replyPdu(const std::vector<std::uint8_t>& pdu);
    void send(const std::vector<std::uint8_t>& bytes);
    void dropClient();

    const Wire wire_;
    int listenFd_ = -1;
    int clientFd_ = -1;
    int ptyFd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<std::uint8_t> unit_{204};
    std::unique_ptr<std::atomic<std::uint16_t>[]> registers_;
    std::atomic<int> connections_{0};
    std::atomic<int> hangUps_{0};
    std::vector<std::uint8_t> in_;

    mutable std::mutex mutex_; // guards the members below
    std::map<std::uint16_t, std::vector<std::uint16_t>> pages_;
    std::deque<Fault> faults_;
    std::vector<Request> requests_;

    std::jthread thread_;
};

} // namespace corvane::test
