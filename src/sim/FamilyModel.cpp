/*
 * Maps family names to concrete models and supplies the hooks' defaults: no long reads, reads
 * copied straight out of the bank, and nothing to do after writes or on ticks. create compares the
 * name against each known family in turn and returns nullptr for any other.
 */
#include "FamilyModel.h"

#include "Kvt2Model.h"
#include "Kvt3Model.h"
#include "WqnModel.h"

#include <array>

namespace corvane::sim {

namespace {
// "wqn" plays the family's flagship, the HWU monitor.
constexpr std::array<std::string_view, 6> names{"kvt3", "wqn", "hwu", "yfe", "kvt2", "foj2"};
} // namespace

// The span views the static array, so it stays valid for the program's whole run.
std::span<const std::string_view> FamilyModel::familyNames() { return names; }

std::unique_ptr<FamilyModel> FamilyModel::create(std::string_view family,
                                                 const FamilyOptions& options) {
    if (family == "kvt3")
        return std::make_unique<Kvt3Model>(options);
    // Both names give the same model with the same code.
    if (family == "wqn" || family == "hwu")
        return std::make_unique<WqnModel>(WqnModel::hwuModel, options);
    if (family == "yfe")
        return std::make_unique<WqnModel>(WqnModel::yfeModel, options);
    if (family == "kvt2")
        return std::make_unique<Kvt2Model>(Kvt2Model::kvt2Model, options);
    if (family == "foj2")
        return std::make_unique<Kvt2Model>(Kvt2Model::foj2Model, options);
    return nullptr;
}

std::optional<std::uint16_t> FamilyModel::longReadCount(std::uint16_t) const {
    return std::nullopt;
}

std::vector<std::uint16_t> FamilyModel::read(RegisterBank& bank, std::uint16_t start,
                                             std::uint16_t count) {
    std::vector<std::uint16_t> regs(count);
    // The address is cast back to 16 bits, so a read running past 65535 wraps to 0.
    for (std::uint16_t i = 0; i < count; ++i)
        regs[i] = bank.get(static_cast<std::uint16_t>(start + i));
    return regs;
}

void FamilyModel::afterWrite(RegisterBank&, std::uint16_t, std::uint16_t) {}

void FamilyModel::tick(RegisterBank&, std::chrono::milliseconds) {}

} // namespace corvane::sim
