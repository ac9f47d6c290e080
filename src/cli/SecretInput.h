#pragma once
// Reads secrets from standard input line by line. On a terminal the typed
// characters are not shown (echo is off for the life of the object, and put
// back as it was when the command ends, also by Ctrl+C or a termination
// signal meanwhile) and each line is asked for with a prompt on standard
// error; from a pipe or file the lines are read as they come, without
// prompts, so that scripts and tests can give them. One object at a time.

#include <QString>

#include <csignal>
#include <termios.h>

#include <iterator>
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
    static constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

    bool handlersSet_ = false;
    bool echoOff_ = false;
    termios saved_{};
    struct sigaction previous_[std::size(endingSignals)]{};
};

} // namespace corvane::cli
