#pragma once
// The error raised when a serial port cannot be opened. It carries the
// string-table id of the message to show (161 to 163) and, where the system
// told us why, a second text that says what the user can do about it.

#include "text/Str.h"

#include <QString>

#include <exception>

namespace corvane {

class PortError : public std::exception {
public:
    explicit PortError(Str id, QString reason = {});

    Str id() const noexcept { return id_; }
    // The explanation of the cause (empty when there is none).
    const QString& reason() const noexcept { return reason_; }
    // The text to show: the message of the id, then the reason on its own line.
    QString message() const;
    const char* what() const noexcept override { return what_.constData(); }

private:
    Str id_;
    QString reason_;
    QByteArray what_;
};

} // namespace corvane
