// `corvane identify`: opens a connection, runs the Connect dialog's
// identification cycle and prints what answered.

#include "Commands.h"

#include "comms/IdentificationCycle.h"
#include "comms/ModbusServerList.h"

#include <QCommandLineParser>

#include <memory>

namespace corvane::cli {

namespace {

struct Endpoint {
    bool serial = false;
    QString device;       // --serial
    HostPort tcp;         // --tcp
    bool rtu = false;     // RTU frames over TCP
};

// The connection to identify through. It is bound to the Modbus master
// (`Crmb`) when that is part of the build; until then there is none.
std::unique_ptr<IdentifyTarget> openTarget(const Endpoint&) { return nullptr; }

} // namespace

int runIdentify(CommandContext& ctx, const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Identify the instrument on a port."));
    const QCommandLineOption tcp(QStringLiteral("tcp"), QStringLiteral("Connect to HOST[:PORT]."),
                                 QStringLiteral("HOST[:PORT]"));
    const QCommandLineOption rtu(QStringLiteral("rtu"), QStringLiteral("RTU frames over TCP (port 10001)."));
    const QCommandLineOption serial(QStringLiteral("serial"), QStringLiteral("Serial device to open."),
                                    QStringLiteral("DEVICE"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("Seconds to wait for an answer (default 10)."),
                                     QStringLiteral("SECONDS"), QStringLiteral("10"));
    parser.addOptions({tcp, rtu, serial, timeout});
    if (const auto code = ctx.parse(parser, QStringLiteral("identify"), args))
        return *code;

    if (parser.isSet(tcp) == parser.isSet(serial))
        return ctx.fail(QStringLiteral("identify: give either --tcp HOST[:PORT] or --serial DEVICE"), ExitUsage);
    if (parser.isSet(rtu) && !parser.isSet(tcp))
        return ctx.fail(QStringLiteral("identify: --rtu goes with --tcp"), ExitUsage);
    bool ok = false;
    const double seconds = parser.value(timeout).toDouble(&ok);
    if (!ok || seconds < 0)
        return ctx.fail(QStringLiteral("identify: --timeout needs a number of seconds"), ExitUsage);

    Endpoint endpoint;
    endpoint.rtu = parser.isSet(rtu);
    if (parser.isSet(serial)) {
        endpoint.serial = true;
        endpoint.device = parser.value(serial);
    } else {
        const auto hostPort = splitHostPort(parser.value(tcp));
        if (!hostPort)
            return ctx.fail(QStringLiteral("identify: '%1' is not HOST[:PORT]").arg(parser.value(tcp)), ExitUsage);
        endpoint.tcp = *hostPort;
    }

    const auto target = openTarget(endpoint);
    if (!target)
        return ctx.fail(QStringLiteral("identify: this build has no Modbus master to connect with"));
    IdentificationCycle cycle(*target);
    const auto identity = cycle.run(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
    if (!identity)
        return ctx.fail(QStringLiteral("identify: no instrument answered"), ExitNoInstrument);
    ctx.out << "model code: " << identity->modelCode << '\n'
            << "family: " << IdentificationCycle::familyName(identity->modelCode) << '\n'
            << "serial number: " << identity->serialNumber << '\n'
            << "firmware revision: " << IdentificationCycle::firmwareText(identity->identityWord2)
            << Qt::endl;
    return ExitOk;
}

} // namespace corvane::cli
