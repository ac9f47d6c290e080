#pragma once
// The KVT3 portable counter (model code 54239).

#include "PagedLogModel.h"

namespace corvane::sim {

class Kvt3Model final : public PagedLogModel {
public:
    static constexpr int modelCode = 54239;
    static constexpr int defaultFirmware = 4030;

    explicit Kvt3Model(const FamilyOptions& options);

    std::span<const RegisterField> registerMap() const override;
    void initialise(RegisterBank& bank) override;

private:
    int firmware_;
    std::uint32_t serial_;
};

} // namespace corvane::sim
