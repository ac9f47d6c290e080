/*
 * Keeps the connection local to the try block, so it is gone before run() returns either text.
 */
#include "testdb/OwnConnection.h"

namespace corvane {

QString OwnConnection::run(const QString& path, TestDatabase::Access access,
                           const std::function<void(TestDatabase&)>& work) {
    try {
        TestDatabase db;
        db.open(path, access);
        work(db);
    } catch (const DatabaseError& e) {
        return e.text();
    }
    return {};
}

} // namespace corvane
