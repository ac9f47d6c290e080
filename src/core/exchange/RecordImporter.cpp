#include "exchange/RecordImporter.h"

#include "exchange/ExchangeText.h"
#include "exchange/ExchangeTimestamp.h"
#include "exchange/ExchangeValue.h"
#include "exchange/ImportReporter.h"
#include "testdb/LogSchema.h"
#include "testdb/TestDatabase.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"
#include "viewdoc/DocumentRegistry.h"

#include <QSqlError>
#include <QSqlQuery>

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
};

Converted convert(const ColumnFeed& column, const QString& text, const QDateTime& timestamp,
                  int offsetMinutes) {
    switch (column.type) {
    case ColumnType::Date:
        // DateTime is the row's timestamp. Other dates (SampleDate) keep
        // their own value when it is one, so that an export and an import
        // give them back; otherwise they take the row's timestamp.
        if (column.name != u"DateTime") {
            if (const auto own = ExchangeTimestamp::parse(text))
                return {ExchangeTimestamp::storedText(ExchangeTimestamp::shifted(*own, offsetMinutes)), {}};
        }
        return {ExchangeTimestamp::storedText(timestamp), {}};
    case ColumnType::Double:
        if (const auto v = ExchangeValue::parseDouble(text))
            return {*v, {}};
        return {{}, QStringLiteral("The text is not a number.")};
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

QString engineText(const QSqlQuery& q) {
    const QSqlError e = q.lastError();
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

QSqlQuery prepared(TestDatabase& db, const QString& sql) {
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DatabaseError(engineText(q));
    return q;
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

RecordImporter::RecordImporter(TestDatabase& db, DocumentRegistry* registry)
    : db_(db), registry_(registry), now_([] { return QDateTime::currentDateTime(); }) {}

ImportResult RecordImporter::import_records(const QString& text, ImportReporter* reporter,
                                            int offsetMinutes) {
    ImportResult result;
    const Reporter report(reporter);
    ExchangeText reader(text);
    const QStringView headerLine = reader.nextLine();
    if (headerLine.isEmpty())
        return result;
    const QStringList header = ExchangeText::splitFields(headerLine);

    // Column feeds in the table's column order; ID is never imported.
    std::vector<ColumnFeed> feeds;
    for (const QString& column : db_.columnsOf(logTable)) {
        if (column == u"ID")
            continue;
        ColumnFeed feed{column, ColumnType::Text, {}};
        if (const auto position = LogSchema::positionOf(column))
            feed.type = LogSchema::column(*position).type;
        for (qsizetype h = 0; h < header.size(); ++h) {
            if (header[h] == column)
                feed.headerPositions.push_back(h);
        }
        if (!feed.headerPositions.empty())
            feeds.push_back(std::move(feed));
    }
    const qsizetype dateTimePos = header.indexOf(QStringLiteral("DateTime"));
    const qsizetype machinePos = header.indexOf(QStringLiteral("Machine"));

    QStringList names;
    QStringList marks;
    for (const ColumnFeed& feed : feeds) {
        names << quoteIdentifier(feed.name);
        marks << QStringLiteral("?");
    }
    QSqlQuery insert = prepared(
        db_, feeds.empty() ? QStringLiteral("INSERT INTO \"Log\" DEFAULT VALUES")
                           : QStringLiteral("INSERT INTO \"Log\" (") + names.join(u',') +
                                 QStringLiteral(") VALUES (") + marks.join(u',') + u')');
    QSqlQuery duplicate =
        prepared(db_, QStringLiteral("SELECT 1 FROM \"Log\" WHERE \"DateTime\" = ? LIMIT 1"));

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
            timestamp = ExchangeTimestamp::shifted(*parsed, offsetMinutes);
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

        try {
            if (!transaction)
                transaction.emplace(db_);
            ++inTransaction;

            duplicate.bindValue(0, ExchangeTimestamp::storedText(timestamp));
            if (!duplicate.exec())
                throw DatabaseError(engineText(duplicate));
            const bool exists = duplicate.next();
            duplicate.finish();
            if (exists) {
                ++result.duplicates;
            } else {
                bool refused = false;
                for (std::size_t i = 0; i < feeds.size() && !refused; ++i) {
                    const ColumnFeed& feed = feeds[i];
                    QVariant value;
                    for (const qsizetype h : feed.headerPositions) {
                        const QString& fieldText = fields[h];
                        if (fieldText.isEmpty())
                            continue;
                        const Converted c = convert(feed, fieldText, timestamp, offsetMinutes);
                        if (!c.error.isEmpty()) {
                            report.line(printfFormat(builtinText(Str::UnableToAddField),
                                                     {feed.name, fieldText}) +
                                        c.error);
                            report.line(builtinText(Str::RecordSkipped));
                            refused = true;
                            break;
                        }
                        value = c.value;
                    }
                    insert.bindValue(static_cast<int>(i), value.isValid() ? value : QVariant());
                }
                if (refused) {
                    ++result.rejected;
                } else {
                    if (!insert.exec())
                        throw DatabaseError(engineText(insert));
                    insert.finish();
                    ++addedInTransaction;
                }
            }
        } catch (const DatabaseError& e) {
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
