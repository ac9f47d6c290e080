#include "instruments/Kvt2mb.h"

#include "comms/Crmb.h"
#include "instruments/RegisterRow.h"
#include "settings/AppSettings.h"
#include "settings/CRegistry.h"

#include <array>
#include <exception>

namespace corvane {

namespace {

using T = RegType;
using D = RegDir;
using registers::row;

// The status and result registers. The command registers are read with the
// settings, but `sync` never writes them: a 1 there erases the log (203) or
// restarts the unit (210).
constexpr std::array statusMap{
    row<&kvt2::state, T::U16>(0, D::R),
    row<&kvt2::laser_power_uw, T::I16>(1, D::R),
    row<&kvt2::pumped_volume_ul, T::I16>(2, D::R),
    row<&kvt2::pump_current_ma, T::I16>(3, D::R),
    row<&kvt2::progress, T::I16>(4, D::R),
    row<&kvt2::result_present, T::U16>(5, D::R),
    row<&kvt2::retrieved_test_present, T::U16>(8, D::R),
    row<&kvt2::iso_codes, T::Byte>(9, D::R),
    row<&kvt2::serial, T::U32>(12, D::R),
    row<&kvt2::result_test_number, T::U32>(14, D::R),
    row<&kvt2::rh_x100, T::I16>(16, D::R),
    row<&kvt2::temperature_x100, T::I16>(17, D::R),
    row<&kvt2::record_type, T::I16>(18, D::R),
    row<&kvt2::total_counts, T::U32>(19, D::R),
    row<&kvt2::result_words_39, T::I16>(39, D::R),
    row<&kvt2::nas_class, T::I16>(44, D::R),
    row<&kvt2::result_words_49, T::U32>(49, D::R),
    row<&kvt2::stage1_counts, T::U32>(60, D::R),
    row<&kvt2::stage2_counts, T::U32>(76, D::R),
    row<&kvt2::result_date_time, T::I16>(92, D::R),
    row<&kvt2::firmware_version, T::U16>(99, D::R),
    row<&kvt2::stage3_counts, T::U32>(100, D::R),
    row<&kvt2::flags, T::I16>(124, D::R),
    row<&kvt2::commands_0, T::U16>(200, D::Cmd),
    row<&kvt2::commands_7, T::U16>(210, D::Cmd),
    row<&kvt2::calibration_counts, T::S32>(300, D::R),
    row<&kvt2::calibration_words, T::S32>(332, D::R),
    row<&kvt2::noise_levels, T::I16>(337, D::R),
    row<&kvt2::laser_power, T::I16>(339, D::R),
    row<&kvt2::pump_currents, T::I16>(341, D::R),
};

using S = kvt2::Set;

// The settings. Register 165 ends the reference and starts the ISO target.
constexpr std::array settingsMap{
    row<&S::test_type, T::I16>(125, D::RW),
    row<&S::continuous_test_log_all, T::I16>(126, D::RW),
    row<&S::continuous_test_confirm_target, T::I16>(127, D::RW),
    row<&S::simulate, T::I16>(128, D::RW),
    row<&S::result_format, T::I16>(129, D::RW),
    row<&S::test_interval_minutes, T::I16>(130, D::RW),
    row<&S::NAS_target_class, T::I16>(131, D::RW),
    row<&S::test_number, T::S32>(132, D::RW),
    row<&S::time, T::I16>(134, D::RW),
    row<&S::rh_test, T::I16>(140, D::RW),
    row<&S::option_set, T::U16>(141, D::RW),
    row<&S::test_reference, T::Text, 16>(150, D::RW),
    row<&S::iso_target, T::Text, 9>(165, D::RW),
    row<&S::as4059_target, T::S8>(175, D::RW),
    row<&S::dirty_alarm_level_iso, T::Text, 9>(181, D::RW),
    row<&S::dirty_alarm_level_nas, T::I16>(190, D::RW),
    row<&S::dirty_alarm_level_as4059, T::S8>(191, D::RW),
    row<&S::alarm_mode, T::I16>(197, D::RW),
    row<&S::test_time, T::I16>(198, D::RW),
    row<&S::threshold8, T::U16>(260, D::RW),
    row<&S::line_noise_threshold, T::U16>(268, D::RW),
    row<&S::threshold0, T::U16>(270, D::RW),
    row<&S::spot_noise_threshold, T::U16>(278, D::RW),
    row<&S::test_auto, T::I16>(280, D::RW),
    row<&S::pump_calibration_mode, T::I16>(281, D::RW),
    row<&S::correct_counts, T::I16>(282, D::RW),
    row<&S::service_mode, T::I16>(283, D::RW),
    row<&S::pump_emptying_speed, T::I16>(284, D::RW),
    row<&S::pump_sampling_speed, T::I16>(285, D::RW),
    row<&S::servo_position, T::I16>(286, D::RW),
    row<&S::servo_ramp_time_ms, T::I16>(290, D::RW),
    row<&S::line_sample_volume, T::I16>(291, D::RW),
    row<&S::spot_sample_volume, T::I16>(292, D::RW),
    row<&S::line_multiplier, T::I16>(293, D::RW),
    row<&S::spot_multiplier, T::I16>(294, D::RW),
    row<&S::pump_pulses_per_litre, T::I16>(295, D::RW),
    row<&S::serial_number, T::S32>(296, D::RW),
};

// The built-in settings write code, used when the machine settings name none.
constexpr std::uint16_t builtinWriteCode = 0x4B32;

constexpr auto always = [](int) { return true; };

} // namespace

Kvt2mb::Kvt2mb(std::shared_ptr<Crmb> mb, std::uint16_t writeCode)
    : mb_(std::move(mb)), writeCode_(writeCode) {}

std::uint16_t Kvt2mb::configuredWriteCode() {
    const CRegistry machine(CRegistry::Root::LocalMachine);
    const int code = machine.read_number(SettingName::Kvt2SettingsWriteCode);
    return code >= 0 && code <= 0xFFFF ? static_cast<std::uint16_t>(code) : builtinWriteCode;
}

void Kvt2mb::sync(int direction) {
    if (!isConnected())
        return;
    registers::guarded<e_disconn>([&] {
        if (direction == Write) {
            writeSettings();
            return;
        }
        const bool withSettings = direction == ReadWithSettings;
        registers::walk<kvt2>(statusMap, *mb_, *this,
                              withSettings ? registers::Pass::ReadAll : registers::Pass::ReadStatus,
                              always);
        if (withSettings)
            registers::walk<S>(settingsMap, *mb_, set, registers::Pass::ReadAll, always);
    });
}

void Kvt2mb::readAfresh() {
    if (!isConnected())
        return;
    registers::guarded<e_disconn>([&] { mb_->refresh(); });
    sync(ReadWithSettings);
}

// The code goes first and alone, the settings follow in one flushed pass,
// and register 250 then gets back what it held, so the unit never sees
// settings without the code and the code does not stay behind.
//
// Register 250 gets back what it held even when the unit refused the code:
// a write refused on its last try may have been taken on an earlier one
// whose answer was lost. The settings are then not sent, as the unit would
// take them without the code. Settings the unit refused are reported after
// the code is cleared. Only a lost link leaves the code behind: nothing can
// be written until it returns.
void Kvt2mb::writeSettings() {
    const std::uint16_t held = mb_->readRegister(writeCodeRegister);
    std::exception_ptr refused;
    bool settingsRefused = false;
    try {
        mb_->writeNow(writeCodeRegister, writeCode_, true);
        const int refusedBefore = mb_->refusedWrites();
        registers::walk<S>(settingsMap, *mb_, set, registers::Pass::WriteSettings, always);
        mb_->flush();
        settingsRefused = mb_->refusedWrites() != refusedBefore;
    } catch (const Crmb::e_refused&) {
        refused = std::current_exception();
    }
    mb_->writeNow(writeCodeRegister, held, false);
    if (refused)
        std::rethrow_exception(refused);
    if (settingsRefused)
        throw Crmb::e_refused();
}

void Kvt2mb::command(int code) {
    if (code < 0 || code > 12)
        return;
    const auto reg = static_cast<std::uint16_t>(code <= 6 ? 200 + code : 203 + code);
    registers::guarded<e_disconn>([&] { mb_->writeNow(reg, 1, true); });
}

bool Kvt2mb::isConnected() { return mb_->isConnected(); }

void Kvt2mb::forget() {
    registers::guarded<e_disconn>([&] { mb_->forget(); });
}

int Kvt2mb::answeringModel() { return registers::answeringModel(*mb_); }

int Kvt2mb::slaveAddress() const { return mb_->slaveAddress(); }

void Kvt2mb::setSlaveAddress(int address) { mb_->setSlaveAddress(address); }

void Kvt2mb::openSerial(const QString& port, unsigned baud) {
    mb_->openSerial(port, baud, 2, 20, 333, 500);
}

} // namespace corvane
