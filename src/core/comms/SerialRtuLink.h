#pragma once
// Modbus RTU on a serial line. The reply is collected with two timers: the
// reply time-out while nothing has come, the gap time-out once bytes arrive.
// Zero bytes ahead of a reply are line noise and dropped. A port closed by an
// error is opened again by its path.

#include "comms/CrPort.h"
#include "comms/ModbusLink.h"

#include <QString>

#include <chrono>

namespace corvane {

class RtuReplyCollector;

class SerialRtuLink : public ModbusLink {
public:
    struct Settings {
        QString device;
        unsigned baud = 9600;
        int parity = CrPort::NoParity;
        std::chrono::milliseconds gapTimeout{20};
        std::chrono::milliseconds replyTimeout{333};
        std::chrono::milliseconds writeTimeout{2000};
    };

    // Opens the port; PortError passes to the caller.
    SerialRtuLink(Settings settings, std::chrono::milliseconds reopenInterval);

    bool isReady() const override { return port_.isOpen(); }
    bool isConnecting() const override { return false; }
    Event maintain() override;
    ModbusOutcome transact(const ModbusRequest& request, std::vector<std::uint8_t>& reply) override;

private:
    void openPort();
    // Takes what arrives until the reply is whole or the timers end it.
    void collect(RtuReplyCollector& collector);

    Settings settings_;
    std::chrono::milliseconds reopenInterval_;
    std::chrono::steady_clock::time_point lastOpenAttempt_;
    CrPort port_;
};

} // namespace corvane
