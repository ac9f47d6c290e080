/*
 * Acts as a Modbus slave for tests, served by a background thread that reads either a pty master
 * (serial RTU) or a loopback TCP client with or without MBAP framing. The thread polls every 10
 * ms, gathers bytes in in_ and cuts out whole requests by their framing. For each request it logs
 * it, takes at most one queued fault and answers from a 65536-word atomic register array or from a
 * stored page. Tests change registers from their own thread through the atomics. Faults, pages and
 * the request log are shared under mutex_.
 */
#include "FakeModbusSlave.h"

#include "comms/ModbusCrc.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Big-endian, so bytes 0x12, 0x34 give 0x1234; the caller must make sure at + 1 is in range.
std::uint16_t wordAt(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

void putWord(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// The CRC goes out low byte first, unlike the data words.
Bytes withCrc(Bytes b) {
    const std::uint16_t crc = modbusCrc(b);
    b.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    b.push_back(static_cast<std::uint8_t>(crc >> 8));
    return b;
}

} // namespace

FakeModbusSlave::FakeModbusSlave(Wire wire, std::uint16_t port)
    : wire_(wire), registers_(std::make_unique<std::atomic<std::uint16_t>[]>(65536)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listenFd_, 4) != 0)
        throw std::runtime_error("fake slave cannot listen");
    // Reads back the bound port, so that a port of 0 yields the one the kernel chose.
    socklen_t size = sizeof address;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
}

// Opens no listening socket, so serve() only watches the pty. The destructor does not close
// ptyFd_.
FakeModbusSlave::FakeModbusSlave(int ptyMaster)
    : wire_(Wire::SerialRtu), ptyFd_(ptyMaster),
      registers_(std::make_unique<std::atomic<std::uint16_t>[]>(65536)) {
    thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
}

// The thread is stopped and joined before dropClient(), so clientFd_ is never closed while serve()
// may still poll or read it.
FakeModbusSlave::~FakeModbusSlave() {
    thread_.request_stop();
    thread_.join();
    dropClient();
    if (listenFd_ >= 0)
        ::close(listenFd_);
}

void FakeModbusSlave::setRegister(std::uint16_t address, std::uint16_t value) {
    registers_[address].store(value);
}

// Addresses wrap: start 65535 with two values writes 65535, then 0.
void FakeModbusSlave::setRegisters(std::uint16_t start, const std::vector<std::uint16_t>& values) {
    for (std::size_t i = 0; i < values.size(); ++i)
        registers_[(start + i) & 0xFFFF].store(values[i]);
}

std::uint16_t FakeModbusSlave::reg(std::uint16_t address) const { return registers_[address].load(); }

void FakeModbusSlave::setPage(std::uint16_t address, std::vector<std::uint16_t> words) {
    const std::lock_guard lock(mutex_);
    pages_[address] = std::move(words);
}

void FakeModbusSlave::inject(Fault fault, int times) {
    const std::lock_guard lock(mutex_);
    faults_.insert(faults_.end(), static_cast<std::size_t>(times), fault);
}

void FakeModbusSlave::clearFaults() {
    const std::lock_guard lock(mutex_);
    faults_.clear();
}

int FakeModbusSlave::faultsLeft() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(faults_.size());
}

std::vector<FakeModbusSlave::Request> FakeModbusSlave::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

void FakeModbusSlave::clearRequests() {
    const std::lock_guard lock(mutex_);
    requests_.clear();
}

// The 10 ms timeout bounds how long a stop request waits. On TCP, end of stream or an error drops
// the client and waits for the next accept; on serial it ends the thread. Both cases count a
// hang-up.
void FakeModbusSlave::serve(std::stop_token stop) {
    std::uint8_t chunk[8192];
    while (!stop.stop_requested()) {
        pollfd p[2]{};
        nfds_t n = 0;
        const int dataFd = wire_ == Wire::SerialRtu ? ptyFd_ : clientFd_;
        if (dataFd >= 0)
            p[n++] = {dataFd, POLLIN, 0};
        if (listenFd_ >= 0)
            p[n++] = {listenFd_, POLLIN, 0};
        if (::poll(p, n, 10) <= 0)
            continue;
        for (nfds_t i = 0; i < n; ++i) {
            if (p[i].fd == listenFd_ && (p[i].revents & POLLIN)) {
                acceptClient();
            } else if (p[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t got = ::read(p[i].fd, chunk, sizeof chunk);
                if (got > 0) {
                    takeBytes(chunk, static_cast<std::size_t>(got));
                    continue;
                }
                ++hangUps_;
                if (wire_ != Wire::SerialRtu)
                    dropClient();
                else
                    return; // the pty went away
            }
        }
    }
}

void FakeModbusSlave::acceptClient() {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // A new connection replaces the current one and discards its unfinished input.
    dropClient(); // one master at a time, like a small device
    clientFd_ = fd;
    ++connections_;
}

void FakeModbusSlave::dropClient() {
    if (clientFd_ >= 0)
        ::close(clientFd_);
    clientFd_ = -1;
    in_.clear();
}

void FakeModbusSlave::takeBytes(const std::uint8_t* bytes, std::size_t count) {
    in_.insert(in_.end(), bytes, bytes + count);
    // One chunk may hold several requests. The loop stops once a CloseConnection fault has dropped
    // the client, since the rest belonged to that connection.
    while (const std::size_t length = requestLength()) {
        const Bytes request(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(length));
        in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(length));
        answer(request);
        if (wire_ != Wire::SerialRtu && clientFd_ < 0)
            return;
    }
}

// Returns 0 until a whole request is buffered. In MBAP, bytes 4-5 count what follows the first
// six, so a read needs 6 + 6 = 12 bytes. In RTU, function 16 carries its byte count at index 6,
// giving 7 + count + 2 CRC bytes; every other function is taken as 8 bytes.
std::size_t FakeModbusSlave::requestLength() const {
    if (wire_ == Wire::Mbap) {
        if (in_.size() < 6)
            return 0;
        const std::size_t length = 6 + wordAt(in_, 4);
        return in_.size() >= length ? length : 0;
    }
    if (in_.size() < 7)
        return 0;
    const std::size_t length = in_[1] == 16 ? 9u + in_[6] : 8u;
    return in_.size() >= length ? length : 0;
}

void FakeModbusSlave::answer(const Bytes& request) {
    const bool mbap = wire_ == Wire::Mbap;
    // In both framings pdu[0] is the unit and pdu[1] the function, because the MBAP unit byte sits
    // at offset 6.
    const Bytes pdu = mbap ? Bytes(request.begin() + 6, request.end())
                           : Bytes(request.begin(), request.end() - 2);
    // Unit and CRC are checked only for RTU framing; MBAP requests are answered whatever their
    // unit.
    if (!mbap && (!modbusCrcMatches(request) || pdu[0] != unit_.load()))
        return; // not for us, or garbled: a real slave keeps quiet
    std::optional<Fault> fault;
    {
        const std::lock_guard lock(mutex_);
        // Logs unit, function, start, a count of 1 for a single write (6), and the MBAP
        // transaction id or 0.
        requests_.push_back({pdu[0], pdu[1], pdu.size() >= 4 ? wordAt(pdu, 2) : std::uint16_t{0},
                             pdu[1] == 6 ? std::uint16_t{1} : (pdu.size() >= 6 ? wordAt(pdu, 4) : std::uint16_t{0}),
                             mbap ? wordAt(request, 0) : std::uint16_t{0}});
        // Each logged request uses up one fault, whether the fault suppresses the reply or not.
        if (!faults_.empty()) {
            fault = faults_.front();
            faults_.pop_front();
        }
    }
    if (fault == Fault::Silence)
        return;
    if (fault == Fault::CloseConnection) {
        dropClient();
        return;
    }
    Bytes reply = fault == Fault::Exception
        ? Bytes{pdu[0], static_cast<std::uint8_t>(pdu[1] | 0x80), 4}
        : replyPdu(pdu);
    // Keeps only unit and function, so an RTU frame with its CRC is four bytes long.
    if (fault == Fault::FourByteReply)
        reply.resize(2);
    if (mbap) {
        const std::uint16_t transaction = static_cast<std::uint16_t>(
            wordAt(request, 0) + (fault == Fault::WrongTransaction ? 1 : 0));
        Bytes framed;
        putWord(framed, transaction);
        putWord(framed, 0);
        putWord(framed, static_cast<std::uint16_t>(reply.size()));
        framed.insert(framed.end(), reply.begin(), reply.end());
        reply = std::move(framed);
    } else {
        reply = withCrc(std::move(reply));
        if (fault == Fault::BadCrc)
            reply.back() ^= 0x5A;
        // Puts three zero bytes before the frame, ahead of its unit address.
        if (fault == Fault::LeadingZeros)
            reply.insert(reply.begin(), 3, 0);
    }
    // Sends two halves 3 ms apart, so the master must put the reply together from separate reads.
    if (fault == Fault::SplitReply) {
        const auto half = static_cast<std::ptrdiff_t>(reply.size() / 2);
        send(Bytes(reply.begin(), reply.begin() + half));
        std::this_thread::sleep_for(3ms);
        send(Bytes(reply.begin() + half, reply.end()));
        return;
    }
    send(reply);
}

// A page is served only if it starts exactly at the requested address and holds at least count
// words; the 125-register limit does not apply then. The byte-count field keeps its low 8 bits:
// 2048 words give a field of 0 followed by 4096 data bytes.
std::vector<std::uint8_t> FakeModbusSlave::replyPdu(const Bytes& pdu) {
    const std::uint8_t unit = pdu[0];
    const std::uint8_t function = pdu[1];
    const auto exception = [&](std::uint8_t code) {
        return Bytes{unit, static_cast<std::uint8_t>(function | 0x80), code};
    };
    if (function == 4 && pdu.size() == 6) {
        const std::uint16_t start = wordAt(pdu, 2);
        const std::uint16_t count = wordAt(pdu, 4);
        std::vector<std::uint16_t> words;
        {
            const std::lock_guard lock(mutex_);
            if (const auto page = pages_.find(start); page != pages_.end() && page->second.size() >= count)
                words.assign(page->second.begin(), page->second.begin() + count);
        }
        if (words.empty()) {
            // Without a page, a count of 0, more than 125 or running past register 65535 gets
            // exception 2.
            if (count == 0 || count > 125 || start + count > 65536)
                return exception(2);
            for (unsigned i = 0; i < count; ++i)
                words.push_back(registers_[start + i].load());
        }
        Bytes reply{unit, 4, static_cast<std::uint8_t>((2 * words.size()) & 0xFF)};
        for (const std::uint16_t w : words)
            putWord(reply, w);
        return reply;
    }
    if (function == 6 && pdu.size() == 6) {
        registers_[wordAt(pdu, 2)].store(wordAt(pdu, 4));
        // The reply to a single write echoes the request.
        return pdu;
    }
    if (function == 16 && pdu.size() >= 7) {
        const std::uint16_t start = wordAt(pdu, 2);
        const std::uint16_t count = wordAt(pdu, 4);
        // Only the total size is checked against count, not the byte-count field itself.
        if (pdu.size() != 7u + 2u * count || start + count > 65536)
            return exception(2);
        for (unsigned i = 0; i < count; ++i)
            registers_[start + i].store(wordAt(pdu, 7 + 2 * i));
        // The reply echoes unit, function, start and count.
        return Bytes(pdu.begin(), pdu.begin() + 6);
    }
    // Any other function, or a request of unexpected size, gets exception 1.
    return exception(1);
}

void FakeModbusSlave::send(const Bytes& bytes) {
    const int fd = wire_ == Wire::SerialRtu ? ptyFd_ : clientFd_;
    std::size_t done = 0;
    // Partial writes are resumed. A return of 0 or an error abandons the rest, and MSG_NOSIGNAL
    // keeps a closed peer from raising SIGPIPE.
    while (fd >= 0 && done < bytes.size()) {
        const ssize_t n = wire_ == Wire::SerialRtu
            ? ::write(fd, bytes.data() + done, bytes.size() - done)
            : ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

} // namespace corvane::test
