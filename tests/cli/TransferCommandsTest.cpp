// `corvane download` and `corvane upload` run as a user would, against
// simulated instruments started by the test.

#include "CliRun.h"
#include "QtPrinters.h"
#include "SimulatorProcess.h"
#include "TestEnvironment.h"

#include "comms/Crmb.h"
#include "sim/LegacyUploadInstrument.h"
#include "sim/PageFaultModel.h"
#include "sim/Simulator.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/TestDatabase.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

namespace corvane {
namespace {

using namespace std::chrono_literals;

using test::CommandRun;

class TransferCommands : public ::testing::Test {
protected:
    TransferCommands() : dbPath(env.path(QStringLiteral("db5.sqlite"))) { createTestDatabase(dbPath); }

    void startProcess(QProcess& p, const QStringList& args) {
        p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        p.start(QStringLiteral(CORVANE_CLI), QStringList{QStringLiteral("--database"), dbPath} + args);
        ASSERT_TRUE(p.waitForStarted());
    }

    CommandRun finish(QProcess& p) {
        EXPECT_TRUE(p.waitForFinished(60'000)) << "corvane did not finish";
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    CommandRun corvane(const QStringList& args) {
        QProcess p;
        startProcess(p, args);
        return finish(p);
    }

    int rows() {
        TestDatabase db;
        db.open(dbPath);
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt();
    }

    static std::unique_ptr<sim::FamilyModel> family(const char* name, int records) {
        sim::FamilyOptions options;
        options.records = records;
        return sim::FamilyModel::create(name, options);
    }

    static std::unique_ptr<sim::Simulator> simulator(std::unique_ptr<sim::FamilyModel> model, bool rtu) {
        sim::SimulatorConfig config;
        config.rtu = rtu;
        auto s = std::make_unique<sim::Simulator>(std::move(model), config);
        s->start();
        return s;
    }

    static std::unique_ptr<sim::Simulator> simulator(const char* name, int records, bool rtu) {
        return simulator(family(name, records), rtu);
    }

    static QString tcp(const sim::Simulator& s) { return QStringLiteral("127.0.0.1:%1").arg(s.port()); }

    test::TestEnvironment env;
    QString dbPath;
};

TEST_F(TransferCommands, DownloadsEveryFamily) {
    for (const char* family : {"kvt3", "hwu", "kvt2"}) {
        // A database of its own: the simulators' logs are hourly up to the
        // second they start, so two started within a second log the same
        // times, which a shared database would take for duplicates.
        dbPath = env.path(QString::fromLatin1(family) + QStringLiteral(".sqlite"));
        createTestDatabase(dbPath);
        auto s = simulator(family, 15, true);
        const CommandRun first = corvane({QStringLiteral("download"), QStringLiteral("--tcp"), tcp(*s),
                                          QStringLiteral("--rtu")});
        EXPECT_EQ(first.exitCode, 0) << family << first.err.toStdString();
        EXPECT_EQ(first.out, QStringLiteral("15 Test Records were downloaded.\n")) << family;
        EXPECT_TRUE(first.err.contains(QStringLiteral("Downloaded"))) << family;
        EXPECT_EQ(rows(), 15) << family;
    }
}

TEST_F(TransferCommands, LinkThatDoesNotComeBackExitsThreeAndARerunCompletes) {
    // Modbus TCP pauses after every request, so the download takes long
    // enough to lose the instrument in the middle of it.
    auto s = simulator("kvt3", 40, false);
    QProcess p;
    startProcess(p, {QStringLiteral("download"), QStringLiteral("--tcp"), tcp(*s),
                     QStringLiteral("--timeout"), QStringLiteral("1")});
    QByteArray progress;
    while (!progress.contains("Downloaded 12") && p.state() == QProcess::Running) {
        p.waitForReadyRead(100);
        progress += p.readAllStandardError();
    }
    s->stop();
    const CommandRun lost = finish(p);
    EXPECT_EQ(lost.exitCode, 3) << lost.err.toStdString();
    EXPECT_TRUE(lost.err.contains(QStringLiteral("did not come back within 1 s"))) << lost.err.toStdString();
    EXPECT_EQ(rows(), 0);

    s->start(); // the same instrument, back on a new port
    const CommandRun again = corvane({QStringLiteral("download"), QStringLiteral("--tcp"), tcp(*s)});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, QStringLiteral("40 Test Records were downloaded.\n"));
    EXPECT_EQ(rows(), 40);
}

TEST_F(TransferCommands, NoInstrumentExitsThree) {
    auto s = simulator("kvt3", 1, false);
    const QString address = tcp(*s);
    s->stop();
    const CommandRun r = corvane({QStringLiteral("download"), QStringLiteral("--tcp"), address,
                                  QStringLiteral("--timeout"), QStringLiteral("1")});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains(QStringLiteral("no instrument answered")));
}

// A download that could not read the whole log stores what it read, keeps
// the warning in sight, says why, and ends with exit code 1; the
// instrument's last download time stays, so --new brings the rest.
TEST_F(TransferCommands, IncompleteDownloadExitsOneAndDownloadNewBringsTheRest) {
    auto s = simulator(std::make_unique<sim::PageFaultModel>(family("kvt3", 20), 1, 100), true);
    const QStringList args{QStringLiteral("download"), QStringLiteral("--tcp"), tcp(*s),
                           QStringLiteral("--rtu")};
    const CommandRun cut = corvane(args);
    EXPECT_EQ(cut.exitCode, 1) << cut.err.toStdString();
    EXPECT_EQ(cut.out, QStringLiteral("12 Test Records were downloaded.\nThe log could not be read whole.\n"
                                      "The instrument's last download time was kept, so \"Download New\" "
                                      "offers these tests again.\n"));
    EXPECT_TRUE(cut.err.contains(QStringLiteral("Warning: Incompatible log format - Adding 12 Records")))
        << cut.err.toStdString();
    EXPECT_EQ(rows(), 12);

    const CommandRun rest = corvane(args + QStringList{QStringLiteral("--new")});
    EXPECT_EQ(rest.exitCode, 0) << rest.err.toStdString();
    EXPECT_EQ(rest.out, QStringLiteral("20 Test Records were downloaded.\n"));
    EXPECT_EQ(rows(), 20);

    const CommandRun help = corvane({QStringLiteral("download"), QStringLiteral("--help")});
    EXPECT_TRUE(help.out.contains(QStringLiteral("Exit codes:"))) << help.out.toStdString();
}

// An instrument that refuses the download's command answered: the command
// says that it refused, at once rather than after waiting out --timeout for
// a link that was never lost, and ends with the exit code --help gives.
TEST_F(TransferCommands, RefusedCommandExitsFiveSayingTheInstrumentRefused) {
    test::SimulatorProcess sim({"--family", "kvt3", "--tcp", "127.0.0.1:0", "--rtu", "--records", "5",
                                "--refuse-writes-every", "1"});
    const CommandRun r = corvane({QStringLiteral("download"), QStringLiteral("--tcp"), sim.address(),
                                  QStringLiteral("--rtu")});
    EXPECT_EQ(r.exitCode, 5) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("The instrument refused a command of the download: it answered, but did "
                                    "not take it. Try again when it is idle.\n"
                                    "The instrument's last download time was kept, so \"Download New\" "
                                    "offers these tests again.\n"));
    EXPECT_FALSE(r.err.contains(QStringLiteral("lost"))) << r.err.toStdString();
    EXPECT_EQ(rows(), 0);

    const CommandRun help = corvane({QStringLiteral("download"), QStringLiteral("--help")});
    EXPECT_TRUE(help.out.contains(QStringLiteral("  5  the instrument answered but refused a write")))
        << help.out.toStdString();
}

TEST_F(TransferCommands, DownloadFromAUnitWithoutALogIsRefused) {
    auto s = simulator("yfe", 5, true);
    const CommandRun r = corvane({QStringLiteral("download"), QStringLiteral("--tcp"), tcp(*s),
                                  QStringLiteral("--rtu")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("This instrument keeps no log that could be downloaded.")))
        << r.err.toStdString();
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(rows(), 0);
}

TEST_F(TransferCommands, UploadThatKeepsTheLogSaysWhy) {
    QByteArray text =
        "\"Machine\",\"TestNumber\",\"Type\",\"DateTime\",\"TestRef\",\"ISO_Code\"\n"
        "2001,1,1,\"2024-5-1 10:00:00\",\"TANK 1\",\"18/16/13\"\n";
    text += '\0'; // a zero byte inside the block: it did not arrive whole
    text += "2001,2,1,\"2024-5-2 10:00:00\",\"TANK 2\",\"17/15/12\"\n";
    sim::LegacyUploadInstrument instrument(text, env.path(QStringLiteral("upload")).toStdString(), {});
    instrument.start();
    const CommandRun r = corvane({QStringLiteral("upload"), QStringLiteral("--serial"),
                                  QString::fromStdString(instrument.link()), QStringLiteral("--erase")});
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("The log was not erased: the data did not arrive whole.\n"
                                              "Corvane II data log retained\n")))
        << r.out.toStdString();
    EXPECT_EQ(instrument.answer(), 'N');
    EXPECT_FALSE(instrument.erased());
}

// The fault run: `corvane simulate` drops the link after a number of
// requests of each connection (so at a different page each time), spoils
// replies, hangs up as soon as it accepts a connection, refuses writes, or
// falls silent. Every download and identification ends within its
// --timeout and a stated margin, and every test a download stored is
// stored exactly once.
TEST_F(TransferCommands, FaultRunEndsInTimeAndStoresEachTestOnce) {
    using std::chrono::seconds;
    constexpr int timeout = 5;
    // What a command may take beyond --timeout: starting the process and
    // opening the database, identifying a healthy link before the fault
    // strikes, and the step under way when the link is given up.
    constexpr seconds margin{4};
    constexpr seconds bound = seconds(timeout) + margin;
    constexpr int records = 30;
    enum class Stored { All, None, AllOrNone };
    struct Case {
        const char* family;
        QStringList faults; // the simulator's fault switches
        int identifyExit;
        int downloadExit;
        Stored stored;
        // Whether the instrument took its new last download time, seen by a
        // second download that takes only the newest test again.
        bool lastDownloadMoved = false;
    };
    const auto n = [](int v) { return QString::number(v); };

    std::mt19937 random(20261215);
    std::vector<Case> cases;
    for (int round = 0; round < 4; ++round) {
        for (const char* family : {"kvt3", "hwu"})
            cases.push_back({family, {"--drop-after", n(4 + static_cast<int>(random() % 40))}, 0, 0, Stored::All});
    }
    // Replies spoiled on the way (the check does not match): each is asked
    // for again.
    for (const char* family : {"kvt3", "hwu"})
        cases.push_back({family, {"--bad-crc-every", n(3 + static_cast<int>(random() % 7))}, 0, 0, Stored::All});
    // Hang-ups: every connection, so nothing ever answers; and every other
    // one, met when the master reconnects after a dropped link.
    cases.push_back({"kvt3", {"--hang-up-every", "1"}, 3, 3, Stored::None});
    for (const char* family : {"kvt3", "hwu"})
        cases.push_back({family, {"--hang-up-every", "2", "--drop-after", n(4 + static_cast<int>(random() % 40))},
                         0, 0, Stored::All});
    // Refused writes: a write refused now and then is sent again and taken,
    // the last download time too; one refused every time ends the download
    // with its own exit code before anything is read.
    for (const char* family : {"kvt3", "hwu"})
        cases.push_back({family, {"--refuse-writes-every", n(2 + static_cast<int>(random() % 3))}, 0, 0,
                         Stored::All, true});
    cases.push_back({"kvt3", {"--refuse-writes-every", "1"}, 0, 5, Stored::None});
    // Silence in the middle of reading the log and while last_download is
    // written, and then for the identification: the commands give up, and
    // what was stored is whole and there once.
    for (const int silentAfter : {6, 12})
        cases.push_back({"kvt3", {"--silent-after", n(silentAfter)}, 3, 3, Stored::AllOrNone});

    const auto run = [this, bound](const QStringList& args, QString* out = nullptr) {
        QProcess p;
        startProcess(p, args);
        const bool ended = p.waitForFinished(static_cast<int>(std::chrono::milliseconds(bound).count()));
        if (!ended) {
            p.kill();
            p.waitForFinished(5000);
        }
        EXPECT_TRUE(ended) << "corvane " << args.first().toStdString() << " did not end within "
                           << bound.count() << " s";
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return ended ? p.exitCode() : -1;
    };
    const auto storedOnce = [this] {
        TestDatabase db;
        db.open(dbPath);
        const int stored = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Log")).toInt();
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT TestNumber) FROM Log")).toInt(), stored);
        return stored;
    };

    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << c.family << " " << c.faults.join(u' ').toStdString());
        dbPath = env.path(QStringLiteral("fault-%1.sqlite").arg(i));
        createTestDatabase(dbPath);
        test::SimulatorProcess sim(QStringList{"--family", c.family, "--tcp", "127.0.0.1:0", "--rtu",
                                               "--records", n(records)}
                                   + c.faults);
        const QStringList link{"--tcp", sim.address(), "--rtu", "--timeout", n(timeout)};
        // Silence strikes the download first, then lasts for the identification.
        const bool downloadFirst = c.stored == Stored::AllOrNone;
        if (!downloadFirst) {
            EXPECT_EQ(run(QStringList{"identify"} + link), c.identifyExit);
        }
        EXPECT_EQ(run(QStringList{"download"} + link), c.downloadExit);
        if (downloadFirst) {
            EXPECT_EQ(run(QStringList{"identify"} + link), c.identifyExit);
        }
        const int stored = storedOnce();
        switch (c.stored) {
        case Stored::All: EXPECT_EQ(stored, records); break;
        case Stored::None: EXPECT_EQ(stored, 0); break;
        case Stored::AllOrNone: EXPECT_TRUE(stored == 0 || stored == records) << stored; break;
        }
        if (c.lastDownloadMoved) {
            QString out;
            EXPECT_EQ(run(QStringList{"download", "--new"} + link, &out), 0);
            EXPECT_EQ(out, QStringLiteral("1 Test Records were downloaded.\n"));
            EXPECT_EQ(storedOnce(), records);
        }
    }
}

TEST_F(TransferCommands, UploadImportsAndErases) {
    const QByteArray text =
        "\"Machine\",\"TestNumber\",\"Type\",\"DateTime\",\"TestRef\",\"ISO_Code\"\n"
        "2001,1,1,\"2024-5-1 10:00:00\",\"TANK 1\",\"18/16/13\"\n"
        "2001,2,1,\"2024-5-2 10:00:00\",\"TANK 2\",\"17/15/12\"\n";
    sim::LegacyUploadInstrument instrument(text, env.path(QStringLiteral("upload")).toStdString(), {});
    instrument.start();
    const CommandRun r = corvane({QStringLiteral("upload"), QStringLiteral("--serial"),
                                  QString::fromStdString(instrument.link()), QStringLiteral("--erase")});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("Remote data log erased OK\n"))) << r.out.toStdString();
    EXPECT_EQ(instrument.answer(), 'Y');
    EXPECT_EQ(rows(), 2);
}

// The same upload against `corvane simulate`, as a person would try it.
TEST_F(TransferCommands, UploadFromTheSimulatorKeepingTheLog) {
    const QString link = env.path(QStringLiteral("legacy-tty"));
    test::SimulatorProcess instrument({"--family", "kvt2", "--pty", link, "--legacy-upload",
                                       "--records", "4", "--seed", "9"});
    ASSERT_TRUE(instrument.firstLine().contains(link)) << instrument.firstLine().toStdString();
    const CommandRun r = corvane({QStringLiteral("upload"), QStringLiteral("--serial"), link});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("Corvane II data log retained\n"))) << r.out.toStdString();
    EXPECT_EQ(rows(), 4);
    TestDatabase db;
    db.open(dbPath);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT ISO_Code) > 1 FROM Log WHERE TotalCount4 > 0")).toInt(), 1);
}

} // namespace
} // namespace corvane
