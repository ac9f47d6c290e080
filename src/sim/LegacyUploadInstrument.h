#pragma once
// An instrument without Modbus that sends its whole log over a serial line,
// played on a pseudo-terminal: it waits for the computer's 0x00 bytes,
// answers ACK and its protocol version, sends the log text followed by its
// terminating zero byte, then waits for "Y" (erase the log) or "N" (keep
// it) and acknowledges that too.

#include "UniqueFd.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

namespace corvane::sim {

class LegacyUploadInstrument {
public:
    struct Behaviour {
        std::uint8_t version = 1;
        bool answersHandshake = true; // false: never answers the 0x00 bytes
        bool terminates = true;       // false: the block ends without its zero byte
        bool acknowledgesAnswer = true;
    };

    LegacyUploadInstrument(QByteArray log, std::string link, Behaviour behaviour);
    ~LegacyUploadInstrument();
    LegacyUploadInstrument(const LegacyUploadInstrument&) = delete;
    LegacyUploadInstrument& operator=(const LegacyUploadInstrument&) = delete;

    // Opens the pty and links `link` to it; throws std::runtime_error.
    void start();
    const std::string& link() const { return link_; }

    // The answer the computer gave ('Y' or 'N'), once it came.
    std::optional<char> answer() const;
    // True once the log was erased by a "Y".
    bool erased() const { return erased_.load(std::memory_order_acquire); }

private:
    void run(std::stop_token stop);
    bool writeAll(const QByteArray& bytes, const std::stop_token& stop);

    QByteArray log_;
    std::string link_;
    Behaviour behaviour_;
    UniqueFd master_;
    UniqueFd slaveHold_;
    std::atomic<int> answer_{0};
    std::atomic<bool> erased_{false};
    std::jthread thread_;
};

} // namespace corvane::sim
