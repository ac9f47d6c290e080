/*
 * Wraps one non-blocking TCP descriptor. connect() starts an attempt, checkConnect() follows it
 * without waiting, and sendAll, readExact and discardPending move bytes with poll bounding each
 * wait. An fd_ of -1 means no socket; close() resets both fd_ and connected_, so every failing
 * path leaves the object ready for the next connect().
 */
#include "comms/TcpSocket.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane {
namespace {

// Rounds up to whole milliseconds for poll: 1000250 µs waits 1001 ms, and a timeout below one
// millisecond still waits 1 ms rather than 0.
int waitMs(std::chrono::microseconds timeout) {
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(timeout).count());
}

} // namespace

TcpSocket::~TcpSocket() { close(); }

void TcpSocket::close() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    connected_ = false;
}

TcpSocket::ConnectState TcpSocket::connect(const sockaddr_in& peer) {
    close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return ConnectState::Failed;
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) {
        connected_ = true;
        return ConnectState::Connected;
    }
    // On a non-blocking socket EINPROGRESS means the attempt goes on; checkConnect() finishes it.
    if (errno == EINPROGRESS)
        return ConnectState::Pending;
    close();
    return ConnectState::Failed;
}

TcpSocket::ConnectState TcpSocket::checkConnect() {
    if (fd_ < 0)
        return ConnectState::Failed;
    if (connected_)
        return ConnectState::Connected;
    pollfd p{fd_, POLLOUT, 0};
    // Zero-timeout poll: not writable yet means the connect is still pending.
    if (::poll(&p, 1, 0) == 0)
        return ConnectState::Pending;
    int error = 0;
    socklen_t size = sizeof error;
    // Writability alone does not mean success; SO_ERROR tells whether the connect failed.
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        close();
        return ConnectState::Failed;
    }
    connected_ = true;
    return ConnectState::Connected;
}

bool TcpSocket::sendAll(std::span<const std::uint8_t> bytes, std::chrono::microseconds timeout) {
    std::size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE.
        const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EAGAIN) {
            // A peer that stops reading must not hold the sender for ever.
            pollfd p{fd_, POLLOUT, 0};
            const int ready = ::poll(&p, 1, waitMs(timeout));
            if (ready == 0 || (ready < 0 && errno != EINTR))
                return false;
        } else if (n == 0 || errno != EINTR) {
            return false;
        }
    }
    return done == bytes.size();
}

TcpSocket::ReadStatus TcpSocket::readExact(std::span<std::uint8_t> into,
                                           std::chrono::microseconds timeout) {
    std::size_t done = 0;
    while (done < into.size()) {
        if (fd_ < 0)
            return ReadStatus::Broken;
        pollfd p{fd_, POLLIN, 0};
        // The timeout bounds each wait for data, not the whole read, so a peer trickling bytes can
        // stretch it.
        const int ready = ::poll(&p, 1, waitMs(timeout));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return ReadStatus::TimedOut;
        // A failed poll is handled like a failed recv, with its errno deciding; recv returning 0
        // means the peer closed.
        const ssize_t n = ready < 0 ? -1 : ::recv(fd_, into.data() + done, into.size() - done, 0);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            return ReadStatus::Broken;
    }
    return ReadStatus::Ok;
}

void TcpSocket::discardPending() {
    std::array<std::uint8_t, 4096> sink{};
    // Drains without waiting until recv returns nothing more; the socket is left open even if that
    // end was a close or an error.
    while (fd_ >= 0 && ::recv(fd_, sink.data(), sink.size(), MSG_DONTWAIT) > 0) {
    }
}

} // namespace corvane
