/*
 * Checks how RegisterBank encodes the named fields of a RegisterField map into 16-bit registers,
 * and how it reports access. Each map entry gives a start register, a type, a direction, a name
 * and an optional element count.
 */
#include "sim/RegisterBank.h"

#include <gtest/gtest.h>

#include <array>

using namespace corvane::sim;

namespace {

// Register spans follow from the types: serial covers 2..3, counts holds three U32 values in
// 20..25, register 29 lies in no field, and 30 is a command.
constexpr std::array testMap{
    RegisterField{0, RegType::U16, RegDir::R, "status"},
    RegisterField{1, RegType::I16, RegDir::RW, "offset"},
    RegisterField{2, RegType::U32, RegDir::RW, "serial"},
    RegisterField{4, RegType::S32, RegDir::RW, "number"},
    RegisterField{6, RegType::S8, RegDir::RW, "classes", 2},
    RegisterField{8, RegType::Text, RegDir::RW, "reference", 4},
    RegisterField{11, RegType::Text2, RegDir::RW, "ref2", 5},
    RegisterField{20, RegType::U32, RegDir::R, "counts", 3},
    RegisterField{30, RegType::U16, RegDir::Cmd, "command"},
};

} // namespace

TEST(RegisterBank, CodesNumbersAsTheInstrumentsDo) {
    RegisterBank bank(testMap);
    bank.setNumber("serial", 30012345);
    // 30012345 = 457 * 65536 + 62393, so register 2 holds 457 and register 3 holds 62393.
    EXPECT_EQ(bank.get(2), 30012345 >> 16) << "32-bit values put the high half first";
    EXPECT_EQ(bank.get(3), 30012345 & 0xFFFF);
    EXPECT_EQ(bank.number("serial"), 30012345);

    bank.setNumber("number", -70000);
    EXPECT_EQ(bank.number("number"), -70000);
    bank.setNumber("offset", -3600);
    // An I16 value is stored as two's complement: -3600 becomes 61936.
    EXPECT_EQ(bank.get(1), 0x10000 - 3600);
    EXPECT_EQ(bank.number("offset"), -3600);
    // Element 1 of the S8 array sits at register 7.
    bank.setNumber("classes", -2, 1);
    EXPECT_EQ(bank.get(7), 0xFE) << "signed 8-bit fields keep their low byte only";
    EXPECT_EQ(bank.number("classes", 1), -2);

    bank.setNumber("counts", 123456789, 2);
    EXPECT_EQ(bank.number("counts", 2), 123456789);
    EXPECT_EQ(bank.get(24), 123456789 >> 16) << "third element of an array of 32-bit values";
    // Index 3 is past the three elements of counts, and an unknown name throws out_of_range too.
    EXPECT_THROW(bank.setNumber("counts", 1, 3), std::out_of_range);
    EXPECT_THROW(bank.number("missing"), std::out_of_range);
}

TEST(RegisterBank, CodesTextsInBothLayouts) {
    RegisterBank bank(testMap);
    bank.setText("reference", "ABCDEF");
    EXPECT_EQ(bank.get(8), 'A');
    EXPECT_EQ(bank.get(11), 'D');
    EXPECT_EQ(bank.text("reference"), "ABCD") << "cut to the field's length";

    bank.setText("ref2", "HWU");
    EXPECT_EQ(bank.get(11), ('H' << 8) | 'W') << "two characters a register, high byte first";
    EXPECT_EQ(bank.get(12), 'U' << 8);
    EXPECT_EQ(bank.text("ref2"), "HWU");
    // setText on a numeric field throws invalid_argument.
    EXPECT_THROW(bank.setText("serial", "x"), std::invalid_argument);
}

TEST(RegisterBank, AccessFollowsTheMap) {
    RegisterBank bank(testMap);
    EXPECT_EQ(bank.access(0), RegisterBank::Access::ReadOnly);
    EXPECT_EQ(bank.access(30), RegisterBank::Access::Writable) << "commands are written";
    EXPECT_EQ(bank.access(29), RegisterBank::Access::None);
    // writable takes a start and a count: registers 1..5 are all RW, while 0..1 starts at a
    // read-only status register.
    EXPECT_TRUE(bank.writable(1, 5));
    EXPECT_FALSE(bank.writable(0, 2)) << "a run touching a status register";
    // Registers 9..20 run through unmapped registers between the texts and counts.
    EXPECT_FALSE(bank.writable(9, 12)) << "a run reaching past the map";
    // 65535 + 2 runs past the 16-bit register range.
    EXPECT_FALSE(bank.writable(65535, 2)) << "a run past the last register";
}
