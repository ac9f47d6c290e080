// Whatever a peer sends the simulator: the bytes go through both framings and
// every request that comes out is answered by an instrument.

#include "sim/MbapFraming.h"
#include "sim/ModbusSlave.h"
#include "sim/RtuFraming.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static corvane::sim::ModbusSlave slave(corvane::sim::FamilyModel::create("kvt3", {}));
    const std::span bytes(data, size);
    corvane::sim::RtuFraming rtu;
    rtu.feed(bytes);
    while (auto request = rtu.next())
        slave.handle(request->unit, request->pdu);
    corvane::sim::MbapFraming mbap;
    mbap.feed(bytes);
    while (auto request = mbap.next())
        slave.handle(request->unit, request->pdu);
    return 0;
}
