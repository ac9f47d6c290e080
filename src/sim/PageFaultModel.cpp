/*
 * Wraps another family model and forwards every call to it unchanged, except read. After the inner
 * model has built a page, read overwrites its first register, where the page carries its record
 * size, for a chosen run of page reads. A read counts as a page read when its count equals the
 * inner model's page length at that start address.
 */
#include "PageFaultModel.h"

namespace corvane::sim {

PageFaultModel::PageFaultModel(std::unique_ptr<FamilyModel> inner, int page, std::uint16_t sizeWord,
                               int reads)
    : inner_(std::move(inner)), page_(page), sizeWord_(sizeWord), reads_(reads) {}

std::span<const RegisterField> PageFaultModel::registerMap() const { return inner_->registerMap(); }

void PageFaultModel::initialise(RegisterBank& bank) { inner_->initialise(bank); }

int PageFaultModel::slaveAddress(const RegisterBank& bank) const { return inner_->slaveAddress(bank); }

std::optional<std::uint16_t> PageFaultModel::longReadCount(std::uint16_t start) const {
    return inner_->longReadCount(start);
}

std::vector<std::uint16_t> PageFaultModel::read(RegisterBank& bank, std::uint16_t start,
                                                std::uint16_t count) {
    std::vector<std::uint16_t> regs = inner_->read(bank, start, count);
    const auto pageLength = inner_->longReadCount(start);
    if (!pageLength || count != *pageLength || regs.empty())
        return regs;
    // Every page read is counted, retries included. With page 2 and reads 2, the third and fourth
    // page reads are spoiled, and the fifth comes whole even if it asks for the same page.
    const int read = pageReads_++;
    if (read >= page_ && read < page_ + reads_)
        regs[0] = sizeWord_;
    return regs;
}

void PageFaultModel::afterWrite(RegisterBank& bank, std::uint16_t start, std::uint16_t count) {
    inner_->afterWrite(bank, start, count);
}

void PageFaultModel::tick(RegisterBank& bank, std::chrono::milliseconds elapsed) {
    inner_->tick(bank, elapsed);
}

} // namespace corvane::sim
