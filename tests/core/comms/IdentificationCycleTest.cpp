/*
 * Tests that IdentificationCycle asks a connection for its identity once per tick, that it holds
 * each unit address for thirty unanswered asks before switching between 204 and 4, and that it
 * stops asking once an identity came back. It also tests that run gives up at its time limit, and
 * it checks the static texts for model codes and firmware numbers from tables. FakeTarget stands
 * in for the connection and records every address it was asked at, so the tests read the switching
 * order from that record.
 */
#include "comms/IdentificationCycle.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using corvane::IdentificationCycle;
using corvane::InstrumentIdentity;

namespace {

// An instrument that answers only at one unit address; records the
// addresses it was asked at.
class FakeTarget : public corvane::Connection {
public:
    // With answersAt set to -1 no address ever matches, so the target never answers.
    FakeTarget(int answersAt, int startAddress) : answersAt_(answersAt), address_(startAddress) {}
    InstrumentIdentity identify(Deadline) override {
        asked.push_back(address_);
        // An empty InstrumentIdentity is what the cycle sees as no answer.
        return address_ == answersAt_ ? identity : InstrumentIdentity{};
    }
    int slaveAddress() const override { return address_; }
    void setSlaveAddress(int address) override { address_ = address; }

    InstrumentIdentity identity{20123456, 54235, 0, 50};
    std::vector<int> asked;

private:
    int answersAt_;
    int address_;
};

} // namespace

TEST(IdentificationCycle, SwitchesToAddressFourAfterThirtyTicks) {
    FakeTarget legacy(4, 204);
    IdentificationCycle cycle(legacy);
    // tick returns true once an identity is held, so the loop counts the unanswered ticks; the cap
    // of 1000 makes a cycle that never succeeds fail instead of hanging.
    int ticks = 0;
    while (!cycle.tick() && ticks < 1000)
        ++ticks;
    EXPECT_EQ(ticks, 30) << "thirty unanswered ticks at 204, then the answer at 4";
    // Thirty asks at 204 (indices 0 to 29) plus the answered ask at 4 make 31 entries.
    ASSERT_EQ(legacy.asked.size(), 31u);
    EXPECT_EQ(legacy.asked[29], 204);
    EXPECT_EQ(legacy.asked[30], 4);
    ASSERT_TRUE(cycle.identity());
    EXPECT_EQ(*cycle.identity(), legacy.identity);
    EXPECT_TRUE(cycle.tick());
    EXPECT_EQ(legacy.asked.size(), 31u) << "an identified instrument is not asked again";
}

TEST(IdentificationCycle, AlternatesWhileNothingAnswers) {
    FakeTarget nobody(-1, 17);
    IdentificationCycle cycle(nobody);
    for (int i = 0; i < 120; ++i)
        EXPECT_FALSE(cycle.tick());
    // Any address but 204 goes to 204 first.
    EXPECT_EQ(nobody.asked[0], 17);
    // Each address is held for thirty asks: indices 0 to 29 at 17, 30 to 59 at 204, 60 to 89 at 4,
    // and 90 on at 204 again, so indices 89 and 90 lie on either side of a switch.
    EXPECT_EQ(nobody.asked[30], 204);
    EXPECT_EQ(nobody.asked[60], 4);
    EXPECT_EQ(nobody.asked[90], 204);
    EXPECT_EQ(nobody.asked[89], 4);
    EXPECT_FALSE(cycle.identity());
}

TEST(IdentificationCycle, RunEndsAtTheTimeout) {
    FakeTarget nobody(-1, 204);
    IdentificationCycle cycle(nobody);
    EXPECT_FALSE(cycle.run(std::chrono::milliseconds(20), std::chrono::milliseconds(1)));
    // Even a 20 ms limit lets at least one ask through before run gives up.
    EXPECT_GE(nobody.asked.size(), 1u);

    FakeTarget kvt3(204, 204);
    kvt3.identity = {30000001, 54239, 1, 4030};
    IdentificationCycle found(kvt3);
    // A zero time limit still asks once, so a target that answers at its starting address is
    // found.
    const auto id = found.run(std::chrono::milliseconds(0));
    ASSERT_TRUE(id);
    EXPECT_EQ(id->modelCode, 54239);
}

TEST(IdentificationCycle, FamilyAndFirmwareTexts) {
    const std::vector<std::pair<int, QString>> families{
        {54235, QStringLiteral("FOJ2")}, {54236, QStringLiteral("KVT2")}, {54237, QStringLiteral("HWU")},
        {54238, QStringLiteral("YFE")},  {54239, QStringLiteral("KVT3")}, {54240, QStringLiteral("YFE")},
        {54241, QString()},             {0, QString()}};
    // Codes outside the table, including 0, give an empty name; 54238 and 54240 both map to YFE.
    for (const auto& [code, name] : families)
        EXPECT_EQ(IdentificationCycle::familyName(code), name) << code;
    EXPECT_EQ(IdentificationCycle::firmwareText(4030), QStringLiteral("4.30"));
    EXPECT_EQ(IdentificationCycle::firmwareText(50), QStringLiteral("0.50"));
}
