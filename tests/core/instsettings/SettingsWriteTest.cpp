// The settings models writing a simulated instrument of each family over
// loopback: what a dialog changes reaches the instrument's registers, and
// nothing else; a refused value, or Cancel after "Initialise All", writes
// nothing; a KVT2 takes its settings after the write code of this machine.

#include "DownloadHarness.h"

#include "comms/Crmb.h"
#include "instruments/Kvt2mb.h"
#include "instruments/kvt3mb.h"
#include "instruments/wqnmb.h"
#include "instsettings/Kvt2Settings.h"
#include "instsettings/Kvt3Settings.h"
#include "instsettings/WqnSettings.h"
#include "sim/ModbusSlave.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace corvane::test {
namespace {

constexpr unsigned everyDialog = UserDialog | SystemDialog | CommsDialog;

struct Family {
    const char* simulated;
    // Makes the instrument object on the link and reads it with its settings.
    std::function<std::unique_ptr<Instrument>(std::shared_ptr<Crmb>)> open;
    std::function<std::unique_ptr<SettingsModel>(Instrument&)> model;
    // Settings to change: name, value entered, register field, number it holds.
    struct Change {
        const char* setting;
        const char* value;
        const char* field;
        int index;
        std::int64_t stored;
    };
    std::vector<Change> changes;
    // A register field no change touches.
    const char* untouched;
};

template <class I, class... A>
std::unique_ptr<Instrument> opened(std::shared_ptr<Crmb> mb, int direction, A... args) {
    auto i = std::make_unique<I>(std::move(mb), args...);
    i->sync(direction);
    return i;
}

const Family families[] = {
    {"kvt3", [](auto mb) { return opened<kvt3mb>(mb, Instrument::Read); },
     [](Instrument& i) -> std::unique_ptr<SettingsModel> {
         return std::make_unique<Kvt3Settings>(static_cast<kvt3&>(i), everyDialog);
     },
     {{"sample_volume_ml", "55", "sample_volume_ml", 0, 55},
      {"test_sequence", "1", "test_sequence", 0, 1},
      {"wait_time_s", "00:10:00", "wait_time_s", 0, 600},
      {"stop_testing_when_clean", "1", "test_mode", 0, 4},
      {"threshold3", "1700", "threshold", 3, 1700},
      {"test_reference", "BENCH 4", "test_reference", 0, 0}},
     "effective_slit_height"},
    {"hwu", [](auto mb) { return opened<wqnmb>(mb, Instrument::Read); },
     [](Instrument& i) -> std::unique_ptr<SettingsModel> {
         return std::make_unique<WqnSettings>(static_cast<wqn&>(i), everyDialog);
     },
     {{"dirty[2]", "19", "dirty", 2, 19},
      {"h2o_max", "80.5", "h2o_max", 0, 8050},
      {"can_base_address", "1a2b3c", "can_base_address", 0, 0x1A2B3C},
      {"can_baud", "5", "can_baud", 0, 5},
      {"com_options", "101", "com_options", 0, 101},
      {"backlight_green", "7", "backlight_rgb", 1, 7}},
     "detection_threshold"},
    {"kvt2", [](auto mb) { return opened<Kvt2mb>(mb, Instrument::ReadWithSettings, Kvt2mb::configuredWriteCode()); },
     [](Instrument& i) -> std::unique_ptr<SettingsModel> {
         return std::make_unique<Kvt2Settings>(static_cast<kvt2&>(i), everyDialog, QStringLiteral("KVT2"));
     },
     {{"test_interval_minutes", "17", "test_interval_minutes", 0, 17},
      {"test_type", "3", "test_type", 0, 3},
      {"servo_position_1A", "-120", "servo_position", 3, -120},
      {"threshold9", "777", "threshold8", 1, 777},
      {"as4059_target", "4A/5B/6C/7D/8E/9F", "as4059_target", 2, 6}},
     "pump_pulses_per_litre"},
};

void PrintTo(const Family& f, std::ostream* os) { *os << f.simulated; }

class SettingsWriteTest : public ::testing::TestWithParam<Family> {
protected:
    SettingsWriteTest()
        : h(DownloadHarness::family(GetParam().simulated, 0), DownloadHarness::Line::RtuOverTcp) {
        h.modelCode();
        unit = GetParam().open(h.mb());
    }

    std::int64_t reg(const char* field, int index = 0) {
        return h.simulator().inspect([&](sim::ModbusSlave& s) { return s.bank().number(field, index); });
    }
    std::string text(const char* field) {
        return h.simulator().inspect([&](sim::ModbusSlave& s) { return s.bank().text(field); });
    }
    // Every register of the instrument, to see that nothing was written.
    std::vector<std::uint16_t> registers() {
        return h.simulator().inspect([](sim::ModbusSlave& s) {
            std::vector<std::uint16_t> out;
            for (std::uint16_t r = 0; r < 400; ++r)
                out.push_back(s.bank().get(r));
            return out;
        });
    }

    DownloadHarness h;
    std::unique_ptr<Instrument> unit;
};

TEST_P(SettingsWriteTest, ChangedSettingsReachTheInstrumentAndNothingElse) {
    const Family& f = GetParam();
    const auto untouched = reg(f.untouched);
    auto m = f.model(*unit);
    for (const auto& c : f.changes) {
        const auto refused = m->setText(QString::fromLatin1(c.setting), QString::fromLatin1(c.value));
        ASSERT_FALSE(refused) << c.setting << ": " << refused->toStdString();
    }
    // Meanwhile the instrument moves on; the dialog must not undo that.
    h.simulator().inspect([&](sim::ModbusSlave& s) { s.bank().setNumber(f.untouched, untouched + 3); return 0; });
    unit->sync(Instrument::Read);
    EXPECT_TRUE(m->write().isEmpty());
    h.mb()->flush();
    for (const auto& c : f.changes) {
        SCOPED_TRACE(c.setting);
        if (std::string(c.setting) == "test_reference")
            EXPECT_EQ(text(c.field), c.value);
        else if (std::string(c.field) == "test_mode")
            EXPECT_EQ(reg(c.field) & c.stored, c.stored);
        else
            EXPECT_EQ(reg(c.field, c.index), c.stored);
    }
    EXPECT_EQ(reg(f.untouched), untouched + 3);
}

TEST_P(SettingsWriteTest, ARefusedValueOrCancelAfterInitialiseAllWritesNothing) {
    const Family& f = GetParam();
    const auto before = registers();
    {
        auto m = f.model(*unit);
        const auto& c = f.changes.front();
        ASSERT_FALSE(m->setText(QString::fromLatin1(c.setting), QString::fromLatin1(c.value)));
        EXPECT_TRUE(m->setText(QString::fromLatin1(c.setting), QStringLiteral("99999")).has_value());
        m->cancel();
        m->write();
    }
    {
        auto m = f.model(*unit);
        if (m->offers(SettingsModel::Action::InitialiseAll, SystemDialog))
            m->perform(SettingsModel::Action::InitialiseAll);
        if (m->offers(SettingsModel::Action::UseDefaults, CommsDialog))
            m->perform(SettingsModel::Action::UseDefaults);
        m->perform(SettingsModel::Action::SetClock);
        m->cancel();
        m->write();
    }
    h.mb()->flush();
    auto after = registers();
    // The UTC offset is the computer's; it is the only register the KVT3's
    // user settings give the instrument whatever was changed.
    if (std::string(f.simulated) == "kvt3")
        after[157] = before[157];
    EXPECT_EQ(after, before);
}

TEST_P(SettingsWriteTest, InitialiseAllThenOkWritesTheNewInstrumentValues) {
    const Family& f = GetParam();
    auto m = f.model(*unit);
    if (std::string(f.simulated) == "kvt2") {
        // The KVT2/FOJ2 dialogs have no Initialise All.
        EXPECT_FALSE(m->offers(SettingsModel::Action::InitialiseAll, SystemDialog));
        return;
    }
    ASSERT_TRUE(m->offers(SettingsModel::Action::InitialiseAll, SystemDialog));
    const QString address = m->text(QStringLiteral("modbus_address"));
    m->perform(SettingsModel::Action::InitialiseAll);
    // A WQN's factory defaults move it to node 4; the link here knows it at
    // its present node, which is kept as the communications dialog would.
    if (!address.isEmpty()) {
        ASSERT_FALSE(m->setText(QStringLiteral("modbus_address"), address));
    }
    m->write();
    h.mb()->flush();
    EXPECT_EQ(reg("serial_number"), 99999999);
    EXPECT_EQ(reg(std::string(f.simulated) == "kvt3" ? "threshold" : "level", 7), 25600);
}

INSTANTIATE_TEST_SUITE_P(Families, SettingsWriteTest, ::testing::ValuesIn(families),
                         [](const auto& info) { return std::string(info.param.simulated); });

// The KVT3's user settings give the instrument the computer's UTC offset;
// one that register 157 cannot hold is not written and the user is told.
TEST(Kvt3SettingsWrite, TheUtcOffsetIsWrittenWhenItFitsAndRefusedWithAMessageWhenNot) {
    DownloadHarness h(DownloadHarness::family("kvt3", 0), DownloadHarness::Line::ModbusTcp);
    h.modelCode();
    kvt3mb k(h.mb());
    const auto offset = [&] { return h.simulator().inspect([](sim::ModbusSlave& s) { return s.bank().number("utc_offset_s"); }); };
    struct Case {
        const char* zone;
        std::int64_t written;
        bool told;
    };
    for (const Case& c : {Case{"Asia/Kolkata", 19800, false}, Case{"Pacific/Kiritimati", -1, true}}) {
        SCOPED_TRACE(c.zone);
        h.env().setEnv("TZ", c.zone);
        h.simulator().inspect([](sim::ModbusSlave& s) { s.bank().setNumber("utc_offset_s", -1); return 0; });
        k.sync(Instrument::Read);
        Kvt3Settings m(k, UserDialog);
        ASSERT_FALSE(m.setText(QStringLiteral("test_number"), QStringLiteral("42")));
        const QStringList messages = m.write();
        h.mb()->flush();
        EXPECT_EQ(offset(), c.written);
        EXPECT_EQ(messages.size(), c.told ? 1 : 0);
        EXPECT_EQ(h.simulator().inspect([](sim::ModbusSlave& s) { return s.bank().number("test_number"); }), 42);
    }
}

} // namespace
} // namespace corvane::test
