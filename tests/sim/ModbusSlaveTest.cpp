/*
 * Drives ModbusSlave directly with request PDUs: a function code followed by big-endian fields,
 * with no unit address or CRC. The slave is built from FamilyModel::create. handle takes a unit
 * address and a PDU and returns a reply that tests false when the slave stays silent. The tests
 * cover identification registers for each family, exception replies, writes by functions 6 and 16,
 * broadcasts, a change of address, long log page reads, the KVT2 log handed out test by test, log
 * erase and prepare, and the clock.
 */
#include "sim/ModbusSlave.h"

#include <gtest/gtest.h>

#include <string>

using namespace corvane::sim;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Throws invalid_argument when create gives no model for the family name, so a misspelt family
// fails loudly instead of running against nothing.
ModbusSlave slaveOf(const std::string& family, FamilyOptions options = {}) {
    auto model = FamilyModel::create(family, options);
    if (!model)
        throw std::invalid_argument(family);
    return ModbusSlave(std::move(model));
}

// Builds a function 4 read PDU with start and count high byte first.
Bytes read(std::uint16_t start, std::uint16_t count) {
    return {4, static_cast<std::uint8_t>(start >> 8), static_cast<std::uint8_t>(start),
            static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
}

std::uint16_t replyWord(const Bytes& reply, std::size_t index) {
    // A reply holds the function code, then a byte count, then the data, so word i sits at bytes 2
    // + 2i and 3 + 2i; at() throws if the reply is shorter.
    return static_cast<std::uint16_t>((reply.at(2 + 2 * index) << 8) | reply.at(3 + 2 * index));
}

// Gives each family its expected unit address and the register indices of its model code, firmware
// and two-word serial number (high word first).
struct IdentityCase {
    std::string family;
    bool legacy;
    int unit;
    std::uint16_t modelRegister;
    int modelCode;
    std::uint16_t firmwareRegister;
    int firmware;
    std::uint16_t serialRegister;
};

class FamilyIdentity : public testing::TestWithParam<IdentityCase> {};

} // namespace

// The registers each of the three identification paths reads.
TEST_P(FamilyIdentity, AnswersTheIdentificationReads) {
    const IdentityCase& c = GetParam();
    FamilyOptions options;
    options.legacy = c.legacy;
    options.seed = 77;
    ModbusSlave slave = slaveOf(c.family, options);
    EXPECT_EQ(slave.slaveAddress(), c.unit);

    // 125 registers is the largest plain read the slave accepts (126 is refused below), so the
    // reply is 2 + 250 bytes.
    const auto reply = slave.handle(static_cast<std::uint8_t>(c.unit), read(0, 125));
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->size(), 2u + 250u);
    EXPECT_EQ(reply->at(1), 250);
    EXPECT_EQ(replyWord(*reply, c.modelRegister), c.modelCode);
    EXPECT_EQ(replyWord(*reply, c.firmwareRegister), c.firmware);
    const std::uint32_t serial = (std::uint32_t{replyWord(*reply, c.serialRegister)} << 16) |
                                 replyWord(*reply, c.serialRegister + 1u);
    EXPECT_NE(serial, 0u);
    // With seed 77 the serial must end in 000077.
    EXPECT_EQ(serial % 1000000u, 77u) << "the seed shapes the serial number";
    if (c.legacy) {
        EXPECT_EQ(replyWord(*reply, 6), 0);
        EXPECT_EQ(replyWord(*reply, 7), 0);
        EXPECT_LT(replyWord(*reply, 0), 100);
    }
    // Chooses an address the slave does not answer to: 4 for the default unit 204, and 204 for the
    // legacy unit 4.
    const int other = c.unit == 204 ? 4 : 204;
    EXPECT_FALSE(slave.handle(static_cast<std::uint8_t>(other), read(0, 1)))
        << "another unit address gets no answer";
}

// The name generator appends "Legacy" so that kvt2 and foj2, which each appear twice, get distinct
// test names.
INSTANTIATE_TEST_SUITE_P(
    Families, FamilyIdentity,
    testing::Values(IdentityCase{"kvt3", false, 204, 0, 54239, 2, 4030, 4},
                    IdentityCase{"hwu", false, 204, 0, 54237, 2, 3060, 4},
                    IdentityCase{"wqn", false, 204, 0, 54237, 2, 3060, 4},
                    IdentityCase{"yfe", false, 204, 0, 54238, 2, 2010, 4},
                    IdentityCase{"kvt2", false, 204, 6, 54236, 99, 4050, 12},
                    IdentityCase{"foj2", false, 204, 6, 54235, 99, 50, 12},
                    IdentityCase{"kvt2", true, 4, 6, 0, 99, 4050, 12},
                    IdentityCase{"foj2", true, 4, 6, 0, 99, 50, 12}),
    [](const auto& info) { return info.param.family + (info.param.legacy ? "Legacy" : ""); });

// An exception reply is the request's function code with the high bit set (4 becomes 0x84, 16
// becomes 0x90), followed by the exception code.
TEST(ModbusSlave, RefusesWhatAnInstrumentRefuses) {
    ModbusSlave slave = slaveOf("kvt3");
    struct Case {
        Bytes request;
        Bytes reply;
    };
    // read(0, 0) and read(0, 126) fall outside 1..125, and {4, 0} is a truncated PDU; all three
    // give IllegalValue.
    const std::vector<Case> cases{
        {read(0, 0), {0x84, ModbusSlave::IllegalValue}},
        {read(0, 126), {0x84, ModbusSlave::IllegalValue}},
        {read(65431, 2047), {0x84, ModbusSlave::IllegalValue}},  // a page is read whole
        {read(65500, 100), {0x84, ModbusSlave::IllegalAddress}}, // past register 65535
        {{6, 0, 0, 0, 1}, {0x86, ModbusSlave::IllegalAddress}},  // the model code is read-only
        {{6, 0, 250, 0, 1}, {0x86, ModbusSlave::IllegalAddress}}, // not in the map
        {{16, 0, 7, 0, 2, 4, 0, 1, 0}, {0x90, ModbusSlave::IllegalValue}}, // data too short
        {{16, 0, 29, 0, 2, 4, 0, 1, 0, 1}, {0x90, ModbusSlave::IllegalAddress}}, // 30 is status
        {{5, 0, 1, 0xFF, 0}, {0x85, ModbusSlave::IllegalFunction}},
        {{4, 0}, {0x84, ModbusSlave::IllegalValue}},
    };
    for (const Case& c : cases) {
        const auto reply = slave.handle(204, c.request);
        ASSERT_TRUE(reply);
        EXPECT_EQ(*reply, c.reply) << "request function " << int(c.request[0]);
    }
    EXPECT_EQ(slave.bank().get(7), 1) << "a refused write changes nothing";
}

TEST(ModbusSlave, WritesSettingsAndServesFunctionThreeAsFour) {
    ModbusSlave slave = slaveOf("wqn");
    // 0x012C = 300, written to register 18, which holds test_time.
    const auto single = slave.handle(204, Bytes{6, 0, 18, 0x01, 0x2C});
    ASSERT_TRUE(single);
    EXPECT_EQ(*single, (Bytes{6, 0, 18, 0x01, 0x2C})) << "function 6 echoes the request";
    EXPECT_EQ(slave.bank().number("test_time"), 300);

    // Function 16 at register 10 writes two registers (4 data bytes); the reply echoes only the
    // start register and the count.
    const auto multiple = slave.handle(204, Bytes{16, 0, 10, 0, 2, 4, 'L', 'I', 'N', 'E'});
    ASSERT_TRUE(multiple);
    EXPECT_EQ(*multiple, (Bytes{16, 0, 10, 0, 2}));
    EXPECT_EQ(slave.bank().text("ref").substr(0, 4), "LINE");

    auto holding = read(18, 1);
    // Switching the same PDU to function 3 returns the value that was just written, so holding
    // reads see the input registers.
    holding[0] = 3;
    const auto reply = slave.handle(204, holding);
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, (Bytes{3, 2, 0x01, 0x2C}));
}

TEST(ModbusSlave, BroadcastWritesAreCarriedOutSilently) {
    ModbusSlave slave = slaveOf("kvt3");
    // Unit 0 is a broadcast: the write to register 7 takes effect, but no reply goes back, and a
    // read sent as a broadcast gets none either.
    EXPECT_FALSE(slave.handle(0, Bytes{6, 0, 7, 0, 9}));
    EXPECT_EQ(slave.bank().number("repeat_n"), 9);
    EXPECT_FALSE(slave.handle(0, read(0, 1)));
}

TEST(ModbusSlave, AnswersAtTheAddressWrittenToRegisterSix) {
    ModbusSlave slave = slaveOf("kvt3");
    // The reply to the write still comes back; only later requests must use the new address 17.
    const auto reply = slave.handle(204, Bytes{6, 0, 6, 0, 17});
    ASSERT_TRUE(reply);
    EXPECT_EQ(slave.slaveAddress(), 17);
    EXPECT_FALSE(slave.handle(204, read(0, 1)));
    EXPECT_TRUE(slave.handle(17, read(0, 1)));
}

// A reply's byte count is a single byte, so a page of 2048 registers (4096 bytes) or 512 registers
// (1024 bytes) carries only the low byte, here 0. The data length still follows the full count,
// and word 0 is the record size.
TEST(ModbusSlave, LongPageReadCarriesTheLowByteOfItsLength) {
    struct Case {
        std::string family;
        std::uint16_t page;
        std::uint16_t count;
        std::uint16_t recordSize;
    };
    for (const Case& c : {Case{"kvt3", 65431, 2048, 316}, Case{"kvt3", 65432, 2048, 316},
                          Case{"hwu", 125, 512, 84}, Case{"hwu", 250, 512, 84}}) {
        ModbusSlave slave = slaveOf(c.family);
        const auto reply = slave.handle(204, read(c.page, c.count));
        ASSERT_TRUE(reply) << c.family;
        ASSERT_EQ(reply->size(), 2u + 2u * c.count) << c.family;
        EXPECT_EQ(reply->at(1), (2 * c.count) & 0xFF) << c.family;
        EXPECT_EQ(replyWord(*reply, 0), c.recordSize) << c.family;
    }
    ModbusSlave kvt2 = slaveOf("kvt2");
    EXPECT_EQ(*kvt2.handle(204, read(65431, 2048)), (Bytes{0x84, ModbusSlave::IllegalValue}))
        << "the KVT2 has no log pages";
    FamilyOptions withRecords;
    withRecords.records = 5;
    ModbusSlave yfe = slaveOf("yfe", withRecords);
    for (const std::uint16_t page : {125, 250})
        EXPECT_EQ(*yfe.handle(204, read(page, 512)), (Bytes{0x84, ModbusSlave::IllegalValue}))
            << "a YFE keeps no log";
}

// Writing 1 to register 205 fetches the oldest test and writing 1 to 206 fetches the next. With
// two records, the third fetch finds nothing.
TEST(ModbusSlave, Kvt2HandsOutItsLogTestByTest) {
    FamilyOptions options;
    options.records = 2;
    ModbusSlave slave = slaveOf("kvt2", options);
    EXPECT_TRUE(slave.handle(204, Bytes{6, 0, 205, 0, 1})); // retrieve the first test
    EXPECT_EQ(slave.bank().number("retrieved_test_present"), 1);
    EXPECT_EQ(slave.bank().number("result_test_number"), 1) << "the oldest test first";
    EXPECT_EQ(slave.bank().get(205), 0) << "the command register is cleared once taken";
    EXPECT_TRUE(slave.handle(204, Bytes{6, 0, 206, 0, 1}));
    EXPECT_EQ(slave.bank().number("result_test_number"), 2);
    EXPECT_TRUE(slave.handle(204, Bytes{6, 0, 206, 0, 1}));
    EXPECT_EQ(slave.bank().number("retrieved_test_present"), 0) << "the log is exhausted";
}

// The hwu serves pages at registers 125 and 250; reading one after the other moves on to the next
// page.
TEST(ModbusSlave, EraseEmptiesTheLogAndPrepareRewinds) {
    FamilyOptions options;
    options.records = 20;
    ModbusSlave slave = slaveOf("hwu", options);
    const auto firstTime = [](const Bytes& page) {
        // Bytes 0 and 1 are the function code and byte count, 2 and 3 the record-size word, so
        // 4..7 hold the first record's little-endian time.
        return page.at(4) | (page.at(5) << 8) | (page.at(6) << 16) | (page.at(7) << 24);
    };
    const auto first = *slave.handle(204, read(125, 512));
    const auto second = *slave.handle(204, read(250, 512));
    EXPECT_NE(firstTime(first), firstTime(second)) << "the other page register reads on";
    // After prepare (11 at register 21), even a read at register 250 returns the first page again.
    EXPECT_TRUE(slave.handle(204, Bytes{6, 0, 21, 0, 11})); // prepare the log
    EXPECT_EQ(*slave.handle(204, read(250, 512)), first);
    EXPECT_EQ(slave.bank().get(21), 0) << "the command register reads 0 once taken";

    // Erase is 10 at register 21; after it the first record's time is 0, which ends the log.
    EXPECT_TRUE(slave.handle(204, Bytes{6, 0, 21, 0, 10})); // erase the log
    EXPECT_EQ(firstTime(*slave.handle(204, read(125, 512))), 0) << "an erased log ends at once";
}

TEST(ModbusSlave, ClockSetByTheMasterKeepsRunning) {
    ModbusSlave slave = slaveOf("kvt3");
    const std::uint32_t past = 1'600'000'000u;
    // Writes the U32 clock at registers 24..25 with the high half first.
    EXPECT_TRUE(slave.handle(204, Bytes{16, 0, 24, 0, 2, 4, static_cast<std::uint8_t>(past >> 24),
                                        static_cast<std::uint8_t>(past >> 16),
                                        static_cast<std::uint8_t>(past >> 8), static_cast<std::uint8_t>(past)}));
    // After a 100 ms tick the clock must stay within 60 seconds of the value set, so it counts on
    // from the master's time and not from the host clock.
    slave.tick(std::chrono::milliseconds(100));
    const auto clock = slave.bank().number("clock");
    EXPECT_GE(clock, past);
    EXPECT_LT(clock, past + 60) << "the tick keeps the time the master set, not the computer's";
}
