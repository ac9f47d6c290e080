#pragma once
// What a report form shows for a control of one test: the test's value as
// typed or stored, the chosen entry's text for a list, a tick for a check
// box, and on the printed page 3 the Description and Explanation of the
// test's reference system as the Reference table holds them.

#include "reports/ReportField.h"

namespace corvane {

class TestDatabase;
class TestRecordEditor;
class TextTable;

class ReportValues {
public:
    ReportValues(const TestDatabase& db, const TextTable& texts) : db_(db), texts_(texts) {}

    // The text of `field` for the test `editor` shows (with its unsaved edits).
    QString text(const TestRecordEditor& editor, const ReportField& field) const;
    bool ticked(const TestRecordEditor& editor, const ReportField& field) const;
    // The entries of a list control (the reference systems' Description
    // values, "?" for an empty one, for the printed page's list).
    QStringList entries(const ReportField& field) const;

private:
    // Description and Explanation of the reference system `id`; empty
    // when there is none.
    std::pair<QString, QString> referenceTexts(const QString& id) const;

    const TestDatabase& db_;
    const TextTable& texts_;
};

} // namespace corvane
