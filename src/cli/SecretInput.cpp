#include "SecretInput.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace corvane::cli {

namespace {

// What a signal handler needs to give the terminal its echo back.
termios terminalBeforeSecret;

void restoreTerminalAndEnd(int signal) {
    // Both are safe in a signal handler.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &terminalBeforeSecret);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

SecretInput::SecretInput() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0)
        return;
    terminalBeforeSecret = saved_;
    struct sigaction restore {};
    restore.sa_handler = restoreTerminalAndEnd;
    sigemptyset(&restore.sa_mask);
    for (std::size_t i = 0; i < std::size(endingSignals); ++i)
        sigaction(endingSignals[i], &restore, &previous_[i]);
    handlersSet_ = true;

    termios quiet = saved_;
    // The line end is still echoed, so that the next prompt starts a line.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    // Characters typed before echo went off are dropped rather than read as
    // part of the secret.
    echoOff_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
}

SecretInput::~SecretInput() {
    if (echoOff_)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    if (handlersSet_) {
        for (std::size_t i = 0; i < std::size(endingSignals); ++i)
            sigaction(endingSignals[i], &previous_[i], nullptr);
    }
}

std::optional<QString> SecretInput::readLine(const QString& prompt) {
    if (echoOff_) {
        std::fputs(prompt.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }
    std::string line;
    if (!std::getline(std::cin, line))
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromLocal8Bit(line);
}

} // namespace corvane::cli
