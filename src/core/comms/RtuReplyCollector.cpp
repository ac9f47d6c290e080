/*
 * Collects one RTU reply: bytes offered to take() are counted against the largest frame's room,
 * zero bytes before the reply starts are dropped, and the rest are held. complete(), missing() and
 * judge() then ask the framing rules about the held bytes, using the same request the collector
 * was built with.
 */
#include "comms/RtuReplyCollector.h"

#include "comms/RtuFraming.h"

#include <algorithm>

namespace corvane {

bool RtuReplyCollector::take(std::span<const std::uint8_t> bytes) {
    // taken_ counts the dropped noise as well as the held bytes. Leading zeros therefore use up
    // room too, and full() ends collection even on a line that sends nothing but zeros.
    const std::span<const std::uint8_t> used = bytes.first(std::min(bytes.size(), room()));
    taken_ += used.size();
    auto from = used.begin();
    if (held_.empty())
        from = std::find_if(from, used.end(), [](std::uint8_t b) { return b != 0; });
    held_.insert(held_.end(), from, used.end());
    return complete();
}

bool RtuReplyCollector::complete() const { return RtuFraming::isComplete(request_, held_); }

bool RtuReplyCollector::full() const { return taken_ >= RtuFraming::maxFrame; }

std::size_t RtuReplyCollector::room() const { return RtuFraming::maxFrame - taken_; }

std::size_t RtuReplyCollector::missing() const {
    if (held_.size() < RtuFraming::headSize)
        return RtuFraming::headSize - held_.size();
    const std::size_t whole = RtuFraming::headSize + RtuFraming::restAfterHead(request_, held_);
    // When more is held than the head calls for, the result is 0 rather than a wrapped-around
    // size_t.
    return whole > held_.size() ? whole - held_.size() : 0;
}

ModbusOutcome RtuReplyCollector::judge(std::vector<std::uint8_t>& reply) const {
    const ModbusOutcome outcome = RtuFraming::judge(request_, held_);
    if (outcome == ModbusOutcome::Good)
        reply.assign(held_.begin(), held_.end() - 2);
    return outcome;
}

} // namespace corvane
