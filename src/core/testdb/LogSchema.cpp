/*
 * Holds the test table's columns in one compile-time array filled from LogColumns.inc, with a
 * name-to-position hash beside it. Every lookup goes through one of the two, and a position is
 * simply an index into that array.
 */
#include "testdb/LogSchema.h"

#include <QHash>

#include <array>
#include <stdexcept>

namespace corvane {
namespace {

using enum ColumnType;

constexpr std::array logColumns{
#define LOG_COLUMN(name, type) LogColumn{#name, type},
#include "testdb/LogColumns.inc"
#undef LOG_COLUMN
};

const QHash<QString, int>& positionsByName() {
    // Built once, at the first lookup, from the array, so each name maps to its index there.
    static const QHash<QString, int> map = [] {
        QHash<QString, int> m;
        for (int i = 0; i < int(logColumns.size()); ++i)
            m.insert(QString::fromLatin1(logColumns[i].name), i);
        return m;
    }();
    return map;
}

} // namespace

namespace LogSchema {

int layoutVersion() { return LOG_LAYOUT_VERSION; }

std::span<const LogColumn> columns() { return logColumns; }

const LogColumn& column(FieldPosition position) {
    if (position.value < 0 || position.value >= int(logColumns.size()))
        throw std::out_of_range("field position outside the test table");
    return logColumns[position.value];
}

std::optional<FieldPosition> positionOf(const QString& name) {
    const auto it = positionsByName().find(name);
    if (it == positionsByName().end())
        return std::nullopt;
    return FieldPosition(*it);
}

bool isColumn(const QString& name) { return positionsByName().contains(name); }

QString quoted(const QString& name) { return quoteIdentifier(name); }

} // namespace LogSchema

// Doubles each embedded quote before wrapping, so a"b becomes "a""b".
QString quoteIdentifier(const QString& name) {
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

} // namespace corvane
