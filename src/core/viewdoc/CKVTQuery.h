#pragma once
// The filter texts and the sort of a view document. The texts are what the
// user chose in the three filter rows of the test list, one per field
// position (empty: no condition).

#include <QString>
#include <QStringList>

namespace corvane {

struct CKVTQuery {
    QStringList equalsTexts;
    QStringList fromTexts;
    QStringList toTexts;
    QString sortField;       // a column name of qryLog
    QString sortDirection;   // "" or " DESC"

    static QString descending() { return QStringLiteral(" DESC"); }

    bool operator==(const CKVTQuery&) const = default;
};

} // namespace corvane
