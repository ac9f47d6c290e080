/*
 * Tests the pieces that build and read Modbus frames without any I/O. These are RTU and MBAP
 * framing of requests, ModbusRequest judging a reply body against the request it answers,
 * RtuFraming deciding when a serial reply is whole and what its outcome is, and RtuReplyCollector
 * gathering reply bytes that arrive in parts while dropping zero bytes of noise ahead of them.
 * withCrc and readReply build replies the way a slave would, so each case changes one thing in an
 * otherwise good reply.
 */
#include "comms/MbapFraming.h"
#include "comms/ModbusCrc.h"
#include "comms/ModbusRequest.h"
#include "comms/RtuFraming.h"
#include "comms/RtuReplyCollector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

using namespace corvane;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Appends the CRC low byte first, as RTU frames carry it; a CRC of 0x8776 ends the frame with 0x76
// 0x87.
Bytes withCrc(Bytes bytes) {
    const std::uint16_t crc = modbusCrc(bytes);
    bytes.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
    return bytes;
}

// Writes unit, function 4 and the given byte count, then `count` registers holding 0, 1, 2, …
// big-endian. The byte count is a separate argument so a case can make it disagree with the data:
// (204, 3, 8) claims 8 bytes but carries 6.
Bytes readReply(std::uint8_t unit, std::uint16_t count, std::uint8_t byteCount) {
    Bytes reply{unit, 4, byteCount};
    for (unsigned i = 0; i < count; ++i) {
        reply.push_back(static_cast<std::uint8_t>(i >> 8));
        reply.push_back(static_cast<std::uint8_t>(i));
    }
    return reply;
}

} // namespace

TEST(ModbusFraming, RtuRequestsMatchPublishedFrames) {
    const std::array<std::uint16_t, 2> values{0x000A, 0x0102};
    struct Case {
        ModbusRequest request;
        Bytes wire;
    };
    // Each RTU request is the unit, the function, big-endian fields and then the CRC low byte
    // first; function 16 also puts a byte count (4 for two registers) ahead of the values.
    const Case cases[] = {
        {ModbusRequest::readInputRegisters(0x11, 0x0008, 1), {0x11, 0x04, 0x00, 0x08, 0x00, 0x01, 0xB2, 0x98}},
        {ModbusRequest::writeSingleRegister(0x11, 0x0001, 0x0003), {0x11, 0x06, 0x00, 0x01, 0x00, 0x03, 0x9A, 0x9B}},
        {ModbusRequest::writeMultipleRegisters(0x11, 0x0001, values),
         {0x11, 0x10, 0x00, 0x01, 0x00, 0x02, 0x04, 0x00, 0x0A, 0x01, 0x02, 0xC6, 0xF0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RtuFraming::frame(c.request), c.wire);
}

TEST(ModbusFraming, MbapHeaderCarriesTransactionAndLength) {
    const auto request = ModbusRequest::readInputRegisters(204, 65431, 2048);
    // Start 65431 is 0xFF97 and count 2048 is 0x0800. After transaction 0xBEEF and a zero field
    // comes length 6, counting the unit and five PDU bytes; no CRC follows.
    EXPECT_EQ(MbapFraming::frame(0xBEEF, request),
              (Bytes{0xBE, 0xEF, 0, 0, 0, 6, 204, 4, 0xFF, 0x97, 0x08, 0x00}));
    // A length field of 0x1003 is 4099, far more than any one-byte count in the body could
    // describe.
    const Bytes head{0x00, 0x00, 0x00, 0x00, 0x10, 0x03};
    const auto header = MbapFraming::parseHeader(head);
    EXPECT_EQ(header.transaction, 0);
    EXPECT_EQ(header.length, 4099); // a 2048-register page: unit, function, count byte, 4096 bytes
    EXPECT_TRUE(MbapFraming::lengthAcceptable(header));
    // A length of 1 cannot even hold a unit and a function, so it is refused.
    EXPECT_FALSE(MbapFraming::lengthAcceptable({0, 0, 1}));
}

TEST(ModbusFraming, RepliesAreJudgedAgainstTheirRequest) {
    const auto read3 = ModbusRequest::readInputRegisters(204, 10, 3);
    const auto page = ModbusRequest::readInputRegisters(204, 65431, 2048);
    const auto single = ModbusRequest::writeSingleRegister(204, 7, 0x1234);
    const std::array<std::uint16_t, 2> two{1, 2};
    const auto multiple = ModbusRequest::writeMultipleRegisters(204, 300, two);
    struct Case {
        const char* name;
        const ModbusRequest& request;
        Bytes reply;
        bool checkUnit;
        ModbusOutcome expected;
    };
    // The page case passes with a count byte of 0 because 4096 does not fit in one byte, so the
    // data length is checked against the 2048 registers asked for. With checkUnit false, a reply
    // from another unit is accepted as it would be through a gateway. 0x84 is the exception form
    // of function 4; 0x86 belongs to function 6 and so does not match. A two-byte body counts as
    // Missing rather than Mismatch. In the multiple write echo, 0x012C is the start address 300.
    const Case cases[] = {
        {"good read", read3, readReply(204, 3, 6), true, ModbusOutcome::Good},
        {"byte count that does not fit", read3, readReply(204, 3, 8), true, ModbusOutcome::Mismatch},
        {"one register short", read3, readReply(204, 2, 6), true, ModbusOutcome::Mismatch},
        {"page read: the count byte cannot say 4096", page, readReply(204, 2048, 0), true, ModbusOutcome::Good},
        {"another unit on the line", read3, readReply(4, 3, 6), true, ModbusOutcome::Mismatch},
        {"another unit behind a gateway", read3, readReply(4, 3, 6), false, ModbusOutcome::Good},
        {"exception", read3, {204, 0x84, 2}, true, ModbusOutcome::ExceptionReply},
        {"exception of another function", read3, {204, 0x86, 2}, true, ModbusOutcome::Mismatch},
        {"other function", read3, {204, 3, 6, 0, 0, 0, 0, 0, 0}, true, ModbusOutcome::Mismatch},
        {"too short", read3, {204, 4}, true, ModbusOutcome::Missing},
        {"single write echo", single, {204, 6, 0, 7, 0x12, 0x34}, true, ModbusOutcome::Good},
        {"single write wrong echo", single, {204, 6, 0, 7, 0x12, 0x35}, true, ModbusOutcome::Mismatch},
        {"multiple write echo", multiple, {204, 16, 0x01, 0x2C, 0, 2}, true, ModbusOutcome::Good},
        {"multiple write wrong count", multiple, {204, 16, 0x01, 0x2C, 0, 3}, true, ModbusOutcome::Mismatch},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.request.judgeReply(c.reply, c.checkUnit), c.expected) << c.name;
    // registerData skips the three-byte head, so three registers leave 6 bytes.
    EXPECT_EQ(ModbusRequest::registerData(readReply(204, 3, 6)).size(), 6u);
}

TEST(ModbusFraming, SerialReplyEndsEarlyOnlyWhenWholeAndRight) {
    const auto read2 = ModbusRequest::readInputRegisters(204, 0, 2);
    const Bytes good = withCrc(readReply(204, 2, 4));
    EXPECT_TRUE(RtuFraming::isComplete(read2, good));
    EXPECT_FALSE(RtuFraming::isComplete(read2, Bytes(good.begin(), good.end() - 1)));
    Bytes corrupt = good;
    corrupt[4] ^= 1;
    EXPECT_FALSE(RtuFraming::isComplete(read2, corrupt));
    // A prefix whose last two bytes happen to be its CRC is not the end.
    const Bytes fourBytes = withCrc({204, 4});
    EXPECT_FALSE(RtuFraming::isComplete(read2, fourBytes));
    // An exception reply is whole at five bytes: unit, 0x84, the code and the CRC.
    EXPECT_TRUE(RtuFraming::isComplete(read2, withCrc({204, 0x84, 2})));
}

TEST(ModbusFraming, SerialCollectionIsJudgedWhenItEnds) {
    const auto read2 = ModbusRequest::readInputRegisters(204, 0, 2);
    struct Case {
        const char* name;
        Bytes held;
        ModbusOutcome expected;
    };
    Bytes badCrc = withCrc(readReply(204, 2, 4));
    // Flipping every bit of the last CRC byte keeps the length right and spoils only the check.
    badCrc.back() ^= 0xFF;
    // Short holdings, including four bytes whose CRC is right, count as Missing rather than
    // CrcWrong. A full maxFrame of bytes with no end counts as TooLong.
    const Case cases[] = {
        {"good", withCrc(readReply(204, 2, 4)), ModbusOutcome::Good},
        {"nothing", {}, ModbusOutcome::Missing},
        {"three bytes", {204, 4, 4}, ModbusOutcome::Missing},
        {"four bytes with a right CRC: too short for any answer", withCrc({204, 4}), ModbusOutcome::Missing},
        {"CRC wrong", badCrc, ModbusOutcome::CrcWrong},
        {"exception", withCrc({204, 0x84, 3}), ModbusOutcome::ExceptionReply},
        {"overlong", Bytes(RtuFraming::maxFrame, 1), ModbusOutcome::TooLong},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RtuFraming::judge(read2, c.held), c.expected) << c.name;
}

TEST(ModbusFraming, RtuOverTcpSizesTheRestFromTheRequest) {
    const auto page = ModbusRequest::readInputRegisters(204, 65432, 2048);
    // The count byte of a page cannot say 4096, so the rest is sized from the request: 2048 × 2
    // data bytes plus 2 CRC bytes gives 4098. An exception head already holds its code, which
    // leaves only the CRC. A single-write echo is eight bytes, so 5 remain after its three-byte
    // head.
    EXPECT_EQ(RtuFraming::restAfterHead(page, Bytes{204, 4, 0}), 4096u + 2u);
    EXPECT_EQ(RtuFraming::restAfterHead(page, Bytes{204, 0x84, 2}), 2u);
    const auto single = ModbusRequest::writeSingleRegister(204, 1, 1);
    EXPECT_EQ(RtuFraming::restAfterHead(single, Bytes{204, 6, 0}), 5u);
}

TEST(ModbusFraming, CollectorDropsNoiseAheadOfTheReplyOnly) {
    const auto read2 = ModbusRequest::readInputRegisters(204, 0, 2);
    // A reply whose own data hold zero bytes, behind zero bytes of noise,
    // arriving in parts of every size from one byte to all at once.
    const Bytes reply = withCrc({204, 4, 4, 0, 0, 0, 7});
    // Five zero bytes of noise come first. The reply's own data also start with zeros, and the
    // collector must keep those because they come after the unit byte.
    Bytes wire(5, 0);
    wire.insert(wire.end(), reply.begin(), reply.end());
    for (std::size_t part = 1; part <= wire.size(); ++part) {
        SCOPED_TRACE(part);
        RtuReplyCollector collector(read2);
        bool complete = false;
        // Slices are `part` bytes long and the last one may be shorter; feeding stops at the first
        // slice that take reports as completing the reply.
        for (std::size_t at = 0; at < wire.size() && !complete; at += part)
            complete = collector.take(std::span(wire).subspan(at, std::min(part, wire.size() - at)));
        EXPECT_TRUE(complete);
        EXPECT_EQ(collector.missing(), 0u);
        Bytes judged;
        EXPECT_EQ(collector.judge(judged), ModbusOutcome::Good);
        // judge hands back the reply without its two CRC bytes.
        EXPECT_EQ(judged, Bytes(reply.begin(), reply.end() - 2));
    }
}

TEST(ModbusFraming, CollectorSaysWhatIsStillDue) {
    const auto read2 = ModbusRequest::readInputRegisters(204, 0, 2);
    RtuReplyCollector collector(read2);
    EXPECT_EQ(collector.missing(), RtuFraming::headSize);
    // The two zeros are dropped as noise and only 204 counts, so two of the three head bytes are
    // still due.
    collector.take(Bytes{0, 0, 204});
    EXPECT_EQ(collector.missing(), 2u) << "noise is not part of the head";
    collector.take(Bytes{0x84});
    EXPECT_EQ(collector.missing(), 1u);
    collector.take(Bytes{2});
    // Once the head shows an exception, only the two CRC bytes remain.
    EXPECT_EQ(collector.missing(), 2u) << "an exception reply is five bytes long";

    // Endless noise fills the room and ends the collection.
    RtuReplyCollector noise(read2);
    // Two batches, each just over half of maxFrame, go past the room between them. The noise uses
    // up room even though none of it is held, so judge sees no reply bytes and gives Missing
    // rather than TooLong.
    const Bytes zeros(RtuFraming::maxFrame / 2 + 1, 0);
    noise.take(zeros);
    EXPECT_FALSE(noise.full());
    noise.take(zeros);
    EXPECT_TRUE(noise.full());
    EXPECT_EQ(noise.room(), 0u);
    EXPECT_FALSE(noise.holdsAny());
    Bytes judged;
    EXPECT_EQ(noise.judge(judged), ModbusOutcome::Missing);
}

TEST(ModbusFraming, MbapRepliesAreMatchedByTransaction) {
    const auto read1 = ModbusRequest::readInputRegisters(1, 0, 1);
    const Bytes body{1, 4, 2, 0x12, 0x34};
    // The transaction is 65535, the middle field is 0 and the length is 5, which covers the five
    // body bytes.
    const MbapFraming::Header header{65535, 0, 5};
    EXPECT_EQ(MbapFraming::judge(65535, read1, header, body), ModbusOutcome::Good);
    EXPECT_EQ(MbapFraming::judge(0, read1, header, body), ModbusOutcome::TransactionMismatch);
    // A middle header field of 1 instead of 0 makes the reply a Mismatch even though the
    // transaction matches.
    EXPECT_EQ(MbapFraming::judge(65535, read1, {65535, 1, 5}, body), ModbusOutcome::Mismatch);
}
