// The simulator on real transports, with libmodbus as the independent
// client: Modbus TCP on a loopback port, RTU on a pty, and RTU frames over
// TCP (which libmodbus does not speak, so raw frames are used there).

#include "SimTestSupport.h"

#include "sim/Kvt2Model.h"
#include "sim/MbapFraming.h"
#include "sim/RtuFraming.h"

#include "comms/ModbusCrc.h"

#include <gtest/gtest.h>

#include <thread>

using namespace corvane::sim;
using namespace corvane::sim::test;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A default SimulatorConfig serves Modbus TCP. The two helpers below change only the transport, or
// only the framing on that same default transport.
SimulatorConfig tcpConfig() { return {}; }

SimulatorConfig ptyConfig() {
    SimulatorConfig c;
    c.transport = SimulatorConfig::Transport::Pty;
    return c;
}

// RTU framing on the default TCP transport means RTU frames with CRC over a socket, which
// libmodbus cannot produce, so raw frames are used.
SimulatorConfig rtuOverTcpConfig() {
    SimulatorConfig c;
    c.rtu = true;
    return c;
}

// Pairs a readable name for the parameterized test name with a function that builds the config.
struct TransportCase {
    const char* name;
    SimulatorConfig (*config)();
};

class LibmodbusTransport : public testing::TestWithParam<TransportCase> {};

// One libmodbus read; -1 when it failed.
int readOne(modbus_t* ctx, int address) {
    std::uint16_t value = 0;
    return modbus_read_input_registers(ctx, address, 1, &value) == 1 ? value : -1;
}

} // namespace

TEST_P(LibmodbusTransport, ReadsIdentityAndWritesSettings) {
    auto sim = startSimulator("kvt3", GetParam().config());
    auto client = libmodbusClient(*sim, 204);

    std::uint16_t identity[6] = {};
    ASSERT_EQ(modbus_read_input_registers(client.get(), 0, 6, identity), 6) << modbus_strerror(errno);
    EXPECT_EQ(identity[0], 54239);
    EXPECT_EQ(identity[2], 4030);
    const auto serial = sim->simulator->inspect([](ModbusSlave& s) { return s.bank().number("serial_number"); });
    // The serial number is the two registers joined high word first, compared against the value
    // the simulator holds.
    EXPECT_EQ((identity[4] << 16) | identity[5], serial);

    // Function 3 is answered like 4.
    std::uint16_t holding = 0;
    ASSERT_EQ(modbus_read_registers(client.get(), 6, 1, &holding), 1);
    // The holding read at 6 returns 204, the same number the client uses as unit address.
    EXPECT_EQ(holding, 204);

    ASSERT_EQ(modbus_write_register(client.get(), 97, 25), 1) << modbus_strerror(errno);
    // The value written with function 6 is read back with function 4.
    EXPECT_EQ(readOne(client.get(), 97), 25);

    const std::uint16_t reference[4] = {'L', 'A', 'B', 0};
    // Four registers carry 'L', 'A', 'B' and a zero. The stored text comes back as "LAB".
    ASSERT_EQ(modbus_write_registers(client.get(), 125, 4, reference), 4) << modbus_strerror(errno);
    EXPECT_EQ(sim->simulator->inspect([](ModbusSlave& s) { return s.bank().text("test_reference"); }), "LAB");

    EXPECT_EQ(modbus_write_register(client.get(), 0, 1), -1);
    EXPECT_EQ(errno, EMBXILADD) << "the model code cannot be written";
    std::uint16_t many[125];
    // 65500 + 100 runs past address 65535, so the whole read is refused with an illegal data
    // address exception. The buffer holds 125, more than the 100 asked for.
    EXPECT_EQ(modbus_read_input_registers(client.get(), 65500, 100, many), -1);
    EXPECT_EQ(errno, EMBXILADD);
}

INSTANTIATE_TEST_SUITE_P(Transports, LibmodbusTransport,
                         testing::Values(TransportCase{"ModbusTcp", tcpConfig},
                                         TransportCase{"RtuOnPty", ptyConfig}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Simulator, RtuFramesOverTcp) {
    auto sim = startSimulator("foj2", rtuOverTcpConfig());
    const auto client = RawClient::tcp(sim->simulator->port());
    ASSERT_TRUE(client.send(RtuFraming::encode(204, readPdu(6, 2))));
    // 9 bytes are unit address, function, byte count, 4 data bytes for 2 registers, and 2 CRC
    // bytes.
    const Bytes reply = client.receive(9);
    ASSERT_EQ(reply.size(), 9u);
    EXPECT_TRUE(corvane::modbusCrcMatches(reply));
    EXPECT_EQ(reply[2], 4);
    EXPECT_EQ((reply[3] << 8) | reply[4], 54235);

    // The counter takes settings only after the settings write code.
    const Bytes code{6, 0, Kvt2Model::writeCodeRegister, Kvt2Model::settingsWriteCode >> 8,
                     Kvt2Model::settingsWriteCode & 0xFF};
    ASSERT_TRUE(client.send(RtuFraming::encode(204, code)));
    // A function-6 reply echoes the request, so the expected 8-byte frame is the request itself: 1
    // address, 5 PDU and 2 CRC bytes.
    EXPECT_EQ(client.receive(8), RtuFraming::encode(204, code));
    ASSERT_TRUE(client.send(RtuFraming::encode(204, Bytes{6, 0, 198, 0, 90})));
    EXPECT_EQ(client.receive(8), RtuFraming::encode(204, Bytes{6, 0, 198, 0, 90}));
    // Register 198 written after the write code lands in the bank as test_time.
    EXPECT_EQ(sim->simulator->inspect([](ModbusSlave& s) { return s.bank().number("test_time"); }), 90);
}

TEST(Simulator, LongPageReadOnEachFraming) {
    FamilyOptions options;
    options.records = 3;
    struct Case {
        const char* family;
        SimulatorConfig config;
        std::uint16_t page;
        std::uint16_t count;
    };
    // 2048 registers make 4096 data bytes, and 512 registers make 1024. Both are too large for the
    // one-byte byte count.
    for (const Case& c : {Case{"kvt3", ptyConfig(), 65431, 2048}, Case{"kvt3", tcpConfig(), 65431, 2048},
                          Case{"hwu", rtuOverTcpConfig(), 125, 512}}) {
        SCOPED_TRACE(c.family);
        auto sim = startSimulator(c.family, c.config, options);
        const bool pty = c.config.transport == SimulatorConfig::Transport::Pty;
        const auto client = pty ? RawClient::device(sim->link) : RawClient::tcp(sim->simulator->port());
        const std::size_t data = 2u * c.count;
        Bytes reply;
        // The pty always speaks RTU, so it shares the RTU branch with RTU over TCP.
        if (c.config.rtu || pty) {
            ASSERT_TRUE(client.send(RtuFraming::encode(204, readPdu(c.page, c.count))));
            reply = client.receive(3 + data + 2);
            ASSERT_EQ(reply.size(), 3 + data + 2);
            EXPECT_TRUE(corvane::modbusCrcMatches(reply));
            // Both branches leave the bare PDU, with the function at index 0 and the byte count at
            // index 1.
            reply.erase(reply.begin()); // the unit address
        } else {
            ASSERT_TRUE(client.send(MbapFraming::encode(7, 204, readPdu(c.page, c.count))));
            reply = client.receive(7 + 2 + data);
            ASSERT_EQ(reply.size(), 7 + 2 + data);
            // The MBAP length counts unit id, function, byte count and data: 3 + 4096 = 4099 for
            // the kvt3 page.
            EXPECT_EQ((reply[4] << 8) | reply[5], 3 + data) << "the MBAP length is the real one";
            reply.erase(reply.begin(), reply.begin() + 7);
        }
        EXPECT_EQ(reply[0], 4);
        // 4096 & 0xFF and 1024 & 0xFF are both 0.
        EXPECT_EQ(reply[1], data & 0xFF) << "the byte count carries the low byte only";
        // Data bytes 2 to 5 are read little-endian. The top byte is widened to 32 bits before the
        // shift so that shifting it by 24 cannot overflow a signed int.
        const std::uint32_t firstTime = reply[4] | (reply[5] << 8) | (reply[6] << 16) |
                                        (std::uint32_t{reply[7]} << 24);
        EXPECT_NE(firstTime, 0u) << "the page starts with the newest test";
    }
}

TEST(Simulator, DropAfterClosesTheConnectionAndAcceptsAgain) {
    SimulatorConfig config = tcpConfig();
    config.faults.dropAfter = 2;
    auto sim = startSimulator("kvt3", config);
    {
        auto client = libmodbusClient(*sim, 204);
        EXPECT_EQ(readOne(client.get(), 0), 54239);
        EXPECT_EQ(readOne(client.get(), 0), 54239);
        // With dropAfter 2, the first two requests are answered and the third closes the
        // connection.
        EXPECT_EQ(readOne(client.get(), 0), -1) << "the third request loses the link";
    }
    // A new connection is served again after the drop.
    auto again = libmodbusClient(*sim, 204);
    EXPECT_EQ(readOne(again.get(), 0), 54239);
}

TEST(Simulator, DropAfterOnAPtyGoesQuietForAWhile) {
    SimulatorConfig config = ptyConfig();
    config.faults.dropAfter = 1;
    config.faults.dropOutage = std::chrono::milliseconds(400);
    auto sim = startSimulator("kvt3", config);
    auto client = libmodbusClient(*sim, 204);
    EXPECT_EQ(readOne(client.get(), 0), 54239);
    EXPECT_EQ(readOne(client.get(), 0), -1);
    // The 500 ms sleep is longer than the 400 ms outage. The flush then discards any late bytes
    // before the next request.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    modbus_flush(client.get());
    EXPECT_EQ(readOne(client.get(), 0), 54239) << "the line answers again after the outage";
}

TEST(Simulator, BadCheckEveryNthReply) {
    // Each pass starts a fresh simulator, so the count of replies starts over for TCP and for the
    // pty.
    for (const SimulatorConfig& base : {tcpConfig(), ptyConfig()}) {
        SimulatorConfig config = base;
        config.faults.badCrcEvery = 2;
        auto sim = startSimulator("hwu", config);
        auto client = libmodbusClient(*sim, 204);
        EXPECT_EQ(readOne(client.get(), 0), 54237);
        EXPECT_EQ(readOne(client.get(), 0), -1);
        // libmodbus names the fault: a bad CRC on RTU, a foreign transaction on TCP.
        EXPECT_EQ(errno, base.transport == SimulatorConfig::Transport::Pty ? EMBBADCRC : EMBBADDATA);
        modbus_flush(client.get());
        // The third reply is intact again, so only every second reply is spoiled.
        EXPECT_EQ(readOne(client.get(), 0), 54237);
    }
}

TEST(Simulator, LeadingZerosAheadOfRtuReplies) {
    SimulatorConfig config = ptyConfig();
    config.faults.leadingZeros = true;
    auto sim = startSimulator("kvt3", config);
    const auto client = RawClient::device(sim->link);
    ASSERT_TRUE(client.send(RtuFraming::encode(204, readPdu(0, 1))));
    // 3 leading zero bytes plus a 7-byte frame: address, function, byte count, 2 data bytes and 2
    // CRC bytes.
    const Bytes reply = client.receive(3 + 7);
    // 0xD3 0xDF is 54239 high byte first, the same first identity register read on the other
    // transports.
    const Bytes expected = RtuFraming::encode(204, Bytes{4, 2, 0xD3, 0xDF});
    ASSERT_EQ(reply.size(), 10u);
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 3), Bytes(3, 0));
    EXPECT_EQ(Bytes(reply.begin() + 3, reply.end()), expected);
}

TEST(Simulator, SilentAfterStopsAnswering) {
    SimulatorConfig config = tcpConfig();
    config.faults.silentAfter = 2;
    auto sim = startSimulator("yfe", config);
    auto client = libmodbusClient(*sim, 204);
    EXPECT_EQ(readOne(client.get(), 0), 54238);
    EXPECT_EQ(readOne(client.get(), 0), 54238);
    EXPECT_EQ(readOne(client.get(), 0), -1);
    EXPECT_EQ(errno, ETIMEDOUT);
    auto other = libmodbusClient(*sim, 204);
    EXPECT_EQ(readOne(other.get(), 0), -1) << "a new connection hears nothing either";
    // 4 requests: two answered, one left unanswered, and one on the second connection. Requests
    // that get no answer are still counted.
    EXPECT_EQ(sim->simulator->requestCount(), 4u);
}

TEST(Simulator, HangUpEveryNthConnectionRightAfterTheAccept) {
    SimulatorConfig config = tcpConfig();
    config.faults.hangUpEvery = 2;
    auto sim = startSimulator("kvt3", config);
    for (int connection = 1; connection <= 4; ++connection) {
        SCOPED_TRACE(connection);
        auto client = libmodbusClient(*sim, 204); // the connect itself succeeds
        // Connections 2 and 4 are hung up right after the accept, so their reads fail while 1 and
        // 3 are answered.
        EXPECT_EQ(readOne(client.get(), 0), connection % 2 == 0 ? -1 : 54239);
    }
    EXPECT_EQ(sim->simulator->connectionCount(), 4u);
    // Only connections 1 and 3 carried a request.
    EXPECT_EQ(sim->simulator->requestCount(), 2u) << "a hung-up connection carries no request";
}

TEST(Simulator, RefuseWritesEveryNthWithBusyAndKeepsTheRegister) {
    for (const SimulatorConfig& base : {tcpConfig(), ptyConfig()}) {
        SimulatorConfig config = base;
        config.faults.refuseWritesEvery = 2;
        auto sim = startSimulator("kvt3", config);
        auto client = libmodbusClient(*sim, 204);
        // With refuseWritesEvery 2, the 1st and 3rd writes succeed and the 2nd and 4th get a busy
        // exception. The read at 422 does not move that count.
        EXPECT_EQ(modbus_write_register(client.get(), 7, 11), 1);
        EXPECT_EQ(modbus_write_register(client.get(), 7, 12), -1);
        EXPECT_EQ(errno, EMBXSBUSY);
        const std::uint16_t pair[2] = {13, 14};
        EXPECT_EQ(modbus_write_registers(client.get(), 7, 2, pair), 2);
        EXPECT_EQ(modbus_write_registers(client.get(), 7, 2, pair), -1);
        EXPECT_EQ(errno, EMBXSBUSY);
        EXPECT_EQ(readOne(client.get(), 0), 54239) << "reads are never refused";
        // Register 7 holds 13 from the accepted pair write. The refused 12 and the refused second
        // pair left it unchanged.
        EXPECT_EQ(sim->simulator->inspect([](ModbusSlave& s) { return s.bank().get(7); }), 13);
        EXPECT_EQ(sim->simulator->refusedWriteCount(), 2u);

        // Changed while running: from now on every write.
        FaultPlan every;
        every.refuseWritesEvery = 1;
        // The new fault plan applies to the running simulator. An empty FaultPlan at 432 turns
        // refusals off again.
        sim->simulator->setFaults(every);
        EXPECT_EQ(modbus_write_register(client.get(), 7, 20), -1);
        EXPECT_EQ(modbus_write_register(client.get(), 7, 21), -1);
        sim->simulator->setFaults({});
        EXPECT_EQ(modbus_write_register(client.get(), 7, 22), 1);
    }
}

TEST(Simulator, PtyLinkLivesWithTheSimulator) {
    auto sim = startSimulator("kvt3", ptyConfig());
    const std::string link = sim->link;
    char target[256] = {};
    // target starts zeroed and readlink is given one byte less than its size, so the result stays
    // zero-terminated for the string compare.
    ASSERT_GT(::readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), sim->simulator->ptyDevice());
    sim->simulator->stop();
    // Once stop has run, readlink fails because the link no longer exists.
    EXPECT_LT(::readlink(link.c_str(), target, sizeof target - 1), 0) << "the link is removed";
}
