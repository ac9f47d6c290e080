// `corvane simulate`: plays an instrument on a TCP port or a pseudo-terminal
// until interrupted, so that the desktop program, scripts and tests have
// something to talk to without hardware.

#include "Commands.h"

#include "comms/ModbusServerList.h"
#include "sim/LegacyLogText.h"
#include "sim/LegacyUploadInstrument.h"
#include "sim/Simulator.h"

#include <QCommandLineParser>

#include <chrono>
#include <cmath>

#include <csignal>
#include <pthread.h>
#include <stdexcept>

namespace corvane::cli {

namespace {

// A non-negative whole number option; nullopt (after an error message) when malformed.
std::optional<int> count(CommandContext& ctx, const QCommandLineParser& parser,
                         const QCommandLineOption& option, int fallback) {
    // Runs a simulated instrument until SIGINT or SIGTERM arrives. Options are checked in order:
    // the transport pair, options that need a given transport or family, then every number.
    // --legacy-upload branches off to its own instrument on a pty. Otherwise the numbers fill
    // FamilyOptions for FamilyModel::create and the fault settings of a SimulatorConfig. Both
    // paths block the stop signals before their instrument starts, print where it serves, and wait
    // in sigwait. The main path stops its simulator after the signal.
    if (!parser.isSet(option))
        return fallback;
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    // Negative and non-numeric values are refused, and so are numbers too large for an int, since
    // toInt then fails.
    if (!ok || value < 0) {
        // The message is printed here, so the callers only return ExitUsage when they see nullopt.
        ctx.fail(QStringLiteral("simulate: --%1 needs a number, not '%2'")
                     .arg(option.names().constFirst(), parser.value(option)), ExitUsage);
        return std::nullopt;
    }
    return value;
}

// SIGINT and SIGTERM are taken by sigwait; they are blocked before any
// simulator thread starts, so that no thread receives them itself.
sigset_t blockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // The mask is set on the calling thread; threads started later inherit it, which is why this
    // has to run before start().
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return stopSignals;
}

void waitForStopSignal(const sigset_t& stopSignals) {
    int signal = 0;
    // Returns when either signal is pending; which one came is not used.
    sigwait(&stopSignals, &signal);
}

int serveLegacyUpload(CommandContext& ctx, const QByteArray& log, const QString& link) {
    // Blocked before start so the instrument's threads inherit the mask.
    const sigset_t stopSignals = blockStopSignals();
    sim::LegacyUploadInstrument instrument(log, link.toStdString(), {});
    try {
        instrument.start();
    } catch (const std::runtime_error& e) {
        return ctx.fail(QStringLiteral("simulate: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    ctx.out << "serving the legacy upload on " << link << Qt::endl;
    // The call returns only after a stop signal, and the command then exits with 0.
    waitForStopSignal(stopSignals);
    return ExitOk;
}

} // namespace

int runSimulate(CommandContext& ctx, const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Play an instrument for tests and demonstrations. It answers at unit address 204 "
        "(a --legacy KVT2/FOJ2 at 4) until register 6 of a KVT3 or WQN unit is changed.\n\n"
        "Faults (each off unless given; N counts from 1, so 1 means every one):\n"
        "  --drop-after N          drop: close the connection after its N-th request (on a pty,\n"
        "                          the line goes quiet for 2 s and the count starts again)\n"
        "  --hang-up-every N       hang-up: accept every N-th TCP connection and close it at once\n"
        "  --refuse-writes-every N refused write: answer every N-th write request (functions 6\n"
        "                          and 16) with exception 6, device busy, and leave the register\n"
        "  --silent-after N        silence: answer nothing after the N-th request, for good\n"
        "  --bad-crc-every N       spoil every N-th reply (RTU: CRC, Modbus TCP: transaction id)\n"
        "  --leading-zeros         zero bytes of line noise ahead of every RTU reply"));
    const QCommandLineOption family(QStringLiteral("family"),
        QStringLiteral("Instrument: kvt3, wqn, hwu, yfe, kvt2 or foj2."), QStringLiteral("FAMILY"));
    const QCommandLineOption tcp(QStringLiteral("tcp"),
        QStringLiteral("Listen on HOST[:PORT] (port 0: any free port)."), QStringLiteral("HOST[:PORT]"));
    const QCommandLineOption rtu(QStringLiteral("rtu"), QStringLiteral("RTU frames over TCP instead of Modbus TCP."));
    const QCommandLineOption pty(QStringLiteral("pty"),
        QStringLiteral("Serve RTU on a pseudo-terminal linked at LINK."), QStringLiteral("LINK"));
    const QCommandLineOption records(QStringLiteral("records"), QStringLiteral("Tests in the log."), QStringLiteral("N"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of serial number and log."), QStringLiteral("S"));
    const QCommandLineOption legacy(QStringLiteral("legacy"),
        QStringLiteral("KVT2/FOJ2 without model code, at unit address 4."));
    const QCommandLineOption firmware(QStringLiteral("firmware"), QStringLiteral("Firmware revision."), QStringLiteral("N"));
    const QCommandLineOption dropAfter(QStringLiteral("drop-after"),
        QStringLiteral("Drop the link after N requests of a connection."), QStringLiteral("N"));
    const QCommandLineOption badCrc(QStringLiteral("bad-crc-every"),
        QStringLiteral("Spoil the check of every N-th reply."), QStringLiteral("N"));
    const QCommandLineOption zeros(QStringLiteral("leading-zeros"),
        QStringLiteral("Send zero bytes (line noise) ahead of RTU replies."));
    const QCommandLineOption silentAfter(QStringLiteral("silent-after"),
        QStringLiteral("Answer nothing after N requests."), QStringLiteral("N"));
    const QCommandLineOption hangUpEvery(QStringLiteral("hang-up-every"),
        QStringLiteral("Close every N-th TCP connection as soon as it is accepted."), QStringLiteral("N"));
    const QCommandLineOption refuseWritesEvery(QStringLiteral("refuse-writes-every"),
        QStringLiteral("Refuse every N-th write request with exception 6 (device busy)."), QStringLiteral("N"));
    const QCommandLineOption legacyUpload(
        QStringLiteral("legacy-upload"),
        QStringLiteral("An older KVT2/FOJ2 that sends its log with the legacy upload protocol "
                       "(with --pty; the log has --records tests, 10 by default)."));
    const QCommandLineOption rigConcentration(
        QStringLiteral("rig-concentration"),
        QStringLiteral("A KVT3, KVT2, FOJ2 or WQN unit (wqn, hwu, yfe) standing on a calibration rig "
                       "of this test-dust concentration: its counts follow its thresholds, and it "
                       "recounts its last sample (KVT3 and WQN command 2, KVT2/FOJ2 command 11)."),
        QStringLiteral("MG_PER_L"));
    const QCommandLineOption testMs(QStringLiteral("test-ms"),
        QStringLiteral("Milliseconds a test takes (2000 by default)."), QStringLiteral("MS"));
    parser.addOptions({family, tcp, rtu, pty, records, seed, legacy, firmware, dropAfter, badCrc,
                       zeros, silentAfter, hangUpEvery, refuseWritesEvery, legacyUpload,
                       rigConcentration, testMs});
    if (const auto code = ctx.parse(parser, QStringLiteral("simulate"), args))
        return *code;

    // Equal results mean both or neither transport, and exactly one is required.
    if (parser.isSet(tcp) == parser.isSet(pty))
        return ctx.fail(QStringLiteral("simulate: give either --tcp HOST[:PORT] or --pty LINK"), ExitUsage);
    if (parser.isSet(rtu) && !parser.isSet(tcp))
        return ctx.fail(QStringLiteral("simulate: --rtu goes with --tcp"), ExitUsage);
    if (parser.isSet(hangUpEvery) && !parser.isSet(tcp))
        return ctx.fail(QStringLiteral("simulate: --hang-up-every goes with --tcp"), ExitUsage);
    // Zero bytes of noise are only offered with RTU framing, either over TCP (--rtu) or on the
    // pty, which always serves RTU.
    if (parser.isSet(zeros) && !parser.isSet(rtu) && !parser.isSet(pty))
        return ctx.fail(QStringLiteral("simulate: --leading-zeros needs RTU framing (--rtu or --pty)"), ExitUsage);
    const QString familyName = parser.value(family);
    // Without --family the name is empty, so --legacy alone is refused here too.
    if (parser.isSet(legacy) && familyName != u"kvt2" && familyName != u"foj2")
        return ctx.fail(QStringLiteral("simulate: --legacy is for kvt2 and foj2"), ExitUsage);

    if (parser.isSet(legacyUpload)) {
        if (!parser.isSet(pty) || (familyName != u"kvt2" && familyName != u"foj2"))
            return ctx.fail(QStringLiteral("simulate: --legacy-upload needs --pty and the family kvt2 or foj2"),
                            ExitUsage);
        // The legacy log defaults to 10 tests, the main path below to 0.
        const auto recordCount = count(ctx, parser, records, 10);
        const auto seedValue = count(ctx, parser, seed, 1);
        // Both counts are evaluated first, so both bad values get their message before returning.
        if (!recordCount || !seedValue)
            return ExitUsage;
        // The seed is a non-negative int here, so the cast to uint32 keeps its value.
        return serveLegacyUpload(ctx, sim::legacyLogText(*recordCount, std::uint32_t(*seedValue)),
                                 parser.value(pty));
    }

    sim::FamilyOptions options;
    const auto recordCount = count(ctx, parser, records, 0);
    const auto seedValue = count(ctx, parser, seed, 1);
    const auto firmwareValue = count(ctx, parser, firmware, -1);
    const auto drop = count(ctx, parser, dropAfter, 0);
    const auto spoil = count(ctx, parser, badCrc, 0);
    const auto silent = count(ctx, parser, silentAfter, 0);
    const auto hangUp = count(ctx, parser, hangUpEvery, 0);
    const auto refuse = count(ctx, parser, refuseWritesEvery, 0);
    const auto testDuration = count(ctx, parser, testMs, 0);
    // Every count is read before this test, so each malformed option prints its own message.
    if (!recordCount || !seedValue || !firmwareValue || !drop || !spoil || !silent || !hangUp || !refuse
        || !testDuration)
        return ExitUsage;
    // The fallback 0 only stands for "not given"; an explicit 0 is refused below, and so
    // "--test-ms 0" fails.
    if (parser.isSet(testMs)) {
        if (*testDuration == 0)
            return ctx.fail(QStringLiteral("simulate: --test-ms needs at least 1"), ExitUsage);
        options.testDuration = std::chrono::milliseconds(*testDuration);
    }
    if (parser.isSet(rigConcentration)) {
        bool ok = false;
        const double mgPerLitre = parser.value(rigConcentration).toDouble(&ok);
        if (!ok || !std::isfinite(mgPerLitre) || mgPerLitre < 0)
            return ctx.fail(QStringLiteral("simulate: --rig-concentration needs a number of mg/l, 0 or more"),
                            ExitUsage);
        // The number is checked before the family, so a bad number is reported even for a family
        // that would be refused.
        if (familyName != u"kvt3" && familyName != u"kvt2" && familyName != u"foj2" && familyName != u"wqn"
            && familyName != u"hwu" && familyName != u"yfe")
            return ctx.fail(QStringLiteral("simulate: --rig-concentration is for kvt3, kvt2, foj2, wqn, hwu and yfe"),
                            ExitUsage);
        options.rigConcentration = mgPerLitre;
    }
    options.records = *recordCount;
    options.seed = static_cast<std::uint32_t>(*seedValue);
    options.legacy = parser.isSet(legacy);
    // Only a given --firmware sets the option; the -1 fallback leaves options.firmware as it was.
    if (*firmwareValue >= 0)
        options.firmware = *firmwareValue;
    // A null model covers any name create does not know, including the empty name when --family is
    // missing.
    auto model = sim::FamilyModel::create(familyName.toStdString(), options);
    if (!model)
        return ctx.fail(QStringLiteral("simulate: unknown family '%1' (kvt3, wqn, hwu, yfe, kvt2, foj2)")
                            .arg(familyName), ExitUsage);

    sim::SimulatorConfig config;
    config.rtu = parser.isSet(rtu);
    config.faults.dropAfter = *drop;
    config.faults.badCrcEvery = *spoil;
    config.faults.silentAfter = *silent;
    config.faults.leadingZeros = parser.isSet(zeros);
    config.faults.hangUpEvery = *hangUp;
    config.faults.refuseWritesEvery = *refuse;
    if (parser.isSet(tcp)) {
        // A malformed endpoint is refused; with no port given, the default depends on the framing
        // (RTU over TCP or Modbus TCP).
        const auto endpoint = splitHostPort(parser.value(tcp));
        if (!endpoint)
            return ctx.fail(QStringLiteral("simulate: '%1' is not HOST[:PORT]").arg(parser.value(tcp)), ExitUsage);
        config.host = endpoint->host.toStdString();
        config.port = endpoint->port.value_or(config.rtu ? sim::SimulatorConfig::rtuOverTcpPort
                                                         : sim::SimulatorConfig::modbusTcpPort);
    } else {
        // --pty is the only other case left after the check at the start.
        config.transport = sim::SimulatorConfig::Transport::Pty;
        config.ptyLink = parser.value(pty).toStdString();
    }

    // The signals are blocked before the simulator is built and started, so no server thread can
    // take them.
    const sigset_t stopSignals = blockStopSignals();
    sim::Simulator simulator(std::move(model), config);
    try {
        simulator.start();
    } catch (const std::runtime_error& e) {
        // A start failure, such as a port already in use, ends the command with the exception's
        // text.
        return ctx.fail(QStringLiteral("simulate: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    if (config.transport == sim::SimulatorConfig::Transport::Tcp)
        ctx.out << "listening on " << QString::fromStdString(simulator.endpoint()) << Qt::endl;
    else
        ctx.out << "serving on " << QString::fromStdString(simulator.endpoint()) << " ("
                << QString::fromStdString(simulator.ptyDevice()) << ')' << Qt::endl;

    // The main thread stays here until a stop signal, then stops the simulator before returning 0.
    waitForStopSignal(stopSignals);
    simulator.stop();
    return ExitOk;
}

} // namespace corvane::cli
