#include "comms/Crmb.h"

#include "comms/ModbusRequest.h"
#include "comms/SerialRtuLink.h"
#include "comms/TcpModbusLink.h"
#include "settings/AppSettings.h"
#include "settings/CRegistry.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>

namespace corvane {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr unsigned registerCount = 65536;
constexpr unsigned maxReadCount = 125;
constexpr unsigned maxWriteRun = 120;
constexpr std::uint16_t missingWord = 0x8000;

std::uint16_t registerAt(std::span<const std::uint8_t> data, std::size_t i) {
    return static_cast<std::uint16_t>((data[2 * i] << 8) | data[2 * i + 1]);
}

} // namespace

struct Crmb::Cell {
    std::atomic<bool> polled{false};
    std::atomic<bool> valid{false};
    std::atomic<std::uint16_t> lastRead{0};
    std::atomic<std::uint16_t> known{0};
    std::atomic<std::uint16_t> wanted{0};
    std::atomic<std::uint16_t> seen{0};
};

Crmb::Timing Crmb::Timing::forMachine(const CRegistry& machine) {
    Timing timing;
    const int pauseMs = machine.read_number(SettingName::ModbusTcpRequestPause);
    if (pauseMs >= 0 && pauseMs <= maxTcpSendPauseMs)
        timing.tcpSendPause = std::chrono::milliseconds(pauseMs);
    return timing;
}

Crmb::Crmb() : Crmb(Timing{}) {}

Crmb::Crmb(Timing timing)
    : timing_(timing), cells_(std::make_unique<Cell[]>(registerCount)) {
    worker_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
}

Crmb::~Crmb() {
    stopping_.store(true, std::memory_order_release);
    worker_.request_stop();
    worker_.join();
    link_.reset(); // only now is the port or socket closed
}

// ---- connection set-up ---------------------------------------------------

void Crmb::openSerial(const QString& device, unsigned baud, int parity, unsigned gapTimeoutMs,
                      unsigned replyTimeoutMs, unsigned pollIntervalMs) {
    controlDevice_ = device;
    controlBaud_ = baud;
    controlParity_ = parity;
    controlGapMs_ = gapTimeoutMs;
    controlReplyMs_ = replyTimeoutMs;
    pollIntervalMs_.store(pollIntervalMs, std::memory_order_relaxed);
    postControl(Control::OpenSerial);
}

void Crmb::openTcp(const QString& address, int kind, std::optional<std::uint16_t> port) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, address.toLatin1().constData(), &parsed) != 1)
        throw std::invalid_argument("not an IPv4 address: " + address.toStdString());
    controlAddress_ = parsed.s_addr;
    controlTransport_ = kind == 1 ? ModbusTcp : RtuOverTcp;
    controlPort_ = port.value_or(kind == 1 ? modbusTcpPort : rtuOverTcpPort);
    pollIntervalMs_.store(static_cast<unsigned>(timing_.tcpPollInterval.count()),
                          std::memory_order_relaxed);
    postControl(Control::OpenTcp);
}

void Crmb::postControl(Control control) {
    controlKind_ = control;
    const std::uint64_t n = control_.post();
    wakeWorker();
    callerWake_.waitUntil(Deadline::max(), [&] { return control_.isDone(n); });
    if (controlError_)
        std::rethrow_exception(controlError_);
}

void Crmb::carryOutControl() {
    const std::uint64_t n = control_.pending();
    if (n == 0)
        return;
    controlError_ = nullptr;
    link_.reset();
    transport_.store(NoTransport, std::memory_order_release);
    linkUp_.store(false, std::memory_order_release);
    errors_.store(0, std::memory_order_release);
    refusals_ = 0;
    // Another line may lead to another instrument: nothing of the last one's
    // registers may come back as this one's, and no write meant for it may
    // go out to this one.
    clearMirror();
    try {
        if (controlKind_ == Control::OpenSerial) {
            link_ = std::make_unique<SerialRtuLink>(
                SerialRtuLink::Settings{controlDevice_, controlBaud_, controlParity_,
                                        std::chrono::milliseconds(controlGapMs_),
                                        std::chrono::milliseconds(controlReplyMs_),
                                        timing_.writeTimeout},
                timing_.reopenInterval);
            transport_.store(SerialRtu, std::memory_order_release);
        } else {
            TcpModbusLink::Settings settings;
            settings.peer.sin_family = AF_INET;
            settings.peer.sin_addr.s_addr = controlAddress_;
            settings.peer.sin_port = htons(controlPort_);
            settings.framing = controlTransport_ == ModbusTcp ? TcpModbusLink::Framing::Mbap
                                                              : TcpModbusLink::Framing::Rtu;
            settings.replyTimeout = timing_.tcpReplyTimeout;
            settings.sendPause = timing_.tcpSendPause;
            settings.reconnectInterval = timing_.reopenInterval;
            settings.connectTimeout = timing_.tcpConnectTimeout;
            settings.sendTimeout = timing_.writeTimeout;
            link_ = std::make_unique<TcpModbusLink>(settings);
            transport_.store(controlTransport_, std::memory_order_release);
        }
    } catch (...) {
        controlError_ = std::current_exception();
    }
    control_.complete(n);
    tellCallers();
}

void Crmb::clearMirror() {
    for (unsigned a = 0; a < registerCount; ++a) {
        Cell& cell = cells_[a];
        cell.lastRead.store(0, std::memory_order_relaxed);
        cell.known.store(0, std::memory_order_relaxed);
        cell.wanted.store(0, std::memory_order_relaxed);
        cell.seen.store(0, std::memory_order_relaxed);
    }
    unpollAll();
}

void Crmb::unpollAll() {
    for (unsigned a = 0; a < registerCount; ++a) {
        cells_[a].polled.store(false, std::memory_order_release);
        cells_[a].valid.store(false, std::memory_order_release);
    }
    rangeLow_.store(0, std::memory_order_release);
    rangeHigh_.store(1, std::memory_order_release);
}

InstrumentIdentity Crmb::identify(Deadline deadline) {
    // The link comes up only with an answered transaction, so with nothing
    // answering identification returns at once; the deadline bounds the
    // waits of an instrument that stops answering half-way.
    if (!isConnected())
        return {};
    callerDeadline_ = deadline;
    struct Restore {
        Deadline& d;
        ~Restore() { d = Deadline::max(); }
    } restore{callerDeadline_};
    try {
        // Each step's registers are fetched together, in one pass started at
        // once, so that identification takes a few transactions rather than
        // a poll interval per register.
        fetch({0, 1, 2, 4, 5});
        const std::uint16_t code0 = readRegister(0);
        if (code0 == model::HWU || code0 == model::YFE || code0 == model::KVT3
            || code0 == model::YFE2)
            return {read32(4), code0, readRegister(1), readRegister(2)};
        // With register 99, the firmware version: a KVT2 or FOJ2 reports it,
        // and early firmware is known by it.
        fetch({6, 7, 12, 13, 99});
        const std::uint16_t code6 = readRegister(6);
        if (code6 == model::FOJ2 || code6 == model::KVT2)
            return {read32(12), code6, readRegister(7), readRegister(99)};
        // Early portable firmware answers only on unit 4 and shows its
        // family by the firmware version in register 99.
        const std::uint16_t again0 = readRegister(0);
        const std::uint16_t word7 = readRegister(7);
        const std::uint32_t serial = read32(12);
        if (code6 != 0 || word7 != 0 || slaveAddress() != 4 || again0 >= 100)
            return {};
        const std::uint16_t version = readRegister(99);
        if (version >= 33 && version <= 68)
            return {serial, model::FOJ2, word7, version};
        if (version >= 4001 && version <= 4073)
            return {serial, model::KVT2, word7, version};
        return {};
    } catch (const e_disconn&) {
        return {};
    } catch (const DeadlinePassed&) {
        return {};
    }
}

// ---- the worker ------------------------------------------------------------

void Crmb::run(std::stop_token stop) {
    stop_ = stop;
    pollStarted_ = Clock::now();
    while (!stop.stop_requested()) {
        turn();
        if (state_ == State::Wait)
            park();
    }
}

void Crmb::turn() {
    const Transport before = transport();
    carryOutControl();
    if (transport() != before || !link_)
        state_ = State::Idle;
    state_ = chooseByTransport(state_);
    try {
        state_ = step(state_);
    } catch (const RecvError&) {
        failed(); // the same state runs again with the same request
    } catch (const e_port&) {
        failed();
    }
}

void Crmb::park() {
    // Sleeps until the next poll is due or a caller wants something; a
    // request posted meanwhile may be carried out by its caller.
    const Clock::time_point due = pollStarted_ + pollInterval();
    roleHeld_.store(false, std::memory_order_seq_cst);
    workerWake_.waitUntil(stop_, due, [this] {
        return anythingAsked() || workLeft_.load(std::memory_order_acquire);
    });
    // With carryOut's release of the role and look at this flag (all
    // sequentially consistent): either the caller sees the worker waiting
    // for the role and wakes it, or the worker sees the role free.
    workerWantsRole_.store(true, std::memory_order_seq_cst);
    workerWake_.wait(stop_, [this] {
        bool held = false;
        return roleHeld_.compare_exchange_strong(held, true, std::memory_order_seq_cst);
    });
    workerWantsRole_.store(false, std::memory_order_relaxed);
    workLeft_.store(false, std::memory_order_relaxed);
}

Crmb::State Crmb::chooseByTransport(State current) {
    if (!link_)
        return State::Idle;
    const ModbusLink::Event event = link_->maintain();
    if (event == ModbusLink::Event::Failed)
        failed(); // a connection that cannot be made counts as a failed transaction
    const bool singleWaiting = single_.pending() != 0;
    if (transport() == SerialRtu) {
        if (!link_->isReady())
            return State::Idle;
        return singleWaiting ? State::SingleWrite : current;
    }
    // A connection is not an answer (a peer may accept and hang up, or
    // speak another framing): the link comes up with the first transaction.
    if (event == ModbusLink::Event::Connected)
        return singleWaiting ? State::SingleWrite : State::Idle;
    if (link_->isConnecting())
        return State::ConnectWait;
    if (!link_->isReady())
        return State::Idle;
    return singleWaiting ? State::SingleWrite : current;
}

Crmb::State Crmb::step(State state) {
    switch (state) {
    case State::Idle: return idle();
    case State::Wait: return afterWait();
    case State::WriteScan: return writeScan();
    case State::ReadScan: return readScan();
    case State::SingleWrite: return singleWrite();
    case State::BlockRead: return blockRead();
    case State::ConnectWait:
        pauseUnlessAsked(timing_.connectWaitPause);
        return State::ConnectWait;
    }
    return State::Idle;
}

Crmb::State Crmb::idle() {
    pauseUnlessAsked(timing_.idlePause);
    if (transport() == SerialRtu) {
        linkUp_.store(false, std::memory_order_release);
        tellCallers();
    }
    if (!link_ || !link_->isReady())
        return State::Idle;
    // A line just opened or connected is read at once: the link comes up
    // with the first answer, not a poll interval later.
    pollStarted_ = Clock::now() - std::chrono::milliseconds(pollIntervalMs_.load(std::memory_order_relaxed));
    return State::Wait;
}

Crmb::State Crmb::afterWait() {
    // A single write or a new line is taken up by turn().
    if (block_.pending() != 0)
        return State::BlockRead;
    const std::uint64_t flushWanted = flush_.pending();
    const std::uint64_t passWanted = pass_.pending();
    if (Clock::now() - pollStarted_ < pollInterval() && flushWanted == 0 && passWanted == 0)
        return State::Wait;
    passInPass_ = passWanted;
    pollStarted_ = Clock::now();
    writePos_ = rangeLow_.load(std::memory_order_acquire);
    flushInPass_ = flushWanted;
    if (!isConnected()) {
        // An instrument that is not answering yet is found by reading.
        readPos_ = rangeLow_.load(std::memory_order_acquire);
        return State::ReadScan;
    }
    return State::WriteScan;
}

Crmb::State Crmb::writeScan() {
    const unsigned high = rangeHigh_.load(std::memory_order_acquire);
    const auto pending = [this](unsigned a) {
        return cells_[a].wanted.load(std::memory_order_acquire)
            != cells_[a].known.load(std::memory_order_acquire);
    };
    while (writePos_ < high && !pending(writePos_))
        ++writePos_;
    if (writePos_ >= high) {
        readPos_ = rangeLow_.load(std::memory_order_acquire);
        if (flushInPass_ != 0) {
            flush_.complete(flushInPass_);
            flushInPass_ = 0;
            tellCallers();
            return State::Wait;
        }
        return State::ReadScan;
    }
    std::vector<std::uint16_t> run;
    for (unsigned a = writePos_; a < high && run.size() < maxWriteRun && pending(a); ++a)
        run.push_back(cells_[a].wanted.load(std::memory_order_acquire));
    const bool refused = writeRefused(ModbusRequest::writeMultipleRegisters(
        static_cast<std::uint8_t>(slaveAddress()), static_cast<std::uint16_t>(writePos_), run));
    if (refused && !giveUpRefusedWrite()) {
        pause(timing_.failurePause);
        return State::WriteScan; // the same run once more
    }
    for (const std::uint16_t value : run) {
        Cell& cell = cells_[writePos_++];
        if (refused) {
            dropRefusedWrite(cell, value);
            continue;
        }
        // Known becomes what went out; a value the caller set meanwhile stays
        // pending for the next pass.
        cell.lastRead.store(value, std::memory_order_release);
        cell.known.store(value, std::memory_order_release);
    }
    return State::WriteScan;
}

Crmb::State Crmb::readScan() {
    const unsigned high = rangeHigh_.load(std::memory_order_acquire);
    if (readPos_ >= high) {
        if (passInPass_ != 0) {
            pass_.complete(passInPass_);
            passInPass_ = 0;
        }
        if (singleAwaitingConfirm_ != 0) {
            singleConfirmed_.store(singleAwaitingConfirm_, std::memory_order_release);
            singleAwaitingConfirm_ = 0;
        }
        tellCallers();
        return block_.pending() != 0 ? State::BlockRead : State::Wait;
    }
    // A pass of the poll alone gives way to a caller who waits for a block
    // read (resumed where it stopped afterwards) or a flush (whose pass
    // starts at once), rather than keeping it waiting for the rest of the
    // range.
    if (passInPass_ == 0 && singleAwaitingConfirm_ == 0) {
        if (block_.pending() != 0) {
            resumeReadScan_ = true;
            return State::BlockRead;
        }
        if (flush_.pending() != 0)
            return State::Wait;
    }
    const unsigned count = std::min(maxReadCount, high - readPos_);
    const std::vector<std::uint8_t> reply = transact(ModbusRequest::readInputRegisters(
        static_cast<std::uint8_t>(slaveAddress()), static_cast<std::uint16_t>(readPos_),
        static_cast<std::uint16_t>(count)));
    const std::span<const std::uint8_t> data = ModbusRequest::registerData(reply);
    for (unsigned i = 0; i < count; ++i) {
        const std::uint16_t value = registerAt(data, i);
        Cell& cell = cells_[readPos_ + i];
        cell.lastRead.store(value, std::memory_order_release);
        if (cell.known.load(std::memory_order_acquire) != value) {
            cell.wanted.store(value, std::memory_order_release);
            cell.known.store(value, std::memory_order_release);
        }
        cell.valid.store(true, std::memory_order_release);
    }
    readPos_ += count;
    succeeded();
    // Pairs with the fence in readRegister: either the caller sees the cells
    // valid or the worker sees it waiting (the end of the pass tells it anyway).
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (cellAwaited_.load(std::memory_order_relaxed))
        tellCallers(); // the cells just read are valid
    return State::ReadScan;
}

Crmb::State Crmb::singleWrite() {
    const std::uint64_t n = single_.pending();
    if (n == 0)
        return State::Wait; // withdrawn meanwhile
    const std::uint16_t address = singleAddress_.load(std::memory_order_acquire);
    const std::uint16_t value = singleValue_.load(std::memory_order_acquire);
    const bool refused = writeRefused(
        ModbusRequest::writeSingleRegister(static_cast<std::uint8_t>(slaveAddress()), address, value));
    Cell& cell = cells_[address];
    if (refused) {
        if (!giveUpRefusedWrite()) {
            pause(timing_.failurePause);
            return State::SingleWrite;
        }
        dropRefusedWrite(cell, value);
        singleRefused_.store(n, std::memory_order_release);
        single_.complete(n);
        singleConfirmed_.store(n, std::memory_order_release);
        tellCallers();
        return State::Wait;
    }
    cell.lastRead.store(value, std::memory_order_release);
    cell.wanted.store(value, std::memory_order_release);
    cell.known.store(value, std::memory_order_release);
    single_.complete(n);
    singleAwaitingConfirm_ = n;
    resumeReadScan_ = false; // the pass starts again from range low
    readPos_ = rangeLow_.load(std::memory_order_acquire);
    pause(timing_.singleWritePause);
    return State::ReadScan;
}

Crmb::State Crmb::blockRead() {
    // A failed transaction repeats this state: the flag stays until the end.
    const State after = resumeReadScan_ ? State::ReadScan : State::Wait;
    const std::uint64_t n = block_.pending();
    if (n == 0) {
        resumeReadScan_ = false;
        return after;
    }
    const std::vector<std::uint8_t> reply = transact(ModbusRequest::readInputRegisters(
        static_cast<std::uint8_t>(slaveAddress()), blockStart_.load(std::memory_order_acquire),
        blockCount_.load(std::memory_order_acquire)));
    const std::span<const std::uint8_t> data = ModbusRequest::registerData(reply);
    blockData_.assign(data.begin(), data.end());
    succeeded();
    block_.complete(n);
    tellCallers();
    resumeReadScan_ = false;
    if (after == State::Wait)
        pollStarted_ = Clock::now();
    return after;
}

std::vector<std::uint8_t> Crmb::transact(const ModbusRequest& request) {
    if (!link_ || !link_->isReady())
        throw e_port();
    lastOutcome_.store(ModbusOutcome::Sent, std::memory_order_release);
    std::vector<std::uint8_t> reply;
    const ModbusOutcome outcome = link_->transact(request, reply);
    lastOutcome_.store(outcome, std::memory_order_release);
    if (outcome != ModbusOutcome::Good)
        throw RecvError(outcome);
    return reply;
}

bool Crmb::writeRefused(const ModbusRequest& request) {
    try {
        transact(request);
    } catch (const RecvError& e) {
        if (e.outcome() != ModbusOutcome::ExceptionReply)
            throw;
        succeeded(); // a refusal is an answer: the instrument is there
        return true;
    }
    succeeded();
    refusals_ = 0;
    return false;
}

bool Crmb::giveUpRefusedWrite() {
    if (++refusals_ < refusedWriteAttempts)
        return false;
    refusals_ = 0;
    refusedWrites_.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

void Crmb::dropRefusedWrite(Cell& cell, std::uint16_t value) {
    // The instrument keeps its value, and so does the mirror: wanted and the
    // caller's seen value return to the known one, unless the caller has
    // asked for yet another value meanwhile.
    const std::uint16_t known = cell.known.load(std::memory_order_acquire);
    std::uint16_t expected = value;
    cell.wanted.compare_exchange_strong(expected, known, std::memory_order_acq_rel);
    expected = value;
    cell.seen.compare_exchange_strong(expected, known, std::memory_order_acq_rel);
}

void Crmb::succeeded() {
    linkUp_.store(true, std::memory_order_release);
    errors_.store(0, std::memory_order_release);
}

void Crmb::failed() {
    const int errors = errors_.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (errors > toleratedFailures) {
        linkUp_.store(false, std::memory_order_release);
        tellCallers(); // their waits end with e_disconn
    }
    pause(timing_.failurePause);
}

std::chrono::milliseconds Crmb::pollInterval() const {
    return std::chrono::milliseconds(pollIntervalMs_.load(std::memory_order_relaxed));
}

void Crmb::pause(std::chrono::milliseconds duration) {
    if (duration <= std::chrono::milliseconds::zero())
        return;
    // A stop request ends the pause at once; posted requests do not.
    workerWake_.waitUntil(stop_, Clock::now() + duration, [] { return false; });
}

void Crmb::pauseUnlessAsked(std::chrono::milliseconds duration) {
    // Only a new line ends these pauses early: the other requests need a
    // line that is ready, which is what the pause waits for.
    workerWake_.waitUntil(stop_, Clock::now() + duration, [this] { return control_.pending() != 0; });
}

bool Crmb::anythingAsked() const {
    return control_.pending() != 0 || single_.pending() != 0 || flush_.pending() != 0
        || pass_.pending() != 0 || block_.pending() != 0;
}

// ---- register access ---------------------------------------------------------

void Crmb::touch(std::uint16_t address) {
    cells_[address].polled.store(true, std::memory_order_release);
    unsigned low = rangeLow_.load(std::memory_order_acquire);
    while (address < low && !rangeLow_.compare_exchange_weak(low, address, std::memory_order_acq_rel)) {
    }
    const unsigned end = unsigned{address} + 1;
    unsigned high = rangeHigh_.load(std::memory_order_acquire);
    while (end > high && !rangeHigh_.compare_exchange_weak(high, end, std::memory_order_acq_rel)) {
    }
}

void Crmb::requireLink() const {
    if (!keepWaiting())
        throw e_disconn();
}

bool Crmb::keepWaiting() const {
    return isConnected() && !stopping_.load(std::memory_order_acquire);
}

template <class Done, class Withdraw>
void Crmb::awaitWorker(Done done, Withdraw withdraw) {
    callerWake_.waitUntil(callerDeadline_, [&] { return done() || !keepWaiting(); });
    if (done())
        return;
    withdraw();
    requireLink();
    throw DeadlinePassed();
}

template <class Done, class Withdraw>
void Crmb::handOver(Done done, Withdraw withdraw) {
    if (!carryOut(done))
        wakeWorker();
    awaitWorker(done, withdraw);
}

template <class Done>
bool Crmb::carryOut(Done done) {
    // Only on a link without trouble, and never before a worker that waits
    // to poll. A transaction that fails (after its failure pause) is left to
    // the worker to try again, like a reconnection or a line to be opened.
    // Identification's deadline must end a wait on time, which a caller in
    // the middle of a transaction could not: it leaves its requests to the
    // worker.
    if (errors_.load(std::memory_order_acquire) != 0 || workerWantsRole_.load(std::memory_order_acquire)
        || callerDeadline_ != Deadline::max())
        return false;
    bool held = false;
    if (!roleHeld_.compare_exchange_strong(held, true, std::memory_order_seq_cst))
        return false;
    while (!done() && keepWaiting() && errors_.load(std::memory_order_acquire) == 0 && busyForCaller())
        turn();
    const bool left = state_ != State::Wait || anythingAsked();
    if (left)
        workLeft_.store(true, std::memory_order_release);
    roleHeld_.store(false, std::memory_order_seq_cst);
    if (left || workerWantsRole_.load(std::memory_order_seq_cst))
        wakeWorker();
    return true;
}

bool Crmb::busyForCaller() const {
    switch (state_) {
    case State::WriteScan:
    case State::ReadScan:
    case State::SingleWrite:
    case State::BlockRead: return true;
    case State::Wait: return anythingAsked();
    case State::Idle:
    case State::ConnectWait: break; // the line needs the worker
    }
    return false;
}

void Crmb::fetch(std::initializer_list<std::uint16_t> addresses) {
    bool allValid = true;
    for (const std::uint16_t a : addresses) {
        touch(a);
        allValid = allValid && cells_[a].valid.load(std::memory_order_acquire);
    }
    if (allValid)
        return;
    refresh();
}

void Crmb::refresh() {
    requireLink();
    const std::uint64_t n = pass_.post();
    handOver([&] { return pass_.isDone(n); }, [&] { pass_.withdraw(n); });
}

std::uint16_t Crmb::readRegister(std::uint16_t address) {
    touch(address);
    requireLink();
    Cell& cell = cells_[address];
    if (!cell.valid.load(std::memory_order_acquire)) {
        // Only while a caller waits for a cell does each read of a pass wake it.
        cellAwaited_.store(true, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        struct Clear {
            std::atomic<bool>& flag;
            ~Clear() { flag.store(false, std::memory_order_release); }
        } clear{cellAwaited_};
        awaitWorker([&] { return cell.valid.load(std::memory_order_acquire); }, [] {});
    }
    const std::uint16_t value = cell.wanted.load(std::memory_order_acquire);
    cell.seen.store(value, std::memory_order_release);
    return value;
}

std::uint16_t Crmb::writeRegister(std::uint16_t address, std::uint16_t value) {
    touch(address);
    requireLink();
    Cell& cell = cells_[address];
    const std::uint16_t before = cell.seen.load(std::memory_order_acquire);
    if (value != before) {
        cell.seen.store(value, std::memory_order_release);
        cell.wanted.store(value, std::memory_order_release);
    }
    return before;
}

void Crmb::writeNow(std::uint16_t address, std::uint16_t value, bool flushFirst) {
    if (flushFirst)
        flush();
    requireLink();
    // The caller has now seen this value; a later write of the old one must
    // not be taken for "no change".
    cells_[address].seen.store(value, std::memory_order_release);
    singleAddress_.store(address, std::memory_order_release);
    singleValue_.store(value, std::memory_order_release);
    const std::uint64_t n = single_.post();
    handOver([&] { return singleConfirmed_.load(std::memory_order_acquire) >= n; },
                [&] { single_.withdraw(n); });
    if (singleRefused_.load(std::memory_order_acquire) == n)
        throw e_refused();
}

void Crmb::flush() {
    requireLink();
    const std::uint64_t n = flush_.post();
    handOver([&] { return flush_.isDone(n); }, [&] { flush_.withdraw(n); });
}

std::vector<std::uint8_t> Crmb::readBlock(std::uint16_t start, std::uint16_t count) {
    if (count == 0)
        throw std::invalid_argument("readBlock of no registers");
    requireLink();
    blockStart_.store(start, std::memory_order_release);
    blockCount_.store(count, std::memory_order_release);
    const std::uint64_t n = block_.post();
    handOver([&] { return block_.isDone(n); }, [&] { block_.withdraw(n); });
    return std::move(blockData_);
}

void Crmb::forget() {
    flush();
    unpollAll();
}

// ---- typed access --------------------------------------------------------------

std::uint32_t Crmb::read32(std::uint16_t address) {
    const std::uint32_t high = readRegister(address);
    return (high << 16) | readRegister(static_cast<std::uint16_t>(address + 1));
}

void Crmb::write32(std::uint16_t address, std::uint32_t value) {
    writeRegister(address, static_cast<std::uint16_t>(value >> 16));
    writeRegister(static_cast<std::uint16_t>(address + 1), static_cast<std::uint16_t>(value & 0xFFFFu));
}

void Crmb::exchange(Direction d, std::uint16_t address, std::int8_t& value) {
    if (d == Direction::Read)
        value = static_cast<std::int8_t>(readRegister(address) & 0xFFu);
    else
        writeRegister(address, static_cast<std::uint16_t>(static_cast<std::int16_t>(value)));
}

void Crmb::exchange(Direction d, std::uint16_t address, std::uint8_t& value) {
    if (d == Direction::Read)
        value = static_cast<std::uint8_t>(readRegister(address) & 0xFFu);
    else
        writeRegister(address, value);
}

void Crmb::exchange(Direction d, std::uint16_t address, std::uint16_t& value) {
    if (d == Direction::Read)
        value = readRegister(address);
    else
        writeRegister(address, value);
}

void Crmb::exchange(Direction d, std::uint16_t address, int& value) {
    if (d == Direction::Read) {
        const std::uint16_t word = readRegister(address);
        value = word == missingWord ? INT_MIN : static_cast<std::int16_t>(word);
    } else {
        writeRegister(address, value == INT_MIN ? missingWord
                                                : static_cast<std::uint16_t>(value & 0xFFFF));
    }
}

void Crmb::exchange(Direction d, std::uint16_t address, unsigned& value) {
    if (d == Direction::Read)
        value = readRegister(address);
    else
        writeRegister(address, static_cast<std::uint16_t>(value & 0xFFFFu));
}

void Crmb::exchange32(Direction d, std::uint16_t address, std::int32_t& value) {
    if (d == Direction::Read)
        value = static_cast<std::int32_t>(read32(address));
    else
        write32(address, static_cast<std::uint32_t>(value)); // two's complement by word
}

void Crmb::exchange32(Direction d, std::uint16_t address, std::uint32_t& value) {
    if (d == Direction::Read)
        value = read32(address);
    else
        write32(address, value);
}

void Crmb::exchangeTime(Direction d, std::uint16_t address, std::int64_t& seconds) {
    if (d == Direction::Read)
        seconds = read32(address);
    else
        write32(address, static_cast<std::uint32_t>(seconds & 0xFFFFFFFF));
}

void Crmb::exchange(Direction d, std::uint16_t address, double& value) {
    constexpr double missing = std::numeric_limits<double>::min();
    if (d == Direction::Read) {
        const std::uint16_t word = readRegister(address);
        value = word == missingWord ? missing : static_cast<std::int16_t>(word) / 100.0;
        return;
    }
    if (value == missing || !std::isfinite(value)) {
        writeRegister(address, missingWord);
        return;
    }
    // Rounded half away from zero and kept off the missing-value mark.
    const long hundredths = std::clamp(std::lround(std::clamp(value, -1e6, 1e6) * 100), -32767L, 32767L);
    writeRegister(address, static_cast<std::uint16_t>(hundredths & 0xFFFF));
}

void Crmb::exchangeText(Direction d, std::uint16_t address, std::string& text, int length) {
    const bool twoPerRegister = length < 0;
    const std::size_t chars = static_cast<std::size_t>(std::abs(length));
    const std::size_t perRegister = twoPerRegister ? 2 : 1;
    const std::size_t registers = (chars + perRegister - 1) / perRegister;
    const auto at = [address](std::size_t i) { return static_cast<std::uint16_t>(address + i); };
    if (d == Direction::Read) {
        text.clear();
        for (std::size_t i = 0; i < registers && text.size() < chars; ++i) {
            const std::uint16_t word = readRegister(at(i));
            const std::array<char, 2> pair{static_cast<char>(twoPerRegister ? word >> 8 : word & 0xFF),
                                           static_cast<char>(word & 0xFF)};
            for (std::size_t k = 0; k < perRegister && text.size() < chars; ++k) {
                if (pair[k] == '\0')
                    return;
                text.push_back(pair[k]);
            }
        }
        return;
    }
    const std::size_t used = std::min(text.size(), chars);
    const auto byteAt = [&](std::size_t k) {
        return k < used ? static_cast<std::uint8_t>(text[k]) : std::uint8_t{0};
    };
    std::size_t i = 0;
    for (; i * perRegister < used; ++i) {
        const std::size_t k = i * perRegister;
        writeRegister(at(i), twoPerRegister ? static_cast<std::uint16_t>((byteAt(k) << 8) | byteAt(k + 1))
                                            : byteAt(k));
    }
    // A shorter text ends with a zero register, unless its last one already
    // held the terminating zero below an odd character.
    if (used < chars && i * perRegister == used && i < registers)
        writeRegister(at(i), 0);
}

void Crmb::exchangeText(Direction d, std::uint16_t address, std::u16string& text, int length) {
    const std::size_t chars = static_cast<std::size_t>(std::max(length, 0));
    if (d == Direction::Read) {
        text.clear();
        for (std::size_t i = 0; i < chars; ++i) {
            const std::uint16_t word = readRegister(static_cast<std::uint16_t>(address + i));
            if (word == 0)
                return;
            text.push_back(static_cast<char16_t>(word));
        }
        return;
    }
    const std::size_t used = std::min(text.size(), chars);
    for (std::size_t i = 0; i < used; ++i)
        writeRegister(static_cast<std::uint16_t>(address + i), text[i]);
    if (used < chars)
        writeRegister(static_cast<std::uint16_t>(address + used), 0);
}

} // namespace corvane
