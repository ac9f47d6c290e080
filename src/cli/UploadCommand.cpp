// `corvane upload`: the legacy serial transfer of instruments without
// Modbus, as the "Data Transfer" window runs it: the status lines go to
// standard output, the received log into the test database.

#include "CliDatabase.h"
#include "Commands.h"

#include "exchange/ImportReporter.h"
#include "exchange/LegacyText.h"
#include "exchange/RecordImporter.h"
#include "settings/AppSettings.h"
#include "settings/CRegistry.h"
#include "testdb/DatabaseError.h"
#include "text/Str.h"
#include "transfer/LegacyTransfer.h"

#include <QCommandLineParser>

#include <csignal>
#include <thread>

namespace corvane::cli {

namespace {

std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int) { interrupted.store(true); }

class LineReporter : public ImportReporter {
public:
    explicit LineReporter(QTextStream& out) : out_(out) {}
    void report_line(const QString& text) override { out_ << text << Qt::endl; }

private:
    QTextStream& out_;
};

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
    LineReporter reporter(ctx.out);
    const QString codePage = CRegistry().read_text(SettingName::LegacyCodePage);

    // Ctrl+C is the window's "Cancel Transfer".
    interrupted.store(false);
    std::signal(SIGINT, onInterrupt);

    LegacyTransfer transfer;
    LegacyTransfer::Options options;
    options.device = parser.value(serial);
    options.eraseAfterTransfer = parser.isSet(erase);
    transfer.start(options);
    ctx.out << builtinText(Str::BeginningUpload) << Qt::endl;
    for (;;) {
        if (interrupted.load())
            transfer.cancel();
        while (auto line = transfer.takeMessage())
            ctx.out << *line << Qt::endl;
        if (transfer.importRequested()) {
            bool complete = false;
            try {
                const ImportResult r = importer.import_records(
                    LegacyText::decode(transfer.text(), codePage.isEmpty() ? LegacyText::defaultCodePage() : codePage),
                    &reporter, 0);
                complete = r.complete();
            } catch (const DatabaseError& e) {
                ctx.err << "upload: " << e.text() << Qt::endl;
            }
            transfer.importFinished(complete);
        }
        if (transfer.takeDone())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    while (auto line = transfer.takeMessage())
        ctx.out << *line << Qt::endl;
    std::signal(SIGINT, SIG_DFL);
    return transfer.failed() ? ExitFailure : ExitOk;
}

} // namespace corvane::cli
