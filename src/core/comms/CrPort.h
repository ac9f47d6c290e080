#pragma once
// One serial device opened for exclusive use with the line discipline every
// instrument uses: 8 data bits, the chosen parity, 1 stop bit, raw bytes, RTS
// held on, DTR held off, no flow control. Reads follow the classic serial
// time-out rules (interval between bytes, total = multiplier x count +
// constant) so that callers can do their own frame timing.
//
// Exclusive means exclusive across programs: the tty is switched to TIOCEXCL
// and an flock is held for as long as the port is open, so two programs (or
// two objects of this one) never share a line.

#include <QString>

#include <termios.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace corvane {

class CrPort {
public:
    enum Parity : int { NoParity = 0, OddParity = 1, EvenParity = 2 };

    CrPort() = default;
    ~CrPort();
    CrPort(const CrPort&) = delete;
    CrPort& operator=(const CrPort&) = delete;

    // Opens `device` (a path such as /dev/ttyUSB0), closing the port first if
    // it is open. Raises PortError (161, 162) when the device cannot be had;
    // the port is then left closed.
    void open(const QString& device, unsigned baud, int parity, unsigned intervalMs,
              unsigned multiplierMs, unsigned constantMs);
    // Non-zero when an open port was closed, 0 when it was not open.
    int close();
    bool isOpen() const { return open_.load(std::memory_order_acquire); }
    const QString& deviceName() const { return device_; }

    // One read of up to `maxBytes` within the time-outs. 0 on success (`got`
    // may be 0), -1 when the port is not open, otherwise the errno (and the
    // port is closed, unless the descriptor itself was invalid).
    int read(std::uint8_t* buffer, std::size_t maxBytes, std::size_t& got);
    // Writes every byte, waiting at most the write time-out whenever the
    // line takes nothing. 0 on success, -1 when not open, ETIMEDOUT when the
    // line stalled (the port stays open), otherwise the errno (and the port
    // is closed).
    int write(const std::uint8_t* buffer, std::size_t count);
    void setWriteTimeout(std::chrono::milliseconds timeout) { writeTimeout_ = timeout; }
    // Throws away whatever was received and not read yet.
    void discardInput();

    // True when `device` could be opened exclusively right now.
    static bool canOpen(const QString& device);

    // The settings `open` gives the line, applied to the device's own.
    static void applyLineDiscipline(termios& t, unsigned baud, int parity);

private:
    // Closes the port unless the descriptor itself was bad; returns `error`.
    int failed(int error);

    std::atomic<bool> open_{false};
    int fd_ = -1;
    QString device_;
    unsigned intervalMs_ = 0;
    unsigned multiplierMs_ = 0;
    unsigned constantMs_ = 0;
    std::chrono::milliseconds writeTimeout_{2000};
};

} // namespace corvane
