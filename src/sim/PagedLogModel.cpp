/*
 * Holds the behaviour the families share, as hooks the Modbus slave calls. Page reads go to
 * LogPages over the simulated log. Each accepted write is checked for the clock field and the
 * command register. Each tick copies the instrument clock into the bank and moves the live test
 * on; the test logs its result at the clock's time. Families derive from it and add their own
 * commands through command.
 */
#include "PagedLogModel.h"

namespace corvane::sim {

namespace {
std::uint32_t systemSeconds() {
    using namespace std::chrono;
    // The seconds since the epoch are cut to 32 bits, the width of a logged test's time.
    return static_cast<std::uint32_t>(
        duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
}

bool touches(std::uint16_t start, std::uint16_t count, const RegisterField& f) {
    // True when the written range overlaps the field: a field at 10 that is two registers wide is
    // touched by a one-register write at 11 but not at 12.
    return start < f.address + f.width() && f.address < start + count;
}
} // namespace

PagedLogModel::PagedLogModel(const LogLayout& layout, std::string_view clockField,
                             const FamilyOptions& options, bool keepsLog)
    // The newest test is an hour old, so that a clock set by the master to
    // the computer's time still lies after every logged test.
    : clockField_(clockField),
      keepsLog_(keepsLog),
      log_(keepsLog ? options.records : 0, options.seed, systemSeconds() - 3600u),
      pages_(layout),
      live_(options.seed, options.testDuration.value_or(LiveTest::defaultDuration)) {}

int PagedLogModel::slaveAddress(const RegisterBank& bank) const {
    return bank.get(addressRegister);
}

std::optional<std::uint16_t> PagedLogModel::longReadCount(std::uint16_t start) const {
    // A unit without a log reports no page length, so ModbusSlave refuses a long read at a page
    // register as an illegal value.
    if (keepsLog_ && pages_.isPageRegister(start))
        return pages_.layout().pageRegisters;
    return std::nullopt;
}

std::vector<std::uint16_t> PagedLogModel::read(RegisterBank& bank, std::uint16_t start,
                                               std::uint16_t count) {
    // Only a full-page read at a page register is a page read; any other count falls through to
    // the ordinary register read.
    if (keepsLog_ && pages_.isPageRegister(start) && count == pages_.layout().pageRegisters)
        return pages_.read(start, log_);
    return FamilyModel::read(bank, start, count);
}

void PagedLogModel::afterWrite(RegisterBank& bank, std::uint16_t start, std::uint16_t count) {
    // The clock is set from the bank only when the write overlapped the clock field; bank.field
    // throws if the map lacks that field.
    if (touches(start, count, bank.field(clockField_)))
        clock_.set(bank.number(clockField_));
    // A command is carried out whenever the written range covers register 21, even when other
    // registers were the point of the write.
    if (start <= commandRegister && commandRegister < start + count) {
        const std::uint16_t code = bank.get(commandRegister);
        switch (code) {
        // Erasing also rewinds, so the next page read starts at page 0 of the now empty log.
        case EraseLog:
            log_.erase();
            pages_.rewind();
            break;
        case PrepareLog:
            pages_.rewind();
            break;
        case StartTest:
            live_.start(bank);
            break;
        case StopTest:
            live_.stop(bank);
            break;
        default:
            command(bank, code);
            break;
        }
        bank.put(commandRegister, 0); // taken: the register reads 0 again
    }
}

void PagedLogModel::command(RegisterBank&, std::uint16_t) {}

void PagedLogModel::tick(RegisterBank& bank, std::chrono::milliseconds elapsed) {
    // The clock field is refreshed on every tick, so reading it follows the running clock.
    bank.setNumber(clockField_, clock_.now());
    live_.tick(bank, elapsed, clock_.now(), log_);
    // Without a log, a test completed in this tick is dropped at once, though its result stays in
    // the live registers.
    if (!keepsLog_)
        log_.erase();
}

} // namespace corvane::sim
