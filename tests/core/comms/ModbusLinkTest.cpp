// The transports on their own, against the fake slave: what each fault on
// the wire makes of a transaction.

#include "comms/ModbusCrc.h"
#include "comms/SerialRtuLink.h"
#include "comms/TcpModbusLink.h"

#include "Eventually.h"
#include "FakeModbusSlave.h"
#include "PtyPair.h"
#include "UnansweredListener.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace corvane;
using namespace std::chrono_literals;
using corvane::test::FakeModbusSlave;
using Fault = FakeModbusSlave::Fault;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A two-register read at address 10 of unit 204, the unit the fake slave answers over RTU framings
// by default. twoRegisters is the reply without its CRC that fillTwo's values should produce.
const ModbusRequest readTwo = ModbusRequest::readInputRegisters(204, 10, 2);
const Bytes twoRegisters{204, 4, 4, 0x12, 0x34, 0xAB, 0xCD};

// Fills the two registers that readTwo asks for.
void fillTwo(FakeModbusSlave& slave) {
    slave.setRegister(10, 0x1234);
    slave.setRegister(11, 0xABCD);
}

struct FaultCase {
    const char* name;
    // nullopt injects nothing, which gives a clean reply.
    std::optional<Fault> fault;
    ModbusOutcome expected;
};

// Builds a TCP link to the fake slave on loopback and keeps calling maintain until the link is
// ready, so each test starts connected. The 200 ms reply timeout keeps Silence cases short, and
// the 5 ms reconnect interval lets reconnect tests finish quickly. lastTransaction sets the MBAP
// transaction counter.
std::unique_ptr<TcpModbusLink> connectTo(const FakeModbusSlave& slave, TcpModbusLink::Framing framing,
                                         std::uint16_t lastTransaction = 0) {
    TcpModbusLink::Settings s;
    s.peer.sin_family = AF_INET;
    s.peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    s.peer.sin_port = htons(slave.port());
    s.framing = framing;
    s.replyTimeout = 200ms;
    s.sendPause = 0ms;
    s.reconnectInterval = 5ms;
    s.lastTransaction = lastTransaction;
    auto link = std::make_unique<TcpModbusLink>(s);
    // A link that never becomes ready records a failure here but is still returned.
    EXPECT_TRUE(test::eventually([&] {
        link->maintain();
        return link->isReady();
    }));
    return link;
}

} // namespace

TEST(SerialRtuLink, EachFaultOnTheLineGivesItsOutcome) {
    const FaultCase cases[] = {
        {"clean reply", std::nullopt, ModbusOutcome::Good},
        {"zero bytes of noise first", Fault::LeadingZeros, ModbusOutcome::Good},
        {"reply in two parts within the gap", Fault::SplitReply, ModbusOutcome::Good},
        {"four bytes with a right CRC", Fault::FourByteReply, ModbusOutcome::Missing},
        {"CRC wrong", Fault::BadCrc, ModbusOutcome::CrcWrong},
        {"exception", Fault::Exception, ModbusOutcome::ExceptionReply},
        {"no reply", Fault::Silence, ModbusOutcome::Missing},
    };
    test::PtyPair pty;
    // The slave speaks on the master side of the pty and the link opens the slave path as its
    // serial port.
    FakeModbusSlave slave(pty.masterFd());
    fillTwo(slave);
    SerialRtuLink link({pty.slavePath(), 115200, CrPort::EvenParity, 20ms, 100ms}, 1000ms);
    // One slave and one link serve every case in turn, so each case also shows that the previous
    // fault left the line fit for the next transaction.
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // inject affects only the next reply, because times defaults to 1.
        if (c.fault)
            slave.inject(*c.fault);
        Bytes reply;
        EXPECT_EQ(link.transact(readTwo, reply), c.expected);
        if (c.expected == ModbusOutcome::Good) {
            EXPECT_EQ(reply, twoRegisters);
        }
        // A used-up fault shows that the request reached the slave within this transaction, so the
        // fault cannot spill into the next case.
        EXPECT_EQ(slave.faultsLeft(), 0);
    }
}

TEST(SerialRtuLink, OtherUnitsAndStaleBytesAreNotTakenForTheAnswer) {
    test::PtyPair pty;
    FakeModbusSlave slave(pty.masterFd());
    fillTwo(slave);
    SerialRtuLink link({pty.slavePath(), 115200, CrPort::EvenParity, 20ms, 100ms}, 1000ms);
    // A late answer of an earlier request still waiting on the line.
    Bytes stale{204, 4, 4, 0, 0, 0, 0};
    const std::uint16_t crc = modbusCrc(stale);
    stale.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    stale.push_back(static_cast<std::uint8_t>(crc >> 8));
    // The stale reply goes onto the line before the request. Its registers are zeros, so taking it
    // for the answer would make the reply differ from twoRegisters.
    pty.write(stale);
    Bytes reply;
    EXPECT_EQ(link.transact(readTwo, reply), ModbusOutcome::Good);
    EXPECT_EQ(reply, twoRegisters);
    // Over RTU the slave now answers only unit 5, so a request to 204 gets no reply at all.
    slave.setUnit(5);
    EXPECT_EQ(link.transact(readTwo, reply), ModbusOutcome::Missing);
}

TEST(SerialRtuLink, LongPageArrivesWhole) {
    test::PtyPair pty;
    FakeModbusSlave slave(pty.masterFd());
    // Each register holds i × 31, so every one differs; the largest, 2047 × 31 = 63457 (0xF7E1),
    // still fits in 16 bits.
    std::vector<std::uint16_t> page(2048);
    for (std::size_t i = 0; i < page.size(); ++i)
        page[i] = static_cast<std::uint16_t>(i * 31);
    // A read at 65431 answers with all 2048 words, even though 65431 + 2048 runs past the 65,536
    // registers.
    slave.setPage(65431, page);
    SerialRtuLink link({pty.slavePath(), 115200, CrPort::EvenParity, 20ms, 100ms}, 1000ms);
    Bytes reply;
    ASSERT_EQ(link.transact(ModbusRequest::readInputRegisters(204, 65431, 2048), reply), ModbusOutcome::Good);
    ASSERT_EQ(reply.size(), 3u + 4096u);
    // The last register starts after the 3-byte head and 2047 two-byte registers, and it should
    // read 0xF7 then 0xE1.
    EXPECT_EQ(reply[3 + 2 * 2047], static_cast<std::uint8_t>((2047 * 31) >> 8));
    EXPECT_EQ(reply[3 + 2 * 2047 + 1], static_cast<std::uint8_t>(2047 * 31));
}

TEST(TcpModbusLink, TransactionIdWrapsFrom65535ToZero) {
    FakeModbusSlave slave(FakeModbusSlave::Wire::Mbap);
    fillTwo(slave);
    // Starting the counter at 65534 makes the first request carry 65535 and the second carry 0.
    auto link = connectTo(slave, TcpModbusLink::Framing::Mbap, 65534);
    for (int i = 0; i < 2; ++i) {
        Bytes reply;
        EXPECT_EQ(link->transact(readTwo, reply), ModbusOutcome::Good);
        EXPECT_EQ(reply, twoRegisters);
    }
    const auto requests = slave.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].transaction, 65535);
    EXPECT_EQ(requests[1].transaction, 0);
    EXPECT_EQ(link->lastTransaction(), 0);
}

TEST(TcpModbusLink, EachFaultOnTheConnectionGivesItsOutcome) {
    struct Case {
        TcpModbusLink::Framing framing;
        FaultCase fault;
    };
    using F = TcpModbusLink::Framing;
    const Case cases[] = {
        {F::Mbap, {"clean reply", std::nullopt, ModbusOutcome::Good}},
        {F::Mbap, {"another transaction id", Fault::WrongTransaction, ModbusOutcome::TransactionMismatch}},
        {F::Mbap, {"exception", Fault::Exception, ModbusOutcome::ExceptionReply}},
        {F::Mbap, {"reply in two parts", Fault::SplitReply, ModbusOutcome::Good}},
        {F::Mbap, {"no reply", Fault::Silence, ModbusOutcome::Missing}},
        {F::Rtu, {"clean reply", std::nullopt, ModbusOutcome::Good}},
        {F::Rtu, {"CRC wrong", Fault::BadCrc, ModbusOutcome::CrcWrong}},
        {F::Rtu, {"zero bytes of line noise first", Fault::LeadingZeros, ModbusOutcome::Good}},
        {F::Rtu, {"exception", Fault::Exception, ModbusOutcome::ExceptionReply}},
        {F::Rtu, {"reply in two parts", Fault::SplitReply, ModbusOutcome::Good}},
        {F::Rtu, {"no reply", Fault::Silence, ModbusOutcome::Missing}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault.name);
        // Each case gets a fresh slave and link, with the slave's wire matching the link's
        // framing.
        FakeModbusSlave slave(c.framing == F::Mbap ? FakeModbusSlave::Wire::Mbap
                                                   : FakeModbusSlave::Wire::RtuOverTcp);
        fillTwo(slave);
        auto link = connectTo(slave, c.framing);
        if (c.fault.fault)
            slave.inject(*c.fault.fault);
        Bytes reply;
        EXPECT_EQ(link->transact(readTwo, reply), c.fault.expected);
        // Whatever went wrong, the next transaction starts clean.
        EXPECT_EQ(link->transact(readTwo, reply), ModbusOutcome::Good);
        EXPECT_EQ(reply, twoRegisters);
    }
}

TEST(TcpModbusLink, ConnectionClosedByThePeerIsMadeAgain) {
    for (const auto framing : {TcpModbusLink::Framing::Mbap, TcpModbusLink::Framing::Rtu}) {
        FakeModbusSlave slave(framing == TcpModbusLink::Framing::Mbap ? FakeModbusSlave::Wire::Mbap
                                                                      : FakeModbusSlave::Wire::RtuOverTcp);
        fillTwo(slave);
        auto link = connectTo(slave, framing);
        // The slave hangs up instead of answering, so the transaction gets nothing and the link
        // stays not ready until maintain connects again.
        slave.inject(Fault::CloseConnection);
        Bytes reply;
        EXPECT_EQ(link->transact(readTwo, reply), ModbusOutcome::Missing);
        EXPECT_FALSE(link->isReady());
        ASSERT_TRUE(test::eventually([&] {
            link->maintain();
            return link->isReady();
        }));
        EXPECT_EQ(link->transact(readTwo, reply), ModbusOutcome::Good);
        // The first connection plus the one made again after the hang-up.
        EXPECT_EQ(slave.connections(), 2);
    }
}

TEST(TcpModbusLink, LongPageOnBothFramings) {
    for (const auto framing : {TcpModbusLink::Framing::Mbap, TcpModbusLink::Framing::Rtu}) {
        FakeModbusSlave slave(framing == TcpModbusLink::Framing::Mbap ? FakeModbusSlave::Wire::Mbap
                                                                      : FakeModbusSlave::Wire::RtuOverTcp);
        // Every word is 0x0102, so the last byte of the reply must be 0x02.
        slave.setPage(65432, std::vector<std::uint16_t>(2048, 0x0102));
        auto link = connectTo(slave, framing);
        Bytes reply;
        ASSERT_EQ(link->transact(ModbusRequest::readInputRegisters(204, 65432, 2048), reply), ModbusOutcome::Good);
        // On both framings the reply comes back without MBAP header or CRC: unit, function and
        // count byte, then 4096 data bytes.
        ASSERT_EQ(reply.size(), 4099u);
        EXPECT_EQ(reply[4098], 0x02);
    }
}

TEST(TcpModbusLink, ConnectThatIsNeverAnsweredFailsAfterItsTimeLimit) {
    test::UnansweredListener nobody;
    TcpModbusLink::Settings s;
    s.peer.sin_family = AF_INET;
    s.peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    s.peer.sin_port = htons(nobody.port());
    s.connectTimeout = 30ms;
    s.reconnectInterval = 5ms;
    TcpModbusLink link(s);
    // The connect is already under way right after construction.
    ASSERT_TRUE(link.isConnecting());
    ModbusLink::Event event = ModbusLink::Event::None;
    // maintain returns None while nothing has changed; the loop ends at the first event, and with
    // a 30 ms connect limit that event must be Failed.
    EXPECT_TRUE(test::eventually([&] {
        event = link.maintain();
        return event != ModbusLink::Event::None;
    })) << "the connect was waited for without end";
    EXPECT_EQ(event, ModbusLink::Event::Failed);
    EXPECT_FALSE(link.isReady());
}

TEST(TcpSocket, SendToAPeerThatStoppedReadingEnds) {
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 1), 0);
    ::getsockname(server, reinterpret_cast<sockaddr*>(&address), &size);
    TcpSocket socket;
    socket.connect(address);
    ASSERT_TRUE(test::eventually([&] {
        return socket.checkConnect() == TcpSocket::ConnectState::Connected;
    }));
    const int peer = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC); // and never reads

    // 64 << 20 is 64 MiB.
    const std::vector<std::uint8_t> flood(64 << 20, 0x42); // more than both buffers hold
    std::atomic<int> sent{-1};
    // sent stays -1 until sendAll returns, then holds 1 for true or 0 for false, so the waiting
    // thread can tell the two apart.
    std::jthread sender([&] { sent = socket.sendAll(flood, 50ms) ? 1 : 0; });
    const bool ended = test::eventually([&] { return sent != -1; });
    // Closing with unread data resets the connection, which lets a sender
    // stuck for ever go, so that the test can end either way.
    ::close(peer);
    sender.join();
    ::close(server);
    ASSERT_TRUE(ended) << "the send waited for room for ever";
    // With the peer never reading, sendAll must give up at its 50 ms limit and report false.
    EXPECT_EQ(sent, 0);
}
