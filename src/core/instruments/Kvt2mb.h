#pragma once
// A kvt2 bound to its registers through a shared Crmb.

#include "instruments/kvt2.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace corvane {

class Crmb;

class Kvt2mb : public kvt2 {
public:
    static constexpr std::uint16_t writeCodeRegister = 250;

    // `writeCode` is the settings write code (configuredWriteCode()).
    Kvt2mb(std::shared_ptr<Crmb> mb, std::uint16_t writeCode);

    // The write code of this machine's settings, or the built-in one.
    static std::uint16_t configuredWriteCode();

    void sync(int direction) override;
    // Reads status and settings as the counter holds them after the call.
    // A plain read takes the registers as the background poll last read
    // them, block by block: right after register 215 was seen back at 0 the
    // noise levels (337 on) may still be those of the pass before. A
    // decision on one register that uses others far from it reads afresh.
    void readAfresh();
    void command(int code) override;
    bool isConnected() override;
    void forget() override;
    // The model code of what answers on the line; 0 when nothing was
    // recognised in time.
    int answeringModel();
    // The Modbus unit address asked (204, or 4 for early counters).
    int slaveAddress() const;
    void setSlaveAddress(int address);
    // Opens a serial line as these counters want it: even parity, gap
    // time-out 20 ms, reply time-out 333 ms, poll interval 500 ms.
    void openSerial(const QString& port, unsigned baud);

private:
    void writeSettings();

    std::shared_ptr<Crmb> mb_;
    std::uint16_t writeCode_;
};

} // namespace corvane
