#pragma once
// The instruments hand out their log in fixed pages read at two page
// registers in turn: a read at the other register than last time moves on to
// the next page, a read at the same register (a master retrying a failed
// transaction) gets the same page again. Command 11 rewinds to the first page.
//
// A page starts with the record size (two bytes, high first) followed by as
// many little-endian records as fit; a record of time 0 ends the log.

#include "SimulatedLog.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace corvane::sim {

struct LogLayout {
    std::uint16_t firstRegister;
    std::uint16_t secondRegister;
    std::uint16_t pageRegisters;   // registers per page read
    std::uint16_t recordSize;      // bytes
    std::uint16_t referenceBytes;  // room for the test reference, zero byte included
    std::uint16_t countsOffset;
    std::uint16_t rhOffset;
    std::uint16_t temperatureOffset;
};

class LogPages {
public:
    explicit LogPages(const LogLayout& layout) : layout_(layout) {}

    const LogLayout& layout() const { return layout_; }
    bool isPageRegister(std::uint16_t address) const {
        return address == layout_.firstRegister || address == layout_.secondRegister;
    }
    void rewind();
    // The page a read at `pageRegister` returns, as registers.
    std::vector<std::uint16_t> read(std::uint16_t pageRegister, const SimulatedLog& log);

private:
    std::vector<std::uint8_t> encode(const LoggedTest& test) const;

    LogLayout layout_;
    std::optional<std::uint16_t> lastRegister_;
    std::size_t page_ = 0;
};

} // namespace corvane::sim
