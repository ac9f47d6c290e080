// `corvane download`: connects to an instrument, downloads its log into the
// test database as the remote-control window's Download button does, and
// prints message 195. A link that stays lost longer than --timeout ends the
// command with exit code 3; running it again completes the download, the
// import skipping the tests already stored. A download that did not store
// every test of the log ends with exit code 1 and says why; the
// instrument's `last_download` then stays, so --new offers the tests again.
// An instrument that refuses a command of the download or its new
// `last_download` ends it with exit code 5: it answered, so the link is
// not to blame and waiting for it would not help.

#include "CliConnection.h"
#include "CliDatabase.h"
#include "Commands.h"

#include "comms/Crmb.h"
#include "comms/IdentificationCycle.h"
#include "exchange/ImportReporter.h"
#include "instruments/Kvt2mb.h"
#include "instruments/LogDownload.h"
#include "instruments/kvt3mb.h"
#include "instruments/wqnmb.h"
#include "testdb/DatabaseError.h"
#include "text/Str.h"

#include <QCommandLineParser>

#include <algorithm>
#include <chrono>
#include <thread>

namespace corvane::cli {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class ErrReporter : public ImportReporter {
public:
    explicit ErrReporter(QTextStream& err) : err_(err) {}
    void report_line(const QString& text) override { err_ << text << Qt::endl; }

private:
    QTextStream& err_;
};

// The instrument object of the family that answered, with its download.
struct Family {
    std::unique_ptr<Instrument> instrument;
    std::unique_ptr<LogDownload> download;
    int readDirection = Instrument::Read;
};

Family makeFamily(int model, const std::shared_ptr<Crmb>& mb, RecordImporter& importer,
                  ImportReporter& reporter) {
    Family f;
    if (model == kvt3::modelCode) {
        auto k = std::make_unique<kvt3mb>(mb);
        f.download = std::make_unique<LogDownload>(*k, importer, &reporter);
        f.instrument = std::move(k);
    } else if (model == kvt2::kvt2Model || model == kvt2::foj2Model) {
        auto k = std::make_unique<Kvt2mb>(mb, Kvt2mb::configuredWriteCode());
        f.download = std::make_unique<LogDownload>(*k, importer);
        f.instrument = std::move(k);
        f.readDirection = Instrument::ReadWithSettings;
    } else {
        auto w = std::make_unique<wqnmb>(mb);
        f.download = std::make_unique<LogDownload>(*w, importer, &reporter);
        f.instrument = std::move(w);
    }
    return f;
}

// The master calls a silent link lost only after toleratedFailures + 1
// reply time-outs in a row, each followed by a pause: about 12 s at the
// protocol's reply time-out, and a download step waits that long before it
// hears of the loss. A --timeout shorter than that shortens the reply
// time-out of a TCP link to fit (never below `shortestReply`), so that the
// command gives up when it said it would; the default --timeout leaves the
// protocol's time-out as it is.
Crmb::Timing timingFor(Clock::duration patience) {
    using std::chrono::microseconds;
    constexpr microseconds shortestReply{250'000};
    Crmb::Timing timing = ConnectionOptions::machineTiming();
    const microseconds fits = std::chrono::duration_cast<microseconds>(patience)
                                  / (Crmb::toleratedFailures + 1)
                              - timing.failurePause;
    timing.tcpReplyTimeout = std::clamp(fits, shortestReply, timing.tcpReplyTimeout);
    return timing;
}

} // namespace

int runDownload(CommandContext& ctx, const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Download the log of the instrument on a port into the test database.\n\n"
        "Exit codes:\n"
        "  0  every test of the log is in the database\n"
        "  1  not every test was stored: the log could not be read to its end, data.csv could\n"
        "     not be written, or the database refused tests; the instrument's last download\n"
        "     time is kept, so --new offers the same tests again. Also: the instrument keeps\n"
        "     no log (a YFE), or the database could not be opened\n"
        "  2  wrong usage\n"
        "  3  no instrument answered, or the link was lost and did not come back\n"
        "  5  the instrument answered but refused a write: a command of the download (the\n"
        "     tests read before it are stored, its last download time is kept) or its new\n"
        "     last download time (every test is stored, but --new offers them again)"));
    const ConnectionOptions connection;
    connection.addTo(parser);
    const QCommandLineOption newOnly(QStringLiteral("new"),
                                     QStringLiteral("Only the tests since the last download (KVT3, WQN)."));
    const QCommandLineOption timeout(
        QStringLiteral("timeout"),
        QStringLiteral("Seconds to wait for the instrument, and for a lost link to return (default 30). "
                       "Below 12 s the reply time-out of a TCP link is shortened to fit, to no less "
                       "than 0.25 s, so that a silent instrument ends the command in time."),
        QStringLiteral("SECONDS"), QStringLiteral("30"));
    parser.addOptions({newOnly, timeout});
    if (const auto code = ctx.parse(parser, QStringLiteral("download"), args))
        return *code;

    bool ok = false;
    const double seconds = parser.value(timeout).toDouble(&ok);
    if (!ok || seconds < 0)
        return ctx.fail(QStringLiteral("download: --timeout needs a number of seconds"), ExitUsage);
    const auto patience = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    TestDatabase db;
    if (!openDatabase(ctx, db))
        return ExitFailure;

    int exitCode = ExitOk;
    const std::shared_ptr<Crmb> mb =
        connection.open(ctx, parser, QStringLiteral("download"), exitCode, timingFor(patience));
    if (!mb)
        return exitCode;
    IdentificationCycle cycle(*mb);
    const auto identity = cycle.run(std::chrono::duration_cast<std::chrono::milliseconds>(patience));
    if (!identity)
        return ctx.fail(QStringLiteral("download: no instrument answered"), ExitNoInstrument);
    const int model = identity->modelCode;

    ErrReporter reporter(ctx.err);
    RecordImporter importer(db);
    Family family = makeFamily(model, mb, importer, reporter);
    LogDownload& download = *family.download;

    bool started = false;
    auto lastContact = Clock::now();
    QString shown;
    try {
        while (!started || download.running()) {
            try {
                if (!started) {
                    family.instrument->sync(family.readDirection);
                    started = download.start(parser.isSet(newOnly));
                } else {
                    download.tick();
                }
                lastContact = Clock::now();
            } catch (const LinkLost&) {
                if (Clock::now() - lastContact > patience) {
                    if (!shown.isEmpty())
                        ctx.err << Qt::endl;
                    return ctx.fail(
                        QStringLiteral("download: the link to the instrument was lost and did not come "
                                       "back within %1 s; run the command again to complete the download")
                            .arg(seconds),
                        ExitNoInstrument);
                }
                std::this_thread::sleep_for(100ms);
                continue;
            }
            if (!started && !download.offered())
                return ctx.fail(QStringLiteral("download: ") + builtinText(Str::NoLogToDownload));
            if (download.status() != shown && !download.status().isEmpty()) {
                shown = download.status();
                ctx.err << '\r' << shown.leftJustified(40) << Qt::flush;
            }
            if (const auto message = download.takeMessage()) {
                ctx.err << Qt::endl;
                ctx.out << *message << Qt::endl;
            }
        }
    } catch (const DatabaseError& e) {
        return ctx.fail(QStringLiteral("download: ") + e.text());
    }
    if (download.outcome() == LogDownload::Outcome::Complete)
        return ExitOk;
    return download.outcome() == LogDownload::Outcome::Refused ? ExitRefused : ExitFailure;
}

} // namespace corvane::cli
