#pragma once
// A kvt3 bound to its registers through a shared Crmb.

#include "instruments/kvt3.h"

#include <memory>

namespace corvane {

class Crmb;

class kvt3mb : public kvt3 {
public:
    explicit kvt3mb(std::shared_ptr<Crmb> mb);

    void sync(int direction) override;
    void command(int code) override;
    bool isConnected() override;
    void forget() override;

    Crmb& modbus() const { return *mb_; }

private:
    std::shared_ptr<Crmb> mb_;
};

} // namespace corvane
