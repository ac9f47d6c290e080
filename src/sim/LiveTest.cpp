/*
 * Runs one simulated test per start command against a register bank. start and stop only set the
 * state and progress registers. tick adds up elapsed time and turns it into progress. Once the
 * duration is reached, complete fills a LoggedTest, writes its result into the live registers and
 * appends it to the log. The counts come from the optional sample model or, without one, from the
 * seeded generator, so a fixed seed repeats the same results. Each test takes the bank's test
 * number and leaves it one higher for the next.
 */
#include "LiveTest.h"

#include "codes/Iso4406.h"

namespace corvane::sim {

namespace {
constexpr std::uint16_t optionsRegister = 3;
constexpr std::uint16_t waterSensorBit = 1u << 1;
constexpr int missing = 0x8000;
enum ResultFlag : int { Present = 1, Complete = 2, LogThis = 4 };

// The KVT3 calls its reference `test_reference`, the WQN `ref`.
std::string reference(const RegisterBank& bank) {
    for (const RegisterField& f : bank.map()) {
        if (f.name == "test_reference" || f.name == "ref")
            return bank.text(f.name);
    }
    // Without either field, the test is logged with an empty reference.
    return {};
}
} // namespace

// Each of the eight channels fills its element of both array fields at the same index: the count
// and its ISO 4406 code.
void LiveTest::showCounts(RegisterBank& bank, const std::array<std::uint32_t, 8>& counts) {
    for (std::size_t i = 0; i < counts.size(); ++i) {
        bank.setNumber("counts", counts[i], static_cast<int>(i));
        bank.setNumber("codes", codes::iso_code(counts[i]), static_cast<int>(i));
    }
}

// Clears the result flags, so a reader polling them sees no result until this test completes; a
// start while running restarts the timing from zero.
void LiveTest::start(RegisterBank& bank) {
    running_ = true;
    elapsed_ = std::chrono::milliseconds(0);
    bank.setNumber("state", testingState);
    bank.setNumber("progress", 0);
    bank.setNumber("result_flags", 0);
}

// The test is abandoned: nothing is logged, and the result registers keep what the previous test
// left there.
void LiveTest::stop(RegisterBank& bank) {
    running_ = false;
    bank.setNumber("state", readyState);
    bank.setNumber("progress", 0);
}

void LiveTest::tick(RegisterBank& bank, std::chrono::milliseconds elapsed, std::int64_t now,
                    SimulatedLog& log) {
    if (!running_)
        return;
    elapsed_ += elapsed;
    // The tick that reaches or passes the duration completes the test; the time it overshoots by
    // is not carried over.
    if (elapsed_ < duration_) {
        // Progress is in thousandths of the duration: with the default 2000 ms and 500 ms elapsed,
        // it reads 250.
        bank.setNumber("progress", elapsed_.count() * 1000 / duration_.count());
        return;
    }
    complete(bank, now, log);
}

void LiveTest::complete(RegisterBank& bank, std::int64_t now, SimulatedLog& log) {
    running_ = false;
    LoggedTest t;
    t.time = static_cast<std::uint32_t>(now);
    t.testNumber = static_cast<std::uint32_t>(bank.number("test_number"));
    t.reference = reference(bank);
    if (sample_) {
        t.counts = sample_(bank);
    } else {
        // Made-up counts fall from channel to channel. The first is 2000 to 401999, and each next
        // one is 15 to 60 percent of the one before, so 100000 at 30 percent gives 30000.
        std::uint32_t c = 2000 + random_() % 400000;
        for (auto& channel : t.counts) {
            channel = c;
            c = c * (15 + random_() % 46) / 100;
        }
    }
    // RH and temperature, in hundredths, are drawn only when the options register has the water
    // sensor bit, with RH 1500 to 6499 and temperature 1800 to 4499. Otherwise both carry the
    // missing marker.
    const bool climate = (bank.get(optionsRegister) & waterSensorBit) != 0;
    t.rhX100 = climate ? static_cast<std::int32_t>(1500 + random_() % 5000) : missing;
    t.temperatureX100 = climate ? static_cast<std::int32_t>(1800 + random_() % 2700) : missing;

    showCounts(bank, t.counts);
    bank.setNumber("rh", t.rhX100);
    bank.setNumber("temperature", t.temperatureX100);
    bank.setNumber("result_time", now);
    bank.setNumber("result_flags", Present | Complete | LogThis);
    bank.setNumber("progress", 1000);
    bank.setNumber("state", readyState);
    // The logged test keeps the number it ran under; the register is raised for the next test
    // before this one is moved into the log.
    bank.setNumber("test_number", t.testNumber + 1);
    log.add(std::move(t));
}

} // namespace corvane::sim
