/*
 * Opens the connection the user chose, on a new Crmb, and drives an IdentificationCycle over it
 * one tick at a time. When an instrument answers, the entry is saved as the connection choice.
 * Later ticks then do nothing more, and take() hands the Crmb to the instrument's window.
 */
#include "remote/ConnectAttempt.h"

#include "comms/PortLabel.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <chrono>

namespace corvane {

namespace {
// An identification tick gives up on an instrument that stops answering
// half-way after this long, so that the dialog stays responsive.
constexpr std::chrono::milliseconds identifyBound{1500};
} // namespace

ConnectAttempt::ConnectAttempt(const ConnectionEntry& entry, Crmb::Timing timing)
    : entry_(entry), mb_(std::make_shared<Crmb>(timing)), cycle_(*mb_) {
    if (entry.type == ConnectionEntry::Server) {
        mb_->openTcp(entry.server.address, entry.server.kind, entry.server.port);
        return;
    }
    const SerialOpenParameters p = serialOpenParameters(entry.text);
    mb_->openSerial(entry.port.devicePath, unsigned(p.baudRate), p.parity, unsigned(p.gapTimeoutMs),
                    unsigned(p.replyTimeoutMs), unsigned(p.pollIntervalMs));
}

bool ConnectAttempt::tick() {
    // Once identified, a tick returns at once, so the choice is saved only once.
    if (cycle_.identity())
        return true;
    ++ticks_;
    // The deadline bounds a single tick, not the whole attempt.
    if (!cycle_.tick(std::chrono::steady_clock::now() + identifyBound))
        return false;
    ConnectionChoice::save(entry_);
    return true;
}

QString ConnectAttempt::progressText() const {
    if (const auto& id = cycle_.identity()) {
        return printfFormat(builtinText(Str::InstrumentAnswered),
                            {IdentificationCycle::familyName(id->modelCode),
                             static_cast<qulonglong>(id->serialNumber)});
    }
    // After ticksPerAddress ticks without an answer, the text changes to say that no instrument
    // answers.
    if (ticks_ < IdentificationCycle::ticksPerAddress)
        return printfFormat(builtinText(Str::WaitingForInstrument), {entry_.text});
    return printfFormat(builtinText(Str::NoInstrumentAnswers),
                        {entry_.text, mb_ ? mb_->slaveAddress() : 0});
}

} // namespace corvane
