/*
 * Runs one serial upload on a worker thread and hands its results to the user-interface thread
 * through atomic flags. start launches run, which keeps the device's line settings, opens the port
 * and calls transfer. transfer does the hand-shake, takes the block from receive, writes it with
 * DataCsv, waits for the import and ends with answer. Every error leaves transfer as a thrown
 * Failure or PortError, which run catches, marking failed_ and showing its line; done_ is set
 * last, after the port is closed.
 */
#include "transfer/LegacyTransfer.h"

#include "comms/CrPort.h"
#include "comms/PortError.h"
#include "instruments/DataCsv.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace corvane {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Ends a transfer with the line to show.
struct Failure {
    QString line;
};

QString product() { return builtinText(Str::OlderInstrumentName); }

// The line settings of the device before the transfer, put back afterwards
// so that whatever uses the port next finds it as it was.
class SavedLineSettings {
public:
    // O_NONBLOCK keeps the open from waiting on the line; when open or tcgetattr fails, saved_
    // stays false and nothing is put back.
    explicit SavedLineSettings(const QString& device) : device_(device.toLocal8Bit()) {
        const int fd = ::open(device_.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            saved_ = ::tcgetattr(fd, &settings_) == 0;
            ::close(fd);
        }
    }
    ~SavedLineSettings() {
        if (!saved_)
            return;
        const int fd = ::open(device_.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::tcsetattr(fd, TCSANOW, &settings_);
            ::close(fd);
        }
    }
    SavedLineSettings(const SavedLineSettings&) = delete;
    SavedLineSettings& operator=(const SavedLineSettings&) = delete;

private:
    QByteArray device_;
    termios settings_{};
    bool saved_ = false;
};

constexpr unsigned lineBaud = 57600;
// Every read returns within this time, so the worker looks at Cancel at
// least once a second; a pause this long also ends the block.
constexpr unsigned readConstantMs = 1000;

} // namespace

// cancel stops the transfer's own loops, while request_stop also ends the waits in show and for
// the import, which look only at the stop token; join then waits for the worker to end.
LegacyTransfer::~LegacyTransfer() {
    cancel();
    if (worker_.joinable()) {
        worker_.request_stop();
        worker_.join();
    }
}

bool LegacyTransfer::start(Options options) {
    // running_ clears only in takeDone, so a second start fails both while the worker runs and
    // after it has ended, until the user-interface thread has taken the end.
    if (running_.exchange(true, std::memory_order_acq_rel))
        return false;
    if (worker_.joinable())
        worker_.join();
    cancel_.store(false, std::memory_order_release);
    done_.store(false, std::memory_order_release);
    failed_.store(false, std::memory_order_release);
    importRequest_.store(false, std::memory_order_release);
    worker_ = std::jthread([this, options = std::move(options)](std::stop_token stop) {
        run(stop, options);
    });
    return true;
}

// message_ is read only after the acquire of messageFull_ sees true, matching the release in show;
// clearing the flag last frees the slot and ends the worker's second wait in show.
std::optional<QString> LegacyTransfer::takeMessage() {
    if (!messageFull_.load(std::memory_order_acquire))
        return std::nullopt;
    QString line = std::move(message_);
    message_.clear();
    messageFull_.store(false, std::memory_order_release);
    return line;
}

bool LegacyTransfer::takeDone() {
    if (!done_.exchange(false, std::memory_order_acq_rel))
        return false;
    running_.store(false, std::memory_order_release);
    return true;
}

void LegacyTransfer::importFinished(bool complete) {
    // The result is stored before the request is cleared, so the worker, which reads
    // importComplete_ after seeing the request gone, gets this value.
    importComplete_.store(complete, std::memory_order_release);
    importRequest_.store(false, std::memory_order_release);
}

bool LegacyTransfer::cancelled() const {
    return cancel_.load(std::memory_order_acquire) || stop_.stop_requested();
}

// One line at a time: wait for an empty slot, fill it, wait until taken.
void LegacyTransfer::show(const QString& line) {
    // Both waits also end on the stop token, so the destructor never blocks on a line nobody
    // takes, and a stopped worker drops the line. Waiting until the line is taken paces the worker
    // to the poll: each line costs at least one poll.
    while (messageFull_.load(std::memory_order_acquire) && !stop_.stop_requested())
        std::this_thread::sleep_for(10ms);
    if (stop_.stop_requested())
        return;
    message_ = line;
    messageFull_.store(true, std::memory_order_release);
    while (messageFull_.load(std::memory_order_acquire) && !stop_.stop_requested())
        std::this_thread::sleep_for(10ms);
}

bool LegacyTransfer::send(CrPort& port, std::uint8_t byte) { return port.write(&byte, 1) == 0; }

std::optional<std::uint8_t> LegacyTransfer::readByte(CrPort& port) {
    std::uint8_t byte = 0;
    std::size_t got = 0;
    if (port.read(&byte, 1, got) != 0 || got != 1)
        return std::nullopt;
    return byte;
}

void LegacyTransfer::run(std::stop_token stop, Options options) {
    stop_ = stop;
    {
        // Declared before the port so it is destroyed after it, putting the settings back once the
        // port has been closed.
        const SavedLineSettings saved(options.device);
        CrPort port;
        try {
            port.open(options.device, lineBaud, CrPort::NoParity, 0, 0, readConstantMs);
            transfer(port, options);
        } catch (const PortError& e) {
            failed_.store(true, std::memory_order_release);
            show(e.message());
        } catch (const Failure& f) {
            failed_.store(true, std::memory_order_release);
            show(f.line);
        }
        port.close();
    }
    // Set only after the port is closed and the settings restored, so the user-interface thread
    // sees the end with the device free.
    done_.store(true, std::memory_order_release);
}

QByteArray LegacyTransfer::receive(CrPort& port, const Options& options) {
    QByteArray block;
    // One read holds at most 999,999 bytes, leaving room for the terminator.
    const std::size_t limit = bufferSize - 1;
    std::vector<std::uint8_t> chunk(64 * 1024);
    const auto firstDataBy = Clock::now() + options.firstDataLimit;
    while (static_cast<std::size_t>(block.size()) < limit) {
        if (cancelled())
            throw Failure{builtinText(Str::TransferAborted)};
        std::size_t got = 0;
        // Never reads past the limit: with 999,000 bytes held, want is min(65,536, 999) = 999.
        const std::size_t want = std::min(chunk.size(), limit - static_cast<std::size_t>(block.size()));
        if (port.read(chunk.data(), want, got) != 0)
            break;
        // An empty read means a read timeout passed with nothing; before the first data it is
        // retried until firstDataBy.
        if (got == 0) {
            if (!block.isEmpty() || Clock::now() >= firstDataBy)
                break; // a pause of a second ends the block
            continue;
        }
        block.append(reinterpret_cast<const char*>(chunk.data()), static_cast<qsizetype>(got));
        // Counts chunks, not bytes; takeProgress only tells whether any came since the last poll.
        progress_.fetch_add(1, std::memory_order_acq_rel);
    }
    return block;
}

// "Y" erases the instrument's log, "N" keeps it; each is acknowledged.
void LegacyTransfer::answer(CrPort& port, bool erase) {
    const bool acked = send(port, erase ? 'Y' : 'N') && readByte(port) == ack;
    if (erase)
        show(acked ? builtinText(Str::RemoteDataLogErased)
                   : printfFormat(builtinText(Str::ErrorErasingDataLog), {product()}));
    else
        show(printfFormat(builtinText(acked ? Str::DataLogRetained : Str::DataStatusUnknown), {product()}));
}

void LegacyTransfer::transfer(CrPort& port, const Options& options) {
    show(printfFormat(builtinText(Str::WaitingForResponse), {product()}));
    // Each readByte waits up to readConstantMs, so a silent instrument gets about one 0x00 a
    // second until handshakeLimit.
    const auto giveUp = Clock::now() + options.handshakeLimit;
    for (;;) {
        if (cancelled() || Clock::now() >= giveUp)
            throw Failure{builtinText(Str::TransferAborted)};
        if (!send(port, 0x00))
            throw Failure{builtinText(Str::SerialPortUnavailable)};
        if (readByte(port) == ack)
            break;
    }
    show(printfFormat(QStringLiteral("%s answered"), {product()}));
    // When no version byte comes, no version line is shown, and the empty optional differs from
    // protocolVersion, so the transfer stops as an unknown protocol.
    const auto version = readByte(port);
    if (version)
        show(printfFormat(builtinText(Str::ProtocolVersion), {int{*version}}));
    if (version != protocolVersion)
        throw Failure{builtinText(Str::UnknownProtocol)};

    show(builtinText(Str::ReceivingData));
    const QByteArray block = receive(port, options);
    show(printfFormat(builtinText(Str::CharactersReceived), {static_cast<int>(block.size())}));
    if (block.isEmpty())
        throw Failure{builtinText(Str::NoDataReceived)};
    // Whole: the buffer did not fill, and the block ends with its end byte
    // and holds no other.
    const bool whole = static_cast<std::size_t>(block.size()) < bufferSize - 1
                       && block.indexOf(char(endByte)) == block.size() - 1;
    // A block a, b, zero is whole, since indexOf finds the zero at 2, which is size minus 1; a,
    // zero, b, zero is not, as the first zero is at 1. The last byte is dropped in every case.
    text_ = block.left(block.size() - 1);

    switch (DataCsv::write(text_)) {
    case DataCsv::Outcome::NotCreated:
        answer(port, false);
        throw Failure{builtinText(Str::CouldNotCreateDataFile)};
    case DataCsv::Outcome::Incomplete:
        answer(port, false);
        throw Failure{builtinText(Str::ErrorWritingDataFile)};
    case DataCsv::Outcome::Written:
        break;
    }
    show(builtinText(Str::DataWrittenToDisk));
    show(builtinText(Str::TransferCompleteAdding));
    // importComplete_ is cleared first so a value from an earlier transfer cannot be read; the
    // wait ends on importFinished or on a stop, and a stop leaves it false.
    importComplete_.store(false, std::memory_order_release);
    importRequest_.store(true, std::memory_order_release);
    while (importRequest_.load(std::memory_order_acquire) && !stop_.stop_requested())
        std::this_thread::sleep_for(10ms);
    const bool imported = importComplete_.load(std::memory_order_acquire);
    // Asked to erase, the log is kept when the tests may not all be stored;
    // the user learns why rather than finding the log retained unexplained.
    if (options.eraseAfterTransfer && !whole)
        show(builtinText(Str::LogKeptBlockNotWhole));
    else if (options.eraseAfterTransfer && !imported)
        show(builtinText(Str::LogKeptImportIncomplete));
    answer(port, options.eraseAfterTransfer && whole && imported);
}

} // namespace corvane
