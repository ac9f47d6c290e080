/*
 * Sets up a Crmb master with short timings against a fake Modbus slave on the chosen transport.
 * Serial RTU uses a pty pair, and the other transports use a loopback slave speaking MBAP or
 * RTU-over-TCP frames.
 */
#include "CrmbHarness.h"

namespace corvane::test {

using namespace std::chrono_literals;

// Pauses and time-outs are cut to a few ms, so that retries, reconnects and failure counts in
// tests add up quickly.
Crmb::Timing fastTiming() {
    Crmb::Timing t;
    t.idlePause = 1ms;
    t.waitPause = 1ms;
    t.passStartPause = 0ms;
    t.singleWritePause = 0ms;
    t.failurePause = 1ms;
    t.connectWaitPause = 1ms;
    t.reopenInterval = 20ms;
    t.tcpConnectTimeout = 50ms;
    t.writeTimeout = 100ms;
    t.tcpReplyTimeout = 300ms;
    t.tcpSendPause = 0ms;
    t.tcpPollInterval = 20ms;
    t.callerPause = 1ms;
    return t;
}

CrmbHarness::CrmbHarness(Transport transport_, Crmb::Timing timing)
    : transport(transport_), master(std::make_shared<Crmb>(timing)) {
    if (transport == Transport::SerialRtu) {
        pty = std::make_unique<PtyPair>();
        // The fake slave works on the pty's master side, while the Crmb master opens the slave
        // path as it would a real device.
        slave = std::make_unique<FakeModbusSlave>(pty->masterFd());
        master->openSerial(pty->slavePath(), 115200, CrPort::EvenParity, 10, 100, serialPollMs);
    } else {
        slave = std::make_unique<FakeModbusSlave>(transport == Transport::ModbusTcp
                                                      ? FakeModbusSlave::Wire::Mbap
                                                      : FakeModbusSlave::Wire::RtuOverTcp);
        // The second argument picks the framing: 1 for Modbus TCP and 2 for RTU over TCP, matching
        // the slave's wire format.
        master->openTcp("127.0.0.1", transport == Transport::ModbusTcp ? 1 : 2, slave->port());
    }
}

} // namespace corvane::test
