/*
 * Implements UnansweredListener. A loopback listener with a backlog of 0 is bound to the given or
 * an ephemeral port. Its own non-blocking connects then fill the accept queue until one stays
 * pending. The filler sockets and the listener stay open until destruction, which keeps further
 * connects unanswered.
 */
#include "UnansweredListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::test {
namespace {

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

} // namespace

UnansweredListener::UnansweredListener(std::uint16_t port) {
    // SO_REUSEADDR lets a fixed port be bound again soon after an earlier listener on it closed.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = loopback(port);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listenFd_, 0) != 0)
        throw std::runtime_error("cannot listen");
    socklen_t size = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // Connect until one connect stays in progress: the accept queue is full.
    constexpr int fillersAtMost = 16;
    constexpr int settleMs = 200;
    // A connect that completes at once, or turns writable within 200 ms, sits in the queue, and
    // the loop tries another. The first connect still pending after 200 ms shows the queue is
    // full. If 16 tries never reach that point, the constructor throws.
    for (int i = 0; i < fillersAtMost; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        fillers_.push_back(fd);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            continue;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, settleMs) == 0)
            return;
    }
    throw std::runtime_error("the accept queue did not fill up");
}

// Every filler is closed first, including the pending one, then the listener.
UnansweredListener::~UnansweredListener() {
    for (const int fd : fillers_)
        ::close(fd);
    ::close(listenFd_);
}

} // namespace corvane::test
