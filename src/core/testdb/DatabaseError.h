#pragma once
// An error of the database engine. what() and text() carry the engine's own
// description, which callers append to their message for the user.

#include <QString>

#include <stdexcept>

namespace corvane {

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& engineText)
        : std::runtime_error(engineText.toStdString()), text_(engineText) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

} // namespace corvane
