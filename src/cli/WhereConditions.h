#pragma once
// The --where conditions of the commands that select tests: FIELD=VALUE,
// FIELD>=VALUE and FIELD<=VALUE select as the test list's "equals", "from"
// and "to" filter boxes do. The values become bound values of the query.

#include "viewdoc/CKVTQuery.h"
#include "viewdoc/FieldDescription.h"

#include <vector>

namespace corvane::cli {

// A query over every test, with an empty filter text for each field and
// no sort.
CKVTQuery allTestsQuery(const std::vector<FieldDescription>& fields);

// Puts one condition into the filter texts; false when its field is not a
// column of the test list or it has no operator.
bool addCondition(const QString& condition, const std::vector<FieldDescription>& fields, CKVTQuery& query);
// Puts every condition into the filter texts; the message for `command`
// naming the first condition that could not be put there, else empty.
QString addConditions(const QString& command, const QStringList& conditions,
                      const std::vector<FieldDescription>& fields, CKVTQuery& query);

} // namespace corvane::cli
