/*
 * Acts as an older instrument on a pseudo-terminal reached through a symlink. start opens the
 * pair, sets it raw and starts a thread. run waits for a NUL handshake, sends an ACK, a version
 * byte and the log, then takes one 'Y' or 'N' reply before ending. The reply and whether it was
 * 'Y' are kept in atomics, which the test side reads while the thread runs. Behaviour flags choose
 * whether the handshake is answered, whether a NUL ends the log and whether the reply is
 * acknowledged.
 */
#include "LegacyUploadInstrument.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>

#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace corvane::sim {

namespace {
// ASCII ACK.
constexpr std::uint8_t ack = 0x06;
// Limits how long a stop request waits before the loops check it.
constexpr int pollMs = 50;
} // namespace

LegacyUploadInstrument::LegacyUploadInstrument(QByteArray log, std::string link, Behaviour behaviour)
    : log_(std::move(log)), link_(std::move(link)), behaviour_(behaviour) {}

LegacyUploadInstrument::~LegacyUploadInstrument() {
    // Stops and joins before the members are destroyed, so the thread never uses a closed master.
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    if (!link_.empty())
        ::unlink(link_.c_str());
}

void LegacyUploadInstrument::start() {
    // The master stays local until every step succeeds. A throw closes it, and master_ is not set.
    UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    char name[PATH_MAX];
    if (!master.valid() || ::grantpt(master.get()) < 0 || ::unlockpt(master.get()) < 0
        || ::ptsname_r(master.get(), name, sizeof name) != 0)
        throw std::runtime_error("cannot create a pseudo-terminal");
    // Keeping the slave open means the master does not see a hang-up while no client has the link
    // open.
    slaveHold_ = UniqueFd(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    termios tio{};
    if (!slaveHold_.valid() || ::tcgetattr(slaveHold_.get(), &tio) < 0)
        throw std::runtime_error(std::string("cannot open ") + name);
    ::cfmakeraw(&tio);
    ::tcsetattr(slaveHold_.get(), TCSANOW, &tio);
    ::unlink(link_.c_str());
    if (::symlink(name, link_.c_str()) < 0)
        throw std::runtime_error("cannot create the link " + link_);
    master_ = std::move(master);
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

std::optional<char> LegacyUploadInstrument::answer() const {
    const int a = answer_.load(std::memory_order_acquire);
    // Zero means no reply yet, since run stores only 'Y' or 'N'.
    return a == 0 ? std::nullopt : std::optional<char>(static_cast<char>(a));
}

bool LegacyUploadInstrument::writeAll(const QByteArray& bytes, const std::stop_token& stop) {
    qsizetype done = 0;
    while (done < bytes.size() && !stop.stop_requested()) {
        pollfd p{master_.get(), POLLOUT, 0};
        // A timeout or poll error just retries, so the stop token is checked at least every
        // pollMs.
        if (::poll(&p, 1, pollMs) <= 0)
            continue;
        const ssize_t n = ::write(master_.get(), bytes.constData() + done,
                                  static_cast<std::size_t>(bytes.size() - done));
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        if (n > 0)
            done += n;
    }
    // False after a hard write error, or when a stop comes before every byte is out.
    return done == bytes.size();
}

void LegacyUploadInstrument::run(std::stop_token stop) {
    bool sent = false;
    while (!stop.stop_requested()) {
        pollfd p{master_.get(), POLLIN, 0};
        if (::poll(&p, 1, pollMs) <= 0)
            continue;
        char byte = 0;
        if (::read(master_.get(), &byte, 1) != 1)
            continue;
        if (!sent) {
            // Bytes before the handshake are dropped. With answersHandshake cleared, the unit
            // never answers.
            if (byte != 0 || !behaviour_.answersHandshake)
                continue;
            QByteArray block;
            block.append(static_cast<char>(ack)).append(static_cast<char>(behaviour_.version));
            block.append(log_);
            if (behaviour_.terminates)
                block.append('\0');
            // If the write fails, sent stays false and the next NUL sends the whole block again.
            sent = writeAll(block, stop);
            continue;
        }
        // After the log, only 'Y' or 'N' ends the session. Every other byte is ignored.
        if (byte != 'Y' && byte != 'N')
            continue;
        answer_.store(byte, std::memory_order_release);
        if (byte == 'Y')
            erased_.store(true, std::memory_order_release);
        if (behaviour_.acknowledgesAnswer)
            writeAll(QByteArray(1, static_cast<char>(ack)), stop);
        // The thread ends after one reply, so later bytes go unanswered.
        return;
    }
}

} // namespace corvane::sim
