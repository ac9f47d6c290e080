/*
 * Turns one test's values into the texts the report forms show. text chooses by the control's
 * kind. A list control maps the stored value to an entry of the text table's numbered list. A
 * reference control, and the explanation column, look up the Reference table by the test's
 * reference id. A check box becomes "1" or "0", and any other control shows the editor's value
 * unchanged. entries supplies the list that text indexes into.
 */
#include "reports/ReportValues.h"

#include "reports/NumberedList.h"
#include "testdb/TestDatabase.h"
#include "views/TestRecordEditor.h"

#include <QSqlQuery>

namespace corvane {

namespace {

const QString explanationColumn = QStringLiteral("ReferenceExplanation");

// An empty Description shows as "?" so that the reference system still has a visible entry.
QString orQuestionMark(const QString& text) { return text.isEmpty() ? QStringLiteral("?") : text; }

} // namespace

std::pair<QString, QString> ReportValues::referenceTexts(const QString& id) const {
    bool ok = false;
    // An empty or non-numeric id gives a pair of empty texts without a query.
    const qint64 key = id.toLongLong(&ok);
    if (!ok)
        return {};
    QSqlQuery q = db_.exec(
        QStringLiteral("SELECT \"Description_en\", \"Explanation_en\" FROM \"Reference\" WHERE \"ID\" = ?"), {key});
    if (!q.next())
        return {};
    // Only the Description gets "?"; an empty Explanation stays empty.
    return {orQuestionMark(q.value(0).toString()), q.value(1).toString()};
}

QStringList ReportValues::entries(const ReportField& field) const {
    if (field.kind == ReportField::Kind::List)
        return NumberedList::entries(texts_, field.firstKey);
    QStringList result;
    if (field.kind == ReportField::Kind::Reference) {
        // Rows come in ID order. Controls that are neither List nor Reference get an empty list.
        QSqlQuery q = db_.exec(QStringLiteral("SELECT \"Description_en\" FROM \"Reference\" ORDER BY \"ID\""));
        while (q.next())
            result << orQuestionMark(q.value(0).toString());
    }
    return result;
}

QString ReportValues::text(const TestRecordEditor& editor, const ReportField& field) const {
    switch (field.kind) {
    case ReportField::Kind::List: {
        const QStringList list = entries(field);
        // A negative position gives an empty text instead of an index outside the list.
        const int position = NumberedList::position(editor.value(field.column), static_cast<int>(list.size()));
        return position < 0 ? QString() : list[position];
    }
    case ReportField::Kind::Reference:
        return referenceTexts(editor.value(field.column)).first;
    case ReportField::Kind::Check:
        return ticked(editor, field) ? QStringLiteral("1") : QStringLiteral("0");
    default:
        break;
    }
    // The explanation is not stored with the test: it comes from the Reference row named by the
    // test's ReferenceID column.
    if (field.column == explanationColumn)
        return referenceTexts(editor.value(QStringLiteral("ReferenceID"))).second;
    return editor.value(field.column);
}

bool ReportValues::ticked(const TestRecordEditor& editor, const ReportField& field) const {
    bool ok = false;
    // An empty or non-numeric value counts as unticked, and any nonzero number, such as -1 or 2,
    // as ticked.
    const qlonglong v = editor.value(field.column).toLongLong(&ok);
    return ok && v != 0;
}

} // namespace corvane
