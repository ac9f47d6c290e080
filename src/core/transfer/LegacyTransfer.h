#pragma once
// The legacy serial upload of instruments without Modbus: a worker thread
// owns the port, performs the hand-shake (0x00 until ACK, then the protocol
// version), receives the whole log as one block of exchange text, saves it
// as "data.csv", asks the user-interface thread to import it, and finally
// tells the instrument to erase ("Y") or keep ("N") its log.
//
// The user-interface thread polls every 100 ms: it takes the status lines
// from the message slot one at a time (the worker waits until a line was
// taken before it writes the next), runs the import when asked, and sees
// when the worker is done. The flags and the slot are atomics written with
// release and read with acquire semantics; no lock is held while waiting.
//
// Every wait of the worker is bounded and looks at Cancel at least once a
// second. The instrument is told to erase its log only when the block is
// known to be whole: the buffer did not fill, no zero byte came before the
// end byte, the block ended with it, and the import took every line.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace corvane {

class CrPort;

class LegacyTransfer {
public:
    static constexpr std::size_t bufferSize = 1'000'000;
    static constexpr std::uint8_t ack = 0x06;
    // The block ends with the text's terminating zero byte.
    static constexpr std::uint8_t endByte = 0x00;
    static constexpr int protocolVersion = 1;

    struct Options {
        QString device;
        bool eraseAfterTransfer = false;
        // How long the hand-shake goes on without an answer (it also ends
        // on Cancel), and how long the data may take to start after it.
        std::chrono::milliseconds handshakeLimit{std::chrono::minutes(5)};
        std::chrono::milliseconds firstDataLimit{std::chrono::seconds(10)};
    };

    LegacyTransfer() = default;
    ~LegacyTransfer();
    LegacyTransfer(const LegacyTransfer&) = delete;
    LegacyTransfer& operator=(const LegacyTransfer&) = delete;

    // Starts a transfer; false while one is running.
    bool start(Options options);
    void cancel() { cancel_.store(true, std::memory_order_release); }

    // User-interface side.
    std::optional<QString> takeMessage();
    bool takeProgress() { return progress_.exchange(0, std::memory_order_acq_rel) != 0; }
    // True once after the worker has ended.
    bool takeDone();
    // After the end: the transfer ended with an error line (or was cancelled).
    bool failed() const { return failed_.load(std::memory_order_acquire); }
    bool importRequested() const { return importRequest_.load(std::memory_order_acquire); }
    // The received text without its end byte; read only while an import is requested.
    const QByteArray& text() const { return text_; }
    // Clears the import request; `complete` when every line was imported or reported.
    void importFinished(bool complete);

private:
    void run(std::stop_token stop, Options options);
    void transfer(CrPort& port, const Options& options);
    void show(const QString& line);
    bool cancelled() const;
    bool send(CrPort& port, std::uint8_t byte);
    std::optional<std::uint8_t> readByte(CrPort& port);
    QByteArray receive(CrPort& port, const Options& options);
    void answer(CrPort& port, bool erase);

    std::atomic<bool> running_{false};
    std::atomic<bool> done_{false};
    std::atomic<bool> failed_{false};
    std::atomic<bool> cancel_{false};
    std::atomic<int> progress_{0};
    std::atomic<bool> messageFull_{false};
    QString message_;
    std::atomic<bool> importRequest_{false};
    std::atomic<bool> importComplete_{false};
    QByteArray text_;
    std::stop_token stop_;
    std::jthread worker_;
};

} // namespace corvane
