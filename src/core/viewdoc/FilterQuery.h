#pragma once
// The filter and sort of a view document turned into SQL over qryLog: the
// conditions part (" WHERE ..." or empty) with its bound values, and the
// sort part (" ORDER BY ..."). Every column name in it is a column of
// qryLog, quoted; every value the user typed or chose is a bound value.

#include <QString>
#include <QVariantList>

namespace corvane {

struct FilterQuery {
    QString conditions;
    QVariantList values;
    QString orderBy;

    // "SELECT <what> FROM qryLog" with the conditions, with or without the sort.
    QString select(const QString& what, bool sorted) const;
};

} // namespace corvane
