#pragma once
// What the KVT3 and the WQN family share: the unit address in register 6,
// commands written to register 21, a clock in two registers, and a log read in
// pages at two alternating page registers. A unit without a log (a YFE)
// refuses the page reads and keeps none of its tests.

#include "FamilyModel.h"
#include "InstrumentClock.h"
#include "LiveTest.h"
#include "LogPages.h"
#include "SimulatedLog.h"

#include <string_view>

namespace corvane::sim {

class PagedLogModel : public FamilyModel {
public:
    static constexpr std::uint16_t addressRegister = 6;
    static constexpr std::uint16_t commandRegister = 21;
    enum Command : std::uint16_t { StartTest = 1, StopTest = 9, EraseLog = 10, PrepareLog = 11 };

    int slaveAddress(const RegisterBank& bank) const override;
    std::optional<std::uint16_t> longReadCount(std::uint16_t start) const override;
    std::vector<std::uint16_t> read(RegisterBank& bank, std::uint16_t start,
                                    std::uint16_t count) override;
    void afterWrite(RegisterBank& bank, std::uint16_t start, std::uint16_t count) override;
    void tick(RegisterBank& bank, std::chrono::milliseconds elapsed) override;

protected:
    PagedLogModel(const LogLayout& layout, std::string_view clockField,
                  const FamilyOptions& options, bool keepsLog = true);

    // Called for a command written to register 21 that this class does not
    // handle itself; the families add their own here.
    virtual void command(RegisterBank& bank, std::uint16_t code);

    const std::string_view clockField_;
    const bool keepsLog_;
    InstrumentClock clock_;
    SimulatedLog log_;
    LogPages pages_;
    LiveTest live_;
};

} // namespace corvane::sim
