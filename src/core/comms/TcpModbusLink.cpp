#include "comms/TcpModbusLink.h"

#include "comms/MbapFraming.h"
#include "comms/RtuFraming.h"
#include "comms/RtuReplyCollector.h"

#include <algorithm>
#include <array>
#include <thread>

namespace corvane {
namespace {

using Clock = std::chrono::steady_clock;

ModbusLink::Event eventOf(TcpSocket::ConnectState state) {
    switch (state) {
    case TcpSocket::ConnectState::Connected: return ModbusLink::Event::Connected;
    case TcpSocket::ConnectState::Pending: return ModbusLink::Event::None;
    case TcpSocket::ConnectState::Failed: break;
    }
    return ModbusLink::Event::Failed;
}

} // namespace

TcpModbusLink::TcpModbusLink(Settings settings)
    : settings_(settings), transaction_(settings.lastTransaction) {
    startConnect();
}

ModbusLink::Event TcpModbusLink::startConnect() {
    lastConnectAttempt_ = Clock::now();
    return eventOf(socket_.connect(settings_.peer));
}

ModbusLink::Event TcpModbusLink::maintain() {
    if (socket_.isConnected())
        return Event::None;
    if (socket_.exists()) {
        const TcpSocket::ConnectState state = socket_.checkConnect();
        // A peer that never answers the connect (a host that is off, a
        // firewall that drops) would keep the attempt open for minutes.
        if (state == TcpSocket::ConnectState::Pending
            && Clock::now() - lastConnectAttempt_ >= settings_.connectTimeout) {
            socket_.close();
            return Event::Failed;
        }
        return eventOf(state);
    }
    if (Clock::now() - lastConnectAttempt_ < settings_.reconnectInterval)
        return Event::None;
    return startConnect();
}

ModbusOutcome TcpModbusLink::transact(const ModbusRequest& request,
                                      std::vector<std::uint8_t>& reply) {
    socket_.discardPending(); // the rest of an answer that came too late
    return settings_.framing == Framing::Mbap ? transactMbap(request, reply)
                                              : transactRtu(request, reply);
}

bool TcpModbusLink::read(std::span<std::uint8_t> into) {
    const TcpSocket::ReadStatus status = socket_.readExact(into, settings_.replyTimeout);
    if (status == TcpSocket::ReadStatus::Broken)
        socket_.close();
    return status == TcpSocket::ReadStatus::Ok;
}

ModbusOutcome TcpModbusLink::transactMbap(const ModbusRequest& request,
                                          std::vector<std::uint8_t>& reply) {
    ++transaction_; // 16 bits: 65535 is followed by 0
    if (!socket_.sendAll(MbapFraming::frame(transaction_, request), settings_.sendTimeout)) {
        socket_.close();
        return ModbusOutcome::Missing;
    }
    if (settings_.sendPause.count() > 0)
        std::this_thread::sleep_for(settings_.sendPause);
    std::array<std::uint8_t, MbapFraming::headerSize> head{};
    if (!read(head))
        return ModbusOutcome::Missing;
    const MbapFraming::Header header = MbapFraming::parseHeader(head);
    if (!MbapFraming::lengthAcceptable(header)) {
        socket_.discardPending();
        return ModbusOutcome::Mismatch;
    }
    std::vector<std::uint8_t> body(header.length);
    // Read the body even when the id is wrong, so the next reply starts clean.
    if (!read(body))
        return ModbusOutcome::Missing;
    const ModbusOutcome outcome = MbapFraming::judge(transaction_, request, header, body);
    if (outcome == ModbusOutcome::Good)
        reply = std::move(body);
    return outcome;
}

ModbusOutcome TcpModbusLink::transactRtu(const ModbusRequest& request,
                                         std::vector<std::uint8_t>& reply) {
    if (!socket_.sendAll(RtuFraming::frame(request), settings_.sendTimeout)) {
        socket_.close();
        return ModbusOutcome::Missing;
    }
    // Adaptors pass the serial line through, noise included: read what the
    // reply still lacks until it is as long as its head says.
    RtuReplyCollector collector(request);
    std::vector<std::uint8_t> part;
    while (const std::size_t missing = std::min(collector.missing(), collector.room())) {
        part.resize(missing);
        if (!read(part))
            return ModbusOutcome::Missing;
        collector.take(part);
    }
    return collector.judge(reply);
}

} // namespace corvane
