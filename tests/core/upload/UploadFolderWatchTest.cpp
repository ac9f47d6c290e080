/*
 * Tests the folder watch that imports CSV data announced by a same-named .rdy marker. It is driven
 * one tick() at a time, with a hand-fired notifier standing in for inotify. A tick first waits out
 * the start delay; after the first scan it scans again only when the notifier has signalled, and
 * it re-arms the notifier at each scan. Each scan hands each announced text to an import callback
 * and then deletes or keeps files depending on the outcome, leaving one report() line per file.
 * Further tests cover the real inotify notifier, the per-date UTC conversion and the
 * database-backed import callback.
 */
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabase.h"
#include "upload/FolderNotifier.h"
#include "upload/InotifyFolderNotifier.h"
#include "upload/UploadFolderWatch.h"
#include "upload/UtcConversion.h"
#include "text/Str.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <ctime>
#include <utility>

using namespace corvane;

namespace {

// A notifier the test fires by hand; counts how often it was armed.
class ManualNotifier : public FolderNotifier {
public:
    // Counts every arm and always succeeds, so a test can check how often the watch re-arms.
    bool arm(const QString&) override {
        ++arms;
        return true;
    }
    // Reports a pending fire once and clears it, so a scan needs a fresh fire each time.
    bool signalled() override { return std::exchange(fired, false); }
    int arms = 0;
    bool fired = false;
};

// The header the database import expects; lines end in CRLF like the exchange files.
const QByteArray exchangeHeader = "Machine,DateTime,TestRef\r\n";

QByteArray exchangeLine(const char* machine, const char* time) {
    return QByteArray(machine) + ',' + time + ",ref\r\n";
}

class UploadFolderWatchTest : public ::testing::Test {
protected:
    test::TestEnvironment env;
    // Built from env, which is declared first and so is initialised first.
    QString folder = env.path(QStringLiteral("upload"));
    QStringList imported;
    bool importSucceeds = true;
    // Not owned: the watch owns the notifier, so this pointer is only valid while that watch
    // lives.
    ManualNotifier* notifier = nullptr;

    void SetUp() override { QDir().mkpath(folder); }

    // delay counts the ticks before the first scan: with 3, ticks one to three return false and
    // the fourth scans.
    std::unique_ptr<UploadFolderWatch> makeWatch(int delay = 0) {
        auto n = std::make_unique<ManualNotifier>();
        notifier = n.get();
        return std::make_unique<UploadFolderWatch>(
            folder, std::move(n),
            [this](const QString& text) -> std::optional<ImportResult> {
                imported << text;
                if (!importSucceeds)
                    return std::nullopt;
                ImportResult result;
                result.added = 1;
                return result;
            },
            delay);
    }
    // Markers only need to exist, so a one-byte body is enough.
    void put(const QString& name, const QByteArray& bytes = "x") {
        env.writeFile(QStringLiteral("upload/") + name, bytes);
    }
    QStringList files() const {
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
};

} // namespace

TEST_F(UploadFolderWatchTest, FirstScanAfterTheStartDelayThenOnlyOnChange) {
    put(QStringLiteral("Test.csv"), "one");
    put(QStringLiteral("Test.rdy"));
    auto watch = makeWatch(3);
    // A marker is already present, yet the delay holds back every scan.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(watch->tick());
    EXPECT_TRUE(imported.isEmpty());
    // The first scan imports Test.csv and deletes only its marker; the data file stays.
    EXPECT_TRUE(watch->tick());
    EXPECT_EQ(imported, QStringList{QStringLiteral("one")});
    EXPECT_EQ(files(), QStringList{QStringLiteral("Test.csv")});

    put(QStringLiteral("B.csv"), "two");
    put(QStringLiteral("B.rdy"));
    // B.rdy exists, but without a notifier signal the watch does not look.
    EXPECT_FALSE(watch->tick()); // no change notified yet
    notifier->fired = true;
    EXPECT_TRUE(watch->tick());
    EXPECT_EQ(imported.last(), QStringLiteral("two"));
    // Re-armed at every scan, not only the first.
    EXPECT_EQ(notifier->arms, 2);
}

// a is handled before b, b.RDY pairs with b.CSV regardless of case, and c.csv without a marker is
// neither imported nor deleted.
TEST_F(UploadFolderWatchTest, MarkersInNameOrderWithCaseInsensitiveNames) {
    put(QStringLiteral("b.CSV"), "b");
    put(QStringLiteral("b.RDY"));
    put(QStringLiteral("a.csv"), "a");
    put(QStringLiteral("a.rdy"));
    put(QStringLiteral("c.csv"), "not announced");
    auto watch = makeWatch();
    EXPECT_TRUE(watch->tick());
    EXPECT_EQ(imported, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(files(), (QStringList{QStringLiteral("a.csv"), QStringLiteral("b.CSV"),
                                    QStringLiteral("c.csv")}));
}

// A failed import of an SRV- file keeps both files, reports it and makes tick return false; after
// the next signal the same text is imported again, so imported holds two entries, and both files
// are removed.
TEST_F(UploadFolderWatchTest, ServerFilesAreDeletedOnlyAfterASuccessfulImport) {
    put(QStringLiteral("SRV-7.csv"), "srv");
    put(QStringLiteral("SRV-7.rdy"));
    importSucceeds = false;
    auto watch = makeWatch();
    EXPECT_FALSE(watch->tick());
    EXPECT_EQ(files(), (QStringList{QStringLiteral("SRV-7.csv"), QStringLiteral("SRV-7.rdy")}));
    EXPECT_EQ(watch->report(), QStringList{QStringLiteral("SRV-7.csv: not imported, kept for the next scan")});

    importSucceeds = true;
    notifier->fired = true;
    EXPECT_TRUE(watch->tick());
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(imported.size(), 2);
    EXPECT_EQ(watch->report(), QStringList{QStringLiteral("SRV-7.csv: added 1, duplicates 0, rejected 0")});
}

// A marker with no data file is still consumed, so tick reports work done.
TEST_F(UploadFolderWatchTest, MarkerWithoutDataFileIsDeletedAndNothingImported) {
    put(QStringLiteral("Lonely.rdy"));
    auto watch = makeWatch();
    EXPECT_TRUE(watch->tick());
    EXPECT_TRUE(imported.isEmpty());
    EXPECT_TRUE(files().isEmpty());
}

// A folder missing at construction means no watch at all; a folder removed later ends the watch at
// the next tick.
TEST_F(UploadFolderWatchTest, NoWatchForAMissingFolderAndStopWhenItGoes) {
    UploadFolderWatch none(env.path(QStringLiteral("absent")), std::make_unique<ManualNotifier>(),
                           [](const QString&) { return std::optional(ImportResult{}); }, 0);
    EXPECT_FALSE(none.watching());
    EXPECT_FALSE(none.tick());

    auto watch = makeWatch();
    ASSERT_TRUE(watch->watching());
    QDir(folder).removeRecursively();
    EXPECT_FALSE(watch->tick());
    EXPECT_FALSE(watch->watching());
}

// A real inotify watch: nothing is pending right after arming, one write signals exactly once, and
// arming a missing folder fails.
TEST(InotifyFolderNotifierTest, SignalsNewNamesOnce) {
    test::TestEnvironment env;
    const QString folder = env.path(QStringLiteral("watched"));
    QDir().mkpath(folder);
    InotifyFolderNotifier notifier;
    ASSERT_TRUE(notifier.arm(folder));
    EXPECT_FALSE(notifier.signalled());
    env.writeFile(QStringLiteral("watched/x.rdy"), "1");
    EXPECT_TRUE(notifier.signalled());
    EXPECT_FALSE(notifier.signalled());
    EXPECT_FALSE(notifier.arm(env.path(QStringLiteral("missing"))));
}

TEST(UtcConversionTest, EachTimeUsesTheZoneRulesOfItsOwnDate) {
    test::TestEnvironment env;
    env.setEnv("TZ", "Europe/Berlin");
    // tzset makes the C library reload the zone from the TZ value set just above.
    tzset();
    const auto at = [](int month) { return QDateTime(QDate(2026, month, 10), QTime(12, 0)); };
    // 10 January at 12:00 UTC becomes 13:00 in Berlin, and 10 July becomes 14:00, so each date
    // uses its own offset.
    EXPECT_EQ(UtcConversion::toLocal(at(1)).time(), QTime(13, 0));  // winter, UTC+1
    EXPECT_EQ(UtcConversion::toLocal(at(7)).time(), QTime(14, 0));  // summer, UTC+2
}

// The callback from databaseImport returns nullopt while the database is closed; once it is open,
// one row is stored, and under TZ=UTC its DateTime text is unchanged.
TEST(UploadDatabaseImportTest, ImportsIntoTheDatabaseAndFailsWhenItIsClosed) {
    test::TestEnvironment env;
    env.setEnv("TZ", "UTC");
    tzset();
    const QString path = env.path(QStringLiteral("db5.sqlite"));
    createTestDatabase(path);
    TestDatabase db;
    const auto import = UploadFolderWatch::databaseImport(db, nullptr);
    const QString text =
        QString::fromUtf8(exchangeHeader + exchangeLine("M1", "2026-03-01 08:00:00"));
    EXPECT_FALSE(import(text));
    db.open(path);
    const auto result = import(text);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->summary(), QStringLiteral("added 1, duplicates 0, rejected 0"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Log")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT DateTime FROM Log")).toString(),
              QStringLiteral("2026-03-01 08:00:00"));
}

// SRV-1 holds two lines with the same time, of which the second counts as a duplicate, plus a
// short line that is rejected. SRV-2 is not exchange text, so its data file stays while its marker
// goes.
TEST_F(UploadFolderWatchTest, EachFileLeavesItsSummaryAndNoiseIsKept) {
    env.setEnv("TZ", "UTC");
    tzset();
    const QString path = env.path(QStringLiteral("db5.sqlite"));
    createTestDatabase(path);
    TestDatabase db;
    db.open(path);
    put(QStringLiteral("SRV-1.csv"), exchangeHeader + exchangeLine("M1", "2026-03-01 08:00:00") +
                                         exchangeLine("M2", "2026-03-01 08:00:00") + "short\r\n");
    put(QStringLiteral("SRV-1.rdy"));
    put(QStringLiteral("SRV-2.csv"), "\x01\x02,\x03\r\n\x04\r\n");
    put(QStringLiteral("SRV-2.rdy"));
    UploadFolderWatch watch(folder, std::make_unique<ManualNotifier>(),
                            UploadFolderWatch::databaseImport(db, nullptr), 0);
    EXPECT_TRUE(watch.tick());
    EXPECT_EQ(watch.report(),
              (QStringList{QStringLiteral("SRV-1.csv: added 1, duplicates 1, rejected 1"),
                           QStringLiteral("SRV-2.csv: ") + builtinText(Str::NotAnExchangeText)}));
    EXPECT_EQ(files(), QStringList{QStringLiteral("SRV-2.csv")});
}
