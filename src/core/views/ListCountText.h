#pragma once
// The status bar's count of the tests a list shows: "250 tests", or with a
// filter "12 of 250 tests". The total is read only while a filter is set.

#include <QString>

namespace corvane {

class CKVTDoc;
class TestDatabase;

// Throws DatabaseError when the total cannot be read.
QString listCountText(const CKVTDoc& doc, TestDatabase& db);

} // namespace corvane
