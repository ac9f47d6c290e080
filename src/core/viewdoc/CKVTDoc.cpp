/*
 * Keeps one filtered, sorted view of the test log: requery fetches only the matching IDs into
 * ids_, cell_text loads rows a page of 100 at a time, and current_ holds the current test, kept by
 * ID across requeries. The graph and query settings are read from and written to KVT bytes, or the
 * filtered records are exported instead. Changes reach the views through update_all_views or
 * viewsUpdated; hints that can change which tests match requery first.
 */
#include "viewdoc/CKVTDoc.h"

#include "exchange/ExchangeTimestamp.h"
#include "exchange/ExchangeValue.h"
#include "exchange/RecordExporter.h"
#include "lang/LanguageFile.h"
#include "lang/TextTable.h"
#include "testdb/OperationProgress.h"
#include "testdb/RowSet.h"
#include "testdb/TestDatabase.h"
#include "viewdoc/CellText.h"
#include "viewdoc/DocumentRegistry.h"
#include "viewdoc/FilterQueryBuilder.h"
#include "viewdoc/KvtFile.h"
#include "viewdoc/StandardGraph.h"

#include <QFile>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <stdexcept>

namespace corvane {

namespace {

const QString logTable = QStringLiteral("Log");
constexpr int pageSize = 100;

// QSaveFile replaces the target only on commit, so a failed write leaves any earlier file in
// place; both failures throw runtime_error.
void writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("ios_base::failbit set");
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("ios_base::badbit set");
}

// The flag of a command, writable or not as the graph is.
template <class Graph>
auto& flagOf(Graph& graph, CKVTDoc::GraphFlag flag) {
    using Flag = CKVTDoc::GraphFlag;
    // Bar, ThreeD and Area pick their own flag and any other value picks log; a const graph gives
    // a const reference, for graphFlag.
    return flag == Flag::Bar ? graph.bar : flag == Flag::ThreeD ? graph.three_d : flag == Flag::Area ? graph.area : graph.log;
}

} // namespace

CKVTDoc::CKVTDoc(TestDatabase& db, TextTable& texts, DocumentRegistry& registry, QObject* parent)
    : QObject(parent), RegisteredDocument(registry), db_(db), texts_(texts) {}

CKVTDoc::~CKVTDoc() = default;

void CKVTDoc::OnNewDocument(const QStringList& codeFields) {
    // Fields load first, because the series and filter lists are positioned and sized by them.
    load_fields();
    set_default_graph_series(codeFields);
    query_.sortDirection = CKVTQuery::descending();
    query_.sortField = QStringLiteral("DateTime");
    const QStringList empty(fieldCount(), QString());
    query_.equalsTexts = empty;
    query_.fromTexts = empty;
    query_.toTexts = empty;
    requery();
}

void CKVTDoc::load_fields() {
    LanguageFile::load(texts_);
    fields_ = FieldDescription::ofQueryLog(db_);
    fieldPositions_.clear();
    // A duplicate field name keeps the position of its last occurrence.
    for (int i = 0; i < fieldCount(); ++i)
        fieldPositions_[fields_[static_cast<std::size_t>(i)].name] = i;
}

void CKVTDoc::set_default_graph_series(const QStringList& codeFields) {
    graph_.series.clear();
    for (const QString& name : codeFields) {
        const int position = fieldPosition(name);
        // Code fields the view lacks are skipped.
        if (position >= 0)
            graph_.series.push_back(position);
    }
    graph_.seriesCount = static_cast<std::int32_t>(graph_.series.size());
}

QByteArray CKVTDoc::saveSettings() const { return KvtFile::write({graph_, query_}); }

void CKVTDoc::loadSettings(const QByteArray& bytes, const QString& codePage) {
    const KvtFile::Content content = KvtFile::read(bytes, codePage);
    graph_ = content.graph;
    query_ = content.query;
    // Fields are reloaded after reading, so fitToFields checks the stored positions against the
    // current database's view.
    load_fields();
    fitToFields();
    requery();
}

void CKVTDoc::fitToFields() {
    for (QStringList* list : {&query_.equalsTexts, &query_.fromTexts, &query_.toTexts}) {
        // Lists only grow: missing filter texts become empty, longer lists are kept.
        while (list->size() < fieldCount())
            list->append(QString());
    }
    // Series positions outside the fields are dropped, then the sort field and direction go
    // through checkedSort.
    std::erase_if(graph_.series, [this](std::int32_t p) { return p < 0 || p >= fieldCount(); });
    graph_.seriesCount = static_cast<std::int32_t>(graph_.series.size());
    const auto [field, direction] = FilterQueryBuilder(fields_).checkedSort(query_);
    query_.sortField = field;
    query_.sortDirection = direction;
}

void CKVTDoc::OnSaveDocument(const QString& path) const {
    // saveData_ chooses the exported records, as UTF-8 text, over the settings bytes.
    writeFile(path, saveData_ ? export_records().toUtf8() : saveSettings());
}

bool CKVTDoc::OnOpenDocument(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Only KvtFileError becomes an error text; other exceptions pass to the caller.
    try {
        loadSettings(file.readAll());
    } catch (const KvtFileError& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
    return true;
}

QString CKVTDoc::dataAttachmentTitle(const QString& title) {
    const qsizetype cut = title.indexOf(QLatin1StringView(".kvt"));
    // Tests.kvt gives Tests.kv2, a.kvt.bak gives a.kv2, and a title without .kvt just gets .kv2
    // appended.
    return (cut >= 0 ? title.left(cut) : title) + QStringLiteral(".kv2");
}

int CKVTDoc::fieldPosition(const QString& name) const {
    const auto it = fieldPositions_.find(name);
    return it == fieldPositions_.end() ? -1 : it->second;
}

QString CKVTDoc::field_title(int position) const {
    if (position < 0 || position >= fieldCount())
        return TextTable::missingText();
    return texts_.field_title(fields_[static_cast<std::size_t>(position)].name);
}

QString CKVTDoc::field_short_title(int position) const {
    if (position < 0 || position >= fieldCount())
        return TextTable::missingText();
    return texts_.field_short_title(fields_[static_cast<std::size_t>(position)].name);
}

QString CKVTDoc::field_text(int position) const { return currentText(position, TextUse::Display); }

QString CKVTDoc::field_number_text(int position) const {
    return currentText(position, TextUse::Graph);
}

// Graphs read numbers (CellText::numberText); the forms show dates as a
// display text and texts as stored.
QString CKVTDoc::currentText(int position, TextUse use) const {
    // Empty when no test is current or the position is out of range.
    if (!current_ || current_->atEnd() || position < 0 || position >= fieldCount())
        return {};
    const QVariant value = current_->value(position);
    const ColumnType type = fields_[static_cast<std::size_t>(position)].type;
    return use == TextUse::Graph ? CellText::numberText(type, value) : CellText::formText(type, value);
}

FilterQuery CKVTDoc::filterQuery() const { return FilterQueryBuilder(fields_).build(query_); }

void CKVTDoc::setFilterText(FilterRow row, int position, const QString& text) {
    if (position < 0 || position >= fieldCount())
        return;
    QStringList& list = row == FilterRow::Equals ? query_.equalsTexts
                        : row == FilterRow::From ? query_.fromTexts
                                                 : query_.toTexts;
    // Pads the list so the position exists even when the settings held fewer texts.
    while (list.size() <= position)
        list.append(QString());
    const QString previous = list[position];
    list[position] = text;
    try {
        requery();
    } catch (const DatabaseError&) {
        // On a database error the old text is put back and requeried before rethrowing, so ids_
        // match the old filter again; no FilterChanged is sent.
        list[position] = previous;
        requery();
        throw;
    }
    Q_EMIT viewsUpdated(Hint::FilterChanged);
}

void CKVTDoc::sort_by_field(const QString& name) {
    if (fieldPosition(name) < 0)
        return;
    // An empty direction is ascending: the first click on a new field sorts ascending, the next
    // click on it descending, the next ascending again.
    const bool ascendingByIt = query_.sortField == name && query_.sortDirection.isEmpty();
    query_.sortField = name;
    query_.sortDirection = ascendingByIt ? CKVTQuery::descending() : QString();
    requery();
    Q_EMIT viewsUpdated(Hint::Repaint);
}

void CKVTDoc::requery() {
    const FilterQuery filter = filterQuery();
    // Only IDs are fetched; rows are read later, page by page, in cell_text.
    QSqlQuery q = db_.exec(filter.select(QStringLiteral("\"ID\""), true), filter.values);
    std::vector<qint64> ids;
    while (q.next())
        ids.push_back(q.value(0).toLongLong());
    ids_ = std::move(ids);
    cachedPage_ = -1;
    pageRows_.clear();
    // The current test is kept by ID: the loaded row's ID, or else currentTestId_, whose text
    // converts to 0 when empty or not a number.
    const qint64 current = current_ && !current_->atEnd()
                               ? current_->value(QStringLiteral("ID")).toLongLong()
                               : currentTestId_.toLongLong();
    moveToTest(current);
}

QString CKVTDoc::cell_text(int row, int position) const {
    if (row < 0 || row >= recordCount() || position < 0 || position >= fieldCount())
        return {};
    // Row 250 lies on page 2, which fetches rows 200 to 299 and returns entry 50.
    const int page = row / pageSize;
    if (page != cachedPage_) {
        try {
            const int first = page * pageSize;
            const int last = std::min(recordCount(), first + pageSize);
            QStringList marks;
            QVariantList keys;
            for (int r = first; r < last; ++r) {
                marks << QStringLiteral("?");
                keys << ids_[static_cast<std::size_t>(r)];
            }
            // One IN query with a placeholder for each ID of the page.
            QSqlQuery q = db_.exec(QStringLiteral("SELECT * FROM \"qryLog\" WHERE \"ID\" IN (") +
                                       marks.join(u',') + u')',
                                   keys);
            std::map<qint64, std::vector<QVariant>> byId;
            const int columns = q.record().count();
            while (q.next()) {
                std::vector<QVariant> values(static_cast<std::size_t>(columns));
                for (int c = 0; c < columns; ++c)
                    values[static_cast<std::size_t>(c)] = q.value(c);
                // Rows come back in any order; keyed by the first column, they are put into ids_
                // order below.
                byId[values.front().toLongLong()] = std::move(values);
            }
            pageRows_.assign(static_cast<std::size_t>(last - first), {});
            // An ID with no row, such as a test deleted since the requery, gets an empty vector,
            // so its cells give CellText::unreadable().
            for (int r = first; r < last; ++r)
                pageRows_[static_cast<std::size_t>(r - first)] = byId[ids_[static_cast<std::size_t>(r)]];
            cachedPage_ = page;
        } catch (const DatabaseError&) {
            return CellText::unreadable();
        }
    }
    const std::vector<QVariant>& values = pageRows_[static_cast<std::size_t>(row % pageSize)];
    if (static_cast<std::size_t>(position) >= values.size())
        return CellText::unreadable();
    return CellText::of(fields_[static_cast<std::size_t>(position)].type,
                        values[static_cast<std::size_t>(position)]);
}

// Returns up to count values of the field among the filtered tests, longest text first, nulls
// last.
QStringList CKVTDoc::widest_cell_texts(int position, int count) const {
    if (position < 0 || position >= fieldCount() || count <= 0)
        return {};
    const FieldDescription& field = fields_[static_cast<std::size_t>(position)];
    const QString column = quoteIdentifier(field.name);
    const FilterQuery filter = filterQuery();
    QVariantList values = filter.values;
    // The count is bound last, to the LIMIT placeholder after the filter's own values.
    values << count;
    QSqlQuery q = db_.exec(filter.select(column, false) + QStringLiteral(" ORDER BY length(CAST(") + column +
                               QStringLiteral(" AS TEXT)) DESC NULLS LAST LIMIT ?"),
                           values);
    QStringList texts;
    while (q.next())
        texts << CellText::of(field.type, q.value(0));
    return texts;
}

QStringList CKVTDoc::filter_list_values(int position, int limit) const {
    if (position < 0 || position >= fieldCount())
        return {};
    return read_filter_list(db_, fields_[static_cast<std::size_t>(position)], limit);
}

QStringList CKVTDoc::read_filter_list(TestDatabase& db, const FieldDescription& field, int limit) {
    // The classes are read as the view yields them; other fields straight
    // from the table, unless the view adds them.
    const bool fromView = field.name == u"NAS_Class" || field.name == u"AS4059" ||
                          !db.hasColumn(logTable, field.name);
    const QString column = quoteIdentifier(field.name);
    // The values of the newest tests, at most `limit`, in the column's order.
    QSqlQuery q = db.exec(QStringLiteral("SELECT \"v\" FROM (SELECT ") + column +
                               QStringLiteral(" AS \"v\", max(\"ID\") AS \"newest\" FROM ") +
                               (fromView ? QStringLiteral("\"qryLog\"") : QStringLiteral("\"Log\"")) +
                               QStringLiteral(" WHERE ") + column + QStringLiteral(" IS NOT NULL GROUP BY ") + column +
                               QStringLiteral(" ORDER BY \"newest\" DESC LIMIT ?) AS \"newest_values\" ORDER BY \"v\""),
                           {std::max(0, limit)});
    // The list always begins with an empty text; empty texts and a text equal to the one before
    // are skipped. A negative limit is bound as 0.
    QStringList values{QString()};
    while (q.next()) {
        const QString text = CellText::of(field.type, q.value(0));
        if (!text.isEmpty() && values.back() != text)
            values << text;
    }
    return values;
}

void CKVTDoc::moveToTest(qint64 id) {
    const auto it = std::find(ids_.begin(), ids_.end(), id);
    // With IDs 7, 5, 3, ID 5 gives row 1 and an unknown ID row 0; an empty list gives -1, which
    // clears current_.
    currentRow_ = ids_.empty() ? -1 : it == ids_.end() ? 0 : static_cast<int>(it - ids_.begin());
    loadCurrent();
}

void CKVTDoc::loadCurrent() {
    if (currentRow_ < 0) {
        current_.reset();
        return;
    }
    // Reopens just the current row, so it is read fresh after every move.
    current_ = std::make_unique<RowSet>(
        db_, QStringLiteral("SELECT * FROM \"qryLog\" WHERE \"ID\" = ?"),
        QVariantList{ids_[static_cast<std::size_t>(currentRow_)]}, logTable);
}

bool CKVTDoc::set_current_test(const QString& idText) {
    if (idText.isEmpty())
        return true;
    // Views hear CurrentTestChanging before the details window is asked; when it refuses, nothing
    // changes and false is returned without CurrentTestChanged.
    update_all_views(Hint::CurrentTestChanging);
    if (detailsWindow_ && !detailsWindow_(idText))
        return false;
    currentTestId_ = idText;
    bool ok = false;
    const qint64 id = idText.trimmed().toLongLong(&ok);
    // A text that is not a number looks for ID -1; when no test has it, the first row becomes
    // current.
    moveToTest(ok ? id : -1);
    update_all_views(Hint::CurrentTestChanged);
    return true;
}

void CKVTDoc::setDetailsWindow(std::function<bool(const QString&)> showTest) {
    detailsWindow_ = std::move(showTest);
}

void CKVTDoc::toggleGraphFlag(GraphFlag flag) {
    bool& value = flagOf(graph_, flag);
    value = !value;
    // GraphSettingsChanged is not a requerying hint, so the views only redraw.
    update_all_views(Hint::GraphSettingsChanged);
}

bool CKVTDoc::graphFlag(GraphFlag flag) const { return flagOf(graph_, flag); }

void CKVTDoc::setGraph(const CKVTGraph& graph) {
    graph_ = graph;
    update_all_views(Hint::GraphSettingsChanged);
}

void CKVTDoc::apply_standard_graph(int index, const QStringList& codeFields) {
    const auto& graphs = StandardGraph::all();
    if (index < 0 || index >= static_cast<int>(graphs.size()))
        return;
    const StandardGraph& chosen = graphs[static_cast<std::size_t>(index)];
    if (index == StandardGraph::defaultGraph) {
        set_default_graph_series(codeFields);
    } else {
        // A view without series has no X field to keep: it gets ID.
        const std::int32_t x = graph_.series.empty() ? fieldPosition(QStringLiteral("ID")) : graph_.series.front();
        graph_.series.clear();
        // The ID fallback is dropped when the view has no ID field.
        if (x >= 0)
            graph_.series.push_back(x);
        for (const QString& name : chosen.yFields) {
            const int position = fieldPosition(name);
            if (position >= 0)
                graph_.series.push_back(position);
        }
        graph_.seriesCount = static_cast<std::int32_t>(graph_.series.size());
    }
    // The log flag follows the chosen graph in both branches.
    graph_.log = chosen.log;
    update_all_views(Hint::GraphSettingsChanged);
}

qint64 CKVTDoc::createEmpty() {
    const qint64 id = db_.insert(logTable, {});
    // TestsChanged is a requerying hint for documents of this kind.
    registry().broadcast(Hint::TestsChanged);
    return id;
}

void CKVTDoc::delete_tests(TestDatabase& db, const std::vector<qint64>& keys, OperationProgress* progress) {
    if (progress)
        progress->setTotal(static_cast<qint64>(keys.size()));
    // All deletions run in one transaction, committed only after the last; progress counts each
    // removed key.
    TestDatabase::Transaction transaction(db);
    qint64 deleted = 0;
    for (const qint64 key : keys) {
        db.remove(logTable, key);
        if (progress)
            progress->setDone(++deleted);
    }
    transaction.commit();
}

QString CKVTDoc::export_records() const { return RecordExporter::export_records(db_, filterQuery()); }

// The hints after which the filtered IDs may differ.
bool CKVTDoc::requeries(Hint hint) {
    switch (hint) {
    case Hint::Update:
    case Hint::TestsChanged:
    case Hint::TestsDeleted:
    case Hint::FilterChanged:
    case Hint::DetailsWindowClosed: // the form may have changed its test
        return true;
    default:
        return false;
    }
}

void CKVTDoc::update_all_views(Hint hint) {
    // Any hint may follow a change of a test's values (a saved form).
    cachedPage_ = -1;
    // Only hints that can change which tests match run the query again; the rest just notify the
    // views.
    if (requeries(hint))
        requery();
    Q_EMIT viewsUpdated(hint);
}

} // namespace corvane
