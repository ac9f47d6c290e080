/*
 * Checks modbusCrc against a request with a known CRC, and checks that modbusCrcMatches accepts
 * the frame with that CRC appended low byte first.
 */
#include "comms/ModbusCrc.h"

#include <gtest/gtest.h>

#include <array>

using corvane::modbusCrc;
using corvane::modbusCrcMatches;

TEST(ModbusCrc, MatchesPublishedFrames) {
    // Read holding registers 0x006B..0x006D of slave 0x11: CRC 0x8776 (low byte first: 76 87).
    const std::array<std::uint8_t, 6> request{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03};
    EXPECT_EQ(modbusCrc(request), 0x8776);
    const std::array<std::uint8_t, 8> frame{0x11, 0x03, 0x00, 0x6B, 0x00, 0x03, 0x76, 0x87};
    EXPECT_TRUE(modbusCrcMatches(frame));
    // A one-bit change must fail, and so must a two-byte span that holds nothing but a CRC.
    auto corrupted = frame;
    corrupted[3] ^= 0x01;
    EXPECT_FALSE(modbusCrcMatches(corrupted));
    EXPECT_FALSE(modbusCrcMatches(std::span<const std::uint8_t>(frame.data(), 2)));
}
