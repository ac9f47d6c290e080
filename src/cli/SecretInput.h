#pragma once
// Reads secrets from standard input line by line. On a terminal the typed
// characters are not shown (echo is off for the life of the object, and put
// back as it was however the command ends normally) and each line is asked
// for with a prompt on standard error; from a pipe or file the lines are
// read as they come, without prompts, so that scripts and tests can give
// them.

#include <QString>

#include <termios.h>

#include <optional>

namespace corvane::cli {

class SecretInput {
public:
    SecretInput();
    ~SecretInput();
    SecretInput(const SecretInput&) = delete;
    SecretInput& operator=(const SecretInput&) = delete;

    // One line without its line end; none when the input ended first.
    std::optional<QString> readLine(const QString& prompt);

private:
    bool echoOff_ = false;
    termios saved_{};
};

} // namespace corvane::cli
