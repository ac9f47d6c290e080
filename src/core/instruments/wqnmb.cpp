/*
 * Binds wqn's fields to the unit's Modbus registers through a register map, and passes link calls
 * on to the shared Crmb. The map pairs each field with its register, encoding and direction, and
 * the later rows also with a feature that gates them. sync walks the map in one of two passes and
 * asks supports() on this object at each gate. Commands, the factory-options reread, forget and
 * flush go straight to the Crmb, each inside registers::guarded with e_disconn as its exception
 * type. isConnected requires both a live link and an answering model among the three WQN codes.
 */
#include "instruments/wqnmb.h"

#include "comms/Crmb.h"
#include "instruments/RegisterRow.h"

#include <array>
#include <vector>

namespace corvane {

namespace {

using T = RegType;
using D = RegDir;
using registers::row;

// The WQN register map in register order. The block from 125 on exists
// only on units that support the second channel set; 220 only on units with
// a clock battery reading.
constexpr std::array map{
    row<&wqn::model_code, T::U16>(0, D::R),
    row<&wqn::identity_word_1, T::I16>(1, D::R),
    row<&wqn::firmware_revision, T::U16>(2, D::R),
    row<&wqn::factory_options, T::U16>(3, D::RW),
    row<&wqn::serial_number, T::U32>(4, D::RW),
    row<&wqn::modbus_address, T::I16>(6, D::RW),
    row<&wqn::ignore_initial_n, T::I16>(7, D::RW),
    row<&wqn::test_number, T::S32>(8, D::RW),
    row<&wqn::ref, T::Text2, 16>(10, D::RW),
    row<&wqn::test_time, T::I16>(18, D::RW),
    row<&wqn::result_format, T::I16>(19, D::RW),
    row<&wqn::test_mode, T::U16>(20, D::RW),
    row<&wqn::test_interval, T::Time>(22, D::RW),
    row<&wqn::time, T::Time>(24, D::RW),
    row<&wqn::alarm_mode, T::U16>(26, D::RW),
    row<&wqn::user_lock, T::U16>(28, D::RW),
    row<&wqn::user_pass, T::I16>(29, D::RW),
    row<&wqn::state, T::I16>(30, D::R),
    row<&wqn::result_flags, T::U16>(31, D::R),
    row<&wqn::led_photocurrent_na, T::I16>(32, D::R),
    row<&wqn::temperature, T::R100>(33, D::R),
    row<&wqn::rh, T::R100>(34, D::R),
    row<&wqn::no_noise_threshold, T::U16>(35, D::R),
    row<&wqn::progress, T::I16>(36, D::R),
    row<&wqn::flow_ml_min, T::I16>(37, D::R),
    row<&wqn::analog_a, T::R100>(38, D::R),
    row<&wqn::analog_b, T::R100>(39, D::R),
    row<&wqn::counts, T::U32>(40, D::R),
    row<&wqn::codes, T::I16>(56, D::R),
    row<&wqn::dirty, T::I16>(64, D::RW),
    row<&wqn::clean, T::I16>(72, D::RW),
    row<&wqn::h2o_max, T::R100>(80, D::RW),
    row<&wqn::h2o_min, T::R100>(81, D::RW),
    row<&wqn::temperature_max, T::R100>(82, D::RW),
    row<&wqn::temperature_min, T::R100>(83, D::RW),
    row<&wqn::log_interval, T::Time>(84, D::RW),
    row<&wqn::last_download, T::Time>(86, D::RW),
    row<&wqn::can_base_address, T::U32>(90, D::RW),
    row<&wqn::can_baud, T::I16>(92, D::RW),
    row<&wqn::com_options, T::U16>(93, D::RW),
    row<&wqn::continous_mode_confirm_target_n, T::I16>(96, D::RW),
    row<&wqn::result_time, T::Time>(97, D::R),
    row<&wqn::tz_offset_seconds, T::I16>(99, D::RW),
    row<&wqn::level, T::U16>(100, D::RW),
    row<&wqn::channel_depth, T::I16>(108, D::RW),
    row<&wqn::effective_slit_width, T::I16>(109, D::RW),
    row<&wqn::effective_slit_height, T::I16>(110, D::RW),
    row<&wqn::divergence_milliradians, T::I16>(111, D::RW),
    row<&wqn::flow_multiplier, T::U16>(112, D::RW),
    row<&wqn::detection_threshold, T::U16>(113, D::RW),
    row<&wqn::source_drive, T::I16>(114, D::RW),
    row<&wqn::calibration_date_next, T::Time>(117, D::RW),
    row<&wqn::calibration_date_last, T::Time>(119, D::RW),
    row<&wqn::calibration_led_level_alarm, T::R100>(121, D::RW),
    row<&wqn::calibration_led_level_last, T::R100>(122, D::RW),
    row<&wqn::calibration_led_level_initial, T::I16>(123, D::RW),
    row<&wqn::settings_access_code, T::I16>(124, D::RW),
    row<&wqn::rh_sensor_calibration, T::U16>(125, D::R, wqn::SecondChannelSet),
    row<&wqn::backlight_rgb, T::I16>(191, D::RW, wqn::SecondChannelSet),
    row<&wqn::setting_word_194, T::U16>(194, D::RW, wqn::SecondChannelSet),
    row<&wqn::setting_words_195, T::U16>(195, D::RW, wqn::SecondChannelSet),
    row<&wqn::second_set_counts, T::U32>(204, D::R, wqn::SecondChannelSet),
    row<&wqn::clock_battery_voltage_mV, T::I16>(220, D::R, wqn::ClockBattery),
};

// The command register is not in the map, so sync never reads or writes it; only command() touches
// it.
constexpr std::uint16_t commandRegister = 21;

} // namespace

wqnmb::wqnmb(std::shared_ptr<Crmb> mb) : mb_(std::move(mb)) {}

// Any direction other than Write reads everything. A link that is down, or a unit of another
// model, makes sync return without touching the fields or throwing.
void wqnmb::sync(int direction) {
    if (!isConnected())
        return;
    registers::guarded<e_disconn>([&] {
        // The gate calls supports() on this object, so the rows from 125 on follow whatever
        // model_code and firmware_revision hold while the walk runs.
        registers::walk<wqn>(map, *mb_, *this,
                             direction == Write ? registers::Pass::WriteSettings
                                                : registers::Pass::ReadAll,
                             [this](int feature) { return supports(feature); });
    });
}

void wqnmb::command(int code) {
    // The code is narrowed to 16 bits, so a value outside 0 to 65535 wraps.
    registers::guarded<e_disconn>(
        [&] { mb_->writeNow(commandRegister, static_cast<std::uint16_t>(code), true); });
}

void wqnmb::rereadFactoryOptions() {
    registers::guarded<e_disconn>([&] {
        constexpr std::uint16_t factoryOptionsRegister = 3;
        // Reads one register back as two bytes, high byte first: bytes 0x01 and 0x02 give 258. Any
        // other length leaves factory_options as it was.
        const std::vector<std::uint8_t> bytes = mb_->readBlock(factoryOptionsRegister, 1);
        if (bytes.size() == 2)
            factory_options = static_cast<unsigned>(bytes[0] << 8 | bytes[1]);
    });
}

bool wqnmb::isConnected() {
    // A live link is not enough on its own, because a unit of another family can answer on the
    // same link.
    if (!mb_->isConnected())
        return false;
    // 54239 lies inside the family's range of codes but is a KVT3.
    const int model = registers::answeringModel(*mb_);
    return model == hwuModel || model == yfeModel || model == yfe2Model;
}

// Passes straight to the Crmb, under the same guard as the other link calls.
void wqnmb::forget() {
    registers::guarded<e_disconn>([&] { mb_->forget(); });
}

void wqnmb::flush() {
    registers::guarded<e_disconn>([&] { mb_->flush(); });
}

} // namespace corvane
