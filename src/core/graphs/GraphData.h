#pragma once
// What a chart draws, worked out without a window: the category labels
// along X (left to right), the series with one value or gap per category,
// the axis titles, the chart type, where the legend stands and the number
// form of the language.

#include "viewdoc/CKVTGraph.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace corvane {

struct GraphSeries {
    // What a series is to the chart: a field of the trend graph, or the
    // test and its reference limits in the size distribution.
    enum class Role { Field, Test, UpperLimit, LowerLimit };

    QString title;
    Role role = Role::Field;
    // One per category; no value is a gap in the line.
    std::vector<std::optional<double>> values;
};

struct GraphData {
    // Where the legend stands: right of the plot, left of it, or in a row
    // under the chart starting at its left edge.
    enum class Legend { Right, Left, BelowLeft };

    CKVTGraph::ChartType chartType = CKVTGraph::ChartType::Line2D;
    Legend legend = Legend::Right;
    bool logAxis = false;
    QString xAxisTitle;
    QString yAxisTitle;
    QStringList categories;
    std::vector<GraphSeries> series;
    // Numbers on the axes and in value texts are written in this locale:
    // the C locale, or one whose decimal separator is the language's.
    QLocale numberLocale = QLocale::c();

    // Nothing to draw: no categories or no series.
    bool isEmpty() const { return categories.isEmpty() || series.empty(); }
    // A value as the language writes it ("12,5" where the decimal
    // separator is a comma).
    QString valueText(double value) const;
    // The locale for numbers with `decimalPoint` (none: the C locale).
    static QLocale localeWithDecimalPoint(std::optional<QChar> decimalPoint);
    // The value a series can be given on this graph's Y axis: nothing for a
    // gap, and nothing for 0 or less on a logarithmic axis.
    std::optional<double> plotted(const std::optional<double>& value) const;
};

} // namespace corvane
