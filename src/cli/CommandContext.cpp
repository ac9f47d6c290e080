/*
 * Gives every subcommand one front end for its own parser, which adds --help, prints help or the
 * parse error itself and tells the caller whether to stop. It also gives one error printer that
 * puts the program name first and passes the exit code through.
 */
#include "CommandContext.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace corvane::cli {

CommandContext::CommandContext()
    : program(QStringLiteral("corvane")), out(stdout), err(stderr) {}

std::optional<int> CommandContext::parse(QCommandLineParser& parser, const QString& command,
                                         const QStringList& args) {
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    // QCommandLineParser skips the first element as the program name, so "corvane <command>" is
    // placed there ahead of the subcommand's own words.
    QStringList argv{program + u' ' + command};
    argv += args;
    if (!parser.parse(argv))
        return fail(parser.errorText(), ExitUsage);
    if (parser.isSet(help)) {
        // The parser names the program by its full path; users type "corvane <command>".
        QString help = parser.helpText();
        help.replace(QCoreApplication::arguments().value(0), program + u' ' + command);
        out << help;
        out.flush();
        return ExitOk;
    }
    return std::nullopt;
}

int CommandContext::fail(const QString& message, int code) {
    err << program << ": " << message << Qt::endl;
    return code;
}

} // namespace corvane::cli
