#pragma once
// The code and climate lines a KVT2/FOJ2 calibration shows for the
// counter's last result. They are taken when a result arrives and cleared
// when it goes, except that a continuous test keeps its code line until the
// next result replaces it.

#include "instruments/kvt2.h"

#include <QString>

namespace corvane::cal {

class Kvt2ResultLines {
public:
    // A result arrived: its lines are kept, and its exchange text (record
    // header and line) is returned for the test database.
    QString take(const kvt2& counter);
    // The result went away.
    void clear(const kvt2& counter);

    const QString& code() const { return code_; }
    const QString& climate() const { return climate_; }

private:
    QString code_;
    QString climate_;
};

} // namespace corvane::cal
