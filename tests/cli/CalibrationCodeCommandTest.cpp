// `corvane settings set-calibration-code` run as a laboratory's
// administrator would: the code asked for twice, from a pipe and from a
// terminal that must not show it, refused when empty or when the entries
// differ, and removed with --clear. Only a salted hash reaches the settings.

#include "CliRun.h"
#include "QtPrinters.h"
#include "TestEnvironment.h"
#include "settings/AppPaths.h"
#include "settings/CRegistry.h"
#include "settings/CalibrationCode.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using namespace corvane;

namespace {

// Arguments of the command under test; later tests append --clear or a stray code to them.
const QStringList setCode{QStringLiteral("settings"), QStringLiteral("set-calibration-code")};

// Reads the code back from the local-machine registry root. An empty optional means no code is
// stored, which is what the tests expect after a refused, interrupted or cleared run.
std::optional<CalibrationCode> storedCode() {
    return CalibrationCode::stored(CRegistry(CRegistry::Root::LocalMachine));
}

// Returns the whole file, or an empty array when it cannot be opened, so a missing file makes a
// later contains() check fail instead of stopping the test.
QByteArray fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A terminal as a person's shell has it: canonical input with echo on.
class Terminal {
public:
    // grantpt and unlockpt must both succeed before the slave path from ptsname can be opened.
    // O_NOCTTY keeps the terminal from becoming the test process's controlling terminal. O_CLOEXEC
    // keeps the descriptors out of the child, which opens the slave by path instead. A failure
    // throws, so the test errors out instead of running without a terminal.
    Terminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        path_ = QString::fromLocal8Bit(::ptsname(master_));
        // Held open so that the line stays up when the command ends.
        slave_ = ::open(path_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0)
            throw std::runtime_error("cannot open the terminal");
    }
    ~Terminal() {
        ::close(slave_);
        ::close(master_);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    const QString& path() const { return path_; }
    // Queries the line discipline through the slave end. A failed tcgetattr counts as no echo, so
    // an echo check can only pass on a terminal that was read successfully.
    bool echoes() const {
        termios t{};
        return ::tcgetattr(slave_, &t) == 0 && (t.c_lflag & ECHO) != 0;
    }
    // Bytes written to the master reach the command as keys typed on the terminal. A short write
    // fails the assertion.
    void type(const QByteArray& keys) const {
        ASSERT_EQ(::write(master_, keys.constData(), static_cast<size_t>(keys.size())), keys.size());
    }
    // What the terminal shows: everything that came within `quiet` of the last byte.
    QByteArray shown(int quietMs = 200) {
        pollfd p{master_, POLLIN, 0};
        char buffer[256];
        while (::poll(&p, 1, quietMs) > 0) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            screen_.append(buffer, n);
        }
        return screen_;
    }

private:
    // The end the test writes keys to and reads the screen from.
    int master_ = -1;
    // The terminal end the command reads; keeping it open here lets the master still be read after
    // the command exits.
    int slave_ = -1;
    QString path_;
    // Everything shown() has read so far.
    QByteArray screen_;
};

// Polls the child's standard error in 200 ms steps until text appears or 30 seconds pass. seen
// belongs to the caller and keeps growing, so a later call also finds text from earlier prompts.
// Waiting for each prompt before typing keeps keys from arriving before the command has turned
// echo off.
bool waitForError(QProcess& p, const QByteArray& text, QByteArray& seen) {
    QElapsedTimer clock;
    clock.start();
    while (!seen.contains(text) && clock.elapsed() < 30'000) {
        p.waitForReadyRead(200);
        seen += p.readAllStandardError();
    }
    return seen.contains(text);
}

} // namespace

// Checks four things: the code never appears in either output stream, the stored hash accepts
// exactly the typed string (one character shorter fails), the overlay file holds the
// pbkdf2-sha256$ form, and that file holds no plain text.
TEST(CalibrationCodeCommand, TheCodeGivenTwiceIsStoredAsAHashThatKnowsIt) {
    test::TestEnvironment env;
    const auto run = test::runCorvane(setCode, "Sesame-42!\nSesame-42!\n");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("code is set"))) << run.out.toStdString();
    EXPECT_FALSE((run.out + run.err).contains(QStringLiteral("Sesame")));
    const auto code = storedCode();
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->matches(QStringLiteral("Sesame-42!")));
    EXPECT_FALSE(code->matches(QStringLiteral("Sesame-42")));
    const QByteArray written = fileText(AppPaths::machineOverlayFile());
    EXPECT_TRUE(written.contains("pbkdf2-sha256$")) << written.constData();
    EXPECT_FALSE(written.contains("Sesame")) << written.constData();
}

// Each case gets a fresh environment with a known code already set. After the failed run, that
// code still matches, which proves nothing was written. Each failure must exit 1 and give its
// reason and "nothing was changed".
TEST(CalibrationCodeCommand, EmptyDifferingOrMissingEntriesChangeNothing) {
    struct Case {
        const char* name;
        QByteArray input;
        const char* says;
    };
    // "not repeated" ends the input after one line. "no input" closes standard input at once,
    // because runCorvane writes nothing for an empty array.
    const Case cases[] = {
        {"entries differ", "Sesame-43!\nSesame-44!\n", "differ"},
        {"empty", "\n\n", "empty"},
        {"empty and a code", "\nSesame-43!\n", "empty"},
        {"not repeated", "Sesame-43!\n", "not repeated"},
        {"no input", "", "no code"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestEnvironment env;
        ASSERT_EQ(test::runCorvane(setCode, "Sesame-42!\nSesame-42!\n").exitCode, 0);
        const auto run = test::runCorvane(setCode, c.input);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QLatin1StringView(c.says))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("nothing was changed"))) << run.err.toStdString();
        const auto code = storedCode();
        ASSERT_TRUE(code);
        EXPECT_TRUE(code->matches(QStringLiteral("Sesame-42!")));
    }
}

TEST(CalibrationCodeCommand, ATerminalDoesNotShowTheCodeAndKeepsItsEcho) {
    test::TestEnvironment env;
    Terminal terminal;
    // A fresh terminal must echo; otherwise the check after the run could not tell restored echo
    // from echo that was never changed.
    ASSERT_TRUE(terminal.echoes());
    QProcess p;
    // Standard input is the terminal's path, so the command reads from a terminal rather than a
    // pipe and must handle echo itself.
    p.setStandardInputFile(terminal.path());
    p.start(QStringLiteral(CORVANE_CLI), setCode);
    QByteArray prompts;
    ASSERT_TRUE(waitForError(p, "New calibration access code: ", prompts)) << prompts.constData();
    terminal.type("Typed-Code-7\n");
    ASSERT_TRUE(waitForError(p, "Repeat the new code: ", prompts)) << prompts.constData();
    terminal.type("Typed-Code-7\n");
    ASSERT_TRUE(p.waitForFinished(30'000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    // Read only after the command has ended; the kept-open slave means the master still holds
    // whatever was shown.
    const QByteArray screen = terminal.shown();
    EXPECT_FALSE(screen.contains("Typed")) << screen.constData();
    // The line ends are still shown, so that each prompt starts a line.
    EXPECT_TRUE(screen.contains('\n')) << screen.toHex().constData();
    EXPECT_TRUE(terminal.echoes());
    const auto code = storedCode();
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->matches(QStringLiteral("Typed-Code-7")));
}

// Ctrl+C or a termination while the code is being typed still gives the
// terminal its echo back; nothing is stored.
TEST(CalibrationCodeCommand, ASignalWhileTypingGivesTheTerminalItsEchoBack) {
    // Echo must be off once the first prompt appears. Part of a line is then typed and the signal
    // sent. CrashExit means the process still ends by the signal rather than by a normal exit.
    // Even so, echo must be back on and no code stored.
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        test::TestEnvironment env;
        Terminal terminal;
        QProcess p;
        p.setStandardInputFile(terminal.path());
        p.start(QStringLiteral(CORVANE_CLI), setCode);
        QByteArray prompts;
        ASSERT_TRUE(waitForError(p, "New calibration access code: ", prompts)) << prompts.constData();
        EXPECT_FALSE(terminal.echoes());
        terminal.type("Half-typ");
        ASSERT_EQ(::kill(static_cast<pid_t>(p.processId()), signal), 0);
        ASSERT_TRUE(p.waitForFinished(30'000));
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(terminal.echoes());
        EXPECT_FALSE(storedCode());
    }
}

// First, --clear on a code set through the command succeeds and leaves none stored. Then a code is
// placed in the system file written under etc-xdg. --clear must refuse it with exit 1 and name
// that file, and the code is still found afterwards.
TEST(CalibrationCodeCommand, ClearRemovesTheCodeButNotTheAdministratorsOne) {
    test::TestEnvironment env;
    ASSERT_EQ(test::runCorvane(setCode, "Sesame-42!\nSesame-42!\n").exitCode, 0);
    const auto cleared = test::runCorvane(setCode + QStringList{QStringLiteral("--clear")});
    EXPECT_EQ(cleared.exitCode, 0) << cleared.err.toStdString();
    EXPECT_FALSE(storedCode());

    // A hash made in the test, in the text form the settings file holds.
    const QString site = CalibrationCode::derive(QStringLiteral("site"), 1000).toText();
    env.writeFile(QStringLiteral("etc-xdg/Haldrin/Corvane-View.ini"),
                  "[General]\nCalibrationAccessCode=" + site.toUtf8() + '\n');
    const auto kept = test::runCorvane(setCode + QStringList{QStringLiteral("--clear")});
    EXPECT_EQ(kept.exitCode, 1);
    EXPECT_TRUE(kept.err.contains(AppPaths::machineSystemFile())) << kept.err.toStdString();
    ASSERT_TRUE(storedCode());
}

// A code given as a positional argument is a usage error with exit 2, and nothing is stored.
TEST(CalibrationCodeCommand, TheCodeIsNeverTakenFromTheCommandLine) {
    test::TestEnvironment env;
    const auto run = test::runCorvane(setCode + QStringList{QStringLiteral("Sesame-42!")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_FALSE(storedCode());
}
