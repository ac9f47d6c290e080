// The instrument classes on a link that misbehaves: an instrument that
// refuses writes, and one that stops answering.

#include "DownloadHarness.h"

#include "comms/IdentificationCycle.h"
#include "instruments/Kvt2mb.h"
#include "instruments/kvt3mb.h"
#include "instruments/wqnmb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

// A KVT2 that refuses the settings write code: the settings are not sent
// without it, register 250 is still written back (a refused write may have
// been taken on an earlier try whose answer was lost), and the caller hears
// that the instrument refused.
TEST(InstrumentLink, Kvt2RefusedWriteCodeStillRestoresRegister250) {
    DownloadHarness h(DownloadHarness::family("kvt2", 0), DownloadHarness::Line::RtuOverTcp);
    ASSERT_EQ(h.modelCode(), kvt2::kvt2Model);
    Kvt2mb k(h.mb(), Kvt2mb::configuredWriteCode());
    k.sync(Instrument::ReadWithSettings);
    const int testTime = k.set.test_time;
    k.set.test_time = testTime + 5;

    sim::FaultPlan refuseAll;
    refuseAll.refuseWritesEvery = 1;
    h.simulator().setFaults(refuseAll);
    EXPECT_THROW(k.sync(Instrument::Write), WriteRefused);
    // The code and then its restore, each sent as often as the master tries
    // a refused write; no settings in between.
    EXPECT_EQ(h.simulator().refusedWriteCount(), 2u * Crmb::refusedWriteAttempts);
    EXPECT_EQ(h.mb()->refusedWrites(), 2);
    EXPECT_EQ(h.simulator().inspect([](sim::ModbusSlave& s) { return s.bank().number("test_time"); }),
              testTime);
}

struct Silent {
    const char* family;
    std::function<std::unique_ptr<Instrument>(std::shared_ptr<Crmb>)> make;
};

void PrintTo(const Silent& c, std::ostream* os) { *os << c.family; }

class SilentInstrument : public ::testing::TestWithParam<Silent> {};

// An instrument that falls silent is reported as not connected within a
// few seconds, long before the master (at the protocol's own time-outs)
// calls the link lost.
TEST_P(SilentInstrument, IsConnectedGivesUpBeforeTheMasterCallsTheLinkLost) {
    const Silent c = GetParam();
    DownloadHarness h(DownloadHarness::family(c.family, 0), DownloadHarness::Line::RtuOverTcp);
    auto mb = std::make_shared<Crmb>(); // the protocol's time-outs, not the harness's short ones
    mb->openTcp(QStringLiteral("127.0.0.1"), Crmb::RtuOverTcp, h.simulator().port());
    IdentificationCycle cycle(*mb);
    ASSERT_TRUE(cycle.run(10s));
    const std::unique_ptr<Instrument> instrument = c.make(mb);
    ASSERT_TRUE(instrument->isConnected());

    sim::FaultPlan silence;
    silence.silentAfter = static_cast<int>(h.simulator().requestCount());
    h.simulator().setFaults(silence);
    mb->forget(); // identification must ask the instrument again
    auto connected = std::async(std::launch::async, [&instrument] { return instrument->isConnected(); });
    ASSERT_EQ(connected.wait_for(60s), std::future_status::ready);
    EXPECT_FALSE(connected.get());
    EXPECT_TRUE(mb->isConnected()) << "isConnected waited until the master called the link lost";
}

INSTANTIATE_TEST_SUITE_P(
    Families, SilentInstrument,
    ::testing::Values(Silent{"kvt3", [](std::shared_ptr<Crmb> mb) -> std::unique_ptr<Instrument> {
                                 return std::make_unique<kvt3mb>(std::move(mb));
                             }},
                      Silent{"hwu", [](std::shared_ptr<Crmb> mb) -> std::unique_ptr<Instrument> {
                                 return std::make_unique<wqnmb>(std::move(mb));
                             }}));

} // namespace
} // namespace corvane::test
