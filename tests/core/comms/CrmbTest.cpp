#include "comms/CrPort.h"
#include "comms/Crmb.h"
#include "comms/PortError.h"
#include "settings/AppSettings.h"
#include "settings/CRegistry.h"

#include "CrmbHarness.h"
#include "Eventually.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <unistd.h>

using namespace corvane;
using namespace std::chrono_literals;
using corvane::test::CrmbHarness;
using corvane::test::eventually;
using corvane::test::FakeModbusSlave;
using corvane::test::Transport;
using Fault = FakeModbusSlave::Fault;

namespace {

class CrmbOnEachTransport : public ::testing::TestWithParam<Transport> {
protected:
    CrmbOnEachTransport() : h(GetParam()) {}

    Crmb& master() { return *h.master; }
    FakeModbusSlave& slave() { return *h.slave; }
    // The serial link comes up with the first answered read, TCP links with
    // the connection.
    void waitForLink() { ASSERT_TRUE(eventually([&] { return master().isConnected(); })); }
    int countOf(std::uint8_t function) const {
        int n = 0;
        for (const auto& r : h.slave->requests())
            n += r.function == function;
        return n;
    }

    CrmbHarness h;
};

INSTANTIATE_TEST_SUITE_P(Transports, CrmbOnEachTransport,
                         ::testing::Values(Transport::SerialRtu, Transport::ModbusTcp, Transport::RtuOverTcp));

} // namespace

TEST_P(CrmbOnEachTransport, ReadAboveTheRangeWidensIt) {
    for (std::uint16_t a = 0; a < 300; ++a)
        slave().setRegister(a, static_cast<std::uint16_t>(3 * a + 1));
    waitForLink();
    // The worker may have mirrored register 0 before the slave's values were set.
    EXPECT_TRUE(eventually([&] { return master().readRegister(0) == 1; }));
    EXPECT_EQ(master().readRegister(260), 781);
    EXPECT_EQ(master().readRegister(259), 778); // already in the mirror
    bool covered = false;
    for (const auto& r : slave().requests()) {
        if (r.function != 4)
            continue;
        EXPECT_LE(r.count, 125);
        EXPECT_LE(r.start + r.count, 261) << "read past the polled range";
        covered = covered || (r.start <= 260 && r.start + r.count > 260);
    }
    EXPECT_TRUE(covered);

    // forget shrinks the polled range back to register 0.
    master().forget();
    slave().clearRequests();
    // (a pass that began before the range shrank may still finish)
    ASSERT_TRUE(eventually([&] { return countOf(4) >= 6; }));
    const auto requests = slave().requests();
    for (auto r = requests.end() - 2; r != requests.end(); ++r)
        EXPECT_EQ(r->start + r->count, 1);
}

TEST_P(CrmbOnEachTransport, WriteNowGoesOutAfterTheWritesQueuedBeforeIt) {
    waitForLink();
    master().readRegister(5);
    master().writeRegister(5, 111);
    master().writeNow(20, 77, true);
    EXPECT_EQ(slave().reg(5), 111);
    EXPECT_EQ(slave().reg(20), 77);
    const auto requests = slave().requests();
    std::ptrdiff_t multiple = -1;
    std::ptrdiff_t single = -1;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (requests[i].function == 16 && requests[i].start == 5)
            multiple = static_cast<std::ptrdiff_t>(i);
        if (requests[i].function == 6 && requests[i].start == 20)
            single = static_cast<std::ptrdiff_t>(i);
    }
    ASSERT_GE(multiple, 0);
    ASSERT_GT(single, multiple);
    // Confirmed only after a read pass that followed the single write.
    bool readAfter = false;
    for (std::size_t i = static_cast<std::size_t>(single) + 1; i < requests.size(); ++i)
        readAfter = readAfter || requests[i].function == 4;
    EXPECT_TRUE(readAfter);
    // The caller has seen 77 now: writing the old value back is a change.
    master().writeRegister(20, 0);
    master().flush();
    EXPECT_EQ(slave().reg(20), 0);
}

TEST_P(CrmbOnEachTransport, ReadBlockTakesALongPageAsItIs) {
    std::vector<std::uint16_t> page(2048);
    for (std::size_t i = 0; i < page.size(); ++i)
        page[i] = static_cast<std::uint16_t>(0x0100 + i);
    slave().setPage(65431, page);
    waitForLink();
    const std::vector<std::uint8_t> bytes = master().readBlock(65431, 2048);
    ASSERT_EQ(bytes.size(), 4096u);
    for (std::size_t i = 0; i < page.size(); ++i)
        ASSERT_EQ((bytes[2 * i] << 8) | bytes[2 * i + 1], page[i]) << i;
    const auto requests = slave().requests();
    const auto pageRead = std::find_if(requests.begin(), requests.end(),
                                       [](const auto& r) { return r.start == 65431; });
    ASSERT_NE(pageRead, requests.end());
    EXPECT_EQ(pageRead->count, 2048);
    EXPECT_EQ(pageRead->function, 4);
}

TEST_P(CrmbOnEachTransport, ElevenFailuresInARowTakeTheLinkDownUntilItAnswersAgain) {
    slave().setRegister(40, 42);
    waitForLink();
    master().readRegister(0);
    // Ten failed transactions are weathered: the read simply completes.
    slave().inject(Fault::Exception, 10);
    EXPECT_EQ(master().readRegister(40), 42);
    EXPECT_EQ(slave().faultsLeft(), 0);
    EXPECT_TRUE(master().isConnected());

    slave().inject(Fault::Silence, 1'000'000);
    // A single write caught by the loss gives up and is withdrawn.
    try {
        master().writeNow(41, 5, false);
        ADD_FAILURE() << "a write nobody answered was confirmed";
    } catch (const Crmb::e_refused&) {
        ADD_FAILURE() << "silence taken for a refusal";
    } catch (const Crmb::e_disconn&) {
    }
    ASSERT_TRUE(eventually([&] { return !master().isConnected(); }));
    EXPECT_GT(master().consecutiveErrors(), Crmb::toleratedFailures);
    EXPECT_TRUE(eventually([&] { return master().lastOutcome() == ModbusOutcome::Missing; }));
    EXPECT_THROW(master().readRegister(40), Crmb::e_disconn);
    EXPECT_THROW(master().writeRegister(40, 1), Crmb::e_disconn);
    EXPECT_THROW(master().flush(), Crmb::e_disconn);
    EXPECT_THROW(master().writeNow(40, 1, false), Crmb::e_disconn);
    EXPECT_THROW(master().readBlock(40, 1), Crmb::e_disconn);

    // Two more unanswered attempts: the worker is past any look at the write.
    const int left = slave().faultsLeft();
    ASSERT_TRUE(eventually([&] { return slave().faultsLeft() <= left - 2; }));
    const int singleWritesTried = countOf(6);
    slave().clearFaults(); // the worker kept trying all along
    waitForLink();
    EXPECT_EQ(master().readRegister(40), 42);
    master().flush(); // a single write still waiting would have gone out first
    EXPECT_EQ(slave().reg(41), 0);
    EXPECT_EQ(countOf(6), singleWritesTried) << "the withdrawn write was tried again";
}

TEST_P(CrmbOnEachTransport, IdentifiesEachFamilyByItsPath) {
    struct Case {
        const char* name;
        int unit;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> registers;
        InstrumentIdentity expected;
    };
    const Case cases[] = {
        {"inline and KVT3 families: model code in register 0", 204,
         {{0, 54239}, {1, 11}, {2, 22}, {4, 0x0001}, {5, 0x86A0}},
         {100000, 54239, 11, 22}},
        {"portable family: model code in register 6", 204,
         {{0, 3}, {6, 54236}, {7, 5}, {99, 4050}, {12, 0x0002}, {13, 0x0003}},
         {0x00020003, 54236, 5, 4050}},
        {"early KVT2 on unit 4 by its firmware version", 4,
         {{0, 7}, {99, 4050}, {12, 0}, {13, 77}}, {77, 54236, 0, 4050}},
        {"early FOJ2 on unit 4 by its firmware version", 4, {{0, 7}, {99, 50}, {13, 9}}, {9, 54235, 0, 50}},
        {"register 0 at 100 is no early instrument", 4, {{0, 100}, {99, 4050}}, {}},
        {"a version outside both ranges", 4, {{99, 3000}}, {}},
        {"the firmware path needs unit 4", 204, {{99, 4050}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrmbHarness fresh(GetParam());
        fresh.slave->setUnit(static_cast<std::uint8_t>(c.unit));
        fresh.master->setSlaveAddress(c.unit);
        for (const auto& [address, value] : c.registers)
            fresh.slave->setRegister(address, value);
        ASSERT_TRUE(eventually([&] { return fresh.master->isConnected(); }));
        EXPECT_EQ(fresh.master->identify(), c.expected);
    }
}

TEST_P(CrmbOnEachTransport, DestroyingTheMasterStopsTheWorkerAndClosesTheLine) {
    waitForLink();
    master().writeRegister(3, 9);
    // The worker is in the middle of a transaction that is never answered.
    slave().inject(Fault::Silence, 1'000'000);
    const auto asked = slave().requests().size();
    ASSERT_TRUE(eventually([&] { return slave().requests().size() > asked; }));
    std::atomic<bool> destroyed{false};
    std::jthread owner([&] {
        h.master.reset(); // the last owner
        destroyed = true;
    });
    EXPECT_TRUE(eventually([&] { return destroyed.load(); })) << "the destructor did not end";
    // Only a stopped worker lets the line be closed, and the far end sees it.
    EXPECT_TRUE(eventually([&] { return slave().hangUps() == 1; }));
    if (!destroyed)
        slave().clearFaults(); // let the test end
}

TEST(Crmb, DestroyingTheMasterEndsWhileTheLineTakesNothing) {
    test::PtyPair pty;
    pty.fillTowardsMaster(); // nothing reads the far end: every request's write stalls
    auto master = std::make_shared<Crmb>(test::fastTiming());
    master->openSerial(pty.slavePath(), 115200, CrPort::EvenParity, 10, 100, 20);
    std::atomic<bool> destroyed{false};
    std::jthread owner([&] {
        std::this_thread::sleep_for(50ms); // the worker is writing by now
        master.reset();
        destroyed = true;
    });
    const bool ended = eventually([&] { return destroyed.load(); });
    if (!ended)
        pty.closeMaster(); // lets a writer stuck for ever go, so that the test can end
    owner.join();
    EXPECT_TRUE(ended) << "the worker waited for room on the line for ever";
}

TEST(Crmb, NeverOpenedMasterIsNotConnected) {
    const auto master = std::make_shared<Crmb>(test::fastTiming());
    EXPECT_FALSE(master->isConnected());
    EXPECT_EQ(master->transport(), Crmb::NoTransport);
    EXPECT_EQ(master->identify(), InstrumentIdentity{});
    EXPECT_THROW(master->readRegister(0), Crmb::e_disconn);
    EXPECT_THROW(master->readBlock(0, 4), Crmb::e_disconn);
    EXPECT_THROW(master->openTcp("not an address", 1), std::invalid_argument);
}

TEST(Crmb, WritingTheSeenValueQueuesNothingAndOnlyTheLastValueGoesOut) {
    // A poll interval that never comes: only flushes make passes here.
    Crmb::Timing timing = test::fastTiming();
    timing.tcpPollInterval = std::chrono::hours(1);
    CrmbHarness h(Transport::ModbusTcp, timing);
    Crmb& master = *h.master;
    ASSERT_TRUE(eventually([&] { return master.isConnected(); }));
    const auto writes = [&] {
        std::vector<FakeModbusSlave::Request> found;
        for (const auto& r : h.slave->requests())
            if (r.function == 16)
                found.push_back(r);
        return found;
    };
    EXPECT_EQ(master.writeRegister(10, 0), 0); // the value it has seen: no change
    master.flush();
    EXPECT_TRUE(writes().empty());

    EXPECT_EQ(master.writeRegister(10, 5), 0);
    EXPECT_EQ(master.writeRegister(10, 6), 5);
    EXPECT_EQ(master.writeRegister(11, 7), 0);
    master.flush();
    ASSERT_EQ(writes().size(), 1u); // one run of two registers, 6 and 7
    EXPECT_EQ(writes()[0].start, 10);
    EXPECT_EQ(writes()[0].count, 2);
    EXPECT_EQ(h.slave->reg(10), 6);
    EXPECT_EQ(h.slave->reg(11), 7);

    master.writeRegister(10, 9);
    master.writeRegister(10, 6); // back to what the instrument holds
    master.flush();
    EXPECT_EQ(writes().size(), 1u);
}

TEST(Crmb, IdentificationDoesNotWaitForThePollInterval) {
    Crmb::Timing timing = test::fastTiming();
    timing.tcpPollInterval = std::chrono::hours(1); // a line is read at once, then never by itself
    for (const int unit : {204, 4}) {
        SCOPED_TRACE(unit);
        CrmbHarness h(Transport::ModbusTcp, timing);
        h.master->setSlaveAddress(unit);
        if (unit == 204)
            h.slave->setRegisters(0, {54239, 1, 4030, 0, 0, 7});
        else
            h.slave->setRegisters(99, {4050});
        ASSERT_TRUE(eventually([&] { return h.master->isConnected(); }));
        const InstrumentIdentity id = h.master->identify(std::chrono::steady_clock::now() + 10s);
        EXPECT_EQ(id.modelCode, unit == 204 ? model::KVT3 : model::KVT2);
    }
}

TEST(Crmb, TypedValuesTakeTheirRegisterLayout) {
    struct Case {
        const char* name;
        std::function<void(Crmb&)> write;
        std::vector<std::uint16_t> words;
        std::function<bool(Crmb&)> readsBack;
    };
    using D = Crmb::Direction;
    const std::uint16_t a = 30;
    const Case cases[] = {
        {"s32 -1 as two's complement", [](Crmb& m) { std::int32_t v = -1; m.exchange32(D::Write, a, v); },
         {0xFFFF, 0xFFFF}, [](Crmb& m) { std::int32_t v = 0; m.exchange32(D::Read, a, v); return v == -1; }},
        {"s32 -65536", [](Crmb& m) { std::int32_t v = -65536; m.exchange32(D::Write, a, v); },
         {0xFFFF, 0x0000}, [](Crmb& m) { std::int32_t v = 0; m.exchange32(D::Read, a, v); return v == -65536; }},
        {"u32 high word first", [](Crmb& m) { std::uint32_t v = 0x12345678; m.exchange32(D::Write, a, v); },
         {0x1234, 0x5678}, [](Crmb& m) { std::uint32_t v = 0; m.exchange32(D::Read, a, v); return v == 0x12345678; }},
        {"time after 2038 stays positive", [](Crmb& m) { std::int64_t v = 4'000'000'000; m.exchangeTime(D::Write, a, v); },
         {0xEE6B, 0x2800}, [](Crmb& m) { std::int64_t v = 0; m.exchangeTime(D::Read, a, v); return v == 4'000'000'000; }},
        {"i16 missing mark", [](Crmb& m) { int v = INT_MIN; m.exchange(D::Write, a, v); },
         {0x8000}, [](Crmb& m) { int v = 0; m.exchange(D::Read, a, v); return v == INT_MIN; }},
        {"i16 negative", [](Crmb& m) { int v = -2; m.exchange(D::Write, a, v); },
         {0xFFFE}, [](Crmb& m) { int v = 0; m.exchange(D::Read, a, v); return v == -2; }},
        {"s8 widened", [](Crmb& m) { std::int8_t v = -3; m.exchange(D::Write, a, v); },
         {0xFFFD}, [](Crmb& m) { std::int8_t v = 0; m.exchange(D::Read, a, v); return v == -3; }},
        {"r100 negative rounds away from zero", [](Crmb& m) { double v = -1.505; m.exchange(D::Write, a, v); },
         {0xFF69}, [](Crmb& m) { double v = 0; m.exchange(D::Read, a, v); return v == -1.51; }},
        {"r100 missing mark", [](Crmb& m) { double v = std::numeric_limits<double>::min(); m.exchange(D::Write, a, v); },
         {0x8000}, [](Crmb& m) { double v = 0; m.exchange(D::Read, a, v); return v == std::numeric_limits<double>::min(); }},
        {"text one character per register", [](Crmb& m) { std::string t = "AB"; m.exchangeText(D::Write, a, t, 4); },
         {'A', 'B', 0}, [](Crmb& m) { std::string t; m.exchangeText(D::Read, a, t, 4); return t == "AB"; }},
        {"text2 odd length", [](Crmb& m) { std::string t = "ABC"; m.exchangeText(D::Write, a, t, -6); },
         {0x4142, 0x4300}, [](Crmb& m) { std::string t; m.exchangeText(D::Read, a, t, -6); return t == "ABC"; }},
        {"text2 ending on a register boundary", [](Crmb& m) { std::string t = "ABCD"; m.exchangeText(D::Write, a, t, -6); },
         {0x4142, 0x4344, 0}, [](Crmb& m) { std::string t; m.exchangeText(D::Read, a, t, -6); return t == "ABCD"; }},
        {"wide text", [](Crmb& m) { std::u16string t = u"H\u00e9"; m.exchangeText(D::Write, a, t, 3); },
         {'H', 0xE9, 0}, [](Crmb& m) { std::u16string t; m.exchangeText(D::Read, a, t, 3); return t == u"H\u00e9"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrmbHarness h(Transport::ModbusTcp);
        // Fill with something that differs, so every register is written.
        h.slave->setRegisters(a, std::vector<std::uint16_t>(4, 0x5555));
        ASSERT_TRUE(eventually([&] { return h.master->isConnected(); }));
        for (std::uint16_t r = a; r < a + 4; ++r)
            h.master->readRegister(r);
        c.write(*h.master);
        h.master->flush();
        for (std::size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(h.slave->reg(static_cast<std::uint16_t>(a + i)), c.words[i]) << i;
        // And back from the wire, not from the mirror.
        h.master->forget();
        EXPECT_TRUE(c.readsBack(*h.master));
    }
}

// A caller sleeps until the worker has news for it: each wake-up answers a
// transaction or an acknowledgement, so a caller that looked again after
// every sleep step (dozens of times during the pauses below) is caught.
// The count does not depend on how fast the machine is.
TEST(Crmb, CallersWakeOnlyWhenTheWorkerHasNews) {
    Crmb::Timing timing = test::fastTiming();
    timing.tcpSendPause = 60ms;
    timing.singleWritePause = 60ms;
    timing.tcpPollInterval = 200ms;
    CrmbHarness h(Transport::ModbusTcp, timing);
    for (std::uint16_t a = 0; a < 8; ++a)
        h.slave->setRegister(a, static_cast<std::uint16_t>(a + 100));
    ASSERT_TRUE(eventually([&] {
        try {
            // Register 4 is known before it is written: a pass that read it
            // for the first time would otherwise take the instrument's value.
            return h.master->isConnected() && h.master->readRegister(4) == 104;
        } catch (const Crmb::e_disconn&) {
            return false;
        }
    }));

    struct Case {
        const char* name;
        std::function<void(Crmb&)> call;
    };
    const Case cases[] = {
        {"writeNow", [](Crmb& m) { m.writeNow(2, 7, false); }},
        {"flush", [](Crmb& m) { m.writeRegister(4, 9); m.flush(); }},
        {"readBlock", [](Crmb& m) { EXPECT_EQ(m.readBlock(5, 2).size(), 4u); }},
        {"readRegister", [](Crmb& m) { EXPECT_EQ(m.readRegister(7), 107); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t requestsBefore = h.slave->requests().size();
        const std::uint64_t wakeUpsBefore = h.master->callerWakeUps();
        c.call(*h.master);
        const std::size_t transactions = h.slave->requests().size() - requestsBefore;
        const std::uint64_t wakeUps = h.master->callerWakeUps() - wakeUpsBefore;
        EXPECT_GE(transactions, 1u);
        // One look at the start, at most two pieces of news per
        // transaction (its data, the end of its pass) and one acknowledgement.
        EXPECT_LE(wakeUps, 2 * transactions + 2);
    }
    EXPECT_EQ(h.slave->reg(2), 7);
    EXPECT_EQ(h.slave->reg(4), 9);
}

// While the worker waits for its next poll, a caller carries out its own
// request: it never sleeps, so each call costs it the one look at the start,
// where a hand-over to the worker and back costs at least two. Only the first
// calls may find the worker still on its way to its wait.
TEST(Crmb, CallerCarriesOutItsRequestWhileTheWorkerWaits) {
    Crmb::Timing timing = test::fastTiming();
    timing.tcpPollInterval = std::chrono::hours(1); // a line is read at once, then never by itself
    CrmbHarness h(Transport::ModbusTcp, timing);
    h.slave->setRegisters(0, {10, 11, 12, 13});
    ASSERT_TRUE(eventually([&] { return h.master->isConnected(); }));

    constexpr int rounds = 20;
    const std::uint64_t wakeUpsBefore = h.master->callerWakeUps();
    for (int i = 0; i < rounds; ++i) {
        const auto value = static_cast<std::uint16_t>(100 + i);
        h.master->writeNow(0, value, false);
        h.master->writeRegister(1, value);
        h.master->flush();
        EXPECT_EQ(h.master->readBlock(0, 2), (std::vector<std::uint8_t>{0, std::uint8_t(value), 0, std::uint8_t(value)}));
        h.master->fetch({static_cast<std::uint16_t>(2 + i % 2)});
    }
    const std::uint64_t calls = 4 * rounds;
    EXPECT_LE(h.master->callerWakeUps() - wakeUpsBefore, calls + 4);
    EXPECT_EQ(h.master->readRegister(3), 13);
    EXPECT_EQ(h.slave->reg(0), 119);
    EXPECT_EQ(h.slave->reg(1), 119);
}

// A transaction that fails while its caller carries it out goes back to the
// worker, which tries it again; the caller gets its answer all the same.
TEST(Crmb, FailureOfARequestCarriedOutByItsCallerIsLeftToTheWorker) {
    Crmb::Timing timing = test::fastTiming();
    timing.tcpPollInterval = std::chrono::hours(1);
    const Fault faults[] = {Fault::Silence, Fault::Exception, Fault::CloseConnection, Fault::WrongTransaction};
    for (const Fault fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault));
        CrmbHarness h(Transport::ModbusTcp, timing);
        h.slave->setRegisters(0, {7, 8});
        ASSERT_TRUE(eventually([&] { return h.master->isConnected(); }));
        h.master->readBlock(0, 1); // the worker is waiting for its next poll now

        h.slave->inject(fault, 1);
        EXPECT_EQ(h.master->readBlock(0, 2), (std::vector<std::uint8_t>{0, 7, 0, 8}));
        EXPECT_EQ(h.slave->faultsLeft(), 0);
        h.slave->inject(fault, 1);
        h.master->writeNow(1, 9, false);
        EXPECT_EQ(h.slave->faultsLeft(), 0);
        EXPECT_EQ(h.slave->reg(1), 9);
        EXPECT_TRUE(h.master->isConnected());
    }
}

// The worker's poll falls due again and again while a caller carries out
// flushes and block reads: the worker waits for the role, is woken when the
// caller leaves it and goes on polling.
TEST(Crmb, WorkerPollsAgainAfterACallerCarriedOutItsRequests) {
    Crmb::Timing timing = test::fastTiming();
    timing.tcpPollInterval = 1ms;
    CrmbHarness h(Transport::ModbusTcp, timing);
    h.slave->setRegisters(0, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    ASSERT_TRUE(eventually([&] {
        try {
            return h.master->isConnected() && h.master->readRegister(10) == 1;
        } catch (const Crmb::e_disconn&) {
            return false;
        }
    }));
    for (std::uint16_t round = 2; round < 200; ++round) {
        SCOPED_TRACE(round);
        h.master->writeRegister(0, round);
        h.master->flush();
        ASSERT_EQ(h.master->readBlock(0, 1), (std::vector<std::uint8_t>{0, std::uint8_t(round)}));
        // Only the worker's poll brings this into the mirror.
        h.slave->setRegister(10, round);
        ASSERT_TRUE(eventually([&] { return h.master->readRegister(10) == round; }, 2s));
    }
}

// A refresh reads the whole polled range anew, blocks far apart alike,
// although every cell is in the mirror already and no poll is due.
TEST(Crmb, RefreshReadsThePolledRangeAnewWithoutWaitingForThePoll) {
    Crmb::Timing timing = test::fastTiming();
    timing.tcpPollInterval = std::chrono::hours(1);
    CrmbHarness h(Transport::ModbusTcp, timing);
    h.slave->setRegister(0, 1);
    h.slave->setRegister(300, 2);
    ASSERT_TRUE(eventually([&] { return h.master->isConnected(); }));
    h.master->fetch({0, 300});
    ASSERT_EQ(h.master->readRegister(0), 1);
    ASSERT_EQ(h.master->readRegister(300), 2);

    h.slave->setRegister(0, 3);
    h.slave->setRegister(300, 4);
    h.master->fetch({0, 300}); // both cells held: nothing is read
    EXPECT_EQ(h.master->readRegister(300), 2);
    h.master->refresh();
    EXPECT_EQ(h.master->readRegister(0), 3);
    EXPECT_EQ(h.master->readRegister(300), 4);
}

TEST(Crmb, MachineSettingSetsThePauseAfterEachModbusTcpRequest) {
    test::TestEnvironment env;
    const CRegistry machine(CRegistry::Root::LocalMachine);
    const auto builtin = Crmb::Timing{}.tcpSendPause;
    EXPECT_EQ(builtin, 150ms);
    EXPECT_EQ(Crmb::Timing::forMachine(machine).tcpSendPause, builtin); // absent

    struct Case {
        QString stored;
        std::chrono::milliseconds expected;
    };
    const Case cases[] = {
        {QStringLiteral("0"), 0ms},
        {QStringLiteral("20"), 20ms},
        {QStringLiteral("2000"), 2000ms},
        {QStringLiteral("2001"), builtin},
        {QStringLiteral("-1"), builtin},
        {QStringLiteral("fast"), builtin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        ASSERT_TRUE(machine.write_text(SettingName::ModbusTcpRequestPause, c.stored));
        const Crmb::Timing timing = Crmb::Timing::forMachine(machine);
        EXPECT_EQ(timing.tcpSendPause, c.expected);
        EXPECT_EQ(timing.singleWritePause, Crmb::Timing{}.singleWritePause); // the rest stays
    }
}

TEST(Crmb, SerialPortLostOnAnErrorIsOpenedAgainByItsPath) {
    test::TestEnvironment env;
    const QByteArray link = env.path("ttyInstrument").toLocal8Bit();
    auto first = std::make_unique<test::PtyPair>();
    auto firstSlave = std::make_unique<FakeModbusSlave>(first->masterFd());
    firstSlave->setRegister(0, 1);
    ASSERT_EQ(::symlink(first->slavePath().toLocal8Bit().constData(), link.constData()), 0);

    const auto master = std::make_shared<Crmb>(test::fastTiming());
    master->openSerial(QString::fromLocal8Bit(link), 115200, CrPort::EvenParity, 10, 100, 20);
    ASSERT_TRUE(eventually([&] { return master->isConnected(); }));
    EXPECT_EQ(master->readRegister(0), 1);

    // The adaptor is unplugged and comes back as another device node.
    test::PtyPair second;
    FakeModbusSlave secondSlave(second.masterFd());
    secondSlave.setRegister(0, 2);
    ASSERT_EQ(::unlink(link.constData()), 0);
    ASSERT_EQ(::symlink(second.slavePath().toLocal8Bit().constData(), link.constData()), 0);
    firstSlave.reset();
    first.reset();

    ASSERT_TRUE(eventually([&] {
        try {
            return master->readRegister(0) == 2;
        } catch (const Crmb::e_disconn&) {
            return false;
        }
    }));
}

TEST(Crmb, SerialOpenErrorsReachTheCaller) {
    test::PtyPair pty;
    CrPort holder;
    holder.open(pty.slavePath(), 9600, CrPort::NoParity, 0, 0, 1);
    const auto master = std::make_shared<Crmb>(test::fastTiming());
    try {
        master->openSerial(pty.slavePath(), 9600, CrPort::EvenParity, 20, 333, 500);
        FAIL() << "a held port was opened";
    } catch (const PortError& e) {
        EXPECT_EQ(e.id(), Str::SerialPortUnavailable);
    }
    EXPECT_EQ(master->transport(), Crmb::NoTransport);
    holder.close();
    master->openSerial(pty.slavePath(), 9600, CrPort::EvenParity, 20, 333, 500);
    EXPECT_EQ(master->transport(), Crmb::SerialRtu);
}
