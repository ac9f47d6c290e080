#pragma once
// Builds the query of a view document from its filter texts and sort: one
// condition per non-empty filter text, all "from" texts left to right, then
// all "to" texts, then all "equals" texts, joined by AND.
//
// Values are compared the way the test list shows them: texts as texts,
// dates as their stored text, numbers as numbers, and a Double column's
// "equals" text against the "%g" form the list shows. A number text that is
// not a number selects nothing. The sort column must be a column of the
// query and the direction "" or " DESC"; anything else sorts by DateTime,
// newest first. No filter text or sort text can change what the query does.

#include "viewdoc/CKVTQuery.h"
#include "viewdoc/FieldDescription.h"
#include "viewdoc/FilterQuery.h"

#include <utility>
#include <vector>

namespace corvane {

class FilterQueryBuilder {
public:
    explicit FilterQueryBuilder(const std::vector<FieldDescription>& fields) : fields_(fields) {}

    FilterQuery build(const CKVTQuery& query) const;

    // The sort the query would use: a known column and "" or " DESC".
    // Returns the field name and direction actually used.
    std::pair<QString, QString> checkedSort(const CKVTQuery& query) const;

private:
    const std::vector<FieldDescription>& fields_;
};

} // namespace corvane
