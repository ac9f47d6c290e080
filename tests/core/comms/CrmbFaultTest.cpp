// The master against the simulator playing the faults of real lines: a peer
// that hangs up, a server of the other framing, a refused write, silence, a
// dropped connection, a connect nobody answers. Faults the simulator cannot
// make to order (a given number of failures, a torn reply) stay with the fake
// slave in CrmbTest.

#include "comms/Crmb.h"

#include "sim/Simulator.h"

#include "CrmbHarness.h"
#include "Eventually.h"
#include "UnansweredListener.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace corvane;
using namespace std::chrono_literals;
using corvane::test::eventually;
using corvane::test::Transport;

namespace {

// A simulated KVT3 on a loopback port (Modbus TCP or RTU frames) or a pty,
// and a master opened on it.
class SimulatedLine {
public:
    explicit SimulatedLine(Transport transport, sim::FaultPlan faults = {},
                           Crmb::Timing timing = test::fastTiming(), std::uint32_t seed = 1)
        : transport_(transport), master(std::make_shared<Crmb>(timing)) {
        simulator = start(transport, faults, seed);
        open(*master);
    }

    // Opens `m` on this line, as its own kind of master would.
    void open(Crmb& m) const {
        if (transport_ == Transport::SerialRtu)
            m.openSerial(QString::fromStdString(link()), 115200, CrPort::EvenParity, 10, 100,
                         test::CrmbHarness::serialPollMs);
        else
            m.openTcp(QStringLiteral("127.0.0.1"), transport_ == Transport::ModbusTcp ? 1 : 2,
                      simulator->port());
    }

    std::uint16_t reg(std::uint16_t address) {
        return simulator->inspect([&](sim::ModbusSlave& s) { return s.bank().get(address); });
    }
    std::string link() const { return dir_.filePath(QStringLiteral("instrument")).toStdString(); }

    // A simulator for this line, on `port` when given (TCP).
    std::unique_ptr<sim::Simulator> start(Transport transport, const sim::FaultPlan& faults,
                                          std::uint32_t seed, std::uint16_t port = 0) const {
        sim::SimulatorConfig config;
        config.port = port;
        config.faults = faults;
        config.rtu = transport == Transport::RtuOverTcp;
        if (transport == Transport::SerialRtu) {
            config.transport = sim::SimulatorConfig::Transport::Pty;
            config.ptyLink = link();
        }
        sim::FamilyOptions options;
        options.seed = seed;
        auto s = std::make_unique<sim::Simulator>(sim::FamilyModel::create("kvt3", options), config);
        s->start();
        return s;
    }

private:
    QTemporaryDir dir_;
    Transport transport_;

public:
    std::unique_ptr<sim::Simulator> simulator;
    std::shared_ptr<Crmb> master;
};

class CrmbAgainstTheSimulator : public ::testing::TestWithParam<Transport> {};

INSTANTIATE_TEST_SUITE_P(Transports, CrmbAgainstTheSimulator,
                         ::testing::Values(Transport::SerialRtu, Transport::ModbusTcp, Transport::RtuOverTcp));

constexpr std::uint16_t firmwareRegister = 2; // read-only: writes are refused
constexpr std::uint16_t repeatRegister = 7;   // a setting the master may write

// A bound for identifications that would wait for ever if the link were
// wrongly up.
Connection::Deadline soon() { return std::chrono::steady_clock::now() + 10s; }

// Watches a master until more than the tolerated failures have come in a
// row; false if that never happened. `everUp` tells whether the link was
// seen up on the way.
bool failsForGood(const Crmb& master, bool& everUp) {
    everUp = false;
    return eventually([&] {
        everUp = everUp || master.isConnected();
        return master.consecutiveErrors() > Crmb::toleratedFailures;
    });
}

} // namespace

TEST(CrmbFaults, PeerThatHangsUpAfterEachAcceptNeverBringsTheLinkUp) {
    sim::FaultPlan faults;
    faults.hangUpEvery = 1;
    for (const Transport t : {Transport::ModbusTcp, Transport::RtuOverTcp}) {
        SCOPED_TRACE(t == Transport::ModbusTcp ? "Modbus TCP" : "RTU over TCP");
        SimulatedLine line(t, faults);
        bool everUp = true;
        // Each reconnect used to count as an answer and start the count anew.
        EXPECT_TRUE(failsForGood(*line.master, everUp)) << "the failures never added up";
        EXPECT_FALSE(everUp) << "a connection was taken for an answer";
        EXPECT_GT(line.simulator->connectionCount(), 1u);
        EXPECT_EQ(line.master->identify(soon()), InstrumentIdentity{});
    }
}

TEST(CrmbFaults, ServerOfTheOtherFramingNeverBringsTheLinkUp) {
    for (const auto& [server, client] : {std::pair{Transport::ModbusTcp, 2}, std::pair{Transport::RtuOverTcp, 1}}) {
        SCOPED_TRACE(client == 2 ? "RTU frames to a Modbus TCP server" : "Modbus TCP to an RTU server");
        SimulatedLine line(server);
        const auto wrong = std::make_shared<Crmb>(test::fastTiming());
        wrong->openTcp(QStringLiteral("127.0.0.1"), client, line.simulator->port());
        bool everUp = true;
        EXPECT_TRUE(failsForGood(*wrong, everUp)) << "the failures never added up";
        EXPECT_FALSE(everUp);
        EXPECT_EQ(wrong->identify(soon()), InstrumentIdentity{});
    }
}

TEST_P(CrmbAgainstTheSimulator, RefusedWriteIsDroppedCountedAndTheLinkStaysUp) {
    SimulatedLine line(GetParam());
    Crmb& master = *line.master;
    ASSERT_TRUE(eventually([&] { return master.isConnected(); }));
    const std::uint16_t firmware = master.readRegister(firmwareRegister);
    ASSERT_EQ(firmware, line.reg(firmwareRegister));

    // A queued write: tried a few times, then given up; the flush ends.
    master.writeRegister(firmwareRegister, 1234);
    master.flush();
    EXPECT_EQ(master.refusedWrites(), 1);
    EXPECT_TRUE(master.isConnected()) << "a refusal is an answer";
    EXPECT_EQ(master.readRegister(firmwareRegister), firmware) << "the refused value stayed wanted";
    master.flush(); // and is not tried again
    EXPECT_EQ(master.refusedWrites(), 1);

    // A single write raises, and the master goes on working.
    EXPECT_THROW(master.writeNow(firmwareRegister, 99, false), Crmb::e_refused);
    EXPECT_EQ(master.refusedWrites(), 2);
    EXPECT_TRUE(master.isConnected());
    master.writeNow(repeatRegister, 5, false);
    EXPECT_EQ(line.reg(repeatRegister), 5);

    // forget clears a refused write that is still waiting.
    master.writeRegister(firmwareRegister, 4321);
    master.forget();
    EXPECT_EQ(master.refusedWrites(), 3);
    EXPECT_EQ(master.readRegister(firmwareRegister), firmware);
    EXPECT_EQ(line.reg(firmwareRegister), firmware);
}

TEST_P(CrmbAgainstTheSimulator, WriteRefusedOnceIsTriedAgainAndLands) {
    sim::FaultPlan faults;
    faults.refuseWritesEvery = 2; // every other write: the retry goes through
    SimulatedLine line(GetParam(), faults);
    Crmb& master = *line.master;
    ASSERT_TRUE(eventually([&] { return master.isConnected(); }));
    master.readRegister(repeatRegister);
    for (std::uint16_t value = 10; value < 14; ++value) {
        master.writeRegister(repeatRegister, value);
        master.flush();
        EXPECT_EQ(line.reg(repeatRegister), value);
        master.writeNow(repeatRegister, static_cast<std::uint16_t>(value + 100), false);
        EXPECT_EQ(line.reg(repeatRegister), value + 100);
    }
    EXPECT_GT(line.simulator->refusedWriteCount(), 0u);
    EXPECT_EQ(master.refusedWrites(), 0);
}

TEST_P(CrmbAgainstTheSimulator, SilenceTakesTheLinkDownUntilTheInstrumentAnswersAgain) {
    SimulatedLine line(GetParam());
    Crmb& master = *line.master;
    ASSERT_TRUE(eventually([&] { return master.isConnected(); }));
    master.readRegister(0);
    sim::FaultPlan silent;
    silent.silentAfter = 1; // far fewer than were answered: from now on
    line.simulator->setFaults(silent);
    ASSERT_TRUE(eventually([&] { return !master.isConnected(); }));
    EXPECT_GT(master.consecutiveErrors(), Crmb::toleratedFailures);
    EXPECT_THROW(master.readRegister(repeatRegister), Crmb::e_disconn);
    EXPECT_EQ(master.identify(), InstrumentIdentity{});

    line.simulator->setFaults({});
    ASSERT_TRUE(eventually([&] { return master.isConnected(); }));
    EXPECT_EQ(master.readRegister(repeatRegister), line.reg(repeatRegister));
    EXPECT_EQ(master.identify().modelCode, model::KVT3);
}

TEST_P(CrmbAgainstTheSimulator, DroppedLinkIsMadeAgain) {
    sim::FaultPlan faults;
    faults.dropAfter = 3;
    faults.dropOutage = 100ms;
    SimulatedLine line(GetParam(), faults);
    Crmb& master = *line.master;
    ASSERT_TRUE(eventually([&] {
        try {
            return master.readRegister(repeatRegister) == line.reg(repeatRegister);
        } catch (const Crmb::e_disconn&) {
            return false;
        }
    }));
    // Every connection (or stretch of the pty) carries three requests; the
    // master keeps going through the drops.
    const auto before = line.simulator->requestCount();
    ASSERT_TRUE(eventually([&] { return line.simulator->requestCount() > before + 12; }));
    if (GetParam() != Transport::SerialRtu) {
        EXPECT_GT(line.simulator->connectionCount(), 3u);
    }
    ASSERT_TRUE(eventually([&] {
        try {
            return master.identify().modelCode == model::KVT3;
        } catch (const Crmb::e_disconn&) {
            return false;
        }
    }));
}

TEST(CrmbFaults, ServerThatWentAwayTakesTheLinkDownAndIsFoundAgain) {
    SimulatedLine line(Transport::RtuOverTcp);
    Crmb& master = *line.master;
    ASSERT_TRUE(eventually([&] { return master.isConnected(); }));
    master.readRegister(0);
    const std::uint16_t port = line.simulator->port();
    line.simulator.reset(); // listener and connection gone: connects are refused
    ASSERT_TRUE(eventually([&] { return !master.isConnected(); }));
    EXPECT_THROW(master.readRegister(0), Crmb::e_disconn);

    line.simulator = line.start(Transport::RtuOverTcp, {}, 1, port);
    ASSERT_TRUE(eventually([&] { return master.isConnected(); }));
    EXPECT_EQ(master.readRegister(repeatRegister), line.reg(repeatRegister));
    EXPECT_EQ(master.identify(soon()).modelCode, model::KVT3);
}

TEST(CrmbFaults, ConnectThatIsNeverAnsweredTakesTheLinkDown) {
    SimulatedLine line(Transport::ModbusTcp);
    Crmb& master = *line.master;
    ASSERT_TRUE(eventually([&] { return master.isConnected(); }));
    master.readRegister(0);
    // The instrument's host goes off the network: the connection is gone and
    // new connects get no answer at all.
    const std::uint16_t port = line.simulator->port();
    line.simulator->stop();
    const test::UnansweredListener nobody(port);
    ASSERT_TRUE(eventually([&] { return !master.isConnected(); })) << "the connect was waited for without end";
    EXPECT_THROW(master.readRegister(0), Crmb::e_disconn);
}

TEST(CrmbFaults, OpeningAnotherLineForgetsThePreviousInstrument) {
    Crmb::Timing timing = test::fastTiming();
    // Long enough that the write queued below is still waiting when the
    // other line is opened.
    timing.tcpPollInterval = 300ms;
    SimulatedLine first(Transport::ModbusTcp, {}, timing, 1);
    SimulatedLine second(Transport::ModbusTcp, {}, timing, 2);
    Crmb& master = *first.master;
    ASSERT_TRUE(eventually([&] { return master.isConnected(); }));
    std::uint32_t serial = 0;
    master.exchange32(Crmb::Direction::Read, 4, serial);
    ASSERT_NE(second.reg(5), first.reg(5)) << "two instruments with one serial number";
    master.readRegister(repeatRegister);
    master.writeRegister(repeatRegister, 77); // queued for the first instrument only
    const std::uint16_t secondRepeat = second.reg(repeatRegister);

    second.open(master);
    ASSERT_TRUE(eventually([&] { return master.isConnected(); }));
    std::uint32_t secondSerial = 0;
    master.exchange32(Crmb::Direction::Read, 4, secondSerial);
    EXPECT_NE(secondSerial, serial) << "the first instrument's registers came back";
    EXPECT_EQ(secondSerial, (std::uint32_t{second.reg(4)} << 16) | second.reg(5));
    master.flush();
    EXPECT_EQ(second.reg(repeatRegister), secondRepeat) << "a write meant for the first went to the second";
}
