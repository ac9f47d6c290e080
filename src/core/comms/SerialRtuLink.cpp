#include "comms/SerialRtuLink.h"

#include "comms/PortError.h"
#include "comms/RtuFraming.h"

#include <algorithm>
#include <array>

namespace corvane {
namespace {

using Clock = std::chrono::steady_clock;

// The master reads with interval 0, multiplier 0 and constant 1 ms, so that
// each read returns within about a millisecond and the timers below decide.
constexpr unsigned readConstantMs = 1;

} // namespace

SerialRtuLink::SerialRtuLink(Settings settings, std::chrono::milliseconds reopenInterval)
    : settings_(std::move(settings)), reopenInterval_(reopenInterval) {
    openPort();
}

void SerialRtuLink::openPort() {
    lastOpenAttempt_ = Clock::now();
    port_.open(settings_.device, settings_.baud, settings_.parity, 0, 0, readConstantMs);
}

ModbusLink::Event SerialRtuLink::maintain() {
    if (port_.isOpen() || Clock::now() - lastOpenAttempt_ < reopenInterval_)
        return Event::None;
    try {
        openPort();
        return Event::Connected;
    } catch (const PortError&) {
        return Event::Failed;
    }
}

ModbusOutcome SerialRtuLink::transact(const ModbusRequest& request,
                                      std::vector<std::uint8_t>& reply) {
    port_.discardInput(); // an answer that came too late belongs to no one now
    const std::vector<std::uint8_t> frame = RtuFraming::frame(request);
    // Unit 0 is a broadcast, which no slave answers: not sent.
    if (request.unit() != 0 && port_.write(frame.data(), frame.size()) != 0)
        return ModbusOutcome::Missing;
    std::vector<std::uint8_t> held;
    collect(request, held);
    const ModbusOutcome outcome = RtuFraming::judge(request, held);
    if (outcome == ModbusOutcome::Good)
        reply.assign(held.begin(), held.end() - 2);
    return outcome;
}

void SerialRtuLink::collect(const ModbusRequest& request, std::vector<std::uint8_t>& held) {
    std::array<std::uint8_t, 4096> chunk{};
    const auto started = Clock::now();
    auto lastByte = started;
    while (held.size() < RtuFraming::maxFrame) {
        std::size_t got = 0;
        const std::size_t room = std::min(chunk.size(), RtuFraming::maxFrame - held.size());
        if (port_.read(chunk.data(), room, got) != 0)
            return;
        const auto now = Clock::now();
        if (got > 0) {
            lastByte = now;
            held.insert(held.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
            held.erase(held.begin(), std::find_if(held.begin(), held.end(),
                                                  [](std::uint8_t b) { return b != 0; }));
            if (RtuFraming::isComplete(request, held))
                return;
        }
        if (!held.empty() && now - lastByte > settings_.gapTimeout)
            return;
        if (held.empty() && now - started > settings_.replyTimeout)
            return;
    }
}

} // namespace corvane
