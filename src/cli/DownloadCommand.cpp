// `corvane download`: connects to an instrument, downloads its log into the
// test database as the remote-control window's Download button does, and
// prints message 195. A link that stays lost longer than --timeout ends the
// command with exit code 3; running it again completes the download, the
// import skipping the tests already stored.

#include "CliDatabase.h"
#include "Commands.h"

#include "comms/Crmb.h"
#include "comms/ModbusServerList.h"
#include "comms/PortError.h"
#include "exchange/ImportReporter.h"
#include "instruments/Kvt2mb.h"
#include "instruments/LogDownload.h"
#include "instruments/kvt3mb.h"
#include "instruments/wqnmb.h"
#include "testdb/DatabaseError.h"

#include <QCommandLineParser>
#include <QHostAddress>
#include <QHostInfo>

#include <chrono>
#include <thread>

namespace corvane::cli {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Serial lines as the Connect dialog opens them; 460800 baud is the KVT3's
// own USB interface, which runs without parity and polls faster.
void openSerial(Crmb& mb, const QString& device, unsigned baud) {
    const bool kvt3Usb = baud == 460800;
    mb.openSerial(device, baud, kvt3Usb ? 0 : 2, 200, 1250, kvt3Usb ? 250 : 500);
}

std::optional<QString> ipv4Of(const QString& host) {
    QHostAddress address(host);
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return address.toString();
    for (const QHostAddress& a : QHostInfo::fromName(host).addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    }
    return std::nullopt;
}

// Asks until an instrument answers; older KVT2/FOJ2 units answer only at
// unit address 4, so the address changes every three seconds.
int identify(Crmb& mb, Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    auto nextSwitch = Clock::now() + 3s;
    while (Clock::now() < deadline) {
        if (const int code = mb.identify().modelCode; code != 0)
            return code;
        if (Clock::now() >= nextSwitch) {
            mb.setSlaveAddress(mb.slaveAddress() == Crmb::defaultSlaveAddress ? 4 : Crmb::defaultSlaveAddress);
            nextSwitch = Clock::now() + 3s;
        }
        std::this_thread::sleep_for(100ms);
    }
    return 0;
}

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

} // namespace

int runDownload(CommandContext& ctx, const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Download the log of the instrument on a port into the test database."));
    const QCommandLineOption tcp(QStringLiteral("tcp"), QStringLiteral("Connect to HOST[:PORT]."),
                                 QStringLiteral("HOST[:PORT]"));
    const QCommandLineOption rtu(QStringLiteral("rtu"), QStringLiteral("RTU frames over TCP (port 10001)."));
    const QCommandLineOption serial(QStringLiteral("serial"), QStringLiteral("Serial device to open."),
                                    QStringLiteral("DEVICE"));
    const QCommandLineOption baud(QStringLiteral("baud"),
                                  QStringLiteral("Serial speed (default 115200; 460800 for a KVT3's USB port)."),
                                  QStringLiteral("BAUD"), QStringLiteral("115200"));
    const QCommandLineOption newOnly(QStringLiteral("new"),
                                     QStringLiteral("Only the tests since the last download (KVT3, WQN)."));
    const QCommandLineOption timeout(
        QStringLiteral("timeout"),
        QStringLiteral("Seconds to wait for the instrument, and for a lost link to return (default 30)."),
        QStringLiteral("SECONDS"), QStringLiteral("30"));
    parser.addOptions({tcp, rtu, serial, baud, newOnly, timeout});
    if (const auto code = ctx.parse(parser, QStringLiteral("download"), args))
        return *code;

    if (parser.isSet(tcp) == parser.isSet(serial))
        return ctx.fail(QStringLiteral("download: give either --tcp HOST[:PORT] or --serial DEVICE"), ExitUsage);
    if (parser.isSet(rtu) && !parser.isSet(tcp))
        return ctx.fail(QStringLiteral("download: --rtu goes with --tcp"), ExitUsage);
    bool ok = false;
    const double seconds = parser.value(timeout).toDouble(&ok);
    if (!ok || seconds < 0)
        return ctx.fail(QStringLiteral("download: --timeout needs a number of seconds"), ExitUsage);
    const auto patience = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const unsigned speed = parser.value(baud).toUInt(&ok);
    if (!ok || speed == 0)
        return ctx.fail(QStringLiteral("download: --baud needs a line speed"), ExitUsage);

    TestDatabase db;
    if (!openDatabase(ctx, db))
        return ExitFailure;

    auto mb = std::make_shared<Crmb>();
    try {
        if (parser.isSet(serial)) {
            openSerial(*mb, parser.value(serial), speed);
        } else {
            const auto hostPort = splitHostPort(parser.value(tcp));
            const auto address = hostPort ? ipv4Of(hostPort->host) : std::nullopt;
            if (!address)
                return ctx.fail(QStringLiteral("download: '%1' is not a reachable HOST[:PORT]").arg(parser.value(tcp)),
                                ExitUsage);
            mb->openTcp(*address, parser.isSet(rtu) ? 3 : 1, hostPort->port);
        }
    } catch (const PortError& e) {
        return ctx.fail(QStringLiteral("download: ") + e.message());
    }

    const int model = identify(*mb, patience);
    if (model == 0)
        return ctx.fail(QStringLiteral("download: no instrument answered"), ExitNoInstrument);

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
    return ExitOk;
}

} // namespace corvane::cli
