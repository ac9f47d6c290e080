/*
 * Tests the simulator's Modbus request framers, which take bytes as fed and hand whole requests
 * out of next. The RTU framer finds frames by their CRC, skipping noise and bad frames and waiting
 * on a partial one. The MBAP framer reads the header, keeps the transaction number and marks the
 * stream broken on a foreign protocol or an impossible length.
 */
#include "sim/MbapFraming.h"
#include "sim/RtuFraming.h"

#include "comms/ModbusCrc.h"

#include <gtest/gtest.h>

using namespace corvane::sim;
using Bytes = std::vector<std::uint8_t>;

TEST(RtuFraming, CutsRequestsOutOfAStream) {
    const Bytes read = RtuFraming::encode(0xCC, Bytes{4, 0, 0, 0, 10});
    // The unit byte, the 5-byte PDU and 2 CRC bytes make 8.
    ASSERT_EQ(read.size(), 8u);
    EXPECT_TRUE(corvane::modbusCrcMatches(read));
    const Bytes write16 = RtuFraming::encode(0xCC, Bytes{16, 0, 125, 0, 2, 4, 0, 'A', 0, 'B'});

    // Noise ahead, two requests in one go, the second split over two reads.
    Bytes stream{0, 0, 0x55};
    stream.insert(stream.end(), read.begin(), read.end());
    // The frame stops three bytes short of its end, so the second request waits for the next feed.
    stream.insert(stream.end(), write16.begin(), write16.end() - 3);
    RtuFraming framing;
    framing.feed(stream);
    auto first = framing.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->unit, 0xCC);
    EXPECT_EQ(first->pdu, (Bytes{4, 0, 0, 0, 10}));
    EXPECT_FALSE(framing.next()) << "the second request is not complete yet";
    framing.feed(Bytes(write16.end() - 3, write16.end()));
    auto second = framing.next();
    ASSERT_TRUE(second);
    // The PDU is the encoded frame without its unit byte and 2 CRC bytes.
    EXPECT_EQ(second->pdu, Bytes(write16.begin() + 1, write16.end() - 2));
    EXPECT_FALSE(framing.hasPartial());
}

TEST(RtuFraming, DropsAFrameWithABadCrc) {
    Bytes bad = RtuFraming::encode(4, Bytes{6, 0, 7, 0, 1});
    // Flipping the low bit of the last byte breaks the CRC.
    bad.back() ^= 0x01;
    const Bytes good = RtuFraming::encode(4, Bytes{4, 0, 99, 0, 1});
    RtuFraming framing;
    framing.feed(bad);
    framing.feed(good);
    auto request = framing.next();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->pdu, (Bytes{4, 0, 99, 0, 1}));
    EXPECT_FALSE(framing.next());
}

TEST(MbapFraming, ReadsHeaderAndAnswersWithTheSameTransaction) {
    const Bytes pdu{4, 0, 0, 0, 6};
    const Bytes frame = MbapFraming::encode(0xFFFF, 204, pdu);
    // The header holds transaction, protocol 0 and length 6, which counts the unit byte plus 5 PDU
    // bytes.
    EXPECT_EQ(frame, (Bytes{0xFF, 0xFF, 0, 0, 0, 6, 204, 4, 0, 0, 0, 6}));
    MbapFraming framing;
    framing.feed(Bytes(frame.begin(), frame.begin() + 5));
    EXPECT_FALSE(framing.next());
    framing.feed(Bytes(frame.begin() + 5, frame.end()));
    auto request = framing.next();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->transaction, 0xFFFF);
    EXPECT_EQ(request->unit, 204);
    EXPECT_EQ(request->pdu, pdu);
    EXPECT_FALSE(framing.broken());
}

TEST(MbapFraming, AnotherProtocolBreaksTheStream) {
    MbapFraming framing;
    // Bytes 2 and 3 give protocol 7 instead of 0.
    framing.feed(Bytes{0, 1, 0, 7, 0, 6, 204, 4, 0, 0, 0, 1});
    EXPECT_FALSE(framing.next());
    EXPECT_TRUE(framing.broken());
    MbapFraming overlong;
    // The length field reads 0x1000, which is 4096.
    overlong.feed(Bytes{0, 1, 0, 0, 0x10, 0, 204});
    EXPECT_FALSE(overlong.next());
    EXPECT_TRUE(overlong.broken()) << "a length no request can have";
}
