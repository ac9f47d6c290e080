#pragma once
// The older portable counters KVT2 (54236) and FOJ2 (54235), one design with
// one register map: the status of the current (or retrieved) test, and in
// kvt2::Set the instrument's settings. Every command has a register of its
// own, the log is read test by test through the result registers, and the
// settings are accepted only after the settings write code. Kvt2mb binds the
// fields to the registers.

#include "instruments/Instrument.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

class kvt2 : public Instrument {
public:
    class e_disconn : public LinkLost {
    public:
        e_disconn() : LinkLost("KVT2 not connected") {}
    };

    static constexpr int foj2Model = 54235;
    static constexpr int kvt2Model = 54236;
    enum Command : int { StartTest = 0, StopTest = 1, Flush = 2, EraseLog = 3, RetrieveFirst = 5,
                         RetrieveNext = 6 };

    struct Set {
        int test_type = 0;
        int continuous_test_log_all = 0;
        int continuous_test_confirm_target = 0;
        int simulate = 0;
        int result_format = 0;
        int test_interval_minutes = 0;
        int NAS_target_class = 0;
        std::int32_t test_number = 0;
        // time.year, time.month, time.day, time.hour, time.minute, time.second
        std::array<int, 6> time{};
        int rh_test = 0;
        unsigned option_set = 0;
        std::string test_reference;
        std::string iso_target;
        std::array<std::int8_t, 6> as4059_target{};
        std::string dirty_alarm_level_iso;
        int dirty_alarm_level_nas = 0;
        std::array<std::int8_t, 6> dirty_alarm_level_as4059{};
        int alarm_mode = 0;
        int test_time = 0;
        std::array<unsigned, 8> threshold8{}; // threshold8 .. threshold15
        unsigned line_noise_threshold = 0;
        std::array<unsigned, 8> threshold0{}; // threshold0 .. threshold7
        unsigned spot_noise_threshold = 0;
        int test_auto = 0;
        int pump_calibration_mode = 0;
        int correct_counts = 0;
        int service_mode = 0;
        int pump_emptying_speed = 0;
        int pump_sampling_speed = 0;
        std::array<int, 4> servo_position{}; // 1, 2, 3, 1A
        int servo_ramp_time_ms = 0;
        int line_sample_volume = 0;
        int spot_sample_volume = 0;
        int line_multiplier = 0;
        int spot_multiplier = 0;
        int pump_pulses_per_litre = 0;
        std::int32_t serial_number = 0;
        // Listed, without registers.
        int Language = 0, capabilities = 0, CycleCount = 0, TestToRetrieve = 0, PrintCounts = 0,
            PrintTestRef = 0, AutoPrint = 0, PrintNotesSpace = 0, BatteryWarning = 0, Contrast = 0,
            hwRevision = 0, hwOptions = 0, settingsBlank = 0;
        std::string passwd; // listed with an empty value
    };

    // Status of the current or retrieved test.
    unsigned state = 0;
    int laser_power_uw = 0;
    int pumped_volume_ul = 0;
    int pump_current_ma = 0;
    int progress = 0;
    unsigned result_present = 0;
    unsigned retrieved_test_present = 0;
    std::array<std::uint8_t, 3> iso_codes{};
    std::uint32_t serial = 0;
    std::uint32_t result_test_number = 0;
    int rh_x100 = 0;
    int temperature_x100 = 0;
    int record_type = 0;
    std::array<std::uint32_t, 8> total_counts{};
    std::array<int, 5> result_words_39{};
    int nas_class = 0;
    std::array<std::uint32_t, 5> result_words_49{};
    std::array<std::uint32_t, 8> stage1_counts{};
    std::array<std::uint32_t, 8> stage2_counts{};
    std::array<int, 6> result_date_time{};
    unsigned firmware_version = 0;
    std::array<std::uint32_t, 8> stage3_counts{};
    int flags = 0;
    std::array<unsigned, 7> commands_0{};
    std::array<unsigned, 6> commands_7{};
    std::array<std::int32_t, 16> calibration_counts{};
    std::array<std::int32_t, 3> calibration_words{};
    std::array<int, 2> noise_levels{};
    std::array<int, 2> laser_power{};
    std::array<int, 2> pump_currents{};

    Set set;

    // The status text of the state code; none for state 3, whose window
    // keeps the text it shows.
    std::optional<QString> statusText() const;
    QString resultFormatName() const;
    QString testTypeName() const;
    // The result as the remote-control window shows it, by `result_format`;
    // none for a format these counters do not have (the window keeps what
    // it shows).
    std::optional<QString> codeText() const;
    // "RH %g%% - Temperature %g 'C"; empty when the counter has no RH.
    QString climateText() const;
    QString settingsListing() const;

    static QString header();
    // The line of the test in the result registers, with the reference of
    // the settings.
    QString recordLine() const;
};

} // namespace corvane
