/*
 * Turns a view's filtered list of tests into trend-chart data. graph.series holds field positions:
 * the first is the X field and the rest are the Y series. read fetches at most maxRows rows in
 * list order, collects a label and one value per Y field from each row, then reverses both so that
 * the first listed test stands right-most. xAxisTitle adds notes to the X title based on the Y
 * field names.
 */
#include "graphs/TrendGraphData.h"

#include "lang/TextTable.h"
#include "testdb/LogSchema.h"
#include "testdb/TestDatabase.h"
#include "text/Str.h"
#include "viewdoc/CKVTDoc.h"
#include "viewdoc/CellText.h"

#include <QSqlQuery>

namespace corvane {

QString TrendGraphData::xAxisTitle(const QString& xTitle, const QStringList& yFieldNames) {
    bool isoCodes = false;
    bool classes = false;
    // Names containing "Count" are skipped, so count fields never add a note. For example, Y
    // fields "ISO4" and "NAS" give the note text once, followed by both validity texts.
    for (const QString& name : yFieldNames) {
        if (name.contains(u"Count"))
            continue;
        isoCodes = isoCodes || name.contains(u"ISO");
        classes = classes || name.contains(u"NAS") || name.contains(u"AS4059");
    }
    QString title = xTitle;
    if (isoCodes || classes)
        title += builtinText(Str::GraphNote);
    if (isoCodes)
        title += builtinText(Str::IsoCodesOver24Invalid);
    if (classes)
        title += builtinText(Str::ClassesOver12Invalid);
    return title;
}

GraphData TrendGraphData::read(const TestDatabase& db, const std::vector<FieldDescription>& fields,
                               const FilterQuery& filter, const CKVTGraph& graph, const TextTable& texts) {
    GraphData data;
    data.chartType = graph.chartType();
    data.logAxis = graph.log;
    // Beside the Y axis, where the series' names are read with their values.
    data.legend = GraphData::Legend::Left;
    data.numberLocale = GraphData::localeWithDecimalPoint(texts.decimalPoint());
    std::vector<const FieldDescription*> drawn;
    // Positions outside the field list are dropped. If fewer than two remain, the graph is empty
    // but keeps its type, legend and locale.
    for (const std::int32_t position : graph.series) {
        if (position >= 0 && static_cast<std::size_t>(position) < fields.size())
            drawn.push_back(&fields[static_cast<std::size_t>(position)]);
    }
    if (drawn.size() < 2)
        return data;

    QStringList columns;
    QStringList yNames;
    for (const FieldDescription* field : drawn)
        columns << quoteIdentifier(field->name);
    for (std::size_t i = 1; i < drawn.size(); ++i) {
        yNames << drawn[i]->name;
        data.series.push_back({texts.field_title(drawn[i]->name), GraphSeries::Role::Field, {}});
    }
    data.xAxisTitle = xAxisTitle(texts.field_title(drawn.front()->name), yNames);

    // The LIMIT placeholder comes last, so maxRows must follow the filter's own values in this
    // list.
    QVariantList values = filter.values;
    values << maxRows;
    QSqlQuery q = db.exec(filter.select(columns.join(u','), true) + QStringLiteral(" LIMIT ?"), values);
    // Read in list order; the first test goes right-most.
    QStringList labels;
    std::vector<std::vector<std::optional<double>>> byRow;
    while (q.next()) {
        // Prepending reverses the order: rows A, B and C give the labels C, B and A.
        labels.prepend(CellText::of(drawn.front()->type, q.value(0)));
        std::vector<std::optional<double>> row;
        for (std::size_t i = 1; i < drawn.size(); ++i) {
            const QString text = CellText::numberText(drawn[i]->type, q.value(static_cast<int>(i)));
            bool ok = false;
            const double value = text.toDouble(&ok);
            row.push_back(data.plotted(ok ? std::optional(value) : std::nullopt));
        }
        byRow.push_back(std::move(row));
    }
    // The series titles are already set, so they are cleared to make isEmpty true when no test
    // matched.
    if (byRow.empty()) {
        data.series.clear();
        return data;
    }
    data.categories = labels;
    for (std::size_t s = 0; s < data.series.size(); ++s) {
        auto& series = data.series[s].values;
        series.reserve(byRow.size());
        // Walking the rows backwards matches the prepended labels, so value j of each series
        // belongs to category j.
        for (auto row = byRow.rbegin(); row != byRow.rend(); ++row)
            series.push_back((*row)[s]);
    }
    return data;
}

GraphData TrendGraphData::of(const CKVTDoc& doc, const TestDatabase& db, const TextTable& texts) {
    return read(db, doc.fields(), doc.filterQuery(), doc.graph(), texts);
}

} // namespace corvane
