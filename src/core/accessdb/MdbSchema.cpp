/*
 * Reads the column list of one table from mdb-schema's "access" text. The scan skips lines until
 * it finds the table's exact CREATE TABLE line, then reads one column per line until a line starts
 * with ')'. The Access type name is mapped to one of five kinds. A missing table and an unreadable
 * line both throw.
 */
#include "accessdb/MdbSchema.h"

#include "testdb/DatabaseError.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"

#include <QRegularExpression>

namespace corvane {

// Names are compared exactly and with case; any name not listed, "Text" among them, gives Text.
MdbColumn::Kind MdbSchema::kindOf(const QString& accessType) {
    using Kind = MdbColumn::Kind;
    static const QStringList integers{QStringLiteral("Byte"), QStringLiteral("Integer"),
                                      QStringLiteral("Long Integer")};
    static const QStringList reals{QStringLiteral("Single"), QStringLiteral("Double"),
                                   QStringLiteral("Currency"), QStringLiteral("Numeric")};
    if (integers.contains(accessType))
        return Kind::Integer;
    if (reals.contains(accessType))
        return Kind::Real;
    if (accessType == u"Boolean")
        return Kind::Boolean;
    if (accessType == u"DateTime")
        return Kind::DateTime;
    return Kind::Text;
}

std::vector<MdbColumn> MdbSchema::columns(const QByteArray& schemaText, const QString& table) {
    // Captures the bracketed name and the type words up to '(' or ',', with trailing spaces
    // removed; the size in parentheses is ignored. "[Code]  Text (50)," gives "Code" and "Text".
    static const QRegularExpression column(
        QStringLiteral(R"(^\s*\[([^\]]+)\]\s+([^(,]*[^(,\s])\s*(?:\([^)]*\))?\s*,?\s*$)"));
    const QString start = QStringLiteral("CREATE TABLE [%1]").arg(table);
    std::vector<MdbColumn> columns;
    bool inTable = false;
    for (const QString& raw : QString::fromUtf8(schemaText).split(u'\n')) {
        const QString line = raw.trimmed();
        if (!inTable) {
            inTable = line == start;
            continue;
        }
        if (line.startsWith(u')'))
            break;
        // The opening parenthesis may stand on a line of its own.
        if (line == u"(" || line.isEmpty())
            continue;
        const QRegularExpressionMatch m = column.match(line);
        if (!m.hasMatch())
            throw DatabaseError(printfFormat(builtinText(Str::MdbTableUnreadable),
                                             {table, QStringLiteral("mdb-schema: ") + line}));
        columns.push_back({m.captured(1), kindOf(m.captured(2))});
    }
    // When the CREATE TABLE line never appears, no columns are collected, so this message also
    // covers a missing table.
    if (columns.empty())
        throw DatabaseError(printfFormat(builtinText(Str::MdbTableWithoutColumns), {table}));
    return columns;
}

} // namespace corvane
