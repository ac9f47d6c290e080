/*
 * Implements `corvane db`: runDb picks init, compact or upgrade by the first argument and hands
 * each action the arguments after it. Each action builds its own parser and lets
 * CommandContext::parse handle --help and parse errors. It then checks its positional arguments
 * before it touches any database. init makes the database and can fill it with sample tests.
 * compact and upgrade get a CliUi built from the --yes flag, and their boolean or outcome result
 * becomes exit code 0 or 1.
 */
#include "CliDatabase.h"
#include "Commands.h"

#include "testdb/DatabaseCompaction.h"
#include "testdb/DatabaseTemplate.h"
#include "testdb/DatabaseUpgrade.h"
#include "testdb/SampleTests.h"
#include "testdb/TestDatabase.h"

#include <QCommandLineParser>

namespace corvane::cli {
namespace {

int init(CommandContext& ctx, const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Make a new, empty test database: a file, or the tables of a test database in an\n"
        "existing, empty database on a PostgreSQL server. An existing file is never\n"
        "overwritten, and a server database that holds any table is left as it is."));
    parser.addPositionalArgument(QStringLiteral("PATH|URL"),
                                 QStringLiteral("The database file to make, or postgresql://USER@HOST[:PORT]/DBNAME."));
    const QCommandLineOption sample(QStringLiteral("sample"),
                                    QStringLiteral("Fill it with N plausible tests."),
                                    QStringLiteral("N"));
    parser.addOption(sample);
    if (const auto exit = ctx.parse(parser, QStringLiteral("db init"), args))
        return *exit;
    if (parser.positionalArguments().size() != 1)
        return ctx.fail(QStringLiteral("db init takes one PATH or URL"), ExitUsage);
    bool countOk = true;
    // Without --sample the count is 0 and countOk stays true; "--sample x" fails toInt and
    // "--sample -3" is negative, so both end with exit 2.
    const int count = parser.isSet(sample) ? parser.value(sample).toInt(&countOk) : 0;
    if (!countOk || count < 0)
        return ctx.fail(QStringLiteral("--sample takes a number of tests"), ExitUsage);
    const QString path = parser.positionalArguments().front();
    try {
        createTestDatabase(path);
        // The database is opened only to add samples after createTestDatabase has made it. A
        // DatabaseError from making, opening or filling it is printed below with exit 1, and the
        // success line is printed only when none was thrown.
        if (count > 0) {
            TestDatabase db;
            db.open(path);
            SampleTests::add(db, count);
        }
    } catch (const DatabaseError& e) {
        return ctx.fail(e.text());
    }
    ctx.out << "created " << path;
    if (count > 0)
        ctx.out << " with " << count << " tests";
    ctx.out << Qt::endl;
    return ExitOk;
}

int compact(CommandContext& ctx, const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Recover the space of deleted tests (refused while another program writes)."));
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("Do not ask first."));
    parser.addOption(yes);
    if (const auto exit = ctx.parse(parser, QStringLiteral("db compact"), args))
        return *exit;
    TestDatabase db;
    // openDatabase prints its own reason, so only the exit code is returned here.
    if (!openDatabase(ctx, db))
        return ExitFailure;
    CliUi ui(ctx, parser.isSet(yes));
    return compact_database(db, ui) ? ExitOk : ExitFailure;
}

int upgrade(CommandContext& ctx, const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Carry the tests of a database of an earlier layout into a new, empty test database."));
    parser.addPositionalArgument(
        QStringLiteral("OLD"),
        QStringLiteral("The database to read: a test database file, or the Access file (db5.mdb, "
                       "kvt.mdb) of a Windows installation, read through mdbtools."));
    parser.addPositionalArgument(QStringLiteral("NEW"),
                                 QStringLiteral("A current test database without tests, or a file to make."));
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("Do not ask first."));
    parser.addOption(yes);
    if (const auto exit = ctx.parse(parser, QStringLiteral("db upgrade"), args))
        return *exit;
    const QStringList paths = parser.positionalArguments();
    if (paths.size() != 2)
        return ctx.fail(QStringLiteral("db upgrade takes OLD and NEW"), ExitUsage);
    CliUi ui(ctx, parser.isSet(yes));
    const UpgradeOutcome outcome = upgrade_database(paths[0], paths[1], ui);
    // The log path is printed whatever the outcome, so a failed upgrade still points at its log.
    ctx.out << "log: " << upgradeLogPath() << Qt::endl;
    return outcome == UpgradeOutcome::Done ? ExitOk : ExitFailure;
}

} // namespace

int runDb(CommandContext& ctx, const QStringList& args) {
    const QString usage = QStringLiteral(
        "Usage: corvane db init PATH|URL [--sample N] | compact [--yes] | upgrade OLD NEW [--yes]\n");
    // A bare `corvane db` is a usage error, with usage on standard error and exit 2. An explicit
    // -h or --help prints it to standard output with exit 0.
    if (args.isEmpty() || args.front() == u"--help" || args.front() == u"-h") {
        (args.isEmpty() ? ctx.err : ctx.out) << usage << Qt::flush;
        return args.isEmpty() ? ExitUsage : ExitOk;
    }
    const QString action = args.front();
    const QStringList rest = args.mid(1);
    if (action == u"init")
        return init(ctx, rest);
    if (action == u"compact")
        return compact(ctx, rest);
    if (action == u"upgrade")
        return upgrade(ctx, rest);
    // An unknown action prints the usage first, then the error naming the action, with exit 2.
    ctx.err << usage << Qt::flush;
    return ctx.fail(QStringLiteral("unknown db action '%1'").arg(action), ExitUsage);
}

} // namespace corvane::cli
