#pragma once
// The KVT3 portable counter (model code 54239): its settings and live status
// as plain fields, the texts the windows show, and its record lines. kvt3mb
// binds the fields to the instrument's registers.

#include "instruments/Instrument.h"
#include "instruments/LogRecord.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>

namespace corvane {

class kvt3 : public Instrument {
public:
    class e_disconn : public LinkLost {
    public:
        e_disconn() : LinkLost("KVT3 not connected") {}
    };

    static constexpr int modelCode = 54239;
    enum Command : int { StartTest = 1, StopTest = 9, EraseLog = 10, PrepareLog = 11 };
    enum OptionBit : unsigned { WaterSensor = 1u << 1, Noq4Pump = 1u << 2, TMode = 1u << 9 };
    enum ResultFlag : unsigned { ResultPresent = 1, ResultComplete = 2, LogThisResult = 4 };
    // Feature numbers of `supports`.
    enum Feature : int { No4um = 0, ConfirmTargetCount = 4, TModeFeature = 6, Wifi = 8,
                         BluetoothPrinter = 9, SimulateCalibrations = 10 };

    // Identity and configuration.
    unsigned firmware_revision = 0;
    unsigned option_flags = 0;
    std::uint32_t serial_number = 0;
    int modbus_address = 204;
    std::int64_t clock = 0;
    int utc_offset_s = 0;
    std::array<int, 3> setting_words_158{0, 100, 100};
    // Test settings.
    int repeat_n = 0;
    std::int32_t test_number = 0;
    int setting_word_18 = 0;
    int result_format = 0;
    unsigned test_mode = 0;
    int wait_time_s = 0;
    unsigned setting_word_26 = 0;
    int setting_word_29 = 0;
    double rh_alarm_upper = 0, rh_alarm_lower = 0;
    double temperature_alarm_upper = 0, temperature_alarm_lower = 0;
    std::int64_t last_download = 0;
    unsigned setting_word_93 = 0;
    int continous_mode_confirm_target_n = 0;
    int sample_volume_ml = 0;
    int flush_time_s = 0;
    unsigned test_sequence = 0;
    unsigned setting_word_112 = 0;
    int pump_target_flow_ml_min = 0;
    int pump_flow_emptying_ml_min = 0;
    int service_access = 0; // never listed: it carries the service access value
    std::string test_reference;
    std::array<int, 4> second_pump_online{100, 50, 100, 50};
    std::array<int, 4> second_pump_offline{70, 35, 40, 20};
    int second_pump_leakage_ml_min = 0;
    // Optics and calibration.
    std::array<unsigned, 8> threshold{};
    int channel_depth = 0;
    int effective_slit_width = 0;
    int effective_slit_height = 0;
    int divergence_milliradians = 0;
    std::int64_t calibration_date_next = 0;
    std::int64_t calibration_date_last = 0;
    double calibration_led_level_alarm = 0;
    double calibration_led_level_last = 0;
    int calibration_led_level_initial = 0;
    // Live status.
    unsigned status_word_28 = 0;
    int state = 0;
    unsigned result_flags = 0;
    int led_photocurrent_na = 0;
    double temperature = 0;
    double rh = 0;
    unsigned no_noise_level = 0;
    int progress = 0;
    int status_word_37 = 0;
    int pump_current_sampling_ma = 0;
    int pump_current_emptying_ma = 0;
    std::array<std::uint32_t, 8> counts{};
    std::array<int, 8> codes{};
    int pump_current_ma = 0;
    std::int64_t result_time = 0;
    // Kept in the object only.
    int CycleCount = 0;
    std::int64_t time_stamp = 0;
    int source_drive = 0;

    bool supports(int feature) const;

    QString statusText() const;
    QString codeText() const;
    QString climateText() const;
    QString settingsListing() const;

    // The line of the exchange text for the current result (live logging).
    QString currentResultLine() const;
    // The line for a record of the instrument's log.
    static QString logRecordLine(const LogRecord& record, std::uint32_t serial);
    static QString header();
};

} // namespace corvane
