#pragma once
// Work on a worker thread with a connection of its own to the test database:
// a connection belongs to the thread that opened it, so the window's
// connection never leaves its thread. The connection closes when the work
// is done.

#include "testdb/TestDatabase.h"

#include <QString>

#include <functional>

namespace corvane {

class OwnConnection {
public:
    // Opens `path` and runs `work` on it. Returns the engine's text when the
    // file could not be opened or the work threw DatabaseError, an empty
    // text when the work ran to its end.
    static QString run(const QString& path, TestDatabase::Access access,
                       const std::function<void(TestDatabase&)>& work);
};

} // namespace corvane
