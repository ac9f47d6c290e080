// Feeds arbitrary bytes to the reply parsers of the three Modbus transports,
// as answers to one of a few requests (chosen by the first byte): the RTU
// reply collector as the serial line fills it (in parts whose sizes the
// second byte chooses) and as RTU over TCP fills it (what it still lacks at a
// time), and Modbus TCP. A reply judged good must carry exactly the
// registers asked for.

#include "comms/MbapFraming.h"
#include "comms/ModbusRequest.h"
#include "comms/RtuFraming.h"
#include "comms/RtuReplyCollector.h"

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

void judged(const ModbusRequest& request, const RtuReplyCollector& collector) {
    std::vector<std::uint8_t> reply;
    const ModbusOutcome outcome = collector.judge(reply);
    expectSound(request, outcome, reply);
}

void serial(const ModbusRequest& request, std::size_t part, std::span<const std::uint8_t> bytes) {
    RtuReplyCollector collector(request);
    while (!bytes.empty() && !collector.full()) {
        const std::size_t n = std::min(bytes.size(), std::min(part, collector.room()));
        if (collector.take(bytes.first(n)))
            break;
        bytes = bytes.subspan(n);
    }
    judged(request, collector);
}

void rtuOverTcp(const ModbusRequest& request, std::span<const std::uint8_t> bytes) {
    RtuReplyCollector collector(request);
    while (const std::size_t missing = std::min(collector.missing(), collector.room())) {
        if (bytes.size() < missing)
            return; // the socket would time out
        collector.take(bytes.first(missing));
        bytes = bytes.subspan(missing);
    }
    judged(request, collector);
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
    if (size < 2)
        return 0;
    const ModbusRequest& request = requests[data[0] % requests.size()];
    const std::size_t part = std::size_t{data[1]} + 1;
    const std::span<const std::uint8_t> bytes(data + 2, size - 2);
    serial(request, part, bytes);
    rtuOverTcp(request, bytes);
    mbap(request, bytes);
    return 0;
}
