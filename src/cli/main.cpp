// `corvane`: the command-line face of the core library. It only reads the
// global options and hands the rest to one subcommand.

#include "Commands.h"

#include <QCoreApplication>
#ifdef CORVANE_GRAPH_COMMAND
#include <QApplication>
#endif

#include <array>
#include <cstring>
#include <memory>

using namespace corvane::cli;

namespace {

// One row of the command table: the name typed on the command line, its line in the usage text and
// the function that gets the remaining arguments.
struct Subcommand {
    const char* name;
    const char* summary;
    int (*run)(CommandContext&, const QStringList&);
    bool draws = false; // needs the (offscreen) graphics of the desktop program
};

// The order here is the order of the usage list, and lookups take the first name that matches.
constexpr std::array subcommands{
    Subcommand{"db", "create, compact or upgrade a test database", runDb},
    Subcommand{"classify", "ISO 4406 code and AS4059 classes of eight counts", runClassify},
    Subcommand{"import", "add the tests of an exchange file to the test database", runImport},
    Subcommand{"export", "write the tests of the test database as exchange text", runExport},
    Subcommand{"identify", "identify the instrument on a port", runIdentify},
    Subcommand{"simulate", "play an instrument on a TCP port or a pty", runSimulate},
    Subcommand{"download", "download an instrument's log into the test database", runDownload},
    Subcommand{"upload", "receive a log by the legacy serial transfer", runUpload},
    Subcommand{"test", "run one test on an instrument and print its result", runTest},
    Subcommand{"settings", "show or change an instrument's settings", runSettings},
    Subcommand{"calibrate", "calibrate an instrument automatically against a test rig", runCalibrate},
#ifdef CORVANE_GRAPH_COMMAND
    Subcommand{"graph", "draw the trend graph of the tests to a PNG, SVG or PDF file", runGraph, true},
    Subcommand{"report", "print the three-page laboratory report of a test to a PDF file", runReport, true},
#endif
};

// The subcommand named on the command line, before the application exists:
// a drawing command needs a widget application, any other none.
const Subcommand* namedSubcommand(int argc, char** argv) {
    // Reads argv before Qt does. A bare "--database" is skipped together with its value, and other
    // options are skipped alone. The first plain word decides the result, and a word that is no
    // command name gives nullptr.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--database") == 0) {
            ++i;
            continue;
        }
        if (argv[i][0] == '-')
            continue;
        for (const auto& c : subcommands) {
            if (std::strcmp(argv[i], c.name) == 0)
                return &c;
        }
        return nullptr;
    }
    return nullptr;
}

// This must be decided before any application object exists, because the kind of application
// depends on the subcommand. Without drawing support every command gets a QCoreApplication.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv) {
#ifdef CORVANE_GRAPH_COMMAND
    const Subcommand* c = namedSubcommand(argc, argv);
    if (c && c->draws) {
        // Drawn without a display, whatever the session has.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc, argv);
    }
#endif
    return std::make_unique<QCoreApplication>(argc, argv);
}

void printUsage(QTextStream& s) {
    s << "Usage: corvane [--database PATH|URL] <command> [options]\n\n"
         "A test database is an SQLite file (PATH) or a database on a PostgreSQL server\n"
         "(URL postgresql://USER@HOST[:PORT]/DBNAME; the password comes from ~/.pgpass\n"
         "or PGPASSWORD).\n\nCommands:\n";
    for (const auto& c : subcommands)
        s << "  " << QString::fromLatin1(c.name).leftJustified(10) << c.summary << '\n';
    s << "\nRun 'corvane <command> --help' for the options of a command.\n";
    s.flush();
}

} // namespace

int main(int argc, char** argv) {
    // The application is created first, because QCoreApplication::arguments() needs it.
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvane"));
    CommandContext ctx;
    QStringList args = QCoreApplication::arguments().mid(1);

    // Only leading dash arguments are global options; the first other word is taken as the
    // command. A "--database" with nothing after it ends up as an unknown option.
    while (!args.isEmpty() && args.front().startsWith(u'-')) {
        const QString opt = args.takeFirst();
        if (opt == u"--help" || opt == u"-h") {
            printUsage(ctx.out);
            return ExitOk;
        }
        if (opt == u"--database" && !args.isEmpty()) {
            ctx.database = args.takeFirst();
        } else if (opt.startsWith(u"--database=")) {
            // 11 is the length of "--database=", so "--database=x.db" gives "x.db".
            ctx.database = opt.mid(11);
        } else {
            printUsage(ctx.err);
            return ctx.fail(QStringLiteral("unknown option %1").arg(opt), ExitUsage);
        }
    }
    if (args.isEmpty()) {
        printUsage(ctx.err);
        return ExitUsage;
    }
    const QString name = args.takeFirst();
    for (const auto& c : subcommands) {
        if (name == QLatin1String(c.name))
            return c.run(ctx, args);
    }
    printUsage(ctx.err);
    return ctx.fail(QStringLiteral("unknown command '%1'").arg(name), ExitUsage);
}
