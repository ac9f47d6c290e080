/*
 * Checks that ArchiveWriter and ArchiveReader agree on how texts and numbers are laid out. It also
 * checks that the reader records a fault rather than reading past its bytes or accepting a value
 * outside the range it was asked for. Each test writes or hand-builds bytes, reads them back, and
 * checks the position with atEnd and the outcome with fault.
 */
#include "calibration/ArchiveReader.h"
#include "calibration/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <string>

using namespace corvane::cal;

// A length below 255 takes one byte, and 255 escapes to a 16-bit length, so 255 is ff then ff00. A
// 16-bit 0xFFFF escapes again to 32 bits, so 70000 is ffffff then 70110100. Length 0xFFFE also
// needs 32 bits, because as a 16-bit value it is the wide-text marker.
TEST(ArchiveTest, TextLengthPrefixGrowsWithTheText) {
    struct Case { std::size_t length; QByteArray prefix; };
    const Case cases[] = {
        {0, QByteArray::fromHex("00")},
        {254, QByteArray::fromHex("fe")},
        {255, QByteArray::fromHex("ffff00")},
        {0xFFFD, QByteArray::fromHex("fffdff")},
        {0xFFFE, QByteArray::fromHex("ffffff" "feff0000")},
        {70000, QByteArray::fromHex("ffffff" "70110100")},
    };
    for (const Case& c : cases) {
        const std::string text(c.length, 'x');
        ArchiveWriter out;
        out.text(text);
        ASSERT_EQ(out.bytes().size(), c.prefix.size() + qsizetype(c.length)) << c.length;
        EXPECT_EQ(out.bytes().left(c.prefix.size()), c.prefix) << c.length;
        ArchiveReader in(out.bytes());
        EXPECT_TRUE(in.text() == text) << c.length;
        EXPECT_TRUE(in.atEnd()) << c.length;
        EXPECT_EQ(in.fault(), ArchiveReader::Fault::None) << c.length;
    }
}

TEST(ArchiveTest, NumbersAreLittleEndian) {
    ArchiveWriter out;
    out.int32(-2);
    out.real(2.0);
    EXPECT_EQ(out.bytes(), QByteArray::fromHex("feffffff" "0000000000000040"));
    ArchiveReader in(out.bytes());
    EXPECT_EQ(in.int32(), -2);
    EXPECT_EQ(in.real(), 2.0);
    EXPECT_TRUE(in.atEnd());
}

TEST(ArchiveTest, WideTextReadsAsLatin1) {
    // 0xFF, the marker 0xFFFE, then three 16-bit characters "Aé€".
    ArchiveReader in(QByteArray::fromHex("fffeff" "03" "4100" "e900" "ac20"));
    // 0xE9 fits in one byte and is kept; the euro sign does not fit and becomes '?'.
    EXPECT_EQ(in.text(), std::string("A\xe9?"));
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(in.fault(), ArchiveReader::Fault::None);
}

// Each case reads a text of at most 16 characters and then a 16-bit number. 65536 in the 32-bit
// field is outside that range and gives Malformed. A 0x7FFFFFFF length with one byte behind it
// only ends early.
TEST(ArchiveTest, ReadsPastTheEndOrOutOfRangeAreFaults) {
    struct Case { const char* name; QByteArray bytes; ArchiveReader::Fault fault; };
    const Case cases[] = {
        {"text longer than the bytes", QByteArray::fromHex("05414243"), ArchiveReader::Fault::EndsEarly},
        {"huge 32-bit length", QByteArray::fromHex("ffffff" "ffffff7f" "41"), ArchiveReader::Fault::EndsEarly},
        {"wide text cut in a character", QByteArray::fromHex("fffeff" "02" "4100" "42"), ArchiveReader::Fault::EndsEarly},
        {"number cut short", QByteArray::fromHex("00" "0100"), ArchiveReader::Fault::EndsEarly},
        {"number out of its register", QByteArray::fromHex("00" "00000100"), ArchiveReader::Fault::Malformed},
    };
    for (const Case& c : cases) {
        ArchiveReader in(c.bytes);
        std::string text;
        in.text(text, 16);
        unsigned value = 0;
        in.number(value, unsigned16);
        EXPECT_EQ(in.fault(), c.fault) << c.name;
    }
    // All three bytes are present, yet a length above the limit of 2 is Malformed, not EndsEarly.
    ArchiveReader tooLong(QByteArray::fromHex("03414243"));
    std::string text;
    tooLong.text(text, 2);
    EXPECT_EQ(tooLong.fault(), ArchiveReader::Fault::Malformed);
}
