#pragma once
// Plausible tests for demonstrations and for measuring the program on a large
// database: counts that fall with particle size and every code those counts
// give (ISO 4406, AS4059 Table 2 classes and text, NAS 1638 and AS4059
// Table 1 range counts and classes), distinct times a few minutes apart
// (the import's duplicate rule keys on the time), a handful of instruments.
// The same seed always gives the same tests.

#include <cstdint>

namespace corvane {

class TestDatabase;

class SampleTests {
public:
    // Adds `count` tests to the test table of `db`, the newest at
    // 2026-06-30 12:00:00 and each earlier one 7 to 20 minutes before.
    // Throws DatabaseError; tests stored before a failure are rolled back.
    static void add(TestDatabase& db, int count, std::uint32_t seed = 1);
};

} // namespace corvane
