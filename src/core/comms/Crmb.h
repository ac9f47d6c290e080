#pragma once
// The Modbus master. It keeps a mirror of the instrument's 65,536 registers
// and a worker thread of its own that keeps the mirror in step: every poll
// interval it writes the cells whose wanted value differs from the known one
// and re-reads the range of registers that callers have touched. Callers on
// the user-interface thread only read and write mirror cells and post
// numbered requests (single writes, flushes, block reads, opening a line)
// that the worker acknowledges. Both sides sleep until the other has news
// (WakeSignal): a caller wakes when its request is acknowledged, the worker
// when a request is posted or its next poll is due. No lock is held while a
// request is on the wire.
//
// The worker's role owns the transport (serial RTU, Modbus TCP, or RTU frames
// over TCP): opening and closing ports and sockets are requests it carries
// out between transactions. The worker thread holds the role except while it
// sleeps between polls. A caller that posts a request meanwhile takes the
// role and carries the request out itself, acknowledging it as the worker
// would, rather than waking the worker and sleeping until it is woken in
// turn: two thread hand-overs that would cost more than a transaction on a
// fast line. Anything unusual (a failure, a line to be made again, the poll
// falling due) goes back to the worker thread, and identification, whose
// deadline must end a wait on time, leaves its requests to it. Shared by its
// users through std::shared_ptr; the last owner's release stops the worker
// before the line is closed.
//
// The caller side (everything public) is used from one thread at a time, the
// user-interface thread: request numbers are handed out there.

#include "comms/Connection.h"
#include "comms/ModbusOutcome.h"
#include "comms/RequestHandshake.h"
#include "comms/WakeSignal.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace corvane {

class CRegistry;
class ModbusLink;
class ModbusRequest;

class Crmb : public Connection {
public:
    // Raised inside the worker when a transaction fails; it never leaves the
    // worker, which counts it and tries again.
    class RecvError : public std::runtime_error {
    public:
        explicit RecvError(ModbusOutcome outcome)
            : std::runtime_error("Modbus transaction failed"), outcome_(outcome) {}
        ModbusOutcome outcome() const { return outcome_; }

    private:
        ModbusOutcome outcome_;
    };
    // No open port or socket during a transaction; counted like RecvError.
    class e_port : public std::runtime_error {
    public:
        e_port() : std::runtime_error("no open port or socket") {}
    };
    // Raised to callers when the link is down (or the connection is going).
    class e_disconn : public std::runtime_error {
    public:
        e_disconn() : std::runtime_error("not connected") {}

    protected:
        explicit e_disconn(const char* what) : std::runtime_error(what) {}
    };
    // Raised by writeNow when the instrument refused the write with an
    // exception reply every time it was tried. The link is fine. Derived from
    // e_disconn so that a caller that knows only link loss drops its action
    // the same way; one that cares catches this first.
    class e_refused : public e_disconn {
    public:
        e_refused() : e_disconn("write refused by the instrument") {}
    };

    enum Transport : int { NoTransport = 0, SerialRtu = 1, ModbusTcp = 2, RtuOverTcp = 3 };
    enum class Direction { Read, Write };

    // The worker's pauses and time-outs. The defaults are the instrument
    // protocol's; tests and benches shorten them.
    struct Timing {
        // Pauses for the instruments' sake. After a single write the
        // instrument is given time to act on it before the read pass that
        // confirms it.
        std::chrono::milliseconds singleWritePause{50};
        // After each Modbus TCP request, before its reply is read: gateways
        // of the instruments answer garbled when asked again too soon. A
        // machine setting lowers it for sites whose instruments answer at
        // once (forMachine).
        std::chrono::milliseconds tcpSendPause{150};
        // The poll interval of TCP transports (serial lines are given theirs
        // when they are opened).
        std::chrono::milliseconds tcpPollInterval{500};

        // How often the worker looks again for a line that is not open.
        std::chrono::milliseconds idlePause{100};
        // After a failed transaction, before it is tried again.
        std::chrono::milliseconds failurePause{100};
        // How often a pending TCP connect is checked.
        std::chrono::milliseconds connectWaitPause{20};
        std::chrono::milliseconds reopenInterval{1000};
        std::chrono::milliseconds tcpConnectTimeout{3000};
        // Longest wait for a line or socket to take the bytes of a request.
        std::chrono::milliseconds writeTimeout{2000};
        std::chrono::microseconds tcpReplyTimeout{1000250};

        // The defaults with this machine's settings applied: the machine
        // setting ModbusTcpRequestPause (milliseconds, 0 to
        // maxTcpSendPauseMs) replaces tcpSendPause.
        static Timing forMachine(const CRegistry& machine);
    };
    static constexpr int maxTcpSendPauseMs = 2000;

    static constexpr int defaultSlaveAddress = 204;
    static constexpr unsigned defaultPollIntervalMs = 500;
    static constexpr std::uint16_t modbusTcpPort = 502;
    static constexpr std::uint16_t rtuOverTcpPort = 10001;
    // Consecutive failed transactions that the link survives. They count
    // across reconnections: a peer that accepts and hangs up, or speaks
    // another framing, never answers and must take the link down.
    static constexpr int toleratedFailures = 10;
    // Times a write refused with an exception reply is sent before it is
    // given up.
    static constexpr int refusedWriteAttempts = 3;

    Crmb();
    explicit Crmb(Timing timing);
    ~Crmb() override;
    Crmb(const Crmb&) = delete;
    Crmb& operator=(const Crmb&) = delete;

    // Opens a serial line (PortError with ids 161/162 when it cannot be had).
    void openSerial(const QString& device, unsigned baud, int parity, unsigned gapTimeoutMs,
                    unsigned replyTimeoutMs, unsigned pollIntervalMs);
    // Connects to `address` (dotted IPv4): kind 1 Modbus TCP on port 502, any
    // other kind RTU frames on port 10001, unless `port` is given. Returns
    // once the connect has started; std::invalid_argument for a bad address.
    void openTcp(const QString& address, int kind, std::optional<std::uint16_t> port = {});

    using Connection::identify;
    InstrumentIdentity identify(Deadline deadline) override;

    // Up once a transaction has been answered, down after more than
    // toleratedFailures failures in a row.
    bool isConnected() const { return linkUp_.load(std::memory_order_acquire); }
    Transport transport() const { return transport_.load(std::memory_order_acquire); }
    int slaveAddress() const override { return slave_.load(std::memory_order_relaxed); }
    void setSlaveAddress(int address) override { slave_.store(address, std::memory_order_relaxed); }
    ModbusOutcome lastOutcome() const { return lastOutcome_.load(std::memory_order_acquire); }
    int consecutiveErrors() const { return errors_.load(std::memory_order_acquire); }
    // Writes the instrument refused every time and that were given up: the
    // cells show the instrument's value again. Only ever grows.
    int refusedWrites() const { return refusedWrites_.load(std::memory_order_acquire); }
    // How often callers waiting for the worker were woken to look (a
    // diagnostic: a caller sleeps until the worker has news for it).
    std::uint64_t callerWakeUps() const { return callerWake_.wakeUps(); }

    // Register access; each raises e_disconn when the link is down.
    std::uint16_t readRegister(std::uint16_t address);
    // Queues a write when `value` differs from what the caller last saw;
    // returns the value seen before.
    std::uint16_t writeRegister(std::uint16_t address, std::uint16_t value);
    // Writes one register at once and returns after the worker has written it
    // and read the polled range once more; e_refused when the instrument
    // refused it.
    void writeNow(std::uint16_t address, std::uint16_t value, bool flushFirst);
    // Returns after every write queued before the call went to the instrument.
    void flush();
    // Reads `count` registers from `start` as they are on the wire (high byte
    // first), outside the mirror: page registers with 2048 registers behind
    // them are read in one request.
    std::vector<std::uint8_t> readBlock(std::uint16_t start, std::uint16_t count);
    // Flushes, then forgets which registers were asked for.
    void forget();
    // Touches the registers and, unless all are in the mirror already, has
    // the worker read the polled range now rather than at the next poll;
    // returns when that pass is done (e_disconn when the link goes down).
    void fetch(std::initializer_list<std::uint16_t> addresses);
    // Has the worker read the whole polled range in a pass that starts after
    // the call and returns when that pass is done (e_disconn when the link
    // goes down). A pass reads the range in blocks, so a caller reading the
    // mirror meanwhile may see a later block older than an earlier one;
    // after this call every polled register is at least as new as anything
    // the caller saw before it.
    void refresh();

    // Typed access. 32-bit values span two registers, the high word first.
    void exchange(Direction d, std::uint16_t address, std::int8_t& value);   // s8
    void exchange(Direction d, std::uint16_t address, std::uint8_t& value);  // byte
    void exchange(Direction d, std::uint16_t address, std::uint16_t& value); // u16
    // i16: 0x8000 is the missing-value mark, the smallest int in the program.
    void exchange(Direction d, std::uint16_t address, int& value);
    void exchange(Direction d, std::uint16_t address, unsigned& value); // u16, zero-extended
    void exchange32(Direction d, std::uint16_t address, std::int32_t& value);  // s32
    void exchange32(Direction d, std::uint16_t address, std::uint32_t& value); // u32
    // time: unsigned 32-bit seconds.
    void exchangeTime(Direction d, std::uint16_t address, std::int64_t& seconds);
    // r100: hundredths; 0x8000 is the missing-value mark, the smallest
    // positive normal double in the program.
    void exchange(Direction d, std::uint16_t address, double& value);
    // text (length n > 0: one character per register) or text2 (length -n:
    // two characters per register, high byte first).
    void exchangeText(Direction d, std::uint16_t address, std::string& text, int length);
    // wtext: one 16-bit character per register.
    void exchangeText(Direction d, std::uint16_t address, std::u16string& text, int length);

private:
    struct Cell;
    enum class State { Idle, Wait, WriteScan, ReadScan, SingleWrite, BlockRead, ConnectWait };
    enum class Control { OpenSerial, OpenTcp };

    void run(std::stop_token stop);
    // One step of the state machine, by whoever holds the worker's role.
    void turn();
    // The worker thread gives up the role until a request is posted, a
    // caller hands work back or the next poll is due, and then takes it back.
    void park();
    State chooseByTransport(State current);
    State step(State state);
    State idle();
    // What follows a wait: a block read, a pass that is due, or more waiting.
    State afterWait();
    State writeScan();
    State readScan();
    State singleWrite();
    State blockRead();
    void carryOutControl();
    std::vector<std::uint8_t> transact(const ModbusRequest& request);
    // Sends a write; true when the instrument refused it with an exception
    // reply. Either way the instrument answered.
    bool writeRefused(const ModbusRequest& request);
    // After a refusal: true when the write is to be given up now.
    bool giveUpRefusedWrite();
    void dropRefusedWrite(Cell& cell, std::uint16_t value);
    void clearMirror();
    // Forgets which registers are polled and that any value is current.
    void unpollAll();
    void succeeded();
    void failed();
    std::chrono::milliseconds pollInterval() const;
    void pause(std::chrono::milliseconds duration);
    // Sleeps up to `duration`, or less when a caller posts a request.
    void pauseUnlessAsked(std::chrono::milliseconds duration);
    bool anythingAsked() const;
    // Publishes the worker's news to waiting callers.
    void tellCallers() { callerWake_.notify(); }

    // Caller side.
    // Ends a caller's wait when the deadline of an identification passes.
    struct DeadlinePassed {};
    void touch(std::uint16_t address);
    void requireLink() const;
    void postControl(Control control);
    bool keepWaiting() const;
    // Sleeps until `done()` holds; e_disconn (after withdrawing the request
    // through `withdraw`) when the link goes down or the master is going,
    // DeadlinePassed when identify's deadline passes.
    template <class Done, class Withdraw>
    void awaitWorker(Done done, Withdraw withdraw);
    // For a request just posted: carries it out on the caller's thread when
    // the worker is parked, otherwise wakes the worker; then awaits it.
    template <class Done, class Withdraw>
    void handOver(Done done, Withdraw withdraw);
    // Takes the role from the parked worker and steps the machine until
    // `done()` holds or something unusual needs the worker; false when the
    // role was not to be had.
    template <class Done>
    bool carryOut(Done done);
    // Whether the machine, stepped by a caller, is on a caller's request.
    bool busyForCaller() const;
    void wakeWorker() { workerWake_.notify(); }
    std::uint32_t read32(std::uint16_t address);
    void write32(std::uint16_t address, std::uint32_t value);

    const Timing timing_;
    std::unique_ptr<Cell[]> cells_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> linkUp_{false};
    std::atomic<Transport> transport_{NoTransport};
    std::atomic<int> slave_{defaultSlaveAddress};
    std::atomic<unsigned> pollIntervalMs_{defaultPollIntervalMs};
    std::atomic<unsigned> rangeLow_{0};
    std::atomic<unsigned> rangeHigh_{1};
    std::atomic<ModbusOutcome> lastOutcome_{ModbusOutcome::Sent};
    std::atomic<int> errors_{0};
    std::atomic<int> refusedWrites_{0};
    WakeSignal callerWake_; // the worker has news for callers
    std::atomic<bool> cellAwaited_{false}; // readRegister waits for a cell
    WakeSignal workerWake_; // a caller has posted a request or left the role
    // Someone holds the worker's role: the worker thread, or a caller that
    // carries out its own request while the worker is parked. Taking it
    // (acquire) sees everything its last holder did (release).
    std::atomic<bool> roleHeld_{true};
    // The parked worker waits to take the role back from a caller.
    std::atomic<bool> workerWantsRole_{false};
    // A caller left the role with the machine not back at rest.
    std::atomic<bool> workLeft_{false};

    // writeNow: done when written, confirmed after the following read pass.
    RequestHandshake single_;
    std::atomic<std::uint16_t> singleAddress_{0};
    std::atomic<std::uint16_t> singleValue_{0};
    std::atomic<std::uint64_t> singleConfirmed_{0};
    // The number of the last single write that was refused and given up.
    std::atomic<std::uint64_t> singleRefused_{0};
    // flush: done when the write scan of the pass it started has finished.
    RequestHandshake flush_;
    // fetch: done when the read scan of the pass it started has finished.
    RequestHandshake pass_;
    // readBlock: the data stay in blockData_ until the caller takes them.
    RequestHandshake block_;
    std::atomic<std::uint16_t> blockStart_{0};
    std::atomic<std::uint16_t> blockCount_{0};
    std::vector<std::uint8_t> blockData_;
    // Opening a line and checking a connection, carried out by the worker.
    RequestHandshake control_;
    Control controlKind_ = Control::OpenSerial;
    QString controlDevice_;
    unsigned controlBaud_ = 0;
    int controlParity_ = 0;
    unsigned controlGapMs_ = 0;
    unsigned controlReplyMs_ = 0;
    std::uint32_t controlAddress_ = 0;
    std::uint16_t controlPort_ = 0;
    Transport controlTransport_ = NoTransport;
    std::exception_ptr controlError_;
    // Caller thread only: identify's deadline for the waits of readRegister.
    Deadline callerDeadline_ = Deadline::max();

    // The holder of the worker's role only.
    State state_ = State::Idle;
    std::unique_ptr<ModbusLink> link_;
    std::stop_token stop_;
    unsigned writePos_ = 0;
    unsigned readPos_ = 0;
    std::chrono::steady_clock::time_point pollStarted_;
    std::uint64_t flushInPass_ = 0;
    std::uint64_t passInPass_ = 0;
    std::uint64_t singleAwaitingConfirm_ = 0;
    // A poll pass's read scan that gave way to a block read.
    bool resumeReadScan_ = false;
    int refusals_ = 0; // of the write being tried

    std::jthread worker_;
};

} // namespace corvane
