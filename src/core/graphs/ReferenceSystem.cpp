/*
 * Reads reference systems from the Reference table, finds their names and explanations in the text
 * table by fixed key ranges, and writes a test's tie to a system into the Log table. The stored
 * ReferenceID is one more than a list entry, so ofTest and tie share that mapping.
 */
#include "graphs/ReferenceSystem.h"

#include "lang/TextTable.h"
#include "testdb/TestDatabase.h"

#include <QSqlQuery>

namespace corvane {

namespace {

constexpr int nameKeys = 1000;
constexpr int explanationKeys = 1100;

const char* const lowerColumns[] = {"Count4", "Count6", "Count14", "Count21",
                                    "Count25", "Count38", "Count50", "Count68"};

// Both a null value and -1 mean that the channel has no limit, which later becomes a gap in the
// chart.
std::optional<double> limit(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    const qlonglong v = value.toLongLong();
    return v == -1 ? std::nullopt : std::optional(static_cast<double>(v));
}

} // namespace

std::optional<ReferenceSystem> ReferenceSystem::read(const TestDatabase& db, qint64 id) {
    QStringList columns;
    // The eight lower columns come first and their "_Upper" partners follow in the same order, so
    // result column i is a lower limit and column i + 8 is the matching upper one.
    for (const char* name : lowerColumns)
        columns << QStringLiteral("\"%1\"").arg(QLatin1StringView(name));
    for (const char* name : lowerColumns)
        columns << QStringLiteral("\"%1_Upper\"").arg(QLatin1StringView(name));
    QSqlQuery q = db.exec(QStringLiteral("SELECT ") + columns.join(u',') +
                              QStringLiteral(" FROM \"Reference\" WHERE \"ID\" = ?"),
                          {id});
    if (!q.next())
        return std::nullopt;
    ReferenceSystem system;
    system.id = id;
    for (int i = 0; i < 8; ++i) {
        system.lower[static_cast<std::size_t>(i)] = limit(q.value(i));
        system.upper[static_cast<std::size_t>(i)] = limit(q.value(i + 8));
    }
    return system;
}

std::optional<ReferenceSystem> ReferenceSystem::ofTest(const TestDatabase& db, const QVariant& referenceId) {
    bool ok = false;
    const qint64 id = referenceId.toLongLong(&ok);
    // A referenceId that is not a number fails with ok false. ID 1 is the "no reference" system
    // and is never read.
    if (referenceId.isNull() || !ok || id == 1)
        return std::nullopt;
    return read(db, id);
}

QStringList ReferenceSystem::names(const TextTable& texts) {
    QStringList list;
    // At most the 99 systems whose names stay below the explanations' keys.
    for (int id = 1; id < explanationKeys - nameKeys; ++id) {
        const QString text = texts.text_translation(nameKeys + id);
        if (text == TextTable::missingText())
            break;
        list << text;
    }
    return list;
}

QString ReferenceSystem::name(const TextTable& texts, qint64 id) {
    return texts.text_translation(nameKeys + static_cast<int>(id));
}

QString ReferenceSystem::explanation(const TextTable& texts, qint64 id) {
    return texts.text_translation(explanationKeys + static_cast<int>(id));
}

void ReferenceSystem::tie(const TestDatabase& db, qint64 testId, int entry) {
    // Entry -1 stores a null ReferenceID. Entry 0 stores 1, which ofTest reads as no reference.
    db.update(QStringLiteral("Log"), testId,
              {{QStringLiteral("ReferenceID"), entry < 0 ? QVariant() : QVariant(entry + 1)}});
}

} // namespace corvane
