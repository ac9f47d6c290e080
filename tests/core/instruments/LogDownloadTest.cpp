// Downloads from the simulator over loopback and a pty into a real test
// database: every family, full and new-only, empty logs, a dropped link and
// a spoiled page.

#include "DownloadHarness.h"
#include "QtPrinters.h"

#include "codes/Iso4406.h"
#include "instruments/DataCsv.h"
#include "instruments/Kvt2mb.h"
#include "instruments/LogDownload.h"
#include "instruments/kvt3mb.h"
#include "instruments/wqnmb.h"
#include "sim/PageFaultModel.h"
#include "sim/SimulatedLog.h"
#include "text/PrintfFormat.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace corvane::test {
namespace {

using Line = DownloadHarness::Line;
using namespace std::chrono_literals;

// Ticks a download to its end as the remote-control window would, riding
// out lost links; returns the message the window would show.
QString runToEnd(LogDownload& download, bool newOnly, QStringList* statuses = nullptr) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    bool started = false;
    QString message;
    while (std::chrono::steady_clock::now() < deadline) {
        try {
            if (!started)
                started = download.start(newOnly);
            else
                download.tick();
        } catch (const LinkLost&) {
            std::this_thread::sleep_for(20ms);
            continue;
        }
        if (statuses && !download.status().isEmpty())
            statuses->append(download.status());
        if (auto m = download.takeMessage())
            message = *m;
        if (started && !download.running())
            return message;
    }
    ADD_FAILURE() << "download did not end";
    return message;
}

// The instrument object of a family, synced once as the window does
// before a download, and the download over it.
struct Session {
    std::unique_ptr<Instrument> instrument;
    std::unique_ptr<LogDownload> download;
};

Session open(DownloadHarness& h) {
    Session s;
    const int model = h.modelCode();
    if (model == kvt3::modelCode) {
        auto k = std::make_unique<kvt3mb>(h.mb());
        s.download = std::make_unique<LogDownload>(*k, h.importer());
        s.instrument = std::move(k);
    } else if (model == kvt2::kvt2Model || model == kvt2::foj2Model) {
        auto k = std::make_unique<Kvt2mb>(h.mb(), Kvt2mb::configuredWriteCode());
        s.download = std::make_unique<LogDownload>(*k, h.importer());
        s.instrument = std::move(k);
    } else {
        EXPECT_NE(model, 0) << "no instrument identified";
        auto w = std::make_unique<wqnmb>(h.mb());
        s.download = std::make_unique<LogDownload>(*w, h.importer());
        s.instrument = std::move(w);
    }
    s.instrument->sync(model == kvt2::kvt2Model || model == kvt2::foj2Model
                           ? Instrument::ReadWithSettings
                           : Instrument::Read);
    return s;
}

struct FamilyCase {
    const char* family;
    std::optional<int> firmware;
    Line line;
};

class FullDownload : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(FullDownload, LandsEveryRecordOnceWithItsValues) {
    const FamilyCase c = GetParam();
    constexpr int records = 30; // more than two pages of every paged family
    DownloadHarness h(DownloadHarness::family(c.family, records, c.firmware), c.line);
    Session s = open(h);

    EXPECT_EQ(runToEnd(*s.download, false), QStringLiteral("30 Test Records were downloaded."));
    EXPECT_EQ(h.logRows(), records);

    // The same tests, made again from the simulator's seed, against the rows.
    const sim::SimulatedLog expected(records, 7, 0);
    for (const auto& t : expected.tests()) {
        QSqlQuery q = h.db().exec(
            QStringLiteral("SELECT ISO_Code, ISO4, ISO6, ISO14, TotalCount4, TotalCount68, RH, "
                           "Temperature, TestRef FROM Log WHERE TestNumber = ?"),
            {static_cast<qint64>(t.testNumber)});
        ASSERT_TRUE(q.next()) << "test " << t.testNumber;
        const int iso4 = codes::iso_code(t.counts[0]);
        EXPECT_EQ(q.value(1).toInt(), iso4);
        EXPECT_EQ(q.value(2).toInt(), codes::iso_code(t.counts[1]));
        EXPECT_EQ(q.value(3).toInt(), codes::iso_code(t.counts[2]));
        EXPECT_TRUE(q.value(0).toString().contains(QString::number(iso4) + u'/'));
        EXPECT_EQ(q.value(4).toLongLong(), t.counts[0]);
        EXPECT_EQ(q.value(5).toLongLong(), t.counts[7]);
        EXPECT_DOUBLE_EQ(q.value(6).toDouble(), t.rhX100 / 100.0);
        EXPECT_DOUBLE_EQ(q.value(7).toDouble(), t.temperatureX100 / 100.0);
        if (std::string(c.family) != "kvt2") {
            EXPECT_EQ(q.value(8).toString(), QString::fromStdString(t.reference));
        }
    }

    // A second download finds every test stored already.
    EXPECT_EQ(runToEnd(*s.download, false), QStringLiteral("30 Test Records were downloaded."));
    EXPECT_EQ(h.logRows(), records);
    EXPECT_EQ(s.download->importResult()->duplicates, records);
}

INSTANTIATE_TEST_SUITE_P(
    Families, FullDownload,
    ::testing::Values(FamilyCase{"kvt3", {}, Line::RtuOverTcp}, FamilyCase{"kvt3", {}, Line::Pty},
                      FamilyCase{"kvt3", {}, Line::ModbusTcp},
                      FamilyCase{"hwu", {}, Line::RtuOverTcp},
                      FamilyCase{"hwu", 3050, Line::RtuOverTcp}, FamilyCase{"hwu", {}, Line::Pty},
                      FamilyCase{"kvt2", {}, Line::RtuOverTcp}, FamilyCase{"kvt2", {}, Line::Pty}));

// The worker reads nothing by itself after the line's first pass here: the
// registers a download reads after emptying the mirror (the settings before
// and after the log, a KVT2's test after each command) are fetched at once,
// not at a poll that would come an hour later.
TEST(LogDownload, ReadsTheEmptiedMirrorWithoutWaitingForThePoll) {
    Crmb::Timing timing = DownloadHarness::quickTiming();
    timing.tcpPollInterval = std::chrono::hours(1);
    for (const char* family : {"kvt3", "hwu", "kvt2"}) {
        SCOPED_TRACE(family);
        DownloadHarness h(DownloadHarness::family(family, 15), Line::RtuOverTcp, {}, timing);
        Session s = open(h);
        EXPECT_EQ(runToEnd(*s.download, false), QStringLiteral("15 Test Records were downloaded."));
        EXPECT_EQ(h.logRows(), 15);
    }
}

// The newest time of the log, as the instrument's `last_download` holds it
// after a download, is the time of the newest row.
TEST(LogDownload, Kvt3LastDownloadIsTheNewestRecordAndNewOnlyTakesItAgain) {
    DownloadHarness h(DownloadHarness::family("kvt3", 14, {}), Line::RtuOverTcp);
    Session s = open(h);
    runToEnd(*s.download, false);
    const std::int64_t last = h.simulator().inspect(
        [](sim::ModbusSlave& slave) { return slave.bank().number("last_download"); });
    const QString newest = h.db().scalar(QStringLiteral("SELECT MAX(DateTime) FROM Log")).toString();
    EXPECT_EQ(newest, QDateTime::fromSecsSinceEpoch(last, Qt::LocalTime)
                          .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));

    s.instrument->sync(Instrument::Read);
    EXPECT_EQ(runToEnd(*s.download, true), QStringLiteral("1 Test Records were downloaded."));
    EXPECT_EQ(h.logRows(), 14);
}

TEST(LogDownload, WqnNewOnlyTakesTheNewestRecordAgainAndLaterTestsOnly) {
    DownloadHarness h(DownloadHarness::family("hwu", 20, {}), Line::RtuOverTcp);
    // The simulated tests lie an hour apart, the newest an hour old: a last
    // download nine and a half hours before that leaves ten tests newer.
    const std::int64_t newest = QDateTime::currentSecsSinceEpoch() - 3600;
    h.simulator().inspect([newest](sim::ModbusSlave& slave) {
        slave.bank().setNumber("last_download", newest - 9 * 3600 - 1800);
        return 0;
    });
    Session s = open(h);
    EXPECT_EQ(runToEnd(*s.download, true), QStringLiteral("10 Test Records were downloaded."));
    EXPECT_EQ(h.logRows(), 10);
    s.instrument->sync(Instrument::Read);
    EXPECT_EQ(runToEnd(*s.download, true), QStringLiteral("1 Test Records were downloaded."));
    EXPECT_EQ(h.logRows(), 10);
}

TEST(LogDownload, EmptyLogImportsOnlyTheHeader) {
    for (const char* family : {"kvt3", "hwu", "kvt2"}) {
        DownloadHarness h(DownloadHarness::family(family, 0, {}), Line::RtuOverTcp);
        Session s = open(h);
        EXPECT_EQ(runToEnd(*s.download, false), QStringLiteral("0 Test Records were downloaded."))
            << family;
        EXPECT_EQ(h.logRows(), 0);
        QFile data(DataCsv::path());
        ASSERT_TRUE(data.open(QIODevice::ReadOnly));
        const QByteArray bytes = data.readAll();
        EXPECT_EQ(bytes.count('\n'), 1) << family;
        EXPECT_TRUE(bytes.endsWith(QByteArray("\n", 1) + '\0')) << family;
    }
}

struct Disturbance {
    Line line;
    sim::FaultPlan faults;
};

class DisturbedLink : public ::testing::TestWithParam<Disturbance> {};

// Lost requests, cut connections and replies spoiled after the instrument
// had served a page: the retried read at the same page register gets the
// same page again, so no record is lost or taken twice.
TEST_P(DisturbedLink, DownloadStillEndsWithEveryRecordOnce) {
    DownloadHarness h(DownloadHarness::family("kvt3", 50, {}), GetParam().line, GetParam().faults);
    Session s = open(h);
    EXPECT_EQ(runToEnd(*s.download, false), QStringLiteral("50 Test Records were downloaded."));
    EXPECT_EQ(h.logRows(), 50);
    EXPECT_EQ(h.db().scalar(QStringLiteral("SELECT COUNT(DISTINCT TestNumber) FROM Log")).toInt(), 50);
}

sim::FaultPlan dropAfter(int requests) {
    sim::FaultPlan f;
    f.dropAfter = requests;
    f.dropOutage = 300ms;
    return f;
}

sim::FaultPlan badCrcEvery(int replies) {
    sim::FaultPlan f;
    f.badCrcEvery = replies;
    return f;
}

// KVT2: a retrieve command lost with the link leaves the same test shown.
TEST(LogDownload, Kvt2LostLinkTakesEveryTestOnce) {
    DownloadHarness h(DownloadHarness::family("kvt2", 12, {}), Line::RtuOverTcp, dropAfter(15));
    Session s = open(h);
    EXPECT_EQ(runToEnd(*s.download, false), QStringLiteral("12 Test Records were downloaded."));
    EXPECT_EQ(h.logRows(), 12);
}

INSTANTIATE_TEST_SUITE_P(Faults, DisturbedLink,
                         ::testing::Values(Disturbance{Line::RtuOverTcp, dropAfter(12)},
                                           Disturbance{Line::Pty, dropAfter(15)},
                                           Disturbance{Line::Pty, badCrcEvery(4)}));

const QString incompatible = QStringLiteral("Warning: Incompatible log format");

TEST(LogDownload, WqnPageWithBadSizeWordWarnsAndIsReadAgain) {
    auto model = std::make_unique<sim::PageFaultModel>(DownloadHarness::family("hwu", 30, {}), 1, 40);
    DownloadHarness h(std::move(model), Line::RtuOverTcp);
    Session s = open(h);
    QStringList statuses;
    EXPECT_EQ(runToEnd(*s.download, false, &statuses),
              QStringLiteral("30 Test Records were downloaded."));
    EXPECT_TRUE(statuses.contains(incompatible + QStringLiteral(" - Downloaded 12")));
    // The progress of the later pages does not hide the warning.
    EXPECT_EQ(statuses.last(), incompatible + QStringLiteral(" - Adding 30 Records to Database"));
    EXPECT_EQ(s.download->outcome(), LogDownload::Outcome::Complete);
    EXPECT_EQ(h.logRows(), 30);
}

std::int64_t instrumentLastDownload(DownloadHarness& h) {
    return h.simulator().inspect(
        [](sim::ModbusSlave& slave) { return slave.bank().number("last_download"); });
}

enum class Fault { Page, DataFileBlocked, DataFileFull, TableRefusesOneTest, TableGone };

struct Shortfall {
    const char* family;
    Fault fault;
    int page;               // the page read spoiled first, and how many reads
    std::uint16_t sizeWord;
    int reads;
    int stored;             // tests in the database after the download
    LogDownload::Outcome outcome;
    const char* message;    // before the line about `last_download`
};

void PrintTo(const Shortfall& c, std::ostream* os) { *os << c.family << ": " << c.message; }

class DownloadShortfall : public ::testing::TestWithParam<Shortfall> {};

// A download that did not bring every test of the log into the database
// says why, leaves the instrument's `last_download` as it was, and so a
// later "Download New" brings the tests that were missed.
TEST_P(DownloadShortfall, KeepsLastDownloadSoDownloadNewBringsTheRest) {
    const Shortfall c = GetParam();
    constexpr int records = 20; // a whole page and part of the next; all within a day
    auto model = DownloadHarness::family(c.family, records, {});
    if (c.fault == Fault::Page)
        model = std::make_unique<sim::PageFaultModel>(std::move(model), c.page, c.sizeWord, c.reads);
    DownloadHarness h(std::move(model), Line::RtuOverTcp);
    Session s = open(h);
    const std::int64_t before = instrumentLastDownload(h);
    if (c.fault == Fault::DataFileBlocked) {
        ASSERT_TRUE(QDir().mkpath(DataCsv::path()));
    }
    if (c.fault == Fault::DataFileFull) {
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), DataCsv::path()));
    }
    if (c.fault == Fault::TableRefusesOneTest)
        h.db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Log WHEN NEW.TestNumber = 5 "
                                   "BEGIN SELECT RAISE(ABORT, 'test 5 refused'); END"));
    if (c.fault == Fault::TableGone)
        h.db().exec(QStringLiteral("ALTER TABLE Log RENAME TO LogElsewhere"));

    QStringList statuses;
    const QString message = runToEnd(*s.download, false, &statuses);
    if (c.fault == Fault::TableGone)
        h.db().exec(QStringLiteral("ALTER TABLE LogElsewhere RENAME TO Log"));
    EXPECT_EQ(s.download->outcome(), c.outcome);
    const QString kept = QStringLiteral(
        "The instrument's last download time was kept, so \"Download New\" offers these tests again.");
    if (c.fault == Fault::TableGone) {
        EXPECT_TRUE(message.startsWith(QLatin1StringView(c.message))) << message.toStdString();
        EXPECT_TRUE(message.endsWith(u'\n' + kept)) << message.toStdString();
    } else {
        EXPECT_EQ(message, QLatin1StringView(c.message) + u'\n' + kept);
    }
    EXPECT_EQ(h.logRows(), c.stored);
    EXPECT_EQ(instrumentLastDownload(h), before);
    if (c.fault == Fault::Page) {
        ASSERT_FALSE(statuses.isEmpty());
        EXPECT_TRUE(statuses.last().startsWith(incompatible)) << statuses.last().toStdString();
    }

    QDir().rmdir(DataCsv::path());
    QFile::remove(DataCsv::path());
    h.db().exec(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
    s.instrument->sync(Instrument::Read);
    runToEnd(*s.download, true);
    EXPECT_EQ(s.download->outcome(), LogDownload::Outcome::Complete);
    EXPECT_EQ(h.logRows(), records);
    EXPECT_NE(instrumentLastDownload(h), before);
}

using O = LogDownload::Outcome;
constexpr auto notWhole = "The log could not be read whole.";

// The KVT3 size word: below 276 bytes a record cannot hold the fields read,
// above 4094 it cannot fit a page; both end the download at once. Inside
// the bounds an unexpected size is read on, with a warning, but what it
// gives is not trusted to be the whole log.
INSTANTIATE_TEST_SUITE_P(
    Faults, DownloadShortfall,
    ::testing::Values(
        Shortfall{"kvt3", Fault::Page, 0, 275, 1, 0, O::LogNotWhole,
                  "0 Test Records were downloaded.\nThe log could not be read whole."},
        Shortfall{"kvt3", Fault::Page, 0, 276, 1, 1, O::LogNotWhole,
                  "1 Test Records were downloaded.\nThe log could not be read whole."},
        Shortfall{"kvt3", Fault::Page, 0, 4094, 1, 9, O::LogNotWhole,
                  "9 Test Records were downloaded.\nThe log could not be read whole."},
        Shortfall{"kvt3", Fault::Page, 0, 4095, 1, 0, O::LogNotWhole,
                  "0 Test Records were downloaded.\nThe log could not be read whole."},
        Shortfall{"kvt3", Fault::Page, 1, 100, 1, 12, O::LogNotWhole,
                  "12 Test Records were downloaded.\nThe log could not be read whole."},
        // A WQN page read again and again with a bad size word.
        Shortfall{"hwu", Fault::Page, 1, 40, 4, 12, O::LogNotWhole,
                  "12 Test Records were downloaded.\nThe log could not be read whole."},
        Shortfall{"hwu", Fault::Page, 1, 200, 4, 12, O::LogNotWhole,
                  "12 Test Records were downloaded.\nThe log could not be read whole."},
        Shortfall{"kvt3", Fault::DataFileBlocked, 0, 0, 0, 0, O::NoDataFile,
                  "Could not create file: data.csv"},
        Shortfall{"hwu", Fault::DataFileBlocked, 0, 0, 0, 0, O::NoDataFile,
                  "Could not create file: data.csv"},
        Shortfall{"kvt3", Fault::DataFileFull, 0, 0, 0, 0, O::NoDataFile,
                  "Error writing temporary file 'data.csv'"},
        Shortfall{"kvt3", Fault::TableRefusesOneTest, 0, 0, 0, 19, O::ImportIncomplete,
                  "20 Test Records were downloaded.\n1 of these tests could not be stored in the "
                  "database."},
        Shortfall{"hwu", Fault::TableRefusesOneTest, 0, 0, 0, 19, O::ImportIncomplete,
                  "20 Test Records were downloaded.\n1 of these tests could not be stored in the "
                  "database."},
        // The engine's own text follows.
        Shortfall{"kvt3", Fault::TableGone, 0, 0, 0, 0, O::ImportIncomplete,
                  "The tests could not be stored in the database: "}));

// When the instrument starts to refuse every write: at the download's first
// command, after a few tests of a KVT2 were taken (each is fetched with a
// command), or when the new `last_download` is written.
enum class RefuseFrom { Start, Reading, Finishing };

struct Refusal {
    const char* family;
    RefuseFrom from;
};

void PrintTo(const Refusal& c, std::ostream* os) {
    static constexpr const char* stages[] = {"start", "reading", "finishing"};
    *os << c.family << " from " << stages[static_cast<int>(c.from)];
}

class RefusedWrite : public ::testing::TestWithParam<Refusal> {};

// A refused write ends the download at once with its own outcome and a
// message that says the instrument refused (not that the link was lost);
// what was read is stored once, and `last_download` stays where it was.
TEST_P(RefusedWrite, EndsTheDownloadSayingSoAndKeepsLastDownload) {
    const Refusal c = GetParam();
    constexpr int records = 20;
    DownloadHarness h(DownloadHarness::family(c.family, records, {}), Line::RtuOverTcp);
    Session s = open(h);
    // A KVT2 keeps no last download time.
    const bool kvt2 = std::string_view(c.family) == "kvt2";
    const std::int64_t before = kvt2 ? 0 : instrumentLastDownload(h);
    sim::FaultPlan refuseAll;
    refuseAll.refuseWritesEvery = 1;
    const auto due = [&c](const LogDownload& d) {
        switch (c.from) {
        case RefuseFrom::Start: return true;
        case RefuseFrom::Reading: return d.stage() == LogDownload::Stage::Reading && d.recordCount() >= 2;
        case RefuseFrom::Finishing: return d.stage() == LogDownload::Stage::Finishing;
        }
        return false;
    };

    QStringList messages;
    bool refusing = false;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    ASSERT_TRUE(s.download->start(false));
    while (s.download->running() && std::chrono::steady_clock::now() < deadline) {
        if (!refusing && due(*s.download)) {
            h.simulator().setFaults(refuseAll);
            refusing = true;
        }
        try {
            s.download->tick();
        } catch (const LinkLost&) {
            std::this_thread::sleep_for(20ms);
        }
        if (auto m = s.download->takeMessage())
            messages.append(*m);
    }
    ASSERT_FALSE(s.download->running()) << "download did not end";
    EXPECT_GT(h.simulator().refusedWriteCount(), 0u);
    EXPECT_EQ(s.download->outcome(), LogDownload::Outcome::Refused);

    const QString refused = QStringLiteral(
        "The instrument refused a command of the download: it answered, but did not take it. "
        "Try again when it is idle.");
    const QString kept = QStringLiteral(
        "The instrument's last download time was kept, so \"Download New\" offers these tests again.");
    switch (c.from) {
    case RefuseFrom::Start:
        EXPECT_EQ(messages, QStringList{refused + u'\n' + kept});
        EXPECT_EQ(h.logRows(), 0);
        break;
    case RefuseFrom::Reading:
        EXPECT_GE(s.download->recordCount(), 2);
        EXPECT_LT(s.download->recordCount(), records);
        EXPECT_EQ(messages, QStringList{printfFormat(QStringLiteral("%d Test Records were downloaded."),
                                                     {s.download->recordCount()})
                                        + u'\n' + refused + u'\n' + kept});
        EXPECT_EQ(h.logRows(), s.download->recordCount());
        break;
    case RefuseFrom::Finishing:
        EXPECT_EQ(messages, (QStringList{QStringLiteral("20 Test Records were downloaded."),
                                         QStringLiteral("The instrument refused its new last download "
                                                        "time: the tests are stored, and \"Download New\" "
                                                        "offers them again (they are not stored twice).")}));
        EXPECT_EQ(h.logRows(), records);
        break;
    }
    EXPECT_EQ(h.db().scalar(QStringLiteral("SELECT COUNT(DISTINCT TestNumber) FROM Log")).toInt(), h.logRows());
    if (!kvt2) {
        EXPECT_EQ(instrumentLastDownload(h), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, RefusedWrite,
                         ::testing::Values(Refusal{"kvt3", RefuseFrom::Start}, Refusal{"hwu", RefuseFrom::Start},
                                           Refusal{"kvt2", RefuseFrom::Start},
                                           Refusal{"kvt2", RefuseFrom::Reading},
                                           Refusal{"kvt3", RefuseFrom::Finishing},
                                           Refusal{"hwu", RefuseFrom::Finishing}));

struct Offer {
    const char* family;
    std::optional<std::int64_t> factoryOptions; // replaces the unit's own
    bool offered;
};

// The log is offered by the KVT3 and by a WQN unit with a log fitted; a
// YFE has none, and a download there never starts.
TEST(LogDownload, OfferedOnlyWhereTheUnitKeepsALog) {
    for (const Offer c : {Offer{"kvt3", {}, true}, Offer{"hwu", {}, true}, Offer{"hwu", 470, false},
                          Offer{"yfe", {}, false}}) {
        DownloadHarness h(DownloadHarness::family(c.family, 3, {}), Line::RtuOverTcp);
        if (c.factoryOptions) {
            h.simulator().inspect([&c](sim::ModbusSlave& slave) {
                slave.bank().setNumber("factory_options", *c.factoryOptions);
                return 0;
            });
        }
        Session s = open(h);
        EXPECT_EQ(s.download->offered(), c.offered) << c.family;
        EXPECT_EQ(s.download->start(false), c.offered) << c.family;
        EXPECT_EQ(s.download->running(), c.offered) << c.family;
    }
}

TEST(LogDownload, Kvt2ReferenceComesFromTheSettingsWithCommasAndQuotesBlanked) {
    DownloadHarness h(DownloadHarness::family("kvt2", 3, {}), Line::RtuOverTcp);
    h.simulator().inspect([](sim::ModbusSlave& slave) {
        slave.bank().setText("test_reference", "TANK \"A\",2");
        return 0;
    });
    Session s = open(h);
    runToEnd(*s.download, false);
    EXPECT_EQ(h.db().scalar(QStringLiteral("SELECT DISTINCT TestRef FROM Log")).toString(),
              QStringLiteral("TANK  A  2"));
}

} // namespace
} // namespace corvane::test
