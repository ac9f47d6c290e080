#pragma once
// A pseudo-terminal pair for serial-line tests: the code under test opens the
// slave device by its path like any serial port, the test plays the far end
// on the master side.

#include <QString>

#include <chrono>
#include <cstdint>
#include <vector>

namespace corvane::test {

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const QString& slavePath() const { return slavePath_; }
    int masterFd() const { return master_; }

    void write(const std::vector<std::uint8_t>& bytes) const;
    // Whatever arrives within `quiet` of the previous byte (or of the call).
    std::vector<std::uint8_t> readAvailable(std::chrono::milliseconds quiet) const;
    // Hangs up the line: the slave's reads fail from now on.
    void closeMaster();
    // Fills the line towards the master side until it takes no more, as a
    // far end that stopped reading leaves it; the next writer on the slave
    // side finds no room. Call before the code under test opens the slave.
    void fillTowardsMaster() const;

private:
    int master_ = -1;
    QString slavePath_;
};

} // namespace corvane::test
