/*
 * Imports kv2 text into a database made in SetUp and exports it back. The tests check the "added,
 * duplicates, rejected" line, per-line messages on standard error, and exit codes: 0, 1, 2, and 4
 * when a line was not stored. They also cover --where selection, UTC conversion, numbers under a
 * German locale, write errors on devices and pipes, and a round trip of the Windows program's
 * export format. This file's own runCorvane writes no input and waits 30 seconds. run() adds
 * --database with the fixture's file.
 */
#include "QtPrinters.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <clocale>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <string>

namespace {

struct CommandRun {
    int exitCode;
    QString out;
    QString err;
};

// Nothing is written to the child; the wait is 30 seconds.
CommandRun runCorvane(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(CORVANE_CLI), args);
    EXPECT_TRUE(p.waitForFinished(30'000)) << "corvane did not finish";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// The exit status of an import that could not store every line.
constexpr int importIncomplete = 4;

class ImportExportCommand : public ::testing::Test {
protected:
    corvane::test::TestEnvironment env;
    // Must stay declared after env, whose path() it calls during initialisation.
    QString db = env.path(QStringLiteral("db5.sqlite"));

    void SetUp() override { ASSERT_EQ(runCorvane({"db", "init", db}).exitCode, 0); }
    CommandRun run(QStringList args) {
        args.prepend(db);
        args.prepend(QStringLiteral("--database"));
        return runCorvane(args);
    }
};

TEST_F(ImportExportCommand, ImportReportsAndSummarises) {
    const QString file = env.writeFile(
        QStringLiteral("a.kv2"),
        "Machine,TestNumber,DateTime,TestRef\n"
        "Pump,1,2021-03-04 05:06:07,a\n"
        "Pump,2,31/2/21 10:00,b\n"
        "Pump,3,2021-03-04 05:06:07,c\n"
        "short,line\n"
        "Tank,4,2021-03-04 05:06:09,\"" + QByteArray(256, 'x') + "\"\n");
    CommandRun r = run({"import", file});
    EXPECT_EQ(r.exitCode, importIncomplete) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("added 2, duplicates 1, rejected 2\n"));
    EXPECT_TRUE(r.err.contains(QStringLiteral(
        "Pump:31/2/21 10:00:Warning: Record has invalid timestamp. Using current time instead.")));
    EXPECT_TRUE(r.err.contains(QStringLiteral("Error(s) - record skipped")));

    const QString utc = env.writeFile(QStringLiteral("u.kv2"), "Machine,DateTime\nUp,2021-03-04 05:06:07\n");
    // With an offset of -60, 05:06:07 is stored so that export shows 06:06:07.
    r = run({"import", utc, "--utc-offset-minutes", "-60"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, QStringLiteral("added 1, duplicates 0, rejected 0\n"));
    r = run({"export", "--where", "Machine=Up"});
    EXPECT_TRUE(r.out.contains(QStringLiteral("\"2021-03-04 06:06:07\""))) << r.out.toStdString();
}

TEST_F(ImportExportCommand, ExportSelectsAndWritesFiles) {
    const QString file = env.writeFile(QStringLiteral("a.kv2"),
                                       "Machine,TestNumber,DateTime\n"
                                       "Pump,9,2021-03-01 00:00:00\n"
                                       "Pump,10,2021-03-02 00:00:00\n"
                                       "Tank,100,2021-03-03 00:00:00\n");
    ASSERT_EQ(run({"import", file}).exitCode, 0);
    // Only Pump 10 meets both conditions, so the output is the header plus one line. Each line
    // starts with the empty key column, and texts keep a blank inside each quote.
    CommandRun r = run({"export", "--where", "TestNumber>=10", "--where", "Machine=Pump"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral(",\"Machine\",\"TestNumber\"")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral(",\" Pump \",10,")));

    const QString out = env.path(QStringLiteral("out.kv2"));
    // With -o, nothing goes to standard output. The file holds the header and the single test
    // numbered 9 or lower: two line ends.
    r = run({"export", "-o", out, "--where", "TestNumber<=9"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.isEmpty());
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count('\n'), 2);

    // An unknown field, a condition with no operator, or a quote in a field name is a usage error
    // with exit 2 and no output.
    for (const char* bad : {"Nope=1", "Machine", "ID\"=1"}) {
        r = run({"export", "--where", bad});
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Importing the export into a second database gives the same tests.
    const QString second = env.path(QStringLiteral("second.sqlite"));
    ASSERT_EQ(runCorvane({"db", "init", second}).exitCode, 0);
    ASSERT_EQ(run({"export", "-o", out}).exitCode, 0);
    r = runCorvane({"--database", second, "import", out});
    EXPECT_EQ(r.out, QStringLiteral("added 3, duplicates 0, rejected 0\n"));
    // Exporting from both databases must give identical text.
    EXPECT_EQ(runCorvane({"--database", second, "export"}).out, run({"export"}).out);
}

TEST_F(ImportExportCommand, UsageErrors) {
    // Usage errors exit 2: no file, --utc together with an offset, or an offset that is not a
    // number. A missing file exits 1 and is named in the error.
    EXPECT_EQ(run({"import"}).exitCode, 2);
    EXPECT_EQ(run({"import", "x", "--utc", "--utc-offset-minutes", "5"}).exitCode, 2);
    EXPECT_EQ(run({"import", "x", "--utc-offset-minutes", "soon"}).exitCode, 2);
    const CommandRun r = run({"import", env.path(QStringLiteral("missing.kv2"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("missing.kv2")));
}

TEST_F(ImportExportCommand, GermanDesktopKeepsNumbersInTheCLocale) {
    // Probes, in this process, whether the locale exists, then restores the saved one before
    // anything else runs. The child gets the German locale through its environment.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const bool installed = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    std::setlocale(LC_ALL, saved.c_str());
    if (!installed)
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    env.setEnv("LC_ALL", "de_DE.UTF-8");
    env.setEnv("LANG", "de_DE.UTF-8");
    const QString file = env.writeFile(QStringLiteral("de.kv2"),
                                       "Machine,DateTime,TankVolume,RH\n"
                                       "Pumpe,2021-03-04 05:06:07,\"45,5\",12.25\n");
    // The quoted "45,5" must be read as 45.5 and 12.25 as itself. Export and --where then use a
    // decimal point.
    CommandRun r = run({"import", file});
    EXPECT_EQ(r.out, QStringLiteral("added 1, duplicates 0, rejected 0\n")) << r.err.toStdString();
    r = run({"export", "--where", "TankVolume>=45.4"});
    EXPECT_TRUE(r.out.contains(QStringLiteral(",45.500000,"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral(",12.250000"))) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("45,5")));
}

TEST_F(ImportExportCommand, ImportExitStatusTellsWhetherEveryLineWasStored) {
    const QByteArray header = "Machine,DateTime,TestNumber\n";
    const struct {
        const char* name;
        QByteArray text;
        int exitCode;
        const char* out;
        const char* err;
    } cases[] = {
        {"all", header + "A,2021-01-01 00:00:01,1\nB,2021-01-01 00:00:02,2\n", 0,
         "added 2, duplicates 0, rejected 0\n", ""},
        {"again", header + "A,2021-01-01 00:00:01,1\nC,2021-01-01 00:00:03,3\n", 0,
         "added 1, duplicates 1, rejected 0\n", ""},
        {"malformed", header + "D,2021-01-01 00:00:04,4\nshort,line\n", importIncomplete,
         "added 1, duplicates 0, rejected 1\n", ""},
        {"rejected", header + "E,2021-01-01 00:00:05,many\n", importIncomplete,
         "added 0, duplicates 0, rejected 1\n", "Error(s) - record skipped"},
        {"noise", QByteArray("\x01\x9f\x33,\xff\n\x07,\x08\n"), 1, "",
         "This is not an exchange file"},
    };
    // All cases share one database in this order. "again" repeats A, giving one duplicate. "noise"
    // is not an exchange file and exits 1 with nothing stored. That leaves A, B, C and D: a header
    // line plus 4.
    for (const auto& c : cases) {
        const QString file = env.writeFile(QString::fromLatin1(c.name) + QStringLiteral(".kv2"), c.text);
        const CommandRun r = run({"import", file});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ": " << r.err.toStdString();
        EXPECT_EQ(r.out, QString::fromLatin1(c.out)) << c.name;
        EXPECT_TRUE(r.err.contains(QLatin1StringView(c.err))) << c.name << ": " << r.err.toStdString();
    }
    EXPECT_EQ(run({"export"}).out.count(u'\n'), 1 + 4);
    const CommandRun help = run({"import", "--help"});
    EXPECT_TRUE(help.out.contains(QStringLiteral("4 when lines were rejected"))) << help.out.toStdString();
}

// With --utc, times are shown in Berlin's zone for each date. 10:00 in July becomes 12:00 (UTC+2)
// and 10:00 in January becomes 11:00 (UTC+1). 01:30 on 2021-03-28 falls after that morning's 01:00
// UTC switch, so it becomes 03:30.
TEST_F(ImportExportCommand, UtcTimesFollowTheZoneRulesOfTheirOwnDate) {
    env.setEnv("TZ", "Europe/Berlin");
    const QString file = env.writeFile(QStringLiteral("u.kv2"),
                                       "Machine,DateTime\n"
                                       "Summer,2021-07-01 10:00:00\n"
                                       "Winter,2021-01-15 10:00:00\n"
                                       "Switch,2021-03-28 01:30:00\n");
    const CommandRun r = run({"import", file, "--utc"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString out = run({"export"}).out;
    EXPECT_TRUE(out.contains(QStringLiteral("\"2021-07-01 12:00:00\""))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("\"2021-01-15 11:00:00\""))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("\"2021-03-28 03:30:00\""))) << out.toStdString();
}

TEST_F(ImportExportCommand, ExportWriteErrorsEndTheCommandWithTheSystemsReason) {
    ASSERT_EQ(run({"import", env.writeFile(QStringLiteral("a.kv2"), "Machine,DateTime\nPump,2021-03-04 05:06:07\n")})
                  .exitCode,
              0);
    // Standard output on a full device.
    QProcess p;
    // Every write to this device fails with "No space left on device", and the export must exit 1
    // with that reason.
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(QStringLiteral(CORVANE_CLI), {"--database", db, "export"});
    ASSERT_TRUE(p.waitForFinished(30'000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("No space left on device"))) << err.toStdString();

    // -o naming a device: written to, never replaced. A private copy of the
    // full device, so that a fault can never replace the system's own node.
    const QString device = env.path(QStringLiteral("full"));
    // mknod can be refused to unprivileged users; the device part is then skipped.
    if (::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 7)) == 0) {
        const CommandRun r = run({"export", "-o", device});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("No space left on device"))) << r.err.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(device).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device node was replaced";
    }

    // -o naming a pipe: the reader at its other end gets the export.
    const QString fifo = env.path(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess reader;
    // The reader is started first; opening the pipe for writing blocks until a reader has opened
    // it.
    reader.start(QStringLiteral("cat"), {fifo});
    ASSERT_TRUE(reader.waitForStarted(10'000));
    const CommandRun r = run({"export", "-o", fifo});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // cat ends only when the export closes its end of the pipe; a reader still running is killed
    // so it cannot outlive the test.
    const bool readerDone = reader.waitForFinished(10'000);
    if (!readerDone) {
        reader.kill();
        reader.waitForFinished(10'000);
    }
    EXPECT_TRUE(readerDone) << "nothing was written into the pipe";
    EXPECT_TRUE(QString::fromUtf8(reader.readAllStandardOutput()).startsWith(QStringLiteral(",\"Machine\"")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
}

// The second exported line carries empty texts, an empty TankVolume and false as 0. Both tests
// must import, and the export then gives the header plus two lines.
TEST_F(ImportExportCommand, AnExportOfTheWindowsProgramImportsUnchanged) {
    // As the Windows program exports: the key column first (so every line
    // starts with a comma), texts with a blank inside each quote, true as
    // -1, doubles with six decimals, windows-1252 bytes and CR LF line ends.
    const QByteArray windows =
        ",\"Machine\",\"TestNumber\",\"DateTime\",\"TestRef\",\"ISO_Code\",\"Customer\",\"TankVolume\","
        "\"AnalysisRequestedCounting\",\"Temperature\"\r\n"
        ",\" K\xfchler \xb5 \",12,\"2019-11-02 14:05:09\",\" 40 \xb0" "C \",\"18/16/13\",\" M\xfcller \","
        "2.500000,-1,40.250000\r\n"
        ",\" Pr\xfc" "fstand \",13,\"2019-11-02 14:06:00\",\"\",\"17/15/12\",\"\",,0,\r\n";
    const CommandRun r = run({"import", env.writeFile(QStringLiteral("windows.kv2"), windows)});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("added 2, duplicates 0, rejected 0\n"));

    const QStringList lines = run({"export"}).out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].contains(QStringLiteral(u",\" Kühler µ \",12,"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral(u",\"2019-11-02 14:05:09\",\" 40 °C \",\"18/16/13\",")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral(u",\" Müller \","))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",2.500000,"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(QStringLiteral(u",\" Prüfstand \",13,"))) << lines[2].toStdString();
}
