// `corvane settings`: the instrument's settings for laboratories that
// automate. `show` prints every setting of the instrument's settings
// dialogs as NAME=VALUE lines (its passwords and access codes are no
// settings and never shown); `set NAME=VALUE...` takes the values with the
// dialogs' checks, writes them as the dialogs' OK does (a KVT2/FOJ2 after
// this machine's settings write code), reads them back and prints them.
// A value refused names the setting and its range; then nothing is
// written. `set-calibration-code` sets this computer's calibration access
// code instead (CalibrationCodeCommand.cpp).

#include "CliConnection.h"
#include "Commands.h"

#include "comms/Crmb.h"
#include "comms/IdentificationCycle.h"
#include "instruments/Instrument.h"
#include "instsettings/SettingsSession.h"

#include <QCommandLineParser>

#include <chrono>

namespace corvane::cli {

namespace {

// Shows or changes an instrument's settings through a SettingsSession. Arguments are split and
// checked before any connection is made. Then the port is opened, the instrument is identified
// within identifyBound, and the session for its family reads a SettingsModel. show prints every
// setting. set first checks every value with setText, so one refusal leaves the instrument
// untouched. It then writes, flushes, compares the link's refused-write count, reads everything
// back and prints the settings named. Refused writes and a lost link end in their own exit codes.
constexpr std::chrono::seconds identifyBound{15};

// A choice setting also gets its item's text in brackets, for example "NAME=2  (text)"; when
// currentItem is negative only NAME=VALUE is printed.
QString line(const SettingsModel& m, const SettingInfo& s) {
    const QString name = QString::fromLatin1(s.name);
    QString text = name + u'=' + m.text(name);
    if (s.type == SettingType::Choice) {
        const int item = m.currentItem(name);
        if (item >= 0)
            text += QStringLiteral("  (%1)").arg(m.items(s)[static_cast<std::size_t>(item)].text);
    }
    return text;
}

} // namespace

int runSettings(CommandContext& ctx, const QStringList& args) {
    // This is dispatched before parsing, so the sub-command's own options never reach this parser.
    if (args.value(0) == QLatin1String("set-calibration-code"))
        return runSetCalibrationCode(ctx, args.mid(1));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Show or change the settings of the instrument on a port.\n\n"
        "  settings show            prints every setting as NAME=VALUE\n"
        "  settings set NAME=VALUE...  checks every value, writes them, reads them back\n"
        "  settings set-calibration-code  sets this computer's calibration access code\n"
        "                           (see settings set-calibration-code --help)\n\n"
        "Values are entered as 'show' prints them: numbers, 0 or 1 for check boxes, the\n"
        "stored value of a list (its text in brackets), HH:MM:SS for times, hexadecimal\n"
        "digits for a CANbus address, an empty value for \"no value\" where a field allows it.\n\n"
        "Exit codes:\n"
        "  0  done\n"
        "  2  wrong usage, an unknown instrument, or a value refused (nothing was written)\n"
        "  3  no instrument answered, or the link was lost\n"
        "  5  the instrument answered but refused the write"));
    const ConnectionOptions connection;
    connection.addTo(parser);
    parser.addPositionalArgument(QStringLiteral("action"), QStringLiteral("show or set"));
    parser.addPositionalArgument(QStringLiteral("NAME=VALUE"), QStringLiteral("Settings to write (set)."),
                                 QStringLiteral("[NAME=VALUE...]"));
    if (const auto code = ctx.parse(parser, QStringLiteral("settings"), args))
        return *code;
    QStringList positional = parser.positionalArguments();
    const QString action = positional.isEmpty() ? QString() : positional.takeFirst();
    if (action != QLatin1String("show") && action != QLatin1String("set"))
        return ctx.fail(QStringLiteral("settings: say show, set or set-calibration-code"), ExitUsage);
    if (action == QLatin1String("show") && !positional.isEmpty())
        return ctx.fail(QStringLiteral("settings show takes no values"), ExitUsage);
    if (action == QLatin1String("set") && positional.isEmpty())
        return ctx.fail(QStringLiteral("settings set: give NAME=VALUE for each setting to write"), ExitUsage);
    std::vector<std::pair<QString, QString>> values;
    for (const QString& a : positional) {
        // A missing '=' (-1) or an empty name ("=5", 0) is refused. The split is at the first '=',
        // so "A=B=C" sets A to "B=C", and "A=" gives the empty value.
        const qsizetype eq = a.indexOf(u'=');
        if (eq <= 0)
            return ctx.fail(QStringLiteral("settings set: %1 is not NAME=VALUE").arg(a), ExitUsage);
        values.emplace_back(a.left(eq), a.mid(eq + 1));
    }

    int exitCode = ExitOk;
    const auto mb = connection.open(ctx, parser, QStringLiteral("settings"), exitCode);
    if (!mb)
        return exitCode;
    IdentificationCycle cycle(*mb);
    // No session is opened until an instrument has answered within the bound.
    const auto identity = cycle.run(identifyBound);
    if (!identity)
        return ctx.fail(QStringLiteral("settings: no instrument answered"), ExitNoInstrument);
    const auto session = SettingsSession::open(*identity, mb);
    if (!session)
        return ctx.fail(QStringLiteral("settings: the %1 has no settings this program can change")
                            .arg(IdentificationCycle::familyName(identity->modelCode)),
                        ExitUsage);
    try {
        SettingsModel& model = session->read();
        if (action == QLatin1String("show")) {
            for (const SettingInfo* s : model.settings())
                ctx.out << line(model, *s) << Qt::endl;
            return ExitOk;
        }
        for (const auto& [name, value] : values) {
            // Every value is checked before anything is written, and the first refusal ends the
            // command with its own text.
            if (const auto refused = model.setText(name, value))
                return ctx.fail(QStringLiteral("settings: ") + *refused, ExitUsage);
        }
        // The link counts refused writes; the difference around write and flush shows whether this
        // command's writes were refused.
        const int refusedBefore = mb->refusedWrites();
        for (const QString& message : model.write())
            ctx.err << message << Qt::endl;
        // The flush makes the instrument answer any queued writes before the counter is compared.
        mb->flush();
        if (mb->refusedWrites() != refusedBefore)
            throw WriteRefused();
        // Reading again prints what the instrument now holds, not the values just entered; the
        // names were already accepted by setText above.
        SettingsModel& readBack = session->read();
        for (const auto& [name, value] : values)
            ctx.out << line(readBack, *readBack.find(name)) << Qt::endl;
        return ExitOk;
    } catch (const WriteRefused&) {
        return ctx.fail(QStringLiteral("settings: the instrument refused the write"), ExitRefused);
    } catch (const LinkLost&) {
        return ctx.fail(QStringLiteral("settings: the link to the instrument was lost"), ExitNoInstrument);
    } catch (const Crmb::e_disconn&) {
        return ctx.fail(QStringLiteral("settings: the link to the instrument was lost"), ExitNoInstrument);
    }
}

} // namespace corvane::cli
