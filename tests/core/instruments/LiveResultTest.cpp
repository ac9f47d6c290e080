// A test started on the simulated instrument: it runs, its result shows in
// the live registers, becomes a record line and lands in the log.

#include "DownloadHarness.h"
#include "QtPrinters.h"

#include "codes/Iso4406.h"
#include "instruments/LogDownload.h"
#include "instruments/Kvt2mb.h"
#include "instruments/kvt3mb.h"
#include "instruments/wqnmb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace corvane::test {
namespace {

using namespace std::chrono_literals;

// Syncs until the result is complete; false when it never was.
template <class I>
bool waitForResult(I& instrument, std::vector<int>& progress) {
    // Polls with Read every 50 ms for at most 15 s, keeping each progress value so a caller can
    // check that a partial value was seen before ResultComplete appeared in result_flags.
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (std::chrono::steady_clock::now() < deadline) {
        instrument.sync(Instrument::Read);
        progress.push_back(instrument.progress);
        if (instrument.result_flags & I::ResultComplete)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// Test number of the row with the latest DateTime in Log, which is what the test run last should
// carry.
int newestLoggedTestNumber(DownloadHarness& h) {
    return h.db().scalar(QStringLiteral("SELECT TestNumber FROM Log ORDER BY DateTime DESC LIMIT 1")).toInt();
}

TEST(LiveResult, Kvt3TestRunsShowsItsResultAndIsLogged) {
    // The simulated unit starts with two logged tests, so after the started test the download must
    // bring three.
    DownloadHarness h(DownloadHarness::family("kvt3", 2, {}), DownloadHarness::Line::RtuOverTcp);
    ASSERT_EQ(h.modelCode(), kvt3::modelCode);
    kvt3mb k(h.mb());
    k.sync(Instrument::Read);
    k.command(kvt3::StartTest);
    std::vector<int> progress;
    ASSERT_TRUE(waitForResult(k, progress));
    // A progress strictly between 0 and 1000 shows the test was seen running, not only before and
    // after it.
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](int p) { return p > 0 && p < 1000; }));
    EXPECT_EQ(k.statusText(), QStringLiteral("Ready"));
    const int iso4 = codes::iso_code(k.counts[0]);
    EXPECT_TRUE(k.codeText().contains(QString::number(iso4))) << k.codeText().toStdString();
    EXPECT_TRUE(k.climateText().startsWith(QStringLiteral("RH "))); // the simulated unit has its water sensor
    const QString line = k.currentResultLine();
    EXPECT_TRUE(line.contains(QStringLiteral(",\"%1/%2/%3\",").arg(iso4).arg(codes::iso_code(k.counts[1])).arg(codes::iso_code(k.counts[2]))))
        << line.toStdString();
    // The live result line must have as many columns as the header the log lines are written
    // under.
    EXPECT_EQ(line.count(u','), kvt3::header().count(u','));

    LogDownload download(k, h.importer());
    ASSERT_TRUE(download.start(false));
    while (download.running())
        download.tick();
    EXPECT_EQ(download.recordCount(), 3);
    // The result carries the number the instrument's log gives the same test.
    EXPECT_EQ(line.section(u',', 1, 1).toInt(), newestLoggedTestNumber(h));
}

TEST(LiveResult, WqnResultLineCarriesTheSecondSetWithItsHeader) {
    DownloadHarness h(DownloadHarness::family("hwu", 0, {}), DownloadHarness::Line::RtuOverTcp);
    // The model code is not checked here; the call only waits for the link before the first sync.
    h.modelCode();
    wqnmb w(h.mb());
    w.sync(Instrument::Read);
    w.command(wqn::StartTest);
    std::vector<int> progress;
    ASSERT_TRUE(waitForResult(w, progress));
    EXPECT_EQ(w.statusText(), QStringLiteral("Ready"));
    EXPECT_NE(w.result_time, 0);
    const QString line = w.currentResultLine(0);
    EXPECT_EQ(line.count(u','), w.header().count(u','));
    EXPECT_TRUE(line.startsWith(QString::number(w.serial_number) + u','));

    LogDownload download(w, h.importer());
    ASSERT_TRUE(download.start(false));
    while (download.running())
        download.tick();
    // The log started empty, so the one test just run is the whole download.
    EXPECT_EQ(download.recordCount(), 1);
    EXPECT_EQ(line.section(u',', 1, 1).toInt(), newestLoggedTestNumber(h));
}

TEST(LiveResult, Kvt2TestRunsShowsItsResultAndIsRetrievedWithTheLog) {
    DownloadHarness h(DownloadHarness::family("kvt2", 2, {}), DownloadHarness::Line::RtuOverTcp);
    ASSERT_EQ(h.modelCode(), 54236);
    Kvt2mb k(h.mb(), Kvt2mb::configuredWriteCode());
    k.sync(Instrument::Read);
    k.command(kvt2::StartTest);
    std::vector<int> progress;
    bool done = false;
    // A KVT2 result counts as complete when a result is present and the state is back to 0, since
    // this loop reads no ResultComplete flag from it. It sleeps 50 ms after each read and gives up
    // after 15 s.
    for (const auto deadline = std::chrono::steady_clock::now() + 15s;
         !done && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
        k.sync(Instrument::Read);
        progress.push_back(k.progress);
        done = k.result_present != 0 && k.state == 0;
    }
    ASSERT_TRUE(done);
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](int p) { return p > 0 && p < 1000; }));
    EXPECT_EQ(k.statusText(), QStringLiteral("Ready"));
    const QString line = k.recordLine();
    EXPECT_EQ(line.count(u','), kvt2::header().count(u','));

    LogDownload download(k, h.importer());
    ASSERT_TRUE(download.start(false));
    while (download.running())
        download.tick();
    // The two logged tests plus the one just run.
    EXPECT_EQ(download.recordCount(), 3);
}

} // namespace
} // namespace corvane::test
