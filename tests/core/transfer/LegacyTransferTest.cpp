// The legacy serial upload against a simulated instrument on a pty, with the
// test playing the dialog's 100 ms timer.

#include "QtPrinters.h"
#include "TestEnvironment.h"

#include "exchange/ExchangeRecordLine.h"
#include "exchange/InstrumentHeaders.h"
#include "exchange/LegacyText.h"
#include "exchange/RecordImporter.h"
#include "instruments/DataCsv.h"
#include "sim/LegacyUploadInstrument.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabase.h"
#include "transfer/LegacyTransfer.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>

#include <chrono>
#include <thread>

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Behaviour = sim::LegacyUploadInstrument::Behaviour;

// Three tests in the KVT2 layout, as an older instrument keeps its log.
QByteArray logText() {
    // Header first, then three records for tests 1 to 3 dated 2024-05-01 to 2024-05-03, each with
    // its own TestRef.
    QString text = InstrumentHeaders::write_kvt2_header();
    for (int n = 1; n <= 3; ++n) {
        ExchangeRecordLine line;
        line.machine(2001).testNumber(n).type(1).kvt2DateTime(2024, 5, n, 10, 0, 0).testRef(
            QStringLiteral("TANK %1").arg(n));
        line.isoCodes(18, 16, 13).integer(7).fixed(QStringLiteral("10"));
        // 32 integers counting down from 1000 to 969.
        for (int c = 0; c < 32; ++c)
            line.integer(1000 - c);
        // Two empty real fields close each record.
        line.real(std::nullopt).real(std::nullopt);
        text += line.text();
    }
    // Latin-1 bytes, as the simulated instrument sends them.
    return text.toLatin1();
}

class LegacyTransferTest : public ::testing::Test {
protected:
    LegacyTransferTest() {
        // Each fixture makes a new template database and keeps it open for the worker's imports
        // and the row counts.
        const QString path = env.path(QStringLiteral("db5.sqlite"));
        createTestDatabase(path);
        db.open(path);
    }

    // Builds and starts a simulated instrument serving `text` on a link under the test
    // environment; tests pass sim->link() to the worker as the device.
    std::unique_ptr<sim::LegacyUploadInstrument> instrument(Behaviour behaviour,
                                                            const QByteArray& text = logText()) {
        auto i = std::make_unique<sim::LegacyUploadInstrument>(
            text, env.path(QStringLiteral("upload")).toStdString(), behaviour);
        i->start();
        return i;
    }

    // Plays the dialog's timer until the worker is done; cancels after
    // `cancelAfter` when given. `importCompletes` is what the dialog tells
    // the worker about its import.
    QStringList run(const QString& device, bool erase,
                    std::optional<std::chrono::milliseconds> cancelAfter = {},
                    bool importCompletes = true) {
        // The worker is started, then polled every 10 ms for up to 30 seconds.
        LegacyTransfer transfer;
        LegacyTransfer::Options options;
        options.device = device;
        options.eraseAfterTransfer = erase;
        EXPECT_TRUE(transfer.start(options));
        QStringList lines;
        RecordImporter importer(db);
        const auto started = std::chrono::steady_clock::now();
        const auto deadline = started + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            // One message taken per tick, in the order the worker produced them.
            if (auto m = transfer.takeMessage())
                lines << *m;
            // When the worker asks for an import, its text is decoded and imported into the
            // fixture's database, and the worker is told whether the import completed.
            if (transfer.importRequested()) {
                importer.import_records(LegacyText::decode(transfer.text()), nullptr, 0);
                transfer.importFinished(importCompletes);
            }
            // Past `cancelAfter`, cancel is called on every tick until the worker reports done.
            if (cancelAfter && std::chrono::steady_clock::now() - started > *cancelAfter)
                transfer.cancel();
            // Messages left after done are drained, so lines.last() is the worker's final line.
            if (transfer.takeDone()) {
                failed = transfer.failed();
                while (auto m = transfer.takeMessage())
                    lines << *m;
                return lines;
            }
            std::this_thread::sleep_for(10ms);
        }
        ADD_FAILURE() << "transfer did not end";
        transfer.cancel();
        return lines;
    }

    // Number of tests stored in Log.
    int rows() const { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt(); }

    test::TestEnvironment env;
    TestDatabase db;
    bool failed = false;
};

TEST_F(LegacyTransferTest, WholeBlockIsImportedAndErasedOnRequest) {
    auto sim = instrument({});
    // Asked to erase, the worker answers 'Y' once the whole block has arrived and been imported.
    const QStringList lines = run(QString::fromStdString(sim->link()), true);
    EXPECT_FALSE(failed);
    EXPECT_EQ(sim->answer(), 'Y');
    EXPECT_TRUE(sim->erased());
    EXPECT_EQ(rows(), 3);
    EXPECT_TRUE(lines.contains(QStringLiteral("Protocol Version 1")));
    // The count is one more than the log text: the block's end byte is counted too.
    EXPECT_TRUE(lines.contains(QStringLiteral("%1 Characters Received").arg(logText().size() + 1)));
    EXPECT_EQ(lines.last(), QStringLiteral("Remote data log erased OK"));
    // A block of n characters gives a data.csv of n - 1: the end byte is dropped.
    QFile data(DataCsv::path());
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    EXPECT_EQ(data.readAll(), logText());
}

TEST_F(LegacyTransferTest, KeepsTheLogWhenNotAskedToErase) {
    auto sim = instrument({});
    const QStringList lines = run(QString::fromStdString(sim->link()), false);
    EXPECT_EQ(sim->answer(), 'N');
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(lines.last(), QStringLiteral("Corvane II data log retained"));
}

TEST_F(LegacyTransferTest, BlockWithoutItsEndByteIsNeverErased) {
    Behaviour b;
    // The block arrives without its end byte.
    b.terminates = false;
    auto sim = instrument(b);
    const QStringList lines = run(QString::fromStdString(sim->link()), true);
    // Asked to erase, the worker still answers 'N' and says why.
    EXPECT_EQ(sim->answer(), 'N');
    EXPECT_FALSE(sim->erased());
    EXPECT_EQ(lines.last(), QStringLiteral("Corvane II data log retained"));
    EXPECT_TRUE(lines.contains(QStringLiteral("The log was not erased: the data did not arrive whole.")));
}

// One case of a kept log: its name, the text sent, what the import reports, and the reason line
// expected.
struct Kept {
    const char* name;
    QByteArray text;
    bool importCompletes;
    const char* reason;
};

// Prints only the case name in test output.
void PrintTo(const Kept& k, std::ostream* os) { *os << k.name; }

class LegacyLogKept : public LegacyTransferTest, public ::testing::WithParamInterface<Kept> {};

// Asked to erase, the worker keeps the log whenever the tests may not all
// be stored, and says why.
TEST_P(LegacyLogKept, WhenTheTestsMayNotAllBeStored) {
    const Kept& c = GetParam();
    auto sim = instrument({}, c.text);
    const QStringList lines =
        run(QString::fromStdString(sim->link()), true, std::nullopt, c.importCompletes);
    EXPECT_FALSE(failed);
    EXPECT_EQ(sim->answer(), 'N');
    EXPECT_FALSE(sim->erased());
    ASSERT_GE(lines.size(), 2);
    // The reason comes just before the final "retained" line.
    EXPECT_EQ(lines[lines.size() - 2], QLatin1StringView(c.reason));
    EXPECT_EQ(lines.last(), QStringLiteral("Corvane II data log retained"));
}

QByteArray withZeroInside() {
    QByteArray text = logText();
    // A zero byte right after the header's first newline.
    text.insert(text.indexOf('\n') + 1, '\0');
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LegacyLogKept,
    ::testing::Values(Kept{"ZeroByteInside", withZeroInside(), true,
                           "The log was not erased: the data did not arrive whole."},
                      Kept{"ImportIncomplete", logText(), false,
                           "The log was not erased: not every test was added to the database."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LegacyTransferTest, UnknownProtocolIsRefused) {
    Behaviour b;
    // A protocol version the worker does not know.
    b.version = 2;
    auto sim = instrument(b);
    const QStringList lines = run(QString::fromStdString(sim->link()), true);
    EXPECT_TRUE(failed);
    EXPECT_EQ(lines.last(), QStringLiteral("ERROR: Unknown Protocol or Corrupt Data"));
    // answer() compares false here, unlike the 'Y' or 'N' of the other tests, and no tests were
    // imported.
    EXPECT_FALSE(sim->answer());
    EXPECT_EQ(rows(), 0);
}

TEST_F(LegacyTransferTest, SilentInstrumentWaitsUntilCancelAndRestoresTheLine) {
    Behaviour b;
    // The instrument never answers the handshake, so only the cancel ends the transfer.
    b.answersHandshake = false;
    auto sim = instrument(b);
    const std::string device = sim->link();
    const auto speed = [&device] {
        termios t{};
        // O_NOCTTY keeps the device from becoming the controlling terminal, and O_NONBLOCK keeps
        // open from waiting on the line.
        const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ::tcgetattr(fd, &t);
        ::close(fd);
        return ::cfgetospeed(&t);
    };
    const speed_t before = speed();
    // If the line already ran at 57600 baud, the final comparison could not tell a restored line
    // from one left at 57600.
    ASSERT_NE(before, B57600);
    // Cancelled 1.5 s after the start.
    const QStringList lines = run(QString::fromStdString(device), true, 1500ms);
    EXPECT_EQ(lines.first(), QStringLiteral("Waiting for response from Corvane II.."));
    EXPECT_EQ(lines.last(), QStringLiteral("Transfer Aborted"));
    // After the cancel the line is back at its earlier speed.
    EXPECT_EQ(speed(), before);
}

TEST_F(LegacyTransferTest, MissingPortIsReported) {
    // A path with no device behind it; the last line must report the port could not be opened.
    const QStringList lines = run(env.path(QStringLiteral("no-such-port")), false);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith(
        QStringLiteral("ERROR: Unable to open serial port. In use already, or not present")));
}

} // namespace
} // namespace corvane
