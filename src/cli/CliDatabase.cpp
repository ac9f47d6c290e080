/*
 * Supplies the console form of the user interface that the database code reports through, and
 * opens the test database for a subcommand. A database named with `--database` is opened directly
 * and must have the current layout. Without that option, the locator chooses the database from the
 * settings.
 */
#include "CliDatabase.h"

#include "settings/AppSettings.h"
#include "testdb/DatabaseLocation.h"
#include "testdb/TestDatabaseLocator.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

namespace corvane::cli {

void CliUi::showError(const QString& text) {
    ctx_.err << ctx_.program << ": " << text.trimmed() << Qt::endl;
}

void CliUi::showInformation(const QString& text) { ctx_.out << text.trimmed() << Qt::endl; }

// Nothing is read from the input: without `--yes` the question is printed with a hint and the
// answer is no.
bool CliUi::confirm(const QString& question) {
    if (assumeYes_)
        return true;
    ctx_.err << question.trimmed() << "\n(not confirmed: run again with --yes to go ahead)"
             << Qt::endl;
    return false;
}

bool openDatabase(CommandContext& ctx, TestDatabase& db) {
    // Any layout other than the current one is refused here; nothing is upgraded.
    if (ctx.database) {
        try {
            db.open(*ctx.database);
            const DatabaseLayout layout = db.layout();
            if (layout == DatabaseLayout::Current)
                return true;
            // A server that holds no test database gets a message naming the database, the server
            // and the location; every other layout points to `db upgrade`.
            if (db.isServer() && layout == DatabaseLayout::NotATestDatabase) {
                const DatabaseLocation where = DatabaseLocation::parse(db.path());
                ctx.fail(builtinText(Str::UnableToOpenTestsDatabase) +
                         printfFormat(builtinText(Str::DatabaseServerNoTestDatabase),
                                      {where.database(), where.serverName(), where.text()}));
            } else {
                ctx.fail(builtinText(Str::UnableToOpenTestsDatabase) +
                         QStringLiteral("%1 is not a current test database (see 'corvane db upgrade').")
                             .arg(*ctx.database));
            }
        } catch (const DatabaseError& e) {
            ctx.fail(builtinText(Str::UnableToOpenTestsDatabase) + e.text());
        }
        // Reached after every failure, so the database is never left open when false is returned.
        db.close();
        return false;
    }
    AppSettings settings;
    // Built with yes not assumed, so any confirmation the locator asks for is declined.
    CliUi ui(ctx, false);
    TestDatabaseLocator(settings, ui).open_test_database(db);
    // A settings error report is only a warning; it does not fail the command.
    if (const QString report = settings.takeErrorReport(); !report.isEmpty())
        ctx.err << ctx.program << ": warning: " << report << Qt::endl;
    if (!db.isOpen())
        ctx.fail(QStringLiteral("no test database; give one with --database PATH|URL or make one "
                                "with 'corvane db init PATH|URL'"));
    return db.isOpen();
}

} // namespace corvane::cli
