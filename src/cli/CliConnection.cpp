/*
 * Opens the Modbus master for the subcommands that talk to an instrument. First it checks that the
 * options name exactly one line, with `--rtu` only beside `--tcp`. It then opens a serial device
 * with the parameters for its port, or a TCP connection to an IPv4 address. Every failure is
 * printed and turned into an exit code and a null master.
 */
#include "CliConnection.h"

#include "comms/ModbusServerList.h"
#include "comms/PortError.h"
#include "comms/PortLabel.h"
#include "settings/CRegistry.h"

#include <QHostAddress>
#include <QHostInfo>

namespace corvane::cli {
namespace {

// The master takes dotted IPv4 addresses; names such as "localhost" are
// looked up here.
std::optional<QString> ipv4Of(const QString& host) {
    // A literal address is used only if it is IPv4; an IPv6 literal is refused without a name
    // lookup.
    QHostAddress address;
    if (address.setAddress(host))
        return address.protocol() == QAbstractSocket::IPv4Protocol
                   ? std::optional<QString>(address.toString())
                   : std::nullopt;
    // The name is looked up and the first IPv4 address found is taken.
    for (const QHostAddress& a : QHostInfo::fromName(host).addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    }
    return std::nullopt;
}

} // namespace

void ConnectionOptions::addTo(QCommandLineParser& parser) const {
    parser.addOptions({tcp_, rtu_, serial_, kvt3_});
}

// Reads this computer's machine-wide settings on each call.
Crmb::Timing ConnectionOptions::machineTiming() {
    return Crmb::Timing::forMachine(CRegistry(CRegistry::Root::LocalMachine));
}

std::shared_ptr<Crmb> ConnectionOptions::open(CommandContext& ctx, const QCommandLineParser& parser,
                                              const QString& command, int& exitCode,
                                              const Crmb::Timing& timing) const {
    // Both options given or neither given are the same usage error.
    if (parser.isSet(tcp_) == parser.isSet(serial_)) {
        exitCode = ctx.fail(command + QStringLiteral(": give either --tcp HOST[:PORT] or --serial DEVICE"),
                 ExitUsage);
        return nullptr;
    }
    if (parser.isSet(rtu_) && !parser.isSet(tcp_)) {
        exitCode = ctx.fail(command + QStringLiteral(": --rtu goes with --tcp"), ExitUsage);
        return nullptr;
    }
    auto master = std::make_shared<Crmb>(timing);
    try {
        if (parser.isSet(serial_)) {
            // With `--kvt3-interface` the parameters are chosen for that port description;
            // otherwise an empty description is passed.
            const SerialOpenParameters p = serialOpenParameters(
                parser.isSet(kvt3_) ? QStringLiteral("KVT3 Particle Counter (cli)") : QString());
            master->openSerial(parser.value(serial_), unsigned(p.baudRate), p.parity,
                               unsigned(p.gapTimeoutMs), unsigned(p.replyTimeoutMs),
                               unsigned(p.pollIntervalMs));
        } else {
            // A malformed HOST[:PORT] and a host with no IPv4 address give the same message.
            const auto hostPort = splitHostPort(parser.value(tcp_));
            const auto address = hostPort ? ipv4Of(hostPort->host) : std::nullopt;
            if (!address) {
                exitCode = ctx.fail(command + QStringLiteral(": '%1' is not a reachable HOST[:PORT]")
                                       .arg(parser.value(tcp_)),
                         ExitUsage);
                return nullptr;
            }
            master->openTcp(*address,
                            parser.isSet(rtu_) ? ModbusServer::RtuOverTcp : ModbusServer::ModbusTcp,
                            hostPort->port);
        }
    } catch (const PortError& e) {
        // A PortError from either kind of open is a failure to run rather than a usage error.
        exitCode = ctx.fail(command + QStringLiteral(": ") + e.message(), ExitFailure);
        return nullptr;
    }
    return master;
}

} // namespace corvane::cli
