// The remote-control controller driving a simulated KVT3, WQN and KVT2 over
// loopback, as the window's 100 ms timer does.

#include "DownloadHarness.h"
#include "QtPrinters.h"

#include "instruments/LogDownload.h"
#include "instruments/ServiceAccess.h"
#include "remote/Kvt2Remote.h"
#include "remote/Kvt3Remote.h"
#include "remote/RemoteControl.h"
#include "remote/WqnRemote.h"
#include "settings/AppSettings.h"
#include "settings/CRegistry.h"
#include "settings/CalibrationAccess.h"
#include "settings/CalibrationCode.h"
#include "sim/FamilyModel.h"
#include "sim/ModbusSlave.h"
#include "text/Str.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

struct Family {
    const char* simulated;
    std::unique_ptr<RemoteFamily> (*make)(std::shared_ptr<Crmb>);
    bool queues; // every press carried out, and dropped while the unit is away
    const char* offsetRegister; // none: the family keeps no UTC offset
    Str testing; // the status while a test runs
    bool newOnly; // "Download New" takes only what came since the last download
};

const Family families[] = {
    {"kvt3", [](std::shared_ptr<Crmb> mb) -> std::unique_ptr<RemoteFamily> { return std::make_unique<Kvt3Remote>(mb); },
     false, "utc_offset_s", Str::StatusSampling, true},
    {"hwu", [](std::shared_ptr<Crmb> mb) -> std::unique_ptr<RemoteFamily> { return std::make_unique<WqnRemote>(mb); },
     true, "tz_offset_seconds", Str::StatusTesting, true},
    // Last: it keeps no offset from UTC.
    {"kvt2", [](std::shared_ptr<Crmb> mb) -> std::unique_ptr<RemoteFamily> { return std::make_unique<Kvt2Remote>(mb); },
     false, nullptr, Str::StatusSampling, false},
};

// Ticks until `done` holds; false when it never did within the bound.
bool tickUntil(RemoteControl& control, const std::function<bool()>& done,
               std::chrono::seconds bound = 15s) {
    for (const auto end = std::chrono::steady_clock::now() + bound;
         std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(10ms)) {
        control.tick();
        if (done())
            return true;
    }
    return false;
}

bool connected(RemoteControl& control) {
    return tickUntil(control, [&] { return control.display().connected; });
}


class RemoteControlTest : public ::testing::TestWithParam<Family> {
protected:
    RemoteControlTest()
        : h(DownloadHarness::family(GetParam().simulated, 3, {}), DownloadHarness::Line::RtuOverTcp) {}

    std::unique_ptr<RemoteControl> openWindow() {
        auto control = std::make_unique<RemoteControl>(GetParam().make(h.mb()), h.importer());
        control->setConfirm([this](const QString& question) {
            questions.push_back(question);
            return answer;
        });
        return control;
    }

    // Carries out a download to its end; the number of records it read.
    int download(RemoteControl& control, RemoteAction which) {
        control.request(which);
        if (!tickUntil(control, [&] { return control.display().downloading; }))
            return -1;
        if (!tickUntil(control, [&] { return !control.display().downloading; }))
            return -1;
        messages.push_back(control.takeMessage().value_or(QString()));
        return control.downloadRecordCount();
    }

    DownloadHarness h;
    bool answer = false;
    QStringList questions;
    QStringList messages;
};

TEST_P(RemoteControlTest, ATestRunsShowsItsCodeAndIsLoggedOnceAlsoAfterReopening) {
    auto control = openWindow();
    EXPECT_EQ(control->display().status, builtinText(Str::NotConnected));
    ASSERT_TRUE(connected(*control));
    const auto before = control->display().testNumber;

    // Two presses between ticks: one action for a KVT3, two for a WQN.
    control->request(RemoteAction::Start);
    control->request(RemoteAction::Start);
    EXPECT_EQ(control->pendingActions(), GetParam().queues ? 2u : 1u);

    std::vector<int> progress;
    QStringList statuses;
    ASSERT_TRUE(tickUntil(*control, [&] {
        progress.push_back(control->display().progress);
        statuses.push_back(control->display().status);
        return !control->display().code.isEmpty();
    }));
    EXPECT_EQ(control->pendingActions(), 0u);
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](int p) { return p > 0 && p < 1000; }));
    EXPECT_TRUE(statuses.contains(builtinText(GetParam().testing))) << statuses.join(u'|').toStdString();
    EXPECT_EQ(control->display().status, builtinText(Str::StatusReady));
    EXPECT_TRUE(control->display().code.startsWith(QStringLiteral("ISO "))) << control->display().code.toStdString();
    EXPECT_TRUE(control->display().climate.startsWith(QStringLiteral("RH ")));
    EXPECT_EQ(control->display().testNumber, before + 1);

    ASSERT_TRUE(control->lastLogged());
    EXPECT_EQ(control->lastLogged()->added, 1);
    EXPECT_EQ(h.logRows(), 1);
    // The live line carries the number the instrument's log gives the test.
    EXPECT_EQ(h.db().scalar(QStringLiteral("SELECT TestNumber FROM Log")).toLongLong(), before);

    // While the instrument keeps showing the result nothing more is logged.
    for (int i = 0; i < 20; ++i) {
        control->tick();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(control->lastLogged()->added, 1);
    EXPECT_EQ(h.logRows(), 1);

    // A window opened again shows the result and the database keeps it once.
    control.reset();
    auto again = openWindow();
    ASSERT_TRUE(tickUntil(*again, [&] { return !again->display().code.isEmpty(); }));
    ASSERT_TRUE(again->lastLogged());
    EXPECT_EQ(again->lastLogged()->added, 0);
    EXPECT_EQ(again->lastLogged()->duplicates, 1);
    EXPECT_EQ(h.logRows(), 1);
}

TEST_P(RemoteControlTest, DownloadAllThenNewAndEraseOnlyAfterYes) {
    auto control = openWindow();
    ASSERT_TRUE(connected(*control));
    EXPECT_TRUE(control->display().downloadOffered);

    EXPECT_EQ(download(*control, RemoteAction::DownloadAll), 3);
    EXPECT_EQ(control->downloadOutcome(), LogDownload::Outcome::Complete);
    EXPECT_EQ(h.logRows(), 3);
    EXPECT_TRUE(messages.back().contains(QStringLiteral("3"))) << messages.back().toStdString();

    // Only what came since the last download: the newest test at most. A
    // family whose log has no new part gives all of it again, kept once.
    const int fresh = download(*control, RemoteAction::DownloadNew);
    if (GetParam().newOnly) {
        EXPECT_GE(fresh, 0);
        EXPECT_LT(fresh, 3);
    } else {
        EXPECT_EQ(fresh, 3);
    }
    EXPECT_EQ(h.logRows(), 3);

    answer = false;
    control->request(RemoteAction::EraseLog);
    ASSERT_TRUE(tickUntil(*control, [&] { return control->pendingActions() == 0; }));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.front(), builtinText(Str::ConfirmProceed));
    EXPECT_EQ(download(*control, RemoteAction::DownloadAll), 3);

    answer = true;
    control->request(RemoteAction::EraseLog);
    ASSERT_TRUE(tickUntil(*control, [&] { return control->pendingActions() == 0; }));
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(download(*control, RemoteAction::DownloadAll), 0);
}

TEST_P(RemoteControlTest, NotConnectedWhileTheInstrumentIsGoneAndServedAgainOnItsReturn) {
    auto control = openWindow();
    ASSERT_TRUE(connected(*control));

    h.simulator().stop();
    ASSERT_TRUE(tickUntil(*control, [&] { return !control->display().connected; }));
    EXPECT_EQ(control->display().status, builtinText(Str::NotConnected));
    control->request(RemoteAction::Start);
    for (int i = 0; i < 5; ++i)
        control->tick();
    if (GetParam().queues) {
        // A WQN drops what it took while the unit was away.
        EXPECT_EQ(control->pendingActions(), 0u);
        h.simulator().start();
        ASSERT_TRUE(connected(*control));
        control->request(RemoteAction::Start);
    } else {
        EXPECT_EQ(control->pendingActions(), 1u);
        h.simulator().start();
        ASSERT_TRUE(connected(*control));
    }
    EXPECT_NE(control->display().status, builtinText(Str::NotConnected));
    ASSERT_TRUE(tickUntil(*control, [&] { return !control->display().code.isEmpty(); }));
    EXPECT_EQ(control->pendingActions(), 0u);
    EXPECT_EQ(h.logRows(), 1);
}

TEST_P(RemoteControlTest, ApplySendsTheEditedTestReference) {
    auto control = openWindow();
    ASSERT_TRUE(connected(*control));
    control->setTestReference(QStringLiteral("PUMP 7"));
    control->request(RemoteAction::Apply);
    ASSERT_TRUE(tickUntil(*control, [&] {
        return h.simulator().inspect([](sim::ModbusSlave& s) {
            const auto& map = s.bank().map();
            const bool kvt3 = std::any_of(map.begin(), map.end(), [](const auto& f) { return f.name == "test_reference"; });
            return s.bank().text(kvt3 ? "test_reference" : "ref");
        }) == "PUMP 7";
    }));
    EXPECT_EQ(control->instrumentTestReference(), QStringLiteral("PUMP 7"));
}

TEST_P(RemoteControlTest, OnlyTheWqnWindowOffersSystemSettings) {
    EXPECT_EQ(openWindow()->offersSystemSettings(), std::string(GetParam().simulated) == "hwu");
}

// The families that keep the computer's offset from UTC.
class UtcOffsetTest : public RemoteControlTest {};

// The instrument is given the computer's offset from UTC when the window
// finds it; an offset register 157 cannot hold is not written.
TEST_P(UtcOffsetTest, OpeningGivesTheInstrumentTheUtcOffsetThatFits) {
    struct Case {
        const char* zone;
        int written;
        bool told;
    };
    for (const Case& c : {Case{"Asia/Kolkata", 19800, false}, Case{"Pacific/Kiritimati", -1, true}}) {
        SCOPED_TRACE(c.zone);
        h.env().setEnv("TZ", c.zone);
        const std::string offsetRegister = GetParam().offsetRegister;
        h.simulator().inspect([&](sim::ModbusSlave& s) { s.bank().setNumber(offsetRegister, -1); return 0; });
        auto control = openWindow();
        ASSERT_TRUE(connected(*control));
        ASSERT_TRUE(tickUntil(*control, [&] {
            return h.simulator().inspect([&](sim::ModbusSlave& s) { return s.bank().number(offsetRegister); }) == c.written;
        }, 3s));
        const auto message = control->takeMessage();
        EXPECT_EQ(message.has_value(), c.told);
    }
}

const auto familyName = [](const auto& info) { return std::string(info.param.simulated); };
INSTANTIATE_TEST_SUITE_P(Families, RemoteControlTest, ::testing::ValuesIn(families), familyName);
INSTANTIATE_TEST_SUITE_P(Families, UtcOffsetTest,
                         ::testing::ValuesIn(std::begin(families), std::end(families) - 1), familyName);

// A WQN whose firmware never set its calibration due date has the option
// cleared under service access when the window finds it; a unit that does not
// take the access value keeps it, and the user hears which.
TEST(WqnCalibrationDue, RepairedOnOpeningUnderServiceAccessOrReportedAsNeedingFirmware) {
    struct Case {
        std::optional<int> configuredAccess;
        Str told;
        bool stillUnset;
    };
    for (const Case& c : {Case{std::nullopt, Str::CalibrationDueFixed, false},
                          Case{ServiceAccess::builtinValue + 1, Str::CalibrationDueNeedsFirmware, true}}) {
        SCOPED_TRACE(static_cast<int>(c.told));
        sim::FamilyOptions options;
        options.firmware = 3010; // a new HWU before the firmware that sets the date itself
        options.calibrationDueUnset = true;
        DownloadHarness h(sim::FamilyModel::create("hwu", options), DownloadHarness::Line::RtuOverTcp);
        if (c.configuredAccess) {
            ASSERT_TRUE(CRegistry(CRegistry::Root::LocalMachine)
                            .write_number(SettingName::ServiceAccessValue, *c.configuredAccess));
        }
        RemoteControl control(std::make_unique<WqnRemote>(h.mb()), h.importer());
        ASSERT_TRUE(connected(control));
        std::optional<QString> message;
        ASSERT_TRUE(tickUntil(control, [&] { return (message = control.takeMessage()).has_value(); }, 5s));
        EXPECT_EQ(*message, builtinText(c.told));
        const auto stored = h.simulator().inspect([](sim::ModbusSlave& s) { return s.bank().number("factory_options"); });
        EXPECT_EQ((stored & wqn::CalibrationDueUnset) != 0, c.stillUnset);
    }
}

// "System Settings..." of the WQN window: only with calibration access and
// a connected unit. The unit holds the service access value before the
// dialog opens, so that the protected changes made in it are taken (the
// simulated unit keeps its factory options otherwise); Cancel writes
// nothing; a unit that refuses the access value is not given the dialog.
class WqnSystemSettingsTest : public ::testing::Test {
public: // the cases below arrange their failures on it
    WqnSystemSettingsTest()
        : h(DownloadHarness::family("hwu", 0), DownloadHarness::Line::RtuOverTcp),
          control(std::make_unique<WqnRemote>(h.mb()), h.importer()) {
        h.simulator().inspect([](sim::ModbusSlave& s) { s.bank().setNumber("settings_access_code", 0); return 0; });
        EXPECT_TRUE(CalibrationCode::derive(QStringLiteral("bench 4"), 1000).store(settings.machine()));
    }

    std::int64_t reg(const char* field, int index = 0) {
        return h.simulator().inspect([&](sim::ModbusSlave& s) { return s.bank().number(field, index); });
    }
    // Every register but the unit's running clock (24–25), which may tick
    // to the next second between two looks.
    std::vector<std::uint16_t> registers() {
        return h.simulator().inspect([](sim::ModbusSlave& s) {
            std::vector<std::uint16_t> out;
            for (std::uint16_t r = 0; r < 400; ++r)
                out.push_back(r == 24 || r == 25 ? 0 : s.bank().get(r));
            return out;
        });
    }
    // Opens the dialog the way the window does; what the dialog was given,
    // and what the user is told.
    QStringList edit(const std::function<bool(SettingsModel&)>& dialog) {
        return control.editSystemSettings(access, [&](SettingsModel& m) {
            ++opened;
            accessWhenOpened = reg("settings_access_code");
            return dialog(m);
        });
    }

    DownloadHarness h;
    RemoteControl control;
    AppSettings settings;
    CalibrationAccess access{settings};
    int opened = 0;
    std::int64_t accessWhenOpened = 0;
};

TEST_F(WqnSystemSettingsTest, TheAccessValueReachesTheUnitBeforeTheDialogAndTheChangesAfterIt) {
    ASSERT_TRUE(access.enter(QStringLiteral("bench 4")));
    ASSERT_TRUE(connected(control));
    const auto options = reg("factory_options");
    const bool water = (options & 2) != 0;
    const QStringList told = edit([&](SettingsModel& m) {
        EXPECT_FALSE(m.setText(QStringLiteral("water_sensor"), water ? QStringLiteral("0") : QStringLiteral("1")));
        EXPECT_FALSE(m.setText(QStringLiteral("level[3]"), QStringLiteral("1234")));
        return true;
    });
    EXPECT_TRUE(told.isEmpty()) << told.join(u'|').toStdString();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(accessWhenOpened, ServiceAccess::builtinValue);
    EXPECT_EQ(reg("factory_options"), options ^ 2);
    EXPECT_EQ(reg("level", 3), 1234);
    // The unit holds the value now: opening again changes nothing more.
    const auto before = registers();
    EXPECT_TRUE(edit([](SettingsModel&) { return true; }).isEmpty());
    EXPECT_EQ(registers(), before);
}

TEST_F(WqnSystemSettingsTest, CancelWritesNothingButTheAccessValue) {
    ASSERT_TRUE(access.enter(QStringLiteral("bench 4")));
    ASSERT_TRUE(connected(control));
    auto before = registers();
    const QStringList told = edit([](SettingsModel& m) {
        m.perform(SettingsModel::Action::InitialiseAll);
        return false;
    });
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(opened, 1);
    before[124] = static_cast<std::uint16_t>(ServiceAccess::builtinValue);
    EXPECT_EQ(registers(), before);
}

TEST_F(WqnSystemSettingsTest, EachFailureIsToldOnceAndNothingIsOpened) {
    struct Case {
        const char* name;
        bool granted;
        std::function<void(WqnSystemSettingsTest&)> arrange;
        Str told;
    };
    const Case cases[] = {
        {"no calibration access", false, [](WqnSystemSettingsTest&) {}, Str::SystemSettingsNeedAccess},
        {"access withdrawn by an empty entry", true,
         [](WqnSystemSettingsTest& t) { t.access.enter(QString()); }, Str::SystemSettingsNeedAccess},
        {"unit refuses every write", true,
         [](WqnSystemSettingsTest& t) {
             sim::FaultPlan faults;
             faults.refuseWritesEvery = 1;
             t.h.simulator().setFaults(faults);
         },
         Str::ServiceAccessNotTaken},
        {"unit gone", true,
         [](WqnSystemSettingsTest& t) {
             t.h.simulator().stop();
             ASSERT_TRUE(tickUntil(t.control, [&] { return !t.control.display().connected; }));
         },
         Str::SystemSettingsNotConnected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.simulator().setFaults({});
        h.simulator().start();
        opened = 0;
        if (c.granted) {
            ASSERT_TRUE(access.enter(QStringLiteral("bench 4")));
        }
        ASSERT_TRUE(connected(control));
        c.arrange(*this);
        const auto before = registers();
        EXPECT_EQ(edit([](SettingsModel&) { return true; }), QStringList{builtinText(c.told)});
        EXPECT_EQ(opened, 0);
        h.simulator().setFaults({});
        h.simulator().start();
        EXPECT_EQ(registers(), before);
    }
}

// What only the KVT2/FOJ2 window does: buttons enabled by the state of the
// test, the test type and the alarm shown, and a continuous test keeping its
// texts between results.
class Kvt2RemoteControlTest : public ::testing::Test {
protected:
    Kvt2RemoteControlTest()
        : h(DownloadHarness::family("kvt2", 0, {}), DownloadHarness::Line::RtuOverTcp),
          control(std::make_unique<Kvt2Remote>(h.mb()), h.importer()) {}

    void setRegister(const char* name, int value) {
        h.simulator().inspect([&](sim::ModbusSlave& s) { s.bank().setNumber(name, value); return 0; });
    }

    bool runTest() {
        control.request(RemoteAction::Start);
        return tickUntil(control, [&] { return control.display().progress > 0; })
               && tickUntil(control, [&] { return control.shownResult().has_value(); });
    }

    DownloadHarness h;
    RemoteControl control;
};

TEST_F(Kvt2RemoteControlTest, ButtonsFollowTheStateOfTheTest) {
    ASSERT_TRUE(connected(control));
    const auto idle = [&] {
        const auto& d = control.display();
        return d.startEnabled && !d.stopEnabled && d.serviceEnabled;
    };
    EXPECT_TRUE(idle());
    EXPECT_TRUE(control.controls().flush);
    EXPECT_TRUE(control.controls().wholeLogOnly);
    EXPECT_FALSE(control.controls().applyReference);
    control.request(RemoteAction::Start);
    ASSERT_TRUE(tickUntil(control, [&] { return control.display().progress > 0; }));
    EXPECT_FALSE(control.display().startEnabled);
    EXPECT_TRUE(control.display().stopEnabled);
    EXPECT_FALSE(control.display().serviceEnabled);
    ASSERT_TRUE(tickUntil(control, idle));

    // A state without a rule (7, waiting) leaves the buttons as they are; a
    // flush (6) leaves Start alone.
    setRegister("state", 7);
    ASSERT_TRUE(tickUntil(control, [&] { return control.display().status == builtinText(Str::StatusWaiting); }));
    EXPECT_TRUE(idle());
    setRegister("state", 6);
    ASSERT_TRUE(tickUntil(control, [&] { return control.display().stopEnabled; }));
    EXPECT_TRUE(control.display().startEnabled);
    EXPECT_FALSE(control.display().serviceEnabled);
    // State 3 has no text: the status shown stays.
    setRegister("state", 3);
    for (int i = 0; i < 5; ++i)
        control.tick();
    EXPECT_EQ(control.display().status, builtinText(Str::StatusFlushing));
}

TEST_F(Kvt2RemoteControlTest, TheTestTypeAndTheAlarmAreShown) {
    ASSERT_TRUE(connected(control));
    EXPECT_EQ(control.display().testType, builtinText(Str::TestTypeNormal));
    EXPECT_FALSE(control.display().alarm);
    setRegister("test_type", 4);
    setRegister("flags", 1);
    // The two registers are polled separately, so either may show first.
    EXPECT_TRUE(tickUntil(control, [&] { return control.display().alarm; }));
    EXPECT_TRUE(tickUntil(control, [&] { return control.display().testType == builtinText(Str::TestTypeShort); }));
}

// A continuous test (record type 3) keeps the last result's texts while the
// next one runs; any other test clears them when it starts.
TEST_F(Kvt2RemoteControlTest, OnlyAContinuousTestKeepsItsTextsBetweenResults) {
    ASSERT_TRUE(connected(control));
    for (const auto& [testType, kept] : {std::pair{0, false}, std::pair{3, true}}) {
        SCOPED_TRACE(testType);
        setRegister("test_type", testType);
        ASSERT_TRUE(runTest());
        const QString code = control.display().code;
        EXPECT_TRUE(code.startsWith(QStringLiteral("ISO "))) << code.toStdString();
        control.request(RemoteAction::Start);
        ASSERT_TRUE(tickUntil(control, [&] { return !control.shownResult(); }));
        EXPECT_EQ(control.display().code.isEmpty(), !kept);
        ASSERT_TRUE(tickUntil(control, [&] { return control.shownResult().has_value(); }));
    }
    // Each result was logged once, the last with its continuous record type.
    EXPECT_EQ(h.logRows(), 4);
}

TEST_F(Kvt2RemoteControlTest, TheCodeTextFollowsTheResultFormat) {
    ASSERT_TRUE(connected(control));
    const struct {
        int format;
        const char* start;
    } cases[] = {{1, "NAS "}, {2, "AS4059E-2: "}, {3, "AS4059E-1: "}, {0, "ISO "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        setRegister("result_format", c.format);
        ASSERT_TRUE(runTest());
        EXPECT_TRUE(control.display().code.startsWith(QLatin1StringView(c.start)))
            << control.display().code.toStdString();
    }
}

} // namespace
} // namespace corvane::test
