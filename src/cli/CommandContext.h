#pragma once
// What every subcommand of `corvane` shares: the global options, the output
// streams and the exit codes.

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

class QCommandLineParser;

namespace corvane::cli {

enum ExitCode : int {
    ExitOk = 0,
    ExitFailure = 1,
    ExitUsage = 2,
    ExitNoInstrument = 3,
    ExitImportIncomplete = 4, // some lines were not stored (rejected or malformed)
    ExitRefused = 5,          // the instrument answered, but refused a write
};

struct CommandContext {
    QString program;                   // "corvane"
    std::optional<QString> database;   // --database PATH|URL, when given
    QTextStream out;
    QTextStream err;

    CommandContext();

    // Parses `args` (the subcommand's own) with `parser`, which gets --help
    // added. Prints help or the parser's error itself; returns an exit code
    // when the command should end at once.
    std::optional<int> parse(QCommandLineParser& parser, const QString& command,
                             const QStringList& args);

    // Prints "corvane: <message>" to standard error and returns `code`.
    int fail(const QString& message, int code = ExitFailure);
};

} // namespace corvane::cli
