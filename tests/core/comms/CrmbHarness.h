#pragma once
// A Modbus master connected to a fake slave over one of the three transports,
// with the worker's pauses cut short so that tests run in milliseconds.

#include "comms/CrPort.h"
#include "comms/Crmb.h"

#include "FakeModbusSlave.h"
#include "PtyPair.h"

#include <memory>
#include <ostream>

namespace corvane::test {

enum class Transport { SerialRtu, ModbusTcp, RtuOverTcp };

inline void PrintTo(Transport t, std::ostream* os) {
    *os << (t == Transport::SerialRtu ? "SerialRtu" : t == Transport::ModbusTcp ? "ModbusTcp" : "RtuOverTcp");
}

Crmb::Timing fastTiming();

struct CrmbHarness {
    explicit CrmbHarness(Transport transport, Crmb::Timing timing = fastTiming());

    static constexpr unsigned serialPollMs = 20;

    Transport transport;
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<FakeModbusSlave> slave;
    std::shared_ptr<Crmb> master;
};

} // namespace corvane::test
