#pragma once
// Plays a family's instrument, but spoils the record-size word of one log
// page the first time that page is read (or the first few times), as a
// disturbed transfer would. A master that asks for the same page again (at
// the same page register) then gets it whole. Used to test how a download
// copes with a bad page.

#include "FamilyModel.h"

#include <memory>

namespace corvane::sim {

class PageFaultModel final : public FamilyModel {
public:
    // `page` counts the page reads served, from 0; the size word of that read
    // and of the `reads` - 1 reads after it becomes `sizeWord`.
    PageFaultModel(std::unique_ptr<FamilyModel> inner, int page, std::uint16_t sizeWord,
                   int reads = 1);

    std::span<const RegisterField> registerMap() const override;
    void initialise(RegisterBank& bank) override;
    int slaveAddress(const RegisterBank& bank) const override;
    std::optional<std::uint16_t> longReadCount(std::uint16_t start) const override;
    std::vector<std::uint16_t> read(RegisterBank& bank, std::uint16_t start,
                                    std::uint16_t count) override;
    void afterWrite(RegisterBank& bank, std::uint16_t start, std::uint16_t count) override;
    void tick(RegisterBank& bank, std::chrono::milliseconds elapsed) override;

private:
    std::unique_ptr<FamilyModel> inner_;
    int page_;
    std::uint16_t sizeWord_;
    int reads_;
    int pageReads_ = 0;
};

} // namespace corvane::sim
