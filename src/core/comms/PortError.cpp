/*
 * The what() text is built once from message(), which needs id_ and reason_ to be set first.
 */
#include "comms/PortError.h"

namespace corvane {

PortError::PortError(Str id, QString reason)
    : id_(id), reason_(std::move(reason)), what_(message().toUtf8()) {}

QString PortError::message() const {
    const QString text = builtinText(id_);
    return reason_.isEmpty() ? text : text + QLatin1Char('\n') + reason_;
}

} // namespace corvane
