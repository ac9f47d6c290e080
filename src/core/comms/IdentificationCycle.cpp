/*
 * Asks a connection again and again to identify what is attached until an answer carries a nonzero
 * model code, then keeps that identity. After each run of ticksPerAddress fruitless ticks the
 * slave address is switched. run repeats tick under one overall deadline, and the static helpers
 * turn model codes and firmware revisions into display text.
 */
#include "comms/IdentificationCycle.h"

#include <thread>

namespace corvane {

bool IdentificationCycle::tick(Connection::Deadline deadline) {
    // Once an identity is held, later ticks return at once without asking the connection again.
    if (identity_)
        return true;
    const InstrumentIdentity id = target_.identify(deadline);
    if (id.modelCode != 0) {
        identity_ = id;
        return true;
    }
    // On the 30th failed tick at 204 the address becomes 4 and the count restarts; any address
    // other than 204 switches to 204.
    if (++ticks_ >= ticksPerAddress) {
        target_.setSlaveAddress(target_.slaveAddress() == primaryAddress ? legacyAddress
                                                                         : primaryAddress);
        ticks_ = 0;
    }
    return false;
}

std::optional<InstrumentIdentity> IdentificationCycle::run(std::chrono::milliseconds timeout,
                                                           std::chrono::milliseconds interval) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The same `end` bounds each identification and the loop, which stops rather than sleep past
    // it.
    while (!tick(end)) {
        if (std::chrono::steady_clock::now() + interval > end)
            break;
        std::this_thread::sleep_for(interval);
    }
    return identity_;
}

QString IdentificationCycle::familyName(int modelCode) {
    switch (modelCode) {
    case model::FOJ2:
        return QStringLiteral("FOJ2");
    case model::KVT2:
        return QStringLiteral("KVT2");
    case model::HWU:
        return QStringLiteral("HWU");
    case model::YFE:
    case model::YFE2:
        return QStringLiteral("YFE");
    case model::KVT3:
        return QStringLiteral("KVT3");
    default:
        return {};
    }
}

QString IdentificationCycle::firmwareText(int revision) {
    // Integer division and remainder split the revision, so 4030 gives "4.30" and 12345 gives
    // "12.345".
    return QStringLiteral("%1.%2").arg(revision / 1000).arg(revision % 1000);
}

} // namespace corvane
