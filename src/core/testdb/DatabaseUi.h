#pragma once
// What the database maintenance steps need from the person at the screen.
// The desktop program answers with message boxes and file dialogs, the
// command line with its --yes flag and standard error, tests with a script.

#include <QString>

#include <optional>

namespace corvane {

class DatabaseUi {
public:
    virtual ~DatabaseUi() = default;
    virtual void showError(const QString& text) = 0;
    virtual void showInformation(const QString& text) = 0;
    virtual bool confirm(const QString& question) = 0;
    // Asks for a database file (the desktop dialog may also make a new one);
    // nullopt when the person cancels.
    virtual std::optional<QString> locateDatabase() = 0;
};

} // namespace corvane
