// `corvane settings set-calibration-code`: sets the code that grants
// calibration access in the desktop program (Alt+C there). The code is
// asked for twice and never taken from the command line, where it would
// stay in the shell's history and the process list; only a salted hash of
// it is stored (CalibrationCode). `--clear` removes the code, after which
// calibration access cannot be granted on this machine.

#include "Commands.h"
#include "SecretInput.h"

#include "settings/AppPaths.h"
#include "settings/CRegistry.h"
#include "settings/CalibrationCode.h"

#include <QCommandLineParser>

namespace corvane::cli {

namespace {

// The command's name as typed, used both as the name given to the parser and as the prefix of
// every message this file prints.
const QString command = QStringLiteral("settings set-calibration-code");

// Clears the stored code and then reads it back: if a code is still stored after the clear, it
// comes from the machine's system file, which this command does not write, so the run fails and
// says where the code can be removed.
int clearCode(CommandContext& ctx, const CRegistry& machine) {
    if (!CalibrationCode::clear(machine))
        return ctx.fail(QStringLiteral("%1: cannot write %2").arg(command, AppPaths::machineOverlayFile()));
    if (CalibrationCode::stored(machine))
        return ctx.fail(QStringLiteral("%1: the code set in %2 still applies; it can be removed only there")
                            .arg(command, AppPaths::machineSystemFile()));
    ctx.out << "The calibration access code is removed: calibration access cannot be granted on this "
               "computer until a new code is set."
            << Qt::endl;
    return ExitOk;
}

} // namespace

// Asks for the new code twice and stores its derived form in the machine settings, or removes the
// code when `--clear` is given; every failure leaves the stored code as it was.
int runSetCalibrationCode(CommandContext& ctx, const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Set the access code that grants calibration access in the desktop program.\n\n"
        "The new code is asked for twice; on a terminal it is not shown while it is typed.\n"
        "From a pipe, the first two lines of the input are the code and its repetition.\n"
        "Only a salted hash of the code is stored, in this computer's settings.\n\n"
        "Exit codes:\n"
        "  0  done\n"
        "  1  the entries were empty or differed, or the setting could not be written\n"
        "  2  wrong usage"));
    const QCommandLineOption clear(QStringLiteral("clear"),
                                   QStringLiteral("Remove the code: calibration access can then not be granted."));
    parser.addOption(clear);
    if (const auto code = ctx.parse(parser, command, args))
        return *code;
    // Refusing positional arguments keeps a code from ever being taken from the command line.
    if (!parser.positionalArguments().isEmpty())
        return ctx.fail(QStringLiteral("%1 takes no arguments: the code is asked for").arg(command), ExitUsage);

    // Both setting and clearing act on the machine-wide settings, so the code holds for every user
    // of this computer.
    const CRegistry machine(CRegistry::Root::LocalMachine);
    if (parser.isSet(clear))
        return clearCode(ctx, machine);

    std::optional<QString> entered;
    std::optional<QString> repeated;
    {
        // The input is scoped so that it is gone before any result or error is printed.
        SecretInput input;
        entered = input.readLine(QStringLiteral("New calibration access code: "));
        // The repetition is asked for only after a non-empty first entry, so a missing or empty
        // code fails without a second prompt.
        if (entered && !entered->isEmpty())
            repeated = input.readLine(QStringLiteral("Repeat the new code: "));
    }
    // No value at all means no line could be read, as at the end of piped input.
    if (!entered)
        return ctx.fail(QStringLiteral("%1: no code was given; nothing was changed").arg(command));
    if (entered->isEmpty())
        return ctx.fail(QStringLiteral("%1: the code is empty; nothing was changed (--clear removes the code)")
                            .arg(command));
    if (!repeated)
        return ctx.fail(QStringLiteral("%1: the code was not repeated; nothing was changed").arg(command));
    // The two entries must match exactly, character for character.
    if (*repeated != *entered)
        return ctx.fail(QStringLiteral("%1: the two entries differ; nothing was changed").arg(command));
    // Only the derived form is stored; the entered text goes no further than this call.
    if (!CalibrationCode::derive(*entered).store(machine))
        return ctx.fail(QStringLiteral("%1: cannot write %2").arg(command, AppPaths::machineOverlayFile()));
    ctx.out << "The calibration access code is set. In the desktop program, Alt+C asks for it." << Qt::endl;
    return ExitOk;
}

} // namespace corvane::cli
