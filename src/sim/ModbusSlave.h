#pragma once
// The Modbus application layer of a simulated instrument: takes one request
// PDU (function code and data, without address or framing) and builds the
// reply PDU from the family's register bank. Answers functions 4 and 3 (read
// registers), 6 (write one) and 16 (write several); a read of the family's
// log page length at a page register is served whole, its one-byte byte
// count then carries only the low byte of the real length, as the
// instruments send it. Not thread-safe: the Simulator serialises calls.

#include "FamilyModel.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace corvane::sim {

class ModbusSlave {
public:
    enum Exception : std::uint8_t { IllegalFunction = 1, IllegalAddress = 2, IllegalValue = 3 };
    static constexpr std::uint16_t maxReadCount = 125;
    static constexpr std::uint16_t maxWriteCount = 123;

    explicit ModbusSlave(std::unique_ptr<FamilyModel> model);

    // The reply to a request for unit `unit`, or nothing when the instrument
    // keeps quiet: a request for another unit, a broadcast (unit 0, whose
    // writes are still carried out), or a request too short to parse.
    std::optional<std::vector<std::uint8_t>> handle(std::uint8_t unit,
                                                    std::span<const std::uint8_t> pdu);
    void tick(std::chrono::milliseconds elapsed);

    int slaveAddress() const { return model_->slaveAddress(*bank_); }
    RegisterBank& bank() { return *bank_; }
    FamilyModel& model() { return *model_; }
    const RegisterBank& bank() const { return *bank_; }

private:
    std::vector<std::uint8_t> read(std::uint8_t function, std::span<const std::uint8_t> data);
    std::vector<std::uint8_t> writeSingle(std::span<const std::uint8_t> data);
    std::vector<std::uint8_t> writeMultiple(std::span<const std::uint8_t> data);

    std::unique_ptr<FamilyModel> model_;
    std::unique_ptr<RegisterBank> bank_;
};

} // namespace corvane::sim
