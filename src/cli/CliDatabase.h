#pragma once
// How subcommands reach the test database: --database PATH when given,
// otherwise the same settings the desktop program uses. Questions are
// answered by --yes; there is no file dialog on the command line.

#include "CommandContext.h"

#include "testdb/DatabaseUi.h"
#include "testdb/TestDatabase.h"

namespace corvane::cli {

class CliUi : public DatabaseUi {
public:
    CliUi(CommandContext& ctx, bool assumeYes) : ctx_(ctx), assumeYes_(assumeYes) {}
    void showError(const QString& text) override;
    void showInformation(const QString& text) override;
    bool confirm(const QString& question) override;
    std::optional<QString> locateDatabase() override { return std::nullopt; }

private:
    CommandContext& ctx_;
    bool assumeYes_;
};

// Opens the database for a subcommand; on failure prints why and returns false.
bool openDatabase(CommandContext& ctx, TestDatabase& db);

} // namespace corvane::cli
