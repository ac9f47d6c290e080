// `corvane upload`: the legacy serial transfer of instruments without
// Modbus, as the "Data Transfer" window runs it: the status lines go to
// standard output, the received log into the test database.

#include "CliDatabase.h"
#include "Commands.h"

#include "exchange/RecordImporter.h"
#include "text/Str.h"
#include "transfer/LegacyUpload.h"

#include <QCommandLineParser>

#include <csignal>
#include <thread>

namespace corvane::cli {

namespace {

// Set by the signal handler and read by the poll loop; it is cleared before each transfer so an
// earlier Ctrl+C does not cancel a new one.
std::atomic<bool> interrupted{false};

// Only stores the flag; the loop turns it into a cancel on its next pass, so the transfer ends
// through its usual path, status lines included.
extern "C" void onInterrupt(int) { interrupted.store(true); }

} // namespace

int runUpload(CommandContext& ctx, const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Receive the log of an instrument without Modbus over a serial line."));
    const QCommandLineOption serial(QStringLiteral("serial"), QStringLiteral("Serial device to open."),
                                    QStringLiteral("DEVICE"));
    const QCommandLineOption erase(QStringLiteral("erase"),
                                   QStringLiteral("Ask the instrument to erase its log afterwards."));
    parser.addOptions({serial, erase});
    if (const auto code = ctx.parse(parser, QStringLiteral("upload"), args))
        return *code;
    if (!parser.isSet(serial))
        return ctx.fail(QStringLiteral("upload: give --serial DEVICE"), ExitUsage);

    TestDatabase db;
    if (!openDatabase(ctx, db))
        return ExitFailure;
    RecordImporter importer(db);
    LegacyUpload upload(importer);

    // Ctrl+C is the window's "Cancel Transfer".
    interrupted.store(false);
    // Installed only for the transfer; the default action is restored once the loop ends, so
    // Ctrl+C after that stops the program as usual.
    std::signal(SIGINT, onInterrupt);

    LegacyTransfer::Options options;
    options.device = parser.value(serial);
    options.eraseAfterTransfer = parser.isSet(erase);
    upload.start(options);
    ctx.out << builtinText(Str::BeginningUpload) << Qt::endl;
    // Each pass polls once, prints that step's status lines and any import error, and leaves only
    // when the step says the transfer has ended, cancelled or not.
    for (;;) {
        if (interrupted.load())
            upload.cancel();
        const LegacyUpload::Step step = upload.poll();
        for (const QString& line : step.lines)
            ctx.out << line << Qt::endl;
        if (step.importError)
            ctx.err << "upload: " << *step.importError << Qt::endl;
        if (step.ended)
            break;
        // 100 ms between polls.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::signal(SIGINT, SIG_DFL);
    // An import error printed above does not by itself change the exit code; only upload.failed()
    // decides it.
    return upload.failed() ? ExitFailure : ExitOk;
}

} // namespace corvane::cli
