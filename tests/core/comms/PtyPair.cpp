/*
 * Implements PtyPair. The constructor opens the master and sets it raw. write pushes until every
 * byte is taken, and readAvailable collects until the line has been quiet for the given time.
 * fillTowardsMaster opens the slave itself and writes until the kernel buffer toward the master is
 * full. closeMaster can be called more than once.
 */
#include "PtyPair.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace corvane::test {

PtyPair::PtyPair() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        throw std::runtime_error("no pseudo-terminal");
    // ptsname returns a static buffer, so its text is copied into slavePath_ straight away.
    slavePath_ = QString::fromLocal8Bit(::ptsname(master_));
    // The master side passes bytes as they are.
    termios t{};
    ::tcgetattr(master_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(master_, TCSANOW, &t);
}

PtyPair::~PtyPair() { closeMaster(); }

void PtyPair::closeMaster() {
    if (master_ >= 0)
        ::close(master_);
    // Setting -1 makes a second call, or the destructor after an explicit call, skip the close.
    master_ = -1;
}

void PtyPair::write(const std::vector<std::uint8_t>& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // EINTR and EAGAIN, or a write of 0 bytes, just loop again; any other error throws. The
        // loop spins without pausing until the master side takes the rest.
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            throw std::runtime_error("pty write failed");
        if (n > 0)
            done += static_cast<std::size_t>(n);
    }
}

void PtyPair::fillTowardsMaster() const {
    // Non-blocking, so a full line makes write fail with EAGAIN instead of blocking. Raw mode lets
    // the 0x55 filler bytes through unchanged.
    const int fd = ::open(slavePath_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open the pty's slave side");
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    // The kernel moves written bytes on to the master's side in the
    // background, so a line that refused a write can take more a moment
    // later. It is full once it still refuses after a pause.
    const std::vector<std::uint8_t> block(1024, 0x55);
    bool full = false;
    // At most 100 rounds with a 20 ms pause each, about 2 s. Round 0 never counts as full, even if
    // nothing was taken. For example, round 0 takes bytes, round 1 takes some that drained
    // meanwhile, round 2 takes none: full.
    for (int round = 0; round < 100 && !full; ++round) {
        bool tookSome = false;
        while (::write(fd, block.data(), block.size()) > 0)
            tookSome = true;
        // The inner loop ends on the first refused write. Any error other than EAGAIN stops the
        // attempt, and since full is still false, the call throws.
        if (errno != EAGAIN)
            break;
        full = !tookSome && round > 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::close(fd);
    if (!full)
        throw std::runtime_error("the pty did not fill up");
}

std::vector<std::uint8_t> PtyPair::readAvailable(std::chrono::milliseconds quiet) const {
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    pollfd p{master_, POLLIN, 0};
    // Each poll waits up to `quiet` for more bytes, so with 50 ms the call returns 50 ms after the
    // last byte, or after 50 ms if none come. A read of 0 or an error also ends the loop.
    while (::poll(&p, 1, static_cast<int>(quiet.count())) > 0) {
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    return bytes;
}

} // namespace corvane::test
