#include "exchange/RecordImporter.h"

#include "exchange/ExchangeFields.h"
#include "exchange/ExchangeText.h"
#include "exchange/ExchangeTimestamp.h"
#include "exchange/ExchangeValue.h"
#include "exchange/ImportDuplicates.h"
#include "exchange/ImportReporter.h"
#include "testdb/LogSchema.h"
#include "testdb/OperationProgress.h"
#include "testdb/RowInserter.h"
#include "testdb/TestDatabase.h"
#include "text/PrintfFormat.h"
#include "text/Str.h"
#include "viewdoc/DocumentRegistry.h"

#include <algorithm>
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
    bool isDateTime = false;
    bool isIsoCode = false;
};

// Why a field could not be stored.
struct FieldProblem {
    QString error;
    bool rejectsTest = true; // false: the field is left empty and the test stored
};

// Binds the value of one field to parameter `index`, converted for the
// column's type straight from the line's text.
std::optional<FieldProblem> bindField(ValueBinder& insert, int index, const ColumnFeed& column,
                                      QStringView text, const QDateTime& timestamp,
                                      const std::function<QDateTime(const QDateTime&)>& toStored,
                                      QString& scratch) {
    switch (column.type) {
    case ColumnType::Date:
        // Other dates than DateTime (SampleDate) keep their own value when it
        // is one, so that an export and an import give them back; otherwise
        // they take the row's timestamp.
        if (const auto own = ExchangeTimestamp::parse(text))
            insert.bindText(index, ExchangeTimestamp::storedText(toStored(*own)));
        else
            insert.bindText(index, ExchangeTimestamp::storedText(timestamp));
        return std::nullopt;
    case ColumnType::Double:
        if (const auto v = ExchangeValue::parseDouble(text)) {
            insert.bindDouble(index, *v);
            return std::nullopt;
        }
        return FieldProblem{QStringLiteral("The text is not a number."), false};
    case ColumnType::Long:
        if (const auto v = ExchangeValue::parseLong(text)) {
            insert.bindInt(index, *v);
            return std::nullopt;
        }
        return FieldProblem{QStringLiteral("The text is not a whole number in the range of a 32-bit integer.")};
    case ColumnType::Boolean:
        if (const auto v = ExchangeValue::parseBoolean(text)) {
            insert.bindInt(index, *v ? 1 : 0);
            return std::nullopt;
        }
        return FieldProblem{QStringLiteral("The text is not a yes/no value.")};
    case ColumnType::Text: {
        // An ISO code loses every blank (the usual one has none and is bound
        // as it stands), any other text the blank on each side of an export.
        QStringView value = column.isIsoCode ? text : ExchangeValue::importedText(text);
        if (column.isIsoCode && text.contains(u' ')) {
            scratch = ExchangeValue::isoCode(text);
            value = scratch;
        }
        // Characters, not UTF-16 units: only a long text needs counting.
        if (value.size() > maxTextLength && value.toUcs4().size() > maxTextLength)
            return FieldProblem{column.name + QStringLiteral(" is longer than 255 characters")};
        insert.bindText(index, value);
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// A field as a report shows it: its first characters only, so that one
// runaway field does not flood the report.
QString shownField(QStringView text) {
    constexpr qsizetype shown = 100;
    if (text.size() <= shown)
        return text.toString();
    return text.first(text.at(shown - 1).isHighSurrogate() ? shown - 1 : shown).toString();
}

} // namespace

QString ImportResult::summary() const {
    if (notExchangeText)
        return builtinText(Str::NotAnExchangeText);
    return printfFormat(builtinText(stopped ? Str::ImportStoppedSummary : Str::ImportSummary),
                        {added, duplicates, rejectedLines()});
}

RecordImporter::RecordImporter(TestDatabase& db, DocumentRegistry* registry)
    : db_(db), registry_(registry), batchSize_(db.isServer() ? serverBatchSize : fileBatchSize),
      now_([] { return QDateTime::currentDateTime(); }) {}

QDateTime RecordImporter::stored(const QDateTime& parsed, int offsetMinutes) const {
    return convert_ ? convert_(parsed) : ExchangeTimestamp::shifted(parsed, offsetMinutes);
}

ImportResult RecordImporter::import_records(const QString& text, ImportReporter* reporter,
                                            int offsetMinutes) {
    ImportResult result;
    ExchangeText reader(text);
    if (progress_)
        progress_->setTotal(text.size());
    const QStringList header = ExchangeText::splitFields(reader.nextLine());

    // Column feeds in the table's column order; ID is never imported.
    // DateTime is always written: a row without a valid one gets the
    // current time, which the duplicate check then finds. Only the columns
    // the header names are bound; the others take the table's defaults.
    std::vector<ColumnFeed> feeds;
    bool namesAColumn = false;
    for (const QString& column : db_.existingColumnsOf(logTable)) {
        if (column == u"ID")
            continue;
        ColumnFeed feed{column, ColumnType::Text, {}, column == u"DateTime", column == u"ISO_Code"};
        if (const auto position = LogSchema::positionOf(column))
            feed.type = LogSchema::column(*position).type;
        for (qsizetype h = 0; h < header.size(); ++h) {
            if (header[h] == column)
                feed.headerPositions.push_back(h);
        }
        namesAColumn = namesAColumn || !feed.headerPositions.empty();
        if (!feed.headerPositions.empty() || feed.isDateTime)
            feeds.push_back(std::move(feed));
    }
    if (!namesAColumn) {
        result.notExchangeText = true;
        return result;
    }
    const qsizetype dateTimePos = header.indexOf(QStringLiteral("DateTime"));
    const qsizetype machinePos = header.indexOf(QStringLiteral("Machine"));

    QStringList columns;
    for (const ColumnFeed& feed : feeds)
        columns << feed.name;
    // A test that another desk stored after the duplicate check looked is
    // kept out by the database's unique time (on a server), and counted as
    // a duplicate: the inserter then adds no row for it.
    const std::unique_ptr<RowInserter> inserter =
        db_.inserter(logTable, columns, std::min(batchSize_, serverBatchSize));
    ImportDuplicates duplicates(db_);

    // The tests the inserter took and has not stored yet (on a server, up
    // to a statement's worth), for the report of one a rule refuses.
    struct Waiting {
        QString storedTime;
        QString machine;
        QString dateTime;
    };
    std::vector<Waiting> waiting;
    int addedInTransaction = 0;
    const auto storeWaiting = [&] {
        const StoredRows stored = inserter->store();
        addedInTransaction += stored.added;
        result.duplicates += stored.duplicates;
        for (const auto& [place, why] : stored.refused) {
            const Waiting& test = waiting[std::size_t(place)];
            duplicates.refused(test.storedTime);
            ++result.rejected;
            if (reporter)
                reporter->report_line(builtinText(Str::SkippingRecord) + u':' + test.machine + u':' +
                                      test.dateTime + u':' + why);
        }
        waiting.clear();
    };
    // The report follows the lines of the text: the tests before the line
    // reported on are stored first, so that a refusal among them is told first.
    const auto report = [&](const QString& text) {
        if (!reporter)
            return;
        if (inserter->waiting() > 0)
            storeWaiting();
        reporter->report_line(text);
    };

    std::optional<TestDatabase::Transaction> transaction;
    int inTransaction = 0;
    const auto commit = [&] {
        if (transaction) {
            storeWaiting();
            transaction->commit();
            transaction.reset();
            result.added += addedInTransaction;
        }
        inTransaction = 0;
        addedInTransaction = 0;
    };

    // Made once: bindField takes it for every field of every row.
    const std::function<QDateTime(const QDateTime&)> toStored =
        [this, offsetMinutes](const QDateTime& parsed) { return stored(parsed, offsetMinutes); };
    ExchangeFields fields;
    QString scratch; // an ISO code without its blanks
    int invalidCount = 0;
    while (!reader.atEnd()) {
        if (progress_) {
            progress_->setDone(reader.position());
            if (progress_->stopRequested()) {
                result.stopped = true;
                break;
            }
        }
        const QStringView line = reader.nextLine();
        if (line.isEmpty())
            break;
        fields.split(line);
        if (fields.size() != header.size()) {
            ++result.malformed;
            continue;
        }
        const QStringView dateTimeText = dateTimePos >= 0 ? fields[dateTimePos] : QStringView();
        const QStringView machineText = machinePos >= 0 ? fields[machinePos] : QStringView();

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
            report(machineText.toString() + u':' + dateTimeText.toString() + u':' +
                   builtinText(Str::InvalidTimestamp));
        }
        QString storedTime = ExchangeTimestamp::storedText(timestamp);

        if (!transaction) {
            transaction.emplace(db_);
            duplicates.transactionBegan();
        }
        ++inTransaction;
        // A test of the same time that waits to be stored may yet be
        // refused: it is stored first, so that the answer is known.
        if (inserter->waiting() > 0 && duplicates.isAdded(storedTime))
            storeWaiting();
        if (duplicates.isStored(storedTime)) {
            ++result.duplicates;
        } else {
            bool refused = false;
            for (std::size_t i = 0; i < feeds.size() && !refused; ++i) {
                const ColumnFeed& feed = feeds[i];
                const int parameter = static_cast<int>(i);
                if (feed.isDateTime) {
                    inserter->bindText(parameter, storedTime);
                    continue;
                }
                bool bound = false;
                for (const qsizetype h : feed.headerPositions) {
                    const QStringView fieldText = fields[h];
                    if (fieldText.isEmpty())
                        continue;
                    const auto problem =
                        bindField(*inserter, parameter, feed, fieldText, timestamp, toStored, scratch);
                    if (!problem) {
                        bound = true;
                        continue;
                    }
                    const QString message = printfFormat(builtinText(Str::UnableToAddField),
                                                         {feed.name, shownField(fieldText)}) +
                                            problem->error;
                    if (!problem->rejectsTest) {
                        report(message + u' ' + builtinText(Str::FieldLeftEmpty));
                        continue;
                    }
                    report(message);
                    report(builtinText(Str::RecordSkipped));
                    refused = true;
                    break;
                }
                if (!bound)
                    inserter->bindNull(parameter);
            }
            if (refused) {
                ++result.rejected;
            } else {
                inserter->add();
                duplicates.added(storedTime);
                waiting.push_back({std::move(storedTime), machineText.toString(), dateTimeText.toString()});
                if (inserter->full())
                    storeWaiting();
            }
        }
        if (inTransaction >= batchSize_)
            commit();
    }
    commit();
    if (progress_ && !result.stopped)
        progress_->setDone(text.size());
    if (registry_)
        registry_->broadcast(Hint::TestsChanged);
    return result;
}

} // namespace corvane
