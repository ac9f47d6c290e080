/*
 * Builds a test list query from the --where conditions. allTestsQuery must run first: it sizes the
 * equals, from and to lists to one empty text per field, and addCondition writes into them by the
 * field's position. addCondition splits at the first '=' and uses the character before it to pick
 * the list. For "size>=10" the name is "size" and "10" goes into fromTexts. "size >= 10" has a
 * space before '=', so the name becomes "size >", matches no field and is refused.
 */
#include "WhereConditions.h"

namespace corvane::cli {

CKVTQuery allTestsQuery(const std::vector<FieldDescription>& fields) {
    CKVTQuery query;
    const QStringList empty(static_cast<qsizetype>(fields.size()), QString());
    query.equalsTexts = query.fromTexts = query.toTexts = empty;
    return query;
}

bool addCondition(const QString& condition, const std::vector<FieldDescription>& fields, CKVTQuery& query) {
    const qsizetype eq = condition.indexOf(u'=');
    // -1 means there is no '=' and 0 means the name is empty; both are refused.
    if (eq <= 0)
        return false;
    QStringList* texts = &query.equalsTexts;
    qsizetype nameEnd = eq;
    if (condition[eq - 1] == u'>') {
        texts = &query.fromTexts;
        nameEnd = eq - 1;
    } else if (condition[eq - 1] == u'<') {
        texts = &query.toTexts;
        nameEnd = eq - 1;
    }
    const QString name = condition.left(nameEnd).trimmed();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name == name) {
            (*texts)[static_cast<qsizetype>(i)] = condition.mid(eq + 1);
            return true;
        }
    }
    return false;
}

QString addConditions(const QString& command, const QStringList& conditions,
                      const std::vector<FieldDescription>& fields, CKVTQuery& query) {
    // Stops at the first condition that fails, so the conditions before it are already written
    // into `query`.
    for (const QString& condition : conditions) {
        if (!addCondition(condition, fields, query))
            return QStringLiteral("%1: '%2' is not FIELD=VALUE, FIELD>=VALUE or FIELD<=VALUE with a field of the "
                                  "test list")
                .arg(command, condition);
    }
    return {};
}

} // namespace corvane::cli
