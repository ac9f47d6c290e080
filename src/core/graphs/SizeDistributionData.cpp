/*
 * Builds the chart data for one test's size distribution from its Log row and from the reference
 * system that its ReferenceID names. forTest does the work: forPrintedReport trims its upper
 * limits, and of finds the test and its label through a view document's current record. Every
 * count and limit passes through GraphData::plotted on a logarithmic axis, so zero, negative and
 * missing values all become gaps.
 */
#include "graphs/SizeDistributionData.h"

#include "graphs/ReferenceSystem.h"
#include "lang/TextTable.h"
#include "testdb/RowSet.h"
#include "testdb/TestDatabase.h"
#include "text/Str.h"
#include "viewdoc/CKVTDoc.h"

#include <QSqlQuery>

#include <algorithm>

namespace corvane {

namespace {

// The values are added in channel order, so limit k lines up with category k of the test series.
void addLimits(GraphData& data, Str title, GraphSeries::Role role, const ReferenceSystem::Limits& limits) {
    GraphSeries series{builtinText(title), role, {}};
    for (const auto& limit : limits)
        series.values.push_back(data.plotted(limit));
    data.series.push_back(std::move(series));
}

} // namespace

GraphData SizeDistributionData::forTest(const TestDatabase& db, qint64 testId, const QString& label,
                                        const TextTable& texts) {
    GraphData data;
    // This must be set before any plotted call, or counts of 0 would be kept and could not be
    // drawn on the log axis.
    data.logAxis = true;
    data.numberLocale = GraphData::localeWithDecimalPoint(texts.decimalPoint());
    QSqlQuery q = db.exec(QStringLiteral("SELECT \"TotalCount4\", \"TotalCount6\", \"TotalCount14\", "
                                         "\"TotalCount21\", \"TotalCount25\", \"TotalCount38\", "
                                         "\"TotalCount50\", \"TotalCount68\", \"ReferenceID\" "
                                         "FROM \"Log\" WHERE \"ID\" = ?"),
                          {testId});
    // A test that does not exist gives no categories and no series, which isEmpty reports as
    // nothing to draw.
    if (!q.next())
        return data;
    data.categories = {QStringLiteral("4"),  QStringLiteral("6"),  QStringLiteral("14"), QStringLiteral("21"),
                       QStringLiteral("25"), QStringLiteral("38"), QStringLiteral("50"), QStringLiteral("70")};
    data.xAxisTitle = builtinText(Str::ParticleSizeAxis);
    data.yAxisTitle = builtinText(Str::CountsPer100mlAxis);
    GraphSeries test{label, GraphSeries::Role::Test, {}};
    for (int i = 0; i < 8; ++i) {
        const QVariant count = q.value(i);
        // A null count becomes a gap here. A count of 0 becomes a gap through plotted.
        test.values.push_back(
            data.plotted(count.isNull() ? std::nullopt : std::optional(count.toDouble())));
    }
    data.series.push_back(std::move(test));
    // Column 8 is ReferenceID. The upper series is added before the lower one, and that order is
    // the order of the legend.
    if (const auto reference = ReferenceSystem::ofTest(db, q.value(8))) {
        addLimits(data, Str::UpperLimit, GraphSeries::Role::UpperLimit, reference->upper);
        addLimits(data, Str::LowerLimit, GraphSeries::Role::LowerLimit, reference->lower);
    }
    return data;
}

GraphData SizeDistributionData::forPrintedReport(const TestDatabase& db, qint64 testId, const QString& label,
                                                const TextTable& texts) {
    // Only the first three values of an upper series are kept (4, 6 and 14). For example, 8 values
    // become 3 values and 5 gaps. The lower limits are left whole, and the size check leaves
    // shorter series untouched.
    constexpr std::size_t isoCodeChannels = 3;
    GraphData data = forTest(db, testId, label, texts);
    data.legend = GraphData::Legend::BelowLeft;
    for (GraphSeries& series : data.series) {
        if (series.role == GraphSeries::Role::UpperLimit && series.values.size() > isoCodeChannels)
            std::fill(series.values.begin() + isoCodeChannels, series.values.end(), std::nullopt);
    }
    return data;
}

bool SizeDistributionData::redrawsOn(Hint hint) {
    // The hint is compared by its number, so each case here is the hint value listed in the
    // header.
    switch (static_cast<int>(hint)) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 6:
    case 9:
        return false;
    default:
        return true;
    }
}

GraphData SizeDistributionData::of(const CKVTDoc& doc, const TestDatabase& db, const TextTable& texts) {
    const RowSet* current = doc.currentRecord();
    // A record set positioned past its last row counts as having no current test.
    if (!current || current->atEnd())
        return {};
    const auto& series = doc.graph().series;
    // The first entry of graph.series is the X field position. Without series, the ID field is
    // used instead, and that field's text in the current row becomes the series title.
    const int x = series.empty() ? doc.fieldPosition(QStringLiteral("ID")) : series.front();
    return forTest(db, current->value(QStringLiteral("ID")).toLongLong(), doc.field_text(x), texts);
}

} // namespace corvane
