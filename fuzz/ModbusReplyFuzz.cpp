// Feeds arbitrary bytes to the reply parsers of the three Modbus transports,
// as answers to one of a few requests (chosen by the first byte): the serial
// collector's early-end rule and judgement, RTU frames over TCP, and Modbus
// TCP. A reply judged good must carry exactly the registers asked for.

#include "comms/MbapFraming.h"
#include "comms/ModbusRequest.h"
#include "comms/RtuFraming.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

using namespace corvane;

namespace {

const std::array<std::uint16_t, 3> values{1, 2, 3};
const std::array<ModbusRequest, 5> requests{
    ModbusRequest::readInputRegisters(204, 0, 1),
    ModbusRequest::readInputRegisters(204, 10, 125),
    ModbusRequest::readInputRegisters(204, 65431, 2048),
    ModbusRequest::writeSingleRegister(204, 7, 0x1234),
    ModbusRequest::writeMultipleRegisters(204, 300, values),
};

void expectSound(const ModbusRequest& request, ModbusOutcome outcome, std::span<const std::uint8_t> reply) {
    if (outcome != ModbusOutcome::Good || request.function() != ModbusRequest::ReadInputRegisters)
        return;
    if (ModbusRequest::registerData(reply).size() != 2u * request.count())
        __builtin_trap();
}

void serial(const ModbusRequest& request, std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> held;
    for (const std::uint8_t b : bytes) {
        held.push_back(b);
        held.erase(held.begin(), std::find_if(held.begin(), held.end(), [](std::uint8_t x) { return x != 0; }));
        if (RtuFraming::isComplete(request, held))
            break;
    }
    const ModbusOutcome outcome = RtuFraming::judge(request, held);
    if (outcome == ModbusOutcome::Good)
        expectSound(request, outcome, std::span(held).first(held.size() - 2));
}

void rtuOverTcp(const ModbusRequest& request, std::span<const std::uint8_t> bytes) {
    if (bytes.size() < RtuFraming::headSize)
        return;
    const std::size_t total = RtuFraming::headSize + RtuFraming::restAfterHead(request, bytes);
    if (bytes.size() < total)
        return;
    const auto frame = bytes.first(total);
    const ModbusOutcome outcome = RtuFraming::judge(request, frame);
    if (outcome == ModbusOutcome::Good)
        expectSound(request, outcome, frame.first(frame.size() - 2));
}

void mbap(const ModbusRequest& request, std::span<const std::uint8_t> bytes) {
    if (bytes.size() < MbapFraming::headerSize)
        return;
    const MbapFraming::Header header = MbapFraming::parseHeader(bytes);
    if (!MbapFraming::lengthAcceptable(header) || bytes.size() < MbapFraming::headerSize + header.length)
        return;
    const auto body = bytes.subspan(MbapFraming::headerSize, header.length);
    expectSound(request, MbapFraming::judge(header.transaction, request, header, body), body);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const ModbusRequest& request = requests[data[0] % requests.size()];
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    serial(request, bytes);
    rtuOverTcp(request, bytes);
    mbap(request, bytes);
    return 0;
}
