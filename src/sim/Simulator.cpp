/*
 * Serves a ModbusSlave over a TCP listener or over a pseudo-terminal reached through a symlink.
 * start opens the transport and launches a thread whose run loop polls a wake eventfd, the
 * listener and each session. Bytes it reads go into each session's RTU or MBAP framing, and each
 * request goes through answer, which plays the fault plan before the slave replies. mutex_ guards
 * the slave and the plan against inspect and setFaults; the counters are atomics.
 */
#include "Simulator.h"

#include "MbapFraming.h"
#include "RtuFraming.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace corvane::sim {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto tickInterval = std::chrono::milliseconds(100);
// A partial RTU frame older than this is torn: the line was quiet too long.
constexpr auto rtuFrameGap = std::chrono::milliseconds(500);
constexpr int writeTimeoutMs = 2000;
constexpr std::size_t leadingZeroCount = 3;
// Modbus exception code 6, Server Device Busy, sent for a write the fault plan refuses.
constexpr std::uint8_t slaveDeviceBusy = 6;

bool isWrite(const ModbusRequest& request) {
    return !request.pdu.empty() && (request.pdu[0] == 6 || request.pdu[0] == 16);
}

// Reads errno, so it must follow the failing call directly, or errno must be set first, as openPty
// does.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

void setNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        fail("cannot make a descriptor non-blocking");
}

// Writes all of `bytes`, waiting for room; false when the peer is gone or
// stopped reading for too long.
bool writeAll(int fd, const std::vector<std::uint8_t>& bytes, bool socket) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a vanished TCP peer an EPIPE error instead of a SIGPIPE; the pty
        // master takes a plain write.
        const ssize_t n = socket ? ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL)
                                 : ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, writeTimeoutMs) <= 0)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

std::string currentLinkTarget(const std::string& link) {
    char buffer[PATH_MAX];
    // readlink does not terminate the text and fails on a non-link, giving an empty string that
    // matches no device.
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

} // namespace

// One per TCP client or for the pty, each with its own framing, its request count for dropAfter
// and the time of its last byte for the RTU gap.
struct Simulator::Session {
    UniqueFd fd;           // invalid for the pty, whose master is `ptyFd`
    int ptyFd = -1;
    bool rtu = false;
    RtuFraming rtuFraming;
    MbapFraming mbapFraming;
    int requests = 0;
    Clock::time_point lastByte{};

    int handle() const { return fd.valid() ? fd.get() : ptyFd; }
    bool isPty() const { return !fd.valid(); }
};

Simulator::Simulator(std::unique_ptr<FamilyModel> model, SimulatorConfig config)
    : config_(std::move(config)), slave_(std::move(model)), faults_(config_.faults) {}

Simulator::~Simulator() { stop(); }

void Simulator::start() {
    if (thread_.joinable())
        return;
    wake_ = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake_.valid())
        fail("cannot create an event descriptor");
    if (config_.transport == SimulatorConfig::Transport::Tcp)
        openTcp();
    else
        openPty();
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

void Simulator::stop() {
    if (thread_.joinable()) {
        thread_.request_stop();
        const std::uint64_t one = 1;
        // The write makes the eventfd readable, so poll returns at once instead of after its
        // timeout.
        [[maybe_unused]] const ssize_t n = ::write(wake_.get(), &one, sizeof one);
        thread_.join();
    }
    // Descriptors close only after the join, when no thread uses them; the pty session only
    // borrows ptyMaster_.
    sessions_.clear();
    listener_.reset();
    ptyMaster_.reset();
    ptySlaveHold_.reset();
    // The link is removed only while it still points at this run's device, so a link another run
    // has replaced survives.
    if (!config_.ptyLink.empty() && !ptyDevice_.empty() &&
        currentLinkTarget(config_.ptyLink) == ptyDevice_)
        ::unlink(config_.ptyLink.c_str());
    ptyDevice_.clear();
}

std::string Simulator::endpoint() const {
    if (config_.transport == SimulatorConfig::Transport::Pty)
        return config_.ptyLink;
    return boundHost_ + ':' + std::to_string(boundPort_);
}

void Simulator::openTcp() {
    addrinfo hints{};
    hints.ai_family = AF_INET; // the instruments' masters speak IPv4
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(config_.host.c_str(), nullptr, &hints, &found); rc != 0)
        throw std::runtime_error("cannot resolve " + config_.host + ": " + ::gai_strerror(rc));
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, sizeof address);
    ::freeaddrinfo(found);
    // Port 0 lets the system pick a free port; getsockname below reads back the one bound.
    address.sin_port = htons(config_.port);

    listener_ = UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listener_.valid())
        fail("cannot create a socket");
    const int on = 1;
    ::setsockopt(listener_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(listener_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0)
        fail("cannot listen on " + config_.host + ':' + std::to_string(config_.port));
    if (::listen(listener_.get(), 8) < 0)
        fail("cannot listen");
    socklen_t length = sizeof address;
    ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length);
    boundPort_ = ntohs(address.sin_port);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    boundHost_ = text;
}

void Simulator::openPty() {
    auto session = std::make_unique<Session>();
    UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!master.valid() || ::grantpt(master.get()) < 0 || ::unlockpt(master.get()) < 0)
        fail("cannot create a pseudo-terminal");
    char name[PATH_MAX];
    if (::ptsname_r(master.get(), name, sizeof name) != 0)
        fail("cannot name the pseudo-terminal");
    // Holding the slave side open keeps the master from seeing a hang-up while no client has the
    // device open.
    ptySlaveHold_ = UniqueFd(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!ptySlaveHold_.valid())
        fail(std::string("cannot open ") + name);
    // Raw bytes both ways: no echo, no line editing, no character mapping.
    termios tio{};
    if (::tcgetattr(ptySlaveHold_.get(), &tio) < 0)
        fail("cannot read the terminal settings");
    ::cfmakeraw(&tio);
    if (::tcsetattr(ptySlaveHold_.get(), TCSANOW, &tio) < 0)
        fail("cannot set the terminal to raw mode");
    setNonBlocking(master.get());

    struct stat existing{};
    // lstat looks at the link itself, so a dangling link from an earlier run is still found.
    if (::lstat(config_.ptyLink.c_str(), &existing) == 0) {
        // A link left behind by an earlier run is replaced; anything else stays.
        if (!S_ISLNK(existing.st_mode)) {
            errno = EEXIST;
            fail("will not replace " + config_.ptyLink);
        }
        ::unlink(config_.ptyLink.c_str());
    }
    if (::symlink(name, config_.ptyLink.c_str()) < 0)
        fail("cannot create the link " + config_.ptyLink);
    ptyDevice_ = name;
    session->rtu = true;
    session->ptyFd = master.get();
    // The session borrows the master; `ptyMaster` below owns it.
    ptyMaster_ = std::move(master);
    sessions_.push_back(std::move(session));
}

void Simulator::run(std::stop_token stop) {
    auto lastTick = Clock::now();
    std::vector<pollfd> fds;
    // The poll list is rebuilt each pass because sessions come and go; index 0 is the wake
    // eventfd, 1 the listener when there is one.
    while (!stop.stop_requested()) {
        fds.clear();
        fds.push_back({wake_.get(), POLLIN, 0});
        if (listener_.valid())
            fds.push_back({listener_.get(), POLLIN, 0});
        const std::size_t firstSession = fds.size();
        for (const auto& s : sessions_)
            fds.push_back({s->handle(), POLLIN, 0});
        ::poll(fds.data(), fds.size(), 20);
        if (stop.stop_requested())
            break;

        if (listener_.valid() && (fds[1].revents & POLLIN))
            acceptClient();
        // Sessions accepted just now were not polled yet; serve only the others.
        const std::size_t polled = fds.size() - firstSession;
        // acceptClient appends, so the first `polled` sessions line up with their poll entries;
        // new ones are served next pass.
        for (std::size_t i = 0; i < polled; ++i) {
            if (fds[firstSession + i].revents & (POLLIN | POLLHUP | POLLERR))
                serve(*sessions_[i], stop);
        }
        // TCP sessions whose descriptor was reset in serve are removed; the pty session never is.
        std::erase_if(sessions_, [](const auto& s) { return !s->isPty() && !s->fd.valid(); });

        const auto now = Clock::now();
        for (auto& s : sessions_) {
            // A partial RTU frame with no byte for 500 ms is dropped so the next request starts
            // cleanly.
            if (s->rtu && s->rtuFraming.hasPartial() && now - s->lastByte > rtuFrameGap)
                s->rtuFraming.clear();
        }
        if (now - lastTick >= tickInterval) {
            const std::lock_guard lock(mutex_);
            // The slave is told the real elapsed time, e.g. 130 ms when a pass ran late, not a
            // fixed 100.
            slave_.tick(std::chrono::duration_cast<std::chrono::milliseconds>(now - lastTick));
            lastTick = now;
        }
    }
}

void Simulator::setFaults(const FaultPlan& faults) {
    const std::lock_guard lock(mutex_);
    faults_ = faults;
}

FaultPlan Simulator::faults() {
    const std::lock_guard lock(mutex_);
    return faults_;
}

void Simulator::acceptClient() {
    UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    if (!client.valid())
        return;
    // Every accepted connection is counted, including those hung up at once: with hangUpEvery 3,
    // connections 3, 6, 9 are closed as `client` goes out of scope.
    const std::uint64_t n = connections_.fetch_add(1, std::memory_order_acq_rel) + 1;
    const int hangUpEvery = faults().hangUpEvery;
    if (hangUpEvery > 0 && n % static_cast<std::uint64_t>(hangUpEvery) == 0)
        return; // the connection was made, and is closed at once
    const int on = 1;
    ::setsockopt(client.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto session = std::make_unique<Session>();
    session->fd = std::move(client);
    session->rtu = config_.rtu;
    sessions_.push_back(std::move(session));
}

void Simulator::serve(Session& session, std::stop_token stop) {
    std::uint8_t buffer[4096];
    const ssize_t n = ::read(session.handle(), buffer, sizeof buffer);
    if (n <= 0) {
        // For TCP, end of file or a hard error closes the link; EAGAIN, EINTR and EIO are passed
        // over, and the pty session is never closed here.
        if (n == 0 || (errno != EAGAIN && errno != EINTR && errno != EIO)) {
            if (!session.isPty())
                session.fd.reset(); // the peer closed the connection
        }
        return;
    }
    session.lastByte = Clock::now();
    // During an outage the pty's bytes are read and thrown away, so no request forms from them
    // afterwards.
    if (session.isPty() && session.lastByte < outageUntil_)
        return; // a dropped line hears nothing
    const std::span bytes(buffer, static_cast<std::size_t>(n));
    if (session.rtu)
        session.rtuFraming.feed(bytes);
    else
        session.mbapFraming.feed(bytes);

    while (!stop.stop_requested()) {
        auto request = session.rtu ? session.rtuFraming.next() : session.mbapFraming.next();
        if (!request)
            break;
        std::vector<std::uint8_t> reply;
        if (!answer(session, *request, reply)) {
            // A dropped pty line goes deaf for dropOutage and starts afresh, its count reset so
            // dropAfter can fire again; a TCP link is closed instead.
            if (session.isPty()) {
                outageUntil_ = Clock::now() + faults().dropOutage;
                session.rtuFraming.clear();
                session.requests = 0;
            } else {
                session.fd.reset();
            }
            return;
        }
        // An empty reply is a silent answer; a failed write closes a TCP link but leaves the pty.
        if (!reply.empty() && !writeAll(session.handle(), reply, !session.isPty())) {
            if (!session.isPty())
                session.fd.reset();
            return;
        }
    }
    if (!session.rtu && session.mbapFraming.broken())
        session.fd.reset();
}

bool Simulator::answer(Session& session, const ModbusRequest& request,
                       std::vector<std::uint8_t>& out) {
    const FaultPlan faults = this->faults();
    const std::uint64_t total = requests_.fetch_add(1, std::memory_order_acq_rel) + 1;
    ++session.requests;
    // total counts every request, even silenced ones: with silentAfter 5, the sixth request onward
    // gets no reply but the link stays.
    if (faults.silentAfter > 0 && total > static_cast<std::uint64_t>(faults.silentAfter))
        return true;
    // dropAfter counts per session: with dropAfter 3, the fourth request on this link drops it.
    if (faults.dropAfter > 0 && session.requests > faults.dropAfter)
        return false;

    std::optional<std::vector<std::uint8_t>> pdu;
    {
        const std::lock_guard lock(mutex_);
        // writes_ advances only for writes to this slave while refusal is on; with
        // refuseWritesEvery 2, the second, fourth and so on are refused.
        const bool refuse = isWrite(request) && request.unit == slave_.slaveAddress()
            && faults.refuseWritesEvery > 0
            && ++writes_ % static_cast<std::uint64_t>(faults.refuseWritesEvery) == 0;
        if (refuse) {
            pdu = std::vector<std::uint8_t>{static_cast<std::uint8_t>(request.pdu[0] | 0x80), slaveDeviceBusy};
            refusedWrites_.fetch_add(1, std::memory_order_acq_rel);
        } else {
            pdu = slave_.handle(request.unit, request.pdu);
        }
    }
    if (!pdu)
        return true;
    // replies_ counts only replies built, so badCrcEvery 4 spoils the fourth, eighth and so on;
    // only the server thread touches it.
    ++replies_;
    const bool spoil = faults.badCrcEvery > 0 && replies_ % static_cast<std::uint64_t>(faults.badCrcEvery) == 0;
    if (session.rtu) {
        out = RtuFraming::encode(request.unit, *pdu);
        // Flipping the last byte, the CRC's high byte, makes the frame fail its check.
        if (spoil)
            out.back() ^= 0xFF;
        if (faults.leadingZeros)
            out.insert(out.begin(), leadingZeroCount, 0);
    } else {
        // MBAP has no CRC, so a spoiled reply carries the wrong transaction id instead, e.g.
        // 0x0010 answered as 0x0011; 0xFFFF wraps to 0.
        const std::uint16_t transaction = spoil ? static_cast<std::uint16_t>(request.transaction + 1)
                                                : request.transaction;
        out = MbapFraming::encode(transaction, request.unit, *pdu);
    }
    return true;
}

} // namespace corvane::sim
