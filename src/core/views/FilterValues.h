#pragma once
// The entries of a test list filter box: the distinct values of one field,
// as cell texts, in the field's own order. Fields of the test table are read
// from Log; NAS_Class, AS4059 and fields only the view qryLog has are read
// from qryLog.

#include "viewdoc/FieldDescription.h"

#include <QStringList>

namespace corvane {

class TestDatabase;

class FilterValues {
public:
    // Throws DatabaseError; an unknown field gives no values.
    static QStringList distinct(const TestDatabase& db, const FieldDescription& field);
};

} // namespace corvane
