#include "exchange/RecordImporter.h"

#include "exchange/ExchangeText.h"
#include "exchange/ExchangeTimestamp.h"
#include "exchange/ExchangeValue.h"
#include "exchange/ImportReporter.h"
#include "testdb/LogSchema.h"
#include "testdb/SqliteStatement.h"
#include "testdb/TestDatabase.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"
#include "viewdoc/DocumentRegistry.h"


#include <functional>
#include <optional>
#include <vector>

namespace corvane {

namespace {

const QString logTable = QStringLiteral("Log");
constexpr qsizetype maxTextLength = 255;

// A column of Log that the header names, with the header fields that feed it
// (the last non-empty one wins when a name is repeated).
struct ColumnFeed {
    QString name;
    ColumnType type;
    std::vector<qsizetype> headerPositions;
};

struct Converted {
    QVariant value;
    QString error;
    bool rejectsTest = true; // false: the field is left empty and the test stored
};

Converted convert(const ColumnFeed& column, const QString& text, const QDateTime& timestamp,
                  const std::function<QDateTime(const QDateTime&)>& toStored) {
    switch (column.type) {
    case ColumnType::Date:
        // Other dates than DateTime (SampleDate) keep their own value when it
        // is one, so that an export and an import give them back; otherwise
        // they take the row's timestamp.
        if (const auto own = ExchangeTimestamp::parse(text))
            return {ExchangeTimestamp::storedText(toStored(*own)), {}};
        return {ExchangeTimestamp::storedText(timestamp), {}};
    case ColumnType::Double:
        if (const auto v = ExchangeValue::parseDouble(text))
            return {*v, {}};
        return {{}, QStringLiteral("The text is not a number."), false};
    case ColumnType::Long:
        if (const auto v = ExchangeValue::parseLong(text))
            return {static_cast<qlonglong>(*v), {}};
        return {{}, QStringLiteral("The text is not a whole number in the range of a 32-bit integer.")};
    case ColumnType::Boolean:
        if (const auto v = ExchangeValue::parseBoolean(text))
            return {*v ? 1LL : 0LL, {}};
        return {{}, QStringLiteral("The text is not a yes/no value.")};
    case ColumnType::Text: {
        const QString value = column.name == u"ISO_Code" ? ExchangeValue::isoCode(text)
                                                         : ExchangeValue::importedText(text);
        if (value.toUcs4().size() > maxTextLength)
            return {{}, column.name + QStringLiteral(" is longer than 255 characters")};
        return {value, {}};
    }
    }
    return {{}, {}};
}

// A field as a report shows it: its first characters only, so that one
// runaway field does not flood the report.
QString shownField(const QString& text) {
    constexpr qsizetype shown = 100;
    if (text.size() <= shown)
        return text;
    return text.left(text.at(shown - 1).isHighSurrogate() ? shown - 1 : shown);
}

class Reporter {
public:
    explicit Reporter(ImportReporter* r) : r_(r) {}
    void line(const QString& text) const {
        if (r_)
            r_->report_line(text);
    }

private:
    ImportReporter* r_;
};

} // namespace

QString ImportResult::summary() const {
    if (notExchangeText)
        return builtinText(Str::NotAnExchangeText);
    return printfFormat(builtinText(Str::ImportSummary), {added, duplicates, rejectedLines()});
}

RecordImporter::RecordImporter(TestDatabase& db, DocumentRegistry* registry)
    : db_(db), registry_(registry), now_([] { return QDateTime::currentDateTime(); }) {}

QDateTime RecordImporter::stored(const QDateTime& parsed, int offsetMinutes) const {
    return convert_ ? convert_(parsed) : ExchangeTimestamp::shifted(parsed, offsetMinutes);
}

ImportResult RecordImporter::import_records(const QString& text, ImportReporter* reporter,
                                            int offsetMinutes) {
    ImportResult result;
    const Reporter report(reporter);
    ExchangeText reader(text);
    const QStringList header = ExchangeText::splitFields(reader.nextLine());

    // Column feeds in the table's column order; ID is never imported.
    // DateTime is always written: a row without a valid one gets the
    // current time, which the duplicate check then finds.
    std::vector<ColumnFeed> feeds;
    bool namesAColumn = false;
    for (const QString& column : db_.existingColumnsOf(logTable)) {
        if (column == u"ID")
            continue;
        ColumnFeed feed{column, ColumnType::Text, {}};
        if (const auto position = LogSchema::positionOf(column))
            feed.type = LogSchema::column(*position).type;
        for (qsizetype h = 0; h < header.size(); ++h) {
            if (header[h] == column)
                feed.headerPositions.push_back(h);
        }
        namesAColumn = namesAColumn || !feed.headerPositions.empty();
        if (!feed.headerPositions.empty() || column == u"DateTime")
            feeds.push_back(std::move(feed));
    }
    if (!namesAColumn) {
        result.notExchangeText = true;
        return result;
    }
    const qsizetype dateTimePos = header.indexOf(QStringLiteral("DateTime"));
    const qsizetype machinePos = header.indexOf(QStringLiteral("Machine"));

    QStringList names;
    QStringList marks;
    for (const ColumnFeed& feed : feeds) {
        names << quoteIdentifier(feed.name);
        marks << QStringLiteral("?");
    }
    SqliteStatement insert(db_, QStringLiteral("INSERT INTO \"Log\" (") + names.join(u',') +
                                    QStringLiteral(") VALUES (") + marks.join(u',') + u')');
    SqliteStatement duplicate(db_,
                              QStringLiteral("SELECT 1 FROM \"Log\" WHERE \"DateTime\" = ? LIMIT 1"));

    std::optional<TestDatabase::Transaction> transaction;
    int inTransaction = 0;
    int addedInTransaction = 0;
    const auto commit = [&] {
        if (transaction) {
            transaction->commit();
            transaction.reset();
            result.added += addedInTransaction;
        }
        inTransaction = 0;
        addedInTransaction = 0;
    };

    const auto toStored = [this, offsetMinutes](const QDateTime& parsed) {
        return stored(parsed, offsetMinutes);
    };
    int invalidCount = 0;
    while (!reader.atEnd()) {
        const QStringView line = reader.nextLine();
        if (line.isEmpty())
            break;
        const QStringList fields = ExchangeText::splitFields(line);
        if (fields.size() != header.size()) {
            ++result.malformed;
            continue;
        }
        const QString dateTimeText = dateTimePos >= 0 ? fields[dateTimePos] : QString();
        const QString machineText = machinePos >= 0 ? fields[machinePos] : QString();

        QDateTime timestamp;
        if (const auto parsed = ExchangeTimestamp::parse(dateTimeText)) {
            timestamp = stored(*parsed, offsetMinutes);
        } else {
            const QDateTime now = now_();
            timestamp = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(),
                                                    now.time().second()),
                                  Qt::UTC)
                            .addSecs(invalidCount);
            ++invalidCount;
            ++result.invalidTimestamps;
            report.line(machineText + u':' + dateTimeText + u':' +
                        builtinText(Str::InvalidTimestamp));
        }

        if (!transaction)
            transaction.emplace(db_);
        ++inTransaction;
        try {
            duplicate.bindText(0, ExchangeTimestamp::storedText(timestamp));
            const bool exists = duplicate.step();
            duplicate.reset();
            if (exists) {
                ++result.duplicates;
            } else {
                bool refused = false;
                for (std::size_t i = 0; i < feeds.size() && !refused; ++i) {
                    const ColumnFeed& feed = feeds[i];
                    QVariant value;
                    if (feed.name == u"DateTime")
                        value = ExchangeTimestamp::storedText(timestamp);
                    for (const qsizetype h : feed.headerPositions) {
                        const QString& fieldText = fields[h];
                        if (fieldText.isEmpty() || feed.name == u"DateTime")
                            continue;
                        const Converted c = convert(feed, fieldText, timestamp, toStored);
                        if (!c.error.isEmpty()) {
                            const QString problem = printfFormat(builtinText(Str::UnableToAddField),
                                                                 {feed.name, shownField(fieldText)}) +
                                                    c.error;
                            if (!c.rejectsTest) {
                                report.line(problem + u' ' + builtinText(Str::FieldLeftEmpty));
                                continue;
                            }
                            report.line(problem);
                            report.line(builtinText(Str::RecordSkipped));
                            refused = true;
                            break;
                        }
                        value = c.value;
                    }
                    insert.bind(static_cast<int>(i), value);
                }
                if (refused) {
                    ++result.rejected;
                } else {
                    insert.step();
                    insert.reset();
                    ++addedInTransaction;
                }
            }
        } catch (const DatabaseError& e) {
            // Only a row the table's rules refused is skipped; a database
            // that cannot be written stops the import, and the rows of this
            // batch roll back with the transaction.
            if (!e.refusedRow())
                throw;
            ++result.rejected;
            report.line(builtinText(Str::SkippingRecord) + u':' + machineText + u':' +
                        dateTimeText + u':' + e.text());
        }
        if (inTransaction >= batchSize_)
            commit();
    }
    commit();
    if (registry_)
        registry_->broadcast(Hint::TestsChanged);
    return result;
}

} // namespace corvane
