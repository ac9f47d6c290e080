#include "comms/SerialRtuLink.h"

#include "comms/PortError.h"
#include "comms/RtuFraming.h"
#include "comms/RtuReplyCollector.h"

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
    port_.setWriteTimeout(settings_.writeTimeout);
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
    RtuReplyCollector collector(request);
    collect(collector);
    return collector.judge(reply);
}

void SerialRtuLink::collect(RtuReplyCollector& collector) {
    std::array<std::uint8_t, 4096> chunk{};
    const auto started = Clock::now();
    auto lastByte = started;
    while (!collector.full()) {
        std::size_t got = 0;
        if (port_.read(chunk.data(), std::min(chunk.size(), collector.room()), got) != 0)
            return;
        const auto now = Clock::now();
        if (got > 0) {
            lastByte = now;
            if (collector.take(std::span(chunk).first(got)))
                return;
        }
        if (collector.holdsAny() && now - lastByte > settings_.gapTimeout)
            return;
        if (!collector.holdsAny() && now - started > settings_.replyTimeout)
            return;
    }
}

} // namespace corvane
