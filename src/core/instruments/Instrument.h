#pragma once
// What the three instrument families share: one virtual interface in the
// order destructor, sync, command, isConnected, forget. The windows, the log
// download and the calibration procedures drive an instrument through it.

#include <stdexcept>

namespace corvane {

// What every family's e_disconn is: the link was lost on the way. Callers
// that drive any family (the download, the command line) catch this.
class LinkLost : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The instrument answered, but refused a write every time it was sent (an
// exception reply: busy, or a value it does not take). The link is fine.
// A LinkLost too, so that a caller that knows only link loss drops its
// action the same way; one that can say more catches this first.
class WriteRefused : public LinkLost {
public:
    WriteRefused() : LinkLost("write refused by the instrument") {}
};

class Instrument {
public:
    // sync directions: read the instrument, write the settings to it, and
    // (KVT2/FOJ2 only) read the status and the settings.
    enum Sync : int { Read = 0, Write = 1, ReadWithSettings = 2 };

    virtual ~Instrument() = default;
    // Each raises the family's e_disconn when the link is lost on the way,
    // and WriteRefused when the instrument refused a write.
    virtual void sync(int direction) = 0;
    virtual void command(int code) = 0;
    virtual bool isConnected() = 0;
    virtual void forget() = 0;
};

} // namespace corvane
