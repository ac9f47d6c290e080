#pragma once
// The WQN family of inline counters: the HWU monitor (54237) and the YFE
// units (54238, 54240). Settings and status as plain fields, what a unit can
// do by model and firmware (`supports`), its texts, listings, factory
// defaults and presets, and its record lines. wqnmb binds the fields to the
// unit's registers.

#include "instruments/Instrument.h"
#include "instruments/LogRecord.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>

namespace corvane {

class wqn : public Instrument {
public:
    class e_disconn : public LinkLost {
    public:
        e_disconn() : LinkLost("WQN not connected") {}
    };

    static constexpr int hwuModel = 54237;
    static constexpr int yfeModel = 54238;
    static constexpr int yfe2Model = 54240;
    enum Command : int { StartTest = 1, StopTest = 9, EraseLog = 10, PrepareLog = 11 };
    enum ResultFlag : unsigned { ResultPresent = 1, ResultComplete = 2, LogThisResult = 4 };
    enum Feature : int { Log = 3, LogFlaggedResults = 4, EditReference = 6, CalibrationDueRepair = 8,
                         TimeZoneOffset = 9, SecondChannelSet = 31, ClockBattery = 32 };
    // Factory option: the calibration due date was never set.
    static constexpr unsigned CalibrationDueUnset = 1u << 5;
    // The register value of "no value" in the limits and presets.
    static constexpr int noValue = 32768;

    // Identity and status.
    unsigned model_code = 0;
    int identity_word_1 = 0;
    unsigned firmware_revision = 0;
    int state = 0;
    unsigned result_flags = 0;
    int led_photocurrent_na = 0;
    double temperature = 0;
    double rh = 0;
    unsigned no_noise_threshold = 0;
    int progress = 0;
    int flow_ml_min = 0;
    double analog_a = 0, analog_b = 0;
    std::array<std::uint32_t, 8> counts{};
    std::array<int, 8> codes{};
    std::int64_t result_time = 0;
    std::array<unsigned, 56> rh_sensor_calibration{};
    std::array<std::uint32_t, 8> second_set_counts{};
    int clock_battery_voltage_mV = 0;
    // Settings.
    unsigned factory_options = 0;
    std::uint32_t serial_number = 0;
    int modbus_address = 0;
    int ignore_initial_n = 0;
    std::int32_t test_number = 0;
    std::string ref;
    int test_time = 0;
    int result_format = 0;
    unsigned test_mode = 0;
    std::int64_t test_interval = 0;
    std::int64_t time = 0;
    unsigned alarm_mode = 0;
    unsigned user_lock = 0;
    int user_pass = 0; // the unit's password: listed with an empty value
    std::array<int, 8> dirty{};
    std::array<int, 8> clean{};
    double h2o_max = 0, h2o_min = 0, temperature_max = 0, temperature_min = 0;
    std::int64_t log_interval = 0;
    std::int64_t last_download = 0;
    std::uint32_t can_base_address = 0;
    int can_baud = 0;
    unsigned com_options = 0;
    int continous_mode_confirm_target_n = 0;
    int tz_offset_seconds = 0;
    std::array<unsigned, 8> level{};
    int channel_depth = 0;
    int effective_slit_width = 0;
    int effective_slit_height = 0;
    int divergence_milliradians = 0;
    unsigned flow_multiplier = 0;
    unsigned detection_threshold = 0;
    int source_drive = 0;
    std::int64_t calibration_date_next = 0;
    std::int64_t calibration_date_last = 0;
    double calibration_led_level_alarm = 0;
    double calibration_led_level_last = 0;
    int calibration_led_level_initial = 0;
    int settings_access_code = 0; // never listed
    std::array<int, 3> backlight_rgb{};
    unsigned setting_word_194 = 0;
    std::array<unsigned, 8> setting_words_195{};
    // Kept in the object only.
    int hwRevision = 0;
    int CycleCount = 0;
    int alarm_mode_2 = 0;

    bool supports(int feature) const;

    QString statusText() const;
    QString codeText() const;
    QString climateText() const;
    QString settingsListing() const;
    QString statusListing() const;

    // Sets the fields (not the unit) as "Initialise All" wants them; `now`
    // is the computer's time in seconds since 1970.
    void setFactoryDefaults(std::int64_t now);
    void applyPreset(int n);

    QString header() const;
    QString currentResultLine(std::int64_t now) const;
    QString logRecordLine(const LogRecord& record) const;
};

} // namespace corvane
