#pragma once
// The report forms: the four report sheets on which the laboratory data of a
// test are typed in, and the three printed report pages. Each is a title and
// its groups of controls, every control bound to one column of the test
// query; the panes and the printed report are laid out from these lists.

#include "reports/ReportField.h"

#include <QStringList>

#include <optional>

namespace corvane {

struct ReportForm {
    // The keys of the first entries of the numbered lists in the text table.
    static constexpr int sampleMethodKey = 3001;
    static constexpr int countingFailureKey = 2001;
    static constexpr int referenceSystemKey = 1001;
    static constexpr int sheetCount = 4;
    static constexpr int pageCount = 3;

    QString title;
    std::vector<ReportGroup> groups;

    // Report sheet 1 .. 4; page 1 .. 3 of the printed report.
    static const ReportForm& sheet(int number);
    static const ReportForm& page(int number);

    // Every control of the form, group by group.
    std::vector<ReportField> fields() const;
    // The columns the form lets the user change.
    QStringList editableColumns() const;
    // The control of `column`; none when the form has none.
    std::optional<ReportField> field(const QString& column) const;
};

} // namespace corvane
