// `corvane identify`: opens a connection, runs the Connect dialog's
// identification cycle and prints what answered.

#include "CliConnection.h"
#include "Commands.h"

#include "comms/IdentificationCycle.h"

#include <QCommandLineParser>


namespace corvane::cli {

int runIdentify(CommandContext& ctx, const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Identify the instrument on a port."));
    const ConnectionOptions connection;
    connection.addTo(parser);
    // The default leaves room for the slowest healthy path: an early KVT2 or
    // FOJ2, which answers only at unit 4, tried after three seconds at 204.
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("Seconds the whole identification may take, "
                                                    "connecting included (default 20)."),
                                     QStringLiteral("SECONDS"), QStringLiteral("20"));
    parser.addOption(timeout);
    if (const auto code = ctx.parse(parser, QStringLiteral("identify"), args))
        return *code;

    bool ok = false;
    const double seconds = parser.value(timeout).toDouble(&ok);
    if (!ok || seconds < 0)
        return ctx.fail(QStringLiteral("identify: --timeout needs a number of seconds"), ExitUsage);

    int exitCode = ExitOk;
    const auto target = connection.open(ctx, parser, QStringLiteral("identify"), exitCode);
    if (!target)
        return exitCode;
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
