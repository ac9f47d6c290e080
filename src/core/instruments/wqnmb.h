#pragma once
// A wqn bound to its registers through a shared Crmb.

#include "instruments/wqn.h"

#include <memory>

namespace corvane {

class Crmb;

class wqnmb : public wqn {
public:
    explicit wqnmb(std::shared_ptr<Crmb> mb);

    void sync(int direction) override;
    void command(int code) override;
    bool isConnected() override;
    void forget() override;
    void flush();
    // Reads the factory options from the unit itself rather than the mirror:
    // a unit that did not take a protected change shows its own value.
    void rereadFactoryOptions();

    Crmb& modbus() const { return *mb_; }

private:
    std::shared_ptr<Crmb> mb_;
};

} // namespace corvane
