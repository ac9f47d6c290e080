// `corvane test`: for laboratories that automate. Identifies the instrument,
// starts one test, prints its progress and then the result's code text as
// the remote-control window shows it, and logs the finished result into the
// test database once, as the window does. No instrument, a link lost for
// longer than the timeout or a test not finished within it: exit code 3,
// nothing logged.

#include "CliConnection.h"
#include "CliDatabase.h"
#include "Commands.h"

#include "comms/IdentificationCycle.h"
#include "exchange/RecordImporter.h"
#include "remote/RemoteControl.h"
#include "remote/RemoteFamilies.h"
#include "remote/RemoteFamily.h"

#include <QCommandLineParser>

#include <chrono>
#include <thread>

namespace corvane::cli {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds tickInterval{100};

// Ticks as the window's timer does until `done` holds or `end` has come.
template <class Done>
bool tickUntil(RemoteControl& control, Clock::time_point end, Done done) {
    while (Clock::now() < end) {
        control.tick();
        if (done())
            return true;
        std::this_thread::sleep_for(tickInterval);
    }
    return false;
}

} // namespace

int runTest(CommandContext& ctx, const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Run one test on the instrument on a port and print its result.\n\n"
        "Exit codes:\n"
        "  0  the test finished; its result was printed (and logged unless --no-log)\n"
        "  1  the database could not be opened, or the result could not be stored\n"
        "  2  wrong usage, or an instrument without remote control in this version\n"
        "  3  no instrument answered, the link was lost, or the test did not finish in time;\n"
        "     nothing was logged"));
    const ConnectionOptions connection;
    connection.addTo(parser);
    const QCommandLineOption reference(QStringLiteral("reference"),
                                       QStringLiteral("Test reference to give the test."),
                                       QStringLiteral("TEXT"));
    const QCommandLineOption noLog(QStringLiteral("no-log"),
                                   QStringLiteral("Do not add the result to the database."));
    const QCommandLineOption timeout(
        QStringLiteral("timeout"),
        QStringLiteral("Seconds the whole command may take, the test included (default 600)."),
        QStringLiteral("SECONDS"), QStringLiteral("600"));
    parser.addOptions({reference, noLog, timeout});
    if (const auto code = ctx.parse(parser, QStringLiteral("test"), args))
        return *code;

    bool ok = false;
    const double seconds = parser.value(timeout).toDouble(&ok);
    if (!ok || seconds < 0)
        return ctx.fail(QStringLiteral("test: --timeout needs a number of seconds"), ExitUsage);
    const auto end = Clock::now()
                     + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    TestDatabase db;
    if (!parser.isSet(noLog) && !openDatabase(ctx, db))
        return ExitFailure;

    int exitCode = ExitOk;
    const auto mb = connection.open(ctx, parser, QStringLiteral("test"), exitCode);
    if (!mb)
        return exitCode;
    IdentificationCycle cycle(*mb);
    const auto identity = cycle.run(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()));
    if (!identity)
        return ctx.fail(QStringLiteral("test: no instrument answered"), ExitNoInstrument);
    auto family = makeRemoteFamily(identity->modelCode, mb);
    if (!family)
        return ctx.fail(QStringLiteral("test: remote control of the %1 is not available in this version")
                            .arg(IdentificationCycle::familyName(identity->modelCode)),
                        ExitUsage);

    RecordImporter importer(db);
    RemoteControl control(std::move(family), importer);
    // A result the instrument still shows from before is not this test's.
    control.setLogging(false);
    if (!tickUntil(control, end, [&] { return control.display().connected; }))
        return ctx.fail(QStringLiteral("test: the link to the instrument was lost"), ExitNoInstrument);
    // What opening repaired or could not (the UTC offset), before the test.
    while (const auto message = control.takeMessage())
        ctx.err << *message << Qt::endl;
    const auto before = control.shownResult();
    control.setLogging(!parser.isSet(noLog));
    if (parser.isSet(reference)) {
        // A KVT3 keeps only the last action asked for between two ticks:
        // the reference goes first, on a tick of its own.
        control.setTestReference(parser.value(reference));
        control.request(RemoteAction::Apply);
        if (!tickUntil(control, end, [&] { return control.pendingActions() == 0; }))
            return ctx.fail(QStringLiteral("test: the link to the instrument was lost"), ExitNoInstrument);
    }
    control.request(RemoteAction::Start);

    QString lastLine;
    const bool finished = tickUntil(control, end, [&] {
        const auto& d = control.display();
        const QString line = d.connected ? QStringLiteral("%1 %2%").arg(d.status).arg(d.progress / 10)
                                         : d.status;
        if (line != lastLine) {
            ctx.out << line << Qt::endl;
            lastLine = line;
        }
        return control.pendingActions() == 0 && control.shownResult() && control.shownResult() != before;
    });
    if (!finished)
        return ctx.fail(QStringLiteral("test: no result within %1 seconds").arg(seconds), ExitNoInstrument);
    ctx.out << control.display().code << Qt::endl;
    if (!control.display().climate.isEmpty())
        ctx.out << control.display().climate << Qt::endl;
    // The only messages of a test are why its result could not be stored.
    bool unstored = false;
    while (const auto message = control.takeMessage()) {
        ctx.err << *message << Qt::endl;
        unstored = true;
    }
    return unstored ? ExitFailure : ExitOk;
}

} // namespace corvane::cli
