#include "SecretInput.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace corvane::cli {

SecretInput::SecretInput() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0)
        return;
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
