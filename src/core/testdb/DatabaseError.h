#pragma once
// An error of the database engine. what() and text() carry the engine's own
// description, which callers append to their message for the user; the
// engine's result code tells a value a table refused from a database that
// cannot be written at all.

#include <QString>

#include <stdexcept>

namespace corvane {

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& engineText, int engineCode = 0)
        : std::runtime_error(engineText.toStdString()), text_(engineText), code_(engineCode) {}
    // A row that a rule of a table refused, on an engine whose codes are
    // not SQLite's (a PostgreSQL SQLSTATE of class 22 or 23).
    static DatabaseError refusedRowError(const QString& engineText) {
        DatabaseError e(engineText);
        e.refused_ = true;
        return e;
    }
    const QString& text() const { return text_; }

    // The engine's result code (its primary part), 0 when unknown.
    int engineCode() const { return code_ & 0xff; }

    // True when a rule of the table refused the values of one row (a
    // constraint, a trigger, a value too big): the database itself is fine.
    bool refusedRow() const {
        constexpr int tooBig = 18, constraint = 19, mismatch = 20;
        const int code = engineCode();
        return refused_ || code == tooBig || code == constraint || code == mismatch;
    }

private:
    QString text_;
    int code_;
    bool refused_ = false;
};

} // namespace corvane
