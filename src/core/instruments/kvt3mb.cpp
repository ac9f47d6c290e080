/*
 * Binds a kvt3's fields to the instrument's registers through one constexpr table of rows. Each
 * row names a member, its register type, its start register and whether it is read-only or
 * read-write. sync walks that table in one direction, and command writes a single code to a
 * register outside the table. Both run inside registers::guarded<e_disconn>, and sync does nothing
 * unless the link is up and the answering model is the KVT3's.
 */
#include "instruments/kvt3mb.h"

#include "comms/Crmb.h"
#include "instruments/RegisterRow.h"

#include <array>

namespace corvane {

namespace {

using T = RegType;
using D = RegDir;
using registers::row;

// The KVT3 register map in register order.
constexpr std::array map{
    row<&kvt3::firmware_revision, T::U16>(2, D::R),
    row<&kvt3::option_flags, T::U16>(3, D::RW),
    row<&kvt3::serial_number, T::U32>(4, D::RW),
    row<&kvt3::modbus_address, T::I16>(6, D::RW),
    row<&kvt3::repeat_n, T::I16>(7, D::RW),
    row<&kvt3::test_number, T::S32>(8, D::RW),
    row<&kvt3::setting_word_18, T::I16>(18, D::RW),
    row<&kvt3::result_format, T::I16>(19, D::RW),
    row<&kvt3::test_mode, T::U16>(20, D::RW),
    row<&kvt3::wait_time_s, T::I16>(23, D::RW),
    row<&kvt3::clock, T::Time>(24, D::RW),
    row<&kvt3::setting_word_26, T::U16>(26, D::RW),
    row<&kvt3::status_word_28, T::U16>(28, D::R),
    row<&kvt3::setting_word_29, T::I16>(29, D::RW),
    row<&kvt3::state, T::I16>(30, D::R),
    row<&kvt3::result_flags, T::U16>(31, D::R),
    row<&kvt3::led_photocurrent_na, T::I16>(32, D::R),
    row<&kvt3::temperature, T::R100>(33, D::R),
    row<&kvt3::rh, T::R100>(34, D::R),
    row<&kvt3::no_noise_level, T::U16>(35, D::R),
    row<&kvt3::progress, T::I16>(36, D::R),
    row<&kvt3::status_word_37, T::I16>(37, D::R),
    row<&kvt3::pump_current_sampling_ma, T::I16>(38, D::R),
    row<&kvt3::pump_current_emptying_ma, T::I16>(39, D::R),
    row<&kvt3::counts, T::U32>(40, D::R),
    row<&kvt3::codes, T::I16>(56, D::R),
    row<&kvt3::pump_current_ma, T::I16>(64, D::R),
    row<&kvt3::rh_alarm_upper, T::R100>(80, D::RW),
    row<&kvt3::rh_alarm_lower, T::R100>(81, D::RW),
    row<&kvt3::temperature_alarm_upper, T::R100>(82, D::RW),
    row<&kvt3::temperature_alarm_lower, T::R100>(83, D::RW),
    row<&kvt3::last_download, T::Time>(86, D::RW),
    row<&kvt3::result_time, T::Time>(90, D::R),
    row<&kvt3::setting_word_93, T::U16>(93, D::RW),
    row<&kvt3::continous_mode_confirm_target_n, T::I16>(96, D::RW),
    row<&kvt3::sample_volume_ml, T::I16>(97, D::RW),
    row<&kvt3::flush_time_s, T::I16>(98, D::RW),
    row<&kvt3::test_sequence, T::U16>(99, D::RW),
    row<&kvt3::threshold, T::U16>(100, D::RW),
    row<&kvt3::channel_depth, T::I16>(108, D::RW),
    row<&kvt3::effective_slit_width, T::I16>(109, D::RW),
    row<&kvt3::effective_slit_height, T::I16>(110, D::RW),
    row<&kvt3::divergence_milliradians, T::I16>(111, D::RW),
    row<&kvt3::setting_word_112, T::U16>(112, D::RW),
    row<&kvt3::pump_target_flow_ml_min, T::I16>(114, D::RW),
    row<&kvt3::pump_flow_emptying_ml_min, T::I16>(115, D::RW),
    row<&kvt3::calibration_date_next, T::Time>(117, D::RW),
    row<&kvt3::calibration_date_last, T::Time>(119, D::RW),
    row<&kvt3::calibration_led_level_alarm, T::R100>(121, D::RW),
    row<&kvt3::calibration_led_level_last, T::R100>(122, D::RW),
    row<&kvt3::calibration_led_level_initial, T::I16>(123, D::RW),
    row<&kvt3::service_access, T::I16>(124, D::RW),
    row<&kvt3::test_reference, T::Text, 32>(125, D::RW),
    row<&kvt3::utc_offset_s, T::I16>(157, D::RW),
    row<&kvt3::setting_words_158, T::I16>(158, D::RW),
    row<&kvt3::second_pump_online, T::I16>(161, D::RW),
    row<&kvt3::second_pump_offline, T::I16>(165, D::RW),
    row<&kvt3::second_pump_leakage_ml_min, T::I16>(169, D::RW),
};

// Commands are written to this register one at a time, outside the map, so sync never touches it.
constexpr std::uint16_t commandRegister = 21;

} // namespace

kvt3mb::kvt3mb(std::shared_ptr<Crmb> mb) : mb_(std::move(mb)) {}

void kvt3mb::sync(int direction) {
    // Without a connection to a KVT3, sync returns without error and the fields keep their
    // previous values.
    if (!isConnected())
        return;
    registers::guarded<e_disconn>([&] {
        // Any direction other than Write reads the whole map; the row filter accepts every row, so
        // no register is skipped.
        registers::walk<kvt3>(map, *mb_, *this,
                              direction == Write ? registers::Pass::WriteSettings
                                                 : registers::Pass::ReadAll,
                              [](int) { return true; });
    });
}

void kvt3mb::command(int code) {
    // The command code is cast to a single 16-bit register word.
    registers::guarded<e_disconn>(
        [&] { mb_->writeNow(commandRegister, static_cast<std::uint16_t>(code), true); });
}

bool kvt3mb::isConnected() {
    // Both the link and the answering model code must match, so a different instrument on the same
    // link counts as not connected.
    return mb_->isConnected() && registers::answeringModel(*mb_) == modelCode;
}

void kvt3mb::forget() {
    // forget runs inside the same e_disconn guard as the other register calls.
    registers::guarded<e_disconn>([&] { mb_->forget(); });
}

} // namespace corvane
