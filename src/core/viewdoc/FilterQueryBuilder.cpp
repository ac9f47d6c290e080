#include "viewdoc/FilterQueryBuilder.h"

#include "exchange/ExchangeTimestamp.h"
#include "exchange/ExchangeValue.h"

#include <cmath>

namespace corvane {

namespace {

// A number text as a bound value: whole numbers as integers, others as
// doubles, anything else as null (which compares as false).
QVariant numberValue(const QString& text) {
    const auto number = ExchangeValue::parseDouble(text);
    if (!number)
        return QVariant(QMetaType::fromType<qlonglong>());
    if (std::trunc(*number) == *number && std::fabs(*number) < 9.0e15)
        return static_cast<qlonglong>(*number);
    return *number;
}

QString dateValue(const QString& text) {
    const auto time = ExchangeTimestamp::parse(text);
    return time ? ExchangeTimestamp::storedText(*time) : text;
}

} // namespace

QString FilterQuery::select(const QString& what, bool sorted) const {
    return QStringLiteral("SELECT ") + what + QStringLiteral(" FROM \"qryLog\"") + conditions +
           (sorted ? orderBy : QString());
}

FilterQuery FilterQueryBuilder::build(const CKVTQuery& query) const {
    FilterQuery result;
    const auto add = [&](const QStringList& texts, const char* op) {
        const std::size_t n = std::min(fields_.size(), static_cast<std::size_t>(texts.size()));
        for (std::size_t i = 0; i < n; ++i) {
            const QString& text = texts[static_cast<qsizetype>(i)];
            if (text.isEmpty())
                continue;
            const FieldDescription& field = fields_[i];
            const bool equals = op[0] == '=';
            QString column = quoteIdentifier(field.name);
            QVariant value;
            switch (field.type) {
            case ColumnType::Text:
                value = text;
                break;
            case ColumnType::Date:
                value = dateValue(text);
                break;
            case ColumnType::Double:
                if (equals) {
                    column = QStringLiteral("printf('%g', ") + column + u')';
                    value = text.trimmed();
                } else {
                    value = numberValue(text);
                }
                break;
            case ColumnType::Long:
            case ColumnType::Boolean:
                value = numberValue(text);
                break;
            }
            // A fraction stays one against a whole-number column: a server
            // would take the value as of the column's type, and round it.
            const QString mark = value.typeId() == QMetaType::Double
                                     ? QStringLiteral("CAST(? AS DOUBLE PRECISION)")
                                     : QStringLiteral("?");
            result.conditions += (result.values.isEmpty() ? QStringLiteral(" WHERE ")
                                                          : QStringLiteral(" AND ")) +
                                 column + u' ' + QLatin1StringView(op) + u' ' + mark;
            result.values.append(value);
        }
    };
    add(query.fromTexts, ">=");
    add(query.toTexts, "<=");
    add(query.equalsTexts, "=");
    const auto [field, direction] = checkedSort(query);
    // Empty values first, as SQLite sorts them (a server puts them last), and
    // tests of equal value in the order of their keys: the list is the same
    // row for row on either engine.
    const bool descending = direction == CKVTQuery::descending();
    result.orderBy = QStringLiteral(" ORDER BY ") + quoteIdentifier(field) + direction +
                     (descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST"));
    if (field != u"ID")
        result.orderBy += QStringLiteral(", \"ID\"") + direction;
    return result;
}

std::pair<QString, QString> FilterQueryBuilder::checkedSort(const CKVTQuery& query) const {
    QString name = query.sortField;
    if (name.size() > 2 && name.startsWith(u'[') && name.endsWith(u']'))
        name = name.mid(1, name.size() - 2);
    for (const FieldDescription& f : fields_) {
        if (f.name == name)
            return {name, query.sortDirection == CKVTQuery::descending() ? CKVTQuery::descending()
                                                                          : QString()};
    }
    return {QStringLiteral("DateTime"), CKVTQuery::descending()};
}

} // namespace corvane
