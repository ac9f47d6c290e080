// `corvane calibrate`: the automatic calibration of an instrument without a
// window, for laboratories that calibrate from a script. It runs the
// procedure a calibration window runs after CAL START, on the same 100 ms
// tick, and prints every row of the calibration log as it comes. The rig
// readings come from a file (RigFile); the rig's constants, where the file
// does not give them, are the ones stored on this computer. A completed
// calibration writes its calibration file; a refused, failed or stopped one
// (the timeout) writes the instrument's earlier settings back.

#include "CliConnection.h"
#include "Commands.h"

#include "CalibrationFamily.h"

#include "calibration/RigFile.h"
#include "calibration/RigParameterStore.h"
#include "comms/IdentificationCycle.h"
#include "settings/AppSettings.h"
#include "settings/CalibrationAccess.h"
#include "SecretInput.h"

#include <QCommandLineParser>

#include <algorithm>
#include <chrono>
#include <thread>

namespace corvane::cli {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds tickInterval{100};
// How long the instrument is looked for on the port.
constexpr std::chrono::seconds identifyBound{30};
// How long a stop is given to reach the instrument after the timeout.
constexpr std::chrono::seconds stopBound{30};

// The one place that decides whether this run may calibrate: the calibration
// access code of this computer, asked for here (without echo on a terminal, a
// line of standard input otherwise) and checked against its stored hash, as
// the desktop's password dialog does. A stored CalibrationEnabled grants
// nothing, and it is put back to 0 before the calibration starts, as the
// desktop program does at its end.
bool haveCalibrationAccess() {
    AppSettings settings;
    CalibrationAccess access(settings);
    if (!access.codeConfigured())
        return false;
    std::optional<QString> entry;
    {
        SecretInput input;
        entry = input.readLine(QStringLiteral("Calibration access code: "));
    }
    const bool granted = entry && access.enter(entry);
    settings.resetCalibrationAccess();
    return granted;
}

template <class Done>
bool tickUntil(cal::CalibrationProcedure& procedure, Clock::time_point end, Done done) {
    while (Clock::now() < end) {
        procedure.tick();
        if (done())
            return true;
        std::this_thread::sleep_for(tickInterval);
    }
    return false;
}

void printRow(CommandContext& ctx, const cal::CalibrationLog::Row& row) {
    QString line = row.label;
    while (line.endsWith(u'\n'))
        line.chop(1);
    for (const QString& value : row.values)
        line += u'\t' + value;
    ctx.out << line << Qt::endl;
}

void printMessages(CommandContext& ctx, cal::CalibrationProcedure& procedure) {
    while (const auto message = procedure.takeMessage())
        ctx.err << *message << Qt::endl;
}

} // namespace

int runCalibrate(CommandContext& ctx, const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Calibrate the instrument on a port automatically: calibration tests, the search of the "
        "thresholds, three verification tests, and the calibrated instrument's stamp. Needs "
        "calibration access.\n\n"
        "The rig file holds lines key,value: meas_init_level, desired_concentration, meas_qty_add, "
        "meas_final_level, and optionally rig_param_volume_mult, rig_param_volume_constant, "
        "rig_param_identifier (the stored rig otherwise) and bottled_reference_fluid (0 or 1). "
        "The distribution file holds the eight reference counts per 100 ml of a certified fluid "
        "(4, 6, 14, 21, 25, 38, 50, 70 um(c)), used instead of the test dust's (kvt3 only).\n\n"
        "Exit codes:\n"
        "  0  the calibration completed and its file was written\n"
        "  1  no calibration access, the rig or the calibration was refused, the calibration failed "
        "or was stopped (the instrument's settings were written back), or the file was not written\n"
        "  2  wrong usage, or the instrument on the port is not of the family\n"
        "  3  no instrument of the family answered"));
    const ConnectionOptions connection;
    connection.addTo(parser);
    const QCommandLineOption family(QStringLiteral("family"), QStringLiteral("Instrument family: %1.").arg(CalibrationFamily::names()),
                                    QStringLiteral("FAMILY"));
    const QCommandLineOption rigFile(QStringLiteral("rig"), QStringLiteral("The rig readings."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption distribution(QStringLiteral("distribution"),
                                          QStringLiteral("Reference counts of a certified fluid."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The calibration file to write."), QStringLiteral("RESULT"));
    const QCommandLineOption timeout(
        QStringLiteral("timeout"),
        QStringLiteral("Seconds the calibration may take before it is stopped (default 7200)."),
        QStringLiteral("SECONDS"), QStringLiteral("7200"));
    parser.addOptions({family, rigFile, distribution, output, timeout});
    if (const auto code = ctx.parse(parser, QStringLiteral("calibrate"), args))
        return *code;

    const CalibrationFamily* const calibrated = CalibrationFamily::named(parser.value(family));
    if (!calibrated)
        return ctx.fail(QStringLiteral("calibrate: --family is one of %1").arg(CalibrationFamily::names()),
                        ExitUsage);
    if (parser.isSet(distribution) && !calibrated->takesDistribution)
        return ctx.fail(QStringLiteral("calibrate: a %1 is calibrated against the test dust; --distribution does not "
                                       "apply").arg(calibrated->title),
                        ExitUsage);
    if (!parser.isSet(rigFile) || !parser.isSet(output))
        return ctx.fail(QStringLiteral("calibrate: give --rig FILE and -o RESULT"), ExitUsage);
    bool ok = false;
    const double seconds = parser.value(timeout).toDouble(&ok);
    if (!ok || seconds <= 0)
        return ctx.fail(QStringLiteral("calibrate: --timeout needs a number of seconds"), ExitUsage);
    if (!haveCalibrationAccess())
        return ctx.fail(QStringLiteral("calibrate: calibration access was not granted: give the access code set on this computer with "
                                       "'corvane settings set-calibration-code'"));

    cal::RigParameters rig;
    AppSettings settings;
    cal::RigParameterStore(settings.user()).load(rig);
    if (const auto fault = cal::RigFile::read(parser.value(rigFile), rig))
        return ctx.fail(QStringLiteral("calibrate: %1").arg(*fault));
    if (parser.isSet(distribution)) {
        if (const auto fault = cal::RigFile::readDistribution(parser.value(distribution), rig))
            return ctx.fail(QStringLiteral("calibrate: %1").arg(*fault));
    }

    const auto end = Clock::now()
                     + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    int exitCode = ExitOk;
    const auto mb = connection.open(ctx, parser, QStringLiteral("calibrate"), exitCode);
    if (!mb)
        return exitCode;
    IdentificationCycle cycle(*mb);
    const auto identity = cycle.run(identifyBound);
    if (!identity)
        return ctx.fail(QStringLiteral("calibrate: no instrument answered"), ExitNoInstrument);
    if (!calibrated->identifies(identity->modelCode))
        return ctx.fail(QStringLiteral("calibrate: the instrument on the port is a %1, not a %2")
                            .arg(IdentificationCycle::familyName(identity->modelCode), calibrated->title),
                        ExitUsage);
    const std::unique_ptr<CalibrationRun> run = calibrated->make(mb, rig);
    cal::CalibrationProcedure& procedure = run->procedure();
    procedure.log().setListener([&](const cal::CalibrationLog::Row& row) { printRow(ctx, row); });
    if (!tickUntil(procedure, std::min(end, Clock::now() + identifyBound), [&] { return procedure.dataValid(); }))
        return ctx.fail(QStringLiteral("calibrate: no %1 answered").arg(calibrated->title), ExitNoInstrument);
    ctx.out << calibrated->title << ' ' << run->serialNumber() << Qt::endl;

    run->start();
    QString status;
    // Done when the calibration completed, or when nothing is queued and no
    // procedure holds changes any more (refused, failed or written back).
    const auto finished = [&] {
        if (procedure.statusText() != status) {
            status = procedure.statusText();
            ctx.out << status.trimmed() << Qt::endl;
        }
        return run->completed() || (procedure.pendingEvents() == 0 && !procedure.changesHeld());
    };
    if (!tickUntil(procedure, end, finished)) {
        ctx.err << QStringLiteral("calibrate: not completed within %1 seconds; stopping").arg(seconds) << Qt::endl;
        run->stop();
        const bool written = tickUntil(procedure, Clock::now() + stopBound, [&] {
            return procedure.pendingEvents() == 0 && !procedure.changesHeld();
        });
        printMessages(ctx, procedure);
        return ctx.fail(written ? QStringLiteral("calibrate: stopped; the instrument's settings were written back")
                                : QStringLiteral("calibrate: stopped, but the instrument's settings could not be "
                                                 "written back"));
    }
    printMessages(ctx, procedure);
    if (!run->completed())
        return ctx.fail(QStringLiteral("calibrate: the calibration did not complete"));

    ctx.out << "thresholds\t" << run->thresholds().join(u'\t') << Qt::endl;
    if (const auto fault = run->save(parser.value(output)))
        return ctx.fail(QStringLiteral("calibrate: %1").arg(*fault));
    ctx.out << "written " << parser.value(output) << Qt::endl;
    return ExitOk;
}

} // namespace corvane::cli
